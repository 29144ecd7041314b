#include "serilo/WindowUi.h"

#include "platform/Codec.h"

#include <wx/msgdlg.h>
// After the base above.
#include <wx/generic/msgdlgg.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/thread.h>

#include <map>
#include <string>
#include <vector>

namespace serilo {

namespace {

wxString wxText(const std::string& text) {
    return wxString::FromUTF8(platform::windows1252ToUtf8(text));
}

// The radio groups of the full dialog: the group's control, its buttons' controls (numbered in a
// row) and the columns they stand in.
struct RadioGroup {
    int group;
    int firstButton;
    int buttons;
    int columns;
};
constexpr RadioGroup radioGroups[] = {
    {ctlBaudrateGroup, ctlBaud1200, 8, 2},
    {ctlDatabitsGroup, ctlData7, 2, 1},
    {ctlParityGroup, ctlNoParity, 3, 1},
    {ctlStopbitsGroup, ctlStop1, 3, 1},
};

// One of the two port dialogs, its controls numbered as the content numbers them. It only shows
// the content and reads the choice back; what they mean is ConfigDialog's.
class PortDialog : public wxDialog {
public:
    explicit PortDialog(const ConfigDialogContent& content)
        : wxDialog(nullptr, wxID_ANY, wxText(content.caption), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE),
          content_(content) {
        for (const auto& [control, text] : content.texts) {
            texts_[control] = text;
        }
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* lists = new wxFlexGridSizer(2, wxSize(8, 6));
        ports_ = addList(*lists, ctlPortLabel, ctlPortList, content.ports, content.portSelection);
        if (content.kind == ConfigDialogKind::UsbOnly) {
            serialNumbers_ = addList(*lists, ctlSerialNumberLabel, ctlSerialNumberList, content.serialNumbers,
                                     content.serialNumberSelection);
        }
        top->Add(lists, 0, wxALL, 10);
        if (content.kind == ConfigDialogKind::Full) {
            auto* groups = new wxBoxSizer(wxHORIZONTAL);
            for (const RadioGroup& group : radioGroups) {
                groups->Add(addGroup(group), 0, wxRIGHT | wxEXPAND, 6);
            }
            top->Add(groups, 0, wxLEFT | wxRIGHT, 10);
        }
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        auto* ok = new wxButton(this, wxID_OK, textOf(ctlOk));
        ok->SetDefault();
        buttons->Add(ok, 0, wxRIGHT, 8);
        buttons->Add(new wxButton(this, wxID_CANCEL, textOf(ctlCancel)));
        top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 10);
        SetSizerAndFit(top);
        CentreOnScreen();
        ports_->SetFocus();
    }

    ConfigDialogChoice choice() const {
        ConfigDialogChoice choice;
        choice.portSelection = ports_->GetSelection();
        if (serialNumbers_) {
            choice.serialNumberSelection = serialNumbers_->GetSelection();
        }
        for (const auto& [control, button] : radios_) {
            if (button->GetValue()) {
                choice.checked.insert(control);
            }
        }
        return choice;
    }

private:
    wxString textOf(int control) const {
        const auto found = texts_.find(control);
        return found != texts_.end() ? wxText(found->second) : wxString();
    }

    wxChoice* addList(wxFlexGridSizer& sizer, int label, int list, const std::vector<std::string>& entries,
                      int selection) {
        sizer.Add(new wxStaticText(this, label, textOf(label)), 0, wxALIGN_CENTRE_VERTICAL);
        auto* choice = new wxChoice(this, list);
        for (const std::string& entry : entries) {
            choice->Append(wxText(entry));
        }
        if (selection >= 0 && selection < static_cast<int>(entries.size())) {
            choice->SetSelection(selection);
        }
        sizer.Add(choice, 0, wxEXPAND);
        return choice;
    }

    wxSizer* addGroup(const RadioGroup& group) {
        auto* box = new wxStaticBoxSizer(new wxStaticBox(this, group.group, textOf(group.group)), wxVERTICAL);
        auto* grid = new wxGridSizer(group.columns, wxSize(8, 2));
        for (int control = group.firstButton; control < group.firstButton + group.buttons; ++control) {
            // Children of the dialog rather than of the box, so that the keys reach them in turn.
            auto* button = new wxRadioButton(this, control, textOf(control), wxDefaultPosition, wxDefaultSize,
                                             control == group.firstButton ? wxRB_GROUP : 0);
            button->SetValue(content_.checked.count(control) != 0);
            radios_[control] = button;
            grid->Add(button);
        }
        box->Add(grid, 0, wxALL, 4);
        return box;
    }

    const ConfigDialogContent& content_;
    std::map<int, std::string> texts_;
    wxChoice* ports_ = nullptr;
    wxChoice* serialNumbers_ = nullptr;
    std::map<int, wxRadioButton*> radios_;
};

} // namespace

bool WindowUi::canShowWindows() {
    return wxTheApp && wxTheApp->IsGUI() && wxThread::IsMain();
}

int WindowUi::showConfigDialog(const ConfigDialogContent& content, ConfigDialogChoice& choice) {
    if (!canShowWindows()) {
        return headless_.showConfigDialog(content, choice);
    }
    PortDialog dialog(content);
    if (dialog.ShowModal() != wxID_OK) {
        return dialogCancel;
    }
    choice = dialog.choice();
    return dialogOk;
}

void WindowUi::showMessage(const std::string& text, const std::string& caption) {
    headless_.showMessage(text, caption);
    if (canShowWindows()) {
        // The toolkit's generic box runs a loop of the toolkit's, as the program's own boxes do, so
        // that the program's end can close it; the desktop's box waits for its answer whatever comes.
        wxGenericMessageDialog box(nullptr, wxText(text), wxText(caption), wxOK | wxCENTRE);
        box.ShowModal();
    }
}

} // namespace serilo
