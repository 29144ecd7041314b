/*
 * Lets the operator pick a date and a time, and converts between the pickers' values and SimClock.
 * Until chosen() reads them, the pickers alone hold the choice; nothing here reaches the
 * simulation.
 */
#include "common/app/sim/SimRTC.h"

#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/timectrl.h>

namespace {

// A free function, since the constructor needs the title for the base class before the dialog
// exists.
wxString textOf(const CLang& texts, const char* key) {
    return platform::toWxString(SimClock::text(texts, key));
}

} // namespace

SimRTC::SimRTC(wxWindow* parent, const CLang& menuTexts)
    : wxDialog(parent, 113, textOf(menuTexts, "SimRTC")) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 2, 6, 6);
    date_ = new wxDatePickerCtrl(this, dateId);
    time_ = new wxTimePickerCtrl(this, timeId);
    auto* currentDate = new wxButton(this, currentDateId, textOf(menuTexts, "ActDate"));
    auto* currentTime = new wxButton(this, currentTimeId, textOf(menuTexts, "ActTime"));
    currentDate->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // A temporary clock carries the value over; only its date is used, so the time picker
        // keeps its setting.
        SimClock clock;
        clock.takeCurrentDate();
        // wxDateTime counts months from 0, SimClock from 1: March goes in as 3 - 1 = 2.
        date_->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(clock.date().day),
                                   static_cast<wxDateTime::Month>(clock.date().month - 1), clock.date().year));
    });
    currentTime->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        SimClock clock;
        clock.takeCurrentTime();
        time_->SetTime(clock.time().hour, clock.time().minute, clock.time().second);
    });
    grid->Add(date_);
    grid->Add(currentDate);
    grid->Add(time_);
    grid->Add(currentTime);
    sizer->Add(grid, 0, wxALL, 10);
    wxSizer* buttons = CreateButtonSizer(wxOK | wxCANCEL);
    // CreateButtonSizer has just made the buttons as children of the dialog, so the search by id
    // must come after it.
    if (auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK))) {
        ok->SetLabel(textOf(menuTexts, "OK"));
    }
    if (auto* cancel = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL))) {
        cancel->SetLabel(textOf(menuTexts, "Abbrechen"));
    }
    sizer->Add(buttons, 0, wxALL | wxALIGN_CENTRE, 10);
    // Fitted after the labels are set, so that the size allows for their length.
    SetSizerAndFit(sizer);
    Centre();
}

SimClock SimRTC::chosen() const {
    SimClock clock;
    const wxDateTime date = date_->GetValue();
    // The reverse of the button's conversion: wx's December, 11, becomes 12, as packedDate needs
    // it.
    clock.setDate({date.GetYear(), static_cast<int>(date.GetMonth()) + 1, date.GetDay()});
    int hour = 0;
    int minute = 0;
    int second = 0;
    time_->GetTime(&hour, &minute, &second);
    clock.setTime({hour, minute, second});
    return clock;
}
