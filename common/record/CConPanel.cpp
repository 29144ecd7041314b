/*
 * Drives the record panel: button presses, plug-in requests and new recording texts change the
 * engine, the connection and the plug-in's state, and the result lands in a table of control
 * states. mode_ and receiveState_ together form the state that getReceiveState() reports, and
 * refreshControls() derives the checks and enabled states from it, so a mode change sets both
 * before it refreshes. Small setters mark the table dirty on a real change, and notify() then
 * calls the window's listener once for the whole batch. The chart window and the running playback
 * hang on the same state. Recording itself is left to imp_, whose isRecording() is what the record
 * button shows.
 */
#include "common/record/CConPanel.h"

#include "common/record/CConPanelCalls.h"
#include "interfaces/PlugInHost.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>

using namespace conpanel;

namespace {

// The nine buttons that show a pushed look, of which only the last pressed keeps it.
constexpr std::array<int, 9> pushedLookButtons = {firstButton,      backButton,  runBackButton,
                                                  stopButton,       runForwardButton, forwardButton,
                                                  lastButton,       back2Button, forward2Button};
// Enabled only in playback.
constexpr std::array<int, 15> playbackControls = {firstButton,     backButton,         runBackButton,
                                                  stopButton,      runForwardButton,   forwardButton,
                                                  lastButton,      slowBackButton,     back2Button,
                                                  forward2Button,  slowForwardButton,  playbackGroup,
                                                  currentNumberField, currentTimeField, currentDateField};
// These four follow the check of chartWindowButton in refreshChartWindow(), so they are kept apart
// from playbackControls, which depend on the receive state alone.
constexpr std::array<int, 4> chartFields = {startTimeField, startDateField, endTimeField, endDateField};
constexpr int cursorModeIcon = 179;
constexpr int normalModeIcon = 178;
// The question before clearing (yes and no, No the default button, top-most) and its answer yes;
// the message for a chart window field that is too short.
constexpr int32_t clearQuestion = 30013;
constexpr int32_t questionStyle = 0x40104;
constexpr int answerYes = 6;
constexpr int32_t shortFieldMessage = 10057;

// The leading number of the text from `at` on, as the C library reads it; 0 for none.
int32_t numberAt(std::string_view text, std::size_t at) {
    // The size test also catches npos and a separator at the very end of the text; substr would
    // throw for a position beyond the end.
    return at >= text.size() ? 0 : platform::atoiC(text.substr(at));
}

// The position after the n-th `separator`, or npos.
std::size_t after(std::string_view text, char separator, int n) {
    // In "12:34:56" with n = 2 the colons are found at 2 and 5, so the result is 6, where the
    // seconds begin.
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = text.find(separator, at);
        if (at == std::string_view::npos) {
            return at;
        }
        // Without this step the next find would hit the same separator again.
        ++at;
    }
    return at;
}

// Turns the two characters backslash and n of a menu text into one real line break. Any other
// backslash is copied as it is, also one that ends the text.
std::u16string lineBreaks(std::u16string_view text) {
    std::u16string broken;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == u'\\' && at + 1 < text.size() && text[at + 1] == u'n') {
            broken += u'\n';
            // The n belongs to the break just written and must not be copied as well.
            ++at;
        } else {
            broken += text[at];
        }
    }
    return broken;
}

} // namespace

