/*
 * Puts wxWidgets windows around the value dialogs, the surface choice, the in-place edit field and
 * the structure panel, whose rules live in their base classes. A value dialog's onInit fills
 * `controls`, and the window is built from them; on an event the widgets are read into `controls`,
 * a rule method runs, and where the dialog stays open the result is written back. The modal
 * dialogs live on the stack of doModal, so their widget pointers hold only while it runs. The
 * panel's window is modeless and lives on the heap. The functions at the end hand these windows
 * out as their base types.
 */
#include "lumeno/dialogs/DialogWindows.h"
#include "interfaces/LumenoHost.h"

#include "lumeno/dialogs/CSurfaceSelect.h"
#include "lumeno/elements/CKaliDlg.h"
#include "lumeno/elements/EBinDlg.h"
#include "lumeno/elements/EDatDlg.h"
#include "lumeno/elements/ENumDlg.h"
#include "lumeno/elements/EStrDlg.h"
#include "lumeno/elements/ETimDlg.h"
#include "lumeno/elements/ElemEdit.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/ui/WxText.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textwrapper.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace {

using platform::fromWxString;
using platform::toWxString;

// Null before the application or its main window exists; a dialog then opens without a parent.
wxWindow* topWindow() {
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// A dialog laid out in dialog units, as the dialog resources give them.
class UnitDialog : public wxDialog {
public:
    // The template's size is that of the inside, without title bar and border, so it is set as the
    // client size. Dialog units depend on the dialog's font, so the window has to be created
    // before they are converted.
    UnitDialog(const std::u16string& title, int width, int height) {
        Create(topWindow(), wxID_ANY, toWxString(title), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
        SetClientSize(ConvertDialogToPixels(wxSize(width, height)));
    }

    wxPoint at(int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); }
    wxSize size(int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); }

    // This and the following makers create the control with `new` and the dialog as parent. The
    // dialog deletes its children, so callers keep plain pointers and delete nothing.
    wxStaticText* label(int id, const std::u16string& text, int x, int y, int w, int h, long style = 0) {
        return new wxStaticText(this, id, toWxString(text), at(x, y), size(w, h), style);
    }
    wxButton* button(int id, const std::u16string& text, int x, int y, int w, int h) {
        return new wxButton(this, id, toWxString(text), at(x, y), size(w, h));
    }
    // A button of more than one line's height: its label breaks between words where one line would
    // be cut by the button's edges.
    wxButton* multiLineButton(int id, const std::u16string& text, int x, int y, int w, int h) {
        wxButton* b = button(id, text, x, y, w, h);
        // wxTextWrapper reports the pieces one by one, a line and then a break before the next;
        // collected here they form one label with line feeds.
        struct Breaker : wxTextWrapper {
            wxString lines;
            void OnOutputLine(const wxString& line) override { lines += line; }
            void OnNewLine() override { lines += '\n'; }
        } breaker;
        // The toolkit's edges around a label: what it asks for beyond the text itself.
        const int edges = b->GetBestSize().x - b->GetTextExtent(b->GetLabel()).x;
        // With a best width of 100 pixels for a text of 80, the edges take 20, so a button 90 wide
        // wraps its label at 70.
        breaker.Wrap(b, toWxString(text), b->GetSize().x - edges);
        b->SetLabel(breaker.lines);
        return b;
    }
    wxCheckBox* check(int id, const std::u16string& text, int x, int y, int w, int h) {
        return new wxCheckBox(this, id, toWxString(text), at(x, y), size(w, h));
    }
    wxTextCtrl* edit(int id, const std::u16string& text, int x, int y, int w, int h, long style = 0) {
        return new wxTextCtrl(this, id, toWxString(text), at(x, y), size(w, h), style);
    }

    // OK runs `ok`, which answers whether the dialog closes.
    void okButton(const std::u16string& text, int x, int y, int w, int h, std::function<bool()> ok) {
        wxButton* b = button(wxID_OK, text, x, y, w, h);
        b->SetDefault();
        SetDefaultItem(b);
        // The handler does not skip the event, so the toolkit's own closing on wxID_OK does not
        // run. When `ok` answers false the dialog therefore stays open with its entries.
        b->Bind(wxEVT_BUTTON, [this, ok](wxCommandEvent&) {
            if (ok()) {
                EndModal(wxID_OK);
            }
        });
    }
    void cancelButton(const std::u16string& text, int x, int y, int w, int h) {
        button(wxID_CANCEL, text, x, y, w, h);
        // Escape and the title bar's close box now act as this button. It needs no handler, since
        // the toolkit ends a modal dialog on wxID_CANCEL by itself.
        SetEscapeId(wxID_CANCEL);
    }

    // Any ending other than OK counts as cancel.
    int run() { return ShowModal() == wxID_OK ? valuedialog::idOk : valuedialog::idCancel; }
};

// The rest of a key press that the numeric field's filter leaves to the field.
bool isNavigation(int c) {
    // WXK_NONE is what keys without a character give, such as the arrows and function keys.
    return c == WXK_NONE || c == WXK_TAB || c == WXK_RETURN || c == WXK_ESCAPE;
}

// The numeric edit field: the character filter of CEditNum on a text control.
void bindEditNum(wxTextCtrl* edit) {
    edit->Bind(wxEVT_CHAR, [edit](wxKeyEvent& event) {
        const int c = static_cast<int>(event.GetUnicodeKey());
        // Backspace carries a character code of its own, so isNavigation does not cover it.
        if (isNavigation(c) || event.GetKeyCode() == WXK_BACK) {
            event.Skip();
            return;
        }
        if (!CEditNum::passes(static_cast<char16_t>(c))) {
            return;
        }
        const std::u16string before = fromWxString(edit->GetValue());
        event.Skip();
        // The character event comes before the field has changed, so the check is put off until
        // the insertion is done. `before` is copied into the closure because the field no longer
        // holds that text by then.
        edit->CallAfter([edit, before, c] {
            const std::u16string after = fromWxString(edit->GetValue());
            const std::u16string kept = CEditNum::afterKey(before, after, static_cast<char16_t>(c));
            // The text is replaced only when the rule disagrees. Otherwise the caret would jump to
            // the end after each key typed in the middle of a number.
            if (kept != after) {
                edit->SelectAll();
                edit->ChangeValue(toWxString(kept));
                edit->SetInsertionPointEnd();
            }
        });
    });
}

