/*
 * Builds the modem dialogs and carries their input to the directory and the profile. CNumListDlg
 * owns a ModemDirectory loaded when it opens: selecting a row makes that entry current, the
 * buttons act on the current entry and refill the list, and the destructor saves. CEntryDlg edits
 * a copy of one entry, which the caller takes over only after OK. CEntryCallbackDlg and CParamDlg
 * just hold controls that their callers read after ShowModal, while the dialog object still
 * exists.
 */
#include "common/app/service/ModemDirectoryDialogs.h"

#include "common/app/state/DialogTexts.h"
#include "interfaces/CLang.h"
#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {

// A group "Wahlverfahren" with the pulse and tone buttons, `method` chosen.
wxSizer* methodGroup(wxWindow* parent, const CLang& texts, int pulseId, int toneId, int method, wxRadioButton*& pulse,
                     wxRadioButton*& tone) {
    auto* box = new wxStaticBoxSizer(new wxStaticBox(parent, 1028, tableText(texts, "Wahlverfahren")), wxHORIZONTAL);
    // wxRB_GROUP starts a new group, and the tone button made right after it joins it, so the two
    // exclude each other. Keep them adjacent and in this order.
    pulse = new wxRadioButton(parent, pulseId, tableText(texts, "Puls"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    tone = new wxRadioButton(parent, toneId, tableText(texts, "Ton"));
    box->Add(pulse, 0, wxALL, 5);
    box->Add(tone, 0, wxALL, 5);
    // A method of -1 matches neither comparison, so neither button is asked to be on.
    pulse->SetValue(method == 0);
    tone->SetValue(method == 1);
    return box;
}

// The reverse of methodGroup's numbering: 0 pulse, 1 tone, -1 when neither is on.
int chosenMethod(const wxRadioButton* pulse, const wxRadioButton* tone) {
    return pulse->GetValue() ? 0 : tone->GetValue() ? 1 : -1;
}

// Column headers are cut to 20 characters.
wxString header(const CLang& texts, const char* key) {
    return platform::toWxString(std::u16string_view(texts.getText(key)).substr(0, 20));
}

} // namespace

// The list is a child window of its owner and keeps references to the dialog and the name field,
// so both must exist before it is made.
CListOfNums::CListOfNums(CNumListDlg& owner, wxStaticText& nameField, const CLang& modemTexts)
    : wxListCtrl(&owner, id, wxDefaultPosition, wxSize(310, 180), wxLC_REPORT | wxLC_SINGLE_SEL), owner_(owner),
      nameField_(nameField) {
    InsertColumn(0, header(modemTexts, "Name"), wxLIST_FORMAT_LEFT, 150);
    InsertColumn(1, header(modemTexts, "Telefonnummer"), wxLIST_FORMAT_LEFT, 150);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CListOfNums::onItemChanging, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CListOfNums::onDblClk, this);
}

// Row numbers equal entry indexes, and onItemChanging passes a row straight to makeCurrent.
// Sorting or filtering rows here would make the buttons act on the wrong entry. Refilling leaves
// the directory's current index as it was.
void CListOfNums::fill(const std::vector<ModemEntry>& entries) {
    DeleteAllItems();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const long row = InsertItem(static_cast<long>(i), platform::toWxString(entries[i].name));
        SetItem(row, 1, platform::toWxString(entries[i].number));
    }
}

void CListOfNums::onItemChanging(wxListEvent& event) {
    ModemDirectory& directory = owner_.directory();
    directory.makeCurrent(static_cast<int>(event.GetIndex()));
    if (const ModemEntry* entry = directory.currentEntry()) {
        // Copies rather than a pointer, so currentName() and currentNumber() still answer after
        // the entry is deleted or the vector moves its elements.
        currentName_ = entry->name;
        currentNumber_ = entry->number;
        nameField_.SetLabel(platform::toWxString(entry->name));
    }
}

// The choice is taken first, so the name and number are set by the time ShowModal returns to the
// caller.
void CListOfNums::onDblClk(wxListEvent& event) {
    onItemChanging(event);
    owner_.takeAndEnd();
}

