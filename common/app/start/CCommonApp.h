#pragma once

// The application object of the interactive modes: the toolkit's application, whose start runs the
// start steps with its windows and whose end runs the end steps. The run's state, the plug-in's
// calls and the one-instance rule are made by the program's main and handed in.

#include "common/app/dialogs/WxAppDialogs.h"
#include "common/app/dialogs/WxMessageBox.h"
#include "common/app/frame/AppCommands.h"
#include "common/app/frame/CommandDispatcher.h"
#include "common/app/frame/FrameApplication.h"
#include "common/app/frame/FrameCalls.h"
#include "common/app/frame/MainFrameController.h"
#include "common/app/frame/WxUiThread.h"
#include "common/app/start/FrameParts.h"
#include "common/app/start/LibraryStartCalls.h"
#include "common/app/start/ProgramHost.h"
#include "common/app/start/ProgramSetupOptions.h"
#include "common/app/start/SingleInstance.h"
#include "common/app/start/StartSteps.h"
#include "common/app/state/SettingsAccess.h"

#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <memory>
#include <optional>
#include <vector>

class CMainFrame;
class CStartMess;
class SystemSetup;
class SystemSetupAccess;
class CommApplication;
class PasswordCommands;
class WxPasswordDialogs;

class CCommonApp : public wxApp,
                   public StartWindows,
                   public HostingProgram,
                   public SetupWindowsOwner,
                   public InstanceListener,
                   public FrameOwner,
                   public DispatcherHost,
                   public FrameApplication,
                   public DialogOwner {
public:
    CCommonApp(const CommandLine& commandLine, CommonAppState& state, LibraryStartCalls& calls,
               SingleInstanceGate& gate);
    ~CCommonApp() override;

    bool OnInit() override;
    int OnExit() override;
    // The exit code of the run, once OnExit ran (or the start failed).
    int exitCode() const { return exitCode_; }

    // StartWindows
    std::optional<std::pair<int, int>> desktopSize() override;
    void showMessageWindow(bool end, std::u16string_view text, std::u16string_view title, bool visible) override;
    void destroyMessageWindow(bool end) override;
    void showVersionBox() override;
    bool createMainFrame() override;
    bool mainWindowClosed() override { return mainFrame_ == nullptr; }
    std::unique_ptr<CCreateView> makeViewCreator() override;
    void setMainTitle(std::u16string_view title) override;
    void createPanels(StartMode mode) override;
    void relabelMenu() override;
    void showMainWindow(bool maximized, const std::optional<WindowPlacement>& placement) override;
    void startTimers() override;
    void enterFullScreen() override;
    void hideBars() override;
    void updateMainWindow() override;
    void raiseMainWindow() override;
    void swallowSystemKeys() override;
    void dispatch(int32_t command, std::string_view text) override;
    void createSystemSetup(bool simulated, const std::string& connectionLibraryName) override;
    void setNoValueMarkers() override;
    void fillNoValues() override;
    void leaveForceModeOnController() override;
    void deleteSystemSetup() override;
    void nameKeptRecordings() override;

    // The system set-up, once the start made it; the frame reports its connection's error (30015).
    void setSystemSetup(SetupSeam* setup);

    // HostingProgram
    void quitProgram(int exitCode) override;
    void placePrintPreview(const platform::Rect& place) override;
    bool controllerOnline() override;
    void handleProgressAhead() override;

    // SetupWindowsOwner
    void openTemporaryRecording() override;
    wxWindow* protocolSelectionOwner() override;

    // InstanceListener
    void argumentsHandedOver(std::vector<std::string> arguments) override;
    void outsideMessageArrived(outside::Message message) override;

    // FrameOwner (relabelMenu above serves it too)
    int querySaveRecording() override;
    void keepUnsavedRecording() override;
    int32_t dispatchCommand(int16_t command, const std::string& argument) override;
    void frameClosing() override;

    // DispatcherHost
    MainFrameController* frameController() override { return controller_.get(); }
    void postClose() override;
    void pause(uint32_t ms) override;
    std::string startProgram(const std::vector<std::string>& words) override;
    void messageBox(const std::u16string& text) override;

    // FrameApplication and DialogOwner
    bool runApplicationCommand(int32_t command) override;
    bool mayRun(std::string_view accessId) override;
    std::optional<CommandState> applicationCommandState(int32_t command) override;
    std::u16string menuText(std::string_view key) override;
    wxWindow* dialogParent() override;

private:
    // The frame's work, the application's commands and the dispatcher, made with the main frame.
    void createFrameWork();
    // A message of an outside program of the same user, taken from the socket.
    void onOutsideMessage(const outside::Message& message);
    void showAbout(bool versionOnly);
    // Ends every dialog that runs its own loop of the toolkit's, as Cancel would; whether one is
    // still open.
    bool cancelModalDialogs();

    CommonAppState& state_;
    LibraryStartCalls& calls_;
    SingleInstanceGate& gate_;
    const CommandLine& commandLine_;
    CommonStart start_;
    WxRuntimeMessageBox messageBox_;
    ProjectSettingsAccess settingsAccess_;
    CMainFrame* mainFrame_ = nullptr;
    CStartMess* startMessage_ = nullptr;
    CStartMess* endMessage_ = nullptr;
    std::unique_ptr<WxPasswordDialogs> passwordDialogs_;
    std::unique_ptr<PasswordCommands> passwordCommands_;
    LibraryFrameCalls frameCalls_;
    ProgramFrameParts parts_;
    WxUiThread ui_;
    std::unique_ptr<WxFrameMessages> messages_;
    std::unique_ptr<WxAppDialogs> appDialogs_;
    std::unique_ptr<RecordingDocument> document_;
    std::unique_ptr<MainFrameController> controller_;
    std::unique_ptr<AppCommands> appCommands_;
    std::unique_ptr<CommandDispatcher> dispatcher_;
    // The set-up's connection reaches the program through this; it goes after the set-up.
    std::shared_ptr<CommApplication> setupApplication_;
    // Made by the start after the plug-in started, deleted by the end before the plug-in stops.
    std::unique_ptr<SystemSetup> systemSetup_;
    std::unique_ptr<SystemSetupAccess> setupAccess_;
    SetupSeam* setup_ = nullptr;
    wxTimer signalTimer_;
    // The modal dialogs open at the moment, the toolkit's message boxes among them.
    struct ModalDialogs : wxModalDialogHook {
        int Enter(wxDialog* dialog) override {
            open.push_back(dialog);
            return wxID_NONE;
        }
        void Exit(wxDialog* dialog) override { std::erase(open, dialog); }
        std::vector<wxDialog*> open;
    } modalDialogs_;
    // The library's host while the application runs; the code a fatal error asked the program to
    // end with.
    std::unique_ptr<ProgramHost> host_;
    std::optional<int> quitCode_;
    bool exitDone_ = false;
    int exitCode_ = 1;
};
