/*
 * Builds the data-storage dialog in code and moves values between its controls and a CDataExport
 * object, which holds the settings and judges new ones. Filling goes from settings() to the
 * controls; OK and Apply read the controls into a copy, hand it to apply() and, if it is accepted,
 * fill the controls again. The dialog is also the host that CDataExport calls back for texts,
 * message boxes, timers, saving and the online state. Closing normally only hides the window, so
 * the settings and their timers go on working. Controls are found by their numeric ids, so they
 * must exist before anything is filled or read.
 */
#include "common/app/dialogs/CDataExportDialog.h"

#include "common/app/dialogs/WxMessageBox.h"
#include "common/record/CConPanel.h"
#include "common/setup/CSystemSetup.h"
#include "interfaces/CLang.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/valtext.h>

#include <algorithm>
#include <climits>

namespace {

// The controls of one export, database first.
struct ExportIds {
    // The fields are filled by position and are all int, so a swapped pair would still compile.
    // The order here and in the two tables below must stay the same.
    int on, atTime, time, every, count, unit, name, folder, browse, nameLabel, folderLabel, group;
};
// initTexts uses the ids from dataStorageTexts() as window ids, and take() does the same with the
// id that apply() returns, so these numbers must agree with both.
constexpr ExportIds databaseIds = {1104, 1120, 1105, 1113, 1108, 1121, 1109, 1110, 1112, 1122, 1123, 1119};
constexpr ExportIds csvIds = {1106, 1125, 1107, 1114, 1111, 1177, 1115, 1116, 1117, 1127, 1128, 1124};
constexpr int recordingGroup = 1129;
constexpr int semicolonButton = 1134;
constexpr int commaButton = 1135;
constexpr int selectionButton = 1136;
constexpr int valueButton = 1137;
constexpr int autoStartBox = 1118;
constexpr int storeRateLabel = 1130;
constexpr int storeRateEdit = 1131;
constexpr int eventToleranceLabel = 1132;
constexpr int eventToleranceEdit = 1133;
constexpr int storeRateDefault = 1140;
constexpr int eventToleranceDefault = 1142;
constexpr int applyButton = 1143;
constexpr int semicolonNote = 1138;
constexpr int commaNote = 1139;

// Gives null when the id is missing or belongs to another kind of control. Callers that use the
// result unchecked rely on createControls having made that control with that type.
template <typename Control> Control* find(wxWindow* window, int id) {
    return dynamic_cast<Control*>(window->FindWindow(id));
}

// The settings keep text as Windows-1252 bytes, so the field's text is converted here and
// fillControls converts it back. A missing field reads as empty.
std::string textOf(wxWindow* window, int id) {
    auto* field = find<wxTextCtrl>(window, id);
    return field ? platform::utf16ToWindows1252(platform::fromWxString(field->GetValue())) : std::string();
}

// Serves check boxes and radio buttons alike, trying the check box first; an id that is neither
// reads as off.
bool checked(wxWindow* window, int id) {
    if (auto* box = find<wxCheckBox>(window, id)) {
        return box->GetValue();
    }
    auto* radio = find<wxRadioButton>(window, id);
    return radio && radio->GetValue();
}

} // namespace

// calls_ is built from the member context_, as the parameter has already been moved from. This
// needs context_ to stay declared before calls_ in the class.
CDataExportDialog::CDataExportDialog(wxWindow* parent, DataExportContext context)
    : wxDialog(parent, wxID_ANY, "Datenspeicherung"), context_(std::move(context)),
      calls_(context_.calls ? context_.calls : std::make_shared<LibraryConPanelCalls>()) {
    createControls();
    // The panel is asked for at each use instead of being kept, since it may not exist yet when
    // the dialog is made.
    settings_ = std::make_unique<CDataExport>(
        *calls_, [this] { return context_.owner ? context_.owner->panel() : nullptr; }, *this);
    initTexts();
    fillControls();
    // Comes last, so that a call back into this host finds the controls filled and settings_
    // assigned, which the timer handler needs.
    settings_->onCreate();
}

CDataExportDialog::~CDataExportDialog() {
    for (auto& [id, timer] : timers_) {
        timer.Stop();
    }
}

