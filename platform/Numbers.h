#pragma once

// Numbers written into generated files and read from model, settings and user texts always use
// the "C" conventions ('.' as decimal point, no grouping), whatever locale the desktop runs in.

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// printf formatting under the "C" locale; safe to call from any thread.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformatC(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The shortest text that reads back as exactly the number: a whole number below 2^53 in plain
// digits ("4294967295", never "4.294967295e+09"), any other in the fewest digits that give it back
// ("0.1", "1.7976931348623157e+308"). A float's text is the shortest that gives back the float
// ("3.4028235e+38"), not the double it widens to.
std::string roundTripText(double value);
std::string roundTripFloatText(float value);

// Prefix parsers with the C runtime's forgiving rules, which stored files and user input were
// written against: leading blanks and a sign are skipped, parsing stops at the first character
// that does not fit, and a text without a number gives 0. Values out of range are clamped to the
// limits of the result type. `atolC` keeps the 32-bit width of the original platform's `long`.
int32_t atoiC(std::string_view text);
int32_t atolC(std::string_view text);
int64_t atoi64C(std::string_view text);
// Everything strtod reads in the "C" locale: decimal and hexadecimal forms, "inf", "nan".
double atofC(std::string_view text);
// Base 0 picks the base from the prefix ("0x" hexadecimal, "0" octal); base 16 also skips "0x".
// A minus sign negates modulo 2^32; a value above 32 bits gives 0xFFFFFFFF; an invalid base 0.
uint32_t strtoulC(std::string_view text, int base);

// Wide texts are read through their leading ASCII characters; a non-ASCII one ends the number.
int32_t atoiC(std::u16string_view text);
double atofC(std::u16string_view text);

// The whole text, apart from surrounding blanks, must be one number in range; an optional sign is
// allowed. Doubles must be finite and written in decimal.
std::optional<int32_t> parseIntStrict(std::string_view text);
std::optional<double> parseDoubleStrict(std::string_view text);

// A project's version text as a number: the modelling tool stores a whole number in hundredths
// (350 is 3.50), while a version written with decimals ("1.2") is taken as written. Leading blanks
// and tabs are skipped; a text without a number gives 0.
double projectVersionNumber(std::string_view text);

// Truncation toward zero as the target's compilers convert a double to an integer: a value
// outside the result's range (NaN too) gives the smallest number of the type.
int32_t truncateToInt32(double value);
int64_t truncateToInt64(double value);

} // namespace platform
