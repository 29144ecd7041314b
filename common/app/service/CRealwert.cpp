/*
 * Asks for one value as text, shown between a caption and a unit. The caller fills the public
 * strings before showing the dialog; wxWidgets calls the two transfer methods when the dialog
 * opens and when OK is pressed, so a cancel leaves `value` as it was.
 */
#include "common/app/service/CRealwert.h"

#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CRealwert::CRealwert(wxWindow* parent, const std::u16string& title)
    : wxDialog(parent, wxID_ANY, platform::toWxString(title)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    captionText_ = new wxStaticText(this, captionId, wxEmptyString);
    sizer->Add(captionText_, 0, wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    valueField_ = new wxTextCtrl(this, valueId, wxEmptyString, wxDefaultPosition, wxSize(140, -1));
    unitText_ = new wxStaticText(this, unitId, wxEmptyString);
    row->Add(valueField_, 1, wxALL, 8);
    row->Add(unitText_, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 8);
    sizer->Add(row, 0, wxEXPAND);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(sizer);
}

bool CRealwert::TransferDataToWindow() {
    valueField_->ChangeValue(platform::toWxString(value));
    captionText_->SetLabel(platform::toWxString(caption));
    unitText_->SetLabel(platform::toWxString(unit));
    // The labels were empty when the constructor sized the window, so they are laid out again with
    // their texts.
    Layout();
    return true;
}

bool CRealwert::TransferDataFromWindow() {
    value = platform::fromWxString(valueField_->GetValue());
    return true;
}
