/*
 * Holds the id, position, zoom and rotation with which a picture is placed, and reads them from
 * attributes. Marking, halving, C code and the checks are left to the VisObj base.
 */
#include "lumeno/vis/VisSize.h"

#include "lumeno/vis/Coordinates.h"
#include "lumeno/vis/VisPict.h"

#include <string>

// The copy refers to the same picture as the source; the picture itself is not duplicated.
VisSize::VisSize(const VisSize& source)
    : VisObj(), id(source.id), xPos(source.xPos), yPos(source.yPos), rawX(source.rawX), rawY(source.rawY),
      zoom(source.zoom), picture_(source.picture_) {}

void VisSize::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "ID") {
        // An id longer than maxIdLength is cut without a message.
        id = std::string(value.substr(0, maxIdLength));
    } else if (name == "XPos") {
        // The position is kept twice: as the plain number read from the text, and as the
        // coordinate that depends on controllerForm. Both must be set together.
        rawX = readNumber(value, "");
        xPos = readCoordinate(value, "", controllerForm);
    } else if (name == "YPos") {
        rawY = readNumber(value, "");
        yPos = readCoordinate(value, "", controllerForm);
    } else if (name == "Zoom") {
        zoom = readNumber(value, "");
    } else if (name == "Rot") {
        setRotation(static_cast<int16_t>(readNumber(value, "")));
    }
}

void VisSize::markUsed() {
    VisObj::markUsed();
}

void VisSize::halveCoordinates() {
    VisObj::halveCoordinates();
}

void VisSize::emitC(CodeWriter* writer) {
    VisObj::emitC(writer);
}

void VisSize::emitJava(JavaExport*) {}

void VisSize::drawStatic(platform::Dc&) {}

void VisSize::drawDynamic(platform::Dc&) {}

void VisSize::update(platform::Dc&) {}

void VisSize::check() {
    VisObj::check();
}

platform::Rect VisSize::getRect() {
    return {};
}

void VisSize::checkSurfaceKind(Surface* surface) {
    VisObj::checkSurfaceKind(surface);
}

VisPict* VisSize::bindPicture() {
    return picture_;
}
