#pragma once

// The language selection (template 172): a drop-down list of the project's language names with
// the current one chosen; OK keeps the chosen name.

#include "common/app/state/SmallDialogTexts.h"

#include <wx/dialog.h>

class wxChoice;

class CLanguageSelect : public wxDialog {
public:
    static constexpr std::size_t maxSelection = 100;

    CLanguageSelect(wxWindow* parent, const TextOfKey& textOf);

    // Names separated by commas; `current` is 1-based.
    void setLanguageList(const std::u16string& list, int16_t current);
    const std::u16string& getSelection() const { return selection_; }

    bool TransferDataFromWindow() override;

private:
    wxChoice* list_ = nullptr;
    std::u16string selection_;
};
