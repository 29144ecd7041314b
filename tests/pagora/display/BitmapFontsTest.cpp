/*
 * Checks how bitmap fonts are loaded, measured and drawn, using font files the fixture generates.
 * Glyph bits follow a formula, patternByte, so the tests can compute the expected value of a pixel
 * instead of storing it. The fixture writes fixed and proportional fonts, one file cut short and
 * one with a header alone, then makes display 1; the tests read glyphs from the font objects or
 * draw through the exports and read the display back.
 */
#include "pagora/DisplayRun.h"

#include "pagora/display/BitmapFont.h"

namespace {

// Band byte of column x of glyph c in the fixture fonts.
uint8_t patternByte(uint32_t c, uint32_t x, uint32_t band) {
    // The xor makes the columns of a glyph differ and the band term makes its bands differ, so a
    // mixed-up column or band shows up. The cast keeps the low eight bits. Glyph 65, column 1,
    // band 1 gives (65 ^ 1) + 37 = 101.
    return static_cast<uint8_t>((c ^ x) + band * 37);
}

std::string fixedFont(const BitmapFontLayout& layout, uint32_t glyphs) {
    // Rounds up to whole bands of eight rows: height 24 gives 23 / 8 + 1 = 3, height 12 gives 2.
    const uint32_t bands = static_cast<uint32_t>((layout.cellHeight - 1) / 8 + 1);
    std::string bytes;
    for (uint32_t c = 0; c < glyphs; ++c) {
        for (uint32_t b = 0; b < bands; ++b) {
            for (uint32_t x = 0; x < static_cast<uint32_t>(layout.cellWidth); ++x) {
                bytes.push_back(static_cast<char>(patternByte(c, x, b)));
            }
        }
    }
    return bytes;
}

// N characters of widths 1 to the cell width in turn; width entry 65 ('A') is wider than the font.
std::string proportionalFont(const BitmapFontLayout& layout, uint32_t count) {
    std::string bytes(16, '\0');
    // Count with its low byte first, then the cell size. After the 16-byte header comes one width
    // byte per character, then the glyphs as in a fixed font.
    bytes[2] = static_cast<char>(count & 0xFF);
    bytes[3] = static_cast<char>(count >> 8);
    bytes[4] = static_cast<char>(layout.cellWidth);
    bytes[5] = static_cast<char>(layout.cellHeight);
    for (uint32_t c = 0; c < count; ++c) {
        bytes.push_back(static_cast<char>(c == 'A' ? layout.cellWidth + 9 : c % layout.cellWidth + 1));
    }
    return bytes + fixedFont(layout, count);
}

const BitmapFontLayout& layoutOf(std::string_view file) {
    for (const BitmapFontLayout& layout : bitmapFontLayouts) {
        if (layout.file == file) {
            return layout;
        }
    }
    throw std::logic_error("no such font");
}

class BitmapFonts : public DisplayRun {
protected:
    BitmapFonts() {
        write("environ.def", "fonts\r\n");
        // 8x12vu.fnt is left out of the fonts written here;
        // AMissingFontIsReportedOnceAndDrawsNoInk relies on that.
        for (const char* name : {"6x8vu.fnt", "16x24vu.fnt", "20x32vu.fnt"}) {
            write(std::string("fonts/") + name, fixedFont(layoutOf(name), 256));
        }
        for (const char* name : {"7p8vU.fnt", "10p16vU.fnt", "48p72vU.fnt"}) {
            write(std::string("fonts/") + name, proportionalFont(layoutOf(name), 128));
        }
        // Ten glyphs only: the rest of the font lies beyond its file.
        write("fonts/8x16vu.fnt", fixedFont(layoutOf("8x16vu.fnt"), 10));
        // A header and nothing else.
        write("fonts/12p19vU.fnt", proportionalFont(layoutOf("12p19vU.fnt"), 128).substr(0, 16));
        makePlain(1, 240, 128);
    }

