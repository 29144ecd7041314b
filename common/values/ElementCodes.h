#pragma once

// The numbers by which a connection tells an element's kind and forced type apart (its
// comm_element; the type indices are ElementType), and the words that say which output a write
// command of 138 sets.

#include "common/values/ElementAddress.h"

#include <cstdint>

namespace elementcode {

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
// A model's forced type as the connections take it: 6 or 7, -1 for anything else.
constexpr int16_t forcedTypeOf(int16_t answer) {
    return answer == forcedFloat || answer == forcedDouble ? answer : int16_t{-1};
}
constexpr int32_t digitalOutput = 1;
constexpr int32_t analogOutput = 2;

} // namespace elementcode