// --- ENumDlg -----------------------------------------------------------------------------------

class NumDialogWindow : public ENumDlg {
public:
    // onInit has to come first, since captions, limits and the start value are taken from
    // `controls` while the widgets are made. The final write then applies what creation does not
    // set, such as the enabled and visible states.
    int doModal() override {
        onInit();
        UnitDialog d(controls.caption, 186, 92);
        d.label(idInfoLabel, controls.infoLabel, 6, 5, 38, 8);
        d.label(idInfo, controls.info, 6, 14, 151, 9, wxBORDER_SUNKEN);
        d.label(idValueLabel, controls.valueLabel, 7, 30, 76, 8);
        // The toolkit's spin control shows its "-" and "+" side by side and needs its own width: it
        // takes the start of the edit's row, and the edit the rest up to where the template ends it.
        auto* spin = new wxSpinButton(&d, idSpin, d.at(6, 40), wxDefaultSize, wxSP_HORIZONTAL | wxSP_ARROW_KEYS);
        // The upper end is raised to at least the lower one, because std::clamp in the next line
        // needs ordered limits. Limits of 5 and 3 give the range 5 to 5.
        spin->SetRange(controls.spinLow, std::max(controls.spinLow, controls.spinHigh));
        spin->SetValue(std::clamp<int>(controls.spinPosition, spin->GetMin(), spin->GetMax()));
        edit_ = d.edit(idEdit, controls.editText, 10, 40, 84, 14);
        const wxRect row = edit_->GetRect();
        const wxSize spinSize = spin->GetBestSize();
        const int editLeft = d.at(6, 0).x + spinSize.GetWidth() + 4;
        // The edit keeps its right end and gives up room on the left. GetRight is the last pixel
        // inside, hence the + 1: with a right pixel of 187 and a new left of 76 the width is 112.
        // It does not fall below 40.
        edit_->SetSize(editLeft, row.GetTop(), std::max(row.GetRight() + 1 - editLeft, 40), row.GetHeight());
        // Centred on the edit's row: a row 26 high and a spin control 20 high put the control 3
        // pixels lower than the row's top.
        spin->SetSize(d.at(6, 0).x, row.GetTop() + (row.GetHeight() - spinSize.GetHeight()) / 2, spinSize.GetWidth(),
                      spinSize.GetHeight());
        bindEditNum(edit_);
        wxStaticText* unit = d.label(idUnit, controls.unit, 99, 42, 26, 11);
        if (controls.unitInSymbolFont) {
            unit->SetFont(wxFont(wxFontInfo(18).FaceName("Symbol")));
        }
        noValue_ = d.check(idNoValue, controls.noValueText, 129, 42, 43, 10);
        d.label(idRange, controls.range, 7, 57, 173, 8);
        // The rule's answer decides: when onOk returns false the dialog stays open.
        d.okButton(controls.okText, 7, 72, 50, 14, [this] {
            read();
            return onOk();
        });
        standard_ = d.button(idStandard, controls.standardText, 68, 72, 50, 14);
        d.cancelButton(controls.cancelText, 129, 72, 50, 14);
        standard_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { handle([this] { onStandard(); }); });
        noValue_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            handle([this] { onNoValue(); });
            // The operator unticks NoValue to type a number: the keys go to the field at once,
            // not to the check box that the click left the focus on.
            if (edit_->IsEnabled()) {
                edit_->SetFocus();
                edit_->SetInsertionPointEnd();
            }
        });
        // The rules get just the direction of the step. The control's own position is not read
        // back, so the number shown comes from onSpin through the edit's text.
        spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { handle([this] { onSpin(1); }); });
        spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { handle([this] { onSpin(-1); }); });
        write();
        edit_->SetFocus();
        edit_->SelectAll();
        return d.run();
    }

private:
    // Takes over just the two things the operator can change directly, the text and the tick.
    void read() {
        controls.editText = fromWxString(edit_->GetValue());
        controls.noValueChecked = noValue_->GetValue();
    }
    // ChangeValue sends no text event, so writing a result back does not look like typing.
    void write() {
        edit_->ChangeValue(toWxString(controls.editText));
        edit_->Enable(controls.editEnabled);
        noValue_->SetValue(controls.noValueChecked);
        noValue_->Show(controls.noValueVisible);
        standard_->Enable(controls.standardEnabled);
        standard_->Show(controls.standardVisible);
    }
    // The round trip for handlers that leave the dialog open: the operator's present input goes
    // into `controls`, the rule changes them, and the widgets follow. Without the read the rule
    // would work on old text, and write would then overwrite what was typed.
    void handle(const std::function<void()>& handler) {
        read();
        handler();
        write();
    }

    wxTextCtrl* edit_ = nullptr;
    wxCheckBox* noValue_ = nullptr;
    wxButton* standard_ = nullptr;
};

// --- EBinDlg -----------------------------------------------------------------------------------

