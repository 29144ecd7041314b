#pragma once

// What the window of a surface view does for it. The view keeps its state and decides; the window
// only carries that out on the screen. Tests put a recording fake in the window's place.

#include "platform/DcTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The spin button of a numeric field that is edited in place; the view's window makes it (a
// control of its own), the field only asks for it and moves it.
class SpinControl {
public:
    virtual ~SpinControl() = default;
    // False once the control's window was destroyed; the field then makes a new one.
    virtual bool exists() const = 0;
    virtual void setRange(double low, double high) = 0;
    virtual void setPosition(double value) = 0;
    // Where the control lies in the view's client area (left, top, right, bottom; y downwards).
    virtual void moveTo(const platform::Rect& rect) = 0;
    virtual void enable(bool enabled) = 0;
    virtual void redrawNow() = 0;
};

class ViewWindow {
public:
    enum class Bar { Horizontal, Vertical };
    // An entry of a pop-up menu: a command with its text, or a separator (command 0).
    struct MenuItem {
        int32_t command = 0;
        std::u16string text;

        bool operator==(const MenuItem&) const = default;
    };
    // The control id of the fields' spin buttons, which their notifications carry.
    static constexpr int32_t spinControlId = 1524;

    virtual ~ViewWindow() = default;

    // Copies the part of the back buffer to the screen at the next paint; null for all of it.
    virtual void invalidate(const platform::Rect* rect) = 0;
    // Keeps the mouse's events for the view while a button is held, and lets them go.
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    virtual bool leftButtonDown() const = 0;

    // The scroll bars: shown or hidden (which can size the client area again and so run the
    // view's size pass inside this call), and their positions 0..100.
    virtual void showScrollBar(Bar bar, bool show) = 0;
    virtual void setScrollPos(Bar bar, int32_t position) = 0;
    virtual int32_t scrollPos(Bar bar) const = 0;
    virtual platform::Size clientSize() const = 0;

    // A repeating timer that reaches the view's OnTimer with its id.
    virtual void startTimer(int32_t id, int32_t milliseconds) = 0;
    virtual void stopTimer(int32_t id) = 0;

    // The child window that holds the view: its title, its normal placement in the client area
    // of the main window, raising it without activating it, and asking it to close (carried out
    // after the work under way returns).
    virtual std::u16string frameTitle() const = 0;
    virtual void setFrameTitle(const std::u16string& title) = 0;
    virtual platform::Rect framePlacement() const = 0;
    virtual void setFramePlacement(const platform::Rect& placement) = 0;
    virtual void raiseFrame() = 0;
    virtual void closeFrame() = 0;
    // Ends the view's own window (not the frame).
    virtual void destroy() = 0;
    // The frame loses its sizing border and its maximise box: the operator cannot size it.
    virtual void fixFrameSize() = 0;
    // The frame loses its system menu and with it the caption's close and size buttons: only the
    // view's own close button ends it.
    virtual void removeSystemMenu() = 0;

    // Shows the pop-up menu at the client point (y down) until the operator chooses an entry or
    // leaves it; a chosen command reaches the view's OnCommand after the menu has closed and the
    // work under way has returned.
    virtual void popupMenu(const std::vector<MenuItem>& items, platform::Point at) = 0;
    // A spin button as a child control at `rect` (client area, y down); its steps reach the view's
    // OnDeltaposSpinNumber with the mouse's position. Null when none can be made.
    virtual std::unique_ptr<SpinControl> makeSpinControl(const platform::Rect& rect) = 0;

    // The close button of the about and version boxes: made disabled on the first call, then
    // placed (view pixels), labelled and enabled.
    virtual void placeCloseButton(const platform::Rect& rect, const std::u16string& text, bool enabled) = 0;

    // Bits per pixel of the screen the window shows on; a window without a screen answers full
    // colour.
    virtual int32_t colourDepth() const { return 24; }
};
