/*
 * Puts the simulation panel and the simulated clock behind the main frame's seam interfaces. The
 * panel part owns the logic and keeps one window over it for its whole life, whereas the clock
 * part makes a modal dialog for each run and returns only the chosen time.
 */
#include "common/app/start/SimulationParts.h"

#include "common/app/sim/CSimPanel.h"
#include "common/app/sim/SimRTC.h"

#include <wx/weakref.h>

namespace {

class SimPanelPart : public SimPanelSeam {
public:
    // Members are built in the order of their declaration: the logic takes the simulation and the
    // window takes the logic, so that order must stay. Without a parent the panel gets 800 by 600.
    SimPanelPart(wxWindow* parent, SettingsAccess& settings, const CLang& menuTexts)
        : logic_(settings, simulation_, menuTexts),
          window_(new CSimPanel(parent, logic_, parent ? parent->GetClientSize() : wxSize(800, 600))) {}
    ~SimPanelPart() override {
        // The window may outlive the part (its parent destroys it later): it must not reach the
        // logic that goes with the part.
        if (window_) {
            window_->detach();
            window_->Destroy();
        }
    }
    void showWindow(bool visible) override { window_->Show(visible); }
    bool isShown() override { return window_->IsShown(); }
    void updateSingleModeCheck() override { window_->updateSingleModeCheck(); }
    void initTexts() override { window_->initTexts(); }

private:
    PlugInSimPanelSimulation simulation_;
    SimPanelLogic logic_;
    // A child of the main frame, which may destroy it first.
    wxWeakRef<CSimPanel> window_;
};

class SimClockPart : public SimClockSeam {
public:
    SimClockPart(wxWindow* parent, const CLang& menuTexts) : parent_(parent), texts_(menuTexts) {}
    std::optional<SimClockValue> run() override {
        SimRTC dialog(parent_, texts_);
        // Any end other than OK gives no value, so the caller can tell a cancelled choice from a
        // chosen time.
        if (dialog.ShowModal() != wxID_OK) {
            return std::nullopt;
        }
        const SimClock clock = dialog.chosen();
        return SimClockValue{clock.date().year, clock.date().month, clock.date().day,
                             clock.time().hour, clock.time().minute, clock.time().second};
    }

private:
    wxWindow* parent_;
    // Held by reference, so the texts must outlive the part.
    const CLang& texts_;
};

} // namespace

std::unique_ptr<SimPanelSeam> makeSimPanelPart(wxWindow* parent, SettingsAccess& settings, const CLang& menuTexts) {
    return std::make_unique<SimPanelPart>(parent, settings, menuTexts);
}

std::unique_ptr<SimClockSeam> makeSimClockPart(wxWindow* parent, const CLang& menuTexts) {
    return std::make_unique<SimClockPart>(parent, menuTexts);
}
