// The data-storage settings: their file, the checks of stored and entered values, the name
// patterns, the timers of the two automatic exports and what each export does.

#include "EngineFixture.h"
#include "PanelFakes.h"
#include "support/PlugInRunTest.h"

#include "common/record/CDataExport.h"
#include "fundel/Fundel.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

using namespace paneltest;
using enginetest::at;

namespace {

// Opened as binary so that the line ends in the log are compared as written. A file that can't be
// opened gives an empty string, so a search in it finds nothing.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Fixture with a temporary project folder, a fake clock, and fakes for the panel's calls and the
// export host. Tests write a settings line, build a CDataExport that reads it in its constructor,
// fire timers by hand and look at what the fakes recorded.
class DataExport : public ::testing::Test {
protected:
    DataExport() {
        // The expected first waits start from this time of day: 12:00 every 2 hours gives 10:00,
        // so 30 minutes.
        clock.time = at(9, 30, 0);
        // The folder has to exist, since an export that is on with a missing folder is refused.
        std::filesystem::create_directories(dir.path() / "out");
        // Five records let the tests tell a kept recording (5) from a cleared one (0).
        recording.fill(5);
    }

    std::string folder() const { return (dir.path() / "out").string() + "/"; }
    // Must be called before the CDataExport under test is built; one that already exists has read
    // its settings.
    void writeSettings(const std::string& line) const { dir.write("recordsettings.txt", line); }
    std::string log() const { return readFile(FDgetLogFilePath()); }
    // Both exports on, at 12:00 every 2 hours, into the test's folder.
    DataStorageSettings bothOn() const {
        DataStorageSettings form;
        form.storeRate = 100;
        form.eventTolerance = 500;
        // Both exports may share a folder and pattern because their files differ in extension,
        // .qlf for the recording and .csv for the text export.
        for (ExportSchedule* schedule : {&form.database, &form.csv}) {
            schedule->on = true;
            schedule->hour = 12;
            schedule->every = true;
            schedule->count = 2;
            schedule->pattern = "rec_%d_%t";
            schedule->folder = folder();
        }
        return form;
    }

    // Runs timer `id` as the toolkit does against the test's clock: the clock goes on to the end
    // of each wait the timer was started with, and the timer fires, until an export comes.
    // Answers the time that passed.
    int64_t waitForExport(CDataExport& exportSettings, int id) {
        // Both kinds of export are counted together, so the same loop serves either timer.
        const std::size_t before = host.saves.size() + calls.csvWrites.size();
        int64_t waited = 0;
        // The limit ends the loop when no export comes. It lies above the longest period tested,
        // 65535 hours.
        while (host.saves.size() + calls.csvWrites.size() == before && waited < 70'000 * hourMs) {
            // Read anew on each turn, because a tick may start the timer again with another wait.
            // An id that isn't armed makes at() throw, which fails the test.
            const int64_t part = host.timers.at(id);
            EXPECT_GT(part, 0);
            // The largest 32-bit number of milliseconds is about 596.5 hours, so a longer period
            // has to arrive in several parts.
            EXPECT_LE(part, std::numeric_limits<int32_t>::max()) << "more than a window timer holds";
            clock.advance(static_cast<uint32_t>(part));
            waited += part;
            exportSettings.onTimer(id);
        }
        return waited;
    }
    static constexpr int64_t hourMs = 3'600'000;

    // The order of these members matters: the project folder is built from the temporary one, the
    // clock scope from the clock, and the panel from the objects above it. They are destroyed in
    // reverse, so none outlives what it refers to.
    TempFolder dir;
    TestProjectFolder project{dir.path()};
    platform::FakeClock clock;
    enginetest::ClockScope clockScope{clock};
    MemoryRecording recording;
    FakePanelCalls calls;
    FakePanelHost panelHost;
    // Works on the recording above, so getCount() shows whether an export cleared it.
    CConPanelImp imp{&recording, nullptr, calls};
    CConPanel panel{imp, calls, panelHost};
    FakeExportHost host;
};

} // namespace

