/*
 * Holds a rectangle's position, size, pen, fill mode and colour, and sets them from name and value
 * pairs. Halving the coordinates and writing C code go through the VisObj base.
 */
#include "lumeno/vis/VisRect.h"

#include "lumeno/vis/Coordinates.h"

#include <string>
#include <utility>

VisRect::VisRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t pen, int32_t fill, std::string colour)
    : posX(x), posY(y), sizeX(width), sizeY(height), penSize(pen), fillMode(fill), color(std::move(colour)) {}

// Only the rectangle's own values are copied; the base starts afresh, so the copy does not take
// over the base state of the source.
VisRect::VisRect(const VisRect& source)
    : VisObj(), posX(source.posX), posY(source.posY), sizeX(source.sizeX), sizeY(source.sizeY), penSize(source.penSize),
      fillMode(source.fillMode), color(source.color) {}

// Only the position depends on controllerForm; sizes, pen and fill mode are read as plain numbers
// in both forms. The colour stays text, and an unknown name changes nothing.
void VisRect::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "PosX") {
        posX = readCoordinate(value, "VisRect->PosX: only number", controllerForm);
    } else if (name == "PosY") {
        posY = readCoordinate(value, "VisRect->PosY: only number", controllerForm);
    } else if (name == "SizeX") {
        sizeX = readNumber(value, "VisRect->SizeX: only number");
    } else if (name == "SizeY") {
        sizeY = readNumber(value, "VisRect->SizeY: only number");
    } else if (name == "PenSize") {
        penSize = readNumber(value, "VisRect->PenSize: only number");
    } else if (name == "FillMode") {
        fillMode = readNumber(value, "VisRect->FillMode: only number");
    } else if (name == "Color") {
        color = std::string(value);
    }
}

void VisRect::halveCoordinates() {
    VisObj::halveCoordinates();
}

void VisRect::emitC(CodeWriter* writer) {
    VisObj::emitC(writer);
}

void VisRect::emitJava(JavaExport*) {}

void VisRect::drawStatic(platform::Dc&) {}

void VisRect::drawDynamic(platform::Dc&) {}

platform::Rect VisRect::getRect() {
    return {};
}
