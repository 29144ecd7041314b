#pragma once

// The rates dialog (template 185): six fields, the burst graphic's read-only; Reset All shows the
// plug-in's default rates without storing anything, and the caller takes the fields after OK. OK
// (also Return) refuses a field that holds no whole number in its range, telling which and why.

#include "common/app/frame/FrameCalls.h"
#include "common/app/state/SmallDialogTexts.h"

#include <wx/dialog.h>

#include <array>

class wxTextCtrl;

class CRateSettings : public wxDialog {
public:
    static constexpr int resetAllId = 3;
    // Field ids in the order of Rates: acquisition, display, parameter update, time graphic,
    // compressed graphic, burst graphic; each label's id follows its field's.
    static constexpr std::array<int, 6> fieldIds{1071, 1074, 1079, 1081, 1083, 1085};
    static constexpr std::array<int, 6> labelIds{1072, 1076, 1080, 1082, 1084, 1086};

    CRateSettings(wxWindow* parent, const TextOfKey& textOf, std::function<Rates()> defaultRates);

    Rates rates;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    // Reset All: the defaults into the fields.
    void resetAll();

private:
    void show(const Rates& values);

    TextOfKey textOf_;
    std::function<Rates()> defaultRates_;
    std::array<wxTextCtrl*, 6> fields_{};
};
