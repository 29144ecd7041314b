/*
 * Walks a module tree and writes one line to standard output for each icon surface and for each
 * display or icon object found on a surface. printIcons does the walk and calls itself for the
 * child modules, while the helpers build the parts of a line and turn Windows-1252 names into
 * UTF-8. Surfaces, objects and child modules are chains that are followed with getNext until it
 * gives null.
 */
#include "IconDump.h"
#include "SurfaceRef.h"

#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisDisplay.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/model/Modul.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "platform/Codec.h"

#include <iostream>

namespace {

std::string shown(std::string_view text) {
    return platform::windows1252ToUtf8(text);
}

// A null module prints as "-", so that an icon without one keeps its field in the line.
std::string modulName(Modul* modul) {
    return modul ? shown(modul->getFullNameNarrow(5)) : "-";
}

// A null surface counts as 0, so a surface that was not found prints the same number as one
// without objects.
int objectCount(const Surface* surface) {
    int count = 0;
    for (const VisObj* object = surface ? surface->getFirstVisObj() : nullptr; object; object = object->getNext()) {
        ++count;
    }
    return count;
}

std::string point(platform::Point at) {
    return "(" + std::to_string(at.x) + "," + std::to_string(at.y) + ")";
}

void printDisplay(const std::string& place, const VisDisplay& display) {
    std::cout << place << ' ' << display.getType() << " display=" << display.displayNumber
              << " name=" << shown(display.name) << " at=" << point({display.posX, display.posY})
              << " size=" << display.width << 'x' << display.height << " zoom=" << display.zoom << '\n';
}

void printIcon(const std::string& place, const VisIcon& icon) {
    // Each lookup needs the one before it: the module gives its first surface, and the search
    // starts from that surface. If either is null, the line still prints, with objects=0.
    Surface* first = icon.modul ? icon.modul->getFirstSurface() : nullptr;
    const Surface* shownSurface = first ? first->findByTypeAndName(icon.surfaceType, icon.surfaceName) : nullptr;
    std::cout << place << ' ' << icon.getType() << " name=" << shown(icon.name) << " module=" << modulName(icon.modul)
              << " objects=" << objectCount(shownSurface)
              << " shows=" << surfaceLabel(icon.surfaceType, icon.surfaceName) << " offset=" << point(icon.offset)
              << " zoom=" << icon.zoom;
    // The label is left out only when both coordinates are 0; a position of (0,12) prints
    // label=(0,12).
    if (icon.namePos.x != 0 || icon.namePos.y != 0) {
        std::cout << " label=" << point(icon.namePos);
    }
    if (icon.getType() == VisType::Full) {
        std::cout << " size=" << icon.sizeX << 'x' << icon.sizeY;
    }
    // Level 0 is printed, a negative level is not.
    if (icon.accessLevel >= 0) {
        std::cout << " level=" << icon.accessLevel;
    }
    // There are three cases: no binding prints no field, a binding without an element prints
    // index=constant, and otherwise the element's name is shown.
    if (icon.indexBinding) {
        const Element* element = icon.indexBinding->indexElement;
        std::cout << " index=" << (element ? shown(element->getName()) : "constant");
    }
    std::cout << '\n';
}

} // namespace

void printIcons(Modul& modul) {
    const std::string owner = modulName(&modul);
    // A pass of its own, so that the module's surface lines stand together before the first object
    // line.
    for (const Surface* s = modul.getFirstSurface(); s; s = s->getNext()) {
        if (s->getType() == Surface::SURFACE_ICON || s->getType() == Surface::SIGICON) {
            std::cout << owner << '/' << surfaceLabel(s->getType(), s->getName())
                      << " surface objects=" << objectCount(s) << '\n';
        }
    }
    for (const Surface* s = modul.getFirstSurface(); s; s = s->getNext()) {
        const std::string place = owner + '/' + surfaceLabel(s->getType(), s->getName());
        for (const VisObj* object = s->getFirstVisObj(); object; object = object->getNext()) {
            // The display test comes first and decides for an object that passes both. Objects of
            // other classes print nothing here, though objectCount includes them.
            if (const auto* display = dynamic_cast<const VisDisplay*>(object)) {
                printDisplay(place, *display);
            } else if (const auto* icon = dynamic_cast<const VisIcon*>(object)) {
                printIcon(place, *icon);
            }
        }
    }
    for (Modul* child = modul.getFirstChild(); child; child = child->getNext()) {
        printIcons(*child);
    }
}
