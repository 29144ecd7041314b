#pragma once

// The window of a surface view on the screen: a child of one child window of the main window's
// client area. It owns its view, shows the view's back buffer and passes the toolkit's events to
// it; everything it is asked to do for the view goes through ViewWindow.

#include "interfaces/Export.h"
#include "lumeno/charts/ChartControlsWx.h"
#include "lumeno/charts/ChartLegendWx.h"
#include "lumeno/views/CCustomView.h"
#include "platform/ui/WxBitmap.h"

#include <wx/window.h>

#include <map>
#include <memory>

class wxButton;
class wxTimer;
namespace platform {
class MdiChild;
}

class LUMENO_API CustomViewWindow : public wxWindow, public ViewWindow {
public:
    // Makes the view from the run's hand-over values, inside the child window's content.
    explicit CustomViewWindow(platform::MdiChild* frame);
    // Lets the view end (window state, charts) while the frame still stands.
    ~CustomViewWindow() override;

    CCustomView& view() { return view_; }
    platform::MdiChild* frame() const { return frame_; }

    void invalidate(const platform::Rect* rect) override;
    void captureMouse() override;
    void releaseMouse() override;
    bool leftButtonDown() const override;
    void showScrollBar(Bar bar, bool show) override;
    void setScrollPos(Bar bar, int32_t position) override;
    int32_t scrollPos(Bar bar) const override;
    platform::Size clientSize() const override;
    void startTimer(int32_t id, int32_t milliseconds) override;
    void stopTimer(int32_t id) override;
    std::u16string frameTitle() const override;
    void setFrameTitle(const std::u16string& title) override;
    platform::Rect framePlacement() const override;
    void setFramePlacement(const platform::Rect& placement) override;
    void raiseFrame() override;
    void closeFrame() override;
    void destroy() override;
    void placeCloseButton(const platform::Rect& rect, const std::u16string& text, bool enabled) override;
    void fixFrameSize() override;
    void removeSystemMenu() override;
    void popupMenu(const std::vector<MenuItem>& items, platform::Point at) override;
    std::unique_ptr<SpinControl> makeSpinControl(const platform::Rect& rect) override;
    int32_t colourDepth() const override;

protected:
    // Every event passes the view's check for a finished frame drag first.
    bool TryBefore(wxEvent& event) override;

private:
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onScroll(wxScrollWinEvent& event);
    void onMouse(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onChar(wxKeyEvent& event);
    // The tool tip of the view's field or icon under the pointer; none for an empty text.
    void showToolTip(const std::u16string& text);

    platform::MdiChild* frame_;
    // The charts' controls and channel buttons are this window's children; the view's state names
    // their makers while the view is attached.
    ChartControlHostWx chartControls_{this};
    ChannelButtonHostWx channelButtons_{this, [this] { view_.redraw(); }};
    CCustomView view_;
    // Whether the left Control key is held: the emulated display's codes ask for it alone.
    bool leftControlDown_ = false;
    std::map<int32_t, std::unique_ptr<wxTimer>> timers_;
    // Shows the view's back buffer.
    platform::BitmapOnScreen shown_;
    wxButton* closeButton_ = nullptr;
    bool horizontalShown_ = false;
    bool verticalShown_ = false;
    std::u16string shownToolTip_;
};
