// The command dispatcher with fakes: its commands, its bad arguments and its thread rule.

#include "FrameFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// The frame, the UI fake and the host fake write into the one notes list of the base, so a test
// sends a command and then asks the notes what came of it. The dispatcher is declared after ui and
// host because it is built from both.
struct DispatchRig : FrameRig {
    explicit DispatchRig(bool pcApplication = false)
        : ui(notes), host(notes, frame), dispatcher(calls, state, pcApplication, ui, messages, document, host) {
        frame.setSystemSetup(&setup);
        frame.createPanels(services, nullptr);
    }
    // Passes the argument as a zero-terminated copy in a buffer that can be written to, since a
    // command may leave its answer there; bufferText() reads it back up to the first zero byte.
    int32_t call(int16_t command, const std::string& argument) {
        buffer.assign(argument.begin(), argument.end());
        buffer.push_back('\0');
        return dispatcher.call(command, buffer.data());
    }
    std::string bufferText() const { return std::string(buffer.data()); }

    InlineUi ui;
    NotingHost host;
    CommandDispatcher dispatcher;
    std::vector<char> buffer;
};

TEST(Dispatcher, CommandsOutsideOneToNineteenDoNothing) {
    DispatchRig rig;
    const std::size_t before = rig.notes.size();
    // The values just outside both ends of the range, 0 and 20, and a negative one. None may leave
    // a note, hence the comparison with the count taken before.
    for (int16_t command : {int16_t(0), int16_t(-3), int16_t(20)}) {
        EXPECT_EQ(rig.call(command, "1"), 0);
    }
    EXPECT_EQ(rig.notes.size(), before);
    // Command 9 is within the range, yet with a null first argument the entry point answers 0.
    EXPECT_EQ(callCommon(nullptr, 9, nullptr), 0);
}

TEST(Dispatcher, CsvExportSplitsTheFileNameFromTheColumns) {
    struct Case {
        std::string argument;
        std::string file;
        std::string rest;
        int mask;
    };
    // The file name ends at '>' or at a line feed, and line feeds and tabs before it are skipped.
    // Column n sets bit n-1 of the mask: "1,3 5" gives 1 + 4 + 16 = 21, and "2" gives 2. Without
    // columns the mask is 0.
    for (const Case& c : {Case{"out.csv>1,3 5", "out.csv", "1,3 5", 21}, Case{"only.csv", "only.csv", "", 0},
                          Case{"\n\tx.csv\n2", "x.csv", "2", 2}, Case{">", "", "", 0}}) {
        DispatchRig rig;
        EXPECT_EQ(rig.call(2, c.argument), 0);
        // The dispatcher cuts the file name off in the caller's own buffer, so what is left there
        // afterwards is the column part.
        EXPECT_EQ(rig.bufferText(), c.rest) << c.argument;
        EXPECT_TRUE(holds(rig.notes, "piWriteCSV " + std::to_string(c.mask) + " " + c.file)) << c.argument;
    }
}

TEST(Dispatcher, TheLevelCommandAnswersTheOldLevel) {
    DispatchRig rig;
    rig.calls.level = 3;
    // The answer is the level from before the call; the new one shows only in the fake's state.
    EXPECT_EQ(rig.call(12, "7"), 3);
    EXPECT_EQ(rig.calls.level, 7);
}

TEST(Dispatcher, BurstRecordWithoutDataNeedsPcApplication) {
    int config = 0;
    // All else is equal in both runs, so the flag given to the constructor alone decides whether
    // the empty record is written and the panel locked.
    for (const bool pcApplication : {false, true}) {
        DispatchRig rig(pcApplication);
        rig.calls.burstConfig = &config;
        rig.setup.burst = true;
        rig.call(13, "");
        EXPECT_EQ(holds(rig.notes, "writeBurstRecord B"), pcApplication);
        EXPECT_EQ(holds(rig.notes, "panel locked"), pcApplication);
    }
}

TEST(Dispatcher, OpenAnswersWhetherTheRecordingOpened) {
    for (const bool openable : {true, false}) {
        DispatchRig rig;
        rig.setup.openable = openable;
        EXPECT_EQ(rig.call(5, "/data/a.qlf"), openable ? 0 : -1);
        EXPECT_TRUE(holds(rig.notes, "open /data/a.qlf"));
        // No dialog: the preset name was used, and is gone afterwards.
        EXPECT_FALSE(holds(rig.notes, "open dialog /project/"));
        // The name is cleared after a failed opening too; a name left behind would be taken by the
        // next command that looks for a preset.
        EXPECT_TRUE(rig.document.presetRecordingName.empty());
    }
}

TEST(Dispatcher, CloseAndSaveAsUseThePresetName) {
    DispatchRig rig;
    // With a recording open, closing goes back to the temporary one without putting a question to
    // the user.
    rig.state.recordingName = "/data/a.qlf";
    rig.call(3, "");
    EXPECT_TRUE(holds(rig.notes, "back to temporary"));
    EXPECT_FALSE(holds(rig.notes, "question 30018 262147"));
    rig.call(4, "/nonexistent-folder/new.qlf");
    EXPECT_TRUE(holds(rig.notes, "save /nonexistent-folder/new.qlf"));
}

