/*
 * Keeps an arc's centre, radii, start and end values, pen size and colour as the model's
 * attributes give them, one setAttr call for each, and leaves the C output to VisObj.
 */
#include "lumeno/vis/VisArc.h"

#include "lumeno/vis/Coordinates.h"

#include <string>

// The base is default-constructed, so only the fields listed here come from the source.
VisArc::VisArc(const VisArc& source)
    : VisObj(), cenX(source.cenX), cenY(source.cenY), radX(source.radX), radY(source.radY), staGrad(source.staGrad),
      endGrad(source.endGrad), penSize(source.penSize), fill(source.fill), color(source.color) {}

// The centre is read as a plain number like the radii; other names change nothing.
void VisArc::setAttr(std::string_view name, std::string_view value) {
    if (name == "CenX") {
        cenX = readNumber(value, "");
    } else if (name == "CenY") {
        cenY = readNumber(value, "");
    } else if (name == "RadX") {
        radX = readNumber(value, "");
    } else if (name == "RadY") {
        radY = readNumber(value, "");
    } else if (name == "StaGrad") {
        staGrad = readNumber(value, "");
    } else if (name == "EndGrad") {
        endGrad = readNumber(value, "");
    } else if (name == "PenSize") {
        penSize = readNumber(value, "");
    } else if (name == "Color") {
        color = std::string(value);
    }
}

void VisArc::emitC(CodeWriter* writer) {
    VisObj::emitC(writer);
}

void VisArc::emitJava(JavaExport*) {}

void VisArc::drawStatic(platform::Dc&) {}

platform::Rect VisArc::getRect() {
    return {};
}
