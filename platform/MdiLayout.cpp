/*
 * Keeps child rectangles, their stacking order and the active child as plain data. children_ holds
 * them in the order of adding, and zOrder_ holds the same ids from bottom to top. add and remove
 * change both together, which lets cascade and tile use findChild's result without a null test.
 * Changes to an unknown id do nothing.
 */
#include "platform/MdiLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// The left top corner stays; a rectangle that is too small, or turned inside out, grows to the
// right and downwards.
Rect sized(Rect rect) {
    rect.right = std::max(rect.right, rect.left + MdiLayout::minimumSize.cx);
    rect.bottom = std::max(rect.bottom, rect.top + MdiLayout::minimumSize.cy);
    return rect;
}

} // namespace

Rect MdiLayout::cascadePlace(std::size_t index, Size client) const {
    const std::int32_t width = std::max(client.cx * 2 / 3, minimumSize.cx);
    const std::int32_t height = std::max(client.cy * 2 / 3, minimumSize.cy);
    // As many steps as fit before a child would cross the client area's edge.
    const std::int32_t room = std::min(client.cx - width, client.cy - height) / cascadeStep + 1;
    // A 900 by 600 client gives children of 600 by 400 and room = 200 / 24 + 1 = 9, so index 9
    // starts at the corner again. In a client smaller than the minimum size, room can be zero or
    // negative; the max keeps the divisor at 1.
    const auto steps = static_cast<std::int32_t>(index) % std::max(room, 1);
    const std::int32_t offset = steps * cascadeStep;
    return {offset, offset, offset + width, offset + height};
}

std::int32_t MdiLayout::add(const std::u16string& title, Rect rect, Size client) {
    const std::int32_t id = nextId_++;
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        rect = cascadePlace(children_.size(), client);
    }
    children_.push_back({id, title, sized(rect)});
    zOrder_.push_back(id);
    active_ = id;
    return id;
}

void MdiLayout::remove(std::int32_t id) {
    children_.erase(std::remove_if(children_.begin(), children_.end(), [id](const Child& c) { return c.id == id; }),
                    children_.end());
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), id), zOrder_.end());
    if (active_ == id) {
        // The topmost child left takes over; removing a child that is not active leaves active_
        // alone.
        active_ = zOrder_.empty() ? std::nullopt : std::optional<std::int32_t>(zOrder_.back());
    }
}

// The pointer leads into children_, so it holds only until the next add or remove.
const MdiLayout::Child* MdiLayout::find(std::int32_t id) const {
    const auto found = std::find_if(children_.begin(), children_.end(), [id](const Child& c) { return c.id == id; });
    return found == children_.end() ? nullptr : &*found;
}

MdiLayout::Child* MdiLayout::findChild(std::int32_t id) {
    return const_cast<Child*>(std::as_const(*this).find(id));
}

void MdiLayout::toTop(std::int32_t id) {
    const auto found = std::find(zOrder_.begin(), zOrder_.end(), id);
    if (found != zOrder_.end()) {
        zOrder_.erase(found);
        zOrder_.push_back(id);
    }
}

void MdiLayout::activate(std::int32_t id) {
    if (find(id)) {
        toTop(id);
        active_ = id;
    }
}

void MdiLayout::raise(std::int32_t id) {
    toTop(id);
}

void MdiLayout::setTitle(std::int32_t id, const std::u16string& title) {
    if (Child* child = findChild(id)) {
        child->title = title;
    }
}

void MdiLayout::place(std::int32_t id, Rect rect) {
    if (Child* child = findChild(id)) {
        child->rect = sized(rect);
    }
}

void MdiLayout::cascade(Size client) {
    for (std::size_t i = 0; i < zOrder_.size(); ++i) {
        findChild(zOrder_[i])->rect = cascadePlace(i, client);
    }
}

void MdiLayout::tile(Size client) {
    const auto count = static_cast<std::int32_t>(zOrder_.size());
    if (count == 0) {
        return;
    }
    const auto columns = static_cast<std::int32_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    // Five children give 3 columns and (5 + 2) / 3 = 2 rows; the last row has 5 - 3 = 2 children,
    // each half the width.
    const std::int32_t rows = (count + columns - 1) / columns;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t row = i / columns;
        const std::int32_t column = i % columns;
        // The last row shares the width among the children it has.
        const std::int32_t inRow = row == rows - 1 ? count - row * columns : columns;
        // Neighbours compute their common edge from the same product, so rounding leaves no gap: a
        // width of 100 in three columns is cut at 33 and 66.
        const Rect rect{client.cx * column / inRow, client.cy * row / rows, client.cx * (column + 1) / inRow,
                        client.cy * (row + 1) / rows};
        findChild(zOrder_[static_cast<std::size_t>(count - 1 - i)])->rect = sized(rect);
    }
}

} // namespace platform
