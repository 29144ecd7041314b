#include "EngineFixture.h"
#include "PanelFakes.h"
#include "support/ProgramRun.h"
#include "support/RecordedValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace enginetest;

namespace {

const std::vector<Element> elements = {
    {1, LONG, 4, P, PAR},   {2, SHORT, 2, P, PAR}, {10, LONG, 4, M, AI},  {11, DOUBLE, 8, M, AI},
    {12, STRING, 4, M, AI}, {13, BYTE, 1, M, DI},  {14, SHORT, 2, M, AI}, {30, STRING, 8, E, EVT},
};

const int32_t day = packedDate(2024, 3, 14);

int lastIndexOf(netcdf_db* file) {
    return file ? file->getLastIndex() : -2;
}

// Appends measurement records one second apart from 10:00:00 on: record k has the stamp of second
// k and the value k for element 10.
void writeRecords(ctr_engine& engine, int count, int first = 0) {
    netcdf_db* file = engine.getDatabase().getMeasurementFile();
    const gid_vec list = file->getList();
    for (int k = first; k < first + count; ++k) {
        Image image(list);
        image.stamp(day, (10 * 3600 + k) * 1000).set<int32_t>(10, k);
        ASSERT_TRUE(file->appendRecord(image.values()));
    }
}

} // namespace

TEST(EngineRecording, WhileRecordingOneMeasurementRecordIsWrittenPerStorePeriod) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    ScriptedSource source(setup.ids);
    source.setNumber(10, 17);
    engine.setAcquisitionPeriod(20);
    engine.setStorePeriod(100);
    engine.attachChannel(&source);
    netcdf_db* file = engine.getDatabase().getMeasurementFile();
    const auto start = std::chrono::steady_clock::now();
    engine.startRecording();
    // A busy machine may hold the store periods back, never bring them sooner.
    ASSERT_TRUE(eventually([&] { return file->getLastIndex() + 1 >= 6; }));
    engine.stopRecording();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const int written = file->getLastIndex() + 1;
    EXPECT_LE(written, 1 + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 100);
    EXPECT_EQ(engine.getRecordingModified(), 1);
    // Each record is the block of an exchange cycle: its value and its stamp.
    Image last(file->getList());
    ASSERT_TRUE(file->readRecord(file->getLastIndex(), last.data()));
    EXPECT_EQ(last.get<int32_t>(10), 17);
    EXPECT_EQ(last.date(), readAt<int32_t>(engine.parameterBlock().data(), 0));
    // Stopped: no more records.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(file->getLastIndex() + 1, written);
    engine.detachChannel();
}