namespace {

// The constructor creates the controls from these rows and layoutTexts() fetches their tips. Icon
// 0 means no icon, a null key means no tip. The array size must match the number of rows: with too
// few, the rest would be zero rows and create a control with id 0. The mirror buttons of the main
// frame are not listed here.
constexpr std::array<PanelControlRow, 31> controlRows = {{
        {playbackButton, 158, "TT_RecPanel_Wiedergabe"},
        {firstButton, 141, "TT_RecPanel_Left_Button"},
        {backButton, 142, "TT_RecPanel_GoLeft_Button"},
        {back2Button, 173, "TT_RecPanel_GoLeft2_Button"},
        {slowBackButton, 175, "TT_RecPanel_SlowLeft_Button"},
        {stopButton, 144, "TT_RecPanel_Stop_Button"},
        {slowForwardButton, 176, "TT_RecPanel_SlowRight_Button"},
        {forward2Button, 174, "TT_RecPanel_GoRight2_Button"},
        {forwardButton, 146, "TT_RecPanel_GoRight_Button"},
        {lastButton, 147, "TT_RecPanel_Right_Button"},
        {runForwardButton, 145, "TT_RecPanel_LaufzumEnde"},
        {runBackButton, 143, "TT_RecPanel_LaufzumAnfang"},
        {cursorModeButton, normalModeIcon, "TT_RecPanel_Grafikmodus"},
        {currentNumberField, 0, "TT_RecPanel_Datensatznummer"},
        {currentTimeField, 0, "TT_RecPanel_Datensatzzeit"},
        {currentDateField, 0, "TT_RecPanel_Datensatzdatum"},
        {chartWindowButton, 0, nullptr},
        {startTimeField, 0, "TT_RecordPanel_StartTime"},
        {startDateField, 0, "TT_RecordPanel_StartDate"},
        {endTimeField, 0, "TT_RecordPanel_EndTime"},
        {endDateField, 0, "TT_RecordPanel_EndDate"},
        {receiveButton, 157, "TT_RecPanel_Empfang"},
        {recordButton, 164, "TT_RecPanel_RecordOn"},
        {clearButton, 0, "TT_RecPanel_Clear"},
        {singleButton, 0, "TT_RecPanel_Record1Set"},
        {countField, 0, "TT_RecPanel_actpos"},
        {newestTimeField, 0, "TT_RecPanel_acttime"},
        {newestDateField, 0, "TT_RecPanel_actdate"},
        {burstButton, 180, "TT_RecPanel_Burst"},
        {playbackGroup, 0, nullptr},
        {receivingGroup, 0, nullptr},
}};

} // namespace

std::span<const PanelControlRow> panelControlRows() {
    return controlRows;
}

// Missing parts count as 0, and the digits after the point are read as a whole number of
// milliseconds. "01:02:03.250" gives 3723 seconds, thus 3723000 + 250 = 3723250. Ranges are not
// checked, so 90 minutes simply count as 5400 seconds.
int32_t parsePanelTime(std::string_view text) {
    const int32_t hours = numberAt(text, 0);
    const std::size_t minutesAt = after(text, ':', 1);
    const std::size_t secondsAt = after(text, ':', 2);
    const std::size_t fractionAt = text.find('.');
    const int32_t minutes = minutesAt == std::string_view::npos ? 0 : numberAt(text, minutesAt);
    const int32_t seconds = secondsAt == std::string_view::npos ? 0 : numberAt(text, secondsAt);
    const int32_t fraction = fractionAt == std::string_view::npos ? 0 : numberAt(text, fractionAt + 1);
    // Wrapping, as 32-bit arithmetic does, instead of overflowing on absurd numbers.
    const int64_t total = (static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds) * 1000 +
                          fraction;
    // Going through the unsigned type keeps the low 32 bits: 600 hours are 2160000000 ms and come
    // out as -2134967296.
    return static_cast<int32_t>(static_cast<uint32_t>(total));
}

// "05.03.2024" becomes 0x07E80305: year 0x07E8, month 3, day 5. With the year in the high bits,
// packed dates compare in calendar order as long as month and day fit their eight bits. The year
// is taken as typed; no century is added.
int32_t parsePanelDate(std::string_view text) {
    const int32_t day = numberAt(text, 0);
    const std::size_t monthAt = after(text, '.', 1);
    const std::size_t yearAt = after(text, '.', 2);
    const int32_t month = monthAt == std::string_view::npos ? 0 : numberAt(text, monthAt);
    const int32_t year = yearAt == std::string_view::npos ? 0 : numberAt(text, yearAt);
    // The shifts are done unsigned so that a large or negative number cannot overflow a signed
    // value.
    return static_cast<int32_t>((static_cast<uint32_t>(year) << 16) | (static_cast<uint32_t>(month) << 8) |
                                static_cast<uint32_t>(day));
}

CConPanel::CConPanel(CConPanelImp& imp, ConPanelCalls& calls, ConPanelHost& host)
    : imp_(imp), calls_(calls), host_(host) {
    // The subscript creates the entry, so each row's control is in the table before the window
    // first asks for it.
    for (const PanelControlRow& row : panelControlRows()) {
        controls_[row.id].icon = row.icon;
    }
    for (int mirror : {receiveMirror, playbackMirror, burstMirror}) {
        // The subscript alone inserts a default entry; the mirrors have no row that would create
        // them.
        controls_[mirror];
    }
}

