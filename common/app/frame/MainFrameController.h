#pragma once

// The main frame's work without its window: the panels it creates and places, its two timers (4112
// drives the surfaces, the record texts, the clock and the online state; 4113 opens the linear
// protocol and the task view when the plug-in asks), the close request, the commands of its tool
// bar, dialog bar and the View, Communication and Settings menus with their menu states, its
// numbered messages, dropped recordings and full screen. CMainFrame binds it to the window; the
// tests drive it with fakes.

#include "common/app/frame/FrameCalls.h"
#include "common/app/frame/FrameMessages.h"
#include "common/app/frame/FrameServices.h"
#include "common/app/state/CommonAppState.h"
#include "common/app/state/SettingsAccess.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Status pane 0's state while the record panel plays a recording back: the surfaces then show
// recorded values, not the controller's, whatever the link's state.
constexpr int statusPlayback = 3;

// What the frame's work asks of its window.
class FrameWindow {
public:
    virtual ~FrameWindow() = default;
    // Status pane 0's connection state, repainted: 0 offline, 1 online, 2 unknown, or
    // `statusPlayback`, which shows pane 0's text.
    virtual void setConnectionState(int state) = 0;
    virtual void setPaneText(int pane, const std::u16string& text) = 0;
    // The tips of the dialog-bar buttons 1004, 1066 and 1065.
    virtual void setButtonTips(const std::array<std::u16string, 3>& tips) = 0;
    virtual void showToolButton(int32_t command, bool shown) = 0;
    // The window's rectangle as the normal position of a placement.
    virtual WindowPlacement placement() = 0;
    virtual void enterFullScreen() = 0;
    virtual void leaveFullScreen() = 0;
    virtual void stopTimers() = 0;
    // The base close: the child windows end, then the frame.
    virtual void destroyWithViews() = 0;
    virtual bool dialogBarShown() = 0;
    virtual void toggleBars() = 0;
    // The status bar: whether it shows, and shows or hides it.
    virtual bool statusBarShown() = 0;
    virtual void toggleStatusBar() = 0;
    // A message to the view of the active child window.
    virtual void sendToActiveView(int32_t message) = 0;
    // The desktop's client width and height; none without a display.
    virtual std::optional<std::pair<int, int>> desktopClientSize() = 0;
};

// What the frame's work asks of the application that owns it.
class FrameOwner {
public:
    virtual ~FrameOwner() = default;
    // The save question of the open recording: 1 go on, 2 cancelled.
    virtual int querySaveRecording() = 0;
    // A command of the command dispatcher, with its text argument; its answer.
    virtual int32_t dispatchCommand(int16_t command, const std::string& argument) = 0;
    // Relabels the menu after a language switch.
    virtual void relabelMenu() = 0;
    // Runs once the close is certain, before the plug-in's threads end: what workers wait for on
    // the UI thread must let them go then.
    virtual void frameClosing() = 0;
    // A close that nobody answers the save question of: what it would ask about stays on disk.
    virtual void keepUnsavedRecording() = 0;
};

class MainFrameController : public FrameHoldings {
public:
    static constexpr int updateTimer = 4112;
    static constexpr int clockTimer = 4113;

    MainFrameController(FrameCalls& calls, SettingsAccess& settings, CommonAppState& state, FrameWindow& window,
                        FrameMessageSink& messages, FrameOwner& owner);
    ~MainFrameController();

    // The start-up's calls, in their order.
    void frameCreated();
    void setSystemSetup(SetupSeam* setup);
    void createPanels(FramePartMaker& parts, wxWindow* parent);
    void createRecordPanel(FramePartMaker& parts, wxWindow* parent);
    // The dialog-bar buttons' tips and visibility: in start mode 1 they show, else they hide; the
    // burst button hides when the burst-button option is 0. Answers the buttons shown.
    std::array<bool, 3> dialogButtonsShown() const;

    void onTimer(int timer);
    // False when the close was refused (message 30017, or the save question cancelled). A close
    // on a termination signal is refused by nothing and asks nothing: the connection's reason is
    // logged, and the unsaved recording is kept.
    bool onClose();
    // Handles a command of the frame; false when it is not the frame's.
    bool runCommand(int32_t command);
    // The menu state of a command of the frame; none when the frame does not decide it.
    std::optional<CommandState> commandState(int32_t command);
    void onMessage(const FrameMessage& message);
    void onDrop(const std::string& path);

    void enterFullScreen();
    void leaveFullScreen();
    bool fullScreen() const { return fullScreen_; }

    bool isBurstActive();
    bool simulationAllowed();
    // The force-mode switch of command 32821 and dispatcher command 6.
    void switchForceMode(bool on);
    // Deletes the parts; their windows, children of the frame, may still exist.
    void releaseParts();

    int16_t updateDivider() const { return updateDivider_; }
    SetupSeam* systemSetup() override { return setup_; }
    RecordPanelSeam* recordPanel() override { return recordPanel_.get(); }
    SimPanelSeam* simPanel() const { return simPanel_.get(); }
    DataExportSeam* dataExport() const { return dataExport_.get(); }
    EventNotifierSeam* eventNotifier() const { return eventNotifier_.get(); }
    ParameterCommandsSeam* parameterCommands() const { return parameterCommands_.get(); }

private:
    void updateTick(bool changed, double cursor);
    void showPlaybackInStatus(int16_t online);
    void updatePlaybackScreen();
    void refreshToolTips();
    void computeDivider();
    std::u16string menuText(std::string_view key) const;

    FrameCalls& calls_;
    SettingsAccess& settings_;
    CommonAppState& state_;
    FrameWindow& window_;
    FrameMessageSink& messages_;
    FrameOwner& owner_;

    SetupSeam* setup_ = nullptr;
    std::unique_ptr<RecordPanelSeam> recordPanel_;
    std::unique_ptr<SimPanelSeam> simPanel_;
    std::unique_ptr<DataExportSeam> dataExport_;
    std::unique_ptr<EventNotifierSeam> eventNotifier_;
    std::unique_ptr<ProtDownloadSeam> protDownload_;
    std::unique_ptr<OpenedWindowSeam> linearProt_;
    std::unique_ptr<OpenedWindowSeam> taskView_;
    std::unique_ptr<ParameterCommandsSeam> parameterCommands_;

    int16_t updateDivider_ = 5;
    int32_t lastDisplayRate_ = 0;
    bool fullScreen_ = false;

    // The timers' state.
    int16_t lastOnlineState_ = -1;
    bool statusShowsPlayback_ = false;
    int32_t lastPlaybackPosition_ = -1;
    double lastCursorPosition_ = 0;
    bool recordLimitNotified_ = false;
    bool skipFirstUpdate_ = true;
    int16_t tickCounter_ = 0;
    bool playbackScreenShown_ = false;
    bool firstDownloadMessage_ = true;
};

// The controller's C function that ends its force mode.
constexpr int32_t leaveForceModeFunction = 37;
// Tells an online controller that the force mode ended, as the menu's switch and the end of the
// program do once the plug-in's flag is cleared.
void leaveForceModeOnController(CConnection* connection);

// The record panel's stored position made usable: a value beyond the desktop's client width (x)
// or height (y) becomes 100.
std::pair<int, int> recordPanelPosition(int x, int y, std::optional<std::pair<int, int>> desktop);
// Every how many stimulation ticks the surfaces are redrawn.
int16_t updateDividerFor(int32_t displayRate, int32_t stimulationRate);