TEST_F(DataExport, WithoutAFileTheDefaultsStay) {
    const CDataExport exportSettings(calls, panel, host);
    const DataStorageSettings& settings = exportSettings.settings();
    EXPECT_FALSE(settings.database.on);
    EXPECT_TRUE(settings.database.atTime);
    EXPECT_EQ(settings.database.hour, 9);
    EXPECT_EQ(settings.database.minute, 30);
    EXPECT_EQ(settings.database.count, 1);
    EXPECT_TRUE(settings.comma);
    EXPECT_TRUE(settings.selectionTexts);
    EXPECT_EQ(settings.storeRate, 1000);
    EXPECT_EQ(settings.eventTolerance, 500);
    // The defaults are also passed on to the panel's calls, not just kept in the settings.
    EXPECT_EQ(calls.rates, std::make_pair(1000, 500));
    EXPECT_TRUE(calls.comma);
    EXPECT_NE(log().find("couldn't open file recordsettings.txt"), std::string::npos);

    // An empty file is a case of its own: it can be opened but gives no fields, and the log has a
    // different message for it.
    writeSettings("");
    const CDataExport empty(calls, panel, host);
    EXPECT_NE(log().find("Recording options: couldn't read recordsettings.txtfor Init\r\n"), std::string::npos);
}

TEST_F(DataExport, SettingsRoundTripThroughTheFile) {
    CDataExport exportSettings(calls, panel, host);
    DataStorageSettings form = bothOn();
    // Given without its trailing separator, while the expected line has one: apply adds it before
    // the settings are stored.
    form.database.folder = (dir.path() / "out").string();
    form.csv.on = false;
    form.csv.hour = 8;
    // An empty name and folder are accepted here because the csv export is off.
    form.csv.pattern.clear();
    form.csv.folder.clear();
    form.csv.every = false;
    form.csv.count = 1;
    ASSERT_EQ(exportSettings.apply(form), 0);
    const std::string expected =
        "1?12?0?0?1?2?rec_%d_%t?" + folder() + "?0?8?0?0?0?1???1?1?0?100?500?0?0?1?1?";
    EXPECT_EQ(readFile(dir.path() / "recordsettings.txt"), expected);

    // A second object reads the file just written; formatting its settings must give the same
    // line.
    const CDataExport again(calls, panel, host);
    EXPECT_EQ(formatRecordSettings(again.settings()), expected);
    EXPECT_EQ(calls.rates, std::make_pair(100, 500));
}

TEST_F(DataExport, EmptyFieldsKeepTheirSettingsAndATimeNeedsAllThree) {
    DataStorageSettings settings;
    settings.database.hour = 7;
    settings.database.pattern = "kept";
    settings.storeRate = 250;
    // Four fields are counted, the empty one included. The hour 12 is dropped because the minute
    // is empty, so the earlier 7 stays.
    EXPECT_EQ(parseRecordSettings("1?12??0?", settings), 4);
    EXPECT_TRUE(settings.database.on);
    EXPECT_EQ(settings.database.hour, 7);
    EXPECT_EQ(settings.database.pattern, "kept");
    EXPECT_EQ(settings.storeRate, 250);
    // The last field may lack its "?", and a number that is none reads 0.
    parseRecordSettings("0?1?2?3?1?x?name?dir", settings);
    // With hour, minute and second all present the time is taken over as a whole.
    EXPECT_EQ(settings.database.hour, 1);
    EXPECT_EQ(settings.database.second, 3);
    // The "x" in the count's place reads as 0, which replaces the earlier count.
    EXPECT_EQ(settings.database.count, 0);
    EXPECT_EQ(settings.database.folder, "dir");
}

