// The main frame's timers, panel positions and close, driven with fakes.

#include "FrameFakes.h"

#include <gtest/gtest.h>

namespace {

struct TimerRig : FrameRig {
    TimerRig() {
        frame.setSystemSetup(&setup);
        frame.createPanels(services, nullptr);
    }
};

TEST(MainFrameTimer, TheFirstTickUpdatesTextsButNeitherElementsNorSurfaces) {
    TimerRig rig;
    rig.panel->count = 3;
    rig.frame.onTimer(MainFrameController::updateTimer);
    EXPECT_TRUE(holds(rig.notes, "panel texts 3"));
    EXPECT_TRUE(holds(rig.notes, "piSetActDBTime 12:00:00.000 01.02.2026"));
    EXPECT_FALSE(holds(rig.notes, "piUpdateAllElements"));
    EXPECT_FALSE(holds(rig.notes, "piUpdateVis"));
    EXPECT_EQ(rig.window.panes[3].size(), 5u);

    // From the second tick on the elements follow each tick, the surfaces every fifth (550 / 100).
    for (int tick = 0; tick < 5; ++tick) {
        rig.frame.onTimer(MainFrameController::updateTimer);
    }
    EXPECT_EQ(countOf(rig.notes, "piUpdateAllElements"), 5u);
    EXPECT_EQ(countOf(rig.notes, "piUpdateVis"), 1u);
}

TEST(MainFrameTimer, TheDividerIsTheDisplayRateOverTheStimulationRate) {
    struct Case {
        int32_t display;
        int32_t stimulation;
        int16_t divider;
    };
    for (const Case& c : {Case{550, 100, 5}, Case{100, 100, 1}, Case{50, 100, 1}, Case{1000, 100, 10},
                          Case{550, 0, 1}}) {
        EXPECT_EQ(updateDividerFor(c.display, c.stimulation), c.divider) << c.display << " / " << c.stimulation;
    }
    TimerRig rig;
    EXPECT_EQ(rig.frame.updateDivider(), 5);
    // A changed display rate is taken at the next tick.
    rig.calls.displayRate = 100;
    rig.frame.onTimer(MainFrameController::updateTimer);
    EXPECT_EQ(rig.frame.updateDivider(), 1);
}

TEST(MainFrameTimer, APanelPositionBeyondTheDesktopBecomes100) {
    struct Case {
        int x, y;
        std::pair<int, int> expected;
    };
    for (const Case& c : {Case{5000, 300, {100, 300}}, Case{300, 5000, {300, 100}}, Case{1280, 1024, {1280, 1024}},
                          Case{1281, 1025, {100, 100}}}) {
        EXPECT_EQ(recordPanelPosition(c.x, c.y, std::pair<int, int>{1280, 1024}), c.expected);
    }
    FrameRig rig;
    rig.settings.values["GENERAL/ConPanelx"] = "5000";
    rig.settings.values["GENERAL/ConPanel"] = "1";
    rig.frame.createPanels(rig.services, nullptr);
    ASSERT_NE(rig.panel, nullptr);
    EXPECT_EQ(rig.panel->position, (std::pair<int, int>{100, 100}));
    EXPECT_TRUE(rig.panel->shown);
}

TEST(MainFrameTimer, TheRecordLimitIsReportedOnceUntilTheCountDrops) {
    TimerRig rig;
    rig.calls.maxRecords = 10;
    rig.panel->count = 10;
    rig.frame.onTimer(MainFrameController::updateTimer);
    rig.frame.onTimer(MainFrameController::updateTimer);
    EXPECT_EQ(countOf(rig.notes, "send 1034"), 1u);
    rig.panel->count = 9;
    rig.frame.onTimer(MainFrameController::updateTimer);
    rig.panel->count = 11;
    rig.frame.onTimer(MainFrameController::updateTimer);
    EXPECT_EQ(countOf(rig.notes, "send 1034"), 2u);
}

TEST(MainFrameTimer, TheSecondTimerOnlyOpensWindowsAndNeverTheClock) {
    TimerRig rig;
    Notes opened;
    struct Opener : OpenedWindowSeam {
        Opener(Notes& notes, std::string name) : notes(notes), name(std::move(name)) {}
        bool hasWindow() override { return made; }
        void create() override {
            made = true;
            notes.push_back(name + " created");
        }
        void refresh() override { notes.push_back(name + " refreshed"); }
        void show() override { notes.push_back(name + " shown"); }
        Notes& notes;
        std::string name;
        bool made = false;
    };
    rig.services.linearProt = std::make_unique<Opener>(opened, "linear");
    rig.services.taskView = std::make_unique<Opener>(opened, "tasks");
    rig.frame.createPanels(rig.services, nullptr);
    rig.calls.openLinearProt = true;
    rig.calls.openTaskview = true;
    rig.frame.onTimer(MainFrameController::clockTimer);
    rig.calls.openLinearProt = true;
    rig.frame.onTimer(MainFrameController::clockTimer);
    EXPECT_EQ(opened, (Notes{"linear created", "linear refreshed", "linear shown", "tasks created", "tasks shown",
                             "linear refreshed", "linear shown"}));
    EXPECT_TRUE(rig.window.panes[3].empty());
    EXPECT_FALSE(holds(rig.notes, "piSysmem2com"));
}

TEST(MainFrameTimer, TheOnlineStateReachesThePaneOnlyWhenItChanges) {
    TimerRig rig;
    rig.frame.onTimer(MainFrameController::clockTimer);
    rig.setup.online = 1;
    rig.frame.onTimer(MainFrameController::clockTimer);
    rig.frame.onTimer(MainFrameController::clockTimer);
    EXPECT_EQ(countOf(rig.notes, "connection 0"), 1u);
    EXPECT_EQ(countOf(rig.notes, "connection 1"), 1u);
}

// The surfaces show a recording in playback: the pane says so and not the link's state, which it
// shows again, as it stands then, once the panel receives again.
TEST(MainFrameTimer, InPlaybackThePaneNamesThePlaybackWhateverTheLink) {
    TimerRig rig;
    rig.setup.online = 1;
    rig.frame.onTimer(MainFrameController::clockTimer);
    ASSERT_EQ(countOf(rig.notes, "connection 1"), 1u);
    rig.panel->mode = 2;
    rig.frame.onTimer(MainFrameController::clockTimer);
    EXPECT_EQ(countOf(rig.notes, "connection " + std::to_string(statusPlayback)), 1u);
    EXPECT_EQ(rig.window.panes[0], " Wiedergabe");
    // The link going and coming meanwhile leaves the pane as it is.
    for (const int online : {0, 1, 0}) {
        rig.setup.online = online;
        rig.frame.onTimer(MainFrameController::updateTimer);
    }
    EXPECT_EQ(countOf(rig.notes, "connection " + std::to_string(statusPlayback)), 1u);
    EXPECT_EQ(countOf(rig.notes, "connection 1"), 1u);
    EXPECT_EQ(countOf(rig.notes, "connection 0"), 0u);
    rig.panel->mode = 1;
    rig.frame.onTimer(MainFrameController::clockTimer);
    EXPECT_EQ(countOf(rig.notes, "connection 0"), 1u);
}

TEST(MainFrameTimer, StartupStageCountsTheFrame) {
    FrameRig rig;
    rig.frame.frameCreated();
    EXPECT_EQ(rig.state.startupStage.load(), 1);
    EXPECT_FALSE(rig.window.toolButtons[32835]);
    EXPECT_FALSE(rig.window.toolButtons[32836]);
}

TEST(MainFrameTimer, TheCloseRunsInItsOrder) {
    TimerRig rig;
    EXPECT_TRUE(rig.frame.onClose());
    const Notes expected{"piSetWindowPlacement", "piEndThreads", "timers stopped", "piWriteWindowStatesAscii",
                         "views and frame destroyed", "piCloseWindowStatesAscii", "piAbortDesComp"};
    EXPECT_EQ(Notes(rig.notes.end() - 7, rig.notes.end()), expected);
}

TEST(MainFrameTimer, TheCloseIsKeptByAConnectionOrByCancel) {
    {
        TimerRig rig;
        rig.setup.link.closable = false;
        EXPECT_FALSE(rig.frame.onClose());
        EXPECT_TRUE(holds(rig.notes, "message 30017 busy"));
        EXPECT_FALSE(holds(rig.notes, "piEndThreads"));
    }
    {
        TimerRig rig;
        // Records in the temporary recording: the save question, answered Cancel.
        rig.panel->currentRecord = 4;
        rig.calls.answers = {2};
        EXPECT_FALSE(rig.frame.onClose());
        EXPECT_TRUE(holds(rig.notes, "question 30018 262147"));
        EXPECT_FALSE(holds(rig.notes, "piEndThreads"));
        EXPECT_FALSE(holds(rig.notes, "views and frame destroyed"));
    }
}

// The close that the library's exit callback or its dispatcher asks for while one of its boxes
// stands gets no answer to the save question: the close waits, and so does a dropped recording.
TEST(MainFrameTimer, AnUnansweredSaveQuestionKeepsTheFrameAndTheRecording) {
    TimerRig rig;
    rig.panel->currentRecord = 4;
    rig.calls.answers = {0, 0};
    EXPECT_FALSE(rig.frame.onClose());
    EXPECT_TRUE(holds(rig.notes, "question 30018 262147"));
    EXPECT_FALSE(holds(rig.notes, "piEndThreads"));
    EXPECT_FALSE(holds(rig.notes, "views and frame destroyed"));
    rig.frame.onDrop("/data/dropped.qlf");
    EXPECT_EQ(countOf(rig.notes, "question 30018 262147"), 2u);
    EXPECT_FALSE(holds(rig.notes, "dispatch 3 "));
    EXPECT_FALSE(holds(rig.notes, "dispatch 5 /data/dropped.qlf"));
}

// A close on a termination signal has nobody to answer: neither the connection's reason nor the
// save question holds it, and what the question would have asked about stays on disk.
TEST(MainFrameTimer, ACloseOnATerminationSignalAsksNothingAndKeepsWhatIsUnsaved) {
    struct Case {
        const char* what;
        bool closable;
        int records;
        bool named;
        bool modified;
        bool kept;
    };
    for (const Case& c : {Case{"records in the temporary recording", true, 4, false, false, true},
                          Case{"a protocol download running", false, 4, false, false, true},
                          Case{"a named recording changed", true, 4, true, true, true},
                          Case{"a named recording as saved", true, 4, true, false, false},
                          Case{"no records", false, 0, false, false, false}}) {
        TimerRig rig;
        rig.setup.link.closable = c.closable;
        rig.panel->currentRecord = c.records;
        rig.setup.modified = c.modified;
        if (c.named) {
            rig.state.recordingName = "/data/day.qlf";
        }
        rig.state.terminating = true;
        EXPECT_TRUE(rig.frame.onClose()) << c.what;
        EXPECT_FALSE(holds(rig.notes, "question 30018 262147")) << c.what;
        EXPECT_FALSE(holds(rig.notes, "message 30017 busy")) << c.what;
        EXPECT_EQ(holds(rig.notes, "log Ended on a termination signal: busy\r\n"), !c.closable) << c.what;
        EXPECT_EQ(holds(rig.notes, "keep temporary"), c.kept) << c.what;
        EXPECT_FALSE(holds(rig.notes, "save /data/day.qlf")) << c.what;
        // The rest of the close runs as ever: what is kept is kept before the threads end.
        EXPECT_TRUE(inOrder(rig.notes, {"piEndThreads", "views and frame destroyed", "piAbortDesComp"})) << c.what;
        EXPECT_EQ(inOrder(rig.notes, {"keep temporary", "piEndThreads"}), c.kept) << c.what;
    }
}

// The signal cancels the open save question, which refuses the operator's close; the close that the
// signal then asks for goes through without asking again.
TEST(MainFrameTimer, AfterASaveQuestionCancelledByATerminationSignalTheCloseGoesThrough) {
    TimerRig rig;
    rig.panel->currentRecord = 4;
    rig.calls.answers = {2};
    EXPECT_FALSE(rig.frame.onClose());
    rig.state.terminating = true;
    EXPECT_TRUE(rig.frame.onClose());
    EXPECT_EQ(countOf(rig.notes, "question 30018 262147"), 1u);
    EXPECT_EQ(countOf(rig.notes, "keep temporary"), 1u);
    EXPECT_EQ(countOf(rig.notes, "views and frame destroyed"), 1u);
}

// The start hands the set-up over before its main window shows: the reason is posted, so that the
// box shows from the main loop, as a notice that waits for nobody, and the link goes on trying
// behind it.
TEST(MainFrameTimer, TheSetUpsErrorTextIsPostedAtHandOverAndShownWhenTaken) {
    FrameRig rig;
    rig.setup.link.errorText = u"COM3 fehlt";
    rig.frame.setSystemSetup(&rig.setup);
    EXPECT_TRUE(holds(rig.notes, "post " + std::to_string(frame_message::connectionError)));
    EXPECT_FALSE(holds(rig.notes, "notice 30015 COM3 fehlt"));
    for (const FrameMessage& message : rig.messages.posted) {
        rig.frame.onMessage(message);
    }
    EXPECT_TRUE(holds(rig.notes, "notice 30015 COM3 fehlt"));
}

} // namespace

namespace {

TEST(MainFrameTimer, EveryTickCollectsTheResultOfASavesCopy) {
    FrameRig rig;
    rig.frame.setSystemSetup(&rig.setup);
    rig.frame.createPanels(rig.services, nullptr);
    rig.frame.onTimer(MainFrameController::updateTimer);
    rig.frame.onTimer(MainFrameController::clockTimer);
    EXPECT_EQ(rig.setup.copyResultsTaken, 2);
}

} // namespace
