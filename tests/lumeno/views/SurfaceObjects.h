#pragma once

// The generated objects of a surface in a line each, for the tests of the debug views: frames with
// their size and colour, texts, fields with their display definition, reference (the element name in
// parentheses while unbound) and options, icons with the surface they show.

#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/shapes/VisText.h"
#include "lumeno/surface/Surface.h"
#include "platform/Codec.h"

#include <string>
#include <vector>

inline std::string describeObject(VisObj& object) {
    const auto at = [](int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); };
    if (auto* rect = dynamic_cast<VisRect*>(&object)) {
        return "rect " + at(rect->posX, rect->posY) + " " + std::to_string(rect->sizeX) + "x" +
               std::to_string(rect->sizeY) + " " + rect->color;
    }
    if (auto* text = dynamic_cast<VisText*>(&object)) {
        return "text " + at(text->posX, text->posY) + " " + platform::utf16ToWindows1252(text->displayText);
    }
    if (auto* field = dynamic_cast<VisElem*>(&object)) {
        const std::string reference = field->getElement() ? field->getNameText() : "(" + field->getElementName() + ")";
        return "field " + at(field->posX, field->posY) + " " + field->getDefinitionName() + " " + reference + " " +
               field->getOptionText();
    }
    if (auto* icon = dynamic_cast<VisIcon*>(&object)) {
        return "icon " + at(icon->offset.x, icon->offset.y) + " " + icon->name + " " + icon->surfaceName;
    }
    return "other";
}

inline std::vector<std::string> describeSurface(const Surface* surface) {
    std::vector<std::string> lines;
    for (VisObj* object = surface ? surface->getFirstVisObj() : nullptr; object; object = object->getNext()) {
        lines.push_back(describeObject(*object));
    }
    return lines;
}
