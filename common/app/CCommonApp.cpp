/*
 * Runs the program's life cycle under wxWidgets and carries out the window work that the start
 * sequence in start_ asks for. OnInit lets start_ do the start, which calls back into this object
 * to create the main frame, show messages and label menus; OnExit lets it do the shutdown. Because
 * a start may end without a main frame, the window methods check mainFrame_ before using it. Menu
 * commands come back from the frame through onApplicationCommand.
 */
#include "common/app/CCommonApp.h"

#include "common/app/CAboutDlg.h"
#include "common/app/CMainFrame.h"
#include "common/app/CStartMess.h"
#include "common/app/HostObjects.h"
#include "common/app/PasswordDialogs.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInMessages.h"
#include "platform/Codec.h"
#include "platform/TerminationSignals.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/WxText.h"

#include <wx/display.h>
#include <wx/utils.h>

#include <thread>

namespace {

// A termination request is noticed at the next tick, about 200 ms later at most while the event
// loop is free.
constexpr int signalPollMs = 200;

} // namespace

// start_ receives a reference to this object while it is still being built, so its constructor
// must not use members declared after it.
CCommonApp::CCommonApp(const CommandLine& commandLine, CommonAppState& state, LibraryStartCalls& calls,
                       SingleInstanceGate& gate)
    : state_(state), calls_(calls), gate_(gate), start_(commandLine, state, calls, *this, gate) {}

CCommonApp::~CCommonApp() = default;

bool CCommonApp::OnInit() {
    // Set before the start runs, so that messages raised during it already find the box.
    piSetRuntimeMessageBox(&messageBox_);
    // Without a main window (the version box) the program ends here.
    if (!start_.initInstance() || !mainFrame_) {
        // wxWidgets does not call OnExit when OnInit returns false, so the shutdown has to be run
        // by hand.
        OnExit();
        return false;
    }
    // A termination signal closes the main window as its close command does.
    platform::catchTerminationSignals();
    // The signal is only polled here, on the UI thread, because windows must not be touched from a
    // signal handler. Stopping the timer first makes sure the close is requested once and not
    // again at each tick, for instance while a closing window shows a question.
    signalTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (platform::terminationRequested()) {
            signalTimer_.Stop();
            if (wxWindow* top = GetTopWindow()) {
                top->Close();
            } else {
                ExitMainLoop();
            }
        }
    });
    signalTimer_.Start(signalPollMs);
    return true;
}

// May be entered more than once; the flag lets the shutdown run a single time, and later calls
// return the stored exit code. The message box is withdrawn only after exitInstance, so messages
// from the shutdown can still use it, and before the object holding it goes away.
int CCommonApp::OnExit() {
    if (!exitDone_) {
        exitDone_ = true;
        signalTimer_.Stop();
        exitCode_ = start_.exitInstance();
        piSetRuntimeMessageBox(nullptr);
    }
    return exitCode_;
}

std::optional<std::pair<int, int>> CCommonApp::desktopSize() {
    // Display 0 may only be asked for when there is a display at all; otherwise the caller gets no
    // size.
    if (wxDisplay::GetCount() == 0) {
        return std::nullopt;
    }
    const wxRect area = wxDisplay(0u).GetGeometry();
    return std::pair<int, int>{area.GetWidth(), area.GetHeight()};
}

void CCommonApp::showMessageWindow(bool end, std::u16string_view text, std::u16string_view title, bool visible) {
    // A reference to the pointer itself, so the assignment below fills the chosen slot. Text and
    // title take effect only when the window is created; a later call with other words just shows
    // or hides the existing one until destroyMessageWindow has cleared the slot.
    CStartMess*& window = end ? endMessage_ : startMessage_;
    if (!window) {
        window = new CStartMess(std::u16string(text), std::u16string(title), piGetIconPath());
    }
    window->Show(visible);
    if (visible) {
        // Paints at once, as the work that follows may keep the event loop from doing so.
        window->Update();
    }
}

void CCommonApp::destroyMessageWindow(bool end) {
    CStartMess*& window = end ? endMessage_ : startMessage_;
    if (window) {
        window->Destroy();
        // The cleared slot prevents a second Destroy and makes the next showMessageWindow build a
        // new window.
        window = nullptr;
    }
}

void CCommonApp::showAbout(bool versionOnly) {
    const std::string name = calls_.softName(1);
    std::u16string caption = state_.menuTexts->getText("ueber") + u" " + platform::windows1252ToUtf16(name);
    // For the version box mainFrame_ can still be null, since that start creates no main window.
    CAboutDlg box(mainFrame_, versionOnly, caption, name, calls_.softName(2), piGetIconPath());
    box.ShowModal();
}

void CCommonApp::showVersionBox() {
    showAbout(true);
}

