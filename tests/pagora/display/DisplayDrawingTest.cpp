/*
 * Draws text, rectangles, lines, circles and colour changes on a 64 by 32 pixel emulated display
 * through the library's C-style calls, then reads pixels back and compares them with coordinates
 * worked out by hand. Each test gets a fresh display numbered 1 from the fixture, and the calls
 * find it by that number. Colour arguments are codes: 253 paints in the foreground colour, 254 in
 * the background colour, 255 paints nothing and 252 brings back layer 0. Text and line rows are
 * passed negated, so -3 means row 3, while fills, circles and pixels take them as they are.
 */
#include "pagora/DisplayRun.h"

#include <set>

namespace {

using platform::Color;
using platform::rgb;

constexpr Color white = rgb(255, 255, 255);
constexpr Color black = rgb(0, 0, 0);

// The display's pixels of one colour, as (x, y) pairs, within a box.
std::set<std::pair<int, int>> pixelsOf(const EmuDisplay& d, Color colour, int w, int h) {
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (d.pixel(x, y) == colour) {
                found.emplace(x, y);
            }
        }
    }
    return found;
}

// Right and bottom are exclusive, so box(2, 3, 14, 11) holds 12 by 8 pixels. Comparing it with
// pixelsOf() as a whole set also catches stray pixels outside the shape.
std::set<std::pair<int, int>> box(int left, int top, int right, int bottom) {
    std::set<std::pair<int, int>> found;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            found.emplace(x, y);
        }
    }
    return found;
}

class DisplayDrawing : public DisplayRun {
protected:
    DisplayDrawing() : d(makePlain(1, 64, 32, 1)) {}
    EmuDisplay& d;
};

TEST_F(DisplayDrawing, ATextWithoutForegroundFillsItsCellsInTheBackgroundColour) {
    // Red (code 12) goes down first, because the display starts out white and white text cells
    // would not stand out on it.
    dll_dis_fill(1, 0, 0, 64, 32, 1, 12, 0);
    dll_dis_str(1, 2, -3, u"HI", 0, 255, 254, 1);
    // Two characters of 6 by 8 pixels from (2, 3) end before x = 2 + 12 = 14 and y = 3 + 8 = 11.
    EXPECT_EQ(pixelsOf(d, white, 64, 32), box(2, 3, 14, 11));
}

TEST_F(DisplayDrawing, ATextOnTheBackgroundLayerColourRestoresItsRectangleFirst) {
    dll_dis_fill(1, 0, 0, 64, 32, 1, 2, 0); // layer 0: green on both surfaces
    dll_dis_layer(1, 1);
    dll_dis_fill(1, 0, 0, 64, 32, 1, 4, 0); // layer 1: red on the picture only
    dll_dis_str(1, 0, 0, u"\x2588\x2588", 0, 253, 252, 1);
    // The text's cells show the layer-0 green; its glyphs (none past the font's end) draw nothing.
    EXPECT_EQ(pixelsOf(d, rgb(0, 127, 0), 64, 32), box(0, 0, 12, 8));
    EXPECT_EQ(d.pixel(12, 0), rgb(127, 0, 0));
    // Clearing a rectangle with 252 brings the layer-0 picture back.
    dll_dis_clr(1, 20, 10, 5, 5, 252);
    // The text's 12 by 8 pixels and the cleared 5 by 5 square make 96 + 25 = 121 green pixels.
    EXPECT_EQ(pixelsOf(d, rgb(0, 127, 0), 64, 32).size(), 12u * 8u + 25u);
}

TEST_F(DisplayDrawing, ATextPastTheRightEdgeWarnsOnceUntilReset) {
    html_setVisLang(2);
    // Four cells of 6 pixels from x = 60 would end at 84, past the width of 64, so the text is cut
    // within its first cell.
    dll_dis_str(1, 60, 0, u"Wide", 0, 253, 254, 1);
    // The first glyph's columns inside the display are drawn.
    EXPECT_EQ(d.pixel(63, 7), white);
    EXPECT_EQ(d.outOfDisplay(), 1);
    EXPECT_EQ(d.outOfDisplayContext(), u"Wide");
    dll_checkWriteOutOfDisplay(1);
    // The second check finds the overflow already reported and adds nothing to the sink.
    dll_checkWriteOutOfDisplay(1);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0], std::make_pair(std::string("Error"), std::string("visualizer out of display (Wide)")));
    dll_dis_str(1, 70, 0, u"Again", 0, 253, 254, 1);
    dll_checkWriteOutOfDisplay(1);
    EXPECT_EQ(sink.shown.size(), 1u) << "the flag stays until the reset";
    dll_resetWriteOutOfDisplay(1);
    dll_dis_str(1, 70, 0, u"Third", 0, 253, 254, 1);
    dll_checkWriteOutOfDisplay(1);
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[1].second, "visualizer out of display (Third)");
}

