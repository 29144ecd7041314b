/*
 * Shows how many records of a protocol download have arrived and, once setTotal() is called, how
 * many there are in all. The window does no transfer itself: its owner feeds it numbers and is
 * told when the operator cancels.
 */
#include "common/app/service/CProtDownload.h"

#include "interfaces/CLang.h"
#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CProtDownload::CProtDownload(wxWindow* parent, const CLang& menuTexts, ProtDownloadOwner& owner)
    : wxDialog(parent, wxID_ANY, platform::toWxString(menuTexts.getText("Protokolldownload"))), owner_(owner) {
    const wxFont font(wxFontInfo(20).FaceName("Arial"));
    auto* grid = new wxFlexGridSizer(2, 8, 12);
    grid->Add(new wxStaticText(this, soFarLabelId, platform::toWxString(owner_.messageText(30043))));
    progress_ = new wxStaticText(this, progressId, "0");
    progress_->SetFont(font);
    grid->Add(progress_);
    totalLabel_ = new wxStaticText(this, totalLabelId, platform::toWxString(owner_.messageText(30044)));
    total_ = new wxStaticText(this, totalId, "");
    total_->SetFont(font);
    grid->Add(totalLabel_);
    grid->Add(total_);
    // Hidden until the total is known; setTotal() shows both and then refits the window, which was
    // sized without them.
    totalLabel_->Hide();
    total_->Hide();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxALL, 12);
    auto* cancel = new wxButton(this, wxID_CANCEL, platform::toWxString(menuTexts.getText("Abbrechen")));
    sizer->Add(cancel, 0, wxALL | wxALIGN_CENTRE, 10);
    SetSizerAndFit(sizer);
    // The event is not skipped, so the dialog's own cancel handling does not run as well. The
    // owner is told first, while the window still exists.
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        owner_.cancelDownload();
        Destroy();
    });
}

void CProtDownload::setProgress(int32_t records) {
    progress_->SetLabel(wxString::Format("%d", records));
}

void CProtDownload::setTotal(int32_t records) {
    total_->SetLabel(wxString::Format("%d", records));
    totalLabel_->Show();
    total_->Show();
    Layout();
    Fit();
}