void CDataExportDialog::createControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Both exports get the same rows; only the CSV box has the separator and value choices added.
    for (const ExportIds& ids : {databaseIds, csvIds}) {
        auto* box = new wxStaticBoxSizer(new wxStaticBox(this, ids.group, wxEmptyString), wxVERTICAL);
        auto* when = new wxBoxSizer(wxHORIZONTAL);
        when->Add(new wxCheckBox(this, ids.on, wxEmptyString), 0, wxRIGHT | wxALIGN_CENTRE_VERTICAL, 8);
        when->Add(new wxCheckBox(this, ids.atTime, wxEmptyString), 0, wxRIGHT | wxALIGN_CENTRE_VERTICAL, 4);
        when->Add(new wxTimePickerCtrl(this, ids.time), 0, wxRIGHT, 8);
        when->Add(new wxCheckBox(this, ids.every, wxEmptyString), 0, wxRIGHT | wxALIGN_CENTRE_VERTICAL, 4);
        when->Add(new wxTextCtrl(this, ids.count, "1", wxDefaultPosition, wxSize(60, -1), 0,
                                 wxTextValidator(wxFILTER_DIGITS)),
                  0, wxRIGHT, 4);
        auto* unit = new wxChoice(this, ids.unit);
        // The order matters: index 0 is hours and index 1 minutes, as fillControls and
        // readControls assume.
        unit->Append("h");
        unit->Append("m");
        when->Add(unit);
        box->Add(when, 0, wxALL, 4);
        auto* where = new wxFlexGridSizer(3, 4, 4);
        where->Add(new wxStaticText(this, ids.nameLabel, wxEmptyString), 0, wxALIGN_CENTRE_VERTICAL);
        where->Add(new wxTextCtrl(this, ids.name, wxEmptyString, wxDefaultPosition, wxSize(260, -1)));
        where->AddSpacer(0);
        where->Add(new wxStaticText(this, ids.folderLabel, wxEmptyString), 0, wxALIGN_CENTRE_VERTICAL);
        where->Add(new wxTextCtrl(this, ids.folder, wxEmptyString, wxDefaultPosition, wxSize(260, -1)));
        where->Add(new wxButton(this, ids.browse, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
        box->Add(where, 0, wxALL, 4);
        // The group id serves as the mark of the CSV export.
        if (ids.group == csvIds.group) {
            auto* separator = new wxFlexGridSizer(2, 4, 8);
            separator->Add(new wxRadioButton(this, semicolonButton, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                             wxRB_GROUP));
            separator->Add(new wxStaticText(this, semicolonNote, wxEmptyString));
            separator->Add(new wxRadioButton(this, commaButton, wxEmptyString));
            separator->Add(new wxStaticText(this, commaNote, wxEmptyString));
            // wxRB_GROUP starts a second group here. Without it the four buttons would form one
            // group, and choosing the value form would clear the chosen separator.
            separator->Add(new wxRadioButton(this, selectionButton, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                             wxRB_GROUP));
            separator->AddSpacer(0);
            separator->Add(new wxRadioButton(this, valueButton, wxEmptyString));
            box->Add(separator, 0, wxALL, 4);
        }
        top->Add(box, 0, wxALL | wxEXPAND, 6);
    }
    auto* recording = new wxStaticBoxSizer(new wxStaticBox(this, recordingGroup, wxEmptyString), wxVERTICAL);
    recording->Add(new wxCheckBox(this, autoStartBox, wxEmptyString), 0, wxALL, 4);
    auto* rates = new wxFlexGridSizer(3, 4, 8);
    for (const auto& [label, edit, standard] : {std::tuple{storeRateLabel, storeRateEdit, storeRateDefault},
                                                 std::tuple{eventToleranceLabel, eventToleranceEdit,
                                                            eventToleranceDefault}}) {
        rates->Add(new wxStaticText(this, label, wxEmptyString), 0, wxALIGN_CENTRE_VERTICAL);
        rates->Add(new wxTextCtrl(this, edit, wxEmptyString, wxDefaultPosition, wxSize(80, -1)));
        rates->Add(new wxButton(this, standard, wxEmptyString));
    }
    recording->Add(rates, 0, wxALL, 4);
    top->Add(recording, 0, wxALL | wxEXPAND, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, wxEmptyString), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, applyButton, wxEmptyString), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxEmptyString));
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 6);
    SetSizerAndFit(top);

    // Check box events travel up from the controls to the dialog, so one handler serves them all.
    // The auto-start box triggers it too, but no rule depends on that box.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { applyEnableRules(); });
    // The event is not skipped, so the toolkit's own handling of OK and Cancel does not run. That
    // keeps the dialog open when take() refuses the values.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        const int id = event.GetId();
        if (id == wxID_OK || id == applyButton) {
            take(id == wxID_OK);
        } else if (id == wxID_CANCEL) {
            // Edits stay in the hidden controls; showWindow overwrites them from the settings.
            Hide();
        } else if (id == databaseIds.browse || id == csvIds.browse) {
            browse(id == databaseIds.browse ? databaseIds.folder : csvIds.folder);
        } else if (id == storeRateDefault || id == eventToleranceDefault) {
            const int32_t value =
                id == storeRateDefault ? calls_->recDefaultStoreRate() : calls_->recDefaultEventTolerance();
            // Only the field changes; the value reaches the settings with the next OK or Apply.
            find<wxTextCtrl>(this, id == storeRateDefault ? storeRateEdit : eventToleranceEdit)
                ->ChangeValue(std::to_string(value));
        }
    });
    // A close that can be vetoed becomes a hide, which keeps the window alive as the owner of the
    // timers. One that can't be vetoed goes on to the default handling.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) {
            Hide();
            event.Veto();
            return;
        }
        event.Skip();
    });
}

