#pragma once

// The simulated clock (template 113): a date and a time picker, each with a button that takes the
// computer's clock. After OK the caller reads the clock and hands it to the simulation.

#include "common/app/sim/SimPanelLogic.h"

#include <wx/dialog.h>

class wxDatePickerCtrl;
class wxTimePickerCtrl;

class SimRTC : public wxDialog {
public:
    static constexpr int dateId = 111;
    static constexpr int timeId = 112;
    static constexpr int currentDateId = 109;
    static constexpr int currentTimeId = 110;

    SimRTC(wxWindow* parent, const CLang& menuTexts);

    // The date and the time chosen; read after OK.
    SimClock chosen() const;

private:
    wxDatePickerCtrl* date_ = nullptr;
    wxTimePickerCtrl* time_ = nullptr;
};
