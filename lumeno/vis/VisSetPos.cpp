/*
 * Holds a position with its debug id, reads both from attributes, and leaves halving and C code to
 * the VisObj base.
 */
#include "lumeno/vis/VisSetPos.h"

#include "lumeno/vis/Coordinates.h"

#include <string>

VisSetPos::VisSetPos(const VisSetPos& source)
    : VisObj(), debugId(source.debugId), posX(source.posX), posY(source.posY) {}

void VisSetPos::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "DID") {
        debugId = std::string(value);
    } else if (name == "PosX") {
        // The form flag goes along because a position may be written in the controller's form.
        posX = readCoordinate(value, "", controllerForm);
    } else if (name == "PosY") {
        posY = readCoordinate(value, "", controllerForm);
    }
}

void VisSetPos::halveCoordinates() {
    VisObj::halveCoordinates();
}

void VisSetPos::emitC(CodeWriter* writer) {
    VisObj::emitC(writer);
}
