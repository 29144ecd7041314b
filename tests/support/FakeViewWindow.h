/*
 * Takes the place of a real window by keeping the requested state in public fields, which the test
 * reads and can also preset. Values such as the title, the placement and the scroll positions are
 * handed back as last set, while repaints, timers, menus and buttons pile up in lists in call
 * order. Only a scroll bar that really changes triggers an action, the test's callback.
 */
#pragma once

// A view's window that records what the view asked of it. Showing or hiding a scroll bar can
// change the client area as a real window does, through `onScrollBarChange`.

#include "lumeno/surface/ViewWindow.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FakeViewWindow : public ViewWindow {
public:
    void invalidate(const platform::Rect* rect) override {
        // A null rect is stored as an empty optional, so it still counts as a request and differs
        // from one with a given area.
        invalidated.push_back(rect ? std::optional<platform::Rect>(*rect) : std::nullopt);
    }
    void captureMouse() override { captured = true; }
    void releaseMouse() override { captured = false; }
    bool leftButtonDown() const override { return leftDown; }

    void showScrollBar(Bar bar, bool show) override {
        bool& shown = bar == Bar::Horizontal ? horizontalShown : verticalShown;
        const bool changed = shown != show;
        // The new state is stored before the callback runs, so a callback that leads the view to
        // ask for the same state again finds no change and does not recurse. Both bars start as
        // shown: a first call with true only raises scrollBarCalls, a first call with false also
        // runs the callback.
        shown = show;
        ++scrollBarCalls;
        if (changed && onScrollBarChange) {
            onScrollBarChange(bar, show);
        }
    }
    void setScrollPos(Bar bar, int32_t position) override {
        (bar == Bar::Horizontal ? horizontalPos : verticalPos) = position;
    }
    int32_t scrollPos(Bar bar) const override { return bar == Bar::Horizontal ? horizontalPos : verticalPos; }
    platform::Size clientSize() const override { return client; }

    void startTimer(int32_t id, int32_t milliseconds) override { timers.emplace_back(id, milliseconds); }
    // The entry in `timers` stays, so which timers still run follows only from comparing both
    // lists.
    void stopTimer(int32_t id) override { stoppedTimers.push_back(id); }

    std::u16string frameTitle() const override { return title; }
    void setFrameTitle(const std::u16string& text) override { title = text; }
    platform::Rect framePlacement() const override { return placement; }
    void setFramePlacement(const platform::Rect& rect) override { placement = rect; }
    void raiseFrame() override { ++raised; }
    void closeFrame() override { ++closeRequests; }
    // Merely counted; the object and its fields remain usable afterwards.
    void destroy() override { ++destroyed; }
    void fixFrameSize() override { ++sizeFixed; }
    void removeSystemMenu() override { systemMenu = false; }
    void popupMenu(const std::vector<MenuItem>& items, platform::Point at) override { menus.push_back({items, at}); }
    std::unique_ptr<SpinControl> makeSpinControl(const platform::Rect& rect) override {
        spinRects.push_back(rect);
        // The view gets no control, only the requested rectangle is kept.
        return nullptr;
    }

    void placeCloseButton(const platform::Rect& rect, const std::u16string& text, bool enabled) override {
        // Each placement adds an entry, so the last one holds the button's current state.
        buttons.push_back({rect, text, enabled});
    }

    struct Menu {
        std::vector<MenuItem> items;
        platform::Point at;
    };
    struct Button {
        platform::Rect rect;
        std::u16string text;
        bool enabled = false;
    };

    std::vector<std::optional<platform::Rect>> invalidated;
    bool captured = false;
    bool leftDown = false;
    bool horizontalShown = true;
    bool verticalShown = true;
    int scrollBarCalls = 0;
    int32_t horizontalPos = 0;
    int32_t verticalPos = 0;
    platform::Size client;
    std::function<void(Bar bar, bool shown)> onScrollBarChange;
    std::vector<std::pair<int32_t, int32_t>> timers;
    std::vector<int32_t> stoppedTimers;
    std::u16string title;
    platform::Rect placement;
    int raised = 0;
    int closeRequests = 0;
    int destroyed = 0;
    int sizeFixed = 0;
    bool systemMenu = true;
    std::vector<Menu> menus;
    std::vector<platform::Rect> spinRects;
    std::vector<Button> buttons;
};
