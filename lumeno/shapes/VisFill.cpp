/*
 * Floods the area of one colour around a point with another colour. The result depends on what is
 * already on the surface, so a fill has to be drawn after the shapes that bound it.
 */
#include "lumeno/shapes/VisFill.h"

#include "lumeno/run/Colours.h"
#include "lumeno/surface/Coordinates.h"
#include "platform/Dc.h"

VisFill::VisFill(const VisFill& source) : VisObj(), posX(source.posX), posY(source.posY), color(source.color) {
    setOrigin(source.getOrigin());
}

void VisFill::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "PosX" || name == "PosY") {
        // The plain reading runs in both forms, even when its result is then dropped for the
        // encoded one.
        const std::string_view message = name == "PosX" ? "VisFill->PosX: only number" : "VisFill->PosY: only number";
        // Fills are never decoded: only the controller takes their position in the encoded form.
        const int32_t plain = readPlainCoordinate(value, message);
        (name == "PosX" ? posX : posY) = controllerForm ? encodeCoordinate(value) : plain;
    } else if (name == "Color") {
        color = value;
    }
}

void VisFill::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    ViewState& view = ctx.view;
    const int32_t colour = resolveColor(view, color);
    if (colour == noColour) {
        return;
    }
    const platform::Brush brush = platform::Brush::solid(static_cast<platform::Color>(colour));
    const platform::Brush previousBrush = dc.selectBrush(brush);
    // The colour found at the point decides which area is flooded, so it must be read before
    // anything is painted there. An invalid colour means there is no pixel to start from.
    const platform::Color seed = dc.getPixel(posX, posY);
    if (seed != platform::invalidColor) {
        dc.extFloodFill(posX, posY, seed, platform::FloodFillType::Surface);
    }
    dc.fillRect({posX - 1, posY + 2, posX + 1, posY - 1}, brush);
    dc.selectBrush(previousBrush);
}

platform::Rect VisFill::getRect(const ViewState&) {
    // Only the point itself is covered, since the flooded area is known from the pixels alone.
    return {posX, posY, posX + 1, posY - 1};
}