// Looks up without inserting, unlike at(): an unknown id gets the shared default control and the
// table stays as it is.
const PanelControl& CConPanel::control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? noControl_ : found->second;
}

// Marks the table dirty only when the text differs, as setChecked() and setEnabled() do for their
// values. Callers can therefore set everything again on each update without making the window
// redraw.
void CConPanel::setText(int id, const std::u16string& text) {
    PanelControl& shown = at(id);
    if (shown.text != text) {
        shown.text = text;
        dirty_ = true;
    }
}

void CConPanel::setChecked(int id, bool checked) {
    PanelControl& shown = at(id);
    if (shown.checked != checked) {
        shown.checked = checked;
        dirty_ = true;
    }
}

void CConPanel::setEnabled(int id, bool enabled) {
    PanelControl& shown = at(id);
    if (shown.enabled != enabled) {
        shown.enabled = enabled;
        dirty_ = true;
    }
}

// The mark is cleared before the listener runs, so a change made from inside the listener is kept
// for the next notify(). Without a listener the mark stays set, and the first notify() after one
// is installed reports the changes.
void CConPanel::notify() {
    if (dirty_ && changed_) {
        dirty_ = false;
        changed_();
    }
}

// --- Set-up and texts ------------------------------------------------------------------------------

void CConPanel::initDialog() {
    layoutTexts();
    showRecordingSpan();
    if (host_.burstButtonOption() == 0) {
        // There is no setter for this value, so the dirty mark is set by hand.
        at(burstButton).shown = false;
        dirty_ = true;
    }
    host_.countStartUpStep();
    // Comes last because its notify() also reports the hidden burst button and the span texts set
    // above.
    refreshControls();
}

void CConPanel::layoutTexts() {
    title_ = host_.menuText("RecPanel");
    setText(receivingGroup, host_.menuText("Receiving"));
    setText(playbackGroup, host_.menuText("Playback"));
    setText(clearButton, host_.menuText("RecPanel_Clear"));
    setText(chartWindowButton, lineBreaks(host_.menuText("RecordPanel_StartEnd")));
    for (const PanelControlRow& row : panelControlRows()) {
        if (row.tipKey) {
            at(row.id).tip = host_.menuText(row.tipKey);
        }
    }
    // The title and the tips are written without comparing, so the table is marked as changed
    // whatever the captions did.
    dirty_ = true;
    notify();
}

// --- Recording -------------------------------------------------------------------------------------

void CConPanel::startRecording() {
    imp_.startRecording();
    calls_.setVMNumUpdateall(true);
}

void CConPanel::stopRecording() {
    imp_.stopRecording();
    calls_.setVMNumUpdateall(true);
}

void CConPanel::showLimitMessage() {
    host_.showMessage(host_.menuText("MAX_RECORDS_EXCEEDED"));
}

// The engine's state decides the direction, not the check mark. At the record limit nothing
// starts, the check is cleared to match, and the method leaves before the parameter record is
// written.
void CConPanel::onRecordButton() {
    if (!imp_.isRecording()) {
        if (calls_.maxRecordsReached()) {
            showLimitMessage();
            setChecked(recordButton, false);
            notify();
            return;
        }
        startRecording();
        setChecked(recordButton, true);
    } else {
        stopRecording();
        setChecked(recordButton, false);
    }
    imp_.writeParameterRecord();
    calls_.setVMNumUpdateall(true);
    notify();
}

void CConPanel::toggleRecording() {
    onRecordButton();
    calls_.setVMNumUpdateall(true);
}

// Unlike toggleRecording(), this also derives all control states again, for callers whose change
// may touch more than the record button.
void CConPanel::toggleRecordingAndRefresh() {
    onRecordButton();
    calls_.setVMNumUpdateall(true);
    refreshControls();
}

void CConPanel::confirmClearRecording() {
    // What is deleted cannot come back: only Yes deletes, not a question nobody answered (another
    // box stood) nor a Return pressed at the wrong moment.
    if (calls_.askRuntimeQuestion(clearQuestion, questionStyle) == answerYes) {
        clearRecording();
        calls_.setVMNumUpdateall(true);
    }
}

// Clears without asking; confirmClearRecording() puts the question first. isRecording() is read a
// second time after the clear, so that the check shows the state the clear left behind.
void CConPanel::clearRecording() {
    imp_.clear(imp_.isRecording());
    calls_.clearModul();
    setChecked(recordButton, imp_.isRecording());
    notify();
}