class BinDialogWindow : public EBinDlg {
public:
    int doModal() override {
        onInit();
        UnitDialog d(controls.caption, 220, 266);
        d.label(idInfoLabel, controls.infoLabel, 7, 7, 38, 8);
        d.label(idInfo, controls.info, 7, 16, 200, 9, wxBORDER_SUNKEN);
        d.label(idLastStateLabel, controls.lastStateLabel, 7, 29, 46, 8);
        d.label(idLastState, controls.lastState, 67, 29, 140, 10, wxBORDER_SUNKEN);
        d.label(idValueLabel, controls.valueLabel, 6, 41, 154, 8);
        // Just the width comes from the template; the toolkit picks the height that its closed
        // choice needs.
        list_ = new wxChoice(&d, idList, d.at(5, 50), wxSize(d.size(155, 12).x, wxDefaultCoord));
        list_->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_MODERN).FaceName("Courier New")));
        for (const std::u16string& line : controls.lines) {
            list_->Append(toWxString(line));
        }
        list_->Show(controls.listVisible);
        const int groupTops[] = {63, 110, 157, 204};
        // Four groups of eight boxes, each group in two columns of four rows. Box 13 is in group 1
        // at place 5, so it stands in the right column at x 107 and, one row below the group's
        // top, at y 110 + 10 = 120.
        for (int i = 0; i < 32; ++i) {
            const int group = i / 8;
            const int inGroup = i % 8;
            const int x = inGroup < 4 ? 5 : 107;
            const int y = groupTops[group] + 10 * (inGroup % 4);
            boxes_[i] = d.check(idFirstBox + i, controls.boxes[i].caption, x, y, 98, 10);
            boxes_[i]->Show(controls.boxes[i].visible);
        }
        // The template leaves room for all boxes. The rules say how many pixels of it are unused;
        // the three buttons move up by that much and the dialog loses the same height, down to 40
        // at the least. The value is in pixels already and is not converted from dialog units.
        const int shrink = controls.shrinkPixels;
        const auto moved = [&](wxWindow* w) { w->Move(w->GetPosition().x, w->GetPosition().y - shrink); };
        // Unlike the numeric dialog this one closes on every OK.
        d.okButton(controls.okText, 3, 248, 50, 14, [this] {
            read();
            onOk();
            return true;
        });
        standard_ = d.button(idStandard, controls.standardText, 83, 248, 50, 14);
        d.cancelButton(controls.cancelText, 163, 248, 50, 14);
        for (wxWindow* w : {d.FindWindow(wxID_OK), static_cast<wxWindow*>(standard_), d.FindWindow(wxID_CANCEL)}) {
            moved(w);
        }
        const wxSize client = d.GetClientSize();
        d.SetClientSize(client.x, std::max(client.y - shrink, 40));
        standard_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            read();
            onStandard();
            write();
        });
        // Set once here, because this window's write covers just the list's choice and the ticks.
        standard_->Enable(controls.standardEnabled);
        standard_->Show(controls.standardVisible);
        write();
        return d.run();
    }

private:
    void read() {
        // Without a selection the first line, 0, counts as chosen.
        controls.chosenLine = list_->GetSelection() == wxNOT_FOUND ? 0 : list_->GetSelection();
        for (int i = 0; i < 32; ++i) {
            controls.boxes[i].checked = boxes_[i]->GetValue();
        }
    }
    void write() {
        // An empty list has no line that could be selected.
        if (!controls.lines.empty()) {
            list_->SetSelection(controls.chosenLine);
        }
        for (int i = 0; i < 32; ++i) {
            boxes_[i]->SetValue(controls.boxes[i].checked);
        }
    }

    wxChoice* list_ = nullptr;
    wxCheckBox* boxes_[32] = {};
    wxButton* standard_ = nullptr;
};

// --- EStrDlg -----------------------------------------------------------------------------------

// The edit keeps line breaks as "\n"; the dialog's text has them as CR LF.
std::u16string withLineFeeds(std::u16string text) {
    // Erasing the CR moves the LF to `at`, so the search goes on from there without skipping
    // anything: "a\r\nb" becomes "a\nb". A CR that stands alone is kept.
    for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

// The way back for withLineFeeds: each "\n" gets a CR in front. The input must not hold CR LF
// already, or its CR would be doubled.
std::u16string withCrLf(const std::u16string& text) {
    std::u16string out;
    for (const char16_t c : text) {
        if (c == u'\n') {
            out += u'\r';
        }
        out += c;
    }
    return out;
}

class StrDialogWindow : public EStrDlg {
public:
    int doModal() override {
        onInit();
        UnitDialog d(controls.caption, 180, 109);
        d.label(idInfoLabel, controls.infoLabel, 7, 7, 38, 8);
        d.label(idInfo, controls.info, 7, 16, 151, 9, wxBORDER_SUNKEN);
        d.label(idValueLabel, controls.valueLabel, 7, 34, 76, 8);
        wxTextCtrl* edit = d.edit(idEdit, withLineFeeds(controls.editText), 7, 45, 151, 39, wxTE_MULTILINE);
        edit->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_MODERN).FaceName("Courier")));
        // A limit of zero or below means no limit; the std::max also keeps a negative one from
        // turning into a huge unsigned number.
        if (const auto limit = static_cast<std::size_t>(std::max(controls.editLimit, 0)); limit > 0) {
            platform::cutToLength(*edit, limit);
        }
        d.okButton(controls.okText, 3, 92, 50, 14, [this, edit] {
            controls.editText = withCrLf(fromWxString(edit->GetValue()));
            onOk();
            return true;
        });
        d.cancelButton(controls.cancelText, 125, 92, 50, 14);
        // Return confirms, as in every other value dialog; Shift+Return breaks the line, which the
        // text keeps as "//".
        edit->Bind(wxEVT_KEY_DOWN, [&d](wxKeyEvent& event) {
            const int code = event.GetKeyCode();
            if ((code == WXK_RETURN || code == WXK_NUMPAD_ENTER) && !event.ShiftDown()) {
                // Sends the press through the OK button's own handler, so Return and a click take
                // the same path. Leaving without Skip keeps the break out of the text.
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(d.FindWindow(wxID_OK));
                d.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
                return;
            }
            event.Skip();
        });
        edit->SetFocus();
        return d.run();
    }
};

// --- ETimDlg and EDatDlg -----------------------------------------------------------------------