CNumListDlg::CNumListDlg(wxWindow* parent, const CLang& modemTexts, int method)
    : wxDialog(parent, wxID_ANY, tableText(modemTexts, "Modemverzeichnis")), texts_(modemTexts),
      directory_(loadModemList()), method_(method) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Made before the list, which stores a reference to it; the sizer puts it below the list all
    // the same.
    auto* nameField = new wxStaticText(this, 1016, wxEmptyString);
    list_ = new CListOfNums(*this, *nameField, modemTexts);
    list_->fill(directory_.entries());
    sizer->Add(list_, 1, wxEXPAND | wxALL, 10);
    sizer->Add(nameField, 0, wxLEFT | wxRIGHT, 10);
    sizer->Add(methodGroup(this, modemTexts, 1012, 1013, method, pulse_, tone_), 0, wxALL, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* add = new wxButton(this, 1010, tableText(modemTexts, "Hinzuf\xFCgen"));
    auto* remove = new wxButton(this, 1009, tableText(modemTexts, "L\xF6schen"));
    auto* change = new wxButton(this, 1011, tableText(modemTexts, "\xC4ndern"));
    for (wxButton* button : {add, remove, change}) {
        row->Add(button, 0, wxRIGHT, 5);
    }
    sizer->Add(row, 0, wxLEFT | wxRIGHT, 10);
    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onAdd(); });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onDelete(); });
    change->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onChange(); });
    finishWithOkCancel(this, sizer, modemTexts);
    // The handler does not skip the event, so it stands in for the dialog's stock OK handling and
    // the buttons are read before the dialog ends. Cancel does not come through here and leaves
    // method() at the value given to the constructor.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { takeAndEnd(); }, wxID_OK);
}

// Until this point edits live only in directory_, so code that wants them from the file must first
// let the dialog be destroyed. A failed write shows only as the log line of saveModemList.
CNumListDlg::~CNumListDlg() {
    saveModemList(directory_.entries());
}

// Shared by the OK button and a double click in the list.
void CNumListDlg::takeAndEnd() {
    method_ = chosenMethod(pulse_, tone_);
    EndModal(wxID_OK);
}

// The new entry goes to the end, so existing indexes, the current one included, keep their
// meaning.
void CNumListDlg::onAdd() {
    CEntryDlg entry(this, texts_, {});
    if (entry.ShowModal() == wxID_OK) {
        directory_.add(entry.entry());
        list_->fill(directory_.entries());
    }
}

void CNumListDlg::onChange() {
    const ModemEntry* current = directory_.currentEntry();
    if (!current) {
        return;
    }
    // The dialog copies the texts into its controls, so Cancel leaves the entry untouched.
    CEntryDlg entry(this, texts_, *current);
    if (entry.ShowModal() == wxID_OK) {
        directory_.change(entry.entry());
        list_->fill(directory_.entries());
    }
}

void CNumListDlg::onDelete() {
    const ModemEntry* current = directory_.currentEntry();
    if (!current) {
        return;
    }
    // The name is copied into the question while `current` is valid; it points into the
    // directory's vector and must not be used after remove().
    const std::u16string question = ModemDirectory::deleteQuestion(texts_.getText("WirklichL\xF6schen"), current->name);
    wxMessageDialog ask(this, platform::toWxString(question), tableText(texts_, "EintragL\xF6schen"), wxYES_NO);
    if (ask.ShowModal() == wxID_YES) {
        directory_.remove();
        list_->fill(directory_.entries());
    }
}

CEntryDlg::CEntryDlg(wxWindow* parent, const CLang& modemTexts, const ModemEntry& entry)
    : wxDialog(parent, wxID_ANY, tableText(modemTexts, "Eingabefenster")) {
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->Add(new wxStaticText(this, 1029, tableText(modemTexts, "Name")));
    name_ = new wxTextCtrl(this, 1017, platform::toWxString(entry.name), wxDefaultPosition, wxSize(200, -1));
    grid->Add(name_);
    grid->Add(new wxStaticText(this, 1030, tableText(modemTexts, "Modemnummer")));
    // The validator keeps out typed characters other than digits. It has no variable attached, so
    // entry() reads the control itself.
    number_ = new wxTextCtrl(this, 1006, platform::toWxString(entry.number), wxDefaultPosition, wxSize(200, -1), 0,
                             wxTextValidator(wxFILTER_DIGITS));
    grid->Add(number_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxALL, 10);
    finishWithOkCancel(this, sizer, modemTexts);
}