// Only sets labels, so it can run again when the texts change. Text id 0 is the title, 1 and 2
// stand for OK and Cancel, and other ids are window ids.
void CDataExportDialog::initTexts() {
    for (const DataStorageText& text : dataStorageTexts()) {
        const wxString label = platform::toWxString(menuText(text.key));
        if (text.id == 0) {
            SetTitle(label);
            continue;
        }
        // 3 and 4 are texts of the folder dialog and the record limit, not of a control.
        const int id = text.id == 1 ? wxID_OK : text.id == 2 ? wxID_CANCEL : text.id;
        if (wxWindow* control = text.id == 3 || text.id == 4 ? nullptr : FindWindow(id)) {
            control->SetLabel(label);
        }
    }
    // The controls were made with empty labels, so the layout and the window size must be worked
    // out again for the new texts.
    Layout();
    Fit();
}

// Needs createControls and settings_ to be done, as neither is checked. ChangeValue is used
// because, unlike SetValue, it sends no text event.
void CDataExportDialog::fillControls() {
    const DataStorageSettings& settings = settings_->settings();
    for (const auto& [ids, schedule] :
         {std::pair{databaseIds, &settings.database}, std::pair{csvIds, &settings.csv}}) {
        find<wxCheckBox>(this, ids.on)->SetValue(schedule->on);
        find<wxCheckBox>(this, ids.atTime)->SetValue(schedule->atTime);
        find<wxTimePickerCtrl>(this, ids.time)->SetTime(schedule->hour, schedule->minute, schedule->second);
        find<wxCheckBox>(this, ids.every)->SetValue(schedule->every);
        find<wxTextCtrl>(this, ids.count)->ChangeValue(std::to_string(schedule->count));
        find<wxChoice>(this, ids.unit)->SetSelection(schedule->minutes ? 1 : 0);
        find<wxTextCtrl>(this, ids.name)->ChangeValue(platform::toWxString(platform::windows1252ToUtf16(schedule->pattern)));
        find<wxTextCtrl>(this, ids.folder)->ChangeValue(platform::toWxString(platform::windows1252ToUtf16(schedule->folder)));
    }
    // Setting one button of a group clears the other, so only the chosen one is touched.
    find<wxRadioButton>(this, settings.comma ? commaButton : semicolonButton)->SetValue(true);
    find<wxRadioButton>(this, settings.selectionTexts ? selectionButton : valueButton)->SetValue(true);
    find<wxCheckBox>(this, autoStartBox)->SetValue(settings.autoStart);
    find<wxTextCtrl>(this, storeRateEdit)->ChangeValue(std::to_string(settings.storeRate));
    find<wxTextCtrl>(this, eventToleranceEdit)->ChangeValue(std::to_string(settings.eventTolerance));
    // Setting a check box from code sends no event, so the rules must be applied by hand.
    applyEnableRules();
}

// Each level needs the one above: on, then atTime, then every. With on ticked, atTime clear and
// every still ticked, the atTime box and the name and folder fields are enabled, while time,
// every, count and unit are disabled. Ticks of disabled boxes are kept, not cleared.
void CDataExportDialog::applyEnableRules() {
    for (const ExportIds& ids : {databaseIds, csvIds}) {
        const bool on = checked(this, ids.on);
        const bool atTime = on && checked(this, ids.atTime);
        const bool every = atTime && checked(this, ids.every);
        FindWindow(ids.atTime)->Enable(on);
        FindWindow(ids.time)->Enable(atTime);
        FindWindow(ids.every)->Enable(atTime);
        FindWindow(ids.count)->Enable(every);
        FindWindow(ids.unit)->Enable(every);
        for (int id : {ids.name, ids.nameLabel, ids.folder, ids.folderLabel, ids.browse}) {
            FindWindow(id)->Enable(on);
        }
    }
}

