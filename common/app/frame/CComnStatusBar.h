#pragma once

// The main frame's status bar: pane 0 shows the connection state (a green mark and " Online", a red
// one and " Offline", nothing while it is unknown; in playback its own text without a mark), then
// the recording label, the recording's name, the clock, a separator and the caps-, num- and
// scroll-lock indicators.

#include <wx/statusbr.h>

class CComnStatusBar : public wxStatusBar {
public:
    static constexpr int paneCount = 8;
    // Pane 0 shows its own text, without a mark: the program plays a recording back.
    static constexpr int playbackState = 3;
    explicit CComnStatusBar(wxWindow* parent);

    // 0 offline, 1 online, 2 unknown, or `playbackState`.
    void setConnectionState(int state);
    // The lock keys' indicators: "CAP", "NUM" and "SCRL" while the key is on, empty while off.
    void showLockKeys(bool capsLock, bool numLock, bool scrollLock);
    int connectionState() const { return connectionState_; }

protected:
    void DrawField(wxDC& dc, int i, int textHeight) override;

private:
    int connectionState_ = 2;
};