TEST_F(DisplayDrawing, TheOutOfScreenSwitchSilencesTheWarning) {
    setVisOutOfScreenShow(1);
    dll_dis_set_pixel(1, 64, 0, 253); // x = width is outside
    // The switch suppresses the message, not the detection: the overflow is still recorded.
    EXPECT_EQ(d.outOfDisplay(), 1);
    dll_checkWriteOutOfDisplay(1);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(DisplayDrawing, TheLastPixelsOfTheDisplayAreInsideAndTheNextOutside) {
    struct Case {
        int16_t x, y;
        int16_t outside;
    } const cases[] = {{63, 31, 0}, {0, 0, 0}, {64, 0, 1}, {0, 32, 1}, {-1, 0, 1}, {0, -1, 1}};
    for (const Case& c : cases) {
        // The overflow flag is sticky, so without this reset one outside case would carry over
        // into the cases after it.
        dll_resetWriteOutOfDisplay(1);
        dll_dis_set_pixel(1, c.x, c.y, 253);
        EXPECT_EQ(d.outOfDisplay(), c.outside) << c.x << "," << c.y;
    }
}

TEST_F(DisplayDrawing, FilledRectanglesAndOutlines) {
    dll_dis_fill(1, 0, 0, 64, 32, 1, 253, 0);
    dll_dis_fill(1, 3, 4, 10, 6, 1, 254, 0);
    EXPECT_EQ(pixelsOf(d, white, 64, 32), box(3, 4, 13, 10));
    dll_dis_fill(1, 0, 0, 64, 32, 1, 253, 0);
    // Mode 0 draws the border alone: the 6 by 5 rectangle less its 4 by 3 interior leaves 18
    // pixels.
    dll_dis_fill(1, 20, 2, 6, 5, 0, 254, 0);
    std::set<std::pair<int, int>> outline = box(20, 2, 26, 7);
    for (const auto& inner : box(21, 3, 25, 6)) {
        outline.erase(inner);
    }
    EXPECT_EQ(pixelsOf(d, white, 64, 32), outline);
    dll_dis_fill(1, 0, 0, 64, 32, 1, 255, 0);
    EXPECT_EQ(pixelsOf(d, white, 64, 32), outline) << "colour 255 draws nothing";
}

TEST_F(DisplayDrawing, AShadowedLineHasItsGreyCopyItsWidthAboveOrLeft) {
    // The low byte, 3, is the line width, and the grey copy lies that far above the line, at row
    // 20 - 3 = 17. Row 14, one more width up, must stay white. The loop keeps clear of the line's
    // ends at x = 10 and 40.
    dll_dis_line(1, 10, -20, 40, -20, 253, 0x0203);
    const Color grey = rgb(128, 128, 128);
    for (int x = 12; x < 39; ++x) {
        EXPECT_EQ(d.pixel(x, 20), black) << x;
        EXPECT_EQ(d.pixel(x, 17), grey) << x;
        EXPECT_EQ(d.pixel(x, 14), white) << x;
    }
    EXPECT_EQ(d.pixel(40, 20), black) << "the end pixel is set";
    dll_dis_clr(1);
    dll_dis_line(1, 30, -2, 30, -28, 253, 0x0203);
    for (int y = 4; y < 27; ++y) {
        EXPECT_EQ(d.pixel(30, y), black) << y;
        EXPECT_EQ(d.pixel(27, y), grey) << y;
        EXPECT_EQ(d.pixel(24, y), white) << y;
    }
}

TEST_F(DisplayDrawing, RaisedFrameSegmentsTakeTheirPens) {
    dll_dis_fill(1, 20, 10, 10, 8, 2, 253, 0);
    // Left and top of the frame rectangle (20, 9): white two rows below the top, light grey one row.
    const Color light = rgb(224, 224, 224);
    const Color dark = rgb(127, 127, 127);
    // Points at x = 25 cross the horizontal segments and points at y = 14 the vertical ones, which
    // keeps the corners, where two pens meet, out of the test.
    EXPECT_EQ(d.pixel(25, 11), white);
    EXPECT_EQ(d.pixel(18, 14), white);
    EXPECT_EQ(d.pixel(25, 10), light);
    EXPECT_EQ(d.pixel(19, 14), light);
    EXPECT_EQ(d.pixel(25, 17), dark);
    EXPECT_EQ(d.pixel(30, 14), dark);
    EXPECT_EQ(d.pixel(25, 16), black);
    EXPECT_EQ(d.pixel(31, 14), black);
}

TEST_F(DisplayDrawing, CirclesArcsAndPixels) {
    // Radii 8 and 6 put the top at row 16 - 6 = 10 and the left edge at x = 32 - 8 = 24. The
    // centre is black because 0x0101 also fills the shape.
    dll_dis_circ(1, 32, 16, 8, 6, 253, 0x0101);
    EXPECT_EQ(d.pixel(32, 16), black);
    EXPECT_EQ(d.pixel(32, 10), black);
    EXPECT_EQ(d.pixel(32, 8), white);
    dll_dis_clr(1);
    dll_dis_arc(1, 32, 16, 8, 6, 253, 1);
    EXPECT_EQ(d.pixel(32, 16), white) << "an arc is not filled";
    EXPECT_EQ(d.pixel(24, 16), black);
    EXPECT_EQ(d.pixel(32, 10), black);
}

TEST_F(DisplayDrawing, ColourChangesRecolourThePictureAndStayApart) {
    dll_dis_set_pixel(1, 5, 5, 253);
    // The background is already 0xFFFFFF. If both colours were equal, foreground and background
    // pixels could not be told apart at the next change, so the new one is lowered by one to
    // 0xFFFFFE.
    dll_dis_fgcolor(1, 0xFFFFFF);
    EXPECT_EQ(d.foreground(), Color{0xFFFFFE});
    EXPECT_EQ(d.pixel(5, 5), Color{0xFFFFFE});
    dll_dis_backcolor(1, 0x0000FF);
    EXPECT_EQ(d.pixel(0, 0), Color{0x0000FF});
    dll_dis_backcolor(1, 0xFFFFFE);
    EXPECT_EQ(d.background(), Color{0xFFFFFD});
    dll_dis_fgcolor(1, 0xFFFFFD);
    EXPECT_EQ(d.foreground(), Color{0xFFFFFC});
}

TEST_F(DisplayDrawing, ReplacingColoursComparesWithTheColourBefore) {
    dll_dis_fill(1, 0, 0, 4, 1, 1, 9, 0);
    const int32_t from[] = {9, 12};
    const int32_t to[] = {12, 10};
    // Code 9 becomes 12, and 12 is itself a source mapped to 10. Each pixel is matched by its
    // colour before the call, so it ends up red and is not carried on to 10. The area is 2 by 1,
    // which leaves x = 2 blue.
    dll_dis_replaceColors(1, 0, 0, 2, 1, from, to, 2);
    EXPECT_EQ(d.pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(d.pixel(1, 0), rgb(255, 0, 0));
    EXPECT_EQ(d.pixel(2, 0), rgb(0, 0, 255));
}

TEST_F(DisplayDrawing, DesktopFontTextsDrawWithinTheirMeasuredBox) {
    // Arial (face 4), bold, 10 points.
    const int32_t code = 0x4000 | 0x0100 | 10;
    const uint32_t size = dll_dis_getStrDimension(1, u"Wg", code);
    // The size comes packed in one value, width in the low 16 bits and height in the high 16.
    const int w = static_cast<int>(size & 0xFFFF);
    const int h = static_cast<int>(size >> 16);
    ASSERT_GT(w, 8);
    ASSERT_GT(h, 8);
    dll_dis_str(1, 3, -2, u"Wg", 0, 253, 255, code);
    const std::set<std::pair<int, int>> ink = pixelsOf(d, black, 64, 32);
    ASSERT_FALSE(ink.empty());
    for (const auto& [x, y] : ink) {
        EXPECT_TRUE(x >= 3 && x < 3 + w && y >= 2 && y < 2 + h) << x << "," << y;
    }
    // An opaque background fills the whole box.
    dll_dis_str(1, 3, -2, u"Wg", 0, 253, 12, code);
    EXPECT_EQ(d.pixel(3, 2), rgb(255, 0, 0));
    EXPECT_EQ(d.pixel(3 + w - 1, 2 + h - 1), rgb(255, 0, 0));
}

TEST_F(DisplayDrawing, WithoutADisplayNothingIsDrawn) {
    dll_dis_str(7, 0, 0, u"x", 0, 253, 254, 1);
    dll_dis_fill(7, 0, 0, 4, 4, 1, 253, 0);
    EXPECT_EQ(pixelsOf(d, black, 64, 32).size(), 0u);
    // The pixels are read before the run is dropped; from here on the test no longer touches d.
    run.reset();
    // Without a run every call does nothing.
    dll_dis_str(1, 0, 0, u"x", 0, 253, 254, 1);
    EXPECT_EQ(get_key_from_queue(1), 0);
}

} // namespace
