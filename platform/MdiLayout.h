#pragma once

// The arrangement of the child windows in the main window's client area: where each lies, which
// lies above which, which is active, and the cascade and tile arrangements. The window toolkit's
// side only shows what this decides, so the arrangement is tested without a display.

#include "platform/DcTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class MdiLayout {
public:
    // How far each child of a cascade lies below and right of the one under it: the height of a
    // caption.
    static constexpr std::int32_t cascadeStep = 24;
    // No child is made smaller than this, so its caption and buttons stay usable.
    static constexpr Size minimumSize{120, 60};

    struct Child {
        std::int32_t id = 0;
        std::u16string title;
        Rect rect;
    };

    // Adds a child on top of the others and makes it active; answers its id. A rectangle without
    // width or height takes the next cascade place and two thirds of the client area.
    std::int32_t add(const std::u16string& title, Rect rect, Size client);
    // The active child becomes the one below, if any.
    void remove(std::int32_t id);

    // Null for an id that is not (or no longer) there.
    const Child* find(std::int32_t id) const;
    // The children in the order they were added: the window list.
    const std::vector<Child>& children() const { return children_; }
    // The ids from the bottom to the top.
    const std::vector<std::int32_t>& zOrder() const { return zOrder_; }
    std::optional<std::int32_t> active() const { return active_; }

    // Puts the child on top and makes it active.
    void activate(std::int32_t id);
    // Puts the child on top without activating it.
    void raise(std::int32_t id);
    void setTitle(std::int32_t id, const std::u16string& title);
    // Moves and sizes a child; sizes below the minimum are raised to it.
    void place(std::int32_t id, Rect rect);

    // From the bottom child to the top, each one step below and right of the one before, sized to
    // two thirds of the client area; back at the corner when a child would leave the client area.
    void cascade(Size client);
    // A grid of as many columns as the square root of the count (rounded up) and as many rows as
    // needed, filled in z-order from the top, row by row; the grid fills the client area.
    void tile(Size client);

private:
    Child* findChild(std::int32_t id);
    void toTop(std::int32_t id);
    Rect cascadePlace(std::size_t index, Size client) const;

    std::vector<Child> children_;
    std::vector<std::int32_t> zOrder_;
    std::optional<std::int32_t> active_;
    std::int32_t nextId_ = 1;
};

} // namespace platform
