#include "common/app/start/CCommonApp.h"

#include "common/app/dialogs/CAboutDlg.h"
#include "common/app/dialogs/PasswordDialogs.h"
#include "common/app/dialogs/WxAppDialogs.h"
#include "common/app/frame/CMainFrame.h"
#include "common/app/start/CStartMess.h"
#include "common/app/start/ExitCallback.h"
#include "common/app/start/HostObjects.h"
#include "common/app/start/ProgramHost.h"
#include "common/app/start/ProgramSetupOptions.h"
#include "common/app/start/SystemSetupAccess.h"
#include "common/setup/CSystemSetup.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInStart.h"
#include "platform/Codec.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WxText.h"

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Names the recordings that earlier ends kept unsaved.
constexpr int32_t messageKeptRecordings = 30088;
constexpr int signalPollMs = 200;

// The program as the set-up's connection and value interface see it: the record panel's mode, the
// start mode, the menu texts, and questions and texts in boxes over the main window.
class ProgramCommApplication : public CommApplication {
public:
    ProgramCommApplication(CommonAppState& state, std::function<RecordPanelSeam*()> recordPanel,
                           std::function<void(int32_t)> post)
        : state_(state), recordPanel_(std::move(recordPanel)), post_(std::move(post)) {}

    int recordPanelMode() override {
        RecordPanelSeam* panel = recordPanel_();
        return panel ? panel->getMode() : 0;
    }
    int startMode() override { return static_cast<int>(state_.startMode); }
    std::u16string menuText(std::string_view key) override { return state_.menuTexts->getText(key); }
    bool askYesNo(const std::u16string& caption, const std::u16string& text) override {
        wxMessageDialog box(wxTheApp->GetTopWindow(), platform::toWxString(text), platform::toWxString(caption),
                            wxYES_NO);
        labelAnswerButtons(box, [this](std::string_view key) { return menuText(key); });
        return box.ShowModal() == wxID_YES;
    }
    void showText(const std::u16string& text) override {
        wxMessageBox(platform::toWxString(text), wxEmptyString, wxOK, wxTheApp->GetTopWindow());
    }
    // A worker's message (the receive thread's, a download's) shows once the main thread takes it:
    // the box is a window, and the worker does not wait for the operator.
    void raiseMessage(int32_t number) override {
        if (wxIsMainThread()) {
            piRuntimeMessage(number);
        } else if (wxTheApp) {
            wxTheApp->CallAfter([number] { piRuntimeMessage(number); });
        }
    }
    // Taken up by the main loop once the work under way returned to it, on whatever thread.
    void postMessage(int32_t number) override {
        if (wxTheApp) {
            wxTheApp->CallAfter([number] { piRuntimeMessage(number); });
        } else {
            raiseMessage(number);
        }
    }
    // The file's name fills the message's place for it; a message without one shows its own text.
    void raiseFileMessage(int32_t number, const std::string& path) override {
        if (wxIsMainThread()) {
            piRuntimeMessage(number, path.c_str());
        } else if (wxTheApp) {
            wxTheApp->CallAfter([number, path] { piRuntimeMessage(number, path.c_str()); });
        }
    }
    // Ends the program as its close command does, once the work under way returned to the loop.
    void requestQuit() override { exitCallback(); }

    void postMainWindowMessage(int32_t message) override { post_(message); }

private:
    CommonAppState& state_;
    std::function<RecordPanelSeam*()> recordPanel_;
    std::function<void(int32_t)> post_;
};

} // namespace

CCommonApp::CCommonApp(const CommandLine& commandLine, CommonAppState& state, LibraryStartCalls& calls,
                       SingleInstanceGate& gate)
    : state_(state), calls_(calls), gate_(gate), commandLine_(commandLine),
      start_(commandLine, state, calls, *this, gate),
      messageBox_([this](std::string_view key) { return menuText(key); }), parts_(settingsAccess_, state) {
    calls_.setSystemSetup([this]() -> CSystemSetup* { return systemSetup_.get(); });
}

CCommonApp::~CCommonApp() {
    // The end deleted the set-up already unless the start failed before it; the plug-in asks no
    // more.
    calls_.setSystemSetup({});
    deleteSystemSetup();
}