ModemEntry CEntryDlg::entry() const {
    return {platform::fromWxString(name_->GetValue()), platform::fromWxString(number_->GetValue())};
}

// The key is split after \xFC because a hex escape takes in every hex digit that follows, and the
// "c" of "ckruf" is one. The other escapes in these keys are followed by letters such as "g", "s"
// or "n" and need no split.
CEntryCallbackDlg::CEntryCallbackDlg(wxWindow* parent, const CLang& modemTexts, int method)
    : wxDialog(parent, wxID_ANY,
               tableText(modemTexts, "R\xFC"
                                     "ckrufnummer")) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The tone button has id 1021 here, not 1013 as in the directory dialog.
    sizer->Add(methodGroup(this, modemTexts, 1012, 1021, method, pulse_, tone_), 0, wxALL, 10);
    sizer->Add(new wxStaticText(this, 1031, tableText(modemTexts, "EigeneModemnummer")), 0, wxLEFT | wxRIGHT, 10);
    number_ = new wxTextCtrl(this, 1005, wxEmptyString, wxDefaultPosition, wxSize(200, -1));
    sizer->Add(number_, 0, wxALL, 10);
    finishWithOkCancel(this, sizer, modemTexts);
}

std::u16string CEntryCallbackDlg::number() const {
    return platform::fromWxString(number_->GetValue());
}

// Reads the buttons at the time of the call, whereas CNumListDlg stores its method when it ends.
int CEntryCallbackDlg::method() const {
    return chosenMethod(pulse_, tone_);
}

CParamDlg::CParamDlg(wxWindow* parent, const CLang& modemTexts, const ModemCommands& commands)
    : wxDialog(parent, wxID_ANY, "Parameter") {
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    // Label and field must be added in this order, since the grid fills its two columns from left
    // to right.
    auto row = [&](int labelId, const char* key, int editId, const std::u16string& value) {
        grid->Add(new wxStaticText(this, labelId, tableText(modemTexts, key)));
        auto* edit = new wxTextCtrl(this, editId, platform::toWxString(value), wxDefaultPosition, wxSize(220, -1));
        grid->Add(edit);
        return edit;
    };
    dial1_ = row(1039, "Dial1", 1005, commands.dial1);
    dial2_ = row(1040, "Dial2", 1006, commands.dial2);
    init_ = row(1041, "Init", 1037, commands.init);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxALL, 10);
    ctrIdRequest_ = new wxCheckBox(this, 1003, tableText(modemTexts, "CtrIDRequest"));
    // Checked whatever is stored.
    ctrIdRequest_->SetValue(true);
    sizer->Add(ctrIdRequest_, 0, wxLEFT | wxRIGHT, 10);
    finishWithOkCancel(this, sizer, modemTexts);
}

// An emptied field comes back as an empty text, not as the default. The ctrIdRequest member keeps
// its initial 0; the check box is reported by ctrIdRequest() instead.
ModemCommands CParamDlg::commands() const {
    ModemCommands commands;
    commands.dial1 = platform::fromWxString(dial1_->GetValue());
    commands.dial2 = platform::fromWxString(dial2_->GetValue());
    commands.init = platform::fromWxString(init_->GetValue());
    return commands;
}

bool CParamDlg::ctrIdRequest() const {
    return ctrIdRequest_->GetValue();
}

// The profile is read anew at each call, and Cancel writes nothing.
void editModemCommands(wxWindow* parent, const CLang& modemTexts, const std::filesystem::path& profile) {
    CParamDlg dialog(parent, modemTexts, readModemCommands(profile));
    if (dialog.ShowModal() == wxID_OK) {
        writeModemCommands(profile, dialog.commands(), dialog.ctrIdRequest());
    }
}
