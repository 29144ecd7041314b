/*
 * Checks the lookups that turn assign keywords into numeric types and back. They rest on one
 * ordered table: a keyword's index runs from 0 to 30, its code is the index plus 10, and the codes
 * 13 to 40 lead on to assign types. "KEY", for example, has index 22, code 32 and type 23. Input
 * that is not known gives -105 for a type, 0 for a code and an empty text for a keyword or name.
 */
#include "lumeno/model/AssignKeywords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AssignKeywords, TextsGiveTheirAssignTypes) {
    struct Case {
        std::string text;
        int16_t type;
    };
    const Case cases[] = {
        {"LOCAL", 0},
        {"PAR", 1},
        {"EVT", 2},
        {"EVA", 3},
        {"SIM", 4},
        {"PNT", 5},
        {"DI", 6},
        {"DO", 7},
        {"AI", 8},
        {"AO", 9},
        {"CNT", 10},
        {"MSG", 13},
        {"FLAG", 16},
        {"SYS", 17},
        {"IN", 18},
        {"OUT", 19},
        {"IO", 20},
        {"TI", 21},
        {"STAT", 22},
        {"KEY", 23},
        {"PROC", 24},
        {"CONST", 25},
        {"SEMA", 26},
        {"MAILBOX", 27},
        {"EVENT", 28},
        {"INEVT", 29},
        {"OUTEVT", 30},
        {"RTC", 31},
        // Compared exactly and with case; the separators are keywords but no assign kinds.
        {"rtc", -105},
        {"(", -105},
        {")", -105},
        {",", -105},
        {"", -105},
        {"RTC ", -105},
        {"LOCALX", -105},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(assignTypeFromText(c.text), c.type) << c.text;
        // Widening character by character is enough, because the texts in the table are plain
        // ASCII.
        std::u16string wide(c.text.begin(), c.text.end());
        EXPECT_EQ(assignTypeFromTextW(wide), c.type) << c.text;
    }
}

TEST(AssignKeywords, WideTextsAreNarrowedThroughTheCodePage) {
    EXPECT_EQ(assignTypeFromTextW(u"\u0150AR"), -105); // U+0150 is '?', not the 'P' of its low byte
}

TEST(AssignKeywords, KeywordCodesAreTableIndexPlusTen) {
    struct Case {
        std::string text;
        int16_t code;
    };
    const Case cases[] = {
        {"(", 10}, {")", 11}, {",", 12}, {"LOCAL", 13}, {"KEY", 32}, {"RTC", 40}, {"local", 0}, {"", 0}, {"X", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findAssignKeyword(c.text), c.code) << c.text;
    }
    // Goes there and back over the whole table, so a keyword that is moved or entered twice shows
    // up with its index.
    for (int16_t index = 0; index < 31; ++index) {
        EXPECT_EQ(findAssignKeyword(getAssignKeyword(index)), index + 10) << index;
    }
}

TEST(AssignKeywords, KeywordsByIndex) {
    struct Case {
        int16_t index;
        std::string keyword;
    };
    // The last two cases lie just outside the table on either side and give an empty text rather
    // than a read past its ends.
    const Case cases[] = {{0, "("}, {3, "LOCAL"}, {22, "KEY"}, {30, "RTC"}, {31, ""}, {-1, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(getAssignKeyword(c.index), c.keyword) << c.index;
    }
}

TEST(AssignKeywords, CodesOutsideTheAssignKindsGiveTheUnknownType) {
    // The codes 10 to 12 belong to the separators, which have a code but no type; 9 and 41 are the
    // neighbours of the valid range.
    for (const int16_t code : {0, 9, 10, 11, 12, 41, -1, 1000}) {
        EXPECT_EQ(assignKeywordCodeToType(code), -105) << code;
    }
    EXPECT_EQ(assignKeywordCodeToType(13), 0);
    EXPECT_EQ(assignKeywordCodeToType(40), 31);
}

TEST(AssignKeywords, TypeNamesKnowFewerTypesThanTheTexts) {
    struct Case {
        int16_t type;
        std::string name;
    };
    // The types 23 to 30 can be read from a text but have no name, so a type cannot be turned back
    // into its keyword in general.
    const Case cases[] = {
        {0, "LOCAL"}, {1, "PAR"},   {2, "EVT"},   {3, "EVA"},  {4, "SIM"}, {5, "PNT"},  {6, "DI"},
        {7, "DO"},    {8, "AI"},    {9, "AO"},    {10, "CNT"}, {11, ""},   {12, ""},    {13, "MSG"},
        {14, ""},     {15, ""},     {16, "FLAG"}, {17, "SYS"}, {18, "IN"}, {19, "OUT"}, {20, "IO"},
        {21, "TI"},   {22, "STAT"}, {23, ""},     {24, ""},    {25, ""},   {26, ""},    {27, ""},
        {28, ""},     {29, ""},     {30, ""},     {31, "RTC"}, {32, ""},   {-1, ""},    {-105, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getAssignTypeName(c.type), c.name) << c.type;
    }
    // "KEY" reads as 23, but 23 has no name.
    EXPECT_EQ(assignTypeFromText("KEY"), 23);
}

} // namespace
