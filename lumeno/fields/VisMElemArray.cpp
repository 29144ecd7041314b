/*
 * Stores the attributes of an element array as the texts they were read as: a table pairs each
 * attribute name with its member, and setAttr writes through the matching entry.
 */
#include "lumeno/fields/VisMElemArray.h"

#include "lumeno/surface/Coordinates.h"

#include <iterator>

// The base part starts from its default state and takes over just the origin. A new member has to
// be added to this list by hand, or copies lose it.
VisMElemArray::VisMElemArray(const VisMElemArray& source)
    : VisObj(), id(source.id), debugId(source.debugId), xpos(source.xpos), ypos(source.ypos), option(source.option),
      actLine(source.actLine), elemList(source.elemList), freigElem(source.freigElem), modulList(source.modulList),
      darstellungsart(source.darstellungsart) {
    setOrigin(source.getOrigin());
}

void VisMElemArray::setAttr(std::string_view name, std::string_view value) {
    struct Field {
        std::string_view name;
        std::string VisMElemArray::*text;
        std::string_view message;
    };
    static constexpr Field fields[] = {
        {"ID", &VisMElemArray::id, {}},
        {"DID", &VisMElemArray::debugId, {}},
        {"xpos", &VisMElemArray::xpos, "VisElemArray->xpos: only number"},
        {"ypos", &VisMElemArray::ypos, "VisElemArray->ypos: only number"},
        {"Option", &VisMElemArray::option, {}},
        {"ActLine", &VisMElemArray::actLine, {}},
        {"ElemList", &VisMElemArray::elemList, {}},
        {"FreigElem", &VisMElemArray::freigElem, {}},
        {"ModulList", &VisMElemArray::modulList, {}},
        {"Darstellungsart", &VisMElemArray::darstellungsart, {}},
    };
    for (const Field& field : fields) {
        if (name == field.name) {
            // The call's result is not used, so the member gets the text as written, not a parsed
            // number. A name missing from the table changes nothing.
            readPlainCoordinate(value, field.message);
            this->*field.text = value;
            return;
        }
    }
}