bool CCommonApp::OnInit() {
    modalDialogs_.Register();
    piSetRuntimeMessageBox(&messageBox_);
    host_ = std::make_unique<ProgramHost>(*this);
    piSetHost(host_.get());
    // A termination signal closes the main window as its close command does, also one that comes
    // while the start still runs: a box of the start (a port that could not be opened, say) is
    // cancelled at once, and the rest is taken once the main loop runs.
    platform::catchTerminationSignals();
    signalTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // A dialog's own loop runs on the stack of the code that opened it, and the main window
        // would destroy it under that code: open dialogs are cancelled first, and the window closes
        // once none is open and the program is back in its main loop. The toolkit's native message
        // boxes run the desktop's loop: they are answered Cancel there.
        if (!platform::terminationRequested()) {
            return;
        }
        // From now on the end asks nothing: a question cancelled below is not asked again. The log
        // says when the program took the signal, after whatever work it was in has been left.
        if (!state_.terminating) {
            calls_.addToLog("Ending on a termination signal\r\n");
        }
        state_.terminating = true;
        if (!cancelModalDialogs() && GetMainLoop() && wxEventLoopBase::GetActive() == GetMainLoop()) {
            signalTimer_.Stop();
            if (wxWindow* top = GetTopWindow()) {
                top->Close();
            } else {
                ExitMainLoop();
            }
        }
    });
    signalTimer_.Start(signalPollMs);
    // Without a main window (the version box) the program ends here.
    if (!start_.initInstance() || !mainFrame_) {
        if (mainFrame_ && state_.terminating) {
            // Its windows and their parts go first, as at any end: they keep the run's settings,
            // which the exit work then ends.
            mainFrame_->Close(true);
        }
        OnExit();
        return false;
    }
    return true;
}

// The code is kept before the queued close runs, both on the main thread.
void CCommonApp::quitProgram(int exitCode) {
    CallAfter([this, exitCode] { quitCode_ = exitCode; });
    exitCallback();
}

void CCommonApp::placePrintPreview(const platform::Rect& place) {
    if (appCommands_) {
        appCommands_->placePrintPreview(place);
    }
}

bool CCommonApp::controllerOnline() {
    return systemSetup_ && systemSetup_->isOnline() != 0;
}

void CCommonApp::handleProgressAhead() {
    if (messages_) {
        messages_->handleProgressAhead();
    }
}

bool CCommonApp::cancelModalDialogs() {
    // Only the innermost: ending a dialog quits the innermost loop, so an outer dialog ended while
    // an inner one runs would leave the inner one open and the outer one never returning. The
    // next poll ends the next one out.
    if (!modalDialogs_.open.empty()) {
        platform::endModalDialog(*modalDialogs_.open.back());
    }
    return !modalDialogs_.open.empty();
}

int CCommonApp::OnExit() {
    if (!exitDone_) {
        exitDone_ = true;
        // The application goes after its end: a hand-over that came now would reach no one.
        gate_.instance().stopListening();
        ui_.close();
        if (dispatcher_) {
            // The plug-in and the simulation library keep the dispatcher: they get the logging one
            // back before it goes.
            calls_.setDispatcher(nullptr);
            calls_.setQLCallCommon();
        }
        // The end's own questions (the force mode) give way to a termination signal too.
        exitCode_ = start_.exitInstance();
        signalTimer_.Stop();
        if (quitCode_) {
            exitCode_ = *quitCode_;
        }
        piSetHost(nullptr);
        piSetRuntimeMessageBox(nullptr);
    }
    return exitCode_;
}

std::optional<std::pair<int, int>> CCommonApp::desktopSize() {
    if (wxDisplay::GetCount() == 0) {
        return std::nullopt;
    }
    const wxRect area = wxDisplay(0u).GetGeometry();
    return std::pair<int, int>{area.GetWidth(), area.GetHeight()};
}

void CCommonApp::showMessageWindow(bool end, std::u16string_view text, std::u16string_view title, bool visible) {
    CStartMess*& window = end ? endMessage_ : startMessage_;
    if (!window) {
        window = new CStartMess(std::u16string(text), std::u16string(title), piGetIconPath());
    }
    window->Show(visible);
    if (visible) {
        window->Update();
    }
}