TEST_F(DataExport, DamagedFilesSwitchTheExportsOff) {
    // The undamaged line has to be accepted first; otherwise the refusals below could come from
    // something other than the damage.
    const std::string good = "1?12?0?0?1?2?rec_%d?" + folder() + "?1?8?0?0?0?1?csv?" + folder() + "?1?1?0?100?500?0?0?1?1?";
    ASSERT_NO_FATAL_FAILURE(writeSettings(good));
    {
        const CDataExport accepted(calls, panel, host);
        ASSERT_TRUE(accepted.settings().database.on);
        ASSERT_TRUE(accepted.settings().csv.on);
    }
    const std::string missingFolder = (dir.path() / "missing").string() + "/";
    // The cases cover counts out of range, a bad store rate, a missing folder, bad names and lines
    // that break off. In the "../x" case the database export is off already, so the csv name alone
    // causes the refusal. The store-rate case keeps two good schedules and still loses both
    // exports.
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"count 0", "1?12?0?0?1?0?rec?" + folder() + "?"},
        {"count 70000", "1?12?0?0?1?70000?rec?" + folder() + "?"},
        {"store rate 9", good.substr(0, good.find("?100?")) + "?9?500?"},
        {"missing folder", "1?12?0?0?0?1?rec?" + missingFolder + "?"},
        {"a.b", "1?12?0?0?0?1?a.b?" + folder() + "?"},
        {"../x", "0?12?0?0?0?1?rec?" + folder() + "?1?8?0?0?0?1?../x?" + folder() + "?"},
        {"words for numbers", "1?twelve?o?clock?1?two?rec?" + folder() + "?"},
        {"fewer fields, no name", "1?12?0?0?1?2"},
    };
    for (const auto& c : cases) {
        writeSettings(c.line);
        const CDataExport loaded(calls, panel, host);
        EXPECT_FALSE(loaded.settings().database.on) << c.name;
        EXPECT_FALSE(loaded.settings().csv.on) << c.name;
        EXPECT_NE(log().find("automatic exports are off"), std::string::npos) << c.name;
        // Nothing armed, and scheduling ends at once.
        CDataExport scheduled(calls, panel, host);
        // The host is shared by all cases, so its timers are emptied to show what this onCreate()
        // arms.
        host.timers.clear();
        scheduled.onCreate();
        EXPECT_TRUE(host.timers.empty()) << c.name;
    }
    // Words for numbers read 0; a time outside the day keeps the one before.
    writeSettings("1?twelve?o?clock?1?two?rec?" + folder() + "?");
    const CDataExport words(calls, panel, host);
    EXPECT_EQ(words.settings().database.hour, 0);
    EXPECT_EQ(words.settings().database.count, 0);
    // Hour 25 is outside the day, so the whole time is ignored and the hour stays at 9.
    writeSettings("0?25?0?0?");
    const CDataExport late(calls, panel, host);
    EXPECT_EQ(late.settings().database.hour, 9);
}

TEST_F(DataExport, NamePatternsAndTheirCheck) {
    const platform::LocalTime now = at(14, 7, 0);
    // Surrounding blanks are removed, %d becomes year, month and day with two digits each, and %t
    // hour and minute.
    EXPECT_EQ(expandNamePattern("  data_%d_%t ", now), "data_240314_1407");
    // Capital letters work too and need nothing between them. A percent sign that starts no known
    // mark stays as it is, and the name check would then have to judge it.
    EXPECT_EQ(expandNamePattern("%D%T%x%", now), "2403141407%x%");
    for (const char* name : {"data_240314_1407", "A-b_9"}) {
        EXPECT_TRUE(isValidExportName(name)) << name;
    }
    // Dots and slashes are refused, so a name can't leave its folder or bring its own extension.
    // The question mark would also break the settings line, where it separates the fields. The
    // last name is a single byte outside ASCII.
    for (const char* name : {"a.b", "a b", "", "../x", "a/b", "a?b", "\xe4"}) {
        EXPECT_FALSE(isValidExportName(name)) << name;
    }
    // A separator is added unless the folder ends in a slash or backslash. Blanks alone give an
    // empty string and not "/", which would be the root folder.
    EXPECT_EQ(storedFolder(" /tmp/x "), "/tmp/x/");
    EXPECT_EQ(storedFolder("/tmp/x/"), "/tmp/x/");
    EXPECT_EQ(storedFolder("C:\\data\\"), "C:\\data\\");
    EXPECT_EQ(storedFolder("  "), "");
}

