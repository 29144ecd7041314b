#pragma once

// The dialogs of the password menu and of the modem's controller login. Each is a thin box over
// the rules of PasswordCommands; its texts come from a text table by key. The change dialog lists
// the levels, never their passwords: a stored password is not shown to anybody.

#include "common/app/dialogs/PasswordCommands.h"

#include <wx/dialog.h>

#include <map>
#include <string>

class CLang;
class wxListBox;
class wxTextCtrl;

// Login (template 136).
class CPasswdSet : public wxDialog {
public:
    static constexpr int entryId = 1002;
    static constexpr int promptId = 1067;
    CPasswdSet(wxWindow* parent, const CLang& menuTexts);
    std::u16string entry() const;

private:
    wxTextCtrl* entry_ = nullptr;
};

// Giving up the rights (template 138).
class CPassRes : public wxDialog {
public:
    static constexpr int questionId = 1068;
    CPassRes(wxWindow* parent, const CLang& menuTexts);
};

// Changing the level passwords (template 139): one line per level the user may change; a double
// click asks for the level's new password.
class CPassChange : public wxDialog {
public:
    static constexpr int listId = 1006;
    CPassChange(wxWindow* parent, const CLang& menuTexts, int highestLevel, const NewPasswordCheck& check);
    // The new passwords typed, by level.
    const std::map<int, std::u16string>& changes() const { return changes_; }

private:
    void onListDblClk();
    std::u16string lineOf(int level) const;

    const CLang& texts_;
    NewPasswordCheck check_;
    wxListBox* list_ = nullptr;
    std::map<int, std::u16string> changes_;
};

// The password the controller asks for over the modem (template 181), at most 8 characters.
class CPasswDlg : public wxDialog {
public:
    static constexpr int controllerId = 1005;
    static constexpr int passwordId = 1035;
    static constexpr int controllerLabelId = 1042;
    static constexpr int passwordLabelId = 1043;
    CPasswDlg(wxWindow* parent, const CLang& modemTexts, const std::u16string& controller);
    std::u16string password() const;

private:
    wxTextCtrl* password_ = nullptr;
};

// The password commands' dialogs on the screen.
class WxPasswordDialogs : public PasswordDialogs {
public:
    WxPasswordDialogs(wxWindow* parent, const CLang& menuTexts) : parent_(parent), texts_(menuTexts) {}
    std::optional<std::u16string> askPassword() override;
    bool confirmReset() override;
    std::optional<std::vector<std::pair<int, std::u16string>>>
    askNewPasswords(int highestLevel, const NewPasswordCheck& check) override;

private:
    wxWindow* parent_;
    const CLang& texts_;
};
