#include "EngineFixture.h"
#include "support/ScopedVariable.h"
#include "support/SocketListener.h"
#include "support/WaitWithin.h"

#include "common/values/engine_rw_channel.h"
#include "platform/LocalSocket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <future>

using namespace enginetest;

namespace {

const std::vector<Element> elements = {
    // parameters
    {1, LONG, 4, P, PAR},
    {2, SHORT, 2, P, PAR},
    {3, STRING, 8, P, PAR},
    {4, FLOAT, 4, P, PAR},
    // measured values
    {10, BYTE, 1, M, DI},
    {11, BYTE, 1, M, AI},
    {12, FLOAT, 4, M, AI},
    {13, DOUBLE, 8, M, AI},
    {14, LONG, 4, M, CONST},
    {15, LONG, 4, M, AI},
    {16, USHORT, 2, M, AI},
    {17, ULONG, 4, M, AI},
    {18, CHAR, 1, M, AI},
    {19, DATE, 4, M, AI},
    {20, TIME, 4, M, AI},
    {21, STRING, 6, M, AI},
    // events
    {30, STRING, 16, E, EVT},
    {31, BYTE, 1, E, EVT},
    // neither recorded nor exchanged
    {40, DOUBLE, 8, NONE, MSG},
    {41, LONG, 4, NONE, LOCAL},
};

constexpr float floatMarker = 9223372036854775808.0F;

// Fills the blocks with the markers, as the start-up does.
void setStandardMarkers(ctr_engine& engine) {
    engine.fillNoValues();
}

// Switches the analysis mode on and waits until the exchange thread waits for a request, so that
// no cycle runs unasked after that.
void enterAnalysisMode(ctr_engine& engine) {
    engine.setAnalysisMode(true);
    ASSERT_TRUE(eventually([&] { return !engine.isCyclePending(); }));
}

// Runs exactly one exchange cycle in the analysis mode and waits until it is over.
void runOneCycle(ctr_engine& engine) {
    ASSERT_TRUE(eventually([&] { return !engine.isCyclePending(); }));
    engine.requestCycle();
    ASSERT_TRUE(eventually([&] { return !engine.isCyclePending(); }));
}

class MessageRecorder : public message_channel {
public:
    bool onMessage(int32_t* id, int32_t value) override {
        received.emplace_back(*id, value);
        return true;
    }
    std::vector<std::pair<int32_t, int32_t>> received;
};

} // namespace

