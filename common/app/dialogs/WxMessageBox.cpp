#include "common/app/dialogs/WxMessageBox.h"

#include "platform/TerminationSignals.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WxText.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/thread.h>
#include <wx/weakref.h>

#include <algorithm>
#include <string>

namespace {

// The table's word for a button, the toolkit's own where the table has none.
wxString answerWord(const TextOfKey& textOf, std::string_view key, const wxString& toolkitWord) {
    const std::u16string word = textOf ? textOf(key) : std::u16string();
    return word.empty() ? toolkitWord : platform::toWxString(word);
}

} // namespace

void labelAnswerButtons(wxMessageDialogBase& box, const TextOfKey& textOf) {
    box.SetYesNoCancelLabels(answerWord(textOf, "Ja", wxT("Yes")), answerWord(textOf, "Nein", wxT("No")),
                             answerWord(textOf, "Abbrechen", wxT("Cancel")));
    box.SetOKCancelLabels(answerWord(textOf, "OK", wxT("OK")), answerWord(textOf, "Abbrechen", wxT("Cancel")));
}

void showOkBox(wxWindow& owner, const std::u16string& text) {
    // A note waits for nothing: asked for in a timer tick (the record limit), it would stop the
    // views while it stood, and inside a yield it would take no input. The toolkit's generic box
    // runs a loop of the toolkit's, which a termination signal ends.
    wxWeakRef<wxWindow> weakOwner(&owner);
    platform::showWhenIdle([weakOwner, text] {
        wxWindow* parent = weakOwner.get();
        wxGenericMessageDialog box(parent, platform::toWxString(text), parent ? parent->GetLabel() : wxString(), wxOK);
        box.ShowModal();
    });
}

namespace {

// A box that waits for nobody: it stands above the main window, which goes on taking input, and
// goes when OK, Return, Escape or its close button is pressed. The main window takes it along when
// it closes. While it stands its title and text are in `standing`.
void showNotice(wxWindow* parent, const std::u16string& text, const std::u16string& title, const wxArtID& icon,
                const std::shared_ptr<WxRuntimeMessageBox::Standing>& standing) {
    auto* box = new wxDialog(parent, wxID_ANY, platform::toWxString(title), wxDefaultPosition, wxDefaultSize,
                             wxCAPTION | wxCLOSE_BOX | wxSTAY_ON_TOP);
    {
        std::lock_guard hold(standing->lock);
        standing->notices.emplace_back(title, text);
    }
    std::weak_ptr<WxRuntimeMessageBox::Standing> list = standing;
    box->Bind(wxEVT_DESTROY, [box, list, title, text](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != box) {
            return;
        }
        if (const std::shared_ptr<WxRuntimeMessageBox::Standing> shown = list.lock()) {
            std::lock_guard hold(shown->lock);
            const auto it = std::find(shown->notices.begin(), shown->notices.end(), std::make_pair(title, text));
            if (it != shown->notices.end()) {
                shown->notices.erase(it);
            }
        }
    });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (!icon.empty()) {
        row->Add(new wxStaticBitmap(box, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX)), 0, wxRIGHT, 10);
    }
    row->Add(box->CreateTextSizer(platform::toWxString(text)), 1, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND | wxALL, 10);
    column->Add(box->CreateSeparatedButtonSizer(wxOK), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    box->SetSizerAndFit(column);
    box->Bind(
        wxEVT_BUTTON, [box](wxCommandEvent&) { box->Destroy(); }, wxID_OK);
    box->Bind(wxEVT_CLOSE_WINDOW, [box](wxCloseEvent&) { box->Destroy(); });
    box->Bind(wxEVT_CHAR_HOOK, [box](wxKeyEvent& event) {
        const int code = event.GetKeyCode();
        if (code == WXK_ESCAPE || code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
            box->Destroy();
            return;
        }
        event.Skip();
    });
    box->CentreOnParent();
    box->Show();
    if (wxWindow* ok = box->FindWindow(wxID_OK)) {
        ok->SetFocus();
    }
}

// Whether the desk runs its own loop now: not inside another dialog's loop, which keeps the
// operator from every other window until it ends, nor before or after the desk's loop.
bool onTheDesk() {
    return wxTheApp && wxTheApp->GetMainLoop() && wxEventLoopBase::GetActive() == wxTheApp->GetMainLoop();
}

// A question's Escape gives the answer of its safe button, as Cancel would.
void escapeAnswers(wxDialog& dialog, int answer) {
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog, answer](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            dialog.EndModal(answer);
            return;
        }
        event.Skip();
    });
}

} // namespace