// Offline no exchange cycle stamps the block, and online the cycles may come slower than the
// store period or not yet at all: each record still gets a real stamp after the one before it.
TEST(EngineRecording, EveryRecordOfAStorePeriodHasARealStampAfterThePreviousOne) {
    struct Case {
        const char* name;
        bool online;
        int acquisitionPeriod;
    };
    const Case cases[] = {{"offline", false, 20}, {"cycles slower than the store period", true, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineUnderTest setup(elements);
        ctr_engine& engine = setup.engine;
        ScriptedSource source(setup.ids);
        engine.setAcquisitionPeriod(c.acquisitionPeriod);
        engine.setStorePeriod(30);
        if (c.online) {
            engine.attachChannel(&source);
        }
        netcdf_db* file = engine.getDatabase().getMeasurementFile();
        engine.startRecording();
        ASSERT_TRUE(eventually([&] { return file->getLastIndex() >= 5; }));
        engine.stopRecording();
        int64_t previous = 0;
        for (int i = 0; i <= file->getLastIndex(); ++i) {
            const RecordStamp stamp{file->getDate(i), file->getTime(i)};
            EXPECT_TRUE(isValidRecordStamp(stamp)) << "record " << i << ": " << stamp.date << " " << stamp.time;
            EXPECT_GT(stampKey(stamp), previous) << "record " << i;
            previous = stampKey(stamp);
        }
        if (c.online) {
            engine.detachChannel();
        }
    }
}

TEST(EngineRecording, RecordOnceWritesExactlyOneRecordAStorePeriodLater) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    engine.setStorePeriod(150);
    netcdf_db* file = engine.getDatabase().getMeasurementFile();
    engine.recordOnce();
    EXPECT_FALSE(engine.isRecording());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(file->getLastIndex(), -1);
    ASSERT_TRUE(eventually([&] { return file->getLastIndex() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(file->getLastIndex(), 0);
}

// A stop of recording left from before (the record panel stops recording when it goes live) or
// one right before the request neither swallows a single record nor makes it two.
TEST(EngineRecording, EachSingleRecordAfterAStopIsWrittenOnce) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    engine.setStorePeriod(50);
    netcdf_db* file = engine.getDatabase().getMeasurementFile();
    engine.stopRecording();
    for (int press = 0; press < 3; ++press) {
        engine.recordOnce();
        ASSERT_TRUE(eventually([&] { return file->getLastIndex() == press; })) << "press " << press;
        engine.stopRecording();
    }
    // Nothing more was asked for: no record follows within many store periods.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(file->getLastIndex(), 2);
}

TEST(EngineRecording, ANewStorePeriodRestartsTheWait) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    netcdf_db* file = engine.getDatabase().getMeasurementFile();
    engine.setStorePeriod(20000);
    engine.startRecording();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine.setStorePeriod(20000);
    engine.setStorePeriod(50);
    EXPECT_TRUE(engine.isRecording());
    ASSERT_TRUE(eventually([&] { return file->getLastIndex() >= 2; }));
    engine.stopRecording();
}

TEST(EngineRecording, AnEventLongAfterTheLastRecordWritesAMeasurementRecordFirst) {
    struct Case {
        int secondsLater;
        int tolerance;
        int measurementRecords;
    };
    const Case cases[] = {{5, 4000, 2}, {5, 6000, 1}, {0, 250, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsLater);
        platform::FakeClock clock;
        const ClockScope scope(clock);
        clock.time = at(10, 0, 0);
        EngineUnderTest setup(elements, c.tolerance);
        ctr_engine& engine = setup.engine;
        ASSERT_EQ(engine.writeMeasurementRecord(), 1);
        clock.time = at(10, 0, c.secondsLater, 100);
        gid_vec list(setup.table);
        list.add(30);
        ASSERT_TRUE(engine.writeValues(list, "Alarm\0\0\0"));
        EXPECT_EQ(lastIndexOf(engine.getDatabase().getMeasurementFile()) + 1, c.measurementRecords);
        netcdf_db* events = engine.getDatabase().getEventFile();
        ASSERT_EQ(events->getLastIndex(), 0);
        EXPECT_EQ(events->getTime(0), ((10 * 60) * 60 + c.secondsLater) * 1000 + 100);
    }
}

TEST(EngineRecording, OptionFlagOneKeepsOnlyTheNewestParameterRecord) {
    struct Case {
        int flags;
        int records;
    };
    for (const Case& c : {Case{1, 1}, Case{8, 3}, Case{7, 1}}) {
        SCOPED_TRACE(c.flags);
        EngineUnderTest setup(elements);
        ctr_engine& engine = setup.engine;
        engine.setRecordOptions(4, 5, c.flags);
        int first = 0;
        int second = 0;
        int flags = 0;
        engine.getRecordOptions(first, second, flags);
        EXPECT_EQ(first, 4);
        EXPECT_EQ(second, 5);
        EXPECT_EQ(flags, c.flags);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(engine.writeParameterRecord(), 1);
        }
        EXPECT_EQ(lastIndexOf(engine.getDatabase().getParameterFile()) + 1, c.records);
    }
}

TEST(EngineRecording, AChangedParameterWritesOneParameterRecordWhileRecordingWithFlagFour) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    engine.setRecordOptions(1, 1, 12);
    engine.setAnalysisMode(true);
    ASSERT_TRUE(eventually([&] { return !engine.isCyclePending(); }));
    ScriptedSource source(setup.ids);
    engine.attachChannel(&source);
    engine.setStorePeriod(60000);
    auto cycle = [&] {
        engine.requestCycle();
        ASSERT_TRUE(eventually([&] { return !engine.isCyclePending(); }));
    };
    netcdf_db* parameters = engine.getDatabase().getParameterFile();
    source.setNumber(1, 5);
    cycle(); // not recording: no record
    EXPECT_EQ(parameters->getLastIndex(), -1);
    engine.startRecording();
    source.setNumber(1, 6);
    cycle();
    EXPECT_EQ(parameters->getLastIndex(), 0);
    cycle(); // the same value again
    EXPECT_EQ(parameters->getLastIndex(), 0);
    source.setNumber(2, 3);
    cycle();
    EXPECT_EQ(parameters->getLastIndex(), 1);
    engine.stopRecording();
    engine.detachChannel();
}

