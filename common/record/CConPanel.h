#pragma once

// The record panel's logic: it switches the system between live values from the controller and
// playback of the recording, switches recording, records single records, clears the recording,
// starts bursts, steps and runs through the recording, sets the charts' time window and keeps the
// texts, checks and enabled states of its controls (and of the main frame's three mirror buttons)
// in a table that the window shows. Everything runs on the user-interface thread.

#include "common/record/CConPanelImp.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <semaphore>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CConnection;
class ConPanelCalls;

// The controls of the panel's window, and the main frame's mirror buttons.
namespace conpanel {
enum Control : int {
    clearButton = 1002,
    singleButton = 1001,
    countField = 1003,
    receiveMirror = 1004,
    newestTimeField = 1005,
    newestDateField = 1006,
    currentNumberField = 1014,
    currentTimeField = 1015,
    currentDateField = 1016,
    startTimeField = 1017,
    startDateField = 1018,
    firstButton = 1019,
    endTimeField = 1020,
    playbackButton = 1021,
    endDateField = 1022,
    backButton = 1026,
    runBackButton = 1027,
    stopButton = 1028,
    runForwardButton = 1029,
    forwardButton = 1030,
    lastButton = 1031,
    receiveButton = 1032,
    burstButton = 1033,
    slowBackButton = 1034,
    back2Button = 1035,
    forward2Button = 1036,
    slowForwardButton = 1037,
    recordButton = 1038,
    cursorModeButton = 1044,
    burstMirror = 1065,
    playbackMirror = 1066,
    chartWindowButton = 1075,
    receivingGroup = 32792,
    playbackGroup = 32793,
};
} // namespace conpanel

// What the panel shows of one control.
struct PanelControl {
    bool enabled = true;
    bool checked = false;
    bool shown = true;
    std::u16string text;
    std::u16string tip;
    // The icon resource, 0 for none.
    int icon = 0;
};

// The panel's row of the control table: its id, icon and tool-tip key.
struct PanelControlRow {
    int id;
    int icon;
    const char* tipKey;
};
std::span<const PanelControlRow> panelControlRows();

// What the panel needs of the program around it.
class ConPanelHost {
public:
    virtual ~ConPanelHost() = default;
    // The menu text table's text of the key.
    virtual std::u16string menuText(std::string_view key) = 0;
    // A message box with an OK button.
    virtual void showMessage(const std::u16string& text) = 0;
    // The command line holds "/PCAPPL".
    virtual bool pcApplMode() = 0;
    // The project's burst-button option as the program read it at start.
    virtual int16_t burstButtonOption() = 0;
    // The system set-up's connection; null without one.
    virtual CConnection* connection() = 0;
    // Whether the set-up has a value interface, and its burst operations.
    virtual bool hasCommInterface() = 0;
    // The burst mode was just set: the value interface takes the plug-in's values for its burst
    // records here, since the receive thread that writes them must not ask the plug-in.
    virtual void takePlugInValues() = 0;
    virtual void activateBurstChannel() = 0;
    virtual void beginBurstRecord() = 0;
    virtual void endBurstRecord() = 0;
    // One step of the program's start-up.
    virtual void countStartUpStep() = 0;
};

// A time of the chart window's fields: milliseconds of "h:m:s.f"; a date: year << 16 | month << 8 |
// day of "d.m.y". Parts that are no number count as 0.
int32_t parsePanelTime(std::string_view text);
int32_t parsePanelDate(std::string_view text);

class CConPanel {
public:
    static constexpr int runStopped = 0;
    static constexpr int runForward = 1;
    static constexpr int runBackward = 2;

    CConPanel(CConPanelImp& imp, ConPanelCalls& calls, ConPanelHost& host);
    CConPanel(const CConPanel&) = delete;
    CConPanel& operator=(const CConPanel&) = delete;

    // The window shows the control table again after each call that changed it.
    void setChangedListener(std::function<void()> listener) { changed_ = std::move(listener); }
    const std::map<int, PanelControl>& controls() const { return controls_; }
    const PanelControl& control(int id) const;
    const std::u16string& title() const { return title_; }

    // --- Set-up and texts ----------------------------------------------------------------------
    // The dialog's initialisation: texts, tips, the chart window's fields, the hidden burst button,
    // one step of the start-up.
    void initDialog();
    // Title, group captions and tips again from the menu text table.
    void layoutTexts();

