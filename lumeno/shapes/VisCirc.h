#pragma once

// A circle or ellipse (model keyword CIRC, type 3).

#include "lumeno/surface/VisObj.h"

#include <string>
#include <string_view>

class VisCirc : public VisObj {
public:
    VisCirc() = default;
    VisCirc(const VisCirc& source);

    // "CenX", "CenY" (coordinates, unchecked), "RadX", "RadY", "PenSize", "FillMode", "Color".
    void setAttr(std::string_view name, std::string_view value, bool controllerForm);

    void halveCoordinates() override;
    void emitC(CodeWriter* writer) override;
    void emitJava(JavaExport* writer) override;
    void drawStatic(const DrawContext& ctx) override;
    int16_t getType() const override { return VisType::Circ; }
    platform::Rect getRect(const ViewState& view) override;

    int32_t cenX = 0;
    int32_t cenY = 0;
    int32_t radX = 0;
    int32_t radY = 0;
    int32_t penSize = 0;
    // Non-zero: filled.
    int32_t fillMode = 0;
    std::string color = "GLOBAL";
};
