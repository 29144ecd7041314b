/*
 * One class wraps the toolkit's file dialog behind the interface for choosing files; the other
 * puts the plug-in library and the menu texts behind a second interface. The commands can thus
 * work without knowing either.
 */
#pragma once

// The parameter commands' file dialogs as the toolkit shows them, and their questions to the
// plug-in library through its exports.

#include "common/app/dialogs/ParameterCommands.h"

class CLang;
class wxWindow;

class WxParameterFileDialogs : public ParameterFileDialogs {
public:
    explicit WxParameterFileDialogs(wxWindow* owner) : owner_(owner) {}
    std::optional<std::filesystem::path> chooseFileToOpen(const ParameterFileRequest& request) override;
    std::optional<std::filesystem::path> chooseFileToSave(const ParameterFileRequest& request) override;

private:
    // Both public choosers end here; `style` carries the wxFD_ flags that make the dialog one for
    // opening or for saving.
    std::optional<std::filesystem::path> choose(const ParameterFileRequest& request, long style);

    // Parent of each dialog, not owned: it must still exist whenever a file is asked for.
    wxWindow* owner_;
};

class LibraryParameterCalls : public ParameterCommandCalls {
public:
    explicit LibraryParameterCalls(const CLang& menuTexts) : menuTexts_(menuTexts) {}
    int16_t pwdLevelOfMenuItem(std::string_view accessId) override;
    int16_t currentPwdLevel() override;
    void runtimeMessage(int32_t number) override;
    int16_t testPwdLevel(int16_t level) override;
    int16_t parUploadPwdLevel() override;
    int16_t parDownloadPwdLevel() override;
    std::string visText(int16_t n) override;
    std::u16string menuText(std::string_view key) override;
    void writeParameterProt(const std::string& path) override;

private:
    // Held by reference and asked anew at each call, so the table must outlive this object.
    const CLang& menuTexts_;
};
