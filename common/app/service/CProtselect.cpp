/*
 * Lets the operator pick a protocol and the part of it to use, keeping the state in a
 * ProtocolSelection and not in the widgets. Changes of the line or of the range kind go to the
 * selection, and showRange() then reads back what the fields should show. On OK the line and both
 * range texts are handed over and the selection decides whether the dialog may close.
 */
#include "common/app/service/CProtselect.h"

#include "interfaces/CLang.h"
#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/font.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

wxString textOf(const CLang& texts, const char* key) {
    return platform::toWxString(texts.getText(key));
}

} // namespace

CProtselect::CProtselect(wxWindow* parent, const CLang& menuTexts, ProtocolSelection& selection)
    : wxDialog(parent, wxID_ANY, textOf(menuTexts, "Protokollauswahl")), texts_(menuTexts), selection_(selection) {
    // The selection has to be opened before its lines are read for the list below.
    selection_.open();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list_ = new wxListBox(this, listId, wxDefaultPosition, wxSize(260, 160));
    list_->SetFont(wxFont(wxFontInfo(15).FaceName("Courier New")));
    for (const std::u16string& line : selection_.lines()) {
        list_->Append(platform::toWxString(line));
    }
    if (!list_->IsEmpty()) {
        // Setting the selection from code sends no list box event, so the selection object does
        // not hear of this line here; onOk() passes it on.
        list_->SetSelection(0);
    }
    sizer->Add(list_, 1, wxALL | wxEXPAND, 10);

    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, groupId, textOf(texts_, "PROT_DATENAUSWAHL_GROUP")),
                                       wxVERTICAL);
    // wxRB_GROUP starts a new group here, and the two buttons made after it join it, so choosing
    // one clears the others.
    auto* all = new wxRadioButton(this, allId, textOf(texts_, "PROT_ALLE"), wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP);
    auto* records = new wxRadioButton(this, recordsId, textOf(texts_, "PROT_DATENSATZ"));
    auto* dateTime = new wxRadioButton(this, dateTimeId, textOf(texts_, "PROT_DATUMZEIT"));
    all->SetValue(true);
    dateTime->Disable();
    group->Add(all, 0, wxALL, 4);
    group->Add(records, 0, wxALL, 4);
    group->Add(dateTime, 0, wxALL, 4);
    auto* range = new wxFlexGridSizer(2, 4, 4);
    fromLabel_ = new wxStaticText(this, fromLabelId, textOf(texts_, "PROT_VON"));
    from_ = new wxTextCtrl(this, fromId);
    toLabel_ = new wxStaticText(this, toLabelId, textOf(texts_, "PROT_BIS"));
    to_ = new wxTextCtrl(this, toId);
    range->Add(fromLabel_);
    range->Add(from_);
    range->Add(toLabel_);
    range->Add(to_);
    group->Add(range, 0, wxALL, 4);
    sizer->Add(group, 0, wxALL | wxEXPAND, 10);

    wxSizer* buttons = CreateButtonSizer(wxOK | wxCANCEL);
    if (auto* cancel = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL))) {
        cancel->SetLabel(textOf(texts_, "Abbrechen"));
    }
    sizer->Add(buttons, 0, wxALL | wxALIGN_CENTRE, 10);
    SetSizerAndFit(sizer);
    Centre();
    showRange();

    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        selection_.selectLine(list_->GetSelection());
        showRange();
    });
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { onOk(); });
    for (wxRadioButton* button : {all, records, dateTime}) {
        button->Bind(wxEVT_RADIOBUTTON, [this, button](wxCommandEvent&) {
            // Turns the control ids into 0, 1 and 2: the records button gives 1093 - 1092 = 1. The
            // three ids must stay consecutive and in this order.
            selection_.chooseRange(button->GetId() - allId);
            showRange();
        });
    }
    // Handled here in place of the dialog's default, which would close the window before the
    // selection has been asked.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onOk(); }, wxID_OK);
}

// Overwrites both fields with the texts of the selection, so anything typed but not yet handed
// over by onOk() is replaced.
void CProtselect::showRange() {
    const bool enabled = selection_.rangeEnabled();
    for (wxWindow* window : std::initializer_list<wxWindow*>{from_, to_, fromLabel_, toLabel_}) {
        window->Enable(enabled);
    }
    from_->ChangeValue(platform::toWxString(selection_.fromText()));
    to_->ChangeValue(platform::toWxString(selection_.toText()));
}

void CProtselect::onOk() {
    // Line and texts must be in the selection before ok() judges them. Passing the line again
    // covers a first line that was never clicked; an empty list passes wxNOT_FOUND, which is -1.
    selection_.selectLine(list_->GetSelection());
    selection_.setFromText(platform::fromWxString(from_->GetValue()));
    selection_.setToText(platform::fromWxString(to_->GetValue()));
    // Close is the one result that ends the dialog. After the other two it stays open with the
    // entries as typed, and Invalid also shows a message.
    switch (selection_.ok()) {
    case ProtocolSelection::OkResult::Close:
        EndModal(wxID_OK);
        break;
    case ProtocolSelection::OkResult::Invalid:
        wxMessageBox(textOf(texts_, "PROT_INVALID_SELECTION"), GetTitle(), wxOK, this);
        break;
    case ProtocolSelection::OkResult::Stay:
        break;
    }
}

bool chooseProtocol(wxWindow* parent, const CLang& menuTexts, ProtocolSelection& selection) {
    CProtselect dialog(parent, menuTexts, selection);
    // OK alone is not enough: the selection must also hold a line, and a negative index counts as
    // nothing chosen.
    return dialog.ShowModal() == wxID_OK && selection.getSelection() >= 0;
}
