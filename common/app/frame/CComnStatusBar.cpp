/*
 * Draws the connection pane by hand and leaves the other panes to wxStatusBar. setConnectionState
 * only stores the state and asks for a repaint; DrawField later turns it into a mark and a text.
 * The lock panes work through ordinary field texts instead, which showLockKeys replaces.
 */
#include "common/app/frame/CComnStatusBar.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <utility>

namespace {

// Pane widths as the indicators' texts need them; the recording's name takes the rest.
constexpr int widths[CComnStatusBar::paneCount] = {96, 80, -1, 48, 8, 40, 40, 40};

// Panes 5, 6 and 7 follow the order of the table in showLockKeys, so a new pane order must change
// both.
constexpr int firstLockPane = 5;

} // namespace

CComnStatusBar::CComnStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY) {
    // The fields must exist before texts and styles are given to them.
    SetFieldsCount(paneCount, widths);
    SetStatusText(wxT("-----------"), 2);
    SetStatusText(wxT("00:00"), 3);
    int styles[paneCount] = {wxSB_NORMAL, wxSB_FLAT, wxSB_NORMAL, wxSB_NORMAL,
                             wxSB_FLAT,   wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL};
    SetStatusStyles(paneCount, styles);
}

void CComnStatusBar::setConnectionState(int state) {
    if (state == connectionState_) {
        return;
    }
    connectionState_ = state;
    Refresh();
}

void CComnStatusBar::showLockKeys(bool capsLock, bool numLock, bool scrollLock) {
    const std::pair<bool, const wxChar*> panes[] = {
        {capsLock, wxT("CAP")}, {numLock, wxT("NUM")}, {scrollLock, wxT("SCRL")}};
    for (int i = 0; i < 3; ++i) {
        const wxString text = panes[i].first ? wxString(panes[i].second) : wxString();
        // Set only on a change: the timer asks every tick.
        if (GetStatusText(firstLockPane + i) != text) {
            SetStatusText(text, firstLockPane + i);
        }
    }
}

void CComnStatusBar::DrawField(wxDC& dc, int i, int textHeight) {
    if (i != 0) {
        wxStatusBar::DrawField(dc, i, textHeight);
        return;
    }
    wxRect rect;
    if (!GetFieldRect(0, rect)) {
        return;
    }
    // Clearing the pane first removes the old mark when the state turns unknown, which draws
    // nothing more.
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    const int size = 16;
    if (connectionState_ == playbackState) {
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        dc.DrawText(GetStatusText(0), rect.x + size, rect.y + (rect.height - textHeight) / 2);
        return;
    }
    if (connectionState_ != 0 && connectionState_ != 1) {
        return;
    }
    const bool online = connectionState_ == 1;
    // Centres a 16-pixel square: in a pane 22 high it starts 3 pixels down, and the inset of 2
    // leaves a circle 12 wide.
    const int top = rect.y + (rect.height - size) / 2;
    dc.SetBrush(wxBrush(online ? wxColour(0, 160, 0) : wxColour(200, 0, 0)));
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawEllipse(rect.x + 2, top + 2, size - 4, size - 4);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.DrawText(online ? wxT(" Online") : wxT(" Offline"), rect.x + size, rect.y + (rect.height - textHeight) / 2);
}

