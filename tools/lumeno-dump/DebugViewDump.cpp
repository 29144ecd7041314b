/*
 * Prints the contents of a module's debug view as tab-separated text. Both entry points first go
 * through debugModulOf, which finds the module by name and then its debug module, and give up when
 * either is missing. printDebugView writes a line per object of two particular surfaces, with
 * lineOf turning each object type into the same columns. printDebugSurfaces lists all surfaces of
 * the debug module and then the bindings held by the elements of the module itself.
 */
#include "DebugViewDump.h"

#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/model/Modul.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/shapes/VisText.h"
#include "lumeno/surface/Surface.h"
#include "platform/Codec.h"

#include <iostream>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace {

Modul* findModul(Modul& root, std::string_view name) {
    const std::u16string fullName = platform::utf8ToUtf16(name);
    // A stack in place of recursion; its last entry is visited next.
    std::vector<Modul*> pending{&root};
    while (!pending.empty()) {
        Modul* modul = pending.back();
        pending.pop_back();
        if (modul->getName() == name || modul->getFullName(5) == fullName) {
            return modul;
        }
        std::vector<Modul*> children;
        for (Modul* child = modul->getFirstChild(); child; child = child->getNext()) {
            children.push_back(child);
        }
        // Pushed in reverse so that the first child is popped first. With children A and B the
        // stack ends in B, A, so A and everything below it come before B, and the first match is
        // the one in pre-order.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

// An object of a type that lineOf does not know keeps these defaults and is still printed, at 0,
// 0.
struct Line {
    int32_t x = 0;
    int32_t y = 0;
    std::string width = "-";
    std::string height = "-";
    std::string text = "-";
    std::string options = "-";
};

// The first matching cast decides. The braces fill Line in the order of its fields, so a
// rectangle's colour lands in the text column.
Line lineOf(VisObj& object) {
    Line line;
    if (auto* rect = dynamic_cast<VisRect*>(&object)) {
        line = {rect->posX, rect->posY, std::to_string(rect->sizeX), std::to_string(rect->sizeY), rect->color, "-"};
    } else if (auto* text = dynamic_cast<VisText*>(&object)) {
        line = {text->posX, text->posY, "-", "-", platform::utf16ToUtf8(text->displayText), "-"};
    } else if (auto* field = dynamic_cast<VisElem*>(&object)) {
        // A field without an element shows the name it looks for, marked as unbound.
        const std::string reference = field->getElement() ? field->getNameText() : field->getElementName() + " (unbound)";
        line = {field->posX, field->posY, "-", "-", platform::windows1252ToUtf8(reference),
                field->getDefinitionName() + " " + field->getOptionText()};
    } else if (auto* icon = dynamic_cast<VisIcon*>(&object)) {
        line = {icon->offset.x, icon->offset.y, "-", "-", platform::windows1252ToUtf8(icon->name),
                "surface=" + platform::windows1252ToUtf8(icon->surfaceName)};
    }
    return line;
}

void printSurface(const Surface& surface) {
    for (VisObj* object = surface.getFirstVisObj(); object; object = object->getNext()) {
        const Line line = lineOf(*object);
        std::cout << platform::windows1252ToUtf8(surface.getName()) << '\t' << object->getType() << '\t' << line.x
                  << '\t' << line.y << '\t' << line.width << '\t' << line.height << '\t' << line.text << '\t'
                  << line.options << '\n';
    }
}

// The module that `name` names and its debug module; nullopt, with a message, when either is missing.
std::optional<std::pair<Modul*, Modul*>> debugModulOf(Modul& root, std::string_view name) {
    Modul* modul = findModul(root, name);
    // An unknown module and a module without a debug view both end as null here and share one
    // message.
    Modul* debug = modul ? modul->getDebugView() : nullptr;
    if (!debug) {
        std::cerr << "lumeno-dump: the module tree has no module \"" << name << "\" with a debug view\n";
        return std::nullopt;
    }
    return std::make_pair(modul, debug);
}

} // namespace

bool printDebugView(Modul& root, std::string_view name) {
    const auto found = debugModulOf(root, name);
    if (!found) {
        return false;
    }
    auto [modul, debug] = *found;
    // For a module named Pump these are "0" and "Energy_DebugPump". A surface that does not exist
    // is passed over, and the result is still true.
    for (const std::string& shown : {std::string("0"), "Energy_Debug" + modul->getName()}) {
        if (const Surface* surface = debug->findSurface(Surface::SURFACE_VIS, shown)) {
            printSurface(*surface);
        }
    }
    return true;
}

bool printDebugSurfaces(Modul& root, std::string_view name) {
    const auto found = debugModulOf(root, name);
    if (!found) {
        return false;
    }
    auto [modul, debug] = *found;
    for (const Surface* surface = debug->getFirstSurface(); surface; surface = surface->getNext()) {
        std::string types;
        for (VisObj* object = surface->getFirstVisObj(); object; object = object->getNext()) {
            // Types 3, 7 and 3 give "3,7,3"; a surface without objects leaves the column empty.
            types += (types.empty() ? "" : ",") + std::to_string(object->getType());
        }
        // Every type other than SURFACE_ICON is printed as SURFACE_VIS.
        const char* kind = surface->getType() == Surface::SURFACE_ICON ? "SURFACE_ICON" : "SURFACE_VIS";
        std::cout << platform::windows1252ToUtf8(surface->getName()) << '\t' << kind << '\t' << types << '\n';
    }
    // The bindings are read from the module, not from its debug module; elements with an empty aux
    // name have none.
    for (Element* element = modul->getFirstElement(); element; element = element->getNext()) {
        const std::string aux = element->getAuxName();
        if (!aux.empty()) {
            std::cout << "BIND\t" << platform::windows1252ToUtf8(element->getName()) << '\t'
                      << platform::windows1252ToUtf8(aux) << '\n';
        }
    }
    return true;
}
