// The record panel's logic: its modes and the states of its controls, the plug-in's mode-change
// requests, recording, clearing, navigation, texts, the chart window and its placement.

#include "PanelFakes.h"

#include "common/record/CConPanel.h"
#include "common/record/CDataExport.h"
#include "interfaces/CLang.h"

#include <gtest/gtest.h>

using namespace paneltest;
using namespace conpanel;

namespace {

// The panel and its imp share one recording and one set of fake calls, so a test can change the
// fakes directly and watch the panel react. Members are built in the order declared and destroyed
// in reverse, so the recording, calls and host must stay above imp and panel, which are handed
// them.
class RecordPanel : public ::testing::Test {
protected:
    // The ten records arrive after the panel has been built. They stand at positions 0 to 9, and
    // their stamps run from 10:00:00.000 to 10:00:09.000 on 05.03.2024.
    RecordPanel() { recording.fill(10); }

    int16_t state() const { return panel.getReceiveState(); }
    bool enabled(int id) const { return panel.control(id).enabled; }
    bool checked(int id) const { return panel.control(id).checked; }

    MemoryRecording recording;
    FakePanelCalls calls;
    FakePanelHost host;
    CConPanelImp imp{&recording, nullptr, calls};
    CConPanel panel{imp, calls, host};
};

} // namespace

TEST_F(RecordPanel, ControlStatesFollowTheReceiveState) {
    // The index into both arrays is the receive state: 0 playback, 1 live, 2 burst, 3 protocol
    // download. The order must match that of the functions in reach below.
    struct Row {
        int id;
        bool enabled[4];
        bool checked[4];
    };
    // Recording is on in every state, so that 1038 shows it.
    const Row rows[] = {
        {receiveButton, {true, true, true, false}, {false, true, false, false}},
        {playbackButton, {true, true, true, false}, {true, false, false, false}},
        {burstButton, {true, true, true, false}, {false, false, true, true}},
        {cursorModeButton, {true, false, false, false}, {false, false, false, false}},
        {firstButton, {true, false, false, false}, {false, false, false, false}},
        {slowForwardButton, {true, false, false, false}, {false, false, false, false}},
        {currentNumberField, {true, false, false, false}, {false, false, false, false}},
        {playbackGroup, {true, false, false, false}, {false, false, false, false}},
        {recordButton, {false, true, true, false}, {true, true, true, true}},
        {clearButton, {false, true, true, false}, {false, false, false, false}},
        {countField, {false, true, true, false}, {false, false, false, false}},
        {receivingGroup, {false, true, true, false}, {false, false, false, false}},
        {singleButton, {false, true, false, false}, {false, false, false, false}},
        {chartWindowButton, {true, false, false, false}, {false, false, false, false}},
        {receiveMirror, {true, true, true, false}, {false, true, false, false}},
        {playbackMirror, {true, true, true, false}, {true, false, false, false}},
        {burstMirror, {true, true, true, false}, {false, false, true, false}},
    };
    // The steps run one after the other on the same panel, so the download is entered from burst.
    // That is why burstButton is still expected checked in state 3 while burstMirror is not.
    const std::function<void()> reach[4] = {
        [&] { panel.startPlayback(); },
        [&] { panel.onReceive(); },
        [&] {
            panel.startBurst();
            host.link.setBurstMode(1);
        },
        [&] { panel.onProtocolDownloadStart(); },
    };
    for (int s = 0; s < 4; ++s) {
        reach[s]();
        // Set again in each round, because entering a state can change the flag: onReceive, for
        // one, stops a running recording. The panel does not see this direct write until
        // refreshControls runs.
        recording.recording = true;
        panel.refreshControls();
        // An assertion that ends the test, since in a wrong state the comparisons below would be
        // made against the wrong column.
        ASSERT_EQ(state(), s);
        for (const Row& row : rows) {
            EXPECT_EQ(enabled(row.id), row.enabled[s]) << "control " << row.id << " in state " << s;
            EXPECT_EQ(checked(row.id), row.checked[s]) << "control " << row.id << " in state " << s;
        }
    }
    // Offline, the Burst button is never checked.
    host.link.online = 0;
    // The panel is still in state 3, where the table just had burstButton checked, so the change
    // comes from the link going offline.
    panel.refreshControls();
    EXPECT_FALSE(checked(burstButton));
}