// The picker: the date or time as text in the picker's format, stepped by a spin button. The
// hundredths field ("XX") takes the keys of CDateTimeCtrlMs.
class Picker {
public:
    // The event handlers keep `this`, so the picker has to stay in place until the dialog's loop
    // has ended. `hundredths` is not owned and may be null; the text then has no hundredths field.
    Picker(UnitDialog& d, bool time, int32_t mode, CDateTimeCtrlMs* hundredths)
        : time_(time), mode_(mode), hundredths_(hundredths) {
        text_ = d.edit(ETimDlg::idPicker, u"", 7, 46, 45, 15);
        spin_ = new wxSpinButton(&d, wxID_ANY, d.at(52, 46), d.size(10, 15), wxSP_VERTICAL);
        // The control's value is not used, its events merely give a direction. A range on both
        // sides of 0 leaves room to step either way from the start.
        spin_->SetRange(-1000, 1000);
        spin_->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { step(1); });
        spin_->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { step(-1); });
        text_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { keyDown(event); });
    }

    void set(const PickerTime& value) {
        // The value is stored before the text is made, because format reads value_.
        value_ = value;
        text_->ChangeValue(wxString::FromUTF8(format()));
    }
    // The picker's value: what its text reads as, else the value it had.
    PickerTime get() {
        const std::string text = text_->GetValue().ToStdString();
        PickerTime read = value_;
        if (time_) {
            // "12:34:56.78" is split at the point: the first part gives the time and 78 is kept as
            // year 2078, since a time has no year of its own. Without a point the hundredths stay
            // as they were. When the first part cannot be read, the number after the point is
            // ignored as well and the old value stands.
            const std::size_t point = text.find('.');
            if (const auto t = parseTimeOnly(text.substr(0, point))) {
                read.hour = t->hour;
                read.minute = t->minute;
                read.second = t->second;
                if (point != std::string::npos) {
                    // The hundredths are held to 0 to 99, so "123" after the point counts as 99.
                    read.year = 2000 + std::clamp(platform::atoiC(text.substr(point + 1)), 0, 99);
                }
            }
        } else if (const auto date = parseDateOnly(text)) {
            read = *date;
        }
        value_ = read;
        return read;
    }
    void enable(bool on) {
        text_->Enable(on);
        spin_->Enable(on);
    }
    void focus() { text_->SetFocus(); }

private:
    std::string format() const {
        const PickerTime& v = value_;
        // Mode 0 is the short form of both kinds, a two-digit year or a time without seconds. For
        // a time, mode 2 adds the hundredths behind a point; other modes end with the seconds.
        if (!time_) {
            return mode_ == 0 ? platform::formatC("%02d.%02d.%02d", v.day, v.month, v.year % 100)
                              : platform::formatC("%02d.%02d.%04d", v.day, v.month, v.year);
        }
        if (mode_ == 0) {
            return platform::formatC("%02d:%02d", v.hour, v.minute);
        }
        std::string text = platform::formatC("%02d:%02d:%02d", v.hour, v.minute, v.second);
        if (mode_ == 2 && hundredths_) {
            text += "." + hundredths_->formatField(v.year);
        }
        return text;
    }
    // One step of the field under the caret; the hundredths field goes through its own keys.
    void step(int direction) {
        PickerTime v = get();
        const long caret = text_->GetInsertionPoint();
        // In "hh:mm:ss.xx" the positions 0 to 2 belong to the hour, 3 to 5 to the minute and 6 to
        // 8 to the second; behind 8 the hundredths begin.
        if (time_ && mode_ == 2 && hundredths_ && caret > 8) {
            hundredths_->keyDown(direction > 0 ? CDateTimeCtrlMs::Key::Up : CDateTimeCtrlMs::Key::Down, 0, v);
        } else if (time_) {
            int& field = caret < 3 ? v.hour : caret < 6 ? v.minute : v.second;
            const int limit = caret < 3 ? 24 : 60;
            // Wraps round without a carry: hour 0 stepped down is (0 - 1 + 24) % 24 = 23, and
            // minute 59 stepped up is 0 with the hour unchanged. Adding the limit keeps the
            // remainder from going negative.
            field = (field + direction + limit) % limit;
        } else {
            int& field = caret < 3 ? v.day : caret < 6 ? v.month : v.year;
            field += direction;
            // Unlike the time fields, day and month stop at their ends: month 12 stepped up stays
            // 12.
            v.month = std::clamp(v.month, 1, 12);
            v.day = std::clamp(v.day, 1, 31);
            // The clamping does not look at the length of the month. A date that parseDateOnly
            // refuses drops the step, and the text stays as it is.
            if (!parseDateOnly(platform::formatC("%d.%d.%04d", v.day, v.month, v.year))) {
                return;
            }
        }
        set(v);
        // Setting the text moves the caret, so it is put back; the next step then changes the same
        // field.
        text_->SetInsertionPoint(caret);
    }
    // Handles keys only while the caret is in the hundredths field; elsewhere the text control
    // gets them unchanged.
    void keyDown(wxKeyEvent& event) {
        const long caret = text_->GetInsertionPoint();
        if (!(time_ && mode_ == 2 && hundredths_ && caret > 8)) {
            event.Skip();
            return;
        }
        using Key = CDateTimeCtrlMs::Key;
        const int code = event.GetKeyCode();
        Key key = Key::Other;
        int digit = 0;
        if (code == WXK_UP) {
            key = Key::Up;
        } else if (code == WXK_DOWN) {
            key = Key::Down;
        } else if (code == WXK_NUMPAD_ADD) {
            key = Key::NumpadPlus;
        } else if (code == WXK_NUMPAD_SUBTRACT) {
            key = Key::NumpadMinus;
        } else if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) {
            key = Key::NumpadDigit;
            digit = code - WXK_NUMPAD0;
        }
        PickerTime v = get();
        // `v` is a copy. When the hundredths field does not take the key, the copy is dropped and
        // the key goes on to the text control.
        if (!hundredths_->keyDown(key, digit, v)) {
            event.Skip();
            return;
        }
        set(v);
        text_->SetInsertionPoint(caret);
    }

    bool time_;
    int32_t mode_;
    CDateTimeCtrlMs* hundredths_;
    wxTextCtrl* text_ = nullptr;
    wxSpinButton* spin_ = nullptr;
    PickerTime value_;
};