TEST(ExchangeEngine, WithoutControllerEveryPassFillsTheMarkersOfTheTypes) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    const gid_vec measurements = setup.ids.measurementIds();
    const gid_vec parameters = setup.ids.parameterIds();
    // A float kept as a float (forced) has the float marker, the controller's integer the long one.
    engine.setForcedTypes({{4, 6}});
    setStandardMarkers(engine);
    ASSERT_TRUE(eventually([&] { return valueAt(engine.measurementBlock(), measurements, 15) == INT32_MIN; }));
    engine.fillNoValues();
    const std::vector<char> m = engine.measurementBlock();
    const std::vector<char> p = engine.parameterBlock();
    const std::vector<char> e = engine.eventBlock();
    auto placeOf = [&](const gid_vec& list, int id) { return 8 + list.getOffset(id); };
    struct Case {
        const std::vector<char>* block;
        const gid_vec* list;
        int id;
        std::vector<uint8_t> bytes;
    };
    const gid_vec events = setup.ids.eventIds();
    const std::vector<Case> cases = {
        {&p, &parameters, 1, {0, 0, 0, 0x80}},
        {&p, &parameters, 2, {0, 0x80}},
        // A text reads as every connection reads one it has none of; the operator's event texts
        // keep what they held.
        {&p, &parameters, 3, {'-', '-', '-', '-', '-', '-', '-', 0}},
        {&p, &parameters, 4, {0, 0, 0, 0x5F}},
        // An input's byte has the byte marker too: its 0 would read as every input off.
        {&m, &measurements, 10, {255}},
        {&m, &measurements, 11, {255}},
        {&m, &measurements, 12, {0, 0, 0, 0x80}},
        {&m, &measurements, 13, {0, 0, 0, 0, 0, 0, 0xE0, 0x43}},
        {&m, &measurements, 14, {0, 0, 0, 0x80}},
        {&m, &measurements, 16, {0xFF, 0xFF}},
        {&m, &measurements, 17, {0xFF, 0xFF, 0xFF, 0xFF}},
        {&m, &measurements, 18, {0x80}},
        {&m, &measurements, 19, {0, 0, 0, 0x80}},
        {&m, &measurements, 20, {0, 0, 0, 0x80}},
        {&m, &measurements, 21, {'-', '-', '-', '-', '-', 0}},
        {&e, &events, 30, std::vector<uint8_t>(16, 0)},
        {&e, &events, 31, {255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto at = static_cast<std::size_t>(placeOf(*c.list, c.id));
        const std::vector<uint8_t> got(c.block->begin() + at, c.block->begin() + at + c.bytes.size());
        EXPECT_EQ(got, c.bytes);
    }
}

// The start's fill with a source already online (a simulation runs from its start): the blocks
// hold the source's values right after it, 0 included, and not the markers until a cycle comes.
// Offline, the markers stay.
TEST(ExchangeEngine, TheFillTakesTheValuesOfASourceThatIsOnlineAtOnce) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    // No cycle runs unasked: what the blocks hold after the fill is the fill's own doing.
    enterAnalysisMode(engine);
    ScriptedSource source(setup.ids);
    source.setNumber(1, 4711);
    source.setNumber(2, 0);
    source.setNumber(15, -9);
    engine.attachChannel(&source);
    const gid_vec p = setup.ids.parameterIds();
    const gid_vec m = setup.ids.measurementIds();
    struct Case {
        bool online;
        int32_t parameterLong;
        int16_t parameterShort;
        int32_t measured;
    };
    for (const Case& c : {Case{true, 4711, 0, -9}, Case{false, INT32_MIN, -32768, INT32_MIN}}) {
        SCOPED_TRACE(c.online ? "online" : "offline");
        source.online = c.online;
        setStandardMarkers(engine);
        const std::vector<char> pb = engine.parameterBlock();
        const std::vector<char> mb = engine.measurementBlock();
        EXPECT_EQ(readAt<int32_t>(pb.data(), 8 + p.getOffset(1)), c.parameterLong);
        EXPECT_EQ(readAt<int16_t>(pb.data(), 8 + p.getOffset(2)), c.parameterShort);
        EXPECT_EQ(readAt<int32_t>(mb.data(), 8 + m.getOffset(15)), c.measured);
        // A constant is never read: its marker stays either way.
        EXPECT_EQ(readAt<int32_t>(mb.data(), 8 + m.getOffset(14)), INT32_MIN);
    }
    engine.detachChannel();
}

TEST(ExchangeEngine, EachCycleReadsEveryValueByItsTypeAndSkipsConstants) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    setStandardMarkers(engine);
    enterAnalysisMode(engine);
    ScriptedSource source(setup.ids);
    source.setNumber(1, 70000);
    source.setNumber(2, -5);
    source.setText(3, "pump");
    source.setNumber(4, 12);
    source.setNumber(12, 2.5);
    source.setNumber(13, 0.125);
    source.setNumber(14, 99);
    source.setNumber(15, 9223372036854775808.0);
    source.setNumber(16, 65535);
    source.setNumber(21, 0);
    source.setText(21, "overlongtext");
    engine.setForcedTypes({{12, 6}});
    engine.attachChannel(&source);
    runOneCycle(engine);
    runOneCycle(engine);

    const gid_vec m = setup.ids.measurementIds();
    const gid_vec p = setup.ids.parameterIds();
    const std::vector<char> mb = engine.measurementBlock();
    const std::vector<char> pb = engine.parameterBlock();
    EXPECT_EQ(readAt<int32_t>(pb.data(), 8 + p.getOffset(1)), 70000);
    EXPECT_EQ(readAt<int16_t>(pb.data(), 8 + p.getOffset(2)), -5);
    EXPECT_EQ(std::string(pb.data() + 8 + p.getOffset(3), 5), std::string("pump\0", 5));
    // No forced type: the 32-bit integer of the long read.
    EXPECT_EQ(readAt<int32_t>(pb.data(), 8 + p.getOffset(4)), 12);
    // Forced type 6: a float from the double read with the preset 1.0.
    EXPECT_FLOAT_EQ(readAt<float>(mb.data(), 8 + m.getOffset(12)), 2.5F);
    EXPECT_EQ(source.modeOf(12), 1.0);
    EXPECT_EQ(readAt<double>(mb.data(), 8 + m.getOffset(13)), 0.125);
    EXPECT_EQ(source.modeOf(13), 0.0);
    // The source's long read of 2^63 is its own business; the engine keeps the 32 bits it got.
    EXPECT_EQ(readAt<uint16_t>(mb.data(), 8 + m.getOffset(16)), 65535);
    // A text is cut at the element's size.
    EXPECT_EQ(std::string(mb.data() + 8 + m.getOffset(21), 6), "overlo");
    // The constant keeps its marker and is never asked for; the next element has its own place.
    EXPECT_EQ(readAt<int32_t>(mb.data(), 8 + m.getOffset(14)), INT32_MIN);
    EXPECT_EQ(source.readsOf(14), 0);
    // Both blocks carry the cycle's stamp.
    EXPECT_EQ(std::memcmp(mb.data(), pb.data(), 8), 0);
    EXPECT_NE(readAt<int32_t>(mb.data(), 0), 0);
    for (int id : {1, 2, 3, 4, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21}) {
        EXPECT_EQ(source.readsOf(id), 2) << id;
    }
    for (int id : {30, 31, 40, 41}) {
        EXPECT_EQ(source.readsOf(id), 0) << id;
    }
    engine.detachChannel();
}