// Outside playback the cursor button is disabled, so the operator could not switch a leftover
// cursor mode off. Leaving playback has to do it, and the icon must go back from 179 to 178 with
// it.
TEST_F(RecordPanel, TheCursorModeIsSwitchedOffOutsidePlayback) {
    panel.startPlayback();
    panel.toggleChartCursorMode();
    EXPECT_TRUE(calls.cursorMode);
    EXPECT_EQ(panel.control(cursorModeButton).icon, 179);
    panel.onReceive();
    EXPECT_FALSE(calls.cursorMode);
    EXPECT_FALSE(checked(cursorModeButton));
    EXPECT_EQ(panel.control(cursorModeButton).icon, 178);
}

TEST_F(RecordPanel, ReceiveAndPlaybackSwitchTheEngineAndTheConnection) {
    // Switched on first, so that the check below shows onReceive stopping it.
    recording.recording = true;
    panel.onReceive();
    EXPECT_EQ(panel.getMode(), 1);
    EXPECT_FALSE(recording.recording);
    EXPECT_FALSE(recording.playback);
    // The display source follows the state: 1 for live values and burst, 0 for playback and 3
    // during a protocol download.
    EXPECT_EQ(host.link.getDisplaySource(), 1);
    EXPECT_EQ(host.link.getBurstMode(), 0);
    EXPECT_EQ(calls.burstMode, 0);
    EXPECT_EQ(recording.calls.back(), "receive event");

    // Fills the panel's texts while the recording stands at record 0. With selectLast set,
    // startPlayback then moves to position 9, yet the clock receives 10:00:00.000, the stamp the
    // texts held before the move, and not the 10:00:09.000 of record 9.
    panel.updateTextsFromRecording();
    calls.selectLast = true;
    panel.startPlayback();
    EXPECT_EQ(panel.getMode(), 2);
    EXPECT_TRUE(recording.playback);
    EXPECT_EQ(host.link.getDisplaySource(), 0);
    EXPECT_EQ(recording.position, 9);
    EXPECT_EQ(calls.rtcTimes.back(), "10:00:00.000");
    EXPECT_EQ(calls.rtcDates.back(), "05.03.2024");

    // Unlike onReceive, a burst switches recording on as it starts.
    panel.startBurst();
    EXPECT_EQ(state(), 2);
    EXPECT_TRUE(recording.recording);
    EXPECT_EQ(host.link.getBurstMode(), 1);
    EXPECT_EQ(host.link.getDisplaySource(), 1);
    EXPECT_EQ(calls.burstMode, 1);

    panel.onProtocolDownloadStart();
    EXPECT_EQ(host.link.getDisplaySource(), 3);
    // A finished download ends in playback, whatever ran before it; here that was a burst. Mode
    // and state are numbered differently: playback is mode 2 but state 0.
    panel.onProtocolDownloadEnd();
    EXPECT_EQ(host.link.getDisplaySource(), 0);
    EXPECT_EQ(panel.getMode(), 2);
    EXPECT_EQ(state(), 0);

    // Without a connection nothing of it is touched.
    host.withConnection = false;
    // A value that the panel sets nowhere in this test, so that an unwanted write to the link
    // would show.
    host.link.setDisplaySource(7);
    panel.onReceive();
    EXPECT_EQ(host.link.getDisplaySource(), 7);
    panel.receiveIfIdle();
    EXPECT_EQ(panel.getMode(), 1);
}

