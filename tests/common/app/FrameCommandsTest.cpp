// The main frame's commands, menu states, messages, drops and full screen, driven with fakes.

#include "FrameFakes.h"

#include <gtest/gtest.h>

namespace {

// Hands the frame its set-up first and then lets it make its parts. FrameRig alone does neither,
// and rig.panel stays null until createPanels has run, so tests that use the panel at once depend
// on this constructor.
struct CommandRig : FrameRig {
    explicit CommandRig(StartMode mode = StartMode::Visualize) : FrameRig(mode) {
        frame.setSystemSetup(&setup);
        frame.createPanels(services, nullptr);
    }
};

TEST(FrameCommands, TheRecordPanelCommandTogglesAndStores) {
    CommandRig rig;
    EXPECT_TRUE(rig.frame.runCommand(32804));
    EXPECT_TRUE(rig.panel->shown);
    EXPECT_EQ(rig.settings.values["GENERAL/ConPanel"], "1");
    EXPECT_TRUE(rig.frame.commandState(32804)->checked);
    rig.frame.runCommand(32804);
    EXPECT_EQ(rig.settings.values["GENERAL/ConPanel"], "0");
}

TEST(FrameCommands, SimulationItemsFollowTheStartModeAndLevel) {
    struct Case {
        StartMode mode;
        int16_t level;
        bool allowed;
    };
    // The two PcApplication cases sit on either side of the limit: level 3 is refused, level 4
    // allowed. Visualize is refused even at 9, and Simulate is allowed even at 0.
    for (const Case& c : {Case{StartMode::Visualize, 9, false}, Case{StartMode::Simulate, 0, true},
                          Case{StartMode::PcApplication, 3, false}, Case{StartMode::PcApplication, 4, true}}) {
        CommandRig rig(c.mode);
        rig.calls.level = c.level;
        for (int32_t command : {32805, 32806, 32807}) {
            EXPECT_EQ(rig.frame.commandState(command)->enabled, c.allowed) << command;
        }
        // Run in the refused cases too: runCommand must turn the command down by itself, without a
        // greyed item keeping the call away.
        rig.frame.runCommand(32807);
        EXPECT_EQ(holds(rig.notes, "piCmdSimTrace"), c.allowed);
        // The panel's tool-bar button is there only where the panel opens.
        rig.frame.onTimer(MainFrameController::updateTimer);
        EXPECT_EQ(rig.window.toolButtons[32805], c.allowed);
    }
}

TEST(FrameCommands, ForceModeOffRunsFunction37OnlyOnline) {
    for (const int32_t online : {0, 1}) {
        CommandRig rig;
        rig.calls.forceMode = true;
        // This is the connection's own online value, a separate field from rig.setup.online. Force
        // mode goes off in both passes, but the function call is expected only with the value 1.
        rig.setup.link.online = online;
        rig.frame.runCommand(32821);
        EXPECT_FALSE(rig.calls.forceMode);
        EXPECT_EQ(holds(rig.notes, "execCFunc 37"), online != 0);
    }
    CommandRig rig;
    // Force mode starts off here, so the command would switch it on. Level 4 gets message 30019
    // and an unchanged flag; the passes above ran at the fake's default level 9.
    rig.calls.level = 4;
    rig.frame.runCommand(32821);
    EXPECT_TRUE(holds(rig.notes, "message 30019"));
    EXPECT_FALSE(rig.calls.forceMode);
}

TEST(FrameCommands, SmallCommandsReachTheirTargets) {
    CommandRig rig;
    rig.frame.runCommand(32835);
    rig.frame.runCommand(32836);
    rig.frame.runCommand(32810);
    rig.frame.runCommand(32844);
    rig.frame.runCommand(1065);
    rig.frame.runCommand(107);
    EXPECT_TRUE(holds(rig.notes, "view 69905"));
    EXPECT_TRUE(holds(rig.notes, "view 69906"));
    // 511 has the nine lowest mask bits set, and "(ask)" is what the fake writes for a null path.
    EXPECT_TRUE(holds(rig.notes, "piWriteCSV 511 (ask)"));
    EXPECT_TRUE(holds(rig.notes, "piOpenTreeView 1"));
    EXPECT_TRUE(holds(rig.notes, "panel burst"));
    EXPECT_TRUE(holds(rig.notes, "panel playback"));
    // The frame takes 32831, so the run returns true, yet no note may be added. 57600 below is not
    // taken, which the false return tells the caller.
    const std::size_t before = rig.notes.size();
    EXPECT_TRUE(rig.frame.runCommand(32831));
    EXPECT_EQ(rig.notes.size(), before);
    EXPECT_TRUE(rig.frame.commandState(32831)->enabled);
    EXPECT_FALSE(rig.frame.runCommand(57600));
}

TEST(FrameCommands, TheToolBarItemsUpdateRaisesNoMessage) {
    CommandRig rig;
    rig.calls.level = 0;
    // Asking for an item's state is repeated as the items are updated, so it must stay free of
    // messages however often it happens, even at level 0.
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_TRUE(rig.frame.commandState(59392)->checked);
    }
    EXPECT_FALSE(holds(rig.notes, "message 20002"));
    rig.frame.runCommand(59392);
    EXPECT_FALSE(rig.frame.commandState(59392)->checked);
    // The item's level is checked before the command runs: the menu table names it V1.
    EXPECT_EQ(menuCommandInfo(59392)->accessId, "V1");
}

