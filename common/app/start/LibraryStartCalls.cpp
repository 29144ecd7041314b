/*
 * Passes the program's calls on to the plug-in library's exports and the basic functions, turning
 * string views into null-terminated copies and integer flags into bool on the way. Plain forwards
 * make up much of it; decisions are taken in projectProblem, modeCall, setQLCallCommon and
 * initPlugIn. Two values are kept between calls, and they are read at different times: the
 * dispatcher when setQLCallCommon runs, the set-up finder when the plug-in asks for the set-up. So
 * a dispatcher has to be set before setQLCallCommon, while the finder may be set after initPlugIn.
 */
#include "common/app/start/LibraryStartCalls.h"

#include "common/app/frame/CommandDispatcher.h"
#include "common/app/start/ExitCallback.h"
#include "common/app/start/HostObjects.h"
#include "common/app/state/SettingsAccess.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInModes.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInSimulation.h"
#include "interfaces/PlugInStart.h"
#include "platform/Codec.h"
#include "platform/Environment.h"
#include "platform/Files.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace {

// A view need not end in a null character, so its data cannot go to a const char* parameter
// directly. The copy made inside a call's argument list lives until that statement ends, which
// covers the call itself and nothing after it.
std::string text(std::string_view view) {
    return std::string(view);
}

// The command dispatcher's entry while no dispatcher is registered (the modes without windows):
// each command is written to the log.
int32_t logCommand(void* /*context*/, int16_t number, char* argument) {
    std::string line = "callCommon " + std::to_string(number);
    // A command without an argument comes with a null pointer, which must not be appended to a
    // string. Command 12 with "x" is logged as "callCommon 12 x", without an argument as
    // "callCommon 12".
    if (argument) {
        line += std::string(" ") + argument;
    }
    FDaddToLogFile(line + "\r\n");
    return 0;
}

} // namespace

// The finder may be empty; the plug-in then gets a null set-up until setSystemSetup supplies one.
LibraryStartCalls::LibraryStartCalls(SystemSetupFinder systemSetup) : systemSetup_(std::move(systemSetup)) {}

void LibraryStartCalls::addToLog(std::string_view line) {
    FDaddToLogFile(text(line));
}
void LibraryStartCalls::lastLogMessage(std::string_view line) {
    FDlastLogFileMess(text(line));
}
void LibraryStartCalls::closeQuellanFile() {
    FDCloseQuellanFile();
}
bool LibraryStartCalls::clearToolFolderVariable() {
    return platform::removeEnvironmentVariable("KSML_SYS");
}
void LibraryStartCalls::setPwdLevel(int16_t level) {
    piSetPwdLevel(level);
}
void LibraryStartCalls::setLanguage(int32_t language) {
    piSetLanguage(language);
}
int32_t LibraryStartCalls::getLanguage() {
    return piGetLanguage();
}
void LibraryStartCalls::runtimeMessage(int32_t number, std::string_view extra) {
    // Without an extra text the form taking only the number is called, so the library is not
    // handed an empty string as if it were a text.
    if (extra.empty()) {
        piRuntimeMessage(number);
    } else {
        piRuntimeMessage(number, text(extra).c_str());
    }
}
void LibraryStartCalls::showMessagesOnStandardError() {
    piSetRuntimeMessageBox(nullptr);
    piShowErrorsOnStandardError(true);
    piMessagesWithoutModel();
}
// The integer second argument selects another form of piRuntimeMessage than the text does in
// runtimeMessage, and its result goes back to the caller as the answer.
int LibraryStartCalls::runtimeQuestion(int32_t number, int32_t style) {
    return piRuntimeMessage(number, style);
}
void LibraryStartCalls::checkVersion() {
    piCheckVersion();
}
// Returns the first obstacle found as a text for the operator, or nothing when the run can go on.
// The order matters: the later checks presuppose that the folder is there.
std::optional<std::string> LibraryStartCalls::projectProblem(bool writtenInto) {
    const std::filesystem::path folder = FDgetProjectFolder();
    // The path is taken as UTF-8 and converted, since the message texts are in Windows-1252.
    const std::string shown = platform::utf8ToWindows1252(folder.string());
    std::error_code error;
    // With the error code given, a failing query does not throw; it returns false and is reported
    // like a folder that is not there.
    if (!std::filesystem::is_directory(folder, error)) {
        return "The project folder \"" + shown + "\" does not exist.";
    }
    if (FDresolveFile("modul.xml", false).empty()) {
        return "The project folder \"" + shown + "\" holds no modul.xml.";
    }
    // A run that writes its results and its log into the folder says at once when it cannot,
    // rather than ending as if it had written them.
    std::string why;
    // The folder is tested for writing only when the run writes into it, so a run that only reads
    // also works on a write-protected project. The test fills in the reason used in the message.
    if (writtenInto && !platform::canCreateFilesIn(folder, &why)) {
        return "The project folder \"" + shown + "\" cannot be written (" + why + "): " +
               platform::utf8ToWindows1252((folder / "Common.log").string()) + " and the export's files go there.";
    }
    return std::nullopt;
}
void LibraryStartCalls::loadSimDll(bool exportRun) {
    if (exportRun) {
        piLoadSimDLLIfPresent();
    } else {
        piLoadSimDLL();
    }
}
void LibraryStartCalls::setExitFunction() {
    piSetExitFunction(exitCallback);
}
void LibraryStartCalls::setDesCompAuto(int16_t on) {
    piSetDesCompAuto(on);
}

