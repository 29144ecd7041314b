/*
 * Translates between keyword texts, keyword codes and assign type numbers. A text becomes a code
 * by its position in assignKeywords, and the code becomes a type through keywordTypes; the two
 * tables are joined by the keyword's spelling, so a keyword must be written alike in both. The way
 * back from type to keyword is narrower, as namedTypes decides which types have a name.
 */
#include "lumeno/model/AssignKeywords.h"

#include "platform/Codec.h"

namespace {

// The type is independent of the keyword's position: "PAR" has index 7 and so code 17, but type 1.
struct KeywordType {
    std::u16string_view keyword;
    int16_t type;
};

// The assign kinds that have a keyword, in both directions.
constexpr KeywordType keywordTypes[] = {
    {u"LOCAL", 0},  {u"PAR", 1},   {u"EVT", 2},      {u"EVA", 3},    {u"SIM", 4},    {u"PNT", 5},     {u"DI", 6},
    {u"DO", 7},     {u"AI", 8},    {u"AO", 9},       {u"CNT", 10},   {u"MSG", 13},   {u"FLAG", 16},   {u"SYS", 17},
    {u"IN", 18},    {u"OUT", 19},  {u"IO", 20},      {u"TI", 21},    {u"STAT", 22},  {u"KEY", 23},    {u"PROC", 24},
    {u"CONST", 25}, {u"SEMA", 26}, {u"MAILBOX", 27}, {u"EVENT", 28}, {u"INEVT", 29}, {u"OUTEVT", 30}, {u"RTC", 31},
};

// The kinds that have a name this way round; assign strings may name more.
constexpr int16_t namedTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16, 17, 18, 19, 20, 21, 22, 31};

} // namespace

std::string getAssignKeyword(int16_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= assignKeywords.size()) {
        return {};
    }
    return platform::utf16ToWindows1252(assignKeywords[static_cast<std::size_t>(index)]);
}

int16_t findAssignKeyword(std::string_view text) {
    const std::u16string wide = platform::windows1252ToUtf16(text);
    for (std::size_t index = 0; index < assignKeywords.size(); ++index) {
        if (assignKeywords[index] == wide) {
            // "LOCAL" at index 3 gives 13. The comparison is exact, so "local" finds nothing.
            return static_cast<int16_t>(index + firstAssignKeywordCode);
        }
    }
    return noAssignKeyword;
}

int16_t assignKeywordCodeToType(int16_t code) {
    // The lower bound is tested before the subtraction is cast to an unsigned type. It also
    // catches noAssignKeyword, so a text without a match ends as unknownAssignType in
    // assignTypeFromText.
    if (code < firstAssignKeywordCode ||
        static_cast<std::size_t>(code - firstAssignKeywordCode) >= assignKeywords.size()) {
        return unknownAssignType;
    }
    const std::u16string_view keyword = assignKeywords[static_cast<std::size_t>(code - firstAssignKeywordCode)];
    for (const KeywordType& entry : keywordTypes) {
        if (entry.keyword == keyword) {
            return entry.type;
        }
    }
    return unknownAssignType;
}

int16_t assignTypeFromText(std::string_view text) {
    return assignKeywordCodeToType(findAssignKeyword(text));
}

int16_t assignTypeFromTextW(std::u16string_view text) {
    return assignTypeFromText(platform::utf16ToWindows1252(text));
}

std::string getAssignTypeName(int16_t assignType) {
    // This list is the gate, not keywordTypes: "CONST" is read as type 25, yet 25 gives the empty
    // text here, so not every type survives the round trip.
    for (const int16_t named : namedTypes) {
        if (named != assignType) {
            continue;
        }
        for (const KeywordType& entry : keywordTypes) {
            if (entry.type == assignType) {
                return platform::utf16ToWindows1252(entry.keyword);
            }
        }
    }
    return {};
}