// The same clearing without touching the record button or calling the listener; the check is
// brought up to date by the next refreshControls().
void CConPanel::resetRecording() {
    imp_.clear(imp_.isRecording());
    calls_.clearModul();
    calls_.setVMNumUpdateall(true);
}

// A running recording is stopped first and not resumed afterwards, so the record button ends up
// showing what the engine reports after the stop.
void CConPanel::onSingleRecord() {
    if (imp_.isRecording()) {
        stopRecording();
    }
    imp_.resetReceiveEvent();
    setChecked(recordButton, imp_.isRecording());
    imp_.resetReceiveEvent();
    // One press, one record: the engine keeps the request until it wrote the record, so a second
    // request would be a second record.
    imp_.recordOnce();
    imp_.writeParameterRecord();
    calls_.setVMNumUpdateall(true);
    notify();
}

// --- Modes -----------------------------------------------------------------------------------------

void CConPanel::onReceive() {
    // Where the burst button is switched off, the receive button also stands for the burst: if the
    // plug-in's last request was 1, going back to receiving means going back to the burst.
    // onTimer() stores 2 or 5 before it calls this method, so its own way out of a burst does not
    // end up here.
    if (lastRequest_ == 1 && host_.burstButtonOption() == 0) {
        startBurst();
        return;
    }
    mode_ = 1;
    imp_.stopRecording();
    imp_.setReceiveEvent();
    {
        // The playback flag, the connection and the plug-in's burst mode change under one lock, so
        // that another holder of it does not meet them half switched. The lock may be null, and
        // then the switch runs without it. It is released by hand: a return added inside the block
        // would leave it held.
        afr_sync::critical_section* lock = imp_.recorderLock();
        if (lock) {
            lock->lock();
        }
        imp_.clearPlaybackActive();
        if (CConnection* connection = host_.connection()) {
            connection->setBurstMode(0);
            connection->setDisplaySource(1);
        }
        calls_.setBurstMode(0);
        if (lock) {
            lock->unlock();
        }
    }
    // Must be set before refreshControls(), which reads it through getReceiveState().
    receiveState_ = 1;
    refreshControls();
}

void CConPanel::receiveIfIdle() {
    // mode_ starts at 0 and the methods here set it to 1 or 2, so this acts only until the first
    // switch of mode.
    if (mode_ == 0) {
        onReceive();
    }
}

void CConPanel::startPlayback() {
    mode_ = 2;
    imp_.stopRecording();
    imp_.setPlaybackActive();
    if (CConnection* connection = host_.connection()) {
        connection->setBurstMode(0);
        connection->setDisplaySource(0);
    }
    calls_.setBurstMode(0);
    // The jump to the newest record depends on the answer; otherwise the position in the recording
    // stays where it was.
    if (calls_.selectLastRecord()) {
        imp_.gotoEnd(1);
    }
    receiveState_ = 0;
    // Passes on the stamp the panel shows at this moment. From here on updateTexts() sends each
    // change, which it does not do outside playback.
    calls_.setRtcTime(platform::utf16ToWindows1252(control(currentTimeField).text));
    calls_.setRtcDate(platform::utf16ToWindows1252(control(currentDateField).text));
    refreshControls();
}

void CConPanel::startBurst() {
    mode_ = 1;
    // State 2 is the burst. refreshControls() shows it on the receive button as well when there is
    // no burst button.
    receiveState_ = 2;
    imp_.clearPlaybackActive();
    imp_.setBurstEvent();
    imp_.setBurstFlag(true);
    startRecording();
    if (CConnection* connection = host_.connection()) {
        connection->setBurstMode(1);
        connection->setDisplaySource(1);
    }
    calls_.setBurstMode(1);
    // Needs the burst mode set above, since the value interface takes the plug-in's values for
    // burst records.
    if (host_.hasCommInterface()) {
        host_.takePlugInValues();
    }
    refreshControls();
    imp_.writeParameterRecord();
}

void CConPanel::onProtocolDownloadStart() {
    if (CConnection* connection = host_.connection()) {
        connection->setDisplaySource(3);
    }
    // Without mode 1, getReceiveState() would report 0 after a playback and hide state 3, which
    // locks the mode, recording and playback controls during the download.
    mode_ = 1;
    receiveState_ = 3;
    refreshControls();
}