// Creates the frame first, because the password dialogs take it as their parent, and then the
// dialogs before the commands that refer to them. Commands 32801 to 32803 use passwordCommands_
// without a check, so this method must have finished before one of them arrives.
bool CCommonApp::createMainFrame() {
    mainFrame_ = new CMainFrame([this](int32_t command) { return onApplicationCommand(command); },
                                [this](std::string_view accessId) { return mayRunCommand(accessId, calls_); });
    SetTopWindow(mainFrame_);
    // Only the first running instance listens for the arguments of later starts.
    if (gate_.instance().role() == SingleInstance::Role::First) {
        const std::string error = gate_.instance().listen([this](std::vector<std::string> arguments) {
            // The listener's thread only queues the hand-over for the UI thread, which takes it once
            // the start has run.
            CallAfter([this, arguments = std::move(arguments)] { start_.openRecordingFromCommandLine(arguments); });
        });
        // Failing to listen does not stop the start; the reason goes to the log and the program
        // runs without hand-overs.
        if (!error.empty()) {
            calls_.addToLog("Common: no hand-over from other starts: " + error + "\r\n");
        }
    }
    passwordDialogs_ = std::make_unique<WxPasswordDialogs>(mainFrame_, *state_.menuTexts);
    passwordCommands_ =
        std::make_unique<PasswordCommands>(state_.passwordList, settingsAccess_, *passwordDialogs_, calls_,
                                           [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); });
    return true;
}

std::unique_ptr<CCreateView> CCommonApp::makeViewCreator() {
    // The frame is looked up at each call and not when the creator is made, so the creator may
    // exist before the frame; until then it yields no view.
    return std::make_unique<HostViewCreator>([this](const std::u16string& title) -> CCustomView* {
        return mainFrame_ ? mainFrame_->createChildView(title) : nullptr;
    });
}

void CCommonApp::setMainTitle(std::u16string_view title) {
    if (mainFrame_) {
        mainFrame_->SetTitle(platform::toWxString(title));
    }
}

void CCommonApp::createPanels(StartMode /*mode*/) {
    // The record, simulation, data-export and notifier panels come with the main frame's own work.
}

void CCommonApp::relabelMenu() {
    if (!mainFrame_) {
        return;
    }
    const std::string disabled = piGetDisabledMenuItems();
    const std::u16string name = platform::windows1252ToUtf16(calls_.softName(1));
    const auto textOf = [this](std::string_view key) { return state_.menuTexts->getText(key); };
    // Both menus get the same disabled list, texts and program name, so they stay alike whichever
    // one is displayed; showMenus follows once both are done.
    state_.menus.relabelMenu(mainFrame_->childMenu(), disabled, textOf, name);
    state_.menus.relabelMenu(mainFrame_->mainMenu(), disabled, textOf, name);
    mainFrame_->showMenus();
}

void CCommonApp::showMainWindow(bool maximized, const std::optional<WindowPlacement>& placement) {
    if (!mainFrame_) {
        return;
    }
    if (placement) {
        // The placement stores edges while SetSize wants a width and height: left 100 and right
        // 900 give a width of 800. This is done before maximizing, so that restoring the window
        // returns it to this rectangle.
        mainFrame_->SetSize(placement->normalLeft, placement->normalTop, placement->normalRight - placement->normalLeft,
                            placement->normalBottom - placement->normalTop);
    }
    mainFrame_->Show();
    // The Windows show commands of a stored placement: 3 maximised.
    if (maximized || (placement && placement->showCmd == 3)) {
        mainFrame_->Maximize();
    }
}

void CCommonApp::startTimers() {
    // The update and clock timers come with the main frame's own work.
}

void CCommonApp::enterFullScreen() {
    if (mainFrame_) {
        mainFrame_->setFullScreen(true);
    }
}

void CCommonApp::hideBars() {
    // The main frame has no bars yet.
}

void CCommonApp::updateMainWindow() {
    if (mainFrame_) {
        mainFrame_->Update();
    }
}

void CCommonApp::raiseMainWindow() {
    if (mainFrame_) {
        mainFrame_->Raise();
        // A desktop may refuse to bring a window to the front, so the user's attention is
        // requested as well.
        mainFrame_->RequestUserAttention();
    }
}

void CCommonApp::swallowSystemKeys() {
    if (mainFrame_) {
        mainFrame_->swallowSystemKeys();
        // Outside its own windows the desktop decides; a kiosk's desktop settings do the rest.
        calls_.addToLog(
            "Common: Alt+F4, Alt+Tab, Alt+Esc, Strg+Esc und die Windows-Tasten sind im Programm gesperrt\r\n");
    }
}

void CCommonApp::dispatch(int32_t command, std::string_view text) {
    // The recording commands belong to the main frame's dispatcher; until it takes them, the
    // request is written to the log.
    calls_.addToLog("callCommon " + std::to_string(command) + " " + std::string(text) + "\r\n");
}

// Returns true when the command was dealt with here and false for any other number, which tells
// the frame that the command is not the application's.
bool CCommonApp::onApplicationCommand(int32_t command) {
    switch (command) {
    case 32801:
        passwordCommands_->onPasswordEnter();
        return true;
    case 32802:
        passwordCommands_->onPasswordReset();
        return true;
    case 32803:
        passwordCommands_->onPasswordChange();
        return true;
    case 57664:
        // The program's own box appears only when the plug-in answers 0; the command counts as
        // handled either way.
        if (piUserAboutbox() == 0) {
            showAbout(false);
        }
        return true;
    default:
        return false;
    }
}
