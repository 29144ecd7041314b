#pragma once

// A flood fill (model keyword FILL, type 34): the connected area of one colour around a point.

#include "lumeno/surface/VisObj.h"

#include <string>
#include <string_view>

class VisFill : public VisObj {
public:
    VisFill() = default;
    VisFill(const VisFill& source);

    // "PosX", "PosY" (coordinates, encoded only with `controllerForm`), "Color".
    void setAttr(std::string_view name, std::string_view value, bool controllerForm);

    void drawStatic(const DrawContext& ctx) override;
    int16_t getType() const override { return VisType::Fill; }
    platform::Rect getRect(const ViewState& view) override;

    int32_t posX = 0;
    int32_t posY = 0;
    std::string color;
};
