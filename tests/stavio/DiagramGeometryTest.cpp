/*
 * Checks the helpers for arrow heads, docking borders, numbers and colours, largely with tables of
 * inputs and expected results. The geometry and number tests call plain functions and need no run.
 * The colour tests need one, because numbered colours come from the run's palette. The last test
 * creates its own runs, each after pointing KSML_SYS at a temporary folder.
 */
#include "DiagramFixture.h"

#include "stavio/diagram/DiagramColours.h"
#include "stavio/diagram/DomText.h"
#include "stavio/diagram/Geometry.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

namespace {

using platform::Point;
using platform::Rect;

TEST(DiagramGeometry, ArrowHeadCornersTurnWithTheLineAndRoundHalfUp) {
    struct Case {
        Point from;
        Point to;
        Point left;
        Point right;
    };
    // Corners are rounded by adding one half and truncating. In the last case the unturned left
    // corner is (-1, -7), which becomes (-0.5, -6.5) and then (0, -6).
    const Case cases[] = {
        {{100, 100}, {100, 200}, {94, 188}, {106, 188}}, // down
        {{100, 100}, {200, 100}, {188, 106}, {188, 94}}, // right: 90 degrees
        {{0, 0}, {0, 50}, {-5, 38}, {6, 38}},            // -5.5 truncates toward zero
        {{5, 5}, {5, 5}, {0, -6}, {11, -6}},             // no direction: points down
    };
    for (const Case& c : cases) {
        // The unturned head points down with its tip at the line's end, its corners 12 above and 6
        // to either side. The angle turns them about the tip, so for a line to the right (194, 88)
        // becomes (188, 106).
        const std::int32_t angle = arrowAngle(c.from.x, c.from.y, c.to.x, c.to.y);
        EXPECT_EQ(rotatePoint({c.to.x - 6, c.to.y - 12}, c.to, angle), c.left) << c.to.x << "," << c.to.y;
        EXPECT_EQ(rotatePoint({c.to.x + 6, c.to.y - 12}, c.to, angle), c.right) << c.to.x << "," << c.to.y;
    }
    EXPECT_EQ(arrowAngle(200, 100, 100, 100), -90); // leftwards turns the other way
}

TEST(DiagramGeometry, DockingPointsNameTheBordersFacingEachOther) {
    struct Case {
        Rect a;
        Rect b;
        Point codes;
    };
    // The first code belongs to a and the second to b: 1 is the bottom border, 2 the top, 3 the
    // left, 4 the right, and 0 means none.
    const Case cases[] = {
        {{0, 0, 100, 50}, {200, 0, 300, 50}, {4, 3}},   // side by side: right of a, left of b
        {{0, 0, 100, 50}, {0, 200, 100, 250}, {1, 2}},  // b below a: bottom of a, top of b
        {{0, 0, 100, 100}, {10, 10, 110, 110}, {0, 0}}, // centres inside both
        {{200, 0, 300, 50}, {0, 0, 100, 50}, {3, 4}},   // b left of a
    };
    for (const Case& c : cases) {
        Point pa{-9, -9};
        Point pb{-9, -9};
        EXPECT_EQ(getDockingPts(c.a, c.b, pa, pb), c.codes) << c.b.left << "," << c.b.top;
    }
    // Only the coordinate that the chosen border fixes is checked: x for left and right, y for top
    // and bottom.
    Point pa;
    Point pb;
    getDockingPts({0, 0, 100, 50}, {200, 0, 300, 50}, pa, pb);
    EXPECT_EQ(pa.x, 100);
    EXPECT_EQ(pb.x, 200);
    getDockingPts({0, 0, 100, 50}, {0, 200, 100, 250}, pa, pb);
    EXPECT_EQ(pa.y, 50);
    EXPECT_EQ(pb.y, 200);
}

TEST(DiagramGeometry, ANumberIsItsLeadingDigitsSaturatedAt32Bits) {
    struct Case {
        std::u16string text;
        std::int32_t value;
    };
    // Leading blanks and a sign are accepted, and reading stops at the first other character, so
    // "\t42 1" gives 42. Text without leading digits gives 0.
    const Case cases[] = {
        {u"12px", 12},
        {u"  -7", -7},
        {u"+3", 3},
        {u"px", 0},
        {u"", 0},
        {u"99999999999", 2147483647},
        {u"-99999999999", -2147483647 - 1},
        {u"\t42 1", 42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wideToLong(c.text), c.value) << std::string(c.text.begin(), c.text.end());
    }
    // Empty text passes as all digits, so a caller has to tell it apart itself; as a colour it
    // means the background, not palette entry 0.
    EXPECT_TRUE(isAllDigits(u""));
    EXPECT_TRUE(isAllDigits(u"0249"));
    EXPECT_FALSE(isAllDigits(u"12a"));
    EXPECT_FALSE(isAllDigits(u"-12"));
}

class DiagramColoursTest : public DiagramTest {};

TEST_F(DiagramColoursTest, ColourTextsGiveNamesPaletteEntriesAndTheDiagramsOwnColours) {
    StateMachineDiagram diagram;
    // The two colours differ from each other and from the named ones below, so a mix-up shows.
    diagram.bkColour = 0x123456;
    diagram.globalColour = 0x654321;
    const DiagramPalette& palette = run_.library().palette;
    struct Case {
        std::u16string text;
        platform::Color colour;
    };
    // Red is in the low byte. A number is a palette index up to 249; 250, a signed number and an
    // unknown name all give black.
    const Case cases[] = {
        {u"LRED", 0x0000FF},
        {u"ORANGE", 0x0590FF},
        {u"BGRAY", 0xE0E0E0},
        {u"12", palette[12]},
        {u"249", palette[249]},
        {u"250", 0},
        {u"-12", 0},
        {u"red", 0},
        {u"PURPLE", 0},
        {u"", 0x123456},
        {u"GLOBALBK", 0x123456},
        {u"NON", 0x123456},
        {u"UNKNOWN", 0x123456},
        {u"GLOBAL", 0x654321},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colorFromText(c.text, diagram), c.colour) << std::string(c.text.begin(), c.text.end());
    }
    // The palette shipped with the program.
    EXPECT_EQ(palette[12], 0x0000FFu);
    EXPECT_EQ(palette[15], 0xFFFFFFu);
}

