#pragma once

// The type and kind numbers of struct.lst as the value interface's protocol, burst and parameter
// code reads them from a descriptor.

#include <cstdint>

namespace commtype {

enum Type : int32_t {
    BYTE = 0,
    FLOAT = 1,
    STRING = 2,
    DATE = 3,
    TIME = 4,
    SHORT = 5,
    LONG = 6,
    DOUBLE = 7,
    CHAR = 8,
    USHORT = 9,
    ULONG = 10,
};

enum Kind : int32_t {
    PAR = 4,
    DI = 6,
    DO = 7,
    AI = 8,
    AO = 9,
    CNT = 10,
    FLAG = 17,
    TI = 18,
    PROCESS = 19,
    SYSTEM = 21,
};

// The forced types of a numeric element that holds a float or a double.
constexpr int16_t forcedFloat = 6;
constexpr int16_t forcedDouble = 7;

} // namespace commtype
