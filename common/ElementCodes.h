#pragma once

// The numbers by which a connection tells an element's type, kind and forced type apart (its
// comm_element), and the words that say which output a write command of 138 sets.

#include <cstdint>

namespace elementcode {

enum Type : int32_t {
    typeByte = 0,
    typeFloat = 1,
    typeString = 2,
    typeDate = 3,
    typeTime = 4,
    typeShort = 5,
    typeLong = 6,
    typeDouble = 7,
    typeChar = 8,
    typeUShort = 9,
    typeULong = 10,
};

enum Kind : int32_t {
    kindPar = 4,
    kindDi = 6,
    kindDo = 7,
    kindAi = 8,
    kindAo = 9,
    kindCnt = 10,
    kindFlag = 17,
    kindTi = 18,
    kindProcess = 19,
    kindSystem = 21,
};

constexpr int16_t forcedFloat = 6;
constexpr int16_t forcedDouble = 7;
constexpr int32_t digitalOutput = 1;
constexpr int32_t analogOutput = 2;

} // namespace elementcode