// View › Status bar hides the bar and shows it again, its item checked while the bar shows.
TEST(FrameCommands, TheStatusBarItemSwitchesTheBarAndIsCheckedWhileItShows) {
    CommandRig rig;
    // Each pass checks first and switches after: true is the starting state, false follows the
    // first run, and true follows the second. The third run hides the bar again without a check.
    for (const bool shown : {true, false, true}) {
        ASSERT_TRUE(rig.frame.commandState(59393));
        EXPECT_TRUE(rig.frame.commandState(59393)->enabled);
        EXPECT_EQ(rig.frame.commandState(59393)->checked, shown);
        EXPECT_EQ(rig.window.statusBarVisible, shown);
        EXPECT_TRUE(rig.frame.runCommand(59393));
    }
}

// Takes one rig from offline to online and then into burst mode, so each expectation differs from
// the one before by a single change. Online here is the set-up's answer, not the connection's.
TEST(FrameCommands, ProtocolDownloadIsGreyInBurstModeAndOffline) {
    CommandRig rig;
    EXPECT_FALSE(rig.frame.commandState(32816)->enabled);
    rig.setup.online = 1;
    EXPECT_TRUE(rig.frame.commandState(32816)->enabled);
    rig.setup.link.setBurstMode(1);
    EXPECT_FALSE(rig.frame.commandState(32816)->enabled);
    EXPECT_FALSE(rig.frame.commandState(32812)->enabled);
    // Run while the item is grey: the download must not start even if the command arrives by
    // another way than the menu.
    rig.frame.runCommand(32816);
    EXPECT_FALSE(holds(rig.notes, "startProtocolDownload"));
    CommandRig simulation(StartMode::Simulate);
    simulation.setup.online = 1;
    EXPECT_FALSE(simulation.frame.commandState(32816)->enabled);
}

// The download window and the parameter commands as notes.
struct DownloadRig : FrameRig {
    struct Window : ProtDownloadSeam {
        explicit Window(Notes& notes) : notes(notes) {}
        bool hasWindow() override { return open; }
        void create() override {
            open = true;
            notes.push_back("download window");
        }
        void destroyWindow() override {
            open = false;
            notes.push_back("download window gone");
        }
        void setProgress(int32_t records) override { notes.push_back("progress " + std::to_string(records)); }
        void setTotal(int32_t records) override { notes.push_back("total " + std::to_string(records)); }
        Notes& notes;
        bool open = false;
    };
    struct Commands : ParameterCommandsSeam {
        explicit Commands(Notes& notes) : notes(notes) {}
        void run(int32_t command) override { notes.push_back("parameters " + std::to_string(command)); }
        Notes& notes;
    };
    // Both parts must be in services before createPanels, because FakeParts moves them out when
    // the frame asks. Filled in later, they would not reach the frame.
    DownloadRig() {
        services.protDownload = std::make_unique<Window>(notes);
        services.parameterCommands = std::make_unique<Commands>(notes);
        frame.setSystemSetup(&setup);
        frame.createPanels(services, nullptr);
    }
    // Returns the notes that begin with the prefix, in the order they were made. "download window"
    // therefore also finds "download window gone".
    Notes only(std::string_view prefix) const {
        Notes found;
        for (const std::string& note : notes) {
            if (note.starts_with(prefix)) {
                found.push_back(note);
            }
        }
        return found;
    }
};

