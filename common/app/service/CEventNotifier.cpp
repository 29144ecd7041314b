/*
 * Shows the settings of the event notifier in a dialog and hands the edited values back to the
 * EventReporter, which accepts or refuses them. Data goes from notifier_.settings() through
 * fillControls into the controls, and from there through readControls into notifier_.apply. Events
 * and fields are known by their index alone, so the constant tables, the control arrays and the
 * field lists share one order. The mail fields and the program fields lie on the same rows, and
 * onModeChanged shows one group at a time.
 */
#include "common/app/service/CEventNotifier.h"

#include "common/app/dialogs/WxMessageBox.h"
#include "interfaces/CLang.h"
#include "platform/ui/WxText.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The controls of the template: check boxes of events 1 to 6, labels and edits of the fields.
constexpr std::array<int, 6> eventIds{1147, 1151, 1148, 1152, 1149, 1150};
// Index i means the same event here, in eventIds, in eventBoxes_ and in NotifierSettings::report.
constexpr std::array<const char*, 6> eventKeys{"ProgStart", "ProgEnd",      "Online",
                                               "Offline",   "ActiveSysEvt", "InactiveSysEvt"};
// Index i means the same field in labelIds, editIds, fieldKeys and the lists in fillControls and
// readControls; a field added or moved in one has to be added or moved in all, and in controlOf.
constexpr std::array<int, 8> labelIds{1162, 1163, 1164, 1165, 1166, 1168, 1170, 1171};
constexpr std::array<int, 8> editIds{1153, 1154, 1155, 1156, 1167, 1169, 1157, 1158};
constexpr std::array<const char*, 8> fieldKeys{"Server",    "Absender", "Benutzername", "MailPass",
                                               "Recipient", "Betreff",  "Program",      "Param"};
// Fields 0 to 5 belong to the mail, 6 and 7 to the program.
constexpr int firstProgramField = 6;
constexpr int width = 420;
constexpr int rowTop = 150;
constexpr int rowHeight = 28;
constexpr int buttonGap = 12;

class WxQuestions : public NotifierQuestions {
public:
    WxQuestions(wxWindow* parent, const CLang& texts) : parent_(parent), texts_(texts) {}
    void tell(std::u16string_view text) override {
        wxMessageDialog(parent_, platform::toWxString(text), wxEmptyString, wxOK | wxICON_WARNING).ShowModal();
    }
    // Closing the question in any way other than with Yes counts as a no.
    bool askYesNo(std::u16string_view text) override {
        wxMessageDialog ask(parent_, platform::toWxString(text), wxEmptyString, wxYES_NO | wxICON_QUESTION);
        labelAnswerButtons(ask, [this](std::string_view key) { return texts_.getText(key); });
        return ask.ShowModal() == wxID_YES;
    }

private:
    wxWindow* parent_;
    const CLang& texts_;
};

} // namespace

