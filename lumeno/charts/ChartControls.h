#pragma once

// What the buttons and scroll bars of a chart do with the user's actions, apart from their
// windows. The chart keeps one link per control for as long as it lives; the control's window
// (lumeno/charts/ChartControlsWx.h) comes and goes with the view that shows the chart, and tells the
// link when it is made and when it is gone. So the scroll arithmetic and the clicks run and are
// tested without a display.

#include "platform/DcTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class Bitmap;
}

// The scroll codes that a scroll bar hands to its call-back. Codes without a name here are passed
// on as they come.
enum class ScrollCode : int16_t {
    LineUp = 0,   // line left on a horizontal bar
    LineDown = 1, // line right
    PageUp = 2,   // page left
    PageDown = 3, // page right
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
    EndScroll = 8,
};

// A scroll bar's state: positions run from minimum to maximum, a page covers `page` of them.
struct ScrollBarState {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t page = 0;
    int32_t position = 0;
    // Where the thumb is while it is dragged.
    int32_t trackPosition = 0;
};

// A horizontal chart bar runs from 0 to 1000; the value tells the chart how far it is scrolled in
// thousandths of the scrollable part.
struct HorizontalScrollStep {
    int32_t position = 0;
    int32_t value = 0;
};

// The new position of a horizontal chart bar for `code`; nothing for a code that moves nothing.
// The value is taken against the range the bar had before the step.
std::optional<HorizontalScrollStep> horizontalScrollStep(const ScrollBarState& bar, int16_t code);

// The new position of a vertical chart bar for `code`, kept where the bar can go: from the minimum
// to where the page ends at the maximum. A code that moves nothing keeps the position; a dragged
// thumb goes to `thumbPosition`.
int32_t verticalScrollPosition(const ScrollBarState& bar, int16_t code, int32_t thumbPosition);

// --- The controls' links ------------------------------------------------------------------------

// The window of a control, as far as its link needs it.
class ChartControlWindow {
public:
    virtual ~ChartControlWindow() = default;
    virtual void showWindow(bool show) = 0;
    // Moves the window to `rect` (the view's pixels) and repaints it.
    virtual void place(const platform::Rect& rect) = 0;
    // The link goes before its window: the window forgets it and goes too.
    virtual void detachLink() = 0;
};

// Knows the control's window while it exists; the window sets and clears it.
class ChartControlLink {
public:
    ChartControlLink() = default;
    // A window that outlives its link must not call into it.
    virtual ~ChartControlLink();
    ChartControlLink(const ChartControlLink&) = delete;
    ChartControlLink& operator=(const ChartControlLink&) = delete;

    ChartControlWindow* window() const { return window_; }
    // The window calls these when it is made and when it is destroyed.
    void windowCreated(ChartControlWindow* window) { window_ = window; }
    void windowDestroyed();

private:
    // Sets the control's own "window missing" flag.
    virtual void markWindowMissing() = 0;

    ChartControlWindow* window_ = nullptr;
};

// Show or hide a control only while its window exists.
void showWindowIfCreated(const ChartControlLink& control);
void hideWindowIfCreated(const ChartControlLink& control);

class ScrollBarWindow;

using BmBtnCallback = int (*)(void* userData);
using BtnCallback = int (*)(void* userData, int value);
using ScBarCallback = void (*)(void* userData, int value, int16_t scrollCode);

// The bitmap button of a chart.
class BmBtnLink : public ChartControlLink {
public:
    void setCallback(BmBtnCallback callback, void* userData);
    // Answers the call-back's result; without a call-back it tells the operator (message 10019)
    // and answers 0.
    int click() const;

    // 1 until the owner has made the window and after the window was destroyed.
    int32_t windowMissing = 1;

private:
    void markWindowMissing() override { windowMissing = 1; }

    void* userData_ = nullptr;
    BmBtnCallback callback_ = nullptr;
};

// The plain button: the bitmap button's twin with an int for its call-back.
class BtnLink : public ChartControlLink {
public:
    void setCallback(BtnCallback callback, void* userData);
    int click(int value) const;