// The layout of resource 4159 around a dialog's rules.
template <typename Dialog> int runPickerDialog(Dialog& dialog, bool time, CDateTimeCtrlMs* hundredths) {
    dialog.onInit();
    ETimDlg::Controls& c = dialog.controls;
    UnitDialog d(c.caption, 186, 92);
    d.label(ETimDlg::idInfoLabel, c.infoLabel, 6, 5, 38, 8);
    d.label(ETimDlg::idInfo, c.info, 6, 14, 151, 9, wxBORDER_SUNKEN);
    d.label(ETimDlg::idValueLabel, c.valueLabel, 8, 34, 76, 8);
    Picker picker(d, time, dialog.mode, hundredths);
    wxCheckBox* noValue = d.check(ETimDlg::idNoValue, c.noValueText, 84, 48, 43, 10);
    // The same round trip as in the other value dialogs: read, a rule method, write. The picker
    // reads its own text here, so an entry that cannot be parsed reaches the rules as the last
    // good value.
    const auto read = [&] {
        c.picker = picker.get();
        c.noValueChecked = noValue->GetValue();
    };
    const auto write = [&] {
        picker.set(c.picker);
        picker.enable(c.pickerEnabled);
        noValue->SetValue(c.noValueChecked);
        noValue->Show(c.noValueVisible);
    };
    // The rule's answer is not asked for; OK closes the dialog each time.
    d.okButton(c.okText, 7, 72, 50, 14, [&] {
        read();
        dialog.onOk();
        return true;
    });
    wxButton* standard = d.button(ETimDlg::idStandard, c.standardText, 68, 72, 50, 14);
    d.cancelButton(c.cancelText, 129, 72, 50, 14);
    standard->Enable(c.standardEnabled);
    standard->Show(c.standardVisible);
    standard->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        read();
        dialog.onStandard();
        write();
    });
    noValue->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent&) {
        read();
        dialog.onNoValue();
        write();
    });
    write();
    picker.focus();
    return d.run();
}

class TimeDialogWindow : public ETimDlg {
public:
    explicit TimeDialogWindow(int32_t mode) : ETimDlg(mode) {}
    int doModal() override { return runPickerDialog(*this, true, &hundredths); }
};

class DateDialogWindow : public EDatDlg {
public:
    explicit DateDialogWindow(int32_t mode) : EDatDlg(mode) {}
    // Without a hundredths object the picker's special keys stay off and it works on day, month
    // and year.
    int doModal() override { return runPickerDialog(*this, false, nullptr); }
};

// --- ElemEdit ----------------------------------------------------------------------------------

class InPlaceEditWindow : public ElemEdit {
public:
    // Puts a bare text field over `rect` and blocks in an event loop of its own until ElemEditLoop
    // has a result. Returns 1 for a result of 1, otherwise 0; `text` takes over the field's
    // content in both cases, so callers go by the return value. Without any window to hold the
    // field it returns 0 and leaves `text` alone.
    int run(const platform::Rect& rect, int id, int32_t maxLength) override {
        // The rectangle is relative to the window that has the focus, which becomes the field's
        // parent; the main window stands in when none has it.
        wxWindow* parent = wxWindow::FindFocus();
        if (!parent) {
            parent = topWindow();
        }
        if (!parent) {
            return 0;
        }
        auto* field = new wxTextCtrl(parent, id, toWxString(text), wxPoint(rect.left, rect.top),
                                     wxSize(rect.right - rect.left, rect.bottom - rect.top),
                                     wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB);
        field->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_MODERN).FaceName("Courier")));
        if (maxLength > 0) {
            field->SetMaxLength(static_cast<unsigned long>(maxLength));
        }
        ElemEditLoop loop(platform::clock().tickCount());
        wxGUIEventLoop events;
        // Called after each event that may have ended the edit. Exit is valid only on a running
        // loop, and the focus can also go while it is not running, so both are tested.
        const auto end = [&] {
            if (loop.result() && events.IsRunning()) {
                events.Exit(*loop.result());
            }
        };
        field->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) {
            const int code = event.GetKeyCode();
            // Both Return keys reach the loop as 13 and Tab as 9; the other keys keep the
            // toolkit's code. The time is passed along so that the loop knows when the last key
            // came.
            loop.keyDown(code == WXK_TAB                                  ? 9
                         : code == WXK_RETURN || code == WXK_NUMPAD_ENTER ? 13
                                                                          : code,
                         platform::clock().tickCount());
            end();
            // Skipped on purpose: the loop just watches the keys, the field still has to edit with
            // them.
            event.Skip();
        });
        field->Bind(wxEVT_KILL_FOCUS, [&](wxFocusEvent& event) {
            loop.close();
            end();
            // The toolkit's controls need to see focus events themselves, so they are passed on.
            event.Skip();
        });
        wxTimer idle;
        // No event tells of time passing without input, so the timer started below asks the loop
        // every 250 ms whether the edit has been idle too long.
        idle.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (loop.idle(platform::clock().tickCount())) {
                loop.close();
                end();
            }
        });
        int result = 0;
        {
            // The program's other windows take no input while the field runs. The window that holds
            // the field stays enabled: the toolkit would disable the field with it, and a press
            // elsewhere in it takes the focus, which ends the field.
            wxWindowDisabler disabler(wxGetTopLevelParent(field));
            field->Show();
            field->SetFocus();
            field->SetInsertionPointEnd();
            idle.Start(250);
            // Blocks here. The value returned is the one that `end` gave to Exit.
            result = events.Run();
            idle.Stop();
        }
        // The text has to be fetched before the field is destroyed. Destroying it while the loop
        // objects still exist matters too, because a last focus event would run the handlers that
        // refer to them.
        text = fromWxString(field->GetValue());
        field->Destroy();
        return result == 1 ? 1 : 0;
    }
};

// --- CKaliDlg ----------------------------------------------------------------------------------

