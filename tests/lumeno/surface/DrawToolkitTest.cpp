/*
 * Exercises the helpers that surface objects draw with, from font codes and colour keywords to
 * text, frames and the save-under bitmap. Tests mostly run a table of cases through one call. The
 * drawing ones paint into an in-memory bitmap through a Dc and read pixels back, and several also
 * look at whether the Dc's pen, brush or font is as it was before. Expected text pictures are not
 * stored: the same text is drawn a second time straight through the Dc and the two bitmaps are
 * compared row by row. Fixtures derived from RunTest have a run with a line sink, which shows what
 * the error handler reported.
 */
#include "lumeno/surface/DrawToolkit.h"

#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "lumeno/surface/VisState.h"
#include "pagora/Pagora.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PixelArt.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

using platform::Bitmap;
using platform::Color;
using platform::Dc;
using platform::Point;
using platform::Rect;

// Three different channel values, and unlike the frame colours used below, so that a pixel left
// alone can be told from a drawn one.
constexpr Color background = platform::rgb(0x12, 0x34, 0x56);

// The bitmap stores pixel values, not Color values, so the colour goes through pixelOf before it
// is set.
Bitmap filledBitmap(int width, int height, Color color) {
    Bitmap bitmap = Bitmap::create(width, height).bitmap;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap.setPixel(x, y, platform::pixelOf(color));
        }
    }
    return bitmap;
}

