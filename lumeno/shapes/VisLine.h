#pragma once

// A straight line (model keyword LINE, type 1): solid, dashed or solid with a grey shadow.

#include "lumeno/surface/VisObj.h"

#include <string>
#include <string_view>

class VisLine : public VisObj {
public:
    VisLine() = default;
    // A fresh base part with every field of `source`.
    VisLine(const VisLine& source);

    // "StaX", "StaY", "EndX", "EndY" (coordinates; the "s" form only with `controllerForm`),
    // "PenSize", "Color", "Type"; other names are ignored.
    void setAttr(std::string_view name, std::string_view value, bool controllerForm);

    void halveCoordinates() override;
    void emitC(CodeWriter* writer) override;
    void drawStatic(const DrawContext& ctx) override;
    void drawDynamic(const DrawContext& ctx) override;
    int16_t getType() const override { return VisType::Line; }
    platform::Rect getRect(const ViewState& view) override;

    int32_t staX = 0;
    int32_t staY = 0;
    int32_t endX = 0;
    int32_t endY = 0;
    int32_t penSize = 0;
    std::string color = "GLOBAL";
    // 0 solid, 1 dashed, 2 solid with a grey shadow.
    int16_t lineType = 0;
};
