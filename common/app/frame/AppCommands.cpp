#include "common/app/frame/AppCommands.h"

#include "common/app/frame/MainFrameController.h"
#include "common/app/state/SmallDialogTexts.h"
#include "interfaces/PlugInHost.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Paths.h"

#include <filesystem>

namespace {

constexpr int yes = 6;
constexpr int no = 7;
// Yes, No and Cancel, topmost.
constexpr int32_t yesNoCancel = 0x40003;
// The same with No as the default: a stray Return must not replace a recording's files.
constexpr int32_t overwriteStyle = yesNoCancel | 0x100;
constexpr int32_t questionOverwrite = 30062;
constexpr std::string_view noHelpFile = "KEIN_EINTRAG";
constexpr std::size_t maxTitleLength = 120;
constexpr std::string_view recordingExtension = ".qlf";

bool fileExists(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(name, error);
}

// A file that exists but must not be written: its owner's write right is taken away, as the
// read-only mark of a file is kept here.
bool isReadOnlyFile(const std::string& name) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    return !error && std::filesystem::is_regular_file(status) &&
           (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

// The folder of a file name up to and including its last separator.
std::string folderWithSeparator(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

} // namespace

SimClock simClockOf(const SimClockValue& value) {
    SimClock clock;
    clock.setDate({value.year, value.month, value.day});
    clock.setTime({value.hour, value.minute, value.second});
    return clock;
}

RecordingDocument::RecordingDocument(FrameCalls& calls, SettingsAccess& settings, CommonAppState& state,
                                     AppDialogs& dialogs, FrameHoldings& frame, std::string projectFolder)
    : calls_(calls), settings_(settings), state_(state), dialogs_(dialogs), frame_(frame),
      projectFolder_(std::move(projectFolder)) {}

bool RecordingDocument::isTemporary() const {
    return state_.recordingName == state_.temporaryRecordingBase + ".qlf";
}

void RecordingDocument::makeTemporaryCurrent() {
    state_.recordingName = state_.temporaryRecordingBase + ".qlf";
    applyRecordingName();
}

void RecordingDocument::setNotModified() {
    if (SetupSeam* setup = frame_.systemSetup()) {
        setup->setRecordingModified(false);
    }
}

std::string RecordingDocument::lastFolder() {
    return settings_.read("General", "PATH", projectFolder_);
}

int RecordingDocument::askSaveRecording() {
    return calls_.runtimeQuestion(30018, yesNoCancel);
}

bool RecordingDocument::hasRecordedData() {
    RecordPanelSeam* panel = frame_.recordPanel();
    return panel && panel->getCurrentRecordNumber() > 0;
}

bool RecordingDocument::isRecordingModified() {
    SetupSeam* setup = frame_.systemSetup();
    return setup && setup->isRecordingModified();
}

bool RecordingDocument::holdsUnsavedRecords() {
    return hasRecordedData() && (isTemporary() || isRecordingModified());
}

int RecordingDocument::querySaveRecording() {
    if (!holdsUnsavedRecords()) {
        return 1;
    }
    const int answer = askSaveRecording();
    // Only Yes and No are answers: a question raised while another box stands answers 0 at once,
    // and nobody has agreed to lose the records then.
    if (answer != yes && answer != no) {
        return 2;
    }
    if (answer == yes) {
        if (isTemporary()) {
            return saveRecordingAs() == 2 ? 2 : 1;
        }
        // A save that wrote nothing (refused, cancelled or failed) keeps the records to be asked
        // about again rather than let the command drop them.
        return saveRecording() == 1 ? 1 : 2;
    }
    return 1;
}

void RecordingDocument::keepUnsavedRecords() {
    SetupSeam* setup = frame_.systemSetup();
    if (setup && holdsUnsavedRecords()) {
        setup->keepTemporaryRecording();
    }
}

int RecordingDocument::chooseRecordingFile(bool save) {
    std::u16string title =
        state_.menuTexts ? state_.menuTexts->getText(save ? "ReportSpeichern" : "ReportLaden") : std::u16string();
    title = title.substr(0, maxTitleLength);
    const auto ask = [&]() -> std::optional<std::string> {
        std::optional<std::string> chosen = dialogs_.chooseRecordingFile(save, title, lastFolder());
        // A name typed without extension is saved as a recording's index file, as the CSV export
        // adds its own: without ".qlf" no file dialog would list it again.
        if (chosen && save && !std::filesystem::path(*chosen).has_extension()) {
            *chosen += recordingExtension;
        }
        return chosen;
    };
    std::string name;
    if (presetRecordingName.empty()) {
        std::optional<std::string> chosen = ask();
        if (!chosen) {
            return 2;
        }
        name = *chosen;
    } else if (presetRecordingName == noFileName) {
        return 2;
    } else {
        name = presetRecordingName;
    }
    if (save) {
        bool confirmed = false;
        while (fileExists(name) && !confirmed) {
            // A read-only file is refused before anything is asked or written; the dialog comes
            // again for another name.
            if (isReadOnlyFile(name)) {
                const std::u16string note =
                    state_.menuTexts ? state_.menuTexts->getText("DateiSchreibgeschuetzt") : std::u16string();
                dialogs_.showNote(title, platform::utf8ToUtf16(name) + u"\n" + note);
                std::optional<std::string> chosen = ask();
                if (!chosen) {
                    return 2;
                }
                name = *chosen;
                continue;
            }
            const int answer = calls_.runtimeQuestion(questionOverwrite, overwriteStyle);
            // No answer (another box stands) cancels as Cancel does, rather than asking again.
            if (answer != yes && answer != no) {
                return 2;
            }
            if (answer == yes) {
                confirmed = true;
            } else {
                std::optional<std::string> chosen = ask();
                if (!chosen) {
                    return 2;
                }
                name = *chosen;
            }
        }
    }
    state_.recordingName = name;
    // The operator chose these files to be written (and agreed to replace them where they exist).
    mayWriteNamedFiles_ = save;
    settings_.write("General", "PATH", folderWithSeparator(name));
    return 1;
}

void RecordingDocument::applyRecordingName() {
    SetupSeam* setup = frame_.systemSetup();
    if (!setup) {
        return;
    }
    if (!isTemporary()) {
        openResult = setup->openRecording(state_.recordingName);
    } else {
        setup->returnToTemporaryRecording();
    }
}

int RecordingDocument::writeRecording() {
    if (isTemporary()) {
        return 2;
    }
    SetupSeam* setup = frame_.systemSetup();
    if (!setup) {
        return 2;
    }
    return setup->saveRecording(state_.recordingName) < 0 ? 2 : 1;
}

void RecordingDocument::openTemporaryRecording() {
    // Only a save or a No lets the records go: after Cancel, or a question nobody answered, a named
    // recording's changes stay marked, so that the next New, Open or end asks about them again.
    if (querySaveRecording() == 1) {
        makeTemporaryCurrent();
        calls_.setInitialZoom();
        setNotModified();
    }
    RecordPanelSeam* panel = frame_.recordPanel();
    SetupSeam* setup = frame_.systemSetup();
    CConnection* connection = setup ? setup->connection() : nullptr;
    if (panel && (panel->getMode() == 1 || panel->getMode() == 2) && panel->receiveState() == 2 && connection &&
        connection->getOnlineState() == 1) {
        panel->startBurst();
    }
}

void RecordingDocument::openRecording() {
    if (openDepth_ > 0) {
        calls_.runtimeMessage(30052, {});
        return;
    }
    ++openDepth_;
    if (querySaveRecording() == 1 && chooseRecordingFile(false) == 1) {
        calls_.openGrSurface();
        applyRecordingName();
        calls_.clearModul();
        calls_.setVMNumUpdateall(true);
        setNotModified();
    }
    --openDepth_;
}

void RecordingDocument::closeRecording() {
    if (presetRecordingName == noFileName || querySaveRecording() == 1) {
        makeTemporaryCurrent();
        setNotModified();
    }
}

int RecordingDocument::saveRecording() {
    if (isTemporary()) {
        return chooseRecordingFile(true) == 1 ? writeRecording() : 2;
    }
    if (!mayWriteNamedFiles_) {
        // A recording the operator opened to look at is an archive: records added to it (Rec after
        // Live) go into its files only when the operator says so. No saves under another name.
        const int answer = calls_.runtimeQuestion(questionOverwrite, overwriteStyle);
        if (answer == no) {
            return saveRecordingAs();
        }
        if (answer != yes) {
            return 2;
        }
        mayWriteNamedFiles_ = true;
    }
    return writeRecording();
}

int RecordingDocument::saveRecordingAs() {
    if (chooseRecordingFile(true) != 1) {
        return 2;
    }
    return writeRecording();
}

AppCommands::AppCommands(FrameCalls& calls, SettingsAccess& settings, CommonAppState& state, AppDialogs& dialogs,
                         RecordingDocument& document, FramePartMaker& parts, MainFrameController& frame)
    : calls_(calls), settings_(settings), state_(state), dialogs_(dialogs), document_(document), parts_(parts),
      frame_(frame) {}

std::u16string AppCommands::menuText(std::string_view key) const {
    return state_.menuTexts ? state_.menuTexts->getText(key) : std::u16string();
}

bool AppCommands::runCommand(int32_t command) {
    switch (command) {
    case 57600:
        document_.openTemporaryRecording();
        return true;
    case 57601:
        document_.openRecording();
        return true;
    case 57603:
        document_.saveRecording();
        return true;
    case 57604:
        document_.saveRecordingAs();
        return true;
    case 184:
        document_.closeRecording();
        return true;
    case 32788:
    case 57607:
        print();
        return true;
    case 57609:
        printPreview();
        return true;
    case 32775:
        modem();
        return true;
    case 32794:
        selectPort();
        return true;
    case 186:
        rates();
        return true;
    case 108:
        systemTime();
        return true;
    case 32845:
        if (frame_.dataExport()) {
            frame_.dataExport()->showWindow();
        }
        return true;
    case 32846:
        if (frame_.eventNotifier()) {
            frame_.eventNotifier()->showWindow();
        }
        return true;
    case 32847:
        openSequence();
        return true;
    case 189:
        help();
        return true;
    case 32817:
        selectLanguage();
        return true;
    case 32790:
    case 32800:
        return true;
    default:
        return false;
    }
}

std::optional<CommandState> AppCommands::commandState(int32_t command) {
    RecordPanelSeam* panel = frame_.recordPanel();
    const StartMode mode = state_.startMode;
    switch (command) {
    case 57600:
        // With the live recording current and empty, and no burst to start again, New would change
        // nothing: the operator sees it greyed rather than a command that does nothing.
        return CommandState{panel && panel->getMode() != 2 &&
                                (document_.hasRecordedData() || !document_.isTemporary() || panel->receiveState() == 2),
                            false};
    case 184:
        // Close goes back to the live recording: with that one current there is nothing to close.
        return CommandState{!document_.isTemporary(), false};
    case 57601:
        return CommandState{!(panel && panel->getMode() == 1), false};
    case 57603:
        return CommandState{document_.isRecordingModified(), false};
    case 57604:
        return CommandState{document_.hasRecordedData(), false};
    case 32794:
        return CommandState{mode != StartMode::Simulate && mode != StartMode::PcApplication, false};
    case 186:
    case 108:
    case 32847:
        return CommandState{true, false};
    case 189: {
        const bool helpFile = settings_.read("General", "HELPFILE", noHelpFile) != noHelpFile;
        return CommandState{helpFile, false, helpFile ? std::u16string() : menuText("HilfeOhneDatei")};
    }
    default:
        return std::nullopt;
    }
}

void AppCommands::print() {
    if (!calls_.isSurfacePrintSelected()) {
        calls_.runtimeMessage(30008, {});
        return;
    }
    // Printed into a file, the page is the document "Output" of the project.
    const AppDialogs::PrintOutcome outcome =
        dialogs_.printPage([this](platform::Dc& dc) { calls_.print(dc); },
                           std::filesystem::path(document_.projectFolder()) / "Output.pdf");
    if (outcome == AppDialogs::PrintOutcome::NoPrinter) {
        calls_.runtimeMessage(10006, {});
    }
    // An open preview shows the page on the paper the print was set up for.
    if (preview_) {
        preview_->showSheet(dialogs_.printSheet());
    }
}

void AppCommands::printPreview() {
    if (!calls_.isSurfacePrintSelected()) {
        calls_.runtimeMessage(30010, {});
        return;
    }
    if (!preview_) {
        preview_ = parts_.makePrintPreview();
    }
    if (preview_) {
        // A window title shows no access-key marks.
        preview_->open(withoutAccessMarks(menuText("Druckvorschau")), dialogs_.printSheet());
    }
}

void AppCommands::placePrintPreview(const platform::Rect& place) {
    if (preview_) {
        preview_->place(place);
    }
}

void AppCommands::modem() {
    SetupSeam* setup = frame_.systemSetup();
    CConnection* connection = setup ? setup->connection() : nullptr;
    if (!connection || connection->getKind() != "DLLCONNECTION") {
        // The modem sits on the connection library's port; the item stays enabled, so the operator
        // learns why nothing opens.
        dialogs_.showNote(withoutAccessMarks(menuText("Modem")), menuText("ModemOhneBibliothek"));
        return;
    }
    std::unique_ptr<ModemSeam> dialog = parts_.makeModem(nullptr);
    if (!dialog) {
        return;
    }
    ModemRequest request;
    request.connectionLibraryName = state_.connectionLibraryName;
    request.language = calls_.getLanguage();
    request.port = std::atoi(settings_.read("General", "PORT", "0").c_str()) + 1;
    request.baudrate = calls_.getBaudrate();
    request.portHandle = connection->getComHandle();
    request.callNumber = platform::windows1252ToUtf16(settings_.read("Modem", "CallNum", "p2"));
    request.name = platform::windows1252ToUtf16(settings_.read("Modem", "Name", "Modem"));
    request.callbackNumber = platform::windows1252ToUtf16(settings_.read("Modem", "CallbackNum", "p3"));
    dialogs_.setWaitCursor(true);
    connection->lock();
    platform::sleepMs(10);
    dialogs_.setWaitCursor(false);
    const ModemRequest result = dialog->run(request);
    settings_.write("Modem", "CallNum", platform::utf16ToWindows1252(result.callNumber));
    settings_.write("Modem", "Name", platform::utf16ToWindows1252(result.name));
    settings_.write("Modem", "CallbackNum", platform::utf16ToWindows1252(result.callbackNumber));
    connection->unlock();
}

void AppCommands::selectPort() {
    if (calls_.isCommunikationsDllUsed()) {
        SetupSeam* setup = frame_.systemSetup();
        if (CConnection* connection = setup ? setup->connection() : nullptr) {
            connection->configure(state_.connectionLibraryName);
        }
        return;
    }
    const int current = std::atoi(settings_.read("General", "PORT", "0").c_str());
    if (const std::optional<int> chosen = dialogs_.choosePort(current)) {
        calls_.runtimeMessage(30011, {});
        settings_.write("General", "PORT", std::to_string(*chosen));
    }
}

void AppCommands::rates() {
    if (const std::optional<Rates> edited = dialogs_.editRates(calls_.getRates())) {
        calls_.setRates(*edited);
    }
}

void AppCommands::systemTime() {
    if (const std::optional<SimClockValue> value = dialogs_.askSimClock()) {
        calls_.applySimClock(simClockOf(*value));
    }
}

void AppCommands::openSequence() {
    const std::optional<std::string> file = dialogs_.chooseSequenceFile(menuText("OpenSequence"), document_.lastFolder());
    if (!file) {
        return;
    }
    std::string folder = folderWithSeparator(*file);
    if (!folder.empty()) {
        folder.pop_back();
    }
    settings_.write("General", "PATH", folder);
    calls_.openSequence(platform::utf8ToUtf16(*file));
}

void AppCommands::help() {
    const std::string file = settings_.read("General", "HELPFILE", noHelpFile);
    if (file == noHelpFile) {
        return;
    }
    // Projects made on Windows name the file with backslashes and in any letter case.
    const platform::ResolvedPath help = platform::resolveIn(document_.projectFolder(), file, false);
    if (help.path.empty() || !dialogs_.openDocument(help.path.string()).empty()) {
        calls_.runtimeMessage(10001, file);
    }
}

void AppCommands::selectLanguage() {
    std::u16string names;
    const int16_t current = calls_.languageNames(names);
    const std::optional<std::u16string> chosen = dialogs_.chooseLanguage(names, current);
    if (chosen) {
        // The same switch as the dispatcher's language command.
        frame_.onMessage({1036, 0, platform::utf16ToWindows1252(*chosen)});
    }
}

void removeModeItems(Menu& menu, StartMode mode) {
    if (mode != StartMode::Simulate && mode != StartMode::PcApplication) {
        for (TopMenu& top : menu.tops) {
            for (std::size_t i = 0; i < top.items.size(); ++i) {
                if (top.items[i].command == 108) {
                    const bool separatorBefore = i > 0 && top.items[i - 1].command == 0;
                    top.items.erase(top.items.begin() + static_cast<std::ptrdiff_t>(i));
                    if (separatorBefore) {
                        top.items.erase(top.items.begin() + static_cast<std::ptrdiff_t>(i - 1));
                    }
                    break;
                }
            }
        }
    }
    if (mode != StartMode::Simulate) {
        menu.removeCommand(32847);
    }
}
