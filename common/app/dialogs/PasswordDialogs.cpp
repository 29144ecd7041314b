/*
 * Builds the password boxes with wxWidgets and runs them modally for the password commands.
 * WxPasswordDialogs makes each box as a local, shows it and answers with nothing, or false, unless
 * it was closed with OK. The change box gathers new texts in its own map and stores no password
 * itself, so a cancel drops them together. For the text of a single level it opens the login box
 * again.
 */
#include "common/app/dialogs/PasswordDialogs.h"

#include "common/app/state/DialogTexts.h"
#include "interfaces/CLang.h"
#include "platform/Codec.h"
#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CPasswdSet::CPasswdSet(wxWindow* parent, const CLang& menuTexts)
    : wxDialog(parent, wxID_ANY, tableText(menuTexts, "Zugangsberechtigung")) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, promptId, tableText(menuTexts, "passw_set") + ":"), 0, wxALL, 10);
    // The dialog is the parent of its controls and destroys them with itself, so entry_ is not
    // deleted by hand.
    entry_ = new wxTextCtrl(this, entryId, wxEmptyString, wxDefaultPosition, wxSize(240, -1), wxTE_PASSWORD);
    sizer->Add(entry_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    finishWithOkCancel(this, sizer, menuTexts);
    entry_->SetFocus();
}

std::u16string CPasswdSet::entry() const {
    return platform::fromWxString(entry_->GetValue());
}

CPassRes::CPassRes(wxWindow* parent, const CLang& menuTexts)
    : wxDialog(parent, wxID_ANY, tableText(menuTexts, "Berechtigungruecksetzen")) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, questionId, tableText(menuTexts, "passw_res")), 0, wxALL, 10);
    finishWithOkCancel(this, sizer, menuTexts);
}

// The check is copied, but menuTexts is kept by reference and must outlive the box, because a
// double click builds another box from it.
CPassChange::CPassChange(wxWindow* parent, const CLang& menuTexts, int highestLevel, const NewPasswordCheck& check)
    : wxDialog(parent, wxID_ANY, tableText(menuTexts, "Passwortaendern")), texts_(menuTexts), check_(check) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list_ = new wxListBox(this, listId, wxDefaultPosition, wxSize(240, 180));
    // Lines are added in level order without gaps; onListDblClk relies on this to get the level
    // from the row. With highestLevel 0 the list stays empty.
    for (int level = 1; level <= highestLevel; ++level) {
        list_->Append(platform::toWxString(lineOf(level)));
    }
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { onListDblClk(); });
    sizer->Add(list_, 1, wxEXPAND | wxALL, 10);
    finishWithOkCancel(this, sizer, menuTexts);
}

std::u16string CPassChange::lineOf(int level) const {
    std::u16string line = u"Level " + platform::windows1252ToUtf16(std::to_string(level));
    // A star marks a level that has a new password waiting, so level 2 then reads "Level 2  *".
    if (changes_.count(level)) {
        line += u"  *";
    }
    return line;
}

void CPassChange::onListDblClk() {
    const int selected = list_->GetSelection();
    if (selected == wxNOT_FOUND) {
        return;
    }
    CPasswdSet entry(this, texts_);
    if (entry.ShowModal() != wxID_OK) {
        return;
    }
    // Rows count from 0 and levels from 1: the third row has index 2 and stands for level 3.
    const int level = selected + 1;
    // The check runs while the change box is still open, so the user can try again at once. A
    // refused text leaves an earlier accepted one for this level in place; an empty check_ lets
    // the text through.
    if (check_ && !check_(entry.entry())) {
        return;
    }
    // A second entry for the same level replaces the first. The map must be written before the
    // line is refreshed, since lineOf looks there for the star.
    changes_[level] = entry.entry();
    list_->SetString(static_cast<unsigned>(selected), platform::toWxString(lineOf(level)));
}

CPasswDlg::CPasswDlg(wxWindow* parent, const CLang& modemTexts, const std::u16string& controller)
    : wxDialog(parent, wxID_ANY, tableText(modemTexts, "Passworteingabe")) {
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->Add(new wxStaticText(this, controllerLabelId, tableText(modemTexts, "Steuerungskennung")));
    grid->Add(new wxTextCtrl(this, controllerId, platform::toWxString(controller), wxDefaultPosition, wxSize(200, -1),
                             wxTE_READONLY));
    grid->Add(new wxStaticText(this, passwordLabelId, tableText(modemTexts, "Passwort")));
    password_ = new wxTextCtrl(this, passwordId, wxEmptyString, wxDefaultPosition, wxSize(200, -1), wxTE_PASSWORD);
    password_->SetMaxLength(8);
    grid->Add(password_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxALL, 10);
    finishWithOkCancel(this, sizer, modemTexts);
}

std::u16string CPasswDlg::password() const {
    // The control already limits typing to 8 characters; the cut holds the result to 8 UTF-16
    // units as well, and a shorter text passes unchanged.
    return platform::fromWxString(password_->GetValue()).substr(0, 8);
}

std::optional<std::u16string> WxPasswordDialogs::askPassword() {
    CPasswdSet dialog(parent_, texts_);
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    return dialog.entry();
}

bool WxPasswordDialogs::confirmReset() {
    CPassRes dialog(parent_, texts_);
    return dialog.ShowModal() == wxID_OK;
}

std::optional<std::vector<std::pair<int, std::u16string>>>
WxPasswordDialogs::askNewPasswords(int highestLevel, const NewPasswordCheck& check) {
    CPassChange dialog(parent_, texts_, highestLevel, check);
    if (dialog.ShowModal() != wxID_OK) {
        return std::nullopt;
    }
    // Copied because the map dies with the dialog on return. The pairs come in rising level order;
    // OK without a change gives an empty vector, which differs from the empty optional of a
    // cancel.
    return std::vector<std::pair<int, std::u16string>>(dialog.changes().begin(), dialog.changes().end());
}
