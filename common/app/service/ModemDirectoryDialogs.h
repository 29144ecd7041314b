#pragma once

// The small dialogs around the modem connection: the directory (template 129) with its list, the
// entry dialog (130), the call-back number (131) and the modem's AT commands (140). Their texts come
// from the modem text table by key when they open; what they decide is ModemDirectory's.

#include "common/app/service/ModemDirectory.h"

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <string>

class CLang;
class CNumListDlg;
class wxCheckBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

// The directory's list (control 1008): report view, single selection, columns name and number.
class CListOfNums : public wxListCtrl {
public:
    static constexpr int id = 1008;
    CListOfNums(CNumListDlg& owner, wxStaticText& nameField, const CLang& modemTexts);

    void fill(const std::vector<ModemEntry>& entries);
    std::u16string currentName() const { return currentName_; }
    std::u16string currentNumber() const { return currentNumber_; }

private:
    void onItemChanging(wxListEvent& event);
    void onDblClk(wxListEvent& event);

    CNumListDlg& owner_;
    wxStaticText& nameField_;
    std::u16string currentName_;
    std::u16string currentNumber_;
};

class CNumListDlg : public wxDialog {
public:
    // `method`: 0 pulse, 1 tone, -1 none.
    CNumListDlg(wxWindow* parent, const CLang& modemTexts, int method);
    // Writes the directory, after OK and after Cancel alike.
    ~CNumListDlg() override;

    int method() const { return method_; }
    std::u16string currentName() const { return list_->currentName(); }
    std::u16string currentNumber() const { return list_->currentNumber(); }
    ModemDirectory& directory() { return directory_; }
    // The radio buttons into `method`, and the dialog ends with OK.
    void takeAndEnd();

    void onAdd();
    void onChange();
    void onDelete();

private:
    const CLang& texts_;
    ModemDirectory directory_;
    CListOfNums* list_ = nullptr;
    wxRadioButton* pulse_ = nullptr;
    wxRadioButton* tone_ = nullptr;
    int method_ = -1;
};

class CEntryDlg : public wxDialog {
public:
    CEntryDlg(wxWindow* parent, const CLang& modemTexts, const ModemEntry& entry);
    ModemEntry entry() const;

private:
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* number_ = nullptr;
};

class CEntryCallbackDlg : public wxDialog {
public:
    CEntryCallbackDlg(wxWindow* parent, const CLang& modemTexts, int method);
    std::u16string number() const;
    int method() const;

private:
    wxTextCtrl* number_ = nullptr;
    wxRadioButton* pulse_ = nullptr;
    wxRadioButton* tone_ = nullptr;
};

class CParamDlg : public wxDialog {
public:
    CParamDlg(wxWindow* parent, const CLang& modemTexts, const ModemCommands& commands);
    ModemCommands commands() const;
    bool ctrIdRequest() const;

private:
    wxTextCtrl* dial1_ = nullptr;
    wxTextCtrl* dial2_ = nullptr;
    wxTextCtrl* init_ = nullptr;
    wxCheckBox* ctrIdRequest_ = nullptr;
};

// The modem dialog's "Parameter": the AT commands from the program's profile into CParamDlg, and
// back on OK.
void editModemCommands(wxWindow* parent, const CLang& modemTexts, const std::filesystem::path& profile);