// An element the source cannot read (listed, but without an address on the line) holds its
// marker in every cycle's block, never the read's starting value 0, while the others read.
TEST(ExchangeEngine, AValueTheSourceCannotReadIsTheMarkerOfItsType) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    setStandardMarkers(engine);
    enterAnalysisMode(engine);
    ScriptedSource source(setup.ids);
    const gid_vec m = setup.ids.measurementIds();
    const gid_vec p = setup.ids.parameterIds();
    struct Case {
        int id;
        const gid_vec* list;
        bool parameter;
        std::vector<uint8_t> marker;
    };
    const std::vector<Case> cases = {
        {1, &p, true, {0, 0, 0, 0x80}},
        {2, &p, true, {0, 0x80}},
        // A text reads as the connections read one they have none of: dashes to its end.
        {3, &p, true, {'-', '-', '-', '-', '-', '-', '-', 0}},
        {10, &m, false, {255}},
        {12, &m, false, {0, 0, 0, 0x80}},
        {13, &m, false, {0, 0, 0, 0, 0, 0, 0xE0, 0x43}},
        {16, &m, false, {0xFF, 0xFF}},
        {17, &m, false, {0xFF, 0xFF, 0xFF, 0xFF}},
        {18, &m, false, {0x80}},
        {19, &m, false, {0, 0, 0, 0x80}},
        {21, &m, false, {'-', '-', '-', '-', '-', 0}},
    };
    // Each held a value of the source before, which must not stay.
    for (const Case& c : cases) {
        source.setNumber(c.id, 5);
        source.setText(c.id, "abcdefgh");
    }
    source.setNumber(15, 77);
    engine.attachChannel(&source);
    runOneCycle(engine);
    ASSERT_EQ(engine.parameterBlock()[static_cast<std::size_t>(8 + p.getOffset(1))], 5);
    for (const Case& c : cases) {
        source.makeUnreadable(c.id);
    }
    for (int cycle = 0; cycle < 2; ++cycle) {
        runOneCycle(engine);
        const std::vector<char> mb = engine.measurementBlock();
        const std::vector<char> pb = engine.parameterBlock();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            const std::vector<char>& block = c.parameter ? pb : mb;
            const auto at = static_cast<std::size_t>(8 + c.list->getOffset(c.id));
            EXPECT_EQ(std::vector<uint8_t>(block.begin() + at, block.begin() + at + c.marker.size()), c.marker);
        }
        EXPECT_EQ(readAt<int32_t>(mb.data(), 8 + m.getOffset(15)), 77);
    }
    engine.detachChannel();
}

TEST(ExchangeEngine, AForcedFloatThatIsNoNumberOrOutOfRangeIsStoredAsTheFloatMarker) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    setStandardMarkers(engine);
    enterAnalysisMode(engine);
    ScriptedSource source(setup.ids);
    engine.setForcedTypes({{12, 6}});
    engine.attachChannel(&source);
    const gid_vec m = setup.ids.measurementIds();
    for (double read : {9223372036854775808.0, 1e300, std::nan(""), -HUGE_VAL}) {
        SCOPED_TRACE(read);
        source.setNumber(12, read);
        runOneCycle(engine);
        EXPECT_EQ(readAt<float>(engine.measurementBlock().data(), 8 + m.getOffset(12)), floatMarker);
    }
    engine.detachChannel();
}

