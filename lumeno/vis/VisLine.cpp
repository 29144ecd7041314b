/*
 * Keeps a line's two end points, pen size, colour and type as read from the model's attributes,
 * and leaves halving and C output to VisObj.
 */
#include "lumeno/vis/VisLine.h"

#include "lumeno/vis/Coordinates.h"

#include <string>

// Takes over the line's own fields only; the base is default-constructed.
VisLine::VisLine(const VisLine& source)
    : VisObj(), staX(source.staX), staY(source.staY), endX(source.endX), endY(source.endY), penSize(source.penSize),
      color(source.color), lineType(source.lineType) {}

void VisLine::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "StaX") {
        // All four end point values depend on the controller form, and each passes a message text
        // naming its attribute; the pen size is a plain number in either form.
        staX = readCoordinate(value, "VisLine->StaX: only number", controllerForm);
    } else if (name == "StaY") {
        staY = readCoordinate(value, "VisLine->StaY: only number", controllerForm);
    } else if (name == "EndX") {
        endX = readCoordinate(value, "VisLine->EndX: only number", controllerForm);
    } else if (name == "EndY") {
        endY = readCoordinate(value, "VisLine->EndY: only number", controllerForm);
    } else if (name == "PenSize") {
        penSize = readNumber(value, "VisLine->PenSize: only number");
    } else if (name == "Color") {
        color = std::string(value);
    } else if (name == "Type") {
        // Narrowed to 16 bits, so a larger number loses its upper part: 65537 is stored as 1.
        lineType = static_cast<int16_t>(readNumber(value, ""));
    }
}

void VisLine::halveCoordinates() {
    VisObj::halveCoordinates();
}

void VisLine::emitC(CodeWriter* writer) {
    VisObj::emitC(writer);
}

void VisLine::drawStatic(platform::Dc&) {}

void VisLine::drawDynamic(platform::Dc&) {}

platform::Rect VisLine::getRect() {
    return {};
}
