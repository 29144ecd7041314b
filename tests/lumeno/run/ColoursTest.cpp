/*
 * Checks the three conversions between colour names, colour values and palette indices. Names go
 * to a value with colorNameToRgb and to an index with colorNameToIndex, and values go back to
 * names with rgbToColorName. The two global colours come from the run's system settings, which the
 * fixture fills before each test. The tables also fix what unknown names, numbers and values
 * outside the range give, which differs from one conversion to the next.
 */
#include "lumeno/run/Colours.h"

#include "lumeno/run/SystemSettings.h"
#include "pagora/Pagora.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Colours : public RunTest {
protected:
    void SetUp() override {
        // The two values differ from each other and from the named colours, so a mix-up of GLOBAL
        // and GLOBALBK shows.
        systemSettings().foregroundColor = 0x00123456;
        systemSettings().backgroundColor = 0x00ABCDEF;
    }
};

TEST_F(Colours, NamesGiveColourValues) {
    struct Case {
        std::string text;
        int32_t colour;
    };
    // Red sits in the lowest byte and blue in the third: RED is 0x00007F, BLUE is 0x7F0000. The
    // result -1 means that there is no colour value, which cannot be confused with BLACK, whose
    // value is 0.
    const Case cases[] = {
        {"BLACK", 0x000000},
        {"BLUE", 0x7F0000},
        {"GREEN", 0x007F00},
        {"CYAN", 0x7F7F00},
        {"RED", 0x00007F},
        {"MAGENTA", 0x7F007F},
        {"BROWN", 0x007F7F},
        {"LGRAY", 0xC0C0C0},
        {"DGRAY", 0x7F7F7F},
        {"LBLUE", 0xFF0000},
        {"LGREEN", 0x00FF00},
        {"LCYAN", 0xFFFF00},
        {"LRED", 0x0000FF},
        {"LMAGENTA", 0xFF00FF},
        {"YELLOW", 0x00FFFF},
        {"WHITE", 0xFFFFFF},
        {"BGRAY", 0xE0E0E0},
        {"ORANGE", 0x0590FF},
        {"GLOBAL", 0x123456},
        {"GLOBALBK", 0xABCDEF},
        {"BACKGRND", -1},
        {"NON", -1},
        {"UNKNOWN", -1},
        {"300", -1},
        {"256", -1},
        {"-5", -1},
        // Numbers up to 255 are palette entries; a word reads as entry 0, keywords need their case.
        {"5", html_getColor(5)},
        {"15", html_getColor(15)},
        {"255", 0},
        {"black", html_getColor(0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colorNameToRgb(c.text), c.colour) << c.text;
    }
}

TEST_F(Colours, GlobalColoursFollowTheRunsSettings) {
    // Changed after SetUp, so the test fails if the conversion keeps earlier values instead of
    // reading the settings at each call.
    systemSettings().foregroundColor = 0x00000080;
    systemSettings().backgroundColor = 0x00808080;
    EXPECT_EQ(colorNameToRgb("GLOBAL"), 0x000080);
    EXPECT_EQ(colorNameToRgb("GLOBALBK"), 0x808080);
}

TEST_F(Colours, NamesGivePaletteIndices) {
    struct Case {
        std::string text;
        uint8_t foreground; // with the foreground flag
        uint8_t background; // without it
    };
    // The flag matters only where the text gives no index: the result is then 253 with it and 254
    // without, the same numbers as GLOBAL and GLOBALBK. BGRAY and ORANGE end there too, although
    // they have a colour value. Plain numbers count up to 249, so "252" does not reach the index
    // that BACKGRND has. An empty text reads as 0, but a word does not.
    const Case cases[] = {
        {"BLACK", 0, 0},
        {"BLUE", 1, 1},
        {"GREEN", 2, 2},
        {"CYAN", 3, 3},
        {"RED", 4, 4},
        {"MAGENTA", 5, 5},
        {"BROWN", 6, 6},
        {"LGRAY", 7, 7},
        {"DGRAY", 8, 8},
        {"LBLUE", 9, 9},
        {"LGREEN", 10, 10},
        {"LCYAN", 11, 11},
        {"LRED", 12, 12},
        {"LMAGENTA", 13, 13},
        {"YELLOW", 14, 14},
        {"WHITE", 15, 15},
        {"GLOBAL", 253, 253},
        {"GLOBALBK", 254, 254},
        {"BACKGRND", 252, 252},
        {"NON", 255, 255},
        {"BGRAY", 253, 254},
        {"ORANGE", 253, 254},
        {"UNKNOWN", 253, 254},
        {"0", 0, 0},
        {"", 0, 0},
        {" 00 ", 0, 0},
        {"1", 1, 1},
        {"16", 16, 16},
        {"249", 249, 249},
        {"250", 253, 254},
        {"252", 253, 254},
        {"255", 253, 254},
        {"-3", 253, 254},
        {"word", 253, 254},
        {"white", 253, 254},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colorNameToIndex(c.text, 1), c.foreground) << c.text;
        EXPECT_EQ(colorNameToIndex(c.text, 0), c.background) << c.text;
    }
}

TEST_F(Colours, ColourValuesGiveNames) {
    struct Case {
        int32_t colour;
        std::string name;
    };
    // The way back is not complete: BGRAY gives 0xE0E0E0, yet that value gives NON. The whole
    // number is compared, so 0x01000000 is not taken for BLACK although its lower three bytes are
    // 0.
    const Case cases[] = {
        {0x000000, "BLACK"},  {0x7F0000, "BLUE"},     {0x007F00, "GREEN"},  {0x7F7F00, "CYAN"},
        {0x00007F, "RED"},    {0x7F007F, "MAGENTA"},  {0x007F7F, "BROWN"},  {0xC0C0C0, "LGRAY"},
        {0x7F7F7F, "DGRAY"},  {0xFF0000, "LBLUE"},    {0x00FF00, "LGREEN"}, {0xFFFF00, "LCYAN"},
        {0x0000FF, "LRED"},   {0xFF00FF, "LMAGENTA"}, {0x00FFFF, "YELLOW"}, {0xFFFFFF, "WHITE"},
        {0x0590FF, "ORANGE"}, {0xE0E0E0, "NON"},      {-1, "NON"},          {0x123456, "NON"},
        {0x01000000, "NON"},
    };
    for (const Case& c : cases) {
        // Printed in hexadecimal so that a failure can be found in the table; -1 appears there as
        // ffffffff.
        EXPECT_EQ(rgbToColorName(c.colour), c.name) << std::hex << c.colour;
    }
}

} // namespace
