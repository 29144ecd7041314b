/*
 * Shows the settings of one chart channel in a modal wx dialog. The constructor builds the
 * controls from GraphDlg's table and fills them from its values; OK copies the controls back
 * through takeControls, while Cancel leaves them unread. The colour buttons go through pick, which
 * updates the matching edit and has the swatches painted again. GraphDlgRunner puts the window up
 * and turns its result into idOk or idCancel.
 */
#include "lumeno/charts/GraphDlgWx.h"

#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

namespace {

using platform::fromWxString;
using platform::toWxString;

// Red sits in the lowest byte: 0x010203 gives red 3, green 2 and blue 1. pick packs the chosen
// colour the same way round, so the two must change together.
wxColour toWxColour(int32_t colour) {
    const auto c = static_cast<uint32_t>(colour);
    return {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
            static_cast<unsigned char>((c >> 16) & 0xFF)};
}

} // namespace

GraphDlgWnd::GraphDlgWnd(wxWindow* parent, GraphDlg& dialog) : dialog_(dialog) {
    Create(parent, wxID_ANY, toWxString(dialog.title), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP);
    SetClientSize(ConvertDialogToPixels(wxSize(186, 131)));
    // Has to run before the loop below, which fills the controls from dialog_.values.
    dialog_.onInitDialog();
    wxTextValidator numbers(wxFILTER_INCLUDE_CHAR_LIST);
    // The filter checks characters, not their order: "1-2" passes, and an empty edit is possible
    // too.
    numbers.SetCharIncludes("-0123456789");
    for (const GraphDlg::Control& control : GraphDlg::controlTable()) {
        const wxPoint pos = ConvertDialogToPixels(wxPoint(control.x, control.y));
        const wxSize size = ConvertDialogToPixels(wxSize(control.width, control.height));
        const wxString caption = toWxString(GraphDlg::caption(control.id));
        switch (control.id) {
        case GraphDlg::idFillEdit:
        case GraphDlg::idTextEdit: {
            const bool fill = control.id == GraphDlg::idFillEdit;
            auto* edit =
                new wxTextCtrl(this, control.id, toWxString(fill ? dialog_.values.fillText : dialog_.values.textText),
                               pos, size, 0, numbers);
            (fill ? fill_ : text_) = edit;
            break;
        }
        case GraphDlg::idFillButton:
        case GraphDlg::idTextButton: {
            auto* button = new wxButton(this, control.id, caption, pos, size);
            (control.id == GraphDlg::idFillButton ? fillButton_ : textButton_) = button;
            // Copied by value into the handler, because the loop's control is gone by the time of
            // a click.
            const int32_t id = control.id;
            button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { pick(id); });
            break;
        }
        case GraphDlg::idLineStyle: {
            lineStyle_ = new wxChoice(this, control.id, pos, wxSize(size.x, wxDefaultCoord));
            for (const char16_t* item : GraphDlg::lineStyleItems()) {
                lineStyle_->Append(toWxString(item));
            }
            lineStyle_->SetSelection(dialog_.values.lineSelection);
            break;
        }
        case GraphDlg::idShow:
        case GraphDlg::idAutoZoom: {
            auto* box = new wxCheckBox(this, control.id, caption, pos, size);
            const bool show = control.id == GraphDlg::idShow;
            box->SetValue(show ? dialog_.values.showChecked : dialog_.values.autoZoomChecked);
            (show ? show_ : autoZoom_) = box;
            break;
        }
        case idOk:
            // The default button: Return in an edit takes the dialog's values, as OK does.
            (new wxButton(this, wxID_OK, caption, pos, size))->SetDefault();
            break;
        case idCancel:
            // wxDialog itself ends the modal loop for wxID_CANCEL, so no handler is bound and
            // takeControls does not run.
            new wxButton(this, wxID_CANCEL, caption, pos, size);
            break;
        default:
            new wxStaticText(this, control.id, caption, pos, size);
            break;
        }
    }
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            takeControls();
            EndModal(wxID_OK);
        },
        wxID_OK);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paintSwatches(); });
}

// Uses the control pointers unchecked, so the control table must hold a row for each of them. onOk
// comes last because it works on the values copied just before.
void GraphDlgWnd::takeControls() {
    dialog_.values.fillText = fromWxString(fill_->GetValue());
    dialog_.values.textText = fromWxString(text_->GetValue());
    dialog_.values.lineSelection = lineStyle_->GetSelection();
    dialog_.values.showChecked = show_->GetValue();
    dialog_.values.autoZoomChecked = autoZoom_->GetValue();
    dialog_.onOk();
}

void GraphDlgWnd::pick(int32_t buttonId) {
    // The text typed so far is stored first, so that pickColor does not work with the value from
    // when the dialog opened.
    wxTextCtrl* edit = buttonId == GraphDlg::idFillButton ? fill_ : text_;
    (buttonId == GraphDlg::idFillButton ? dialog_.values.fillText : dialog_.values.textText) =
        fromWxString(edit->GetValue());
    const bool chosen = dialog_.pickColor(buttonId, [this](int32_t start) -> std::optional<int32_t> {
        wxColourData data;
        data.SetColour(toWxColour(start));
        wxColourDialog picker(this, &data);
        if (picker.ShowModal() != wxID_OK) {
            return std::nullopt;
        }
        const wxColour c = picker.GetColourData().GetColour();
        return static_cast<int32_t>(c.Red() | (c.Green() << 8) | (c.Blue() << 16));
    });
    if (chosen) {
        // ChangeValue sets the text without sending a text event, and the Refresh after it brings
        // the new colour to the swatch.
        edit->ChangeValue(
            toWxString(buttonId == GraphDlg::idFillButton ? dialog_.values.fillText : dialog_.values.textText));
        Refresh();
    }
}

void GraphDlgWnd::paintSwatches() {
    wxPaintDC dc(this);
    const std::pair<wxWindow*, int32_t> swatches[] = {{fillButton_, dialog_.fillColor},
                                                      {textButton_, dialog_.textColor}};
    for (const auto& [button, colour] : swatches) {
        // The rectangle reaches 5 pixels past the button on each side, so the colour shows as a
        // frame around it.
        const wxRect r = button->GetRect().Inflate(5);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(toWxColour(colour)));
        dc.DrawRectangle(r);
    }
}

int GraphDlgRunner::runModal(GraphDlg& dialog) {
    GraphDlgWnd window(nullptr, dialog);
    // Whatever ends the dialog other than OK, closing the window included, counts as cancel.
    return window.ShowModal() == wxID_OK ? idOk : idCancel;
}
