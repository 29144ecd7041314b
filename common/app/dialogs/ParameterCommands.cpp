#include "common/app/dialogs/ParameterCommands.h"

#include "common/app/state/SmallDialogTexts.h"
#include "common/link/CSerialConnection.h"
#include "common/values/CCommInterface.h"
#include "platform/Codec.h"
#include "platform/Paths.h"

namespace {

constexpr int32_t commandFromController = 32812;
constexpr int32_t commandToController = 32813;
constexpr int32_t commandLoad = 32814;
constexpr int32_t commandSave = 32815;
constexpr int32_t commandCsv = 32822;

constexpr int32_t messageUploadLevel = 30050;
constexpr int32_t messageDownloadLevel = 30049;
// "No connection to the controller: the object cannot be operated."
constexpr int32_t messageNotOnline = 30034;
// The word after a parameter send: acknowledged; cut short and the controller's set fetched again;
// cut short and nothing fetched.
constexpr int32_t messageSent = 30072;
constexpr int32_t messageSendCutShortFetched = 30073;
constexpr int32_t messageSendCutShortNotFetched = 30074;
// The set was refused before any piece went out: its length does not fit the project's parameters.
constexpr int32_t messageSendRefused = 30075;
// Nothing to send: the parameters were neither fetched nor loaded.
constexpr int32_t messageNothingToSend = 30079;
constexpr int16_t noLevel = -1;
// The file name the load dialog is given is cut to this many characters.
constexpr std::size_t maxFileName = 500;
constexpr std::string_view otherSystemRoot = "C:\\";

const char* accessIdOf(int32_t command) {
    switch (command) {
    case commandFromController:
        return "C1";
    case commandToController:
        return "C2";
    case commandLoad:
        return "C3";
    case commandSave:
        return "C4";
    default:
        return "C5";
    }
}

} // namespace

ParameterCommands::ParameterCommands(ParameterCommandCalls& calls, SettingsAccess& settings,
                                     ParameterFileDialogs& dialogs, ParameterSetup& setup,
                                     std::filesystem::path projectFolder)
    : calls_(calls), settings_(settings), dialogs_(dialogs), setup_(setup), projectFolder_(std::move(projectFolder)) {}

bool ParameterCommands::handles(int32_t command) {
    return command == commandFromController || command == commandToController || command == commandLoad ||
           command == commandSave || command == commandCsv;
}

bool ParameterCommands::isEnabled(int32_t command, bool burstActive) {
    return handles(command) && !burstActive;
}

bool ParameterCommands::mayRun(int32_t command) {
    const char* accessId = accessIdOf(command);
    if (!mayRunCommand(accessId, calls_)) {
        return false;
    }
    if (calls_.pwdLevelOfMenuItem(accessId) != noLevel) {
        return true;
    }
    if (command == commandFromController && calls_.testPwdLevel(calls_.parUploadPwdLevel()) == 0) {
        calls_.runtimeMessage(messageUploadLevel);
        return false;
    }
    if (command == commandToController && calls_.testPwdLevel(calls_.parDownloadPwdLevel()) == 0) {
        calls_.runtimeMessage(messageDownloadLevel);
        return false;
    }
    return true;
}

bool ParameterCommands::run(int32_t command) {
    if (!handles(command)) {
        return false;
    }
    if (!mayRun(command)) {
        return true;
    }
    CCommInterface* comm = setup_.commInterface();
    switch (command) {
    case commandFromController:
        if (!isOnline(comm) || comm->readParametersFromCtr() != 0) {
            calls_.runtimeMessage(messageNotOnline);
        }
        break;
    case commandToController:
        sendToController(comm);
        break;
    case commandLoad:
        load(comm);
        break;
    case commandSave:
        if (comm) {
            comm->saveParameters(setup_.parameterLength());
        }
        break;
    default:
        exportCsv();
        break;
    }
    return true;
}

bool ParameterCommands::isOnline(CCommInterface* comm) {
    // Without a controller that answers nothing moves; the operator must not take the images
    // for the controller's.
    CConnection* connection = comm ? comm->connection() : nullptr;
    return connection && connection->getOnlineState() != 0;
}

void ParameterCommands::sendToController(CCommInterface* comm) {
    if (!isOnline(comm)) {
        calls_.runtimeMessage(messageNotOnline);
        return;
    }
    const int32_t result = comm->writeParametersToCtr();
    if (result == 0) {
        calls_.runtimeMessage(messageSent);
        return;
    }
    if (result == CCommInterface::nothingToSend) {
        calls_.runtimeMessage(messageNothingToSend);
        return;
    }
    // Refused, or offline meanwhile: nothing went out, and the controller keeps its set.
    if (result == CSerialConnection::negativeLength || result == CSerialConnection::lengthBeyondProject) {
        calls_.runtimeMessage(messageSendRefused);
        return;
    }
    if (result == -1) {
        calls_.runtimeMessage(messageNotOnline);
        return;
    }
    // Pieces went out but not every one was acknowledged: the controller may hold all, some or
    // none of the set, so "no connection" would tell the operator nothing went. What it holds is
    // fetched and shown, or the operator learns that it could not be.
    calls_.runtimeMessage(comm->readParametersFromCtr() == 0 ? messageSendCutShortFetched
                                                             : messageSendCutShortNotFetched);
}

std::filesystem::path ParameterCommands::localPath(const std::string& stored) const {
    if (stored.starts_with(otherSystemRoot)) {
        return projectFolder_ / platform::toOsPath(stored.substr(otherSystemRoot.size()));
    }
    return platform::toOsPath(stored);
}

void ParameterCommands::remember(std::string_view key, const std::filesystem::path& file) {
    settings_.write("General", "PATH", platform::utf8ToWindows1252(file.parent_path().string()));
    settings_.write("General", key, platform::utf8ToWindows1252(file.string()));
}

void ParameterCommands::load(CCommInterface* comm) {
    ParameterFileRequest request;
    request.title = platform::windows1252ToUtf16(calls_.visText(32));
    request.filter = fileFilter([this](std::string_view key) { return calls_.menuText(key); },
                                {{"", u"Parameter (*.xml;*.par)", u"*.xml;*.par"}, allFilesFilter});
    request.folder = localPath(settings_.read("General", "PATH", "C:\\"));
    std::string file = localPath(settings_.read("General", "PARFILE", "C:\\parameter.xml")).string();
    if (file.size() > maxFileName) {
        file.resize(maxFileName);
    }
    request.fileName = file;
    const std::optional<std::filesystem::path> chosen = dialogs_.chooseFileToOpen(request);
    if (!chosen) {
        return;
    }
    if (comm) {
        const std::string path = platform::utf8ToWindows1252(chosen->string());
        comm->loadParameterFile(path.c_str(), setup_.parameterLength());
    }
    remember("PARFILE", *chosen);
}

void ParameterCommands::exportCsv() {
    ParameterFileRequest request;
    request.title = calls_.menuText("ParASCIIsave");
    request.filter = fileFilter([this](std::string_view key) { return calls_.menuText(key); },
                                {{"", u"Parameter (*.csv)", u"*.csv"}, allFilesFilter});
    request.folder = localPath(settings_.read("General", "PATH", "C:\\"));
    request.fileName = localPath(settings_.read("General", "TXTFILE", "C:\\par.csv")).string();
    const std::optional<std::filesystem::path> chosen = dialogs_.chooseFileToSave(request);
    if (!chosen) {
        return;
    }
    calls_.writeParameterProt(platform::utf8ToWindows1252(chosen->string()));
    remember("TXTFILE", *chosen);
}
