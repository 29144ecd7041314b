/*
 * Gives drawing objects their common tools: the coordinate set-up around a drawing, colours from
 * keywords, text in a chosen font, and shared pens. beginDraw and endDraw belong in pairs on one
 * object, since the old origin and extent are kept in that object and a second beginDraw would
 * overwrite them. Global colours and point rotation also depend on visState, which holds the
 * surface being drawn and the drawing angle.
 */
#include "lumeno/vis/DrawToolkit.h"

#include "lumeno/elements/ModelTexts.h"
#include "lumeno/import/SystemSettings.h"
#include "lumeno/model/Colours.h"
#include "lumeno/vis/Surface.h"
#include "lumeno/vis/VisObj.h"
#include "lumeno/vis/VisState.h"
#include "pagora/Pagora.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <cmath>

// --- Drawing set-up --------------------------------------------------------------------------------

void VisObj::beginDraw(platform::Dc& dc, int32_t x, int32_t y, int32_t zoom) {
    windowOrg_ = dc.windowOrg();
    windowExt_ = dc.windowExt();
    // Moving the origin back by x and y puts the object's own zero there: an origin of 0 and x =
    // 30 give -30.
    dc.setWindowOrg(windowOrg_.x - x, windowOrg_.y - y);
    // The product is formed in 64 bits so that a large extent cannot overflow before the division;
    // extent 400 at zoom 50 gives 200.
    dc.setWindowExt(static_cast<int32_t>(static_cast<int64_t>(windowExt_.cx) * zoom / 100),
                    static_cast<int32_t>(static_cast<int64_t>(windowExt_.cy) * zoom / 100));
    dc.setViewportExt(100, -100);
}

void VisObj::endDraw(platform::Dc& dc) {
    dc.setWindowOrg(windowOrg_.x, windowOrg_.y);
    dc.setWindowExt(windowExt_.cx, windowExt_.cy);
}

// --- Colours ----------------------------------------------------------------------------------------

int32_t VisObj::resolveColor(std::string_view keyword) {
    const bool foreground = keyword == "GLOBAL";
    if (foreground || keyword == "GLOBALBK") {
        // With no surface being drawn, or its colour not set, the keyword goes to colorNameToRgb
        // instead.
        const Surface* surface = visState().drawnSurface;
        const int32_t own = surface ? (foreground ? surface->foregroundColour : surface->backgroundColour)
                                    : Surface::notSet;
        return own != Surface::notSet ? own : colorNameToRgb(keyword);
    }
    if (!keyword.empty() && keyword.front() >= 'A' && keyword.front() <= 'Z') {
        // Keywords are upper case; any other word reads as palette colour 0 below.
        const int32_t colour = colorNameToRgb(keyword);
        // A result of 0 counts as a colour only for BLACK; for other words it means not found, and
        // they go on to be read as a number.
        if (colour != 0 || keyword == "BLACK") {
            return colour;
        }
    }
    const auto number = static_cast<int16_t>(platform::atoiC(keyword));
    if (number < 0 || number > 255) {
        return noColour;
    }
    return static_cast<int32_t>(html_getColor(number));
}

// --- Texts ------------------------------------------------------------------------------------------

platform::Font VisObj::textFont(int face, int32_t height) const {
    platform::Font font;
    font.face = face == faceArial ? "Arial" : face == faceCourier ? "Courier New" : "";
    // As in Windows fonts, a negative height means the height of the characters themselves, and
    // the escapement counts tenths of a degree: rotation 90 gives -900.
    font.height = -height;
    font.escapement = getRotation() * -10;
    // Heights 20 to 30 are heavy in each face, greater ones only in Courier: Arial is heavy at 24
    // but not at 40.
    const bool heavy = (height >= 20 && height <= 30) || (height >= 31 && face == faceCourier);
    font.weight = heavy ? 800 : 500;
    return font;
}

platform::Size VisObj::textExtent(platform::Dc& dc, std::u16string_view text, int face, int32_t height) const {
    // The size depends on the selected font, and the caller's font must be back afterwards.
    const platform::Font previous = dc.selectFont(textFont(face, height));
    const platform::Size size = dc.textExtent(text);
    dc.selectFont(previous);
    return size;
}

platform::Size VisObj::textExtent(platform::Dc& dc, std::string_view text, int face, int32_t height) const {
    return textExtent(dc, string2wstring(text), face, height);
}

void VisObj::drawText(platform::Dc& dc, int32_t x, int32_t y, std::u16string_view text, int face, int32_t height,
                      int32_t /*alignWidth*/) const {
    const platform::Font previous = dc.selectFont(textFont(face, height));
    dc.textOut(x, y, text);
    dc.selectFont(previous);
}

// --- Pens and angle -----------------------------------------------------------------------------------

const platform::Pen& standardPen(StdPen pen) {
    // The order must follow StdPen, whose value is the index. The pens are built once, so the
    // returned reference stays valid.
    static const platform::Pen pens[] = {
        platform::Pen::solid(stdcolour::black),  platform::Pen::solid(stdcolour::white),
        platform::Pen::solid(stdcolour::bgray),  platform::Pen::solid(stdcolour::dgray),
        platform::Pen::solid(stdcolour::lgray),  platform::Pen::solid(stdcolour::lblue),
        platform::Pen::solid(stdcolour::yellow), platform::Pen::solid(stdcolour::lred),
        platform::Pen::solid(stdcolour::magenta),
    };
    return pens[static_cast<int>(pen)];
}

platform::Point rotatePoint(platform::Point point) {
    const double angle = visState().drawingAngle;
    // Coordinates are cut to 16 bits before the rotation, and the results are cut toward zero:
    // (10, 0) at an angle of pi / 2 gives (0, 10).
    const auto x = static_cast<int16_t>(point.x);
    const auto y = static_cast<int16_t>(point.y);
    return {static_cast<int32_t>(x * std::cos(angle) - y * std::sin(angle)),
            static_cast<int32_t>(x * std::sin(angle) + y * std::cos(angle))};
}

// --- Font codes (to be completed) ----------------------------------------------------------------------

uint16_t getFontCode(std::string_view specification) {
    return static_cast<uint16_t>(platform::atoiC(specification));
}

uint16_t getFontCodeW(std::u16string_view specification) {
    return getFontCode(platform::narrowLowBytes(specification));
}

int32_t windowsFontCode(std::u16string_view, std::string& face, int32_t& size, int32_t& style) {
    face.clear();
    size = 0;
    style = 0;
    return 0;
}

void draw3DFrame(platform::Dc&, int32_t, int32_t, int32_t, int32_t, int) {}

void draw3DCircle(platform::Dc&, int32_t, int32_t, int32_t, int32_t, int) {}

SaveUnderBitmap::SaveUnderBitmap() = default;
SaveUnderBitmap::~SaveUnderBitmap() = default;

void SaveUnderBitmap::save(platform::Dc&, const platform::Rect& rect) {
    rect_ = rect;
}

void SaveUnderBitmap::restore(platform::Dc&) {}
