#pragma once

// The event notifier's dialog (template 203): made hidden with the main frame and kept for its
// whole life, shown by the command "Ereignis-Benachrichtigung". It owns the notifier, so the
// program's start is reported when it is made and the end when it goes; the plug-in's system
// events reach it through the callback it registers.

#include "common/app/EventReporter.h"

#include <wx/dialog.h>

#include <array>
#include <functional>
#include <memory>

class CLang;
class SettingsAccess;
class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

class CEventNotifier : public wxDialog {
public:
    static constexpr int templateId = 203;
    static constexpr int mailHeight = 418;
    static constexpr int programHeight = 288;

    // `online` answers whether the controller connection is online.
    CEventNotifier(wxWindow* parent, const CLang& menuTexts, CLang& mailTexts, SettingsAccess& projectSettings,
                   std::function<bool()> online);
    ~CEventNotifier() override;

    EventReporter& notifier() { return *notifier_; }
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
    NotifierPorts ports_;
    std::unique_ptr<EventReporter> notifier_;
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
};