TEST(EngineRecording, ReadRecordsTakesEveryStepthRecordAndTheEventsOfItsStamp) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    // An event with the stamp of record 6; the stamps of all files run forward together.
    writeRecords(engine, 7);
    Image event(setup.ids.eventIds());
    event.stamp(day, (10 * 3600 + 6) * 1000).text(30, "Ventil");
    ASSERT_TRUE(engine.getDatabase().getEventFile()->appendRecord(event.values()));
    writeRecords(engine, 13, 7);

    gid_vec list(setup.table);
    for (int id : {30, 10, 1}) {
        list.add(id);
    }
    const RecordBlock block = engine.readRecords(list, 0, 10, 3);
    ASSERT_EQ(block.count, 6);
    const std::size_t size = static_cast<std::size_t>(list.getTotalLength()) + 8;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const auto record = block.record(k, size);
        const char* bytes = reinterpret_cast<const char*>(record.data());
        EXPECT_EQ(readAt<int32_t>(bytes, 4), (10 * 3600 + 3 * k) * 1000);
        EXPECT_EQ(readAt<int32_t>(bytes, 8 + list.getOffset(10)), 3 * k);
        EXPECT_EQ(std::string(bytes + 8, 6) == "Ventil", k == 2);
    }
    struct Case {
        int32_t first, count, step, expected;
    };
    for (const Case& c : {Case{19, 5, 1, 1}, Case{20, 5, 1, 0}, Case{-1, 5, 1, 0}, Case{0, 0, 1, 0},
                          Case{0, 100, 0, 20}, Case{5, 100, 7, 2}}) {
        EXPECT_EQ(engine.readRecords(list, c.first, c.count, c.step).count, c.expected) << c.first << " " << c.step;
    }

    const RecordBlock byTime =
        engine.readRecordsByTime(list, day, (10 * 3600 + 4) * 1000, day, (10 * 3600 + 8) * 1000, 100);
    ASSERT_EQ(byTime.count, 5);
    const char* third = reinterpret_cast<const char*>(byTime.record(2, size).data());
    EXPECT_EQ(readAt<int32_t>(third, 8 + list.getOffset(10)), 6);
    EXPECT_EQ(std::string(third + 8, 6), "Ventil");
}

TEST(EngineRecording, PlaybackMovesStayInsideTheRecording) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    engine.stepForward(5);
    EXPECT_EQ(engine.getPosition(), 0) << "empty";
    engine.gotoEnd();
    EXPECT_EQ(engine.getPosition(), 0);
    writeRecords(engine, 100);
    struct Case {
        int32_t from;
        char move;
        int32_t n;
        int32_t expected;
    };
    const Case cases[] = {{3, 'b', 5, 0},   {95, 'f', 10, 99}, {10, 'b', 4, 6}, {10, 'f', -20, 99},
                          {50, 'f', 0, 50}, {50, 'e', 0, 99},  {50, 'r', 0, 0}, {0, 'f', 2147483647, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.move) + std::to_string(c.from));
        engine.resetPosition();
        engine.stepForward(c.from);
        ASSERT_EQ(engine.getPosition(), c.from);
        switch (c.move) {
        case 'f':
            engine.stepForward(c.n);
            break;
        case 'b':
            engine.stepBackward(c.n);
            break;
        case 'e':
            engine.gotoEnd();
            break;
        default:
            engine.resetPosition();
        }
        EXPECT_EQ(engine.getPosition(), c.expected);
    }
    engine.stepForward(40);
    engine.clearRecording();
    EXPECT_EQ(engine.getPosition(), 0);
    EXPECT_TRUE(engine.isEmpty());
}

TEST(EngineRecording, PlaybackReadsTheRecordAtThePosition) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    gid_vec list(setup.table);
    for (int id : {10, 1}) {
        list.add(id);
    }
    engine.setPlaybackActive();
    std::vector<char> block(16, 'x');
    engine.readCurrentValues(list, block.data());
    EXPECT_EQ(std::string(block.begin(), block.end()), std::string(16, 'x')) << "an empty recording";

    writeRecords(engine, 5);
    engine.stepForward(3);
    engine.readCurrentValues(list, block.data());
    EXPECT_EQ(readAt<int32_t>(block.data(), 4), (10 * 3600 + 3) * 1000);
    EXPECT_EQ(readAt<int32_t>(block.data(), 8), 3);
    // No parameter record at all: the parameters show their markers.
    EXPECT_EQ(readAt<int32_t>(block.data(), 12), INT32_MIN);
    engine.clearPlaybackActive();
}