// Looks the name up in the table and makes the matching call; a name not in the table does
// nothing. The value counts only for the two HTML exports: "piCmdEXPORTHTML" with "de" calls
// piCmdEXPORTHTML("de"), whereas "piCmdSIMULATE" with "de" drops the value.
void LibraryStartCalls::modeCall(std::string_view name, std::string_view value) {
    // Exactly one of the two function pointers is set in a row; the choice below tests only the
    // first and relies on the second being there otherwise.
    struct Call {
        std::string_view name;
        void (*plain)();
        void (*withLanguage)(const char*);
    };
    // The size must equal the number of rows. A size too large would compile and leave rows with
    // an empty name and two null pointers, which an empty name would match and call.
    static constexpr std::array<Call, 12> calls{{
        {"piCmdVISUALIZE", piCmdVISUALIZE, nullptr},
        {"piCmdSIMULATE", piCmdSIMULATE, nullptr},
        {"piCmdNOEMB", piCmdNOEMB, nullptr},
        {"piCmdEXPORTHTML", nullptr, piCmdEXPORTHTML},
        {"piCmdEXPORTQHTML", nullptr, piCmdEXPORTQHTML},
        {"piCmdEXPORTCTR", piCmdEXPORTCTR, nullptr},
        {"piCmdEXPORTJPG", piCmdEXPORTJPG, nullptr},
        {"piCmdEXPORTJAVA", piCmdEXPORTJAVA, nullptr},
        {"piCmdEXPORTXML", piCmdEXPORTXML, nullptr},
        {"piCmdIMPORTXML", piCmdIMPORTXML, nullptr},
        {"piCmdREC_FILE", piCmdREC_FILE, nullptr},
        {"piCmdNOSTATUS", piCmdNOSTATUS, nullptr},
    }};
    for (const Call& call : calls) {
        if (call.name == name) {
            if (call.plain) {
                call.plain();
            } else {
                call.withLanguage(text(value).c_str());
            }
            return;
        }
    }
}