void CConPanel::onProtocolDownloadEnd() {
    if (CConnection* connection = host_.connection()) {
        connection->setDisplaySource(0);
    }
    // With mode 2 the panel shows playback again: getReceiveState() answers 0 whatever
    // receiveState_ holds.
    mode_ = 2;
    receiveState_ = 1;
    refreshControls();
}

void CConPanel::requestBurst() {
    const bool pcAppl = host_.pcApplMode();
    if (!pcAppl) {
        startBurst();
        return;
    }
    // The semaphore has a count of one and no owner, so a caller that already holds guard() would
    // block here for good. It is released by hand, and each path below has to reach that line.
    guard_.acquire();
    // Runs before the burst record is begun because it sets the burst flag that is tested below.
    startBurst();
    if (host_.hasCommInterface()) {
        host_.activateBurstChannel();
        if (imp_.getBurstFlag()) {
            host_.beginBurstRecord();
        }
    }
    guard_.release();
}

void CConPanel::requestEndOfBurst() {
    guard_.acquire();
    // A burst record is ended only under the same two conditions under which requestBurst() begins
    // one.
    if (host_.hasCommInterface() && imp_.getBurstFlag()) {
        host_.endBurstRecord();
    }
    guard_.release();
}

void CConPanel::onTimer(int online) {
    // The request is fetched on each call, also when the state then rules it out. Values without a
    // case, such as 4, change nothing.
    const int16_t request = calls_.testModusChangeRequest();
    const bool pcAppl = host_.pcApplMode();
    switch (request) {
    case 1:
        // Stored even if no burst starts below, because onReceive() consults it later.
        lastRequest_ = 1;
        // A burst starts only out of plain receiving, state 1. A repeated request during a burst
        // finds state 2 and does nothing.
        if (getReceiveState() == 1 && (online == 1 || pcAppl)) {
            // Asked here because startBurst() starts recording without looking at the limit.
            if (calls_.maxRecordsReached()) {
                showLimitMessage();
            } else {
                requestBurst();
            }
        }
        break;
    case 2:
        // Has to precede onReceive(): with 1 still stored and no burst button, that method would
        // start the burst again instead of leaving it.
        lastRequest_ = 2;
        if (getReceiveState() == 2) {
            onReceive();
        }
        break;
    case 3:
        lastRequest_ = 3;
        startPlayback();
        break;
    case 5:
        // Without /PCAPPL the request is dropped and lastRequest_ keeps its old value.
        if (pcAppl) {
            lastRequest_ = 5;
            if (getReceiveState() == 2) {
                onReceive();
            }
            requestEndOfBurst();
        }
        break;
    default:
        break;
    }
    notify();
}

// --- Navigation ------------------------------------------------------------------------------------

void CConPanel::navigate(int button) {
    // The two slow buttons are not in this list, so they leave the pushed looks as they are.
    if (std::find(pushedLookButtons.begin(), pushedLookButtons.end(), button) != pushedLookButtons.end()) {
        for (int other : pushedLookButtons) {
            setChecked(other, other == button);
        }
    }
    const std::array<int32_t, 4> steps = calls_.steps();
    switch (button) {
    case runForwardButton:
        // The run buttons move nothing themselves; stepOnTimer() does the moving, one record per
        // call, for as long as the direction stays set.
        runDirection_ = runForward;
        break;
    case runBackButton:
        runDirection_ = runBackward;
        break;
    case stopButton:
        runDirection_ = runStopped;
        break;
    case firstButton:
        // Going to the first or last record leaves runDirection_ alone, so a run in progress goes
        // on from there.
        imp_.gotoStart(1);
        break;
    case lastButton:
        imp_.gotoEnd(1);
        break;
    case backButton:
    case back2Button:
    case slowBackButton:
        // Single steps use entry 2, the "2" buttons entry 1 and the slow buttons entry 3; entry 0
        // is not used here. With steps {0, 10, 1, 5}, backButton goes back 1, back2Button 10 and
        // slowBackButton 5. Forward uses the same entries.
        imp_.stepBack(steps[button == backButton ? 2 : button == back2Button ? 1 : 3], 1);
        runDirection_ = runStopped;
        break;
    case forwardButton:
    case forward2Button:
    case slowForwardButton:
        imp_.stepForward(steps[button == forwardButton ? 2 : button == forward2Button ? 1 : 3], 1);
        runDirection_ = runStopped;
        break;
    default:
        // An id that is no navigation button leaves before the update and the notification.
        return;
    }
    calls_.setVMNumUpdateall(true);
    notify();
}