// A view's mapping: one logical unit a pixel, y up, logical (0, height) at the top left pixel.
void viewMapping(Dc& dc, int height) {
    // The window extent is set before the viewport extent, which is the order Windows asks for in
    // isotropic mode.
    dc.setMapMode(platform::MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    // The negative y extent turns the axis. With height 30 and the origin at (0, 30), logical y 20
    // lands on pixel row (20 - 30) * -1 = 10, and logical y 30 on row 0.
    dc.setViewportExt(100, -100);
    dc.setWindowOrg(0, height);
}

// An object that only draws through the toolkit.
class TextObject : public VisObj {};

// --- Font codes ---------------------------------------------------------------------------------

class DrawToolkitFontCode : public RunTest {
protected:
    // The code of a font text and the lines reported for it, in a run of its own (the error
    // handler reports a line once per run).
    uint16_t code(const std::string& fontText, std::vector<std::string>& lines, const std::string& fontAssigns) {
        const CaseRun caseRun(lineSink);
        // Without assignments no display is registered, so such a case runs with no custom font
        // names at all.
        if (!fontAssigns.empty()) {
            EmbDisplay display;
            display.setAttribute("FontAssigns", fontAssigns);
            registerEmbDisplay(display);
        }
        // The pushed context has to appear in the reported line, which the test looks for.
        errHandler().pushContext("SURFACE/TEXT");
        // Drops what the set-up may have reported, so that the lines handed back stem from
        // getFontCode alone.
        lineSink->clear();
        const uint16_t result = getFontCode(fontText);
        // Copied out before the local run ends, because the caller looks at the lines afterwards.
        lines = lineSink->toolLines;
        errHandler().popContext();
        return result;
    }
};

// The expected codes are sums. The face gives the top four bits, bold adds 0x100, italic 0x200,
// underline 0x400, and the size is the low byte: "arial12bi" is 0x4000 + 0x100 + 0x200 + 12 =
// 0x430C. A width and height pair takes one byte each, so "6x8" is 0x0608. A size of 150 still
// fits, while 200 and -3 are reported and leave the bare face code.
TEST_F(DrawToolkitFontCode, RulesOfTheFontText) {
    const std::string unknown = "unknown font (";
    const std::string tooBig = "Font-Size/Spec(";
    struct Case {
        std::string fontText;
        uint16_t code;
        std::string message; // empty: none
        std::string fontAssigns = {};
    };
    // The same text can give different codes depending on the assignments: "myfont12" is 0xA000 +
    // 12 when letter A names it, and unknown when the display's list holds just an empty B. In the
    // clamped case the largest number ends in the byte 0xFF, which becomes the width.
    const Case cases[] = {
        {"VNText12", 12, ""},
        {"VNText6x8", 0x0608, ""},
        {"99999999999x1", 0xFF01, ""}, // the clamped number's low bits
        {"VNText7p", 0x3F07, ""},
        {"uni", 0x7510, ""},
        {"VNTextuni", 0x7510, ""},
        {"arial12bi", 0x430C, ""},
        {"VNTextArial12", 0x400C, ""},
        {"Courier10bu", 0x5000 + 0x100 + 0x400 + 10, ""},
        {"terminal9", 0x6009, ""},
        {"FIXEDSYS14", 0x700E, ""},
        {"tahoma8i", 0x8208, ""},
        {"sansserif150", 0x9000 + 150, ""},
        {"arial200", 0x4000, tooBig + "arial200) too big or negative"},
        {"arial-3", 0x4000, tooBig + "arial-3) too big or negative"},
        // Named somewhere but not at the start: only the style letters count.
        {"my_arial12b", 0x100, ""},
        {"bold", 0, unknown + "bold)"},
        {"VNTextabc", 0, unknown + "VNTextabc)"},
        {"12a", 12, unknown + "12a)"},
        {"+5xyz", 5, ""},
        {"-5xyz", 0, ""},
        {"40000", 0, ""},
        {"", 0, ""},
        // The custom fonts of the newest embedded display, lower case, A to F.
        {"myfont12", 0xA00C, "", "A=MyFont, C=Big"},
        {"VNTextBig8b", 0xC108, "", "A=MyFont, C=Big"},
        {"myfont12", 0, unknown + "myfont12)", "B="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontText);
        std::vector<std::string> lines;
        EXPECT_EQ(code(c.fontText, lines, c.fontAssigns), c.code);
        if (c.message.empty()) {
            EXPECT_TRUE(lines.empty()) << (lines.empty() ? "" : lines.front());
        } else {
            // An assertion that ends the test, since front() below needs a line to exist.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines.front().find("SURFACE/TEXT"), std::string::npos) << lines.front();
            // The line end is part of the search, so nothing may follow the closing words of the
            // message.
            EXPECT_NE(lines.front().find(c.message + "\r\n"), std::string::npos) << lines.front();
        }
    }
}

// A wide text that the code page can hold gets the same code as its narrow form. Characters
// outside the code page turn into question marks, which are neither a size nor a face, so the code
// is 0.
TEST_F(DrawToolkitFontCode, WideFontTextsGoThroughTheCodePage) {
    EXPECT_EQ(getFontCodeW(u"arial12bi"), 0x430C);
    EXPECT_EQ(getFontCodeW(u"\u0136\u0131"), 0); // "??", not the "61" of their low bytes
}

// Besides the code, the call fills in the Windows face name, the size and the style flags. When no
// face is recognised, as in "nothing12b", the size is 0 although the text has digits, and the
// style is still read. Unknown letters such as the x in "arialbx" are passed over.
TEST_F(DrawToolkitFontCode, WindowsFontCodeGivesFaceSizeAndStyle) {
    struct Case {
        std::u16string fontText;
        int32_t code;
        std::string face;
        int32_t size;
        int32_t style;
    };
    const Case cases[] = {
        {u"Courier10bu", 0x5000 + 0x500 + 10, "Courier New", 10, fontstyle::bold | fontstyle::underline},
        {u"vntextTahoma8", 0x8008, "Tahoma", 8, 0},
        {u"sansserif12iu", 0x9000 + 0x600 + 12, "MS Sans Serif", 12, fontstyle::italic | fontstyle::underline},
        {u"nothing12b", 0x100, "", 0, fontstyle::bold},
        {u"arialbx", 0x4100, "Arial", 0, fontstyle::bold},
    };
    for (const Case& c : cases) {
        // Starting values that no case expects, so an output the call leaves untouched fails the
        // comparison.
        std::string face = "stale";
        int32_t size = -1;
        int32_t style = -1;
        EXPECT_EQ(windowsFontCode(c.fontText, face, size, style), c.code);
        EXPECT_EQ(face, c.face);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(style, c.style);
    }
    // Looked at once after the loop, so it covers the unknown face and the unknown letter too:
    // neither is reported.
    EXPECT_TRUE(lineSink->toolLines.empty());
}

// The result has six places, A at index 0 to F at index 5, with an empty string where nothing is
// assigned.
TEST(DrawToolkitCustomFonts, AssignmentsNameTheLettersAToFInLowerCase) {
    struct Case {
        std::string assigns;
        std::vector<std::string> names;
    };
    // The third list shows the parsing rules together: empty parts, a letter beyond F, a small
    // letter and a part without an equals sign are skipped, blanks before the letter are ignored,
    // but a blank at the end of the name is kept. In the last list the later assignment to A wins.
    const Case cases[] = {
        {"A=Arial, C=Courier", {"arial", "", "courier", "", "", ""}},
        {"", {"", "", "", "", "", ""}},
        {",,F=Last,G=none,a=low,  B=Two Words ,X", {"", "two words ", "", "", "", "last"}},
        {"A=first,A=second", {"second", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fontAssignNames(c.assigns), c.names) << c.assigns;
    }
}

// --- Colours ------------------------------------------------------------------------------------

class DrawToolkitColour : public RunTest {};

// A text that is no keyword is read as a number as far as it goes: " 5" gives 5, "12abc" gives 12,
// and "PURPLE" or the small "lblue" give 0. The number is cut to 16 bits first, so 65553 = 0x10011
// becomes 17, and what then lies outside 0 to 255 answers -1. Colour values hold blue in the high
// byte, so LBLUE is 0xFF0000.
TEST_F(DrawToolkitColour, KeywordsNumbersAndTheGlobalColours) {
    // Four different colours are in play in this test, so the result tells whether a global
    // keyword was answered from the settings or from the surface.
    systemSettings().foregroundColor = 0x00112233;
    systemSettings().backgroundColor = 0x00445566;
    Surface withColours(Surface::SURFACE_VIS);
    withColours.foregroundColour = 0x00ABCDEF;
    withColours.backgroundColour = 0x00FEDCBA;
    // Its two colours keep the preset for "not set", so the global keywords have to fall back to
    // the system settings.
    Surface withoutColours(Surface::SURFACE_VIS);
    struct Case {
        Surface* drawn;
        std::string keyword;
        int32_t colour;
    };
    const Case cases[] = {
        {nullptr, "300", -1},
        {nullptr, "17", html_getColor(17)},
        {nullptr, "65553", html_getColor(17)}, // low 16 bits: 17
        {nullptr, "256", -1},
        {nullptr, "32767", -1},
        {nullptr, "-1", -1},
        {nullptr, "255", html_getColor(255)},
        {nullptr, " 5", html_getColor(5)},
        {nullptr, "12abc", html_getColor(12)},
        {nullptr, "", html_getColor(0)},
        {nullptr, "PURPLE", html_getColor(0)},
        {nullptr, "lblue", html_getColor(0)},
        {nullptr, "LBLUE", 0xFF0000},
        {nullptr, "BROWN", 0x007F7F},
        {nullptr, "ORANGE", 0x0590FF},
        {nullptr, "BGRAY", 0xE0E0E0},
        {nullptr, "NON", -1},
        {nullptr, "UNKNOWN", -1},
        {nullptr, "BACKGRND", -1},
        {nullptr, "GLOBAL", 0x00112233},
        {nullptr, "GLOBALBK", 0x00445566},
        {&withoutColours, "GLOBAL", 0x00112233},
        {&withoutColours, "GLOBALBK", 0x00445566},
        {&withColours, "GLOBAL", 0x00ABCDEF},
        {&withColours, "GLOBALBK", 0x00FEDCBA},
    };
    for (const Case& c : cases) {
        testView.state.surface = c.drawn;
        EXPECT_EQ(VisObj::resolveColor(testView.state, c.keyword), c.colour)
            << c.keyword << (c.drawn ? " on a surface" : "");
    }
    // The surfaces are locals of this test, so the view must not be left pointing at one of them.
    testView.state.surface = nullptr;
}

// --- Pens and points ----------------------------------------------------------------------------

class DrawToolkitRotate : public RunTest {};

TEST_F(DrawToolkitRotate, TurnsSixteenBitPointsAndTruncates) {
    struct Case {
        double angle;
        Point in;
        Point out;
    };
    const Case cases[] = {
        {0.0, {12, -7}, {12, -7}},
        {std::numbers::pi / 2, {10, 0}, {0, 10}},
        {std::numbers::pi / 6, {3, 4}, {0, 4}},    // (0.598, 4.96)
        {std::numbers::pi / 6, {-3, -4}, {0, -4}}, // towards zero
        {0.0, {65536 + 10, 70000}, {10, 70000 - 65536}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rotatePoint(c.in, c.angle), c.out) << c.angle << " " << c.in.x << "," << c.in.y;
    }
}

TEST(DrawToolkitPens, NineSolidPensOfWidthOne) {
    // The colours hold blue in the high byte and red in the low one, which is why yellow reads
    // 0x00FFFF and light red 0x0000FF.
    const std::pair<StdPen, Color> pens[] = {
        {StdPen::Black, 0x000000},  {StdPen::White, 0xFFFFFF}, {StdPen::BGray, 0xE0E0E0},
        {StdPen::DGray, 0x7F7F7F},  {StdPen::LGray, 0xC0C0C0}, {StdPen::LBlue, 0xFF0000},
        {StdPen::Yellow, 0x00FFFF}, {StdPen::LRed, 0x0000FF},  {StdPen::Magenta, 0x7F007F},
    };
    for (const auto& [pen, colour] : pens) {
        EXPECT_EQ(standardPen(pen), platform::Pen::solid(colour, 1));
        // Compares addresses, not values: two calls have to hand out the same pen object.
        EXPECT_EQ(&standardPen(pen), &standardPen(pen)) << "shared, not made anew";
    }
}

// --- Drawing set-up -----------------------------------------------------------------------------

TEST(DrawToolkitSetUp, MovesAndZoomsAndPutsBack) {
    struct Case {
        platform::Size extent;
        int32_t zoom;
        platform::Size zoomed;
    };
    const Case cases[] = {
        {{100, 100}, 50, {50, 50}},    {{100, 100}, 100, {100, 100}},
        {{100, 100}, 33, {33, 33}},    {{101, -101}, 50, {50, -50}}, // truncated towards zero
        {{100, 100}, 200, {200, 200}},
    };
    for (const Case& c : cases) {
        Bitmap bitmap = pixelart::whiteBitmap(10, 10);
        Dc dc(bitmap);
        dc.setMapMode(platform::MapMode::Anisotropic);
        dc.setWindowExt(c.extent.cx, c.extent.cy);
        dc.setViewportExt(100, 100);
        dc.setWindowOrg(3, 40);
        TextObject object;
        object.beginDraw(dc, 10, -20, c.zoom);
        // The zoom is a percentage of the window extent, not of the viewport. 101 at 50 percent is
        // 50.5 and becomes 50, and -101 becomes -50.
        EXPECT_EQ(dc.windowExt(), c.zoomed) << c.zoom;
        // The origin moves against the object's position. With x 10 the origin goes from 3 to -7,
        // so the object's own x 0 lies where logical x 10 was before.
        EXPECT_EQ(dc.windowOrg(), (Point{3 - 10, 40 + 20}));
        EXPECT_EQ(dc.viewportExt(), (platform::Size{100, -100}));
        object.endDraw(dc);
        // The extent has to be remembered by beginDraw, as it cannot be worked out again: 50 at 50
        // percent would lead back to 100, not to 101.
        EXPECT_EQ(dc.windowExt(), c.extent);
        EXPECT_EQ(dc.windowOrg(), (Point{3, 40}));
    }
    // A printed page's scale, many of the printer's pixels a unit, stays the page's, with the
    // objects' y axis pointing up, also after each.
    const struct {
        platform::Size viewport;
        platform::Size drawn;
    } pages[] = {{{4488, -4488}, {4488, -4488}}, {{600, 600}, {600, -600}}, {{-250, 250}, {250, -250}}};
    // The amounts of the viewport extent stay and just the signs are settled, x positive and y
    // negative: (-250, 250) becomes (250, -250). A viewport of 600 over a window of 60 keeps its
    // 10 device pixels a unit. Unlike the window's values, the viewport extent is not put back by
    // endDraw.
    for (const auto& page : pages) {
        Bitmap bitmap = pixelart::whiteBitmap(10, 10);
        Dc dc(bitmap);
        dc.setMapMode(platform::MapMode::Anisotropic);
        dc.setWindowExt(60, 60);
        dc.setViewportExt(page.viewport.cx, page.viewport.cy);
        TextObject object;
        object.beginDraw(dc, 10, -10, 100);
        EXPECT_EQ(dc.viewportExt(), page.drawn) << page.viewport.cx;
        object.endDraw(dc);
        EXPECT_EQ(dc.viewportExt(), page.drawn) << page.viewport.cx;
        EXPECT_EQ(dc.windowExt(), (platform::Size{60, 60}));
    }
}

// --- Texts --------------------------------------------------------------------------------------

TEST(DrawToolkitText, FontOfTheTextDrawing) {
    // The weight depends on face and height. Arial is heavy from 20 to 30 and back to 500 at 31,
    // while Courier is still heavy at 31. A face number without a name, here 2, gives an empty
    // face name but still gets a weight.
    struct Case {
        int face;
        int32_t height;
        int16_t rotation;
        std::string faceName;
        int32_t weight;
    };
    const Case cases[] = {
        {VisObj::faceArial, 19, 0, "Arial", 500},
        {VisObj::faceArial, 20, 0, "Arial", 800},
        {VisObj::faceArial, 30, 90, "Arial", 800},
        {VisObj::faceArial, 31, 0, "Arial", 500},
        {VisObj::faceCourier, 31, 0, "Courier New", 800},
        {VisObj::faceCourier, 19, 270, "Courier New", 500},
        {VisObj::faceCourier, 25, 0, "Courier New", 800},
        {2, 25, 0, "", 800},
        {2, 40, 0, "", 500},
    };
    for (const Case& c : cases) {
        TextObject object;
        object.setRotation(c.rotation);
        const platform::Font font = object.textFont(c.face, c.height);
        EXPECT_EQ(font.face, c.faceName);
        // In a Windows font a negative height means the height of the characters, not of the cell.
        EXPECT_EQ(font.height, -c.height);
        EXPECT_EQ(font.weight, c.weight) << c.face << " " << c.height;
        // Escapement counts tenths of a degree anticlockwise, so a rotation of 90 becomes -900, a
        // clockwise turn.
        EXPECT_EQ(font.escapement, c.rotation * -10);
        EXPECT_FALSE(font.italic || font.underline);
    }
}

TEST(DrawToolkitText, ExtentOfTheWholeTextInNarrowAndWide) {
    Bitmap bitmap = pixelart::whiteBitmap(10, 10);
    Dc dc(bitmap);
    TextObject object;
    // U+00E4 is the byte 0xE4 in code page 1252, so the wide text here and the narrow one below
    // spell the same word and must measure the same.
    const platform::Size wide = object.textExtent(dc, std::u16string_view(u"Wide \u00E4"), VisObj::faceArial, 14);
    EXPECT_EQ(object.textExtent(dc, std::string_view("Wide \xE4"), VisObj::faceArial, 14), wide);
    EXPECT_GT(object.textExtent(dc, std::string_view("Wide \xE4"), VisObj::faceArial, 24).cx, wide.cx);
    EXPECT_EQ(dc.font(), platform::Font{}) << "the font is put back";
}

// Draws with the view mapping, (0, 0) at pixel (10, 10), in black on white.
struct TextDrawing {
    // The height of 10 given to viewMapping does not last, since the window origin is replaced
    // right after it. The result is pixel x = x + 10 and pixel row = 10 - y, so text drawn at (0,
    // 0) hangs down from row 10 with a margin to the left and above.
    explicit TextDrawing(int width = 160, int height = 80) : bitmap(pixelart::whiteBitmap(width, height)), dc(bitmap) {
        viewMapping(dc, 10);
        dc.setWindowOrg(-10, 0);
        dc.setViewportOrg(0, 10);
        // Keeps the text's cell from being filled, so that nothing but ink changes pixels.
        dc.setBkMode(platform::BkMode::Transparent);
    }
    std::vector<std::string> rows() const { return pixelart::rows(bitmap, {0, 0, bitmap.width(), bitmap.height()}); }
    // Declared before the Dc, since members are built in this order and the Dc draws into the
    // bitmap.
    Bitmap bitmap;
    Dc dc;
};

TEST(DrawToolkitText, SeveralLinesHangOneUnderTheOther) {
    TextObject object;
    TextDrawing single;
    single.dc.selectFont(object.textFont(VisObj::faceArial, 14));
    const int32_t lineHeight = single.dc.textExtent(std::u16string_view(u"Hg")).cy;
    single.dc.textOut(0, 0, std::u16string_view(u"Hg"));
    TextDrawing twice;
    object.drawText(twice.dc, 0, 0, u"Hg\nHg", VisObj::faceArial, 14, 0);

    const std::vector<std::string> one = single.rows();
    const std::vector<std::string> two = twice.rows();
    const std::vector<std::string> blank(one.size(), std::string(one.front().size(), '.'));
    // If the reference text left no ink, two empty pictures would match and the test would prove
    // nothing.
    ASSERT_NE(one, blank);
    for (std::size_t y = 0; y < two.size(); ++y) {
        // For small y this wraps round to a huge number, but it is used as an index only from row
        // 10 + lineHeight on. With a line height of 16, rows 0 to 25 are those of the single line,
        // rows 26 to 41 repeat rows 10 to 25, and the rest is blank.
        const std::size_t above = y - static_cast<std::size_t>(lineHeight);
        const std::string& expected = y < static_cast<std::size_t>(10 + lineHeight)       ? one[y]
                                      : y < static_cast<std::size_t>(10 + 2 * lineHeight) ? one[above]
                                                                                          : blank[y];
        EXPECT_EQ(two[y], expected) << "row " << y;
    }
    EXPECT_EQ(twice.dc.font(), platform::Font{});
    EXPECT_EQ(twice.dc.pen(), TextDrawing().dc.pen());
}

TEST(DrawToolkitText, OneLineIsRightAlignedToTheAlignmentWidth) {
    TextObject object;
    TextDrawing drawing;
    object.drawText(drawing.dc, 0, 0, u"Text", VisObj::faceArial, 14, 120);
    const Rect ink = pixelart::inkBox(drawing.bitmap);
    // Text drawn from the left would start near pixel 10, so ink that starts beyond 80 has been
    // moved right. The tolerance below allows for the blank edge of the last letter.
    EXPECT_GT(ink.left, 80);
    EXPECT_NEAR(ink.right, 10 + 120, 2);
}

TEST(DrawToolkitText, SeveralLinesAreRightAlignedToTheWidest) {
    TextObject object;
    TextDrawing drawing;
    object.drawText(drawing.dc, 0, 0, u"i\nWWWWWW", VisObj::faceArial, 14, 120);
    const int32_t lineHeight = drawing.dc.textExtent(std::u16string_view(u"x")).cy;
    Bitmap& bitmap = drawing.bitmap;
    // Answers the column after the rightmost ink in the rows, or 0 when they are blank.
    const auto inkRight = [&](int fromRow, int toRow) {
        int right = 0;
        for (int y = fromRow; y < toRow; ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                // The mask takes away the alpha byte, so only the three colour channels decide
                // what counts as ink.
                if ((bitmap.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    right = std::max(right, x + 1);
                }
            }
        }
        return right;
    };
    const int narrowRight = inkRight(10, 10 + lineHeight);
    const int wideRight = inkRight(10 + lineHeight, 10 + 2 * lineHeight);
    // Drawn from the left, the narrow "i" would end a few pixels after column 10. Beyond 40 it
    // must have been pushed towards the end of the wide line.
    EXPECT_GT(narrowRight, 40);
    EXPECT_NEAR(narrowRight, wideRight, 3);
}

TEST(DrawToolkitText, MarkerCharacterDrawsTheRestInSymbol) {
    struct Case {
        std::u16string text;
        std::u16string drawn; // in Symbol at weight 500 at (0, 0)
    };
    const Case cases[] = {
        {u"\u00FFabq", u"abq"},
        {u"\u00FF", u""},
    };
    for (const Case& c : cases) {
        TextObject object;
        TextDrawing drawn;
        // Heavy height and an alignment width: neither applies to symbol texts.
        object.drawText(drawn.dc, 0, 0, c.text, VisObj::faceArial, 24, 100);
        TextDrawing expected;
        platform::Font symbol = object.textFont(VisObj::faceArial, 24);
        symbol.face = "Symbol";
        // At height 24 textFont answers weight 800, so the weight has to be set back to get the
        // picture a symbol text should have.
        symbol.weight = 500;
        expected.dc.selectFont(symbol);
        expected.dc.textOut(0, 0, std::u16string_view(c.drawn));
        EXPECT_EQ(drawn.rows(), expected.rows());
    }
    // Not the text face.
    TextObject object;
    TextDrawing symbol;
    object.drawText(symbol.dc, 0, 0, u"\u00FFabq", VisObj::faceArial, 14, 0);
    TextDrawing arial;
    object.drawText(arial.dc, 0, 0, u"abq", VisObj::faceArial, 14, 0);
    // Text, height and weight are the same in both drawings, so the face is what makes the
    // pictures differ.
    EXPECT_NE(symbol.rows(), arial.rows());
    // The marker is the code page's byte 0xFF; another character with that low byte is text.
    TextDrawing other;
    object.drawText(other.dc, 0, 0, u"\u01FFabq", VisObj::faceArial, 14, 0);
    TextDrawing plain;
    plain.dc.selectFont(object.textFont(VisObj::faceArial, 14));
    plain.dc.textOut(0, 0, std::u16string_view(u"\u01FFabq"));
    EXPECT_EQ(other.rows(), plain.rows());
}

// --- Frames -------------------------------------------------------------------------------------

constexpr Color white = stdcolour::white;
constexpr Color black = stdcolour::black;
constexpr Color bgray = stdcolour::bgray;
constexpr Color dgray = stdcolour::dgray;

// Lines lie up to two pixels outside the left and top edges: the outer top line is at y 18 + 2 =
// 20, the outer left one at x 10 - 2 = 8. Raised and sunken frames are the same lines with light
// and dark exchanged. The etched frame is a dark grey rectangle with a white one shifted one pixel
// right and down, and leaves the outer top and left lines alone. Styles 3 and -1 draw nothing.
TEST(DrawToolkitFrame, EdgesOfRaisedSunkenAndEtchedFrames) {
    // The frame at x 10, y 8, 20 wide and 10 high: l 10, r 30, t 18, b 8.
    struct Probe {
        // In logical coordinates, as getPixel goes through the mapping: y 20 is pixel row 10 of
        // the 30.
        Point at;
        std::string where;
    };
    // The two "end of" points lie one pixel past a line and must stay background. The corner
    // points show which of two meeting lines is on top: in styles 0 and 1 they have the colour of
    // the right and bottom lines.
    const Probe probes[] = {
        {{20, 20}, "top outer"},          {{20, 19}, "top inner"},        {{20, 18}, "top innermost"},
        {{8, 14}, "left outer"},          {{9, 14}, "left inner"},        {{10, 14}, "left innermost"},
        {{31, 14}, "right outer"},        {{30, 14}, "right inner"},      {{20, 8}, "bottom inner"},
        {{20, 7}, "bottom outer"},        {{20, 13}, "inside"},           {{32, 20}, "end of the top line"},
        {{8, 6}, "end of the left line"}, {{31, 20}, "top right corner"}, {{8, 7}, "bottom left corner"},
    };
    struct Case {
        int style;
        std::vector<Color> colours; // one per probe
    };
    const Color bg = background;
    const Case cases[] = {
        {0, {white, bgray, bg, white, bgray, bg, black, dgray, dgray, black, bg, bg, bg, black, black}},
        {1, {black, dgray, bg, black, dgray, bg, white, bgray, bgray, white, bg, bg, bg, white, white}},
        {2, {bg, dgray, white, bg, dgray, white, white, dgray, dgray, white, bg, bg, bg, bg, bg}},
        {3, {bg, bg, bg, bg, bg, bg, bg, bg, bg, bg, bg, bg, bg, bg, bg}},
        {-1, {bg, bg, bg, bg, bg, bg, bg, bg, bg, bg, bg, bg, bg, bg, bg}},
    };
    for (const Case& c : cases) {
        Bitmap bitmap = filledBitmap(40, 30, background);
        Dc dc(bitmap);
        viewMapping(dc, 30);
        // An unusual colour and width, so a pen that was exchanged and not put back cannot pass
        // for this one.
        const platform::Pen pen = platform::Pen::solid(platform::rgb(1, 2, 3), 3);
        dc.selectPen(pen);
        draw3DFrame(dc, 10, 8, 20, 10, c.style);
        EXPECT_EQ(dc.pen(), pen) << "the pen is put back";
        for (std::size_t i = 0; i < std::size(probes); ++i) {
            EXPECT_EQ(dc.getPixel(probes[i].at.x, probes[i].at.y), c.colours[i])
                << "style " << c.style << ", " << probes[i].where;
        }
    }
}

// With the y axis up, the pies' directions put the light half of each ring towards the lower left
// and the dark half towards the upper right; the middle is white.
TEST(DrawToolkitFrame, RadioCircle) {
    for (const int style : {0, 1, 2}) {
        Bitmap bitmap = filledBitmap(30, 30, background);
        Dc dc(bitmap);
        viewMapping(dc, 30);
        const platform::Brush brush = platform::Brush::solid(platform::rgb(9, 9, 9));
        const platform::Pen pen = platform::Pen::solid(platform::rgb(1, 2, 3), 3);
        dc.selectBrush(brush);
        dc.selectPen(pen);
        draw3DCircle(dc, 15, 15, 10, 10, style);
        EXPECT_EQ(dc.brush(), brush);
        EXPECT_EQ(dc.pen(), pen);
        if (style == 2) {
            // 900 is the whole bitmap of 30 by 30, so style 2 must draw nothing.
            EXPECT_EQ(pixelart::countColor(bitmap, {0, 0, 30, 30}, background), 900);
            continue;
        }
        struct Probe {
            Point at;
            Color colour;
            const char* where;
        };
        // With centre 15 and radius 10 the box runs from 5 to 25 in device pixels with the far
        // edge left out. So the outer ring is met at x 5 and 24, and, with y turned, at y 25 and
        // 6. The inner ring is one pixel further in.
        const Probe probes[] = {
            {{15, 15}, white, "centre"},
            {{5, 15}, white, "outer ring, left"},
            {{15, 6}, white, "outer ring, bottom"},
            {{24, 15}, dgray, "outer ring, right"},
            {{15, 25}, dgray, "outer ring, top"},
            {{6, 15}, stdcolour::lgray, "inner ring, left"},
            {{15, 7}, stdcolour::lgray, "inner ring, bottom"},
            {{23, 15}, black, "inner ring, right"},
            {{15, 24}, black, "inner ring, top"},
            {{2, 2}, background, "outside"},
        };
        for (const Probe& probe : probes) {
            EXPECT_EQ(dc.getPixel(probe.at.x, probe.at.y), probe.colour) << "style " << style << ", " << probe.where;
        }
    }
}

// --- Save-under bitmap --------------------------------------------------------------------------

Bitmap patterned(int width, int height) {
    Bitmap bitmap = Bitmap::create(width, height).bitmap;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The low byte holds the column and the part above it grows by 13 a row, so no two
            // pixels are alike and pixels put back one place off are noticed.
            bitmap.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 7 + y * 13) << 8 | static_cast<uint32_t>(x));
        }
    }
    return bitmap;
}