TEST(EngineRecording, ABurstStopsTheExchangeAndWritesItsRecordsWhileRecording) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    ScriptedSource source(setup.ids);
    source.setNumber(10, 1);
    engine.setAcquisitionPeriod(5);
    engine.attachChannel(&source);
    const gid_vec m = setup.ids.measurementIds();
    ASSERT_TRUE(eventually([&] { return valueAt(engine.measurementBlock(), m, 10) == 1; }));

    gid_vec burst(setup.table);
    for (int id : {14, 10}) {
        burst.add(id);
    }
    burst_write_channel* channel = engine.createBurstWriteChannel(burst);
    EXPECT_EQ(engine.getBurstWriteChannel(), channel);
    channel->begin();
    const std::vector<char> block = engine.measurementBlock();
    EXPECT_EQ(valueAt(block, m, 10), INT32_MIN);
    EXPECT_EQ(readAt<uint8_t>(block.data(), 8 + m.getOffset(13)), 255) << "a DI byte";
    const auto text = static_cast<std::size_t>(8 + m.getOffset(12));
    EXPECT_EQ(std::string(block.begin() + text, block.begin() + text + 4), std::string("---\0", 4))
        << "a text without value, as a connection reads it";
    const int reads = source.readsOf(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(source.readsOf(10), reads) << "no cycle during a burst";

    netcdf_db* file = engine.getDatabase().getMeasurementFile();
    Image record(burst);
    record.stamp(day, 36'000'000).set<int16_t>(14, 7).set<int32_t>(10, 99);
    channel->write(reinterpret_cast<const char*>(record.data()));
    EXPECT_EQ(file->getLastIndex(), -1) << "not recording";
    engine.setStorePeriod(60000);
    engine.startRecording();
    channel->write(reinterpret_cast<const char*>(record.data()));
    ASSERT_EQ(file->getLastIndex(), 0);
    Image stored(file->getList());
    ASSERT_TRUE(file->readRecord(0, stored.data()));
    EXPECT_EQ(stored.time(), 36'000'000);
    EXPECT_EQ(stored.get<int16_t>(14), 7);
    EXPECT_EQ(stored.get<int32_t>(10), 99);
    channel->end();
    engine.stopRecording();
    ASSERT_TRUE(eventually([&] { return source.readsOf(10) > reads; }));
    engine.detachChannel();
}

TEST(EngineRecording, OpeningARecordingLoadsItsLastParametersAndAFailureKeepsEverything) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    const TempFolder other;
    {
        // A saved recording with two parameter records.
        EngineUnderTest saved(elements);
        saved.engine.setRecordOptions(1, 1, 8);
        netcdf_db* parameters = saved.engine.getDatabase().getParameterFile();
        for (int32_t value : {5, 6}) {
            Image image(parameters->getList());
            image.stamp(day, 1000 * value).set<int32_t>(1, value);
            ASSERT_TRUE(parameters->appendRecord(image.values()));
        }
        for (const char* name : {"temporary.qlf", "temporary_p.nc", "temporary_m.nc", "temporary_e.nc"}) {
            std::filesystem::copy_file(saved.folder / name, other / name);
        }
    }
    engine.stepForward(3);
    ASSERT_TRUE(engine.open((other / "temporary.qlf").string()));
    EXPECT_EQ(engine.getPosition(), 0);
    const gid_vec p = setup.ids.parameterIds();
    EXPECT_EQ(valueAt(engine.parameterBlock(), p, 1), 6);
    EXPECT_EQ(engine.getDatabase().getParameterFile()->getRecordLimit(), 1);

    other.write("broken.qlf", "not an index file\n");
    EXPECT_FALSE(engine.open((other / "broken.qlf").string()));
    EXPECT_EQ(valueAt(engine.parameterBlock(), p, 1), 6);
    EXPECT_EQ(engine.getDatabase().getParameterFile()->getPath(), (other / "temporary_p.nc").string());
    EXPECT_FALSE(setup.reports.reports.empty());
}

