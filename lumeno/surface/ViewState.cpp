/*
 * Keeps a view's tool tips in a list searched from the front. Adding keeps ids unique, so the
 * other lookups by id can stop at the first match.
 */
#include "lumeno/surface/ViewState.h"

void ViewToolTips::add(int32_t id, const platform::Rect& rect, std::u16string_view text) {
    for (Tool& tool : tools_) {
        if (tool.id == id) {
            // Replacing in place keeps the tool's rank among overlapping ones.
            tool = {id, rect, std::u16string(text)};
            return;
        }
    }
    tools_.push_back({id, rect, std::u16string(text)});
}

void ViewToolTips::update(int32_t id, const platform::Rect& rect, std::u16string_view text) {
    for (Tool& tool : tools_) {
        if (tool.id == id) {
            tool.text = text;
            tool.rect = rect;
            return;
        }
    }
}

// The pointer leads into the vector, so a later add can invalidate it.
const ViewToolTips::Tool* ViewToolTips::find(int32_t id) const {
    for (const Tool& tool : tools_) {
        if (tool.id == id) {
            return &tool;
        }
    }
    return nullptr;
}

const ViewToolTips::Tool* ViewToolTips::at(platform::Point point) const {
    // The tool first listed wins where tools overlap, as the one that was there first.
    for (const Tool& tool : tools_) {
        const platform::Rect& r = tool.rect;
        // Right and bottom edges are exclusive: a rectangle from 10 to 20 holds x 19 but not 20.
        if (!tool.text.empty() && point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            return &tool;
        }
    }
    return nullptr;
}