class KaliDialogWindow : public CKaliDlg {
public:
    // Two paths lead from the rules to the widgets. A button runs read, its handler and the full
    // write; the timer runs read, onTimer and just the live part, so that a tick does not disturb
    // a field in which the operator is typing.
    int doModal() override {
        onInit();
        Controls& c = controls;
        UnitDialog d(c.caption, 304, 196);
        d.label(idHeader, c.header, 7, 7, 223, 12);
        d.label(1069, c.logicalLabel, 72, 21, 34, 13);
        d.label(1070, c.physicalLabel, 152, 19, 38, 13);
        d.label(1072, c.fullLabel, 25, 36, 40, 13);
        fullLogical_ = d.edit(idFullLogical, c.fullLogical, 70, 36, 32, 13);
        units_[0] = d.label(1081, c.unit, 106, 39, 32, 10);
        fullPhysical_ = d.edit(idFullPhysical, c.fullPhysical, 150, 36, 40, 13);
        d.label(1071, c.lowLabel, 25, 60, 39, 13);
        lowLogical_ = d.edit(idLowLogical, c.lowLogical, 70, 60, 32, 13, wxTE_RIGHT);
        units_[1] = d.label(1080, c.unit, 106, 63, 32, 10);
        lowPhysical_ = d.edit(idLowPhysical, c.lowPhysical, 150, 60, 40, 13);
        d.label(1120, c.actLabel, 25, 84, 37, 13);
        actLogical_ = d.edit(idActLogical, c.actLogical, 70, 84, 32, 13, wxTE_READONLY);
        units_[2] = d.label(1082, c.unit, 106, 87, 32, 10);
        actPhysical_ = d.edit(idActPhysical, c.actPhysical, 150, 84, 40, 13, wxTE_READONLY);
        d.label(1121, c.lastKaliLabel, 24, 144, 40, 21);
        lastKali_ = d.edit(idLastKali, c.lastKali, 73, 144, 120, 16, wxTE_READONLY);
        d.label(1122, c.stateLabel, 23, 170, 42, 19);
        state_ = d.edit(idState, c.state, 73, 169, 120, 16, wxTE_READONLY);
        d.label(1123, c.validityLabel, 205, 146, 37, 21);
        validity_ = d.edit(idValidity, c.validity, 247, 146, 26, 14);
        d.label(1087, c.daysLabel, 274, 147, 23, 10);
        d.okButton(c.okText, 245, 5, 52, 15, [this] {
            read();
            return onOk();
        });
        d.cancelButton(c.cancelText, 245, 25, 52, 15);
        // Looked up by its number because writeLive changes its text at each tick.
        header_ = static_cast<wxStaticText*>(d.FindWindow(idHeader));
        // One row for each button that runs a rule: its id, caption, vertical place, height,
        // whether the caption may break, and the method. The captions are references into
        // `controls`, which outlive this table.
        const struct {
            int id;
            const std::u16string& text;
            int y;
            int h;
            bool multiLine;
            void (CKaliDlg::*handler)();
        } buttons[] = {{idStandardValues, c.standardValuesText, 45, 15, false, &CKaliDlg::onStandardValues},
                       {idHighPoint, c.highPointText, 65, 27, true, &CKaliDlg::onHighPoint},
                       {idLowPoint, c.lowPointText, 97, 27, true, &CKaliDlg::onLowPoint}};
        for (const auto& b : buttons) {
            wxButton* button = b.multiLine ? d.multiLineButton(b.id, b.text, 245, b.y, 52, b.h)
                                           : d.button(b.id, b.text, 245, b.y, 52, b.h);
            // Copied out of the row, because the closure runs after the loop variable is gone.
            const auto handler = b.handler;
            button->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) {
                read();
                (this->*handler)();
                write();
            });
        }
        // The timer sends its events to the dialog, which passes them to the handler below. It is
        // declared after `d`, so it is destroyed before the dialog it points to.
        wxTimer timer(&d, timerId);
        d.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            read();
            onTimer();
            writeLive();
        });
        timer.Start(static_cast<int>(timerPeriodMs));
        const int result = d.run();
        timer.Stop();
        return result;
    }

private:
    // Runs before each rule, on a tick as well, so the rules work on what the fields show at that
    // moment.
    void read() {
        Controls& c = controls;
        c.fullLogical = fromWxString(fullLogical_->GetValue());
        c.lowLogical = fromWxString(lowLogical_->GetValue());
        c.fullPhysical = fromWxString(fullPhysical_->GetValue());
        c.lowPhysical = fromWxString(lowPhysical_->GetValue());
        c.validity = fromWxString(validity_->GetValue());
        c.actPhysical = fromWxString(actPhysical_->GetValue());
    }
    // The validity field is left out, so what the operator typed there stays. The live values
    // follow through writeLive.
    void write() {
        const Controls& c = controls;
        fullLogical_->ChangeValue(toWxString(c.fullLogical));
        lowLogical_->ChangeValue(toWxString(c.lowLogical));
        fullPhysical_->ChangeValue(toWxString(c.fullPhysical));
        lowPhysical_->ChangeValue(toWxString(c.lowPhysical));
        writeLive();
    }
    // What a tick changes: the live values, the header and the units.
    void writeLive() {
        const Controls& c = controls;
        actLogical_->ChangeValue(toWxString(c.actLogical));
        actPhysical_->ChangeValue(toWxString(c.actPhysical));
        lastKali_->ChangeValue(toWxString(c.lastKali));
        state_->ChangeValue(toWxString(c.state));
        header_->SetLabel(toWxString(c.header));
        for (wxStaticText* unit : units_) {
            unit->SetLabel(toWxString(c.unit));
        }
    }

    wxTextCtrl* fullLogical_ = nullptr;
    wxTextCtrl* lowLogical_ = nullptr;
    wxTextCtrl* fullPhysical_ = nullptr;
    wxTextCtrl* lowPhysical_ = nullptr;
    wxTextCtrl* actLogical_ = nullptr;
    wxTextCtrl* actPhysical_ = nullptr;
    wxTextCtrl* lastKali_ = nullptr;
    wxTextCtrl* state_ = nullptr;
    wxTextCtrl* validity_ = nullptr;
    wxStaticText* header_ = nullptr;
    wxStaticText* units_[3] = {};
};