TEST_F(DataExport, TheDialogChecksInOrder) {
    CDataExport exportSettings(calls, panel, host);
    // Each case spoils a form that is otherwise accepted. The key is the one message shown, and
    // the number is the field that apply returns; 0 stands for success. The last case has two
    // mistakes and must report the count, because it is checked before the store rate.
    const struct {
        const char* name;
        std::function<void(DataStorageSettings&)> change;
        const char* key;
        int field;
    } cases[] = {
        {"database count 0", [](DataStorageSettings& f) { f.database.count = 0; }, "INVALID_INTERVALL", 1108},
        {"database count 70000", [](DataStorageSettings& f) { f.database.count = 70'000; }, "INVALID_INTERVALL", 1108},
        {"database name a.b", [](DataStorageSettings& f) { f.database.pattern = "a.b"; }, "INVALID_FILE", 1109},
        {"database folder", [](DataStorageSettings& f) { f.database.folder = "/nonexistent/x"; }, "INVALID_PATH", 1110},
        {"csv count", [](DataStorageSettings& f) { f.csv.count = 0; }, "INVALID_INTERVALL", 1111},
        {"csv name with a blank", [](DataStorageSettings& f) { f.csv.pattern = "a b"; }, "INVALID_FILE", 1115},
        {"csv folder", [](DataStorageSettings& f) { f.csv.folder = ""; }, "INVALID_PATH", 1116},
        {"store rate 9", [](DataStorageSettings& f) { f.storeRate = 9; }, "INVALID_STORERATE", 1131},
        {"count first", [](DataStorageSettings& f) {
             f.database.count = 0;
             f.storeRate = 9;
         }, "INVALID_INTERVALL", 1108},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so one case's mistake does not carry over to the next.
        DataStorageSettings form = bothOn();
        c.change(form);
        host.shown.clear();
        EXPECT_EQ(exportSettings.apply(form), c.field) << c.name;
        EXPECT_EQ(host.shown, (std::vector<std::u16string>{std::u16string(c.key, c.key + std::strlen(c.key))})) << c.name;
        // A refused form must not reach the file. No case here is accepted, so the file stays
        // absent through the loop.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "recordsettings.txt")) << c.name;
    }
    // A count of 0 does not count without the every option, nor anything of an export that is off.
    DataStorageSettings form = bothOn();
    // Without the every option the count has no use, so 0 passes; the bad csv name passes because
    // that export is off.
    form.database.every = false;
    form.database.count = 0;
    form.csv.on = false;
    form.csv.pattern = "a.b";
    EXPECT_EQ(exportSettings.apply(form), 0);
}

TEST_F(DataExport, TheFirstExportComesAtTheNextMomentOfItsGrid) {
    ExportSchedule every2h;
    every2h.hour = 12;
    every2h.every = true;
    every2h.count = 2;
    ExportSchedule daily;
    daily.hour = 8;
    ExportSchedule every15m = every2h;
    every15m.count = 15;
    every15m.minutes = true;
    // The time of day is one point of a grid that runs both ways in steps of the period. For 12:00
    // every 2 hours, 10:00 is on it, so 09:30 waits 1800 s. With 15 minutes, 09:31:10 waits until
    // 09:45, which is 830 s. Exactly on a point the wait is a whole period and not 0, so an export
    // isn't repeated at once.
    const struct {
        const char* name;
        const ExportSchedule& schedule;
        platform::LocalTime now;
        int64_t seconds;
        int64_t periodMs;
    } cases[] = {
        {"12:00 every 2 h at 09:30", every2h, at(9, 30, 0), 1'800, 7'200'000},
        {"08:00 daily at 09:00", daily, at(9, 0, 0), 82'800, 86'400'000},
        {"08:00 daily at 07:00", daily, at(7, 0, 0), 3'600, 86'400'000},
        {"on the grid: a full period later", every2h, at(10, 0, 0), 7'200, 7'200'000},
        {"12:00 every 15 m at 09:31:10", every15m, at(9, 31, 10), 830, 900'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstExportDelay(c.schedule, c.now), c.seconds) << c.name;
        EXPECT_EQ(exportPeriodMs(c.schedule), c.periodMs) << c.name;
    }
    // A period of 0 never loops: the time of day alone.
    ExportSchedule none = every2h;
    // Stepping by a period of 0 would not get anywhere, so the wait goes straight to 12:00: 2.5
    // hours, or 9000 s.
    none.count = 0;
    EXPECT_EQ(firstExportDelay(none, at(9, 30, 0)), 9'000);
}

TEST_F(DataExport, TimersStartOneShotThenRunWithTheirPeriod) {
    // Both exports are on, but the last field is 0, unlike in the lines where the csv timer gets
    // armed.
    writeSettings("1?12?0?0?1?2?rec_%d?" + folder() + "?1?8?0?0?0?1?csv_%d?" + folder() + "?1?1?0?100?500?0?0?1?0?");
    CDataExport exportSettings(calls, panel, host);
    exportSettings.onCreate();
    // The first wait runs from 09:30 to 10:00. It differs from the period, so the timer has to be
    // started again at its first tick.
    EXPECT_EQ(host.timers, (std::map<int, int64_t>{{1037, 1'800'000}}));
    EXPECT_TRUE(exportSettings.isArmed(1037));
    EXPECT_FALSE(exportSettings.isArmed(1038));

    // Brings the panel to live values; in playback the tick would save nothing.
    panel.onReceive();
    exportSettings.onTimer(1037);
    // The first tick both exports and restarts the timer with the full 2 hours.
    EXPECT_EQ(host.timers, (std::map<int, int64_t>{{1037, 7'200'000}}));
    EXPECT_TRUE(exportSettings.isPeriodic(1037));
    EXPECT_EQ(host.saves, (std::vector<std::string>{folder() + "rec_240314.qlf"}));
    exportSettings.onTimer(1037);
    EXPECT_EQ(host.saves.size(), 2U);
    // A timer that is not armed does nothing.
    exportSettings.onTimer(1038);
    EXPECT_TRUE(calls.csvWrites.empty());

    // In playback the tick only keeps its period.
    panel.startPlayback();
    // The timer stays armed in playback, but the number of saves remains at two.
    exportSettings.onTimer(1037);
    EXPECT_EQ(host.saves.size(), 2U);
}

TEST_F(DataExport, APeriodLongerThanAWindowTimerHoldsExportsAtItsTime) {
    // The first export at 12:00, 2.5 h after the start, then one per period: a window timer ends
    // after some 596.5 h.
    const struct {
        // With 1 hour the grid has a point at 10:00, hence 1'800'000 ms; with the long periods the
        // next point is 12:00 itself. 596 hours are 2'145'600'000 ms and still fit a 32-bit timer,
        // while 597 hours are 2'149'200'000 and don't, so these two lie on either side of the
        // limit.
        int32_t hours;
        int64_t firstMs;
    } cases[] = {{1, 1'800'000}, {596, 9'000'000}, {597, 9'000'000}, {1000, 9'000'000}, {65'535, 9'000'000}};
    for (const auto& c : cases) {
        // Both exports get the same schedule, so the same numbers hold for both timers.
        writeSettings("1?12?0?0?1?" + std::to_string(c.hours) + "?rec?" + folder() + "?1?12?0?0?1?" +
                      std::to_string(c.hours) + "?csv?" + folder() + "?1?1?0?100?500?0?0?1?1?");
        // Settings are read at construction, so each period needs its own object.
        CDataExport exportSettings(calls, panel, host);
        exportSettings.onCreate();
        panel.onReceive();
        for (const int id : {CDataExport::databaseTimer, CDataExport::csvTimer}) {
            EXPECT_EQ(waitForExport(exportSettings, id), c.firstMs) << c.hours << " h, timer " << id;
            // After the first export the wait is the whole period, however many parts it was split
            // into. The second check shows that the remaining time is set up again after an
            // export.
            EXPECT_EQ(waitForExport(exportSettings, id), c.hours * hourMs) << c.hours << " h, timer " << id;
            EXPECT_EQ(waitForExport(exportSettings, id), c.hours * hourMs) << c.hours << " h, timer " << id;
        }
        // Scheduled anew, a part-way wait starts over from the settings.
        exportSettings.schedule();
        // By now the timer waits for the next period; scheduling drops that and counts from 09:30
        // to the first export again.
        EXPECT_EQ(waitForExport(exportSettings, CDataExport::databaseTimer), c.firstMs) << c.hours << " h";
    }
}

TEST_F(DataExport, AStoredFolderWithoutItsSeparatorIsWrittenInto) {
    const std::string bare = (dir.path() / "out").string();
    writeSettings("1?12?0?0?1?2?rec?" + bare + "?1?12?0?0?1?2?csv?" + bare + "?1?1?0?100?500?0?0?1?1?");
    CDataExport exportSettings(calls, panel, host);
    ASSERT_TRUE(exportSettings.settings().database.on);
    // Reading the file leaves the folder as it stands there, unlike apply, which stores it with a
    // separator. The separator must then be added when the path is put together, or the file would
    // become "outrec.qlf" beside the folder.
    EXPECT_EQ(exportSettings.settings().database.folder, bare);
    exportSettings.onCreate();
    panel.onReceive();
    exportSettings.onTimer(CDataExport::databaseTimer);
    exportSettings.onTimer(CDataExport::csvTimer);
    EXPECT_EQ(host.saves, (std::vector<std::string>{bare + "/rec.qlf"}));
    EXPECT_EQ(calls.csvWrites, (std::vector<std::pair<int16_t, std::string>>{{511, bare + "/csv.csv"}}));
}

TEST_F(DataExport, ACsvExportClearsTheRecordingOnlyOnceWrittenAndOnlyWithoutTheDatabase) {
    writeSettings("0?12?0?0?1?2?rec?" + folder() + "?1?8?0?0?0?1?csv_%t?" + folder() + "?1?1?0?100?500?0?0?1?1?");
    CDataExport exportSettings(calls, panel, host);
    exportSettings.onCreate();
    // 08:00 has passed at 09:30, so the first csv export waits until the next day: 22.5 hours.
    EXPECT_EQ(host.timers, (std::map<int, int64_t>{{1038, 81'000'000}}));
    panel.onReceive();

    // The fake reports a failed write. The records exist nowhere else then, so clearing them would
    // lose them.
    calls.csvWritten = false;
    exportSettings.onTimer(1038);
    EXPECT_EQ(calls.csvWrites, (std::vector<std::pair<int16_t, std::string>>{{511, folder() + "csv_0930.csv"}}));
    EXPECT_EQ(imp.getCount(), 5);
    EXPECT_NE(log().find("the recording is kept"), std::string::npos);
    // A failed export still moves the timer on to its daily period, so the next tick tries again.
    EXPECT_EQ(host.timers[1038], 86'400'000);

    calls.csvWritten = true;
    exportSettings.onTimer(1038);
    // This time the write succeeded and the database export is off, so the recording is emptied.
    EXPECT_EQ(imp.getCount(), 0);

    // With the database export on too, the recording stays.
    recording.fill(5);
    // Starts from the loaded settings, so that the database switch is the one change.
    DataStorageSettings form = exportSettings.settings();
    form.database.on = true;
    ASSERT_EQ(exportSettings.apply(form), 0);
    // Two ticks with successful writes, and the five records must survive both.
    exportSettings.onTimer(1038);
    exportSettings.onTimer(1038);
    EXPECT_EQ(imp.getCount(), 5);
}

TEST_F(DataExport, AFailedSaveIsLoggedAndNothingCleared) {
    // The line breaks off after the database export; the remaining settings keep their defaults,
    // which leave the csv export off.
    writeSettings("1?12?0?0?1?2?rec?" + folder() + "?");
    CDataExport exportSettings(calls, panel, host);
    exportSettings.onCreate();
    panel.onReceive();
    host.saveWorks = false;
    exportSettings.onTimer(1037);
    EXPECT_EQ(imp.getCount(), 5);
    // The log names the whole path, folder, expanded name and extension, so a failed save can be
    // traced.
    EXPECT_NE(log().find("couldn't save the recording as " + folder() + "rec.qlf"), std::string::npos);
}

TEST_F(DataExport, RecordingStartsAutomaticallyOnlyWhenAllowed) {
    writeSettings("0?12?0?0?1?2?rec?" + folder() + "?0?8?0?0?0?1???1?1?1?100?500?0?0?1?1?");
    CDataExport exportSettings(calls, panel, host);
    ASSERT_TRUE(exportSettings.settings().autoStart);
    // The conditions are spoiled one at a time: first offline, then online but in playback, and at
    // the end the record limit. The start in between shows that the others were enough.
    host.online = 0;
    exportSettings.autoStartRecording();
    EXPECT_FALSE(recording.recording);
    host.online = 1;
    panel.startPlayback();
    exportSettings.autoStartRecording();
    EXPECT_FALSE(recording.recording);
    panel.onReceive();
    exportSettings.autoStartRecording();
    EXPECT_TRUE(recording.recording);
    // A second call while recording must leave it running, not switch it off.
    exportSettings.autoStartRecording();
    EXPECT_TRUE(recording.recording);
    // Refused at the record limit.
    recording.recording = false;
    calls.atLimit = true;
    exportSettings.autoStartRecording();
    EXPECT_FALSE(recording.recording);
}

TEST_F(DataExport, TheRecordLimitExportsOrReturnsToLiveValues) {
    {
        // No settings file exists yet, so both exports are off. Reaching the limit then stops the
        // recording and shows a message.
        CDataExport neither(calls, panel, host);
        panel.onReceive();
        recording.recording = true;
        neither.onRecordLimit();
        EXPECT_FALSE(recording.recording);
        EXPECT_EQ(panel.getLastRequest(), 2);
        EXPECT_EQ(host.shown, (std::vector<std::u16string>{u"MAX_RECORDS_EXCEEDED"}));
    }
    writeSettings("1?12?0?0?1?2?rec?" + folder() + "?1?8?0?0?0?1?csv?" + folder() + "?1?1?0?100?500?0?0?1?1?");
    CDataExport both(calls, panel, host);
    // Exports run from here without onCreate(), so the record limit does not depend on armed
    // timers.
    both.onRecordLimit();
    EXPECT_EQ(calls.csvWrites.size(), 1U);
    EXPECT_EQ(host.saves, (std::vector<std::string>{folder() + "rec.qlf"}));
    // Both exports wrote their files and the recording stays, as it does after a csv tick with the
    // database export on.
    EXPECT_EQ(imp.getCount(), 5);
    panel.startPlayback();
    both.onRecordLimit();
    // The counts stay at one: in playback the limit starts no further export.
    EXPECT_EQ(calls.csvWrites.size(), 1U);
    EXPECT_EQ(host.saves.size(), 1U);
}

TEST_F(DataExport, BeforeThePanelExistsExportsRunAndNothingStartsRecording) {
    writeSettings("1?12?0?0?1?2?rec?" + folder() + "?1?8?0?0?0?1?csv?" + folder() + "?1?1?1?100?500?0?0?1?1?");
    CConPanel* none = nullptr;
    // Takes a function that returns the panel, in place of the panel itself. The lambda holds the
    // pointer by reference, so a panel set later is found without building the object again.
    CDataExport early(calls, [&none] { return none; }, host);
    early.onCreate();
    // With no panel there is no playback to respect, so both ticks export.
    early.onTimer(1037);
    early.onTimer(1038);
    EXPECT_EQ(host.saves.size(), 1U);
    EXPECT_EQ(calls.csvWrites.size(), 1U);
    // Automatic start is on in the settings, but without a panel the call must return without
    // touching the recording.
    early.autoStartRecording();
    EXPECT_FALSE(recording.recording);
    // Once it exists, the settings reach it.
    none = &panel;
    panel.onReceive();
    // The same call now finds the panel and starts recording, with nothing reloaded in between.
    early.autoStartRecording();
    EXPECT_TRUE(recording.recording);
}
