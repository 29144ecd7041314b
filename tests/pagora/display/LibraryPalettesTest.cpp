/*
 * Checks where the two display palettes come from and what colour a code ends up as. The tests put
 * palette bitmaps into the project folder of the DisplayRun fixture or leave it without any, and
 * then ask html_getColor, the palettes of the library, or a pixel drawn on a display. Files and
 * environment are set up before the first colour query, so that this query already finds them. The
 * boxes collected in the sink tell whether a missing file was reported.
 */
#include "pagora/DisplayRun.h"

#include "pagora/Pagora.h"
#include "platform/Environment.h"

#include <cstdlib>

namespace {

using platform::rgb;
using LibraryPalettes = DisplayRun;

// Colours are packed with red in the lowest byte: index 12, which the display tests draw as red,
// reads 0x0000FF.
TEST_F(LibraryPalettes, TheToolFoldersPaletteStartsWithTheSixteenDisplayColours) {
    struct Case {
        int16_t index;
        int32_t colour;
    } const cases[] = {
        {0, 0x000000},
        {1, 0x7F0000},
        {4, 0x00007F},
        {7, 0xC0C0C0},
        {12, 0x0000FF},
        {15, 0xFFFFFF},
        {16, 0x000000},
        {231, 0xFFFFFF},
        {254, static_cast<int32_t>(rgb(228, 228, 228))},
        // Entry 255 and indexes outside the palette answer 0.
        {255, 0},
        {256, 0},
        {-1, 0},
        {-32768, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(html_getColor(c.index), c.colour) << c.index;
    }
    // Even index -32768, the lowest an int16_t holds, must be answered without a message box.
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(LibraryPalettes, TheProjectFoldersPaletteComesFirstAndAShortOneKeepsWhatItHolds) {
    // Entry i of such a file holds rgb(i, 2i, 3i), so index 20 gives (20, 40, 60) and cannot be
    // mistaken for the tool folder's palette.
    write("256Coltab.bmp", paletteFile(256));
    write("16Coltab.bmp", paletteFile(10));
    EXPECT_EQ(html_getColor(20), static_cast<int32_t>(rgb(20, 40, 60)));
    EXPECT_EQ(library().palettes().file16[9], rgb(9, 18, 27));
    // The file holds entries 0 to 9, so entry 10 is the first it leaves out, and it stays black.
    EXPECT_EQ(library().palettes().file16[10], rgb(0, 0, 0));
    EXPECT_NE(logText().find("10 of 16 palette colours read"), std::string::npos) << logText();
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(LibraryPalettes, WithoutAnyPaletteFileTheColoursAreBlackAndTheFileIsReported) {
    const std::filesystem::path empty = folder / "empty-tools";
    std::filesystem::create_directories(empty);
    // The environment belongs to the whole process, so the old value is kept and put back for the
    // tests that run later.
    const std::optional<std::string> before = platform::environmentVariable("KSML_SYS");
    ::setenv("KSML_SYS", empty.c_str(), 1);
    EXPECT_EQ(html_getColor(15), 0);
    if (before) {
        ::setenv("KSML_SYS", before->c_str(), 1);
    } else {
        platform::removeEnvironmentVariable("KSML_SYS");
    }
    // A failing ASSERT leaves the test at once, so it stands after the restore; it also guards the
    // indexing of the boxes below.
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[0].first, "Fehler");
    EXPECT_EQ(sink.shown[0].second, "Datei " + (folder / "256Coltab.bmp").string() + " fehlt");
    EXPECT_EQ(sink.shown[1].second, "Datei " + (folder / "16Coltab.bmp").string() + " fehlt");
}

TEST_F(LibraryPalettes, DisplaysMapColourCodesByTheirDepth) {
    write("256Coltab.bmp", paletteFile(256));
    EmuDisplay& low = makePlain(1, 20, 4, 1);
    EmuDisplay& high = makePlain(2, 20, 4, 8);
    // Code 3 is the one that tells the depths apart: the low display gives the 16-colour entry,
    // the high one entry 3 of the file, (3, 6, 9). 0x1234 lies beyond the palette and is taken as
    // the colour itself.
    struct Case {
        int16_t code;
        platform::Color onLow;
        platform::Color onHigh;
    } const cases[] = {
        {3, rgb(0, 127, 127), rgb(3, 6, 9)},
        {20, rgb(20, 40, 60), rgb(20, 40, 60)},
        {253, rgb(0, 0, 0), rgb(0, 0, 0)},
        {254, rgb(255, 255, 255), rgb(255, 255, 255)},
        {0x1234, 0x1234, 0x1234},
    };
    int16_t x = 0;
    for (const Case& c : cases) {
        // Both displays get the same code in a column of its own; five cases fit well into the
        // width of 20.
        dll_dis_set_pixel(1, x, 0, c.code);
        dll_dis_set_pixel(2, x, 0, c.code);
        EXPECT_EQ(low.pixel(x, 0), c.onLow) << c.code;
        EXPECT_EQ(high.pixel(x, 0), c.onHigh) << c.code;
        ++x;
    }
}

} // namespace