TEST(EngineRecording, ADamagedRecordingIsReportedAndReadsAsNoRecords) {
    const std::string header = "# controller database v1.0 *DO NOT EDIT*\n";
    struct Case {
        std::string name;
        std::string index;
        bool opens;
        std::string measurementFile; // the file the engine reads after it
    };
    const Case cases[] = {
        {"header", "# controller database v2.0\nx_p.nc\nx_m.nc\nx_e.nc\n", false, "temporary_m.nc"},
        {"lines", header + "x_p.nc\n", false, "temporary_m.nc"},
        {"leaving", header + "../x_p.nc\n../x_m.nc\n/tmp/x_e.nc\n", true, "leaving_m.nc"},
        {"truncated", header + "t_p.nc\nt_m.nc\nt_e.nc\n", true, "t_m.nc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineUnderTest setup(elements);
        ctr_engine& engine = setup.engine;
        const TempFolder other;
        other.write(c.name + ".qlf", c.index);
        other.write("t_m.nc", std::string("CDF\x01\0\0", 6));
        EXPECT_EQ(engine.open((other / (c.name + ".qlf")).string()), c.opens);
        EXPECT_FALSE(setup.reports.reports.empty());
        const std::string path = engine.getDatabase().getMeasurementFile()->getPath();
        EXPECT_EQ(std::filesystem::path(path).filename(), c.measurementFile);
        EXPECT_EQ(engine.readRecords(setup.ids.measurementIds(), 0, 10, 1).count, 0);
        // The damaged file is kept as it was.
        EXPECT_EQ(other.read("t_m.nc"), std::string("CDF\x01\0\0", 6));
    }
}

// The exchange thread fills the no-value markers at its next pass; a record taken before that,
// while the data source is already offline, must not show the gone controller's last values.
TEST(EngineRecording, ARecordTakenWhileTheSourceIsOfflineHoldsNoValue) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    ScriptedSource source(setup.ids);
    source.setNumber(10, 17);
    engine.setAcquisitionPeriod(20);
    engine.attachChannel(&source);
    const gid_vec list = engine.getDatabase().getMeasurementFile()->getList();
    ASSERT_TRUE(eventually([&] { return valueAt(engine.measurementBlock(), list, 10) == 17; }));
    // No pass runs while the engine pauses: nothing fills the markers meanwhile.
    engine.pause();
    source.online = false;
    EXPECT_EQ(engine.writeMeasurementRecord(), 1);
    engine.resume();
    netcdf_db* file = engine.getDatabase().getMeasurementFile();
    Image record(file->getList());
    ASSERT_TRUE(file->readRecord(file->getLastIndex(), record.data()));
    EXPECT_EQ(record.get<int32_t>(10), std::numeric_limits<int32_t>::min());
    engine.detachChannel();
}

// The parameter block of a cycle long before the recording, of a controller whose line has gone
// since: the recording's first parameter record holds the time of its start and no value of then.
TEST(EngineRecording, TheFirstParameterRecordIsOfTheRecordingsStartNotOfAnEarlierCycle) {
    platform::FakeClock clock;
    clock.time = {2024, 3, 14, 10, 0, 0, 0};
    ClockScope scope(clock);
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    engine.setAnalysisMode(true);
    ASSERT_TRUE(eventually([&] { return !engine.isCyclePending(); }));
    ScriptedSource source(setup.ids);
    source.setNumber(1, 102);
    engine.attachChannel(&source);
    engine.requestCycle();
    ASSERT_TRUE(eventually([&] { return !engine.isCyclePending(); }));
    const gid_vec list = engine.getDatabase().getParameterFile()->getList();
    ASSERT_EQ(valueAt(engine.parameterBlock(), list, 1), 102);

    // Six minutes later, with no cycle since and the line gone, the operator starts a recording.
    engine.pause();
    source.online = false;
    clock.time.minute = 6;
    engine.startRecording();
    EXPECT_EQ(engine.writeParameterRecord(), 1);
    engine.stopRecording();
    engine.resume();
    netcdf_db* file = engine.getDatabase().getParameterFile();
    ASSERT_EQ(file->getLastIndex(), 0);
    EXPECT_EQ(file->getDate(0), day);
    EXPECT_EQ(file->getTime(0), 6 * 60 * 1000 + 10 * 3600 * 1000);
    Image record(file->getList());
    ASSERT_TRUE(file->readRecord(0, record.data()));
    EXPECT_EQ(record.get<int32_t>(1), std::numeric_limits<int32_t>::min());
    engine.detachChannel();
}

