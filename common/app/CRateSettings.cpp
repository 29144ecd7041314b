/*
 * Shows six rates as number fields and gives them back through the member rates. The toolkit calls
 * TransferDataToWindow when the dialog opens and TransferDataFromWindow on OK, so the caller sets
 * rates before showing the dialog and reads it after OK; Cancel leaves it as it was. The label
 * keys, the ids, the edits and the pointers from fieldsOf are matched by index alone.
 */
#include "common/app/CRateSettings.h"

#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr std::array<std::string_view, 6> labelKeys{"aquisitionRate", "displayRate",       "parameterUpdate",
                                                    "timeGraphic",    "compressedGraphic", "burstGraphic"};

// The pointers lead into r and hold only while it lives. Their order must stay that of labelKeys,
// or a number appears under another rate's label.
std::array<int32_t*, 6> fieldsOf(Rates& r) {
    return {&r.acquisition, &r.display, &r.update, &r.timeGraphic, &r.compressedGraphic, &r.burstGraphic};
}

} // namespace

CRateSettings::CRateSettings(wxWindow* parent, const TextOfKey& textOf, std::function<Rates()> defaultRates)
    : wxDialog(parent, wxID_ANY, platform::toWxString(withoutAccessMarks(textOf("Raten")))),
      defaultRates_(std::move(defaultRates)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        grid->Add(new wxStaticText(this, labelIds[i], platform::toWxString(textOf(labelKeys[i]))), 0,
                  wxALIGN_CENTRE_VERTICAL);
        // Index 5, the burst graphic rate, can be seen but not typed into; it is still read back
        // on OK.
        fields_[i] = new wxTextCtrl(this, fieldIds[i], wxEmptyString, wxDefaultPosition, wxSize(90, -1),
                                    i == 5 ? wxTE_READONLY : 0);
        grid->Add(fields_[i], 0);
    }
    sizer->Add(grid, 0, wxALL, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* reset = new wxButton(this, resetAllId, platform::toWxString(textOf("ResetAll")));
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { resetAll(); });
    buttons->Add(reset, 0, wxALL, 8);
    buttons->Add(new wxButton(this, wxID_OK, wxT("OK")), 0, wxALL, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, platform::toWxString(textOf("Abbrechen"))), 0, wxALL, 8);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
}

void CRateSettings::show(const Rates& values) {
    // fieldsOf needs a Rates it may change, hence the copy.
    Rates copy = values;
    const std::array<int32_t*, 6> numbers = fieldsOf(copy);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->ChangeValue(wxString::Format("%d", *numbers[i]));
    }
}

bool CRateSettings::TransferDataToWindow() {
    show(rates);
    return true;
}

bool CRateSettings::TransferDataFromWindow() {
    const std::array<int32_t*, 6> numbers = fieldsOf(rates);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        long value = 0;
        if (!fields_[i]->GetValue().ToLong(&value)) {
            // Set again because a failed ToLong may leave part of a number behind: empty text or
            // "12x" gives 0, and OK is not refused.
            value = 0;
        }
        *numbers[i] = static_cast<int32_t>(value);
    }
    return true;
}

void CRateSettings::resetAll() {
    if (defaultRates_) {
        // Fills the edits only; rates takes the defaults when OK is pressed.
        show(defaultRates_());
    }
}