TEST(ExchangeEngine, CyclesFollowTheAcquisitionPeriod) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    ScriptedSource source(setup.ids);
    engine.setAcquisitionPeriod(100);
    const auto start = std::chrono::steady_clock::now();
    engine.attachChannel(&source);
    // A busy machine may hold the cycles back, never bring them sooner: six reads take five periods.
    ASSERT_TRUE(holdsWithin(peerAnswersSeconds, [&] { return source.readsOf(15) >= 6; }, std::chrono::milliseconds(5)));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    engine.detachChannel();
    EXPECT_GE(elapsed, std::chrono::milliseconds(500));
    EXPECT_EQ(source.readsOf(14), 0);
}

TEST(ExchangeEngine, PauseReturnsOnlyAfterTheRunningCycleEnded) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    enterAnalysisMode(engine);
    ScriptedSource source(setup.ids);
    engine.attachChannel(&source);
    ASSERT_TRUE(eventually([&] { return !engine.isCyclePending(); }));
    source.blockLongReads = true;
    engine.requestCycle();
    ASSERT_TRUE(source.inRead.wait(5000));
    auto paused = std::async(std::launch::async, [&] { engine.pause(); });
    EXPECT_EQ(paused.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    source.blockLongReads = false;
    source.release.set();
    EXPECT_EQ(paused.wait_for(std::chrono::milliseconds(5000)), std::future_status::ready);
    // While paused no cycle runs, whatever is requested.
    const int reads = source.readsOf(15);
    engine.requestCycle();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(source.readsOf(15), reads);
    engine.resume();
    ASSERT_TRUE(eventually([&] { return source.readsOf(15) > reads; }));
    engine.detachChannel();
}

TEST(ExchangeEngine, CurrentValuesTakeEachElementFromItsBlockAtTheRunningPlace) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    setStandardMarkers(engine);
    enterAnalysisMode(engine);
    ScriptedSource source(setup.ids);
    source.setNumber(1, 4711);
    source.setNumber(15, -9);
    engine.attachChannel(&source);
    runOneCycle(engine);

    // A list of its own order, with an unlisted id and an id in no block.
    gid_vec list(setup.table);
    for (int id : {15, 999, 41, 1, 31}) {
        list.add(id);
    }
    std::vector<char> block(static_cast<std::size_t>(list.getTotalLength()) + 8, 'x');
    engine.readCurrentValues(list, block.data());
    const std::vector<char> measurement = engine.measurementBlock();
    EXPECT_EQ(std::memcmp(block.data(), measurement.data(), 8), 0);
    EXPECT_EQ(readAt<int32_t>(block.data(), 8), -9);
    // Id 41 is in no block: its place keeps what was there.
    EXPECT_EQ(std::string(block.data() + 12, 4), "xxxx");
    EXPECT_EQ(readAt<int32_t>(block.data(), 16), 4711);
    EXPECT_EQ(static_cast<uint8_t>(block[20]), 255);
    engine.detachChannel();
}

TEST(ExchangeEngine, WritesGoByKindToTheSourceTheEventsAndTheMessageChannels) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    ScriptedSource source(setup.ids);
    MessageRecorder first;
    MessageRecorder second;
    engine.addMessageChannel(&first);
    engine.addMessageChannel(&second);
    engine.attachChannel(&source);

    auto one = [&](int id) {
        gid_vec list(setup.table);
        list.add(id);
        return list;
    };
    const double level = 12.75;
    EXPECT_TRUE(engine.writeValues(one(1), reinterpret_cast<const char*>(&level)));
    EXPECT_TRUE(engine.writeValues(one(3), "valve\0\0\0"));
    // A text of 16-bit characters holds zeros: its element's length ends it, not its first zero.
    const char wide[] = "\xE4\0\xAC\x20\0\0\0\0";
    EXPECT_TRUE(engine.writeValues(one(3), wide));
    const double message = 42.9;
    EXPECT_TRUE(engine.writeValues(one(40), reinterpret_cast<const char*>(&message)));
    // An event text goes into the event block and the event file, not to the controller.
    char text[16] = "Pump started";
    EXPECT_TRUE(engine.writeValues(one(30), text));

    const std::vector<ScriptedSource::Write> writes = source.writes();
    ASSERT_EQ(writes.size(), 3U);
    EXPECT_EQ(writes[0].id, 1);
    EXPECT_EQ(writes[0].value, 12.75);
    EXPECT_EQ(writes[1].id, 3);
    EXPECT_EQ(writes[1].text, std::string("valve\0\0\0", 8));
    EXPECT_EQ(writes[2].text, std::string(wide, 8));
    const std::vector<std::pair<int32_t, int32_t>> expected = {{40, 42}};
    EXPECT_EQ(first.received, expected);
    EXPECT_EQ(second.received, expected);
    EXPECT_TRUE(engine.removeMessageChannel(&first));
    EXPECT_FALSE(engine.removeMessageChannel(&first));

    netcdf_db* events = engine.getDatabase().getEventFile();
    ASSERT_EQ(events->getLastIndex(), 0);
    Image record(setup.ids.eventIds());
    ASSERT_TRUE(events->readRecord(0, record.data()));
    EXPECT_EQ(record.textOf(30, 13), std::string("Pump started\0", 13));

    // A write the source refused answers false.
    source.writeAnswer = false;
    EXPECT_FALSE(engine.writeValues(one(1), reinterpret_cast<const char*>(&level)));
    engine.removeMessageChannel(&second);
    engine.detachChannel();
}

