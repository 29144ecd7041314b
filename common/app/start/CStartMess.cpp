/*
 * Builds the whole window in its constructor, as a dialog without a parent, and reads the message
 * back from the label itself, so no second copy of the text can get out of step.
 */
#include "common/app/start/CStartMess.h"

#include "platform/ui/WxBitmap.h"
#include "platform/ui/WxText.h"

#include <wx/gauge.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CStartMess::CStartMess(const std::u16string& message, const std::u16string& title, const std::string& iconFile)
    : wxDialog(nullptr, wxID_ANY, platform::toWxString(title), wxDefaultPosition, wxSize(360, 120),
               wxCAPTION | wxSTAY_ON_TOP) {
    if (const wxIcon icon = platform::loadIconFile(iconFile); icon.IsOk()) {
        SetIcon(icon);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    text_ = new wxStaticText(this, messageId, platform::toWxString(message), wxDefaultPosition, wxDefaultSize,
                             wxALIGN_CENTRE_HORIZONTAL);
    progress_ = new wxGauge(this, progressId, 100);
    progress_->SetValue(0);
    progress_->Hide();
    // The equal spacers above and below share the spare height, which centres the text vertically;
    // the sizer gives the hidden gauge no room.
    sizer->AddStretchSpacer();
    sizer->Add(text_, 0, wxALIGN_CENTRE | wxALL, 10);
    sizer->Add(progress_, 0, wxEXPAND | wxALL, 10);
    sizer->AddStretchSpacer();
    SetSizer(sizer);
    Centre();
}

std::u16string CStartMess::message() const {
    return platform::fromWxString(text_->GetLabel());
}