void CConPanel::stepOnTimer() {
    if (runDirection_ == runForward) {
        imp_.stepForward(1, 1);
    } else if (runDirection_ == runBackward) {
        imp_.stepBack(1, 1);
    }
}

void CConPanel::goToRecordNumber(int32_t number) {
    // The dialog asks for the number the panel shows, which counts from 1.
    imp_.seek(number - 1, 1);
    calls_.setVMNumUpdateall(true);
}

void CConPanel::toggleChartCursorMode() {
    calls_.toggleCursorMode();
    // The mode is read back after the toggle instead of being assumed, so icon and check show what
    // is really in force.
    const bool on = calls_.isCursorModeActive();
    PanelControl& button = at(cursorModeButton);
    button.icon = on ? cursorModeIcon : normalModeIcon;
    button.checked = on;
    dirty_ = true;
    notify();
}

// --- Texts -----------------------------------------------------------------------------------------

void CConPanel::updateTexts(const std::string& count, const std::string& current, const std::string& newestTime,
                            const std::string& newestDate, const std::string& currentTime,
                            const std::string& currentDate) {
    setText(countField, platform::windows1252ToUtf16(count));
    setText(newestTimeField, platform::windows1252ToUtf16(newestTime));
    setText(newestDateField, platform::windows1252ToUtf16(newestDate));
    // Position and total share one field: "12" and "340" show as "12/340".
    setText(currentNumberField, platform::windows1252ToUtf16(current + "/" + count));
    const std::u16string time = platform::windows1252ToUtf16(currentTime);
    // setText() compares as well, but the test is needed here so that the time is passed on only
    // when it changed, and only in playback. The date below works the same way.
    if (control(currentTimeField).text != time) {
        setText(currentTimeField, time);
        if (mode_ == 2) {
            calls_.setRtcTime(currentTime);
        }
    }
    const std::u16string date = platform::windows1252ToUtf16(currentDate);
    if (control(currentDateField).text != date) {
        setText(currentDateField, date);
        if (mode_ == 2) {
            calls_.setRtcDate(currentDate);
        }
    }
    // Until the operator takes the chart window, its fields follow the recording as it grows or
    // another one is opened.
    if (!control(chartWindowButton).checked) {
        showRecordingSpan();
    }
    notify();
}

void CConPanel::updateTextsFromRecording() {
    updateTexts(imp_.formatCount(), imp_.formatCurrentNumber(), imp_.formatNewestTime(), imp_.formatNewestDate(),
                imp_.formatCurrentTime(), imp_.formatCurrentDate());
}

// --- Chart window ----------------------------------------------------------------------------------

void CConPanel::refreshChartWindow() {
    // The chart window exists only in playback. In any other state its check is dropped first, so
    // the code below sees it as off and withdraws the window from the charts.
    if (getReceiveState() != 0) {
        setChecked(chartWindowButton, false);
        setEnabled(chartWindowButton, false);
    } else {
        setEnabled(chartWindowButton, true);
    }
    const bool on = control(chartWindowButton).checked;
    // Only switching off is passed on here. A window that is switched on reaches the charts
    // through onChartFieldsLeft(), once its fields have been read.
    if (!on) {
        calls_.setGrStartEnd(0, 0, 0, 0, false);
    }
    for (int field : chartFields) {
        setEnabled(field, on);
    }
    showRecordingSpan();
}

void CConPanel::showRecordingSpan() {
    // The window's fields start out as the whole recording, from its first record to its newest,
    // which the operator then narrows; one stamp in both would be a window of no time at all.
    setText(startTimeField, platform::windows1252ToUtf16(imp_.formatFirstTime()));
    setText(startDateField, platform::windows1252ToUtf16(imp_.formatFirstDate()));
    setText(endTimeField, platform::windows1252ToUtf16(imp_.formatNewestTime()));
    setText(endDateField, platform::windows1252ToUtf16(imp_.formatNewestDate()));
}

void CConPanel::setChartWindow(bool on) {
    // The check is set first because refreshChartWindow() works from it, and takes it back if the
    // panel is not in playback.
    setChecked(chartWindowButton, on);
    refreshChartWindow();
    notify();
}