    int32_t windowMissing = 1;

private:
    void markWindowMissing() override { windowMissing = 1; }

    void* userData_ = nullptr;
    BtnCallback callback_ = nullptr;
};

// The scroll bar of a chart. Each one made in a run takes the next number of the run.
class ScBarLink : public ChartControlLink {
public:
    ScBarLink();

    int16_t number() const { return number_; }
    // The window is always a scroll bar's.
    ScrollBarWindow* barWindow() const;
    void setCallback(ScBarCallback callback, void* userData);

    // Moves a horizontal bar for `code` (range 0 to 1000, the page kept) through `setBar`, then
    // tells the call-back; nothing without a call-back or for a code that moves nothing.
    void horizontalScroll(const ScrollBarState& bar, int16_t code,
                          const std::function<void(const ScrollBarState&)>& setBar) const;
    // Moves a vertical bar for `code` through `setPosition`, then tells the call-back, for every
    // code; nothing without a call-back.
    void verticalScroll(const ScrollBarState& bar, int16_t code, int32_t thumbPosition,
                        const std::function<void(int32_t)>& setPosition) const;

    uint8_t windowMissing = 1;

private:
    void markWindowMissing() override { windowMissing = 1; }

    int16_t number_;
    void* userData_ = nullptr;
    ScBarCallback callback_ = nullptr;
};

// The window of a scroll bar: it also shows the state that its chart computes.
class ScrollBarWindow : public ChartControlWindow {
public:
    // Takes range and page; the thumb goes to the bar's position only with `withPosition`, so that
    // where the operator left it stays while the chart has no new position for it.
    virtual void setBar(const ScrollBarState& bar, bool withPosition) = 0;
};

// --- The controls of a chart on its view ----------------------------------------------------------

enum class ChartControlKind { HorizontalBar, TimeZoomIn, TimeZoomOut, VerticalBar, YZoomIn, YZoomOut, Info };

// The faces of the chart's bitmap buttons.
enum class ChartPicture { ZoomPlus, ZoomMinus, Info };

struct ChartControlPlace {
    ChartControlKind kind;
    // The control id of the window.
    int32_t id;
    // In the view's pixels.
    platform::Rect rect;
};

// Option bits of a chart (its `modeBits`) that the chart, its drawing, its controls and its legend
// all read.
inline constexpr int32_t chartTimeControlsBit = 0x0200;
inline constexpr int32_t chartValueControlsBit = 0x0400;
inline constexpr int32_t chartBigModeBit = 0x1000;

// The controls that a chart with the option bits `modeBits` has (time controls, value controls,
// the info button always) and where they go. `windowOrigin` is the context's window origin while
// the chart draws, so that (x, y) of the chart is the pixel (x - origin.x, origin.y - y), as for
// the legend's buttons.
std::vector<ChartControlPlace> chartControlPlaces(const platform::Point& windowOrigin, int32_t plotWidth,
                                                  int32_t plotHeight, int32_t modeBits);

// A bitmap button's picture: a raised face with "+", "-" or "R" on it.
platform::Bitmap chartButtonPicture(ChartPicture picture, int32_t width, int32_t height);

// The view that a chart draws into, when it is a window: it makes the controls' windows as its
// children, visible, and owns them. Each answers null when no window could be made.
class ChartControlHost {
public:
    virtual ~ChartControlHost() = default;
    virtual ChartControlWindow* createBitmapButton(BmBtnLink& link, int32_t id, const platform::Rect& rect,
                                                   ChartPicture picture) = 0;
    virtual ScrollBarWindow* createScrollBar(ScBarLink& link, int32_t id, const platform::Rect& rect,
                                             bool vertical) = 0;
};

// What a run keeps for the controls of its charts.
struct ChartControlState {
    // The number that the next scroll bar takes.
    int16_t nextScrollBarNumber = 0;
};
// The current run's.
ChartControlState& chartControlState();
