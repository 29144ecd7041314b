#pragma once

// The main frame's status bar: pane 0 shows the connection state (a green mark and " Online", a red
// one and " Offline", nothing while it is unknown), then the recording label, the recording's name,
// the clock, a separator and the caps-, num- and scroll-lock indicators.

#include <wx/statusbr.h>

class CComnStatusBar : public wxStatusBar {
public:
    static constexpr int paneCount = 8;
    // 0 offline, 1 online, 2 unknown.
    explicit CComnStatusBar(wxWindow* parent);

    void setConnectionState(int state);
    // The lock keys' indicators: "CAP", "NUM" and "SCRL" while the key is on, empty while off.
    void showLockKeys(bool capsLock, bool numLock, bool scrollLock);
    int connectionState() const { return connectionState_; }

protected:
    void DrawField(wxDC& dc, int i, int textHeight) override;

private:
    int connectionState_ = 2;
};
