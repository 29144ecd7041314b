#pragma once

// Time texts ("hh:mm", "hh:mm:ss", "hh:mm:ss.ff") of time elements, standard values and the
// controller's real-time clock, in the two value forms the system uses.

#include <cstdint>
#include <string_view>

// The packed time of a time element's standard value in generated code.
constexpr int32_t makeTimeValue(int32_t hours, int32_t minutes, int32_t seconds, int32_t fraction) {
    return hours << 24 | minutes << 16 | seconds << 8 | fraction;
}

// Milliseconds of the day, the form a time element holds on the PC and the real-time clock takes.
// The fraction ("ff", 0 to 99) is added as it stands: "12:00:00.50" is 43 200 050, not 43 200 500,
// because that is what every stored value and peer was computed with.
constexpr int32_t makeMillisecondsOfDay(int32_t hours, int32_t minutes, int32_t seconds, int32_t fraction) {
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
}

// The value of no time: the result of "NOVALUE" and of every text that is no time.
inline constexpr int32_t noTimeValue = -1;

// Reads a time text into `result`: milliseconds of the day when `millisecondsFlag` is not 0, else
// a TimeValue. "NOVALUE" in any letter case answers true with -1; a text that is no time answers
// false with -1, so callers tell the two apart by the answer.
bool parseTimeText(std::string_view text, int16_t millisecondsFlag, int32_t& result);