// The call takes effect as long as no mode has been chosen. After startPlayback it must leave mode
// 2 alone, or an idle check would throw the operator out of playback.
TEST_F(RecordPanel, ReceiveIfIdleChoosesLiveValuesOnlyOnce) {
    panel.receiveIfIdle();
    EXPECT_EQ(panel.getMode(), 1);
    panel.startPlayback();
    panel.receiveIfIdle();
    EXPECT_EQ(panel.getMode(), 2);
}

TEST_F(RecordPanel, ModeChangeRequests) {
    // One row is one request from the plug-in, handled by a single timer tick. Request 1 asks for
    // a burst, 2 leads from burst back to live values, 3 to playback, and 5 ends a burst when
    // pcAppl is set. The values 4 and 9 change nothing.
    struct Case {
        const char* name;
        bool pcAppl;
        int online;
        int16_t startState; // 0 playback, 1 live, 2 burst
        int16_t request;
        int16_t endState;
        // The request the panel remembers. It is kept even if the state could not follow, as for
        // request 1 in playback or offline, but stays 0 for requests that are ignored: 4, 9, and 5
        // without pcAppl.
        int lastRequest;
        std::vector<std::string> bursts;
    };
    const Case cases[] = {
        {"1 live online", false, 1, 1, 1, 2, 1, {}},
        {"1 live offline", false, 0, 1, 1, 1, 1, {}},
        {"1 live offline /PCAPPL", true, 0, 1, 1, 2, 1, {"activate", "begin"}},
        {"1 in playback", false, 1, 0, 1, 0, 1, {}},
        {"2 live", false, 1, 1, 2, 1, 2, {}},
        {"2 burst", false, 1, 2, 2, 1, 2, {}},
        {"3 live", false, 1, 1, 3, 0, 3, {}},
        {"4", false, 1, 1, 4, 1, 0, {}},
        {"5 burst", false, 1, 2, 5, 2, 0, {}},
        {"5 burst /PCAPPL", true, 1, 2, 5, 1, 5, {"end"}},
        {"5 live /PCAPPL", true, 1, 1, 5, 1, 5, {}},
        {"9", false, 1, 1, 9, 1, 0, {}},
    };
    // Fresh fakes and a fresh panel for each row, because the remembered request would otherwise
    // carry over and could change how the next row's start state is reached.
    for (const Case& c : cases) {
        MemoryRecording caseRecording;
        FakePanelCalls caseCalls;
        FakePanelHost caseHost;
        caseHost.pcAppl = c.pcAppl;
        caseHost.withComm = true;
        CConPanelImp caseImp(&caseRecording, nullptr, caseCalls);
        CConPanel casePanel(caseImp, caseCalls, caseHost);
        if (c.startState == 0) {
            casePanel.startPlayback();
        } else if (c.startState == 1) {
            casePanel.onReceive();
        } else {
            casePanel.startBurst();
        }
        caseCalls.request = c.request;
        // Whether the link is online reaches the panel as the argument of the tick. With 0,
        // request 1 leaves the panel live unless pcAppl is set, in which case the burst starts all
        // the same.
        casePanel.onTimer(c.online);
        EXPECT_EQ(casePanel.getReceiveState(), c.endState) << c.name;
        EXPECT_EQ(casePanel.getLastRequest(), c.lastRequest) << c.name;
        // Without an engine the burst flag is never set, so only the activation shows; with the
        // fake's flag the record would be begun.
        std::vector<std::string> expected = c.bursts;
        std::erase(expected, "begin");
        std::erase(expected, "end");
        EXPECT_EQ(caseHost.bursts, expected) << c.name;
        // The request is taken back even when it is ignored; otherwise the next tick would handle
        // it again.
        EXPECT_EQ(caseCalls.request, 0) << c.name;
        // The guard is free again.
        EXPECT_TRUE(casePanel.guard().try_acquire()) << c.name;
        casePanel.guard().release();
    }
}