TEST(ExchangeEngine, StepDataGoesOnlyToTheCheckerOfThisUser) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    ScriptedSource source(setup.ids);
    // Status image: A = 2, B = 1, T = 10; then 3 bytes of shares, then 2 process bytes.
    source.statusImage.assign(CConnection::memoryImageSize, 0);
    const uint8_t head[] = {0, 0, 2, 0, 1, 0, 10, 0, 0, 0, 'a', 'b', 'c', 'p', 'q'};
    std::memcpy(source.statusImage.data(), head, sizeof head);
    source.parameterImage = {3, 0, 'P'};
    engine.attachChannel(&source);

    const std::vector<uint8_t> expected = {7,   0,   0, 0, 2,   0, 1, 0, 3, 0, 0, 0, 10, 0,   'a',
                                           'b', 'c', 3, 0, 'P', 0, 0, 0, 0, 0, 0, 0, 0,  'p', 'q'};
    EXPECT_EQ(engine.stepDataMessage(7), expected);

    const TempFolder runtime;
    const ScopedVariable variable("XDG_RUNTIME_DIR", runtime.path().c_str());
    const auto folder = platform::userRuntimeFolder();
    ASSERT_TRUE(folder);
    // Nobody listening: nothing is sent and nothing waits.
    engine.sendStepData(7);
    SocketListener checker(*folder / std::string(checkerSocketName));
    auto received = std::async(std::launch::async, [&] { return checker.receive(); });
    engine.sendStepData(7);
    const std::string bytes = received.get();
    ASSERT_EQ(bytes.size(), 4 + expected.size());
    EXPECT_EQ(readAt<int32_t>(bytes.data(), 0), 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()), expected);

    // Lengths that reach beyond an image send nothing.
    source.statusImage[2] = 0xFF;
    source.statusImage[3] = 0xFF;
    EXPECT_TRUE(engine.stepDataMessage(7).empty());
    engine.detachChannel();
}

TEST(ExchangeEngine, DetachingBringsTheMarkersBackAndEndingWaitsForBothThreads) {
    auto setup = std::make_unique<EngineUnderTest>(elements);
    ctr_engine& engine = setup->engine;
    setStandardMarkers(engine);
    ScriptedSource source(setup->ids);
    source.setNumber(15, 5);
    engine.setAcquisitionPeriod(5);
    engine.attachChannel(&source);
    const gid_vec m = setup->ids.measurementIds();
    ASSERT_TRUE(eventually([&] { return valueAt(engine.measurementBlock(), m, 15) == 5; }));
    engine.detachChannel();
    ASSERT_TRUE(eventually([&] { return valueAt(engine.measurementBlock(), m, 15) == INT32_MIN; }));
    // With a long period and recording on, the end does not wait for the periods to pass.
    engine.setAcquisitionPeriod(30000);
    engine.setStorePeriod(30000);
    engine.attachChannel(&source);
    engine.startRecording();
    const auto start = std::chrono::steady_clock::now();
    setup.reset();
    // Far below the 30 s a wait for the periods would take, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

TEST(ExchangeEngine, ReadChannelsAndHandlesAreTheEnginesOwn) {
    EngineUnderTest setup(elements);
    ctr_engine& engine = setup.engine;
    gid_vec list(setup.table);
    list.add(15);
    rw_channel* channel = engine.createRwChannel(list);
    ctr_engine_handle* handle = channel->getHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(channel->getHandle(), handle);
    EXPECT_FALSE(handle->isRecording());
    handle->startRecording();
    EXPECT_TRUE(engine.isRecording());
    handle->stopRecording();
    EXPECT_FALSE(handle->isRecording());
    handle->stepForward(3, 2);
    EXPECT_EQ(handle->takeStepUnit(), 2);
    EXPECT_EQ(handle->takeStepUnit(), 0);
    EXPECT_EQ(channel->readCurrentValues().size(), 12U);
}
