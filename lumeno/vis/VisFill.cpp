/*
 * Keeps the position and colour of a fill as read from the model's attributes.
 */
#include "lumeno/vis/VisFill.h"

#include "lumeno/vis/Coordinates.h"

#include <string>

VisFill::VisFill(const VisFill& source) : VisObj(), posX(source.posX), posY(source.posY), color(source.color) {}

void VisFill::setAttr(std::string_view name, std::string_view value, bool controllerForm) {
    if (name == "PosX") {
        // Only the controller form goes through readCoordinate; otherwise the value is taken as a
        // plain number.
        posX = controllerForm ? readCoordinate(value, "", true) : readNumber(value, "");
    } else if (name == "PosY") {
        posY = controllerForm ? readCoordinate(value, "", true) : readNumber(value, "");
    } else if (name == "Color") {
        color = std::string(value);
    }
}

void VisFill::drawStatic(platform::Dc&) {}

platform::Rect VisFill::getRect() {
    return {};
}