// Online, request 1 would lead from live to burst, as in the table above. At the record limit the
// panel stays in state 1 and shows a message instead. The fake host returns a text's key in angle
// brackets, so the check does not depend on a language.
TEST_F(RecordPanel, RequestOneAtTheRecordLimitShowsTheLimitText) {
    panel.onReceive();
    calls.atLimit = true;
    calls.request = 1;
    panel.onTimer(1);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(host.shown, (std::vector<std::u16string>{u"<MAX_RECORDS_EXCEEDED>"}));
}

TEST_F(RecordPanel, WithoutTheBurstButtonEveryReceiveAfterRequestOneStartsABurst) {
    // Must be set before initDialog, which decides whether the burst button is shown.
    host.burstOption = 0;
    panel.initDialog();
    EXPECT_FALSE(panel.control(burstButton).shown);
    panel.onReceive();
    calls.request = 1;
    panel.onTimer(1);
    EXPECT_EQ(state(), 2);
    // Live in burst counts as receiving while the option is 0.
    EXPECT_TRUE(checked(receiveButton));
    // Request 1 is still remembered, so receiving again means burst again and the state stays 2.
    // Request 2 replaces it, and from then on the same call gives plain live values, state 1.
    panel.onReceive();
    EXPECT_EQ(state(), 2);
    calls.request = 2;
    panel.onTimer(1);
    EXPECT_EQ(state(), 1);
    panel.onReceive();
    EXPECT_EQ(state(), 1);
}

// A refused press must leave both the recording and the button off, or the button would show a
// recording that is not running. Once the limit is gone the same press works, and toggleRecording
// switches it off again.
TEST_F(RecordPanel, TheRecordButtonIsRefusedAtTheLimit) {
    panel.onReceive();
    calls.atLimit = true;
    panel.onRecordButton();
    EXPECT_FALSE(recording.recording);
    EXPECT_FALSE(checked(recordButton));
    EXPECT_EQ(host.shown, (std::vector<std::u16string>{u"<MAX_RECORDS_EXCEEDED>"}));

    calls.atLimit = false;
    panel.onRecordButton();
    EXPECT_TRUE(recording.recording);
    EXPECT_TRUE(checked(recordButton));
    panel.toggleRecording();
    EXPECT_FALSE(recording.recording);
    EXPECT_FALSE(checked(recordButton));
    EXPECT_GT(calls.updateAll, 0);
}

// Only Yes deletes the recording: No is the question's default button, and a question that was
// not answered (0: another box stood) keeps the records.
TEST_F(RecordPanel, ClearingAsksFirstAndKeepsRecordingOn) {
    panel.onReceive();
    recording.recording = true;
    // None of these answers is the 6 that confirms, so the ten records survive every round and the
    // next one can start from the same recording.
    for (const int answer : {7, 0, 2}) {
        calls.answer = answer;
        panel.confirmClearRecording();
        EXPECT_EQ(calls.questions.back(), (std::pair<int32_t, int32_t>{30013, 0x40104}));
        EXPECT_EQ(imp.getCount(), 10) << answer;
        EXPECT_EQ(calls.clearedCharts, 0) << answer;
    }

    calls.answer = 6;
    panel.confirmClearRecording();
    EXPECT_EQ(imp.getCount(), 0);
    EXPECT_EQ(calls.clearedCharts, 1);
    // Clearing empties the recording but does not stop it: new records keep arriving in the
    // emptied store, and the button stays checked.
    EXPECT_TRUE(recording.recording);
    EXPECT_TRUE(checked(recordButton));

    // The other direction: with recording off, resetRecording removes the three records and must
    // not switch recording on. The charts are cleared along with the records, which makes it the
    // second time.
    recording.recording = false;
    recording.fill(3);
    panel.resetRecording();
    EXPECT_EQ(imp.getCount(), 0);
    EXPECT_FALSE(recording.recording);
    EXPECT_EQ(calls.clearedCharts, 2);
}