TEST(FrameCommands, TheParameterCommandsGoToTheirPart) {
    DownloadRig rig;
    for (const int32_t command : {32812, 32813, 32814, 32815, 32822}) {
        EXPECT_TRUE(rig.frame.runCommand(command));
    }
    EXPECT_EQ(rig.only("parameters"), (Notes{"parameters 32812", "parameters 32813", "parameters 32814",
                                             "parameters 32815", "parameters 32822"}));
}

TEST(FrameCommands, ADownloadShowsItsWindowUntilItEndsAndTheCancelAborts) {
    DownloadRig rig;
    // One download from start to end: 1025 opens the window, 1030 gives the total, 1027 the
    // progress, 1028 aborts and 1026 ends it.
    rig.frame.onMessage({1025, 0, {}});
    rig.frame.onMessage({1030, 40, {}});
    rig.frame.onMessage({1027, 12, {}});
    rig.frame.onMessage({1028, 0, {}});
    rig.frame.onMessage({1026, 0, {}});
    EXPECT_EQ(rig.only("download window"), (Notes{"download window", "download window gone"}));
    EXPECT_EQ(rig.only("total"), Notes{"total 40"});
    EXPECT_EQ(rig.only("progress"), Notes{"progress 12"});
    EXPECT_TRUE(holds(rig.notes, "abortProtocolDownload"));
    // The plug-in learns of the end here, on the UI thread, not from the download's worker.
    EXPECT_EQ(rig.notes.back(), "protocolDownloadEnded");
}

TEST(FrameCommands, MessagesReachTheirHandlers) {
    CommandRig rig;
    rig.frame.onMessage({1037, 4, {}});
    rig.frame.onMessage({1038, 0, {}});
    rig.frame.onMessage({1078, 0, {}});
    rig.frame.onMessage({1028, 0, {}});
    rig.frame.onMessage({1033, 0, {}});
    rig.frame.onMessage({1025, 0, {}});
    rig.frame.onMessage({1026, 0, {}});
    EXPECT_TRUE(holds(rig.notes, "piDoNextStep 4"));
    EXPECT_TRUE(holds(rig.notes, "piGetCurStepData"));
    EXPECT_TRUE(holds(rig.notes, "writeMeasurementRecord"));
    EXPECT_TRUE(holds(rig.notes, "abortProtocolDownload"));
    EXPECT_TRUE(holds(rig.notes, "panel receive"));
    const Notes download{"panel resetRecording", "panel receive command", "panel startRecording",
                         "panel stopRecording", "panel playback"};
    ASSERT_GE(rig.notes.size(), 6U);
    // Compares the five notes just before the last one. The size assertion has to come first,
    // since end() - 6 would lie before the start of a shorter list.
    EXPECT_EQ(Notes(rig.notes.end() - 6, rig.notes.end() - 1), download);
    // The download's end reaches the plug-in from here, on the UI thread.
    EXPECT_EQ(rig.notes.back(), "protocolDownloadEnded");
}

TEST(FrameCommands, DroppedRecordingsCloseOpenAndPlayBack) {
    struct Case {
        StartMode mode;
        std::string file;
        bool taken;
    };
    // The ending is matched without regard to case, and a bare file name will do. The ".txt" file
    // is refused for its ending, the ExportCtr case for its mode.
    for (const Case& c : {Case{StartMode::PcApplication, "/x/data.QLF", true}, Case{StartMode::Simulate, "a.qlf", true},
                          Case{StartMode::PcApplication, "/x/data.txt", false},
                          Case{StartMode::ExportCtr, "a.qlf", false}}) {
        CommandRig rig(c.mode);
        rig.frame.onDrop(c.file);
        // The fake owner writes the number, a space and the argument. An empty argument thus
        // leaves one trailing space after 3, and the single-space argument of 17 leaves two.
        const Notes expected{"piOpenGrSurface", "dispatch 3 ", "dispatch 5 " + c.file, "dispatch 17  "};
        if (c.taken) {
            EXPECT_EQ(Notes(rig.notes.end() - 4, rig.notes.end()), expected) << c.file;
        } else {
            EXPECT_FALSE(holds(rig.notes, "piOpenGrSurface")) << c.file;
        }
    }
}

