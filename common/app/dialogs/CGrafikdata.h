#pragma once

// The small dialog (template 169) that asks for the number of the record to go to.

#include <wx/dialog.h>

#include <cstdint>
#include <string>

class wxTextCtrl;

class CGrafikdata : public wxDialog {
public:
    static constexpr int numberId = 1042;

    // Title and label are the plug-in's dialog texts "RecPanel_Grafikdaten" and
    // "RecPanel_Datensatznummer".
    CGrafikdata(wxWindow* parent, const std::u16string& title, const std::u16string& label);

    // The number entered, 0 for none.
    int32_t number() const;

private:
    wxTextCtrl* entry_;
};