// One press of 1x is one record: the engine keeps the request until it wrote it, so a second
// request would be a second record.
TEST_F(RecordPanel, ASingleRecordStopsRecordingAndAsksForOneRecord) {
    panel.onReceive();
    recording.recording = true;
    // Drops what onReceive logged, so that the comparison below covers the button press alone.
    recording.calls.clear();
    panel.onSingleRecord();
    // The order counts: the running recording is stopped and the receive event reset before the
    // one record is requested. A single "once" at the end stands for a single new record, taking
    // the count from 10 to 11.
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"stop", "reset receive event", "reset receive event", "once"}));
    EXPECT_FALSE(checked(recordButton));
    EXPECT_EQ(imp.getCount(), 11);
}

TEST_F(RecordPanel, NavigationMovesRunsAndKeepsOnePushedButton) {
    panel.startPlayback();
    recording.position = 5;
    // Each step starts where the one before ended. From 5, backButton goes 3 back to 2,
    // forward2Button 2 on to 4, slowForwardButton 4 on to 8, back2Button 2 back to 6,
    // slowBackButton 4 back to 2 and forwardButton 3 on to 5. Direction 1 is a run forward, 2 a
    // run back and 0 none. A jump to the first or last record keeps the direction, and stopButton
    // ends the run.
    const struct {
        int button;
        int32_t position;
        int direction;
    } steps[] = {{backButton, 2, 0},     {forward2Button, 4, 0}, {slowForwardButton, 8, 0},
                 {back2Button, 6, 0},    {slowBackButton, 2, 0}, {forwardButton, 5, 0},
                 {runForwardButton, 5, 1}, {firstButton, 0, 1},    {lastButton, 9, 1},
                 {runBackButton, 9, 2},  {stopButton, 9, 0}};
    for (const auto& step : steps) {
        // A press updates the views exactly once, even one that leaves the position as it is, such
        // as stopButton.
        const int before = calls.updateAll;
        panel.navigate(step.button);
        EXPECT_EQ(recording.position, step.position) << step.button;
        EXPECT_EQ(panel.getRunDirection(), step.direction) << step.button;
        EXPECT_EQ(calls.updateAll, before + 1) << step.button;
    }
    EXPECT_TRUE(checked(stopButton));
    EXPECT_FALSE(checked(runBackButton));
    EXPECT_FALSE(checked(firstButton));

    // Going to the first record during a forward run runs on from record 0, and a run rests at the
    // end.
    panel.navigate(runForwardButton);
    panel.navigate(firstButton);
    EXPECT_EQ(panel.getRunDirection(), 1);
    // More ticks than the nine steps from record 0 to record 9, so the surplus shows the run
    // resting at the end instead of running past it or starting over.
    for (int tick = 0; tick < 15; ++tick) {
        panel.stepOnTimer();
    }
    EXPECT_EQ(recording.position, 9);
    EXPECT_EQ(recording.takeStepUnit(), 1);
    panel.navigate(runBackButton);
    // One tick of a backward run moves one record, from 9 to 8, so the rest at the end does not
    // block a run the other way.
    panel.stepOnTimer();
    EXPECT_EQ(recording.position, 8);
}

// The operator enters numbers from 1 to 10, while positions count from 0. Numbers outside are
// drawn to the nearer end: 0 and -4 show 00001, and 99 shows 00010. The text is padded to five
// digits.
TEST_F(RecordPanel, GoingToARecordShowsTheNumberEntered) {
    panel.startPlayback();
    const struct {
        int32_t entered;
        const char* shown;
    } cases[] = {{5, "00005"}, {1, "00001"}, {10, "00010"}, {0, "00001"}, {-4, "00001"}, {99, "00010"}};
    for (const auto& c : cases) {
        panel.goToRecordNumber(c.entered);
        EXPECT_EQ(imp.formatCurrentNumber(), c.shown) << c.entered;
    }
}