TEST(Dispatcher, ForceModeSwitchesOnlyWhatIsNotSoAlready) {
    DispatchRig rig;
    rig.call(6, "0");
    EXPECT_FALSE(holds(rig.notes, "piTogglePseudoDiagflag"));
    // At level 4 the request brings up message 30019, while at level 5 the mode comes on.
    rig.calls.level = 4;
    rig.call(6, "1");
    EXPECT_TRUE(holds(rig.notes, "message 30019"));
    rig.calls.level = 5;
    rig.call(6, "1");
    EXPECT_TRUE(rig.calls.forceMode);
    rig.call(6, "1");
    // The notes gather over the whole test, so one toggle in total shows that asking again for a
    // mode already on does not switch it back off.
    EXPECT_EQ(countOf(rig.notes, "piTogglePseudoDiagflag"), 1u);
    // Off while online: the controller's C function 37.
    rig.setup.link.online = 1;
    rig.call(6, "0");
    EXPECT_TRUE(holds(rig.notes, "execCFunc 37"));
}

TEST(Dispatcher, ProgramsStartWithAnArgumentVector) {
    DispatchRig rig;
    // Quotes hold "a b" together as one argument and are themselves dropped, while the semicolon
    // stays plain text, as no shell reads the line.
    rig.call(7, "tool \"a b\" c;rm");
    EXPECT_TRUE(holds(rig.notes, "start [tool] [a b] [c;rm]"));
    rig.call(7, "missing");
    EXPECT_TRUE(holds(rig.notes, "box Konnte nicht ausgefuehrt werden."));
}

TEST(Dispatcher, RecordingAndPanelCommands) {
    DispatchRig rig;
    rig.call(8, "1");
    // Set by hand, so that the next "1" asks for a recording that is already running.
    rig.panel->recording = true;
    rig.call(8, "1");
    rig.call(8, "0");
    rig.call(8, "2");
    // Four calls leave one toggle of each kind. The shorter note is also the beginning of the
    // longer one, so a count of 1 relies on countOf not matching by prefix.
    EXPECT_EQ(countOf(rig.notes, "panel toggleRecording"), 1u);
    EXPECT_EQ(countOf(rig.notes, "panel toggleRecordingAndRefresh"), 1u);
    EXPECT_EQ(rig.call(10, ""), 1);
    rig.call(17, "1");
    rig.call(17, " ");
    EXPECT_TRUE(holds(rig.notes, "panel receive command"));
    EXPECT_TRUE(holds(rig.notes, "panel playback"));
}

TEST(Dispatcher, StartupStageStoreRateLanguageAndSimulationEquality) {
    DispatchRig rig;
    EXPECT_EQ(rig.call(9, ""), 0);
    rig.state.startupStage = 3;
    EXPECT_EQ(rig.call(9, ""), 3);

    // Command 11 reads a binary int32_t through the pointer instead of text, so the test passes
    // the number's address to the dispatcher and goes around call().
    int32_t rate = 250;
    EXPECT_EQ(rig.dispatcher.call(11, reinterpret_cast<char*>(&rate)), 0);
    EXPECT_TRUE(holds(rig.notes, "piSetRecRates 250 7"));

    rig.call(18, "en");
    EXPECT_TRUE(holds(rig.notes, "send 1036 en"));
    EXPECT_TRUE(holds(rig.notes, "piSetVisLanguage en"));
    EXPECT_TRUE(holds(rig.notes, "panel layoutTexts"));

    rig.call(19, "1");
    // An argument that is not a number is ignored and not read as 0, which would have switched the
    // setting off.
    rig.call(19, "x");
    EXPECT_EQ(countOf(rig.notes, "piSetSimEqu 1"), 1u);
    EXPECT_FALSE(holds(rig.notes, "piSetSimEqu 0"));
}

TEST(Dispatcher, BurstBeginRecordAndEnd) {
    int config = 0;
    DispatchRig rig;
    rig.calls.burstConfig = &config;
    // Not ready before the frame, the panel and the set-up are.
    rig.call(14, "");
    EXPECT_FALSE(holds(rig.notes, "beginBurstRecord"));
    // The same command that did nothing a moment ago now starts the burst; the startup stage is
    // the one thing changed between the two calls.
    rig.state.startupStage = 3;
    rig.call(14, "");
    EXPECT_TRUE(holds(rig.notes, "panel startBurst"));
    EXPECT_TRUE(holds(rig.notes, "beginBurstRecord"));
    rig.setup.burst = true;
    rig.call(15, "rec");
    EXPECT_TRUE(holds(rig.notes, "writeBurstRecord B rec"));
    rig.call(16, "");
    EXPECT_TRUE(holds(rig.notes, "endBurstRecord"));
    EXPECT_TRUE(holds(rig.notes, "send 1026"));
}

