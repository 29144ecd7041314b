#pragma once

// The window of the channel dialog: binds its controls to the dialog's values (GraphDlg in
// lumeno/charts/ChartLegend.h) and runs it modally for a channel button.

#include "lumeno/charts/ChartLegend.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

class GraphDlgWnd : public wxDialog {
public:
    GraphDlgWnd(wxWindow* parent, GraphDlg& dialog);

    // The controls' values into the dialog's fields, as OK takes them.
    void takeControls();

private:
    void pick(int32_t buttonId);
    void paintSwatches();

    GraphDlg& dialog_;
    wxTextCtrl* fill_ = nullptr;
    wxTextCtrl* text_ = nullptr;
    wxChoice* lineStyle_ = nullptr;
    wxCheckBox* show_ = nullptr;
    wxCheckBox* autoZoom_ = nullptr;
    wxWindow* fillButton_ = nullptr;
    wxWindow* textButton_ = nullptr;
};

// Runs the dialog without a parent window, as the channel buttons do.
class GraphDlgRunner : public ChannelDialogRunner {
public:
    int runModal(GraphDlg& dialog) override;
};