void CCommonApp::destroyMessageWindow(bool end) {
    CStartMess*& window = end ? endMessage_ : startMessage_;
    if (window) {
        window->Destroy();
        window = nullptr;
    }
}

void CCommonApp::showAbout(bool versionOnly) {
    const std::string name = calls_.softName(1);
    std::u16string caption = state_.menuTexts->getText("ueber") + u" " + platform::windows1252ToUtf16(name);
    CAboutDlg box(mainFrame_, versionOnly, caption, name, calls_.softName(2), piGetIconPath());
    box.ShowModal();
}

void CCommonApp::showVersionBox() {
    showAbout(true);
}

bool CCommonApp::createMainFrame() {
    mainFrame_ = new CMainFrame(*this);
    SetTopWindow(mainFrame_);
    // The run ends with its main window, whatever other top-level window is left (one hidden or
    // never destroyed would keep the main loop, and the one-instance lock, for good).
    mainFrame_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == mainFrame_) {
            mainFrame_ = nullptr;
            ExitMainLoop();
        }
    });
    createFrameWork();
    if (gate_.instance().role() == SingleInstance::Role::First) {
        const std::string error = gate_.instance().listen(*this);
        if (!error.empty()) {
            calls_.addToLog("Common: no hand-over from other starts: " + error + "\r\n");
        }
    }
    passwordDialogs_ = std::make_unique<WxPasswordDialogs>(mainFrame_, *state_.menuTexts);
    passwordCommands_ =
        std::make_unique<PasswordCommands>(state_.passwordList, settingsAccess_, *passwordDialogs_, calls_);
    return true;
}

// The listener's thread only queues the hand-over for the UI thread, which takes it once the start
// has run.
void CCommonApp::argumentsHandedOver(std::vector<std::string> arguments) {
    CallAfter([this, arguments = std::move(arguments)] { start_.openRecordingFromCommandLine(arguments); });
}

void CCommonApp::outsideMessageArrived(outside::Message message) {
    CallAfter([this, message = std::move(message)] { onOutsideMessage(message); });
}

std::unique_ptr<CCreateView> CCommonApp::makeViewCreator() {
    return std::make_unique<HostViewCreator>([this](const std::u16string& title) -> CCustomView* {
        return mainFrame_ ? mainFrame_->createChildView(title) : nullptr;
    });
}

void CCommonApp::setMainTitle(std::u16string_view title) {
    if (mainFrame_) {
        mainFrame_->SetTitle(platform::toWxString(title));
    }
}

void CCommonApp::createPanels(StartMode mode) {
    if (!controller_ || !mainFrame_) {
        return;
    }
    controller_->createPanels(parts_, mainFrame_);
    mainFrame_->setDialogButtons(controller_->dialogButtonsShown(), mode == StartMode::Visualize);
}

void CCommonApp::relabelMenu() {
    if (!mainFrame_) {
        return;
    }
    const std::string disabled = piGetDisabledMenuItems();
    const std::u16string name = platform::windows1252ToUtf16(calls_.softName(1));
    const auto textOf = [this](std::string_view key) { return state_.menuTexts->getText(key); };
    state_.menus.relabelMenu(mainFrame_->childMenu(), disabled, textOf, name);
    state_.menus.relabelMenu(mainFrame_->mainMenu(), disabled, textOf, name);
    removeModeItems(mainFrame_->childMenu(), state_.startMode);
    removeModeItems(mainFrame_->mainMenu(), state_.startMode);
    mainFrame_->showMenus();
    mainFrame_->setToolTips();
    mainFrame_->setBarTexts();
    if (modeKey(state_.startMode)) {
        setMainTitle(mainWindowTitle(calls_.softName(2), state_.startMode, *state_.menuTexts));
    }
}

