#pragma once

// The simulation panel (template 144): a modeless, topmost box beside the main window with the
// time-lapse factor, the single-step mode and the trace of the simulation. Its rules are
// SimPanelLogic's; the main frame creates it once and shows and hides it.

#include "common/app/sim/SimPanelLogic.h"

#include <wx/dialog.h>

class wxRadioButton;
class wxStaticBox;
class wxBitmapToggleButton;

class CSimPanel : public wxDialog {
public:
    static constexpr int groupId = 1174;
    static constexpr int zoomIds[4] = {1011, 1008, 1009, 1010};
    static constexpr int singleModeId = 1004;
    static constexpr int traceId = 1025;

    // Placed from the settings inside the main window's client area of that size.
    CSimPanel(wxWindow* mainFrame, SimPanelLogic& logic, const wxSize& mainClientSize);

    // The captions again, after a change of the language.
    void initTexts();
    // The single-step button as the simulation has the mode.
    void updateSingleModeCheck();
    // The logic goes before the window, which the main frame destroys: nothing reaches it after this.
    void detach() { logic_ = nullptr; }

private:
    void onClose();

    SimPanelLogic* logic_;
    wxStaticBox* group_ = nullptr;
    wxBitmapToggleButton* singleMode_ = nullptr;
};
