#pragma once

// Date texts ("d.m.yyyy", "d.m.yy") of date elements and standard values, and the value of a
// date element, `DateValue`. Month and day count from 0 in it: unlike the packed date of the
// recorded time stamps (PackedDateTime), which counts them from 1, so the two never mix.

#include <cstdint>
#include <string_view>

// Year (full, 2010 not 10), month 1 to 12 and day 1 to 31 as a DateValue.
constexpr int32_t makeDateValue(int32_t year, int32_t month, int32_t day) {
    return year << 16 | (month - 1) << 8 | (day - 1);
}

// The value of no date: the result of "NOVALUE" and of every text that is no date.
inline constexpr int32_t noDateValue = 0;

// Reads a date text into `result`. A two-digit year (0 to 99) means 2000 to 2099; the days of the
// month are not checked ("31.2.2010" is read). "NOVALUE" in any letter case answers true with 0; a
// text that is no date answers false with 0.
bool parseDateText(std::string_view text, int32_t& result);
