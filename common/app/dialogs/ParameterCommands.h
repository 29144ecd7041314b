#pragma once

// The five parameter commands of the Communication menu: fetch the controller's parameters, send
// them, load them from a file, save them, and write them as a CSV text. The commands check the
// access level, ask for file names through dialogs that the caller provides, remember the last file
// and folder in the project settings, and hand the work to the value interface or the plug-in.

#include "common/app/state/MenuModel.h"
#include "common/app/state/SettingsAccess.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class CCommInterface;

// The plug-in's answers that the commands need beyond the menu access rule.
class ParameterCommandCalls : public MenuAccessCalls {
public:
    // 1 when the current level reaches `level`.
    virtual int16_t testPwdLevel(int16_t level) = 0;
    virtual int16_t parUploadPwdLevel() = 0;
    virtual int16_t parDownloadPwdLevel() = 0;
    // The project's numbered text `n` of the dialog text table, 8-bit.
    virtual std::string visText(int16_t n) = 0;
    // A text of the menu text table.
    virtual std::u16string menuText(std::string_view key) = 0;
    virtual void writeParameterProt(const std::string& path) = 0;
};

// What a file dialog is asked: its title, its filter ("Parameter (*.csv)|*.csv|All (*.*)|*.*"),
// and the file and folder it starts with.
struct ParameterFileRequest {
    std::u16string title;
    std::u16string filter;
    std::filesystem::path folder;
    std::string fileName;
};

class ParameterFileDialogs {
public:
    virtual ~ParameterFileDialogs() = default;
    // An existing file, or nothing when the operator cancelled.
    virtual std::optional<std::filesystem::path> chooseFileToOpen(const ParameterFileRequest& request) = 0;
    // A file to write: the operator confirms overwriting one that exists; read-only files are not
    // taken.
    virtual std::optional<std::filesystem::path> chooseFileToSave(const ParameterFileRequest& request) = 0;
};

// The system set-up as the commands find it at the time they run.
class ParameterSetup {
public:
    virtual ~ParameterSetup() = default;
    // The value interface of the set-up, null without one.
    virtual CCommInterface* commInterface() = 0;
    // The set-up's total parameter length.
    virtual int parameterLength() = 0;
};

class ParameterCommands {
public:
    // Settings paths of another system ("C:\...") lie in the project folder here.
    ParameterCommands(ParameterCommandCalls& calls, SettingsAccess& settings, ParameterFileDialogs& dialogs,
                      ParameterSetup& setup, std::filesystem::path projectFolder);

    // 32812 to 32815 and 32822.
    static bool handles(int32_t command);
    // Greyed while the connection records a burst.
    static bool isEnabled(int32_t command, bool burstActive);
    // Runs the command; false for a command that is not one of these.
    bool run(int32_t command);

private:
    bool mayRun(int32_t command);
    // Whether the value interface has a connection whose controller answers.
    static bool isOnline(CCommInterface* comm);
    // Sends the parameters and says what came of it: acknowledged, or cut short with what the
    // controller holds fetched again where it answers.
    void sendToController(CCommInterface* comm);
    void load(CCommInterface* comm);
    void exportCsv();
    // A settings value as a path of this system.
    std::filesystem::path localPath(const std::string& stored) const;
    void remember(std::string_view key, const std::filesystem::path& file);

    ParameterCommandCalls& calls_;
    SettingsAccess& settings_;
    ParameterFileDialogs& dialogs_;
    ParameterSetup& setup_;
    std::filesystem::path projectFolder_;
};
