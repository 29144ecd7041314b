#pragma once

// The real-value entry (template 171): an edit field for the value (1046) with its caption (1049)
// and unit (1047); titled by the plug-in's dialog text "REALWERT_WT".

#include <wx/dialog.h>

#include <string>

class wxStaticText;
class wxTextCtrl;

class CRealwert : public wxDialog {
public:
    static constexpr int valueId = 1046;
    static constexpr int unitId = 1047;
    static constexpr int captionId = 1049;

    CRealwert(wxWindow* parent, const std::u16string& title);

    std::u16string value;
    std::u16string caption;
    std::u16string unit;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    wxTextCtrl* valueField_ = nullptr;
    wxStaticText* captionText_ = nullptr;
    wxStaticText* unitText_ = nullptr;
};