TEST(DrawToolkitSaveUnder, PutsBackThePixelsOfTheRectangle) {
    struct Case {
        const char* name;
        int32_t zoom;
        Rect rect; // logical, y up
    };
    const Case cases[] = {
        {"inside", 100, {5, 30, 25, 10}},
        {"zoomed out", 50, {5, 30, 25, 10}},
        {"reaching over the edge", 100, {-5, 50, 15, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap = patterned(40, 40);
        const Bitmap original = bitmap;
        Dc dc(bitmap);
        viewMapping(dc, 40);
        TextObject object;
        object.beginDraw(dc, 3, 2, c.zoom);
        SaveUnderBitmap saved;
        EXPECT_FALSE(saved.holds());
        // Restoring with nothing kept must leave the bitmap as it is.
        saved.restore(dc);
        EXPECT_EQ(pixelart::rows(bitmap, {0, 0, 40, 40}), pixelart::rows(original, {0, 0, 40, 40}));

        saved.save(dc, c.rect);
        EXPECT_TRUE(saved.holds());
        // Wipes the whole bitmap, so whatever shows the pattern afterwards was brought back by
        // restore.
        dc.fillRect({-100, 100, 100, -100}, platform::Brush::solid(white));
        saved.restore(dc);
        object.endDraw(dc);

        // The rectangle's pixels are back; everything else stays white.
        Dc probe(bitmap);
        viewMapping(probe, 40);
        object.beginDraw(probe, 3, 2, c.zoom);
        // The same mapping is set up again to turn the logical rectangle into pixels, cut to the
        // bitmap. In the first case the origin is (-3, 38), so left 5 becomes 8 and top 30 becomes
        // 8, with right and bottom at 28. In the last, left and top fall at -2 and -12 and are cut
        // to 0.
        const Rect device{std::max(0, probe.lpToDp({c.rect.left, c.rect.top}).x),
                          std::max(0, probe.lpToDp({c.rect.left, c.rect.top}).y),
                          std::min(40, probe.lpToDp({c.rect.right, c.rect.bottom}).x),
                          std::min(40, probe.lpToDp({c.rect.right, c.rect.bottom}).y)};
        // With an empty rectangle the loop would merely look for white and miss a restore that
        // does nothing.
        ASSERT_FALSE(device.isEmpty());
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const uint32_t want = device.contains({x, y}) ? original.pixel(x, y) : 0xFFFFFFFF;
                ASSERT_EQ(bitmap.pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(DrawToolkitSaveUnder, SavingAgainReplacesWhatWasKept) {
    Bitmap bitmap = pixelart::whiteBitmap(20, 20);
    Dc dc(bitmap);
    viewMapping(dc, 20);
    SaveUnderBitmap saved;
    // The first save keeps the upper left quarter while it is white, the second the lower right
    // one while it is black. After the last fill, the 10 * 10 = 100 black pixels must lie in the
    // lower right. Were the first rectangle still used, they would turn up elsewhere or not at
    // all.
    saved.save(dc, {0, 20, 10, 10});
    dc.fillRect({0, 20, 20, 0}, platform::Brush::solid(black));
    saved.save(dc, {10, 10, 20, 0});
    dc.fillRect({0, 20, 20, 0}, platform::Brush::solid(white));
    saved.restore(dc);
    EXPECT_EQ(pixelart::countColor(bitmap, {10, 10, 20, 20}, black), 100);
    EXPECT_EQ(pixelart::countColor(bitmap, {0, 0, 20, 20}, black), 100);
}

} // namespace
