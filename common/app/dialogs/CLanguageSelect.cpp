/*
 * Fills a drop-down from a comma-separated string and copies the chosen entry's text into a member
 * on OK. The caller fills the list after construction and reads the name after OK; a cancelled
 * dialog leaves it as it was, empty at first.
 */
#include "common/app/dialogs/CLanguageSelect.h"

#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>

CLanguageSelect::CLanguageSelect(wxWindow* parent, const TextOfKey& textOf)
    : wxDialog(parent, wxID_ANY, platform::toWxString(withoutAccessMarks(textOf("Sprachauswahl")))) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(180, -1));
    sizer->Add(list_, 0, wxEXPAND | wxALL, 20);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, wxT("OK")), 0, wxALL, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, platform::toWxString(textOf("Abbrechen"))), 0, wxALL, 8);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    list_->SetFocus();
}

void CLanguageSelect::setLanguageList(const std::u16string& list, int16_t current) {
    list_->Clear();
    for (const std::u16string& name : splitNames(list)) {
        list_->Append(platform::toWxString(name));
    }
    // With three names, 3 selects index 2, while 0 or 4 leaves nothing selected.
    if (current >= 1 && current <= static_cast<int>(list_->GetCount())) {
        list_->SetSelection(current - 1);
    }
}

// Without a choice the name becomes empty and the dialog still closes, as this returns true.
bool CLanguageSelect::TransferDataFromWindow() {
    const int chosen = list_->GetSelection();
    selection_ = chosen == wxNOT_FOUND ? std::u16string()
                                       : platform::fromWxString(list_->GetString(static_cast<unsigned>(chosen)))
                                             .substr(0, maxSelection);
    return true;
}