    // --- State ---------------------------------------------------------------------------------
    int16_t getMode() const { return mode_; }
    // 0 in playback, else the receive state.
    int16_t getReceiveState() const { return mode_ == 2 ? 0 : receiveState_; }
    int getRunDirection() const { return runDirection_; }
    int getLastRequest() const { return lastRequest_; }
    void setLastRequest(int request) { lastRequest_ = request; }
    bool isRecording() { return imp_.isRecording(); }
    CConPanelImp& imp() { return imp_; }
    // The guard that serialises the burst starts and ends of /PCAPPL requests with the command
    // dispatcher's burst commands.
    std::binary_semaphore& guard() { return guard_; }

    // --- Operations ------------------------------------------------------------------------------
    void startRecording();
    void stopRecording();
    void onRecordButton();
    void toggleRecording();
    void toggleRecordingAndRefresh();
    void confirmClearRecording();
    void clearRecording();
    void resetRecording();
    void onSingleRecord();
    void onReceive();
    void receiveIfIdle();
    void startPlayback();
    void startBurst();
    void onProtocolDownloadStart();
    void onProtocolDownloadEnd();
    // The plug-in's mode-change request; `online` is the connection's online state.
    void onTimer(int online);
    // A navigation button (1019, 1026 to 1031, 1034 to 1037).
    void navigate(int button);
    // One record of a running playback.
    void stepOnTimer();
    // The number the go-to-record dialog took: the record shown with that number.
    void goToRecordNumber(int32_t number);
    void toggleChartCursorMode();

    void updateTexts(const std::string& count, const std::string& current, const std::string& newestTime,
                     const std::string& newestDate, const std::string& currentTime, const std::string& currentDate);
    // updateTexts with the recording's own numbers and stamps.
    void updateTextsFromRecording();

    // Control 1075 checked or not.
    void setChartWindow(bool on);
    // A chart-window field was left: the four texts in the order 1017, 1018, 1020, 1022. False
    // when one was too short (message 10057; the window keeps its values).
    bool onChartFieldsLeft(const std::string& startTime, const std::string& startDate, const std::string& endTime,
                           const std::string& endDate);
    int32_t chartStartTime() const { return startTime_; }
    int32_t chartStartDate() const { return startDate_; }
    int32_t chartEndTime() const { return endTime_; }
    int32_t chartEndDate() const { return endDate_; }

    // --- Window placement ----------------------------------------------------------------------
    void setPosition(int16_t x, int16_t y);
    int16_t getX() const { return x_; }
    int16_t getY() const { return y_; }
    // The window moved to (x, y).
    void onMoved(int x, int y);
    // The program put the window at (x, y) on the screen.
    void shownAt(int x, int y);
    // The end of the run: the window stands at (x, y). A window that was shown is stored there in
    // the project settings, so that the next start puts it where it stood (also where the program
    // moved it off the menu bar, which the next start cannot do before the main window shows); a
    // place that is the stored one, or a window never shown, writes nothing.
    void keepPlace(int x, int y);
    void onClose();

    // The control states for the receive state as seen from outside.
    void refreshControls();

private:
    PanelControl& at(int id) { return controls_[id]; }
    void setText(int id, const std::u16string& text);
    void setChecked(int id, bool checked);
    void setEnabled(int id, bool enabled);
    void notify();
    void showLimitMessage();
    void refreshChartWindow();
    // The chart window's four fields: the first record's stamp and the newest's.
    void showRecordingSpan();
    void requestBurst();
    void requestEndOfBurst();

    CConPanelImp& imp_;
    ConPanelCalls& calls_;
    ConPanelHost& host_;
    int runDirection_ = runStopped;
    int16_t mode_ = 0;
    int16_t receiveState_ = 0;
    int16_t x_ = 100;
    int16_t y_ = -60;
    int lastRequest_ = 0;
    int32_t startDate_ = 0;
    int32_t endDate_ = 0;
    int32_t startTime_ = 0;
    int32_t endTime_ = 0;
    // The place read from the project settings, and whether the window was shown in this run.
    std::pair<int, int> stored_{100, -60};
    bool shown_ = false;
    std::binary_semaphore guard_{1};
    std::u16string title_;
    std::map<int, PanelControl> controls_;
    // What control() answers for an id the panel does not have.
    PanelControl noControl_;
    std::function<void()> changed_;
    bool dirty_ = false;
};