CEventNotifier::CEventNotifier(wxWindow* parent, const CLang& menuTexts, EventReporter& notifier)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, 418)), menuTexts_(menuTexts),
      notifier_(notifier) {

    events_ = new wxStaticBox(this, 1160, wxEmptyString, wxPoint(10, 5), wxSize(width - 30, 100));
    // Two columns, filled row by row: index 3 gives column 1 and row 1, so it stands at x 210, y
    // 50.
    for (std::size_t i = 0; i < eventBoxes_.size(); ++i) {
        const int column = static_cast<int>(i % 2);
        const int row = static_cast<int>(i / 2);
        eventBoxes_[i] = new wxCheckBox(this, eventIds[i], wxEmptyString, wxPoint(20 + column * 190, 25 + row * 25),
                                        wxSize(180, -1));
    }
    // wxRB_GROUP opens a group that the next radio button joins, so choosing one of the two clears
    // the other.
    mail_ = new wxRadioButton(this, 1145, wxEmptyString, wxPoint(20, 115), wxSize(180, -1), wxRB_GROUP);
    program_ = new wxRadioButton(this, 1161, wxEmptyString, wxPoint(210, 115), wxSize(180, -1));
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        // The program's fields start again at the top row: index 7 gets row 1, the same place as
        // index 1 of the mail.
        const int row = static_cast<int>(i < firstProgramField ? i : i - firstProgramField);
        labels_[i] = new wxStaticText(this, labelIds[i], wxEmptyString, wxPoint(20, rowTop + row * rowHeight + 4),
                                      wxSize(120, -1));
        // The program's path is narrower to leave room for the browse button: it ends at 145 + 200
        // = 345, and the button starts at 350.
        const int editWidth = i == firstProgramField ? 200 : 240;
        edits_[i] = new wxTextCtrl(this, editIds[i], wxEmptyString, wxPoint(145, rowTop + row * rowHeight),
                                   wxSize(editWidth, -1), i == 3 ? wxTE_PASSWORD : 0);
    }
    // The toolkit's fields stand taller than the template's rows: the rows take the fields' height.
    rowStep_ = std::max(rowHeight, edits_[0]->GetSize().GetHeight() + 6);
    // The row step needs the height of a real edit, so the rows are placed a second time once the
    // edits exist. An edit 34 pixels high gives a step of 40; one of 20 keeps the 28.
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        const int row = static_cast<int>(i < firstProgramField ? i : i - firstProgramField);
        labels_[i]->Move(20, rowTop + row * rowStep_ + 4);
        edits_[i]->Move(145, rowTop + row * rowStep_);
    }
    browse_ = new wxButton(this, 1159, wxEmptyString, wxPoint(350, rowTop), wxSize(35, -1));
    browse_->SetBitmap(wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_BUTTON));
    // The buttons' y of 0 is provisional: onModeChanged moves them below the visible fields.
    ok_ = new wxButton(this, wxID_OK, wxEmptyString, wxPoint(60, 0), wxSize(90, -1));
    apply_ = new wxButton(this, 1172, wxEmptyString, wxPoint(160, 0), wxSize(90, -1));
    cancel_ = new wxButton(this, wxID_CANCEL, wxEmptyString, wxPoint(260, 0), wxSize(90, -1));

    mail_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { onModeChanged(); });
    program_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { onModeChanged(); });
    browse_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onBrowseProgram(); });
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onOk(); });
    apply_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onApply(); });
    cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); });
    // The event is not skipped, so closing the window only hides it and the controls live on for
    // the next showing.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
    // Comes last, since it writes to every control made above.
    initDialog();
}

void CEventNotifier::initDialog() {
    auto text = [this](const char* key) { return platform::toWxString(menuTexts_.getText(key)); };
    SetTitle(text("Notifier"));
    events_->SetLabel(text("Events"));
    for (std::size_t i = 0; i < eventBoxes_.size(); ++i) {
        eventBoxes_[i]->SetLabel(text(eventKeys[i]));
    }
    mail_->SetLabel(text("EMail"));
    program_->SetLabel(text("ExtProg"));
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i]->SetLabel(text(fieldKeys[i]));
    }
    ok_->SetLabel(text("OK"));
    apply_->SetLabel(text("Apply"));
    cancel_->SetLabel(text("Abbrechen"));
    // Input that was not applied is replaced by the notifier's settings here. Setting a radio
    // button from code sends no event, so the layout has to be brought in line by the call that
    // follows.
    fillControls();
    onModeChanged();
}

void CEventNotifier::fillControls() {
    const NotifierSettings& settings = notifier_.settings();
    for (std::size_t i = 0; i < eventBoxes_.size(); ++i) {
        eventBoxes_[i]->SetValue(settings.report[i]);
    }
    (settings.useMail ? mail_ : program_)->SetValue(true);
    const std::array<const std::u16string*, 8> fields{&settings.server,   &settings.sender,    &settings.userName,
                                                      &settings.password, &settings.recipient, &settings.subject,
                                                      &settings.program,  &settings.parameter};
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i]->ChangeValue(platform::toWxString(*fields[i]));
    }
}