void CCommonApp::showMainWindow(bool maximized, const std::optional<WindowPlacement>& placement) {
    if (!mainFrame_) {
        return;
    }
    if (placement) {
        // A placement holds the window's outer rectangle, as the close saves it.
        mainFrame_->placeOuter(wxRect(placement->normalLeft, placement->normalTop,
                                      placement->normalRight - placement->normalLeft,
                                      placement->normalBottom - placement->normalTop));
    }
    mainFrame_->Show();
    // The Windows show commands of a stored placement: 3 maximised.
    if (maximized || (placement && placement->showCmd == 3)) {
        mainFrame_->Maximize();
    }
}

void CCommonApp::startTimers() {
    if (mainFrame_) {
        mainFrame_->startTimers(frameCalls_.getStimulationRate());
    }
}

void CCommonApp::enterFullScreen() {
    if (mainFrame_) {
        mainFrame_->setFullScreen(true);
    }
}

void CCommonApp::hideBars() {
    if (mainFrame_) {
        mainFrame_->hideBars();
    }
}

void CCommonApp::updateMainWindow() {
    if (mainFrame_) {
        mainFrame_->Update();
    }
}

void CCommonApp::raiseMainWindow() {
    // Raised only: the toolkit's request for attention yields to its pending events, and a timer
    // tick that opened a box inside that yield left a box that took no input.
    if (mainFrame_) {
        mainFrame_->Raise();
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
    if (!dispatcher_) {
        return;
    }
    std::vector<char> argument(text.begin(), text.end());
    argument.push_back('\0');
    dispatcher_->call(static_cast<int16_t>(command), argument.data());
}

void CCommonApp::openTemporaryRecording() {
    if (document_) {
        document_->openTemporaryRecording();
    }
}

wxWindow* CCommonApp::protocolSelectionOwner() {
    return mainFrame_;
}

void CCommonApp::createSystemSetup(bool simulated, const std::string& connectionLibraryName) {
    setupApplication_ = std::make_shared<ProgramCommApplication>(
        state_, [this] { return controller_ ? controller_->recordPanel() : nullptr; },
        [this](int32_t message) {
            if (messages_) {
                messages_->post(FrameMessage{message, 0, {}});
            }
        });
    ProgramSetupWindows windows;
    windows.messages = messages_.get();
    windows.owner = this;
    windows.openResult = document_ ? &document_->openResult : nullptr;
    SystemSetupOptions options = programSetupOptions(state_, setupApplication_, windows);
    // The dispatcher reads the stage on the simulation library's thread: the set-up counts into a
    // local and the shared count grows once the set-up is whole.
    int32_t stage = 0;
    options.shared.startupStage = &stage;
    systemSetup_ = std::make_unique<SystemSetup>(simulated, connectionLibraryName, std::move(options));
    state_.startupStage += stage;
    systemSetup_->setMainFrame(mainFrame_);
    setupAccess_ = std::make_unique<SystemSetupAccess>(*systemSetup_);
    setSystemSetup(setupAccess_.get());
}

void CCommonApp::setNoValueMarkers() {
    if (systemSetup_) {
        systemSetup_->setNovalMarkers();
    }
}

void CCommonApp::fillNoValues() {
    if (systemSetup_) {
        systemSetup_->getEngine()->fillNoValues();
    }
}

void CCommonApp::leaveForceModeOnController() {
    ::leaveForceModeOnController(systemSetup_ ? systemSetup_->getConnection() : nullptr);
}

void CCommonApp::deleteSystemSetup() {
    if (!systemSetup_) {
        return;
    }
    setSystemSetup(nullptr);
    setupAccess_.reset();
    systemSetup_.reset();
    setupApplication_.reset();
}

void CCommonApp::nameKeptRecordings() {
    if (!systemSetup_) {
        return;
    }
    std::string names;
    for (const std::filesystem::path& index : systemSetup_->keptRecordings()) {
        frameCalls_.writeToLogFile("A recording not saved at an earlier end is kept in \"" + index.string() + "\"\r\n");
        names += (names.empty() ? "" : "\n") + platform::utf8ToWindows1252(index.string());
    }
    // A notice: the start goes on while it stands, and it leaves the files where they are.
    if (!names.empty()) {
        frameCalls_.runtimeNotice(messageKeptRecordings, names);
    }
}

void CCommonApp::setSystemSetup(SetupSeam* setup) {
    setup_ = setup;
    if (controller_) {
        controller_->setSystemSetup(setup);
    }
}

void CCommonApp::onOutsideMessage(const outside::Message& message) {
    if (!controller_) {
        return;
    }
    switch (message.type) {
    case outside::nextStep:
        controller_->onMessage({frame_message::nextStep, message.steps, {}});
        return;
    case outside::stepData:
        controller_->onMessage({frame_message::stepData, 0, {}});
        return;
    case outside::measurementRecord:
        controller_->onMessage({frame_message::measurementRecord, 0, {}});
        return;
    case outside::sequenceFile: {
        // Only an existing regular file becomes the stimulation sequence.
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::path(message.path), error)) {
            frameCalls_.openSequence(platform::utf8ToUtf16(message.path));
        }
        return;
    }
    default:
        return;
    }
}

