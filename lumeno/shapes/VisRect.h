#pragma once

// A rectangle (model keyword RECT, type 2), outlined, filled or framed.

#include "lumeno/surface/VisObj.h"

#include <string>
#include <string_view>

class VisRect : public VisObj {
public:
    VisRect() = default;
    // Stored as given, without encoding (the frames of the debug views).
    VisRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t pen, int32_t fill, std::string colour);
    VisRect(const VisRect& source);

    // "PosX", "PosY" (coordinates), "SizeX", "SizeY", "PenSize", "FillMode", "Color".
    void setAttr(std::string_view name, std::string_view value, bool controllerForm);

    void halveCoordinates() override;
    void emitC(CodeWriter* writer) override;
    void emitJava(JavaExport* writer) override;
    // Normalises a negative size first and keeps the normalised values.
    void drawStatic(const DrawContext& ctx) override;
    void drawDynamic(const DrawContext& ctx) override;
    int16_t getType() const override { return VisType::Rect; }
    platform::Rect getRect(const ViewState& view) override;

    int32_t posX = 0;
    int32_t posY = 0;
    int32_t sizeX = 0;
    int32_t sizeY = 0;
    int32_t penSize = 0;
    // Bit 0 filled; bits 1-3 the frame: 2 raised, 4 sunken, 6 etched, 0 outline, 8-14 none.
    int32_t fillMode = 0;
    std::string color = "GLOBAL";
};
