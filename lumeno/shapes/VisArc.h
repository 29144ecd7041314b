#pragma once

// An arc of an ellipse (model keyword ARC, type 6), only inside picture definitions.

#include "lumeno/surface/VisObj.h"

#include <string>
#include <string_view>

class VisArc : public VisObj {
public:
    VisArc() = default;
    VisArc(const VisArc& source);

    // "CenX", "CenY", "RadX", "RadY", "StaGrad", "EndGrad", "PenSize", "Color"; plain numbers.
    void setAttr(std::string_view name, std::string_view value);

    void emitC(CodeWriter* writer) override;
    void emitJava(JavaExport* writer) override;
    void drawStatic(const DrawContext& ctx) override;
    int16_t getType() const override { return VisType::Arc; }
    platform::Rect getRect(const ViewState& view) override;

    int32_t cenX = 0;
    int32_t cenY = 0;
    int32_t radX = 0;
    int32_t radY = 0;
    // Degrees, counter-clockwise from the positive x axis.
    int32_t staGrad = 0;
    int32_t endGrad = 0;
    int32_t penSize = 0;
    // Always 0: arcs are never filled.
    int32_t fill = 0;
    std::string color = "GLOBAL";
};
