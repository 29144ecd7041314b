#pragma once

// An element array (model keyword MELEMARRAY, type 33): carried through the model for other tools;
// it draws, writes and checks nothing.

#include "lumeno/surface/VisObj.h"

#include <string>
#include <string_view>

class VisMElemArray : public VisObj {
public:
    VisMElemArray() = default;
    VisMElemArray(const VisMElemArray& source);

    // "ID", "DID", "xpos", "ypos" (number-checked as coordinates), "Option", "ActLine", "ElemList",
    // "FreigElem", "ModulList", "Darstellungsart", kept as written.
    void setAttr(std::string_view name, std::string_view value);

    int16_t getType() const override { return VisType::MElemArray; }

    std::string id;
    std::string debugId;
    std::string xpos;
    std::string ypos;
    std::string option;
    std::string actLine;
    std::string elemList;
    std::string freigElem;
    std::string modulList;
    std::string darstellungsart;
};
