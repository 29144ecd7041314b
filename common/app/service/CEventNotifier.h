#pragma once

// The event notifier's dialog (template 203): made hidden with the main frame and kept for its
// whole life, shown by the command "Ereignis-Benachrichtigung". It edits the settings of the
// notifier's reports, which its owner keeps (EventNotifierPart).

#include "common/app/service/EventReporter.h"

#include <wx/dialog.h>

#include <array>

class CLang;
class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

class CEventNotifier : public wxDialog {
public:
    static constexpr int templateId = 203;

    CEventNotifier(wxWindow* parent, const CLang& menuTexts, EventReporter& notifier);

    EventReporter& notifier() { return notifier_; }
    // Sets the texts and controls anew, as after a switch of the language.
    void initDialog();
    // The dialog's layout for the chosen mode: the fields of the mail or of the program.
    void onModeChanged();
    void onApply();
    void onOk();
    void onBrowseProgram();

private:
    void fillControls();
    NotifierSettings readControls() const;
    wxWindow* controlOf(NotifierField field) const;

    const CLang& menuTexts_;
    EventReporter& notifier_;
    wxStaticBox* events_ = nullptr;
    std::array<wxCheckBox*, 6> eventBoxes_{};
    wxRadioButton* mail_ = nullptr;
    wxRadioButton* program_ = nullptr;
    // Label and edit of server, sender, user name, password, recipient, subject, program and
    // parameter.
    std::array<wxStaticText*, 8> labels_{};
    std::array<wxTextCtrl*, 8> edits_{};
    wxButton* browse_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* apply_ = nullptr;
    wxButton* cancel_ = nullptr;
    // The distance of one field row from the next, in pixels.
    int rowStep_ = 28;
};
