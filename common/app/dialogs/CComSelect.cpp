/*
 * Offers a fixed list of six ports and carries the choice in portIndex. The toolkit fills the list
 * from it when the dialog opens and writes it back on OK, so Cancel leaves it unchanged.
 */
#include "common/app/dialogs/CComSelect.h"

#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CComSelect::CComSelect(wxWindow* parent, const TextOfKey& textOf)
    : wxDialog(parent, wxID_ANY, platform::toWxString(withoutAccessMarks(textOf("PortSelection")))) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, labelId, platform::toWxString(textOf("Schnittstelle"))), 0,
             wxALIGN_CENTRE_VERTICAL | wxALL, 8);
    wxArrayString ports;
    // The port names are not checked against the machine. The bound 6 must agree with the one in
    // TransferDataToWindow.
    for (int n = 1; n <= 6; ++n) {
        ports.Add(wxString::Format("COM%d", n));
    }
    list_ = new wxChoice(this, listId, wxDefaultPosition, wxDefaultSize, ports);
    row->Add(list_, 1, wxALL, 8);
    sizer->Add(row, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, platform::toWxString(textOf("OK"))), 0, wxALL, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, platform::toWxString(textOf("Abbrechen"))), 0, wxALL, 8);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
}

bool CComSelect::TransferDataToWindow() {
    // An index outside 0 to 5, such as the initial -1, opens the list with nothing selected.
    list_->SetSelection(portIndex >= 0 && portIndex < 6 ? portIndex : wxNOT_FOUND);
    return true;
}

bool CComSelect::TransferDataFromWindow() {
    // Gives wxNOT_FOUND, which is -1, when OK is pressed without a choice.
    portIndex = list_->GetSelection();
    return true;
}
