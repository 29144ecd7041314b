#pragma once

// The actions that open a module's window and move between surfaces: OPEN, CLOSE, GOTOPAGE,
// GOTOSURFACE, CALLSURFACE and RETURN.

#include "lumeno/behaviour/ActionKind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ActionOpen : public ActionKind<ActionOpen> {
public:
    static constexpr int16_t typeCode = 3;
    static constexpr std::string_view contextWord = "OPEN";
};

class ActionClose : public ActionKind<ActionClose> {
public:
    static constexpr int16_t typeCode = 4;
    static constexpr std::string_view contextWord = "CLOSE";
};

class ActionGotoPage : public ActionKind<ActionGotoPage> {
public:
    static constexpr int16_t typeCode = 14;
    static constexpr std::string_view contextWord = "GOTOPAGE";
};

class ActionGotoSurface : public ActionKind<ActionGotoSurface> {
public:
    static constexpr int16_t typeCode = 15;
    static constexpr std::string_view contextWord = "GOTOSUR";
};

class ActionCallSurface : public ActionKind<ActionCallSurface> {
public:
    static constexpr int16_t typeCode = 18;
    static constexpr std::string_view contextWord = "CALLSURFACE";
};

class ActionReturn : public ActionKind<ActionReturn> {
public:
    static constexpr int16_t typeCode = 19;
    static constexpr std::string_view contextWord = "RETURN";
};
