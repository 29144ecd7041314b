/*
 * Copies an element array object and fills its text attributes from name and value pairs, with ID,
 * DID, xpos and ypos stored as unparsed text.
 */
#include "lumeno/vis/VisMElemArray.h"

#include <string>

// The VisObj base is built afresh, so what the base holds for the source does not carry over to
// the copy.
VisMElemArray::VisMElemArray(const VisMElemArray& source)
    : VisObj(), id(source.id), debugId(source.debugId), xpos(source.xpos), ypos(source.ypos), option(source.option),
      actLine(source.actLine), elemList(source.elemList), freigElem(source.freigElem), modulList(source.modulList),
      darstellungsart(source.darstellungsart) {}

void VisMElemArray::setAttr(std::string_view name, std::string_view value) {
    if (name == "ID") {
        id = std::string(value);
    } else if (name == "DID") {
        debugId = std::string(value);
    } else if (name == "xpos") {
        xpos = std::string(value);
    } else if (name == "ypos") {
        ypos = std::string(value);
    }
}