TEST_F(RecordPanel, TextsChangeOnlyWhereTheyDiffer) {
    int changes = 0;
    // Counts notifications, not fields: the first update below fills several fields and still
    // reports one change, and the same values again report none.
    panel.setChangedListener([&] { ++changes; });
    // The arguments are the record count, the current number, the time and date of the newest
    // record, and then the time and date of the current one. The first two are joined as
    // 00003/00010.
    panel.updateTexts("00010", "00003", "10:00:09.000", "05.03.2024", "10:00:02.000", "05.03.2024");
    EXPECT_EQ(panel.control(currentNumberField).text, u"00003/00010");
    EXPECT_EQ(panel.control(countField).text, u"00010");
    EXPECT_EQ(panel.control(newestTimeField).text, u"10:00:09.000");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(calls.rtcTimes.empty());
    panel.updateTexts("00010", "00003", "10:00:09.000", "05.03.2024", "10:00:02.000", "05.03.2024");
    EXPECT_EQ(changes, 1);

    // In playback the current stamp goes to the plug-in's clock too.
    panel.startPlayback();
    // Starting playback writes to the clock itself, so its entries are dropped before the update
    // under test.
    calls.rtcTimes.clear();
    calls.rtcDates.clear();
    // Compared with the last update, the current time moved from 10:00:02.000 to 10:00:03.000 and
    // the date stayed. The clock therefore gets a time and no date.
    panel.updateTexts("00010", "00004", "10:00:09.000", "05.03.2024", "10:00:03.000", "05.03.2024");
    EXPECT_EQ(calls.rtcTimes, (std::vector<std::string>{"10:00:03.000"}));
    EXPECT_TRUE(calls.rtcDates.empty());
}

TEST_F(RecordPanel, TheChartWindowReadsItsFields) {
    panel.startPlayback();
    panel.navigate(lastButton);
    // Off, the fields follow the recording as it grows.
    recording.recordOnce();
    panel.updateTextsFromRecording();
    EXPECT_EQ(panel.control(endTimeField).text, u"10:00:10.000");
    recording.stamps.pop_back();
    panel.updateTextsFromRecording();
    panel.setChartWindow(true);
    EXPECT_TRUE(enabled(startTimeField));
    // The window starts as the whole recording, wherever playback stands.
    EXPECT_EQ(panel.control(startTimeField).text, u"10:00:00.000");
    EXPECT_EQ(panel.control(startDateField).text, u"05.03.2024");
    EXPECT_EQ(panel.control(endTimeField).text, u"10:00:09.000");
    EXPECT_EQ(panel.control(endDateField).text, u"05.03.2024");
    // The stray x passes: the text is long enough, and reading stops at the first character that
    // is not a digit, which leaves 3 February 2014.
    ASSERT_TRUE(panel.onChartFieldsLeft("01:02:03.004", "01.02.2014", "23:59:59.999", "3.2.2014x"));
    // One hour is 3,600,000 ms, two minutes 120,000 and three seconds 3,000; with the last 4 that
    // makes 3,723,004.
    EXPECT_EQ(panel.chartStartTime(), 3'723'004);
    // A date is packed into one number with the year from bit 16 up, the month from bit 8 and the
    // day in the lowest byte, so later dates give larger numbers.
    EXPECT_EQ(panel.chartStartDate(), 2014 << 16 | 2 << 8 | 1);
    EXPECT_EQ(panel.chartEndTime(), 86'399'999);
    EXPECT_EQ(panel.chartEndDate(), 2014 << 16 | 2 << 8 | 3);
    // The plug-in gets start time, start date, end time and end date, then 1 for a window that is
    // on. Switched off, it gets five zeros.
    EXPECT_EQ(calls.chartWindows.back(), (std::array<int32_t, 5>{3'723'004, 2014 << 16 | 2 << 8 | 1, 86'399'999,
                                                                 2014 << 16 | 2 << 8 | 3, 1}));

    // Too short: message 10057, the window stays.
    EXPECT_FALSE(panel.onChartFieldsLeft("1:2:3.4", "01.02.2014", "23:59:59.999", "03.02.2014"));
    EXPECT_EQ(calls.messages, (std::vector<int32_t>{10057}));
    EXPECT_EQ(panel.chartStartTime(), 3'723'004);

    // Outside playback the window is off and cleared.
    panel.onReceive();
    EXPECT_FALSE(checked(chartWindowButton));
    EXPECT_FALSE(enabled(chartWindowButton));
    EXPECT_FALSE(enabled(endDateField));
    EXPECT_EQ(calls.chartWindows.back(), (std::array<int32_t, 5>{0, 0, 0, 0, 0}));
}

