#pragma once

// The port selection (template 160): a drop-down list 1064 of "COM1" to "COM6"; index n stands
// for port n + 1. The caller sets portIndex before showing it and reads it after OK.

#include "common/app/state/SmallDialogTexts.h"

#include <wx/dialog.h>

class wxChoice;

class CComSelect : public wxDialog {
public:
    static constexpr int listId = 1064;
    static constexpr int labelId = 1000;

    CComSelect(wxWindow* parent, const TextOfKey& textOf);

    int portIndex = -1;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    wxChoice* list_ = nullptr;
};