// A burst record is binary: it is taken by the length of the group's block, zero bytes and all, and
// one that cannot be taken is refused in the log without being read.
TEST(Dispatcher, BurstRecordIsTakenByTheGroupsBlockLength) {
    // The length is given because a string built from the bare literal would end at the first zero
    // byte, after one character.
    const std::string record("\x05\0\0\0\x07\0\0\0", 8);
    struct Case {
        const char* what;
        bool null;
        std::size_t blockLength;
        std::string written; // empty: nothing written
        std::string logged;  // empty: nothing logged
    };
    // The block length decides how much is taken: with 4, only the first four of the eight bytes
    // are written. A null record and a block length of 0 are both refused, each with its own
    // reason in the log.
    const std::vector<Case> cases{
        {"whole block", false, 8, "writeBurstRecord B " + record, ""},
        {"the group takes less", false, 4, "writeBurstRecord B " + record.substr(0, 4), ""},
        {"no record", true, 8, "", "log callCommon 15: burst record refused (no record given)\r\n"},
        {"no value of the group", false, 0, "",
         "log callCommon 15: burst record refused (no recorded element belongs to burst group B)\r\n"},
    };
    for (const Case& c : cases) {
        int config = 0;
        DispatchRig rig;
        rig.calls.burstConfig = &config;
        rig.setup.burst = true;
        rig.setup.blockLength = c.blockLength;
        std::vector<char> buffer(record.begin(), record.end());
        EXPECT_EQ(rig.dispatcher.call(15, c.null ? nullptr : buffer.data()), 0) << c.what;
        EXPECT_EQ(countOf(rig.notes, c.written), c.written.empty() ? 0u : 1u) << c.what;
        // Counts by prefix as well, so a record written with the wrong bytes or length, which the
        // comparison with the full note would miss, still fails the case.
        EXPECT_EQ(std::count_if(rig.notes.begin(), rig.notes.end(),
                                [](const std::string& note) { return note.starts_with("writeBurstRecord"); }),
                  c.written.empty() ? 0 : 1)
            << c.what;
        EXPECT_EQ(holds(rig.notes, c.logged), !c.logged.empty()) << c.what;
    }
    // Without the simulation library's burst configuration nothing is taken, not even to refuse it.
    DispatchRig rig;
    rig.setup.burst = true;
    EXPECT_EQ(rig.dispatcher.call(15, nullptr), 0);
    EXPECT_FALSE(std::any_of(rig.notes.begin(), rig.notes.end(), [](const std::string& note) {
        return note.starts_with("writeBurstRecord") || note.starts_with("log");
    }));
}

TEST(Dispatcher, NullOrOverlongArgumentsCountAsEmptyOrAreRefused) {
    DispatchRig rig;
    rig.calls.level = 3;
    // Null is taken as empty text, and an empty level sets 0; the answer is still the old level,
    // 3.
    EXPECT_EQ(rig.dispatcher.call(12, nullptr), 3);
    EXPECT_EQ(rig.calls.level, 0);
    EXPECT_EQ(rig.dispatcher.call(2, nullptr), 0);
    EXPECT_TRUE(holds(rig.notes, "piWriteCSV 0 "));
    EXPECT_EQ(rig.dispatcher.call(11, nullptr), 0);

    rig.calls.level = 3;
    const std::size_t before = rig.notes.size();
    // One character over the limit. The answer 0 instead of the old level 3 shows that the command
    // was refused before it ran, and the notes and the level stay as they were.
    EXPECT_EQ(rig.call(12, std::string(CommandDispatcher::maxArgument + 1, '7')), 0);
    EXPECT_EQ(rig.call(2, std::string(CommandDispatcher::maxArgument + 1, 'x')), 0);
    EXPECT_EQ(rig.notes.size(), before);
    EXPECT_EQ(rig.calls.level, 3);
}

TEST(Dispatcher, CloseIsPostedAndTheCallerWaits) {
    DispatchRig rig;
    rig.call(1, "");
    EXPECT_TRUE(holds(rig.notes, "close posted"));
    // The close is only posted, so the call itself goes on and pauses before it returns to its
    // caller.
    EXPECT_TRUE(holds(rig.notes, "pause 2000"));
}

TEST(Dispatcher, PlugInCallsRunOnTheUiThreadBurstWorkOnTheCaller) {
    DispatchRig rig;
    int config = 0;
    rig.calls.burstConfig = &config;
    rig.setup.burst = true;
    rig.call(12, "5");
    // The UI fake counts what is handed to it: one run for the level command, and one more for
    // command 16 below.
    EXPECT_EQ(rig.ui.runs, 1);
    rig.call(16, "");
    // Only the panel's playback went to the UI thread; the value interface stayed on the caller.
    EXPECT_EQ(rig.ui.runs, 2);
}

} // namespace
