/*
 * Shows six rates as text fields and reads them back into `rates` on OK. The caller sets `rates`
 * before the dialog opens, as the toolkit then calls TransferDataToWindow() to fill the fields; OK
 * calls TransferDataFromWindow(), which stores the set or keeps the dialog open. Reset All changes
 * the field texts alone, so Cancel after it leaves `rates` as it was.
 */
#include "common/app/dialogs/CRateSettings.h"

#include "common/app/dialogs/RateEntry.h"
#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
// After the base class above.
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CRateSettings::CRateSettings(wxWindow* parent, const TextOfKey& textOf, std::function<Rates()> defaultRates)
    : wxDialog(parent, wxID_ANY, platform::toWxString(withoutAccessMarks(textOf("Raten")))), textOf_(textOf),
      defaultRates_(std::move(defaultRates)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    // One index ties the label keys, both id tables and the fields together, so their order must
    // stay the same.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        grid->Add(new wxStaticText(this, labelIds[i], platform::toWxString(textOf(rateLabelKeys[i]))), 0,
                  wxALIGN_CENTRE_VERTICAL);
        fields_[i] = new wxTextCtrl(this, fieldIds[i], wxEmptyString, wxDefaultPosition, wxSize(90, -1),
                                    i == burstRateField ? wxTE_READONLY : 0);
        grid->Add(fields_[i], 0);
    }
    sizer->Add(grid, 0, wxALL, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* reset = new wxButton(this, resetAllId, platform::toWxString(textOf("ResetAll")));
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { resetAll(); });
    buttons->Add(reset, 0, wxALL, 8);
    auto* ok = new wxButton(this, wxID_OK, wxT("OK"));
    // Return in a field confirms the rates, as OK does.
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, platform::toWxString(textOf("Abbrechen"))), 0, wxALL, 8);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
}

void CRateSettings::show(const Rates& values) {
    // rateFields() hands out pointers to changeable numbers, so it is given a copy of the constant
    // argument.
    Rates copy = values;
    const std::array<int32_t*, 6> numbers = rateFields(copy);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // ChangeValue() sends no text event, unlike SetValue().
        fields_[i]->ChangeValue(wxString::Format("%d", *numbers[i]));
    }
}

bool CRateSettings::TransferDataToWindow() {
    show(rates);
    return true;
}

bool CRateSettings::TransferDataFromWindow() {
    std::array<std::u16string, 6> texts;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        texts[i] = platform::fromWxString(fields_[i]->GetValue());
    }
    const RatesEntry entry = readRates(texts, rates);
    // Tests whether there is an index, so field 0 counts as invalid too.
    if (entry.invalidField) {
        // The dialog stays open on the field, so the operator corrects it instead of losing it.
        wxTextCtrl* field = fields_[*entry.invalidField];
        const RateRangeMessage message = rateRangeMessage(textOf_, *entry.invalidField);
        // The toolkit's own box, unlike this one, could not be cancelled when the program is asked
        // to end.
        wxGenericMessageDialog box(this, platform::toWxString(message.text), platform::toWxString(message.title),
                                   wxOK | wxICON_WARNING);
        box.ShowModal();
        field->SetFocus();
        field->SelectAll();
        return false;
    }
    // Reached when no field was refused, so the six rates are replaced together or not at all.
    rates = entry.rates;
    return true;
}

void CRateSettings::resetAll() {
    // Calling an empty std::function would throw; without one the fields keep their texts.
    if (defaultRates_) {
        show(defaultRates_());
    }
}