void LibraryStartCalls::setMenLang(CLang& menuTexts) {
    piSetMenLang(&menuTexts);
}
std::string LibraryStartCalls::softName(int16_t kind) {
    return piGetSoftName(kind);
}
// Registers function and context as a pair: callCommon gets the dispatcher as its context,
// logCommand ignores its context and so takes null. The dispatcher is read here once, so after a
// later setDispatcher the plug-in keeps the old registration until this runs again.
void LibraryStartCalls::setQLCallCommon() {
    if (dispatcher_) {
        piSetQLCallCommon(dispatcher_, callCommon);
    } else {
        piSetQLCallCommon(nullptr, logCommand);
    }
}
void LibraryStartCalls::setCmdPath(std::string_view path) {
    piSetCmdPath(text(path).c_str());
}
void LibraryStartCalls::setDesktopSize(int16_t width, int16_t height) {
    piSetDesktopSize(width, height);
}
void LibraryStartCalls::setSimDllBetriebsart(int16_t mode) {
    piSetSimDllBetriebsart(mode);
}
bool LibraryStartCalls::initPlugIn(std::unique_ptr<CCreateView> viewCreator) {
    // Made in this order; the plug-in owns them from here on.
    auto* lists = new HostGidVec();
    // Ownership is given up before the call, so nothing here deletes the view creator, whatever
    // piInitPlugIn returns.
    CCreateView* creator = viewCreator.release();
    // The set-up comes after this call: the plug-in asks for it each time.
    auto* system = new HostSystem([this] { return systemSetup_ ? systemSetup_() : nullptr; });
    return piInitPlugIn(system, creator, lists);
}
int32_t LibraryStartCalls::burstButtonOption() {
    return piGetBurstButtonOption();
}
std::string LibraryStartCalls::comDllName() {
    return piGetComDllName();
}
bool LibraryStartCalls::isWindowPlacementLoaded() {
    return piIsWindowPlacementLoaded() != 0;
}
WindowPlacement LibraryStartCalls::windowPlacement() {
    WindowPlacement placement;
    piGetWindowPlacement(&placement);
    return placement;
}
void LibraryStartCalls::lateInit() {
    piLateInit();
}
bool LibraryStartCalls::onlyFullScreenMode() {
    return piOnlyFullScreenMode();
}
bool LibraryStartCalls::toolbarVisible() {
    return piToolbarVisible();
}
void LibraryStartCalls::printLaufzeit(std::string_view where) {
    piPrintLaufzeit(text(where).c_str());
}
void LibraryStartCalls::openGrSurface() {
    piOpenGrSurface();
}
void LibraryStartCalls::writeToLogFile(std::string_view line) {
    piWriteToLogFile(text(line).c_str());
}
bool LibraryStartCalls::isForceModeActive() {
    return piIsForceModeActive() != 0;
}
void LibraryStartCalls::togglePseudoDiagflag() {
    piTogglePseudoDiagflag();
}
void LibraryStartCalls::uninstallApiDll() {
    piUninstallApiDll();
}
void LibraryStartCalls::finishExport() {
    piFinishExport();
}
int32_t LibraryStartCalls::errorNr() {
    return piGetErrorNr();
}
void LibraryStartCalls::writeProjectIniString(std::string_view section, std::string_view key, std::string_view value) {
    // The access object is made for this one call, as in projectIniString; no settings are held
    // here between calls.
    ProjectSettingsAccess().write(section, key, value);
}
std::string LibraryStartCalls::projectIniString(std::string_view section, std::string_view key,
                                                std::string_view defaultValue) {
    return ProjectSettingsAccess().read(section, key, defaultValue);
}
int16_t LibraryStartCalls::getPwdLevel() {
    return piGetPwdLevel();
}
bool LibraryStartCalls::showPassLevelOKMesBox() {
    return piShowPassLevelOKMesBox();
}
int16_t LibraryStartCalls::pwdLevelOfMenuItem(std::string_view accessId) {
    return piGetPwdLevelMenuItem(text(accessId).c_str());
}
// Gives the same library value as getPwdLevel. The password commands and the menus ask through
// separate interfaces, so a change to one has to be made in the other too.
int16_t LibraryStartCalls::currentPwdLevel() {
    return piGetPwdLevel();
}
// The menus' form without a text; it makes the same library call as the two-argument form with an
// empty text.
void LibraryStartCalls::runtimeMessage(int32_t number) {
    piRuntimeMessage(number);
}