int WxRuntimeMessageBox::show(std::u16string_view text, std::u16string_view title, int32_t style) {
    // Windows belong to the main thread: a box raised by a worker (the simulation's display
    // library, say) is shown there, and the worker goes on with the answer nobody could give yet.
    if (!wxThread::IsMain()) {
        if (wxTheApp) {
            wxTheApp->CallAfter([this, text = std::u16string(text), title = std::u16string(title), style] {
                if (!stands(text, title)) {
                    show(text, title, style);
                }
            });
        }
        return HeadlessMessageBox::defaultAnswer(style);
    }
    const int32_t buttons = style & 0xF;
    // A box opened inside a yield of the toolkit takes no input: a note waits for the yield's end,
    // and the code that raised it goes on with its only answer.
    if (buttons == 0 && platform::insideYield()) {
        platform::showWhenIdle(
            [this, text = std::u16string(text), title = std::u16string(title), style] { show(text, title, style); });
        return HeadlessMessageBox::defaultAnswer(style);
    }
    const int32_t icon = style & 0xF0;
    if (buttons == 0 && ((style & styleNotice) != 0 || onTheDesk())) {
        static const wxArtID icons[] = {wxART_ERROR, wxART_QUESTION, wxART_WARNING, wxART_INFORMATION};
        showNotice(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, std::u16string(text), std::u16string(title),
                   icon >= 0x10 && icon <= 0x40 ? icons[icon / 0x10 - 1] : wxArtID(), standing_);
        return HeadlessMessageBox::defaultAnswer(style);
    }
    const int32_t defaultButton = (style >> 8) & 0xF;
    long flags = wxSTAY_ON_TOP | wxCENTRE;
    switch (icon) {
    case 0x10:
        flags |= wxICON_ERROR;
        break;
    case 0x20:
        flags |= wxICON_QUESTION;
        break;
    case 0x30:
        flags |= wxICON_WARNING;
        break;
    case 0x40:
        flags |= wxICON_INFORMATION;
        break;
    default:
        break;
    }
    // Each box kind as the toolkit's buttons and the answers they stand for: yes, no, cancel, OK.
    struct Answers {
        int yes = 6;
        int no = 7;
        int cancel = 2;
        int ok = 1;
    } answers;
    // The toolkit's generic box runs its own loop like every other dialog of the program, so that a
    // termination signal can end it; the native one waits for its answer whatever comes.
    wxGenericMessageDialog* dialog = nullptr;
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    const wxString message = platform::toWxString(text);
    const wxString caption = platform::toWxString(title);
    switch (buttons) {
    case 1:
        dialog = new wxGenericMessageDialog(parent, message, caption, flags | wxOK | wxCANCEL);
        break;
    case 2:
        dialog = new wxGenericMessageDialog(parent, message, caption, flags | wxYES_NO | wxCANCEL);
        answers = {3, 4, 5, 1};
        break;
    case 3:
        dialog = new wxGenericMessageDialog(parent, message, caption,
                                            flags | wxYES_NO | wxCANCEL | (defaultButton == 1 ? wxNO_DEFAULT : 0));
        break;
    case 4:
        dialog = new wxGenericMessageDialog(parent, message, caption,
                                            flags | wxYES_NO | (defaultButton == 1 ? wxNO_DEFAULT : 0));
        break;
    case 5:
        dialog = new wxGenericMessageDialog(parent, message, caption, flags | wxOK | wxCANCEL);
        answers.ok = 4;
        break;
    default:
        dialog = new wxGenericMessageDialog(parent, message, caption, flags | wxOK);
        // A box with OK alone answers OK however it is closed.
        answers.cancel = answers.ok;
        break;
    }
    labelAnswerButtons(*dialog, textOf_);
    if (buttons == 2) {
        dialog->SetYesNoCancelLabels(answerWord(textOf_, "Abbruch", wxT("Abort")),
                                     answerWord(textOf_, "Wiederholen", wxT("Retry")),
                                     answerWord(textOf_, "Ignorieren", wxT("Ignore")));
    } else if (buttons == 5) {
        dialog->SetOKCancelLabels(answerWord(textOf_, "Wiederholen", wxT("Retry")),
                                  answerWord(textOf_, "Abbrechen", wxT("Cancel")));
    }
    // Abort, Retry and Ignore offer no safe answer: Escape leaves that box alone.
    if (buttons == 4) {
        escapeAnswers(*dialog, wxID_NO);
    } else if (buttons == 1 || buttons == 3 || buttons == 5) {
        escapeAnswers(*dialog, wxID_CANCEL);
    }
    // After a termination signal a box is answered as the signal would cancel it, without being
    // shown: work that raises one box after another (a list of faults) then ends within moments,
    // not after one poll of the signal for each box.
    const int pressed = platform::terminationRequested() ? wxID_CANCEL : dialog->ShowModal();
    dialog->Destroy();
    switch (pressed) {
    case wxID_YES:
        return answers.yes;
    case wxID_NO:
        return answers.no;
    case wxID_CANCEL:
        return answers.cancel;
    default:
        return answers.ok;
    }
}

bool WxRuntimeMessageBox::stands(std::u16string_view text, std::u16string_view title) {
    std::lock_guard hold(standing_->lock);
    return std::any_of(standing_->notices.begin(), standing_->notices.end(),
                       [&](const auto& notice) { return notice.first == title && notice.second == text; });
}
