#pragma once

// The main program's own conversions between 8-bit and 16-bit text: byte by byte, without a code
// page, so an 8-bit text is read as Latin-1 and a 16-bit one keeps the low byte of each unit.

#include <string>
#include <string_view>

std::u16string widenLatin1(std::string_view text);
std::string narrowLatin1(std::u16string_view text);
