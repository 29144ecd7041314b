/*
 * Lets a caller pick a parameter file for reading or writing, and forwards the password level,
 * message, text and protocol calls. Both pickers run through one shared modal dialog and return an
 * empty result when nothing is chosen; saving adds a check of the file's write right. The
 * forwarding calls hold no state of their own and return what the library or the menu text table
 * answers.
 */
#include "common/app/dialogs/WxParameterCommands.h"

#include "interfaces/CLang.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "platform/Codec.h"
#include "platform/ui/WxText.h"

#include <wx/filedlg.h>

#include <string>

// Only the last part of the request's file name is proposed, so "a/b.par" shows as "b.par"; the
// starting folder comes from the request's own folder field.
std::optional<std::filesystem::path> WxParameterFileDialogs::choose(const ParameterFileRequest& request, long style) {
    const std::filesystem::path file(request.fileName);
    wxFileDialog dialog(owner_, platform::toWxString(request.title), wxString::FromUTF8(request.folder.string()),
                        wxString::FromUTF8(file.filename().string()), platform::toWxString(request.filter), style);
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.GetPath().utf8_string());
}

std::optional<std::filesystem::path> WxParameterFileDialogs::chooseFileToOpen(const ParameterFileRequest& request) {
    return choose(request, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

std::optional<std::filesystem::path> WxParameterFileDialogs::chooseFileToSave(const ParameterFileRequest& request) {
    std::optional<std::filesystem::path> chosen = choose(request, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // A file that cannot be written is not taken.
    std::error_code error;
    // A new name passes, since there are no permissions to test yet. For an existing file only the
    // owner's write bit counts: mode 0444 & 0200 gives 0 and is refused, 0644 & 0200 gives 0200
    // and is taken. The caller sees a refusal as it sees Cancel.
    if (chosen && std::filesystem::exists(*chosen, error) &&
        (std::filesystem::status(*chosen, error).permissions() & std::filesystem::perms::owner_write) ==
            std::filesystem::perms::none) {
        return std::nullopt;
    }
    return chosen;
}

int16_t LibraryParameterCalls::pwdLevelOfMenuItem(std::string_view accessId) {
    // A string_view need not end in a zero byte, so the export gets a terminated copy that lives
    // until the call returns.
    return piGetPwdLevelMenuItem(std::string(accessId).c_str());
}

int16_t LibraryParameterCalls::currentPwdLevel() {
    return piGetPwdLevel();
}

void LibraryParameterCalls::runtimeMessage(int32_t number) {
    piRuntimeMessage(number);
}

int16_t LibraryParameterCalls::testPwdLevel(int16_t level) {
    return piTestPwdLevel(level);
}

int16_t LibraryParameterCalls::parUploadPwdLevel() {
    return piGetParUploadPwdLevel();
}

int16_t LibraryParameterCalls::parDownloadPwdLevel() {
    return piGetParDownloadPwdLevel();
}

std::string LibraryParameterCalls::visText(int16_t n) {
    return piGetVisText(n);
}

std::u16string LibraryParameterCalls::menuText(std::string_view key) {
    return menuTexts_.getText(key);
}

void LibraryParameterCalls::writeParameterProt(const std::string& path) {
    piWriteParameterProt(path.c_str());
}
