/*
 * Builds the simulation panel's controls and passes the operator's actions to SimPanelLogic, which
 * talks to the simulation and the settings. The window keeps pointers only to the controls it must
 * relabel or set again later. Closing hides the window instead of destroying it, so the same panel
 * can be shown again.
 */
#include "common/app/sim/CSimPanel.h"

#include "platform/ui/WxText.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/tglbtn.h>

CSimPanel::CSimPanel(wxWindow* mainFrame, SimPanelLogic& logic, const wxSize& mainClientSize)
    : wxDialog(mainFrame, 144, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSTAY_ON_TOP | wxCLOSE_BOX),
      logic_(&logic) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    group_ = new wxStaticBox(this, groupId, wxEmptyString);
    auto* zoom = new wxStaticBoxSizer(group_, wxHORIZONTAL);
    const char* labels[4] = {"1x", "5x", "10x", "20x"};
    // The index ties label, id and factor together, so the three arrays must keep the same order:
    // i = 2 gives "10x", id 1009 and factor 10.
    for (int i = 0; i < 4; ++i) {
        // wxRB_GROUP on the first button starts the group; the three after it join, so choosing
        // one clears the others.
        auto* button = new wxRadioButton(group_, zoomIds[i], labels[i], wxDefaultPosition, wxDefaultSize,
                                         i == 0 ? wxRB_GROUP : 0);
        const int factor = SimPanelLogic::timeZoomFactors[i];
        button->Bind(wxEVT_RADIOBUTTON, [this, factor](wxCommandEvent&) { logic_->setTimeZoom(factor); });
        zoom->Add(button, 0, wxALL, 4);
    }
    sizer->Add(zoom, 0, wxALL, 6);
    singleMode_ = new wxBitmapToggleButton(this, singleModeId, wxArtProvider::GetBitmap(wxART_GO_FORWARD));
    // The click has already flipped the button when this runs. SetValue then puts it to the mode
    // the simulation reports, and raises no further toggle event.
    singleMode_->Bind(wxEVT_TOGGLEBUTTON,
                      [this](wxCommandEvent&) { singleMode_->SetValue(logic_->toggleSingleMode()); });
    sizer->Add(singleMode_, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 4);
    auto* trace = new wxBitmapButton(this, traceId, wxArtProvider::GetBitmap(wxART_REPORT_VIEW));
    trace->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { logic_->toggleTrace(); });
    sizer->Add(trace, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 4);
    SetSizerAndFit(sizer);
    initTexts();

    const SimPanelLogic::Position place =
        logic_->initialPosition(mainClientSize.GetWidth(), mainClientSize.GetHeight());
    // Done before the move handler is bound, so a move event delivered during this call is not
    // counted by the logic.
    Move(place.x, place.y);
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        if (logic_) {
            logic_->moved(GetPosition().x, GetPosition().y);
        }
        event.Skip();
    });
    // OK and Cancel, Enter and Escape close it as its close box does.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { onClose(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onClose(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onClose(); }, wxID_CANCEL);
    SetEscapeId(wxID_CANCEL);
}

void CSimPanel::initTexts() {
    SetTitle(platform::toWxString(logic_->title()));
    group_->SetLabel(platform::toWxString(logic_->timeLapseCaption()));
}

void CSimPanel::updateSingleModeCheck() {
    // Sets the picture only: SetValue sends no event, so the mode is not toggled back.
    singleMode_->SetValue(logic_->isSingleModeActive());
}

void CSimPanel::onClose() {
    // Closed with the main frame at the end, the panel's part and its settings may be gone already.
    if (logic_) {
        // Records the panel as closed; its place was already stored by the moves.
        logic_->closed();
    }
    Hide();
}
