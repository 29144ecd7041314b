#pragma once

// The keywords of element definitions' assign strings ("LOCAL", "PAR", "EVT" ...), their keyword
// codes and the assign type numbers that they stand for.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// In table order; the keyword code of a keyword is its index + 10.
inline constexpr std::array<std::u16string_view, 31> assignKeywords = {
    u"(",   u")",    u",",     u"LOCAL", u"EVA",     u"EVT",   u"SIM",   u"PAR",    u"PNT", u"DI", u"DO",
    u"AI",  u"AO",   u"CNT",   u"MSG",   u"FLAG",    u"SYS",   u"IN",    u"OUT",    u"IO",  u"TI", u"STAT",
    u"KEY", u"PROC", u"CONST", u"SEMA",  u"MAILBOX", u"EVENT", u"INEVT", u"OUTEVT", u"RTC",
};

inline constexpr int16_t firstAssignKeywordCode = 10;
// No keyword matched.
inline constexpr int16_t noAssignKeyword = 0;
// The assign type of every text and code that names no assign kind.
inline constexpr int16_t unknownAssignType = -105;

// The keyword of index 0 to 30 in the code page; empty for any other index.
std::string getAssignKeyword(int16_t index);
// The code of the first keyword, in table order, that equals the text exactly; 0 when none does.
int16_t findAssignKeyword(std::string_view text);
// The assign type of a keyword code; -105 for the codes of "(", ")", "," and for every other code.
int16_t assignKeywordCodeToType(int16_t code);
// The assign type that the text names; -105 for any text that is not one of the assign keywords.
int16_t assignTypeFromText(std::string_view text);
// The same for a wide text, narrowed to the code page first.
int16_t assignTypeFromTextW(std::u16string_view text);
// The keyword of an assign type. Fewer types have one this way round: 11, 12, 14, 15, 23 to 30
// and every number that is no assign type give the empty text.
std::string getAssignTypeName(int16_t assignType);