void CCommonApp::createFrameWork() {
    messages_ = std::make_unique<WxFrameMessages>(ui_, [this](const FrameMessage& message) {
        if (controller_) {
            controller_->onMessage(message);
        }
    });
    appDialogs_ = std::make_unique<WxAppDialogs>(*this, frameCalls_, parts_);
    controller_ =
        std::make_unique<MainFrameController>(frameCalls_, settingsAccess_, state_, *mainFrame_, *messages_, *this);
    // The document reaches the set-up and the record panel through the frame that holds them.
    document_ = std::make_unique<RecordingDocument>(frameCalls_, settingsAccess_, state_, *appDialogs_, *controller_,
                                                    FDgetProjectFolder().string() + "/");
    appCommands_ = std::make_unique<AppCommands>(frameCalls_, settingsAccess_, state_, *appDialogs_, *document_, parts_,
                                                 *controller_);
    dispatcher_ = std::make_unique<CommandDispatcher>(frameCalls_, state_, commandLine_.has("/PCAPPL"), ui_, *messages_,
                                                      *document_, *this);
    calls_.setDispatcher(dispatcher_.get());
    mainFrame_->setController(controller_.get());
    controller_->frameCreated();
    if (setup_) {
        controller_->setSystemSetup(setup_);
    }
}

int CCommonApp::querySaveRecording() {
    return document_->querySaveRecording();
}

void CCommonApp::keepUnsavedRecording() {
    document_->keepUnsavedRecords();
}

int32_t CCommonApp::dispatchCommand(int16_t command, const std::string& argument) {
    std::vector<char> buffer(argument.begin(), argument.end());
    buffer.push_back('\0');
    return dispatcher_ ? dispatcher_->call(command, buffer.data()) : 0;
}

void CCommonApp::frameClosing() {
    ui_.close();
    // The frame's windows go now; the set-up answers the panel mode without them.
    if (systemSetup_) {
        systemSetup_->setMainFrame(nullptr);
    }
}

void CCommonApp::postClose() {
    ui_.post([this] {
        if (wxWindow* top = GetTopWindow()) {
            top->Close();
        }
    });
}

void CCommonApp::pause(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string CCommonApp::startProgram(const std::vector<std::string>& words) {
    return platform::startDetached(words.front(), std::vector<std::string>(words.begin() + 1, words.end()));
}

void CCommonApp::messageBox(const std::u16string& text) {
    wxMessageBox(platform::toWxString(text), wxEmptyString, wxOK, mainFrame_);
}

bool CCommonApp::mayRun(std::string_view accessId) {
    return mayRunCommand(accessId, calls_);
}

std::optional<CommandState> CCommonApp::applicationCommandState(int32_t command) {
    return appCommands_ ? appCommands_->commandState(command) : std::nullopt;
}

std::u16string CCommonApp::menuText(std::string_view key) {
    return state_.menuTexts->getText(key);
}

wxWindow* CCommonApp::dialogParent() {
    return mainFrame_;
}

bool CCommonApp::runApplicationCommand(int32_t command) {
    if (appCommands_ && appCommands_->runCommand(command)) {
        return true;
    }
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
        if (piUserAboutbox() == 0) {
            showAbout(false);
        }
        return true;
    default:
        return false;
    }
}
