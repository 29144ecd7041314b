#pragma once

// The start's, the menus' and the password commands' calls as the program makes them: to the
// plug-in library's exports and the basic functions.

#include "common/app/dialogs/PasswordCommands.h"
#include "common/app/start/HostObjects.h"
#include "common/app/start/StartSteps.h"
#include "common/app/state/MenuModel.h"

class CSystemSetup;
class CommandDispatcher;

class LibraryStartCalls : public StartCalls, public AccessCalls, public MenuAccessCalls {
public:
    // `dispatcher` is the command dispatcher the plug-in (and the simulation library) calls;
    // `systemSetup` answers the plug-in's CGetSystem.
    explicit LibraryStartCalls(SystemSetupFinder systemSetup = {});

    void addToLog(std::string_view text) override;
    void lastLogMessage(std::string_view text) override;
    void closeQuellanFile() override;
    bool clearToolFolderVariable() override;
    void setPwdLevel(int16_t level) override;
    void setLanguage(int32_t language) override;
    int32_t getLanguage() override;
    void runtimeMessage(int32_t number, std::string_view text) override;
    void showMessagesOnStandardError() override;
    int runtimeQuestion(int32_t number, int32_t style) override;
    void checkVersion() override;
    std::optional<std::string> projectProblem(bool writtenInto) override;
    void loadSimDll(bool exportRun) override;
    void setExitFunction() override;
    void setDesCompAuto(int16_t on) override;
    void modeCall(std::string_view name, std::string_view value) override;
    void setMenLang(CLang& menuTexts) override;
    std::string softName(int16_t kind) override;
    void setQLCallCommon() override;
    void setCmdPath(std::string_view path) override;
    void setDesktopSize(int16_t width, int16_t height) override;
    void setSimDllBetriebsart(int16_t mode) override;
    bool initPlugIn(std::unique_ptr<CCreateView> viewCreator) override;
    int32_t burstButtonOption() override;
    std::string comDllName() override;
    bool isWindowPlacementLoaded() override;
    WindowPlacement windowPlacement() override;
    void lateInit() override;
    bool onlyFullScreenMode() override;
    bool toolbarVisible() override;
    void printLaufzeit(std::string_view where) override;
    void openGrSurface() override;
    void writeToLogFile(std::string_view text) override;
    bool isForceModeActive() override;
    void togglePseudoDiagflag() override;
    void uninstallApiDll() override;
    void finishExport() override;
    int32_t errorNr() override;
    void writeProjectIniString(std::string_view section, std::string_view key, std::string_view value) override;
    std::string projectIniString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) override;

    // AccessCalls
    int16_t getPwdLevel() override;
    bool showPassLevelOKMesBox() override;

    // MenuAccessCalls
    int16_t pwdLevelOfMenuItem(std::string_view accessId) override;
    int16_t currentPwdLevel() override;
    void runtimeMessage(int32_t number) override;

    // The dispatcher registered with the plug-in from then on; without one the commands are only
    // logged.
    void setDispatcher(CommandDispatcher* dispatcher) { dispatcher_ = dispatcher; }
    // Where the plug-in's CGetSystem finds the set-up from then on; the application that makes the
    // set-up after the plug-in started sets it.
    void setSystemSetup(SystemSetupFinder systemSetup) { systemSetup_ = std::move(systemSetup); }

private:
    SystemSetupFinder systemSetup_;
    CommandDispatcher* dispatcher_ = nullptr;
};