TEST(FrameCommands, ADropStopsWhenTheSaveQuestionIsCancelled) {
    CommandRig rig(StartMode::PcApplication);
    // The record number decides whether the question comes up. In the test above it is 0, and the
    // drops go through although the fake would answer 2 there as well; with 5 the question is
    // asked and the 2 stops the drop.
    rig.panel->currentRecord = 5;
    rig.calls.answers = {2};
    rig.frame.onDrop("/x/data.qlf");
    EXPECT_TRUE(holds(rig.notes, "question 30018 262147"));
    EXPECT_FALSE(holds(rig.notes, "dispatch 3 "));
    EXPECT_FALSE(holds(rig.notes, "dispatch 5 /x/data.qlf"));
}

TEST(FrameCommands, FullScreenIsLeftUnlessTheProjectDemandsIt) {
    CommandRig rig;
    rig.frame.runCommand(194);
    EXPECT_TRUE(rig.frame.fullScreen());
    EXPECT_TRUE(rig.frame.commandState(194)->checked);
    // While the project demands full screen, the second run must change nothing. The counts below
    // prove it neither left nor entered again: one entry from the first run, one exit from the
    // third.
    rig.calls.onlyFullScreen = true;
    rig.frame.runCommand(194);
    EXPECT_TRUE(rig.frame.fullScreen());
    rig.calls.onlyFullScreen = false;
    rig.frame.runCommand(194);
    EXPECT_FALSE(rig.frame.fullScreen());
    EXPECT_EQ(countOf(rig.notes, "enter full screen"), 1u);
    EXPECT_EQ(countOf(rig.notes, "leave full screen"), 1u);
}

TEST(FrameCommands, DialogBarButtonsFollowModeAndBurstOption) {
    CommandRig rig;
    rig.state.burstButtonOption = 0;
    EXPECT_EQ(rig.frame.dialogButtonsShown(), (std::array<bool, 3>{true, true, false}));
    rig.state.burstButtonOption = 1;
    EXPECT_EQ(rig.frame.dialogButtonsShown(), (std::array<bool, 3>{true, true, true}));
    CommandRig simulation(StartMode::Simulate);
    EXPECT_EQ(simulation.frame.dialogButtonsShown(), (std::array<bool, 3>{false, false, false}));
    // The structure panel's button needs level 9.
    rig.calls.level = 8;
    rig.frame.onTimer(MainFrameController::updateTimer);
    EXPECT_FALSE(rig.window.toolButtons[32844]);
}

} // namespace

namespace {

TEST(FrameCommands, TheDialogBarMirrorsTheRecordPanel) {
    struct Case {
        int32_t command;
        PanelMirror mirror;
    };
    // Three different pairs of flags show that the frame passes on the panel's own answer and does
    // not derive one flag from the other.
    for (const Case& c : {Case{1004, {true, true}}, Case{1066, {false, false}}, Case{1065, {true, false}}}) {
        CommandRig rig;
        rig.panel->mirrors[c.command] = c.mirror;
        const std::optional<CommandState> state = rig.frame.commandState(c.command);
        ASSERT_TRUE(state) << c.command;
        EXPECT_EQ(state->enabled, c.mirror.enabled) << c.command;
        EXPECT_EQ(state->checked, c.mirror.checked) << c.command;
    }
    // Without a record panel the frame leaves the buttons alone.
    FrameRig bare;
    // The base maker is used as it is and supplies no record panel, so the result is an empty
    // optional and not a disabled state.
    FramePartMaker none;
    bare.frame.createPanels(none, nullptr);
    EXPECT_FALSE(bare.frame.commandState(1004));
}

TEST(FrameCommands, TheDataStorageDialogReachesTheSetUpAndThePanelMadeAfterIt) {
    FrameRig rig;
    rig.frame.createPanels(rig.services, nullptr);
    FrameHoldings* given = rig.services.dataExportFrame;
    ASSERT_TRUE(given);
    // The holdings given to the maker are asked again each time, not copied: null before
    // setSystemSetup, the rig's set-up after it, with no second createPanels.
    EXPECT_EQ(given->systemSetup(), nullptr);
    EXPECT_EQ(given->recordPanel(), rig.panel);
    rig.frame.setSystemSetup(&rig.setup);
    EXPECT_EQ(given->systemSetup(), &rig.setup);
}

} // namespace