TEST(RecordPanelTexts, ChartWindowTextsReadLikeTheCLibrary) {
    // Parts that are missing or not numeric count as 0. "12" is therefore twelve hours, 12 times
    // 3,600,000 ms, and "00:00:10" is ten seconds. What follows the dot is a count of
    // milliseconds, not a fraction: ".4" means 4 ms and not 400.
    const struct {
        const char* text;
        int32_t milliseconds;
    } times[] = {{"01:02:03.004", 3'723'004}, {"1:2:3.4", 3'723'004}, {"ab:cd:ef.gh", 0},
                 {"12", 43'200'000},           {"00:00:10", 10'000},  {"::.", 0}};
    for (const auto& time : times) {
        EXPECT_EQ(parsePanelTime(time.text), time.milliseconds) << time.text;
    }
    // "31.12" has no year, so the upper bits stay 0 and the result is 12 times 256 plus 31, or
    // 3103.
    const struct {
        const char* text;
        int32_t date;
    } dates[] = {{"01.02.2014", 2014 << 16 | 2 << 8 | 1}, {"x.y.z", 0}, {"31.12", 12 << 8 | 31}};
    for (const auto& date : dates) {
        EXPECT_EQ(parsePanelDate(date.text), date.date) << date.text;
    }
}

TEST_F(RecordPanel, SetUpFillsTextsTipsAndCountsAStartUpStep) {
    panel.initDialog();
    EXPECT_EQ(panel.title(), u"<RecPanel>");
    EXPECT_EQ(panel.control(receivingGroup).text, u"<Receiving>");
    EXPECT_EQ(panel.control(playbackGroup).text, u"<Playback>");
    EXPECT_EQ(panel.control(firstButton).tip, u"<TT_RecPanel_Left_Button>");
    EXPECT_EQ(panel.control(firstButton).icon, 141);
    // The window's fields are filled during set-up already, here with the date of the recording.
    EXPECT_EQ(panel.control(startDateField).text, u"05.03.2024");
    EXPECT_TRUE(panel.control(burstButton).shown);
    EXPECT_EQ(host.startUpSteps, 1);

    // The chart window's caption breaks its lines where the text says backslash-n.
    class BreakingHost : public FakePanelHost {
    public:
        std::u16string menuText(std::string_view key) override {
            // In the source, two backslashes stand for one, so the text holds a backslash and an n
            // as two characters, which the panel must turn into a line break. The single backslash
            // at the end has nothing after it and must come through unchanged.
            return key == "RecordPanel_StartEnd" ? u"Start\\nEnd\\" : FakePanelHost::menuText(key);
        }
    } breaking;
    CConPanel other(imp, calls, breaking);
    other.initDialog();
    EXPECT_EQ(other.control(chartWindowButton).text, u"Start\nEnd\\");
}

// A language switch at run time relabels every text of the panel, the chart window's caption too.
TEST_F(RecordPanel, ALanguageSwitchRelabelsTheChartWindowsCaption) {
    class SwitchingHost : public FakePanelHost {
    public:
        std::u16string menuText(std::string_view key) override {
            if (key == "RecordPanel_StartEnd") {
                return german ? u"Start\\nEnde" : u"Start\\nEnd";
            }
            return FakePanelHost::menuText(key);
        }
        bool german = false;
    } host;
    // The local host hides the fixture's member of the same name, so this panel reads its texts
    // from the switching one.
    CConPanel switching(imp, calls, host);
    switching.initDialog();
    EXPECT_EQ(switching.control(chartWindowButton).text, u"Start\nEnd");
    host.german = true;
    // Fetches the texts again without a second initDialog. The caption has to go through the same
    // line-break conversion as at set-up, or the backslash and n would show up in it.
    switching.layoutTexts();
    EXPECT_EQ(switching.control(chartWindowButton).text, u"Start\nEnde");
}

TEST_F(RecordPanel, TheEndStoresWhereAShownPanelStandsWhenItIsNotTheStoredPlace) {
    EXPECT_EQ(panel.getX(), 100);
    EXPECT_EQ(panel.getY(), -60);
    // Sets the place that counts as stored. What keepPlace is given later is compared with this,
    // not with the reported moves.
    panel.setPosition(100, 100);
    // Never shown: nothing to keep.
    panel.keepPlace(30, 40);
    EXPECT_TRUE(calls.settings.empty());
    // Moves while the window manager frames the window store nothing, nor does an end at the stored
    // place.
    panel.shownAt(100, 100);
    // The moves end at 106, 124, away from the stored place. Saving on each move would write down
    // shifts that come from the window's frame, so the place is judged at the end.
    for (int move = 1; move <= 6; ++move) {
        panel.onMoved(100 + move, 100 + move * 4);
    }
    panel.keepPlace(100, 100);
    EXPECT_TRUE(calls.settings.empty());
    // Where the program moved it off the menu bar, or the operator left it.
    panel.keepPlace(130, 609);
    EXPECT_EQ(calls.settings["GENERAL/ConPanelx"], "130");
    EXPECT_EQ(calls.settings["GENERAL/ConPanely"], "609");
    EXPECT_EQ(calls.settingWrites.size(), 2U);
    // Storing 130, 609 also made it the place to compare with, so a second end at the same spot
    // writes nothing and the count stays at two, one for x and one for y.
    panel.keepPlace(130, 609);
    EXPECT_EQ(calls.settingWrites.size(), 2U);
    panel.onClose();
    EXPECT_EQ(calls.settings["GENERAL/ConPanel"], "0");
}

// Reads the real text table instead of the fake host, whose bracketed keys would hide a missing
// entry. Tip keys and dialog keys are taken from the tables the code itself uses, so a new row
// there is checked without a change here.
TEST(RecordPanelTexts, TheMenuTextTableHoldsEveryKeyOfThePanelAndTheDataStorageDialog) {
    const CLang table("menues.txt", VORLANE_DATA_DIR);
    std::vector<std::string> keys = {"RecPanel", "Receiving", "Playback", "RecordPanel_StartEnd", "MAX_RECORDS_EXCEEDED",
                                     "INVALID_INTERVALL", "INVALID_FILE", "INVALID_PATH", "INVALID_STORERATE"};
    for (const PanelControlRow& row : panelControlRows()) {
        // Controls without a tip have a null key, and a std::string must not be built from a null
        // pointer.
        if (row.tipKey) {
            keys.emplace_back(row.tipKey);
        }
    }
    for (const DataStorageText& text : dataStorageTexts()) {
        keys.emplace_back(text.key);
    }
    for (const std::string& key : keys) {
        EXPECT_FALSE(table.getText(key).empty()) << key;
    }
}

TEST_F(RecordPanel, ABurstHandsThePlugInsValuesToTheValueInterfaceOnceTheBurstModeIsSet) {
    // The receive thread that writes the burst records must not ask the plug-in itself.
    for (const bool withComm : {true, false}) {
        // A new host in each round, so that valuesTaken starts afresh. With a comm the values are
        // handed over once when the burst starts, and without one not at all.
        FakePanelHost caseHost;
        caseHost.withComm = withComm;
        CConPanel casePanel(imp, calls, caseHost);
        casePanel.startBurst();
        EXPECT_EQ(caseHost.valuesTaken, withComm ? 1 : 0) << withComm;
    }
}
