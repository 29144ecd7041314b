/*
 * Converts text unit by unit, so both results have their input's length.
 */
#include "common/app/state/Latin1.h"

std::u16string widenLatin1(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (char c : text) {
        // Without the unsigned step a signed char 0xE4 would widen to 0xFFE4.
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return wide;
}

std::string narrowLatin1(std::u16string_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t unit : text) {
        narrow.push_back(static_cast<char>(unit & 0xFF));
    }
    return narrow;
}