// --- CSurfaceSelect ----------------------------------------------------------------------------

class SurfaceSelectWindow : public CSurfaceSelect {
public:
    using CSurfaceSelect::CSurfaceSelect;

    int doModal() override {
        UnitDialog d(title(), 194, 130);
        // The list box is not given a sorting style: lines() is sorted already, and a row's number
        // has to equal the index that select expects.
        auto* list = new wxListBox(&d, idList, d.at(7, 7), d.size(180, 96), 0, nullptr,
                                   wxLB_SINGLE | wxLB_HSCROLL | wxLB_ALWAYS_SB);
        for (const std::u16string& line : lines()) {
            list->Append(toWxString(line));
        }
        if (selected() >= 0) {
            list->SetSelection(selected());
        }
        // Stores the row in the base class, from which selectedName takes the name after the
        // dialog has closed; no row becomes -1.
        const auto take = [this, list] { select(list->GetSelection() == wxNOT_FOUND ? -1 : list->GetSelection()); };
        d.okButton(valuedialog::caption("OK"), 7, 109, 50, 14, [take] {
            take();
            return true;
        });
        d.cancelButton(valuedialog::caption("Abbrechen"), 137, 109, 50, 14);
        // A double click does the same as OK, so it has to take the row over first.
        list->Bind(wxEVT_LISTBOX_DCLICK, [&d, take](wxCommandEvent&) {
            take();
            d.EndModal(wxID_OK);
        });
        list->SetFocus();
        return d.run();
    }
};

// --- CStrukturPanel ----------------------------------------------------------------------------

class StrukturPanelWindow : public CStrukturPanel::Window {
public:
    // Builds the dialog and its tree at once but does not show it; that is left to showNormal. The
    // panel has to be filled before this and to outlive the window, which keeps a reference to it.
    explicit StrukturPanelWindow(CStrukturPanel& panel) : panel_(panel) {
        dialog_ = new wxDialog(topWindow(), wxID_ANY, "Strukturpanel", wxDefaultPosition, wxDefaultSize,
                               wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxCLOSE_BOX);
        dialog_->SetClientSize(dialog_->ConvertDialogToPixels(wxSize(135, 165)));
        const wxPoint margin = dialog_->ConvertDialogToPixels(wxPoint(20, 30));
        wxPoint place = margin;
        if (wxWindow* owner = dialog_->GetParent()) {
            // A surface opened from the tree takes the upper left corner of the main window's
            // inside; the panel keeps to the right edge, where it hides neither that surface nor
            // its title.
            const wxRect frame = owner->GetScreenRect();
            // The panel's width and a margin are taken off the owner's right edge: with the edge
            // at 1279, a width of 300 and a margin of 40, x is 939. Without an owner the margin
            // alone gives the place.
            place = {frame.GetRight() - dialog_->GetSize().x - margin.x, frame.y + margin.y};
        }
        dialog_->SetPosition(place);
        tree_ = new wxTreeCtrl(dialog_, CStrukturPanel::idTree, wxPoint(0, 0), dialog_->GetClientSize(),
                               wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxBORDER_SIMPLE);
        images_ = std::make_unique<wxImageList>(16, 16);
        // The order gives the image numbers: 0 grey for an ordinary item, 1 blue, 2 green for
        // CStrukturPanel::activeImage.
        for (const wxColour& colour : {*wxLIGHT_GREY, *wxBLUE, *wxGREEN}) {
            wxBitmap bitmap(16, 16);
            {
                // The inner block ends the drawing context, which releases the bitmap before the
                // image list copies it.
                wxMemoryDC dc(bitmap);
                dc.SetBackground(wxBrush(colour));
                dc.Clear();
            }
            images_->Add(bitmap);
        }
        // SetImageList does not take ownership, so the list is kept in images_ as long as this
        // object lives.
        tree_->SetImageList(images_.get());
        fillTree();
        // The tree is placed by hand, without a sizer, so it has to follow the dialog's inside
        // itself.
        dialog_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            tree_->SetSize(dialog_->GetClientSize());
            event.Skip();
        });
        // The tree's item is turned into the panel's item index, with which the panel finds the
        // module.
        tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& event) {
            const int index = indexOf(event.GetItem());
            if (index >= 0) {
                tree_->SelectItem(event.GetItem());
                panel_.openSurface(index);
            }
        });
        // Closing only hides the dialog, as the event is neither skipped nor answered with
        // Destroy. The window object stays, the panel's isVisible still says true, and showNormal
        // brings the dialog back with its tree.
        dialog_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { dialog_->Hide(); });
    }
    // The main window takes its child windows with it when it closes, before the run that owns
    // the panel ends: a panel left open then has no dialog any more.
    ~StrukturPanelWindow() override {
        if (dialog_) {
            dialog_->Destroy();
        }
    }

    void setTitle(const std::u16string& title) override {
        if (dialog_) {
            dialog_->SetTitle(toWxString(title));
        }
    }
    void showNormal() override {
        if (!dialog_) {
            return;
        }
        dialog_->Enable();
        dialog_->Show();
        dialog_->Raise();
    }
    // The frame's corner with the inside's size: the window manager tells the size of its frame
    // only once the window stands, and a frame's size given before would become the inside's.
    std::optional<WindowStateRect> place() const override {
        if (!dialog_) {
            return std::nullopt;
        }
        const wxPoint corner = dialog_->GetPosition();
        const wxSize inside = dialog_->GetClientSize();
        // Right and bottom are the corner plus the inside's size, not the frame's edges: a corner
        // at 100, 50 with an inside of 270 x 330 gives 100, 50, 370, 380. moveTo takes the
        // differences again and gets the same 270 x 330.
        return WindowStateRect{static_cast<int16_t>(corner.x), static_cast<int16_t>(corner.y),
                               static_cast<int16_t>(corner.x + inside.x), static_cast<int16_t>(corner.y + inside.y)};
    }
    void moveTo(const WindowStateRect& rect) override {
        if (dialog_) {
            dialog_->Move(rect.left, rect.top);
            dialog_->SetClientSize(rect.right - rect.left, rect.bottom - rect.top);
        }
    }
    void refresh() override {
        if (!dialog_) {
            return;
        }
        const std::vector<CStrukturPanel::Item>& items = panel_.items();
        // ids_ runs parallel to the panel's items, since fillTree adds one id for each item in
        // order. The second limit covers a list that has grown since then.
        for (std::size_t i = 0; i < items.size() && i < ids_.size(); ++i) {
            tree_->SetItemImage(ids_[i], items[i].image);
            // A selected item has an image of its own, so both are set; otherwise the selected row
            // would keep showing its old colour.
            tree_->SetItemImage(ids_[i], items[i].image, wxTreeItemIcon_Selected);
            if (items[i].selected) {
                tree_->SelectItem(ids_[i]);
            }
        }
    }