// Reads the fields of both modes, hidden ones included, so the values of the mode not chosen are
// kept in the settings as well.
NotifierSettings CEventNotifier::readControls() const {
    NotifierSettings settings;
    for (std::size_t i = 0; i < eventBoxes_.size(); ++i) {
        settings.report[i] = eventBoxes_[i]->GetValue();
    }
    settings.useMail = mail_->GetValue();
    const std::array<std::u16string*, 8> fields{&settings.server,   &settings.sender,    &settings.userName,
                                                &settings.password, &settings.recipient, &settings.subject,
                                                &settings.program,  &settings.parameter};
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        *fields[i] = platform::fromWxString(edits_[i]->GetValue());
    }
    return settings;
}

void CEventNotifier::onModeChanged() {
    const bool mail = mail_->GetValue();
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        // A field shows when its group is the chosen one: index 6 under the program gives false ==
        // false, so it is shown; under the mail it gives false == true and is hidden.
        const bool show = (i < firstProgramField) == mail;
        labels_[i]->Show(show);
        edits_[i]->Show(show);
    }
    browse_->Show(!mail);
    // The buttons go below the mode's last field and the window ends below them, whatever height
    // the toolkit gives its controls.
    const int rows = mail ? firstProgramField : static_cast<int>(edits_.size()) - firstProgramField;
    // With a step of 28 the six mail rows put the buttons at 150 + 168 + 12 = 330, the two program
    // rows at 150 + 56 + 12 = 218.
    const int top = rowTop + rows * rowStep_ + buttonGap;
    for (wxButton* button : {ok_, apply_, cancel_}) {
        button->Move(button->GetPosition().x, top);
    }
    SetClientSize(wxSize(width, top + ok_->GetSize().GetHeight() + buttonGap));
}

// Finds the edit to focus after a refusal; the indexes follow the order of fieldKeys. None gives
// null, and the callers then leave the focus where it is.
wxWindow* CEventNotifier::controlOf(NotifierField field) const {
    switch (field) {
    case NotifierField::Server:
        return edits_[0];
    case NotifierField::Sender:
        return edits_[1];
    case NotifierField::UserName:
        return edits_[2];
    case NotifierField::Recipient:
        return edits_[4];
    case NotifierField::Subject:
        return edits_[5];
    case NotifierField::Program:
        return edits_[6];
    case NotifierField::None:
        break;
    }
    return nullptr;
}

void CEventNotifier::onApply() {
    WxQuestions questions(this, menuTexts_);
    NotifierField failed = NotifierField::None;
    // The notifier puts its questions with this dialog as their parent and names the field it
    // refused in `failed`. The dialog stays open whether the settings are taken or not.
    if (!notifier_.apply(readControls(), questions, &failed)) {
        if (wxWindow* control = controlOf(failed)) {
            control->SetFocus();
        }
    }
}

void CEventNotifier::onOk() {
    WxQuestions questions(this, menuTexts_);
    NotifierField failed = NotifierField::None;
    // Hides only after the settings were accepted; otherwise the input stays on screen to be
    // corrected.
    if (notifier_.apply(readControls(), questions, &failed)) {
        Hide();
    } else if (wxWindow* control = controlOf(failed)) {
        control->SetFocus();
    }
}

void CEventNotifier::onBrowseProgram() {
    wxFileDialog dialog(this, wxEmptyString, wxEmptyString, wxEmptyString, "*|*|*.sh|*.sh",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Only the edit changes here; the notifier learns of the path with the next Apply or OK.
    if (dialog.ShowModal() == wxID_OK) {
        edits_[firstProgramField]->SetValue(dialog.GetPath());
    }
}
