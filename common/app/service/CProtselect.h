#pragma once

// The protocol selection dialog (template 183): a thin box over ProtocolSelection, with the menu
// texts of its table.

#include "common/link/ProtocolSelection.h"

#include <wx/dialog.h>

class CLang;
class wxListBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CProtselect : public wxDialog {
public:
    static constexpr int listId = 1073;
    static constexpr int allId = 1092;
    static constexpr int recordsId = 1093;
    static constexpr int dateTimeId = 1094;
    static constexpr int fromId = 1095;
    static constexpr int toId = 1096;
    static constexpr int groupId = 1097;
    static constexpr int fromLabelId = 1098;
    static constexpr int toLabelId = 1099;

    // `selection` holds the protocols; it gets the operator's choice.
    CProtselect(wxWindow* parent, const CLang& menuTexts, ProtocolSelection& selection);

private:
    void showRange();
    void onOk();

    const CLang& texts_;
    ProtocolSelection& selection_;
    wxListBox* list_ = nullptr;
    wxTextCtrl* from_ = nullptr;
    wxTextCtrl* to_ = nullptr;
    wxStaticText* fromLabel_ = nullptr;
    wxStaticText* toLabel_ = nullptr;
};

// Shows the dialog modally; true when the operator chose a protocol.
bool chooseProtocol(wxWindow* parent, const CLang& menuTexts, ProtocolSelection& selection);
