#pragma once

// The actions that change element values on the PC and on the controller: SET, RES, INC, DEC,
// INV and PUT, the element editor AEDIT and COPY.

#include "lumeno/behaviour/ActionKind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ActionSet : public ActionKind<ActionSet> {
public:
    static constexpr int16_t typeCode = 2;
    static constexpr std::string_view contextWord = "SET";
};

class ActionRes : public ActionKind<ActionRes> {
public:
    static constexpr int16_t typeCode = 5;
    static constexpr std::string_view contextWord = "RES";
};

class ActionInc : public ActionKind<ActionInc> {
public:
    static constexpr int16_t typeCode = 6;
    static constexpr std::string_view contextWord = "INC";
};

class ActionDec : public ActionKind<ActionDec> {
public:
    static constexpr int16_t typeCode = 7;
    static constexpr std::string_view contextWord = "DEC";
};

class ActionInv : public ActionKind<ActionInv> {
public:
    static constexpr int16_t typeCode = 11;
    static constexpr std::string_view contextWord = "INV";
};

class ActionPut : public ActionKind<ActionPut> {
public:
    static constexpr int16_t typeCode = 8;
    static constexpr std::string_view contextWord = "PUT";
};

class ActionEdit : public ActionKind<ActionEdit> {
public:
    static constexpr int16_t typeCode = 12;
    static constexpr std::string_view contextWord = "AEDIT";
};

class ActionCopy : public ActionKind<ActionCopy> {
public:
    static constexpr int16_t typeCode = 21;
    static constexpr std::string_view contextWord = "COPY";
};