bool CConPanel::onChartFieldsLeft(const std::string& startTime, const std::string& startDate,
                                  const std::string& endTime, const std::string& endDate) {
    // All four lengths are checked before anything is stored, so a short text leaves the previous
    // window whole. "08:15:00" has eight characters and passes, "8:15:00" has seven and does not.
    for (const std::string* text : {&startTime, &startDate, &endTime, &endDate}) {
        if (text->size() < 8) {
            calls_.showRuntimeMessage(shortFieldMessage);
            return false;
        }
    }
    startTime_ = parsePanelTime(startTime);
    startDate_ = parsePanelDate(startDate);
    endTime_ = parsePanelTime(endTime);
    endDate_ = parsePanelDate(endDate);
    calls_.setGrStartEnd(startTime_, startDate_, endTime_, endDate_, true);
    return true;
}

// --- Control states --------------------------------------------------------------------------------

void CConPanel::refreshControls() {
    // 0 is playback, and also the state before the first switch of mode; 1 is receiving, 2 a
    // burst, 3 a protocol download.
    const int16_t s = getReceiveState();
    const bool noOption = host_.burstButtonOption() == 0;
    const bool receiving = s == 1 || (s == 2 && noOption);
    setEnabled(receiveButton, s != 3);
    setChecked(receiveButton, receiving);
    setEnabled(playbackButton, s != 3);
    setChecked(playbackButton, s == 0);
    setEnabled(burstButton, s != 3);
    CConnection* connection = host_.connection();
    // This check follows the connection, and stays off without one or while it is offline. The
    // mirror button further down follows the panel's own state instead.
    setChecked(burstButton, connection && connection->getOnlineState() > 0 && connection->getBurstMode() != 0);
    setEnabled(cursorModeButton, s == 0);
    // The cursor mode belongs to playback and is ended on leaving it. The call is a toggle, so
    // without the test for an active mode it would switch the mode on.
    if (s > 0 && calls_.isCursorModeActive()) {
        setChecked(cursorModeButton, false);
        calls_.toggleCursorMode();
        at(cursorModeButton).icon = normalModeIcon;
    }
    for (int id : playbackControls) {
        setEnabled(id, s == 0);
    }
    setEnabled(recordButton, s == 1 || s == 2);
    setChecked(recordButton, imp_.isRecording());
    for (int id : {clearButton, receivingGroup, countField, newestTimeField, newestDateField}) {
        setEnabled(id, s == 1 || s == 2);
    }
    // Not offered during a burst, where onSingleRecord() would stop the running recording.
    setEnabled(singleButton, s == 1);
    refreshChartWindow();
    setEnabled(receiveMirror, s != 3);
    setChecked(receiveMirror, receiving);
    setEnabled(playbackMirror, s != 3);
    setChecked(playbackMirror, s == 0);
    setEnabled(burstMirror, s != 3);
    setChecked(burstMirror, s == 2);
    // All changes above, those of refreshChartWindow() included, reach the window in this one
    // call.
    notify();
}

// --- Window placement ------------------------------------------------------------------------------

void CConPanel::setPosition(int16_t x, int16_t y) {
    x_ = x;
    y_ = y;
    // Remembers the place as the stored one, which onMoved() does not do; keepPlace() compares
    // against it to see whether there is anything to write.
    stored_ = std::pair<int, int>{x, y};
}

void CConPanel::onMoved(int x, int y) {
    x_ = static_cast<int16_t>(x);
    y_ = static_cast<int16_t>(y);
}

void CConPanel::shownAt(int x, int y) {
    shown_ = true;
    onMoved(x, y);
}

void CConPanel::keepPlace(int x, int y) {
    // With (100, -60) stored, a window that ends at (100, -60) writes nothing, while one at (250,
    // 40) writes both values.
    if (!shown_ || stored_ == std::pair{x, y}) {
        return;
    }
    // Updated along with the settings, so a second call with the same place writes nothing.
    stored_ = std::pair{x, y};
    calls_.writeProjectIniString("GENERAL", "ConPanelx", std::to_string(x));
    calls_.writeProjectIniString("GENERAL", "ConPanely", std::to_string(y));
}

void CConPanel::onClose() {
    calls_.writeProjectIniString("GENERAL", "ConPanel", "0");
}