// Whatever the parameter file held before a recording (the records of a Rec stopped before its
// first measurement, those of a recording cleared since) and however long ago the parameters
// changed: the saved recording's parameter file starts at its first measurement record, with the
// parameters of then. Read back by ncdump.
TEST(EngineRecording, TheParameterFileStartsAtTheRecordingsFirstMeasurement) {
    platform::FakeClock clock;
    clock.time = at(10, 0, 0);
    ClockScope scope(clock);
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    engine.setRecordOptions(1, 1, ctr_engine::runRecordFlags);
    engine.setAnalysisMode(true);
    ASSERT_TRUE(eventually([&] { return !engine.isCyclePending(); }));
    ScriptedSource source(setup.ids);
    source.setNumber(1, 5);
    source.setNumber(10, 17);
    engine.attachChannel(&source);
    auto cycle = [&] {
        engine.requestCycle();
        ASSERT_TRUE(eventually([&] { return !engine.isCyclePending(); }));
    };
    cycle();
    // The record panel over the engine, as the program drives it.
    rw_channel* channel = engine.createRwChannel(setup.ids);
    paneltest::FakePanelCalls calls;
    paneltest::FakePanelHost host;
    CConPanelImp imp(engine.createHandle(*channel), &engine, calls);
    CConPanel panel(imp, calls, host);
    netcdf_db* parameters = engine.getDatabase().getParameterFile();
    netcdf_db* measurements = engine.getDatabase().getMeasurementFile();

    // Rec and stop again before the first store period ended: two parameter records, no
    // measurement.
    engine.setStorePeriod(60'000);
    panel.onRecordButton();
    panel.onRecordButton();
    ASSERT_EQ(parameters->getLastIndex(), 1);
    ASSERT_EQ(measurements->getLastIndex(), -1);

    // The operator's new values reach the controller; six minutes later the recording starts.
    source.setNumber(1, 6);
    cycle();
    clock.time = at(10, 6, 0);
    cycle();
    engine.setStorePeriod(20);
    panel.onRecordButton();
    ASSERT_TRUE(eventually([&] { return measurements->getLastIndex() >= 2; }));
    panel.onRecordButton();
    engine.closeFiles();

    const std::string folder = setup.folder.path().string() + "/";
    const auto dump = [&](const char* variables, const char* file) {
        const ProgramOutcome outcome = runProgram("/usr/bin/ncdump", {"-v", variables, folder + file}, {}, 20);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return outcome.out;
    };
    const std::string parameterDump = dump("timeline,g1", "temporary_p.nc");
    const std::vector<std::string> parameterTimes = ncdumpValues(parameterDump, "timeline");
    const std::vector<std::string> measuredTimes = ncdumpValues(dump("timeline", "temporary_m.nc"), "timeline");
    ASSERT_FALSE(measuredTimes.empty());
    ASSERT_FALSE(parameterTimes.empty()) << parameterDump;
    const std::string sixPast = std::to_string((10 * 3600 + 6 * 60) * 1000);
    EXPECT_EQ(measuredTimes.front(), sixPast);
    EXPECT_EQ(parameterTimes.front(), measuredTimes.front()) << parameterDump;
    for (const std::string& time : parameterTimes) {
        EXPECT_GE(std::stoll(time), std::stoll(measuredTimes.front())) << parameterDump;
    }
    // The first record holds the parameters of the recording's start, not those of before.
    const std::vector<std::string> values = ncdumpValues(parameterDump, "g1");
    ASSERT_FALSE(values.empty()) << parameterDump;
    EXPECT_EQ(values.front(), "6") << parameterDump;
    engine.detachChannel();
}

// A recording that goes on keeps its parameter records: only a recording's first measurement
// starts the file anew, and a cleared recording starts again with its next one.
TEST(EngineRecording, ARecordingThatGoesOnKeepsItsParameterRecords) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    engine.setRecordOptions(1, 1, ctr_engine::runRecordFlags);
    netcdf_db* parameters = engine.getDatabase().getParameterFile();
    netcdf_db* measurements = engine.getDatabase().getMeasurementFile();
    engine.setStorePeriod(20);
    const auto recordSome = [&](int records) {
        engine.startRecording();
        ASSERT_TRUE(eventually([&] { return measurements->getLastIndex() + 1 >= records; }));
        engine.stopRecording();
        ASSERT_EQ(engine.writeParameterRecord(), 1);
    };
    recordSome(1);
    ASSERT_EQ(parameters->getLastIndex(), 1);
    recordSome(measurements->getLastIndex() + 3);
    EXPECT_EQ(parameters->getLastIndex(), 2);
    engine.clearRecording();
    recordSome(1);
    EXPECT_EQ(parameters->getLastIndex(), 1);
    EXPECT_EQ(stampKey({parameters->getDate(0), parameters->getTime(0)}),
              stampKey({measurements->getDate(0), measurements->getTime(0)}));
}
