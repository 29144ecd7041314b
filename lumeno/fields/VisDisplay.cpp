#include "lumeno/fields/VisDisplay.h"

#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/surface/VisState.h"
#include "platform/Numbers.h"

VisDisplay::VisDisplay(const VisDisplay& source)
    : VisObj(), name(source.name), posX(source.posX), posY(source.posY), zoom(source.zoom) {
    setOrigin(source.getOrigin());
}

void VisDisplay::setAttr(std::string_view attribute, std::string_view value) {
    if (attribute == "Name") {
        name = value.substr(0, nameSize - 1);
    } else if (attribute == "PosX") {
        posX = readPlainCoordinate(value, "VisDisplay->PosX: only number");
    } else if (attribute == "PosY") {
        posY = readPlainCoordinate(value, "VisDisplay->PosY: only number");
    } else if (attribute == "Zoom") {
        zoom = static_cast<int16_t>(platform::atoiC(value));
    }
}

void VisDisplay::copyDisplay(platform::Dc& dc, bool force) {
    DisplayEmulation* emulation = visState().displayEmulation;
    if (!emulation) {
        return;
    }
    if (force || emulation->imageChanged(displayNumber)) {
        emulation->copyImage(dc, displayNumber, posX, posY);
    }
}

void VisDisplay::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    // Only where a simulated controller draws the display do typed characters belong to it.
    if (isSimulationMode()) {
        if (DisplayEmulation* emulation = visState().displayEmulation) {
            emulation->switchOnDisplayInput();
        }
    }
    copyDisplay(dc, true);
}

void VisDisplay::update(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    copyDisplay(dc, false);
}

int VisDisplay::onInput(const DrawContext&, int32_t x, int32_t y, int32_t event) {
    if (zoom <= 0) {
        return 0;
    }
    // The display counts its rows down from its top, where the surface's y grows upwards: the
    // row is the distance below posY. C++ division truncates towards zero, as the display's touch
    // positions expect.
    if (DisplayEmulation* emulation = visState().displayEmulation) {
        emulation->putMouseClickInQueue((x - posX) / zoom, (posY - y) / zoom, event, displayNumber);
    }
    return 1;
}

void VisDisplay::bindEmbDisplay(EmbDisplay* display) {
    if (display) {
        displayNumber = static_cast<int16_t>(display->number);
        width = static_cast<int16_t>(display->sx * zoom);
        height = static_cast<int16_t>(display->sy * zoom);
        // The emulation scales its image by the definition's zoom; with several objects on one
        // display, the one bound last sets it.
        display->zoom = zoom;
    }
    VisObj::bindEmbDisplay(display);
}

platform::Rect VisDisplay::getRect(const ViewState&) {
    return {posX, posY, posX + width, posY - height};
}
