#include "lumeno/surface/ViewState.h"

void ViewToolTips::add(int32_t id, const platform::Rect& rect, std::u16string_view text) {
    for (Tool& tool : tools_) {
        if (tool.id == id) {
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

const ViewToolTips::Tool* ViewToolTips::find(int32_t id) const {
    for (const Tool& tool : tools_) {
        if (tool.id == id) {
            return &tool;
        }
    }
    return nullptr;
}