TEST(DiagramColours, ThePaletteComesFromTheToolFolderAndIsBlackWithoutIt) {
    const TempFolder tools;
    std::string file(54, '\0');
    // After 54 header bytes each entry is blue, green, red and a zero byte. Entry 12 is therefore
    // 12, 243, 7, which reads as rgb(7, 243, 12).
    for (int i = 0; i < 256; ++i) {
        file += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(7), '\0'};
    }
    tools.write("256coltab.bmp", file);
    {
        // The variable has to be set before the run is created, so that the run finds this folder
        // for its palette.
        const ScopedVariable toolFolder("KSML_SYS", tools.path().c_str());
        StavioRun run;
        EXPECT_EQ(run.library().palette[12], platform::rgb(7, 243, 12));
        EXPECT_EQ(run.library().palette[255], platform::rgb(7, 0, 255));
    }
    // Entries 0 to 9 are complete; entry 10 is missing and must stay black.
    tools.write("256coltab.bmp", file.substr(0, 54 + 4 * 10)); // short: ten entries
    {
        const ScopedVariable toolFolder("KSML_SYS", tools.path().c_str());
        StavioRun run;
        EXPECT_EQ(run.library().palette[9], platform::rgb(7, 246, 9));
        EXPECT_EQ(run.library().palette[10], 0u);
    }
    const TempFolder empty;
    const ScopedVariable toolFolder("KSML_SYS", empty.path().c_str());
    StavioRun run;
    StateMachineDiagram diagram;
    // Without the file a numbered colour is black, while a named one still works because it does
    // not come from the palette.
    EXPECT_EQ(colorFromText(u"12", diagram), 0u);
    EXPECT_EQ(colorFromText(u"LBLUE", diagram), 0xFF0000u);
}

} // namespace