private:
    void fillTree() {
        // The control allows a single root, but the model can have several modules at the top
        // level. They all hang under this one, which wxTR_HIDE_ROOT keeps out of sight.
        const wxTreeItemId root = tree_->AddRoot("");
        for (const CStrukturPanel::Item& item : panel_.items()) {
            // The parent's id is there already, because the panel stores a parent before its
            // children.
            const wxTreeItemId parent = item.parent < 0 ? root : ids_[static_cast<std::size_t>(item.parent)];
            ids_.push_back(tree_->AppendItem(parent, toWxString(item.text), item.image, item.image));
        }
        // Done in a second pass, because an item can be expanded only once its children have been
        // added.
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            if (panel_.items()[i].expanded) {
                tree_->Expand(ids_[i]);
            }
        }
    }
    int indexOf(const wxTreeItemId& id) const {
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            if (ids_[i] == id) {
                return static_cast<int>(i);
            }
        }
        // Reached for an id that belongs to no item, such as the hidden root's.
        return -1;
    }

    CStrukturPanel& panel_;
    // Turns null by itself when the dialog is destroyed along with its parent window; the tests of
    // dialog_ rely on that. tree_ belongs to the dialog and has no such protection, so it may be
    // used only after such a test.
    wxWeakRef<wxDialog> dialog_;
    wxTreeCtrl* tree_ = nullptr;
    std::unique_ptr<wxImageList> images_;
    std::vector<wxTreeItemId> ids_;
};

} // namespace

std::unique_ptr<ENumDlg> makeNumDialogWindow() {
    return std::make_unique<NumDialogWindow>();
}

std::unique_ptr<EBinDlg> makeBinDialogWindow() {
    return std::make_unique<BinDialogWindow>();
}

std::unique_ptr<EStrDlg> makeStrDialogWindow() {
    return std::make_unique<StrDialogWindow>();
}

std::unique_ptr<ETimDlg> makeTimeDialogWindow(int32_t mode) {
    return std::make_unique<TimeDialogWindow>(mode);
}

std::unique_ptr<EDatDlg> makeDateDialogWindow(int32_t mode) {
    return std::make_unique<DateDialogWindow>(mode);
}

std::unique_ptr<ElemEdit> makeInPlaceEditWindow() {
    return std::make_unique<InPlaceEditWindow>();
}

std::unique_ptr<CKaliDlg> makeKaliDialogWindow() {
    return std::make_unique<KaliDialogWindow>();
}

std::unique_ptr<CSurfaceSelect> makeSurfaceSelectWindow(const std::string& titleKey) {
    return std::make_unique<SurfaceSelectWindow>(titleKey);
}

// The caller owns the window. `panel` has to be filled already, because the constructor builds the
// tree from its items.
std::unique_ptr<CStrukturPanel::Window> makeStrukturPanelWindow(CStrukturPanel& panel) {
    return std::make_unique<StrukturPanelWindow>(panel);
}

std::string SurfaceSelectChoice::choose(const std::string& titleKey, const std::vector<Entry>& entries) {
    // Cheap even when nothing needs asking: the dialog on the screen is made in doModal, which
    // chooseSurface calls only for two entries or more.
    const std::unique_ptr<CSurfaceSelect> dialog = makeSurfaceSelectWindow(titleKey);
    return chooseSurface(dialog.get(), entries);
}

std::optional<std::filesystem::path> askSaveFileWindow(const SaveFileRequest& request) {
    wxString filters;
    for (const SaveFileRequest::Filter& filter : request.filters) {
        // The toolkit wants name and pattern in turn, all joined by bars: two filters give
        // "name|pattern|name|pattern".
        filters += (filters.empty() ? "" : "|") + toWxString(filter.name) + "|" + wxString::FromUTF8(filter.pattern);
    }
    const wxString title = toWxString(request.title);
    wxFileDialog dialog(topWindow(), title, wxString::FromUTF8(request.folder.string()),
                        wxString::FromUTF8(request.fileName.string()), filters, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // Repeats until a file is accepted or the operator cancels, which ends in the empty result
    // below.
    while (dialog.ShowModal() == wxID_OK) {
        std::filesystem::path chosen(dialog.GetPath().utf8_string());
        if (!chosen.has_extension() && !request.defaultExtension.empty()) {
            // The extension is appended as it stands, so it has to bring its own dot: "plot" with
            // ".txt" becomes "plot.txt". A name that already has an extension is left alone.
            chosen += request.defaultExtension;
        }
        // A read-only file is refused: the operator chooses again.
        std::error_code error;
        // With the error code given, a file that does not exist raises no exception; the status
        // then says that it does not exist, and the name is accepted as a new file.
        const std::filesystem::file_status status = std::filesystem::status(chosen, error);
        if (std::filesystem::exists(status) &&
            (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
            wxMessageBox(wxString::FromUTF8(chosen.string()), title, wxOK | wxICON_WARNING, &dialog);
            continue;
        }
        return chosen;
    }
    return std::nullopt;
}
