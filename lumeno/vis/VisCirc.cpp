/*
 * Keeps a circle's centre, radii, pen size, fill mode and colour as read from the model's
 * attributes, and leaves halving and C output to VisObj.
 */
#include "lumeno/vis/VisCirc.h"

#include "lumeno/vis/Coordinates.h"

#include <string>

// Takes over the circle's own fields only, on a default-constructed base.
VisCirc::VisCirc(const VisCirc& source)
    : VisObj(), cenX(source.cenX), cenY(source.cenY), radX(source.radX), radY(source.radY), penSize(source.penSize),
      fillMode(source.fillMode), color(source.color) {}

void VisCirc::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "CenX") {
        // The centre is a position and depends on the controller form; the radii below are lengths
        // and are read as plain numbers whatever the flag says.
        cenX = readCoordinate(value, "", controllerForm);
    } else if (name == "CenY") {
        cenY = readCoordinate(value, "", controllerForm);
    } else if (name == "RadX") {
        radX = readNumber(value, "");
    } else if (name == "RadY") {
        radY = readNumber(value, "");
    } else if (name == "PenSize") {
        penSize = readNumber(value, "");
    } else if (name == "FillMode") {
        fillMode = readNumber(value, "");
    } else if (name == "Color") {
        color = std::string(value);
    }
}

void VisCirc::halveCoordinates() {
    VisObj::halveCoordinates();
}

void VisCirc::emitC(CodeWriter* writer) {
    VisObj::emitC(writer);
}

void VisCirc::emitJava(JavaExport*) {}

void VisCirc::drawStatic(platform::Dc&) {}

platform::Rect VisCirc::getRect() {
    return {};
}
