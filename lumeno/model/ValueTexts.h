#pragma once

// What the time and date texts share.

#include <cstdint>
#include <optional>
#include <string_view>

// "NOVALUE" in any letter case.
bool isNoValueText(std::string_view text);
// A field of the digits 0-9 only, the empty one reading as 0; nothing for any other character. A
// number beyond 32 bits reads as the largest one, which every range check refuses.
std::optional<int32_t> readDigitField(std::string_view field);
