/*
 * Looks up dialog texts in a text table and finishes a dialog with translated buttons.
 */
#include "common/app/state/DialogTexts.h"

#include "interfaces/CLang.h"
#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

wxString tableText(const CLang& texts, const char* key) {
    return platform::toWxString(texts.getText(key));
}

void finishWithOkCancel(wxDialog* dialog, wxSizer* sizer, const CLang& texts) {
    wxSizer* buttons = dialog->CreateButtonSizer(wxOK | wxCANCEL);
    // The button exists only once CreateButtonSizer has made it; should it not be a wxButton, its
    // label stays.
    if (auto* cancel = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL))) {
        cancel->SetLabel(tableText(texts, "Abbrechen"));
    }
    sizer->Add(buttons, 0, wxALL | wxALIGN_CENTRE, 10);
    dialog->SetSizerAndFit(sizer);
    dialog->Centre();
}
