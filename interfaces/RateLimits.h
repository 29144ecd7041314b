#pragma once

// The values each of the rates may take. The library keeps a rate outside its range unchanged;
// the rates dialog refuses such a value while the operator can still correct it.

#include <cstdint>
#include <limits>

struct RateRange {
    int32_t lowest;
    int32_t highest;

    constexpr bool holds(int64_t value) const { return value >= lowest && value <= highest; }
};

namespace rate_limits {

// Milliseconds of the acquisition and of the three trend graphics.
inline constexpr RateRange period{10, std::numeric_limits<int32_t>::max()};
// Milliseconds between two redraws of the surfaces; kept in 16 bits.
inline constexpr RateRange display{20, std::numeric_limits<int16_t>::max()};
// Seconds between two parameter fetches; kept in 16 bits.
inline constexpr RateRange parameterUpdate{1, std::numeric_limits<int16_t>::max()};

} // namespace rate_limits
