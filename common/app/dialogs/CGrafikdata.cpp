/*
 * Shows a one-line number field in a small dialog and converts its text to an integer on request.
 */
#include "common/app/dialogs/CGrafikdata.h"

#include "platform/Numbers.h"
#include "platform/ui/WxText.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

CGrafikdata::CGrafikdata(wxWindow* parent, const std::u16string& title, const std::u16string& label)
    : wxDialog(parent, wxID_ANY, platform::toWxString(title.empty() ? u"Grafikdaten" : title)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, platform::toWxString(label)), 0, wxALL, 10);
    // The validator filters out typed characters other than digits, so no minus sign can be typed.
    entry_ = new wxTextCtrl(this, numberId, "0", wxDefaultPosition, wxSize(120, -1), 0,
                            wxTextValidator(wxFILTER_DIGITS));
    sizer->Add(entry_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_CENTRE, 10);
    SetSizerAndFit(sizer);
    Centre();
    entry_->SetFocus();
    // With the "0" selected, the first digit typed replaces it.
    entry_->SelectAll();
}

// Reads the control directly, so call it while the dialog still exists.
int32_t CGrafikdata::number() const {
    return platform::atoiC(platform::fromWxString(entry_->GetValue()));
}