    BitmapFont& font(int32_t code) { return *library().fonts.forCode(code); }
};

TEST_F(BitmapFonts, GlyphPixelsAreTheBitsOfTheFile) {
    for (const int32_t code : {1, 4, 5152, 16135, 16138, 16176}) {
        const BitmapFont& f = font(code);
        ASSERT_TRUE(f.loaded()) << f.layout().file;
        for (const uint32_t c : {0u, 65u, 127u}) {
            for (int32_t x = 0; x < f.layout().cellWidth; ++x) {
                for (int32_t y = 0; y < f.layout().cellHeight; ++y) {
                    // The row's band is y / 8 and its bit y % 8, with bit 0 on top: row 10 is bit
                    // 2 of band 1.
                    const int expected =
                        (patternByte(c, static_cast<uint32_t>(x), static_cast<uint32_t>(y / 8)) >> (y % 8)) & 1;
                    ASSERT_EQ(f.pixel(c, x, y), expected) << f.layout().file << " glyph " << c << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(BitmapFonts, DrawnTextsShowTheGlyphBitsInTheirColours) {
    // Rows below the top edge are passed as negative y, so -20 starts the text at row 20. The
    // second glyph begins 16 columns further right.
    dll_dis_str(1, 10, -20, u"AB", 0, 253, 254, 0x1018); // the 16x24 font by its width-height code
    const EmuDisplay& d = display(1);
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t c = 'A' + i;
        for (uint32_t x = 0; x < 16; ++x) {
            for (uint32_t y = 0; y < 24; ++y) {
                const bool ink = ((patternByte(c, x, y / 8) >> (y % 8)) & 1) != 0;
                ASSERT_EQ(d.pixel(static_cast<int32_t>(10 + 16 * i + x), static_cast<int32_t>(20 + y)),
                          ink ? d.foreground() : d.background())
                    << "glyph " << c << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(BitmapFonts, WidthsSpacingAndDimensions) {
    // The result holds the height in the upper 16 bits and the width in the lower: 8 and 0x12 =
    // 18, three characters of 6.
    EXPECT_EQ(dll_dis_getStrDimension(1, u"ABC", 1), 0x00080012u);
    // 'A' is capped at the font's widest character; 'B' and 'C' have widths 66 % 6 + 1 and 67 % 6 + 1.
    EXPECT_EQ(font(16135).charWidth('A'), 6);
    EXPECT_EQ(dll_dis_getStrDimension(1, u"ABC", 16135), (8u << 16) | (6u + 1u + 2u));
    // The space: point size / 3 + 1 - spacing, then the spacing.
    EXPECT_EQ(font(16138).charWidth(' '), 3);
    // With point size 10 the space is 10 / 3 + 1 - 1 = 3 wide; with 48 and spacing 6 it is 48 / 3
    // + 1 - 6 = 11.
    EXPECT_EQ(font(16138).spacing(), 1);
    EXPECT_EQ(font(16176).charWidth(' '), 11);
    EXPECT_EQ(font(16176).spacing(), 6);
    struct Case {
        int32_t code;
        uint32_t dimension;
    } const cases[] = {
        {2, (12u << 16) | 16u},
        {7, (16u << 16) | 32u},
        {5152, (32u << 16) | 40u},
        {1030, (6u << 16) | 8u},
        // The width-height forms, 2058 and 0 have no dimension.
        {0x0810, 0},
        {0x0608, 0},
        {2058, 0},
        {0, 0},
        {16137, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dll_dis_getStrDimension(1, u"ab", c.code), c.dimension) << c.code;
    }
    EXPECT_EQ(dll_dis_getStrDimension(1, u"", 1), 0u);
    EXPECT_EQ(dll_dis_getStrDimension(9, u"ab", 1), 0u);
}

TEST_F(BitmapFonts, GlyphsBeyondTheFileOrTheCharacterCountDrawNoInk) {
    const BitmapFont& shortFixed = font(6);
    // Glyph 9 is the last of the ten in the file, so glyph 10 below is the first one beyond it.
    EXPECT_EQ(shortFixed.pixel(9, 1, 0), (patternByte(9, 1, 0) & 1));
    const BitmapFont& headerOnly = font(16140);
    const BitmapFont& proportional = font(16138);
    for (int32_t x = 0; x < 16; ++x) {
        for (int32_t y = 0; y < 16; ++y) {
            ASSERT_EQ(shortFixed.pixel(10, x % 8, y), 0);
            ASSERT_EQ(shortFixed.pixel(0xFFFF, x % 8, y), 0);
            ASSERT_EQ(proportional.pixel(128, x % 12, y), 0);
            ASSERT_EQ(proportional.pixel(0xFFFF, x % 12, y), 0);
            ASSERT_EQ(headerOnly.pixel(65, x, y), 0);
        }
    }
    // The file ends before the width table as well, so the width is 0.
    EXPECT_EQ(headerOnly.charWidth('A'), 0);
    // Drawn, a glyph past the file is its background.
    dll_dis_str(1, 0, 0, u"\xFFFF", 0, 253, 254, 6);
    for (int32_t x = 0; x < 8; ++x) {
        for (int32_t y = 0; y < 16; ++y) {
            ASSERT_EQ(display(1).pixel(x, y), display(1).background());
        }
    }
}

TEST_F(BitmapFonts, AMissingFontIsReportedOnceAndDrawsNoInk) {
    dll_dis_str(1, 0, 0, u"xy", 0, 253, 254, 2);
    // 0x080C is another code for font 2, so both texts ask for the same missing file, yet one
    // message is expected.
    dll_dis_str(1, 0, -20, u"z", 0, 253, 254, 0x080C);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].first, "missing font-file");
    EXPECT_EQ(sink.shown[0].second, "missing font-file (8x12vu.fnt)\r\n");
    EXPECT_NE(logText().find("missing font-file (8x12vu.fnt)"), std::string::npos);
    for (int32_t x = 0; x < 16; ++x) {
        for (int32_t y = 0; y < 12; ++y) {
            ASSERT_EQ(display(1).pixel(x, y), display(1).background());
        }
    }
}

// The high byte is the width and the low byte the height: 0x080C means 8 x 12 and becomes 2. A
// code without such a font, like 0x080A, comes back unchanged.
TEST(FontCodes, WidthHeightFormsMapToTheirNumbers) {
    const std::pair<int32_t, int32_t> cases[] = {{0x0608, 1},    {0x080C, 2}, {0x0810, 6}, {0x0814, 5},
                                                 {0x0C10, 3},    {0x1010, 7}, {0x1018, 4}, {0x080A, 0x080A},
                                                 {16135, 16135}, {1, 1}};
    for (const auto& [code, mapped] : cases) {
        EXPECT_EQ(mapFontCode(code), mapped) << code;
    }
}

} // namespace
