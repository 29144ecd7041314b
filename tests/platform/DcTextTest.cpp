/*
 * Checks how a Dc picks, measures, places, turns, wraps, clips and redraws text. Glyph shapes
 * depend on the fonts, so most checks compare measurements, ink boxes or two drawings made in
 * different ways instead of fixed pictures. Text measured by textExtent on a Dc supplies the
 * expected sizes for what the same font draws. The last group of tests draws repeatedly on one Dc
 * and compares the result with a fresh one or with a Cairo context, since a Dc keeps laid-out
 * lines between calls.
 */
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/drawing/TextEngine.h"
#include "support/PixelArt.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr Color black = rgb(0, 0, 0);
constexpr Color white = rgb(255, 255, 255);
constexpr Color red = rgb(255, 0, 0);
constexpr Color yellow = rgb(255, 255, 0);

// A negative height gives the size of the em, a positive one the height of the whole cell. The
// escapement counts tenths of a degree, counter-clockwise on the screen, so 900 is a quarter turn.
Font arial(int height, int escapement = 0) {
    Font font;
    font.face = "Arial";
    font.height = height;
    font.escapement = escapement;
    return font;
}

// Makes y point up at a scale of one, so that device y is originY - y: with originY 60, logical 40
// lands on row 20.
void surfaceMapping(Dc& dc, int originY) {
    dc.setMapMode(MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    dc.setViewportExt(100, -100);
    dc.setWindowOrg(0, originY);
}

// The lookup ignores case, and an empty face is decided by the fixed-pitch flag. A face without a
// replacement keeps its own name and gets Liberation Sans as the second choice, separated by a
// comma.
TEST(DcFont, WindowsFacesMapToInstalledFonts) {
    const struct {
        const char* face;
        bool fixedPitch;
        const char* family;
    } cases[] = {
        {"Arial", false, "Liberation Sans"},
        {"arial", false, "Liberation Sans"},
        {"Courier New", false, "Liberation Mono"},
        {"Courier", false, "Liberation Mono"},
        {"Tahoma", false, "Liberation Sans"},
        {"MS Sans Serif", false, "Liberation Sans"},
        {"MS Shell Dlg", false, "Liberation Sans"},
        {"Terminal", false, "DejaVu Sans Mono"},
        {"Fixedsys", false, "DejaVu Sans Mono"},
        {"Symbol", false, "DejaVu Sans"},
        {"", false, "Liberation Sans"},
        {"", true, "Liberation Mono"},
        {"Custom Face", false, "Custom Face,Liberation Sans"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drawing::fontFamilyFor(c.face, c.fixedPitch), c.family) << c.face;
    }
}

TEST(DcFont, ExtentsFollowFaceWeightHeightAndMapping) {
    Bitmap bitmap = pixelart::whiteBitmap(10, 10);
    Dc dc(bitmap);
    Font courier = arial(-12);
    courier.face = "Courier New";
    dc.selectFont(courier);
    // In a fixed-pitch face narrow and wide letters advance alike; the proportional face below
    // must tell them apart.
    EXPECT_EQ(dc.textExtent(std::string_view("iiii")), dc.textExtent(std::string_view("WWWW")));

    dc.selectFont(arial(-12));
    const Size normal = dc.textExtent(std::string_view("Wide text"));
    EXPECT_LT(dc.textExtent(std::string_view("iiii")).cx, dc.textExtent(std::string_view("WWWW")).cx);
    // The cell holds ascent and descent: taller than the 12-pixel em, less than twice it.
    EXPECT_GT(normal.cy, 12);
    EXPECT_LT(normal.cy, 18);
    // A positive height asks for the cell itself.
    Font cell = arial(normal.cy);
    dc.selectFont(cell);
    EXPECT_EQ(dc.textExtent(std::string_view("Wide text")), normal);

    Font bold = arial(-12);
    bold.weight = fontweight::bold;
    dc.selectFont(bold);
    EXPECT_GT(dc.textExtent(std::string_view("Wide text")).cx, normal.cx);

    dc.selectFont(arial(-24));
    // Twice the em should give about twice the cell; the factor 3 / 2 leaves room for rounding to
    // whole pixels.
    EXPECT_GT(dc.textExtent(std::string_view("Wide text")).cy, normal.cy * 3 / 2);

    // Zooming out (a window twice the viewport) draws half as big, measured in the same units.
    dc.selectFont(arial(-24));
    const Size big = dc.textExtent(std::string_view("Wide text"));
    dc.setMapMode(MapMode::Isotropic);
    dc.setWindowExt(200, 200);
    dc.setViewportExt(100, -100);
    // At half scale the font is 12 pixels high on the device and the result is turned back into
    // logical units. One device pixel is now two units, so rounding accounts for the small
    // tolerances.
    const Size zoomed = dc.textExtent(std::string_view("Wide text"));
    EXPECT_NEAR(zoomed.cx, big.cx, 3);
    EXPECT_NEAR(zoomed.cy, big.cy, 2);
}

// INT32_MIN has no positive counterpart in 32 bits, so its size cannot be had by plain negation.
// It must be treated like INT32_MIN + 1, whose size is 2,147,483,647, and the result must still be
// a large font rather than an empty one.
TEST(DcFont, LowestHeightIsAsLargeAsTheHighest) {
    Bitmap bitmap = pixelart::whiteBitmap(10, 10);
    Dc dc(bitmap);
    dc.selectFont(arial(INT32_MIN + 1));
    const Size highest = dc.textExtent(std::string_view("W"));
    dc.selectFont(arial(INT32_MIN));
    EXPECT_EQ(dc.textExtent(std::string_view("W")), highest);
    EXPECT_GT(highest.cy, 1000);
}

TEST(DcFont, NarrowTextIsWindows1252) {
    Bitmap bitmap = pixelart::whiteBitmap(10, 10);
    Dc dc(bitmap);
    dc.selectFont(arial(-20));
    // The three bytes stand for the euro sign, the right guillemet and a with diaeresis. The same
    // text given as UTF-16 must measure alike.
    EXPECT_EQ(dc.textExtent(std::string_view("\x80 \xBB \xE4")),
              dc.textExtent(std::u16string_view(u"\u20AC \u00BB \u00E4")));
    // Em dash and en dash: the code page's, not the control characters of the same bytes.
    EXPECT_EQ(dc.textExtent(std::string_view("\x97\x96")), dc.textExtent(std::u16string_view(u"\u2014\u2013")));
    // This tells the two dashes apart; with the bytes taken the wrong way round the sum in the
    // line above would still be equal.
    EXPECT_GT(dc.textExtent(std::string_view("\x97")).cx, dc.textExtent(std::string_view("\x96")).cx);
}

// The cell runs from the text point by the measured extent, so this ties textOut and textExtent
// together: what is measured is what gets painted.
TEST(DcTextOut, DrawsInTextColourOverAnOpaqueCell) {
    for (const BkMode mode : {BkMode::Opaque, BkMode::Transparent}) {
        Bitmap bitmap = pixelart::whiteBitmap(120, 40);
        Dc dc(bitmap);
        dc.selectFont(arial(-14));
        dc.setTextColor(red);
        dc.setBkColor(yellow);
        dc.setBkMode(mode);
        dc.textOut(10, 5, std::string_view("Hello"));
        const Size extent = dc.textExtent(std::string_view("Hello"));
        const Rect cell{10, 5, 10 + extent.cx, 5 + extent.cy};
        EXPECT_GT(pixelart::countColor(bitmap, cell, red), 20);
        const int background = pixelart::countColor(bitmap, cell, yellow);
        if (mode == BkMode::Opaque) {
            // Red and yellow together fill the cell completely, which leaves no room for blended
            // shades: the glyphs are drawn without smoothing.
            EXPECT_EQ(background + pixelart::countColor(bitmap, cell, red), cell.width() * cell.height());
        } else {
            // In transparent mode the background colour, though set, must not appear.
            EXPECT_EQ(background, 0);
        }
        // Nothing outside the cell; an opaque background fills all of it.
        const Rect ink = pixelart::inkBox(bitmap);
        EXPECT_GE(ink.left, cell.left);
        EXPECT_GE(ink.top, cell.top);
        EXPECT_LE(ink.right, cell.right);
        EXPECT_LE(ink.bottom, cell.bottom);
        if (mode == BkMode::Opaque) {
            EXPECT_EQ(ink, cell);
        }
    }
}

TEST(DcTextOut, AlignmentPlacesTheReferencePoint) {
    // The flags tell on which sides of the point (100, 50) ink is expected. Right-aligned text,
    // for example, lies wholly to the left, while centred text reaches out to both sides.
    const struct {
        std::uint32_t align;
        bool inkLeft, inkRight, inkAbove, inkBelow;
    } cases[] = {
        {textalign::left | textalign::top, false, true, false, true},
        {textalign::right | textalign::top, true, false, false, true},
        {textalign::center | textalign::top, true, true, false, true},
        {textalign::left | textalign::bottom, false, true, true, false},
        {textalign::left | textalign::baseline, false, true, true, true}, // "Hg" reaches below its baseline
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        Bitmap bitmap = pixelart::whiteBitmap(200, 100);
        Dc dc(bitmap);
        dc.selectFont(arial(-20));
        dc.setBkMode(BkMode::Transparent);
        dc.setTextAlign(c.align);
        dc.textOut(100, 50, std::string_view("Hg"));
        const Rect ink = pixelart::inkBox(bitmap);
        EXPECT_EQ(ink.left < 100, c.inkLeft);
        // Right and bottom of the ink box are exclusive, and one more pixel is allowed for a glyph
        // that just touches the reference point.
        EXPECT_EQ(ink.right > 101, c.inkRight);
        EXPECT_EQ(ink.top < 50, c.inkAbove);
        EXPECT_EQ(ink.bottom > 51, c.inkBelow);
    }
}

// Length of the longest run of black pixels in a row or column of the ink.
int longestRun(const Bitmap& bitmap, bool horizontal, int index) {
    int best = 0;
    int run = 0;
    // The index names a row when horizontal is true and a column otherwise, and the scan goes
    // along it over the full width or height.
    const int length = horizontal ? bitmap.width() : bitmap.height();
    for (int i = 0; i < length; ++i) {
        const bool on = colorOf(horizontal ? bitmap.pixel(i, index) : bitmap.pixel(index, i)) == black;
        // A pixel of another colour sets the run back to 0 while the best is kept: "##.###" gives
        // 3.
        run = on ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

TEST(DcTextOut, GlyphsStayUprightWithTheYAxisUpAndTurnWithTheEscapement) {
    // An "L": its stem is the longest column, its foot the longest row. Seen on the screen it
    // must not come out mirrored, whichever way the mapping points y and however it is turned.
    const struct {
        // After a quarter turn the stem lies flat, so the longest row is then the stem and the
        // longest column the foot. Turned counter-clockwise, the stem comes to lie at the bottom
        // and the foot at the right, hence true and false; clockwise gives the opposite. A
        // mirrored letter would swap one of these values.
        const char* name;
        int escapement;
        bool footAtBottom; // longest row below the middle
        bool stemAtLeft;   // longest column left of the middle
        bool wide;         // wider than tall
    } cases[] = {
        {"upright", 0, true, true, false},
        {"turned 90 degrees counter-clockwise", 900, true, false, true},
        {"turned 180 degrees", 1800, false, false, false},
        {"turned 90 degrees clockwise", -900, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap = pixelart::whiteBitmap(100, 100);
        Dc dc(bitmap);
        surfaceMapping(dc, 100);
        dc.selectFont(arial(-40, c.escapement));
        dc.setBkMode(BkMode::Transparent);
        // Device y is 100 - 50, so the text point is the middle of the bitmap and there is room
        // for the letter in all four positions.
        dc.textOut(50, 50, std::string_view("L"));
        const Rect ink = pixelart::inkBox(bitmap);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_EQ(ink.width() > ink.height(), c.wide);
        int footRow = ink.top;
        for (int y = ink.top; y < ink.bottom; ++y) {
            // A later row must be strictly longer to win, so the first of several equal rows is
            // kept. The search for the column below works the same way.
            if (longestRun(bitmap, true, y) > longestRun(bitmap, true, footRow)) {
                footRow = y;
            }
        }
        int stemColumn = ink.left;
        for (int x = ink.left; x < ink.right; ++x) {
            if (longestRun(bitmap, false, x) > longestRun(bitmap, false, stemColumn)) {
                stemColumn = x;
            }
        }
        EXPECT_EQ(footRow > (ink.top + ink.bottom) / 2, c.footAtBottom) << footRow;
        EXPECT_EQ(stemColumn < (ink.left + ink.right) / 2, c.stemAtLeft) << stemColumn;
    }
}

TEST(DcTextOut, UprightTextHangsBelowItsPointWithTheYAxisUp) {
    Bitmap bitmap = pixelart::whiteBitmap(100, 60);
    Dc dc(bitmap);
    surfaceMapping(dc, 60);
    dc.selectFont(arial(-20));
    dc.setBkMode(BkMode::Transparent);
    dc.textOut(10, 40, std::string_view("Text")); // device (10, 20)
    const Rect ink = pixelart::inkBox(bitmap);
    // Top alignment means the top on the screen: the text hangs down from row 20 although logical
    // y grows upwards. The ink must stay within one cell height below that row.
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 20 + dc.textExtent(std::string_view("Text")).cy);
    EXPECT_GE(ink.left, 10);
}

TEST(DcDrawText, AlignsWithinTheRectangle) {
    const struct {
        const char* name;
        std::uint32_t format;
        int centreX; // expected ink centre, within 3 pixels; -1: left edge at the box, -2: right edge
        int centreY;
    } cases[] = {
        {"centred single line", drawtext::center | drawtext::vcenter | drawtext::singleLine, 100, 50},
        {"left top", drawtext::left | drawtext::top, -1, -1},
        {"right bottom single line", drawtext::right | drawtext::bottom | drawtext::singleLine, -2, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap = pixelart::whiteBitmap(200, 100);
        Dc dc(bitmap);
        dc.selectFont(arial(-16));
        // The checks look at ink, not at cells. Capital letters leave some space free above them
        // and the room for descenders below, so the vertical tolerance is 5 pixels where the text
        // sits at an edge.
        dc.setBkMode(BkMode::Transparent);
        Rect box{20, 20, 180, 80};
        dc.drawText(std::string_view("HHHH"), box, c.format);
        const Rect ink = pixelart::inkBox(bitmap);
        ASSERT_FALSE(ink.isEmpty());
        if (c.centreX >= 0) {
            EXPECT_NEAR((ink.left + ink.right) / 2, c.centreX, 3);
            EXPECT_NEAR((ink.top + ink.bottom) / 2, c.centreY, 3);
        } else if (c.centreX == -1) {
            EXPECT_NEAR(ink.left, 20, 3);
            EXPECT_NEAR(ink.top, 20, 5);
        } else {
            EXPECT_NEAR(ink.right, 180, 3);
            EXPECT_NEAR(ink.bottom, 80, 5);
        }
    }
}

// The box is made just wide enough for "three four", so that the expected number of lines follows
// from the font itself and not from fixed pixel widths.
TEST(DcDrawText, BreaksWordsAndLinesAndMeasures) {
    Bitmap bitmap = pixelart::whiteBitmap(300, 200);
    Dc dc(bitmap);
    dc.selectFont(arial(-14));
    const int line = dc.textExtent(std::string_view("x")).cy;
    const std::string_view text = "one two three four five six seven eight";
    const int wordWidth = dc.textExtent(std::string_view("three four")).cx;

    Rect measured{10, 10, 10 + wordWidth + 2, 10};
    // With calcRect the rectangle is both input and output: its width limits the lines, then it is
    // overwritten with the size the text needs. The return value is the height, a whole number of
    // lines.
    const int height = dc.drawText(text, measured, drawtext::wordBreak | drawtext::calcRect);
    EXPECT_GT(height, 2 * line);
    EXPECT_EQ(height % line, 0);
    EXPECT_EQ(measured.bottom - measured.top, height);
    EXPECT_LE(measured.right - measured.left, wordWidth + 2);
    // This has to come before the calls further down, which do draw on the bitmap.
    EXPECT_TRUE(pixelart::inkBox(bitmap).isEmpty()) << "measuring draws nothing";

    Rect single{10, 10, 10 + wordWidth + 2, 200};
    // Without wordBreak the width sets no limit: the text stays on one line and the rectangle
    // grows to hold it.
    EXPECT_EQ(dc.drawText(text, single, drawtext::calcRect), line);
    EXPECT_GT(single.right - single.left, wordWidth + 2);

    Rect lines{10, 10, 300, 200};
    // A carriage return with its line feed counts as one break, as a line feed alone does, so the
    // text has three lines. With singleLine, in the next call, the breaks do not start new lines.
    EXPECT_EQ(dc.drawText(std::string_view("a\r\nb\nc"), lines, drawtext::left), 3 * line);
    EXPECT_EQ(dc.drawText(std::string_view("a\r\nb\nc"), lines, drawtext::singleLine), line);
    // A word longer than the box keeps its line rather than being split.
    Rect narrow{10, 10, 15, 10};
    EXPECT_EQ(dc.drawText(std::string_view("longword"), narrow, drawtext::wordBreak | drawtext::calcRect), line);
}

// Far-off coordinates, as a damaged model or a far scroll gives them, must not wrap round onto the
// device; a huge rectangle places its text as a smaller one around the same middle does.
TEST(DcDrawText, FarOffTextStaysOffAndHugeRectanglesPlaceAsSmallerOnes) {
    // This is 16,777,216. The positions tried below all leave 10 when divided by it, so a
    // coordinate cut down to 24 whole bits, as in Cairo's 24.8 fixed-point numbers, would land at
    // column 10 of the device.
    constexpr std::int32_t far = 1 << 24;
    const auto drawn = [](const std::function<void(Dc&)>& draw) {
        Bitmap bitmap = pixelart::whiteBitmap(60, 30);
        Dc dc(bitmap);
        dc.selectFont(arial(-16));
        dc.setBkMode(BkMode::Transparent);
        draw(dc);
        return pixelart::rows(bitmap, {0, 0, 60, 30});
    };
    const std::vector<std::string> blank(30, std::string(60, '.'));
    for (const std::int32_t x : {far + 10, 4 * far + 10, -4 * far + 10}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(drawn([&](Dc& dc) { dc.textOut(x, 5, std::string_view("WWWW")); }), blank);
        // With noClip the text is not cut off at its box, so clipping alone cannot be the reason
        // why the bitmap stays blank.
        for (const std::uint32_t format : {drawtext::noClip, drawtext::left}) {
            Rect box{x, 5, x + 100, 25};
            EXPECT_EQ(drawn([&](Dc& dc) { dc.drawText(std::string_view("WWWW"), box, format); }), blank);
        }
    }
    const auto centred = [&](std::int32_t half) {
        return drawn([&](Dc& dc) {
            Rect box{-half, -half, half, half};
            // The origin is the middle of the 60 x 30 bitmap, so a box around (0, 0) centres its
            // text there whatever its size.
            dc.setViewportOrg(30, 15);
            dc.drawText(std::string_view("WWWW"), box, drawtext::center | drawtext::vcenter | drawtext::singleLine);
        });
    };
    // The reference itself must show text, or the comparisons that follow would hold for two blank
    // bitmaps.
    EXPECT_NE(centred(1 << 8), blank);
    EXPECT_EQ(centred(1 << 24), centred(1 << 8));
    // Half the box is 1,073,741,760 here, so the full width of 2,147,483,520 just fits in 32 bits;
    // with 1 << 30 it would not.
    EXPECT_EQ(centred((1 << 30) - 64), centred(1 << 8));
}

// Column 40 is the exclusive right edge of the box. The text is much wider, so its ink ends there
// if it is clipped and beyond it if not.
TEST(DcDrawText, ClipsToTheRectangleUnlessTold) {
    for (const bool clip : {true, false}) {
        Bitmap bitmap = pixelart::whiteBitmap(300, 60);
        Dc dc(bitmap);
        dc.selectFont(arial(-16));
        Rect box{10, 10, 40, 40};
        dc.drawText(std::string_view("A text much wider than its box"), box, clip ? 0 : drawtext::noClip);
        EXPECT_EQ(pixelart::inkBox(bitmap).right <= 40, clip);
    }
}

TEST(DcDrawText, AmpersandMarksAMnemonicUnlessNoPrefix) {
    Bitmap bitmap = pixelart::whiteBitmap(200, 60);
    Dc dc(bitmap);
    dc.selectFont(arial(-16));
    // Measures through calcRect, which writes the needed width back into the box, so nothing is
    // drawn on the bitmap that is used further down.
    const auto width = [&](std::string_view text, std::uint32_t format) {
        Rect box{0, 0, 200, 60};
        dc.drawText(text, box, format | drawtext::calcRect);
        return box.right - box.left;
    };
    // A single ampersand takes up no width and a doubled one counts as one character; with
    // noPrefix it is an ordinary letter and makes the text wider.
    EXPECT_EQ(width("&Save", 0), width("Save", 0));
    EXPECT_EQ(width("A&&B", 0), width("A&B", drawtext::noPrefix));
    EXPECT_GT(width("&Save", drawtext::noPrefix), width("Save", 0));

    // The marked letter is underlined: ink appears below the plain text's baseline.
    Rect plainBox{10, 10, 200, 60};
    dc.setBkMode(BkMode::Transparent);
    // "S" has no descender, so any ink lower down in the second bitmap must come from the
    // underline.
    dc.drawText(std::string_view("S"), plainBox, drawtext::noPrefix);
    const int plainBottom = pixelart::inkBox(bitmap).bottom;
    Bitmap marked = pixelart::whiteBitmap(200, 60);
    Dc markedDc(marked);
    markedDc.selectFont(arial(-16));
    markedDc.setBkMode(BkMode::Transparent);
    Rect markedBox{10, 10, 200, 60};
    markedDc.drawText(std::string_view("&S"), markedBox, 0);
    EXPECT_GT(pixelart::inkBox(marked).bottom, plainBottom);
}

TEST(DcDrawText, RectangleWithTheYAxisUpIsLaidOutDownwards) {
    Bitmap bitmap = pixelart::whiteBitmap(200, 100);
    Dc dc(bitmap);
    surfaceMapping(dc, 100);
    dc.selectFont(arial(-14));
    dc.setBkMode(BkMode::Transparent);
    const int line = dc.textExtent(std::string_view("x")).cy;
    Rect box{10, 90, 190, 90 - 3 * line}; // top above bottom
    // The box starts at device row 100 - 90 = 10 and is three lines high. Ink below 10 + 2 * line
    // shows that the third line really is the lowest on the screen.
    EXPECT_EQ(dc.drawText(std::string_view("first\nsecond\nthird"), box, 0), 3 * line);
    const Rect ink = pixelart::inkBox(bitmap);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + 3 * line);
    EXPECT_GT(ink.bottom, 10 + 2 * line);
}

// Turned text in a rectangle turns as text out does, about the rectangle's corner (left, top); the
// lines follow one another across the turned text.
TEST(DcDrawText, TurnsWithTheEscapementAndTheWorldTransform) {
    // An escapement turns the text, while a world transform turns the whole coordinate system
    // about its origin; the last case combines both with y pointing up.
    const struct {
        const char* name;
        int escapement;
        double worldDegrees;
        bool yUp;
    } cases[] = {
        {"escapement 90 degrees", 900, 0.0, false},
        {"escapement -90 degrees", -900, 0.0, false},
        {"escapement 180 degrees with the y axis up", 1800, 0.0, true},
        {"escapement 45 degrees", 450, 0.0, false},
        {"world turned 90 degrees", 0, 90.0, false},
        {"world and escapement", 300, 30.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The contexts that are compared get the same mapping, font and mode from here, so a
        // difference can come from the drawing call alone.
        const auto prepare = [&](Dc& dc) {
            if (c.yUp) {
                surfaceMapping(dc, 200);
            }
            if (c.worldDegrees != 0.0) {
                const double a = c.worldDegrees * std::numbers::pi / 180.0;
                // Advanced mode is switched on first because GDI accepts a world transform in that
                // mode only.
                dc.setGraphicsMode(GraphicsMode::Advanced);
                dc.setWorldTransform(XForm{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0});
            }
            dc.selectFont(arial(-16, c.escapement));
            dc.setBkMode(BkMode::Transparent);
        };
        // The second line's corner, seen from the first: one line height across the text.
        const auto corner = [&](Dc& dc, int lines) {
            // The direction across the lines is turned by the same angle as the text. At 90
            // degrees the sine is 1 and the cosine 0, so the second line starts at (100 + line,
            // 100): the lines follow one another to the right. At -90 degrees they go to the left.
            const double across = (c.escapement / 10.0 + c.worldDegrees) * std::numbers::pi / 180.0;
            const int line = dc.textExtent(std::string_view("Hg")).cy;
            const double down = c.yUp ? -1.0 : 1.0;
            return Point{100 + static_cast<int>(std::lround(lines * line * std::sin(across))),
                         100 + static_cast<int>(std::lround(down * lines * line * std::cos(across)))};
        };
        Bitmap byTextOut = pixelart::whiteBitmap(200, 200);
        Dc textOutDc(byTextOut);
        prepare(textOutDc);
        textOutDc.textOut(100, 100, std::string_view("Hg"));
        Bitmap byDrawText = pixelart::whiteBitmap(200, 200);
        Dc drawTextDc(byDrawText);
        prepare(drawTextDc);
        // With y pointing up the bottom lies below the top at 20 instead of 180, so the box has
        // the same size either way.
        Rect box{100, 100, 180, c.yUp ? 20 : 180};
        drawTextDc.drawText(std::string_view("Hg"), box, drawtext::left);
        EXPECT_EQ(pixelart::rows(byDrawText, {0, 0, 200, 200}), pixelart::rows(byTextOut, {0, 0, 200, 200}));

        // The comparison of two lines goes on for escapements of whole quarter turns without a
        // world transform. There the corner falls on whole units; at 45 degrees it would have to
        // be rounded and the pixels could shift.
        if (c.worldDegrees != 0.0 || c.escapement % 900 != 0) {
            continue;
        }
        const Point second = corner(textOutDc, 1);
        // The second line is added to the bitmap that has just been compared with a single line,
        // so that comparison has to come first.
        textOutDc.textOut(second.x, second.y, std::string_view("Hg"));
        Bitmap twoLines = pixelart::whiteBitmap(200, 200);
        Dc twoLinesDc(twoLines);
        prepare(twoLinesDc);
        twoLinesDc.drawText(std::string_view("Hg\nHg"), box, drawtext::noClip);
        EXPECT_EQ(pixelart::rows(twoLines, {0, 0, 200, 200}), pixelart::rows(byTextOut, {0, 0, 200, 200}));
    }
}

TEST(DcDrawText, TurnedTextIsClippedToTheTurnedRectangle) {
    Bitmap bitmap = pixelart::whiteBitmap(100, 100);
    Dc dc(bitmap);
    dc.selectFont(arial(-20, 900));
    // The first context serves to measure the full length of the text, from which the box is made
    // too short.
    const Size extent = dc.textExtent(std::string_view("WWWW"));
    for (const bool clip : {true, false}) {
        Bitmap drawn = pixelart::whiteBitmap(100, 100);
        Dc drawnDc(drawn);
        drawnDc.selectFont(arial(-20, 900));
        // Room for half the text along its line, turned upwards from (30, 90).
        Rect box{30, 90, 30 + extent.cx / 2, 90 + extent.cy};
        drawnDc.drawText(std::string_view("WWWW"), box, clip ? drawtext::left : drawtext::noClip);
        const Rect ink = pixelart::inkBox(drawn);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left, 30);
        // After the quarter turn the box's height runs to the right and its width upwards: the
        // text may use columns 30 to 30 + extent.cy and, when clipped, rows 90 - extent.cx / 2 to
        // 90.
        EXPECT_LE(ink.right, 30 + extent.cy);
        EXPECT_LE(ink.bottom, 90);
        // Unclipped text must pass the upper limit, which proves that it was long enough for
        // clipping to matter.
        EXPECT_EQ(ink.top >= 90 - extent.cx / 2, clip) << ink.top;
    }
}

// A context keeps the lines it laid out and draws them again from there; whatever changed since in
// the text, the font or the mapping shows exactly as a context that never drew before draws it.
struct TextDraw {
    std::string text;
    Font font;
    // Becomes the viewport extent against a window of 100, so 150 draws one and a half times as
    // large.
    int zoomPercent = 100;
    std::optional<std::uint32_t> boxFormat; // drawn into a box by these flags; else text out
};

TextDraw textOut(std::string text, Font font, int zoomPercent = 100) {
    return TextDraw{std::move(text), std::move(font), zoomPercent, std::nullopt};
}

TextDraw inBox(std::string text, Font font, std::uint32_t format) {
    return TextDraw{std::move(text), std::move(font), 100, format};
}

// Sets mapping, font and mode anew on each call, so a context that drew something else before
// differs from a fresh one just in what it has kept.
void drawForComparison(Dc& dc, const TextDraw& draw) {
    dc.setMapMode(MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    dc.setViewportExt(draw.zoomPercent, draw.zoomPercent);
    dc.selectFont(draw.font);
    dc.setBkMode(BkMode::Transparent);
    // The format decides the way taken: a set value, even 0, goes through drawText, and an empty
    // one through textOut.
    if (draw.boxFormat) {
        Rect box{5, 5, 150, 40};
        dc.drawText(draw.text, box, *draw.boxFormat);
    } else {
        dc.textOut(5, 5, draw.text);
    }
}

// Walks over the size of a and reads the same positions in b, so b must be at least as large.
int differingPixels(const Bitmap& a, const Bitmap& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// The second draw on the context that drew `before`, and the same draw on a fresh context.
void expectLikeAFreshContext(const std::vector<TextDraw>& before, const TextDraw& draw, const std::string& name) {
    Bitmap used = pixelart::whiteBitmap(240, 80);
    Dc usedDc(used);
    for (const TextDraw& earlier : before) {
        drawForComparison(usedDc, earlier);
    }
    std::fill(used.data(), used.data() + std::size_t{240} * 80, 0xFFFFFFFFu); // the context keeps drawing on it
    drawForComparison(usedDc, draw);
    Bitmap fresh = pixelart::whiteBitmap(240, 80);
    Dc freshDc(fresh);
    drawForComparison(freshDc, draw);
    // Two blank bitmaps would be equal as well, so the fresh drawing must show ink before the
    // comparison means anything.
    ASSERT_FALSE(pixelart::inkBox(fresh).isEmpty()) << name;
    EXPECT_EQ(differingPixels(used, fresh), 0) << name;
}

// Most pairs change one property between the draws. If a kept line were found again without regard
// to that property, the second draw would repeat the first picture: the underline would be
// missing, for example, or the old size would be shown.
TEST(DcTextReuse, RedrawAfterAChangeMatchesAFreshContext) {
    Font courier = arial(-14);
    courier.face = "Courier New";
    Font bold = arial(-14);
    bold.weight = fontweight::bold;
    Font italic = arial(-14);
    italic.italic = true;
    Font underlined = arial(-14);
    underlined.underline = true;
    const struct {
        const char* name;
        TextDraw first;
        TextDraw second;
    } cases[] = {
        {"same text and font", textOut("Sensor 1: 4.5", arial(-14)), textOut("Sensor 1: 4.5", arial(-14))},
        {"other text", textOut("Sensor 1: 4.5", arial(-14)), textOut("Sensor 1: 4.6", arial(-14))},
        {"other face", textOut("Sensor 1", arial(-14)), textOut("Sensor 1", courier)},
        {"other size", textOut("Sensor 1", arial(-14)), textOut("Sensor 1", arial(-18))},
        {"bold", textOut("Sensor 1", arial(-14)), textOut("Sensor 1", bold)},
        {"italic", textOut("Sensor 1", arial(-14)), textOut("Sensor 1", italic)},
        {"underlined", textOut("Sensor 1", arial(-14)), textOut("Sensor 1", underlined)},
        {"no longer underlined", textOut("Sensor 1", underlined), textOut("Sensor 1", arial(-14))},
        {"zoomed", textOut("Sensor 1", arial(-14)), textOut("Sensor 1", arial(-14), 150)},
        {"cell height", textOut("Sensor 1", arial(-14)), textOut("Sensor 1", arial(14))},
        {"mnemonic", inBox("&Save", arial(-14), drawtext::noPrefix), inBox("&Save", arial(-14), 0u)},
        {"no mnemonic", inBox("&Save", arial(-14), 0u), inBox("&Save", arial(-14), drawtext::noPrefix)},
        {"after turned text", textOut("Sensor 1", arial(-14, 900)), textOut("Sensor 1", arial(-14))},
        {"turned after upright", textOut("Sensor 1", arial(-14)), textOut("Sensor 1", arial(-14, 900))},
        {"in a box after text out", textOut("Sensor 1", arial(-14)), inBox("Sensor 1", arial(-14), drawtext::center)},
    };
    for (const auto& c : cases) {
        expectLikeAFreshContext({c.first}, c.second, c.name);
        // Drawn twice before: the second time came from what the first kept.
        expectLikeAFreshContext({c.first, c.first}, c.second, c.name);
    }
}

TEST(DcTextReuse, MoreLinesThanAreKeptStillDrawAlike) {
    std::vector<TextDraw> many;
    // The loop includes the limit, so it makes one line more than is kept. Each text has its own
    // number, so no two can share an entry.
    for (std::size_t i = 0; i <= drawing::TextEngine::keptLayouts; ++i) {
        many.push_back(textOut("Line " + std::to_string(i), arial(-12)));
    }
    expectLikeAFreshContext(many, many.front(), "the first, let go");
    expectLikeAFreshContext(many, many.back(), "the last, kept");
}

// Lines drawn again into a bitmap come from the pixels kept for them; they must be the pixels that
// Cairo draws for them, which a context on a window always does.
TEST(DcTextReuse, KeptPixelsAreThoseCairoDraws) {
    constexpr int width = 220;
    constexpr int height = 120;
    // The texts cover the cases in which copying kept pixels could go wrong: opaque and
    // transparent ground, text that starts off the device, slanted glyphs, underlines, wrapped
    // lines and a clip box.
    const auto drawTexts = [](Dc& dc) {
        dc.setMapMode(MapMode::Isotropic);
        dc.setWindowExt(100, 100);
        dc.setViewportExt(100, -100);
        dc.setWindowOrg(-3, 110);
        dc.setTextColor(red);
        dc.setBkColor(yellow);
        dc.setBkMode(BkMode::Opaque);
        dc.selectFont(arial(-13));
        dc.textOut(0, 100,
                   std::string_view("Opaque 12.5 \xB0"
                                    "C"));
        // Device x is x + 3, so this text starts at column -17 and its first part has to be
        // skipped.
        dc.textOut(-20, 80, std::string_view("cut by the left edge"));
        dc.textOut(150, 5, std::string_view("cut by the bottom"));
        dc.setBkMode(BkMode::Transparent);
        dc.setTextAlign(textalign::center | textalign::baseline);
        dc.textOut(100, 60, std::string_view("centred on its baseline"));
        // Alignment goes back to the upper left corner, which the texts below rely on, as does the
        // first text of the next round on the same context.
        dc.setTextAlign(textalign::left | textalign::top);
        Font italic = arial(-15);
        italic.italic = true;
        italic.weight = fontweight::bold;
        dc.selectFont(italic);
        dc.textOut(0, 50, std::string_view("fjord jiffy"));
        Font underlined = arial(-12);
        underlined.underline = true;
        dc.selectFont(underlined);
        dc.textOut(120, 50, std::string_view("underlined"));
        dc.selectFont(Font{"Courier New", -11, 0, fontweight::bold});
        Rect box{0, 30, 90, 0};
        dc.drawText(std::string_view("&File and words to wrap"), box, drawtext::wordBreak | drawtext::center);
        Rect small{110, 30, 160, 20};
        dc.drawText(std::string_view("clipped to a small box"), small, drawtext::left);
    };
    Bitmap bitmap = pixelart::whiteBitmap(width, height);
    Dc bitmapDc(bitmap);
    // The first round has nothing to reuse, the later ones find the lines already laid out. The
    // bitmap is cleared before each round, so the comparison sees the last one alone.
    for (int time = 0; time < 3; ++time) {
        std::fill(bitmap.data(), bitmap.data() + std::size_t{width} * height, 0xFFFFFFFFu);
        drawTexts(bitmapDc);
    }

    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(window);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        Dc windowDc(cr, width, height);
        drawTexts(windowDc);
    }
    // Drawing that is still pending must reach the surface's memory before it is read.
    cairo_surface_flush(window);
    const unsigned char* data = cairo_image_surface_get_data(window);
    const int stride = cairo_image_surface_get_stride(window);
    int differences = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // The top byte is left out, so the comparison covers colour alone.
            differences += (row[x] & 0xFFFFFF) != (bitmap.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
        }
    }
    EXPECT_EQ(differences, 0);
    // Shows that a good amount of text was drawn, so that the match is not one of empty pictures.
    EXPECT_GT(pixelart::countColor(bitmap, {0, 0, width, height}, red), 500);
    cairo_destroy(cr);
    cairo_surface_destroy(window);
}

} // namespace