DataStorageSettings CDataExportDialog::readControls() {
    // Starts from the current settings, so a member without a control here keeps its value.
    // Disabled controls are read as well.
    DataStorageSettings form = settings_->settings();
    for (const auto& [ids, schedule] : {std::pair{databaseIds, &form.database}, std::pair{csvIds, &form.csv}}) {
        schedule->on = checked(this, ids.on);
        schedule->atTime = checked(this, ids.atTime);
        find<wxTimePickerCtrl>(this, ids.time)->GetTime(&schedule->hour, &schedule->minute, &schedule->second);
        schedule->every = checked(this, ids.every);
        schedule->count = platform::atoiC(textOf(this, ids.count));
        // Anything but index 1, even no selection, counts as hours.
        schedule->minutes = find<wxChoice>(this, ids.unit)->GetSelection() == 1;
        schedule->pattern = textOf(this, ids.name);
        schedule->folder = textOf(this, ids.folder);
    }
    form.comma = !checked(this, semicolonButton);
    form.selectionTexts = checked(this, selectionButton);
    form.autoStart = checked(this, autoStartBox);
    form.storeRate = platform::atoiC(textOf(this, storeRateEdit));
    form.eventTolerance = platform::atoiC(textOf(this, eventToleranceEdit));
    return form;
}

// apply() returns 0 when it took the values, otherwise the id of a control, which gets the focus.
// After a refusal the typed values stay for correction and the dialog stays open, even for OK.
// After success the controls are filled again to show what the settings now hold.
bool CDataExportDialog::take(bool close) {
    const int failed = settings_->apply(readControls());
    if (failed != 0) {
        if (wxWindow* field = FindWindow(failed)) {
            field->SetFocus();
        }
        return false;
    }
    fillControls();
    if (close) {
        Hide();
    }
    return true;
}

// Opens at the folder now in the field. Cancelling leaves the field alone, and a chosen folder is
// stored only by OK or Apply.
void CDataExportDialog::browse(int folderField) {
    wxDirDialog dialog(this, platform::toWxString(menuText("Ordnerauswahl")),
                       find<wxTextCtrl>(this, folderField)->GetValue(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK) {
        find<wxTextCtrl>(this, folderField)->ChangeValue(dialog.GetPath());
    }
}

void CDataExportDialog::showWindow() {
    // Drops edits left from an earlier Cancel or close, and also unsaved ones if the dialog is
    // already showing.
    fillControls();
    Show();
    Raise();
}

// Without a text table each text is empty.
std::u16string CDataExportDialog::menuText(std::string_view key) {
    return context_.menuTexts ? context_.menuTexts->getText(key) : std::u16string();
}

void DataExportOwner::showMessage(wxWindow& dialog, const std::u16string& text) {
    showOkBox(dialog, text);
}

void CDataExportDialog::showMessage(const std::u16string& text) {
    if (context_.owner) {
        context_.owner->showMessage(*this, text);
        return;
    }
    showOkBox(*this, text);
}

// Makes the timer for an id at first use and reuses it afterwards; starting a running timer
// restarts it with the new wait. The timer repeats until killTimer, and a wait of 0 or less
// becomes 1 ms.
void CDataExportDialog::startTimer(int id, int64_t ms) {
    auto [entry, made] = timers_.try_emplace(id);
    wxTimer& timer = entry->second;
    // The handler is bound once per id. Binding at every start would pile up handlers, and one
    // tick would call onTimer several times.
    if (made) {
        timer.SetOwner(this, id);
        Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { settings_->onTimer(event.GetId()); }, id);
    }
    // A window timer holds an int of milliseconds; the settings ask for a longer wait in parts.
    timer.Start(static_cast<int>(std::clamp<int64_t>(ms, 1, longestTimerMs)), wxTIMER_CONTINUOUS);
}

// The entry stays in the map, so a later startTimer does not bind a second handler. An id that was
// never started is ignored.
void CDataExportDialog::killTimer(int id) {
    if (const auto found = timers_.find(id); found != timers_.end()) {
        found->second.Stop();
    }
}

// Fails when there is no owner or set-up; otherwise a negative result from the set-up means
// failure and 0 or more success.
bool CDataExportDialog::saveRecording(const std::string& path) {
    SystemSetup* setup = context_.owner ? context_.owner->systemSetup() : nullptr;
    if (!setup) {
        return false;
    }
    setup->setExportWhileRecording(true);
    return setup->saveRecording(path) >= 0;
}

// Reports 0 when there is no set-up to ask.
int32_t CDataExportDialog::onlineState() {
    SystemSetup* setup = context_.owner ? context_.owner->systemSetup() : nullptr;
    return setup ? setup->isOnline() : 0;
}
