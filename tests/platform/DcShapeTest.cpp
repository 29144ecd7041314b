/*
 * Draws lines, outlined and filled shapes, flood fills and inverting figures through a Dc onto
 * bitmaps in memory and checks the pixels that come out. The usual path is a fresh bitmap, a Dc
 * bound to it, then mapping, pen, brush and modes, then the drawing call, after which the bitmap
 * is read directly. Small results are compared with pictures made of strings, where '#' is black,
 * '.' is white and other letters come from a palette given with the call. Larger ones are checked
 * by counts, by bounding box or against a second drawing. The tests share constants and helpers,
 * but no drawing state.
 */
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PixelArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace platform;
using Art = std::vector<std::string>;

namespace {

constexpr Color black = rgb(0, 0, 0);
constexpr Color red = rgb(255, 0, 0);
constexpr Color grey = rgb(128, 128, 128);

// A line paints its start and stops one pixel short of its end, so the direction matters: (0, 1)
// to (4, 1) covers columns 0 to 3, while the way back covers columns 4 to 1. A line that ends
// where it starts paints nothing.
TEST(DcLine, LeavesOutItsLastPixel) {
    // In the shallow case the row for column x is x * 2 / 5 rounded: 0, 0.4, 0.8, 1.2 and 1.6 give
    // rows 0, 0, 1, 1 and 2. Column 5 would be the end point and stays white.
    const struct {
        const char* name;
        Point from;
        Point to;
        Art expected;
    } cases[] = {
        {"right", {0, 1}, {4, 1}, {"......", "####..", "......", "......", "......"}},
        {"left", {4, 1}, {0, 1}, {"......", ".####.", "......", "......", "......"}},
        {"down", {2, 0}, {2, 4}, {"..#...", "..#...", "..#...", "..#...", "......"}},
        {"diagonal", {0, 0}, {4, 4}, {"#.....", ".#....", "..#...", "...#..", "......"}},
        {"diagonal back", {4, 4}, {0, 0}, {"......", ".#....", "..#...", "...#..", "....#."}},
        {"shallow", {0, 0}, {5, 2}, {"##....", "..##..", "....#.", "......", "......"}},
        {"single point", {3, 3}, {3, 3}, {"......", "......", "......", "......", "......"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap = pixelart::whiteBitmap(6, 5);
        Dc dc(bitmap);
        dc.moveTo(c.from.x, c.from.y);
        dc.lineTo(c.to.x, c.to.y);
        EXPECT_EQ(pixelart::rows(bitmap, {0, 0, 6, 5}), c.expected);
        // The position moves to the full end point although that pixel is not painted, so that a
        // following lineTo starts on it and closes the gap.
        EXPECT_EQ(dc.currentPosition(), c.to);
    }
}

// Every segment leaves out its end and the next one starts there, so the joints (4, 0) and (4, 3)
// come out painted once. The segments give 4 + 3 + 3 = 10 pixels, and the end (1, 3) stays white.
TEST(DcLine, PolylineDrawsEachJointOnceAndLeavesOutTheEnd) {
    Bitmap bitmap = pixelart::whiteBitmap(6, 5);
    Dc dc(bitmap);
    dc.setRop2(Rop2::Not); // a pixel drawn twice would turn white again
    const Point points[] = {{0, 0}, {4, 0}, {4, 3}, {1, 3}};
    dc.polyline(points);
    EXPECT_EQ(pixelart::rows(bitmap, {0, 0, 6, 5}), (Art{
                                                        "#####.",
                                                        "....#.",
                                                        "....#.",
                                                        "..###.",
                                                        "......",
                                                    }));
}

// Lines whose ends lie far off the bitmap must still hit the exact pixels they cross. Both ends of
// the first line fit in 32 bits, but their distance of 4,000,000,000 does not, so the course of
// the line has to be worked out in a wider type.
TEST(DcLine, ClippedFarOutsideStaysOnTheLine) {
    Bitmap bitmap = pixelart::whiteBitmap(10, 10);
    Dc dc(bitmap);
    dc.moveTo(-2000000000, 5);
    dc.lineTo(2000000000, 5);
    dc.moveTo(-1000000, -1000000);
    dc.lineTo(1000000, 1000000);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(colorOf(bitmap.pixel(i, 5)), black);
        EXPECT_EQ(colorOf(bitmap.pixel(i, i)), black);
    }
    // Ten pixels of row 5 and ten of the diagonal share (5, 5), which makes 19. The count also
    // shows that nothing beside the two lines was touched.
    EXPECT_EQ(pixelart::countColor(bitmap, {0, 0, 10, 10}, black), 19);
}

// One-pixel pens use fixed run lengths in pixels: 3 on and 3 off for Dot, 18 and 6 for Dash, 9, 6,
// 3, 6 for DashDot and 9, 3, 3, 3, 3, 3 for DashDotDot. The last three repeat after 24 pixels,
// which is why the bitmap is 24 wide and shows one full period.
TEST(DcPen, ScreenStylesDashTheirOwnLengthsAndFillGapsWhenOpaque) {
    const struct {
        PenStyle style;
        BkMode mode;
        const char* expected;
    } cases[] = {
        {PenStyle::Dot, BkMode::Opaque, "###rrr###rrr###rrr###rrr"},
        {PenStyle::Dot, BkMode::Transparent, "###...###...###...###..."},
        {PenStyle::Dash, BkMode::Transparent, "##################......"},
        {PenStyle::DashDot, BkMode::Transparent, "#########......###......"},
        {PenStyle::DashDotDot, BkMode::Transparent, "#########...###...###..."},
    };
    for (const auto& c : cases) {
        Bitmap bitmap = pixelart::whiteBitmap(24, 1);
        Dc dc(bitmap);
        dc.selectPen(Pen{c.style, 1, black, false});
        dc.setBkMode(c.mode);
        // Red reaches the bitmap in the gaps of an opaque pen; in transparent mode the gaps leave
        // the white beneath.
        dc.setBkColor(red);
        dc.moveTo(0, 0);
        // The line runs on to column 30, past the right edge, so the pixel left out at its end
        // does not fall into the compared row.
        dc.lineTo(30, 0);
        EXPECT_EQ(pixelart::rows(bitmap, {0, 0, 24, 1}, {{red, 'r'}})[0], c.expected);
    }
}

// A line that the device cuts keeps the pattern it has where the whole line is drawn.
TEST(DcPen, StyleKeepsItsPlaceWhereTheDeviceCutsTheLine) {
    // The first line starts 13 columns left of the device. If the pattern began afresh at the
    // edge, the long dash would show at column 0 instead of the part that belongs 13 columns
    // further on.
    const struct {
        const char* name;
        Point from;
        Point to;
    } cases[] = {
        {"from the left", {-13, 4}, {30, 6}},
        {"from above, shallow", {-5, -3}, {40, 8}},
        {"steep, leaving at the side", {2, -7}, {30, 40}},
        {"backwards", {35, 9}, {-20, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Moving the viewport origin shifts the same logical line about on the bitmap, so both
        // drawings use identical coordinates and differ in how much of the line fits.
        const auto draw = [&](Bitmap& bitmap, Point origin) {
            Dc dc(bitmap);
            dc.setViewportOrg(origin.x, origin.y);
            dc.selectPen(Pen{PenStyle::DashDotDot, 1, black, false});
            dc.setBkMode(BkMode::Opaque);
            dc.setBkColor(red);
            dc.moveTo(c.from.x, c.from.y);
            dc.lineTo(c.to.x, c.to.y);
        };
        // With the origin at (30, 20) the four lines fit whole on 100 x 70 pixels: (-20, 1) lands
        // on (10, 21) and (30, 40) on (60, 60). The window from (30, 20) to (50, 30) is then the
        // same piece of the plane that the 20 x 10 bitmap shows.
        Bitmap whole = pixelart::whiteBitmap(100, 70);
        draw(whole, {30, 20});
        Bitmap cut = pixelart::whiteBitmap(20, 10);
        draw(cut, {0, 0});
        const pixelart::Palette palette{{red, 'r'}};
        EXPECT_EQ(pixelart::rows(cut, {0, 0, 20, 10}, palette), pixelart::rows(whole, {30, 20, 50, 30}, palette));
    }
}

// The dot pattern is counted on through the corner. Steps 0 to 2 are black on row 0, steps 3 to 5
// are a gap that covers (3, 0), (4, 0) and (4, 1), steps 6 to 8 are black at rows 2 to 4 of column
// 4, and steps 9 and 10 are a gap again. A restart at the corner would blacken (4, 0) instead.
// Width 0 draws one pixel wide here.
TEST(DcPen, StyleRunsOnAlongAPolyline) {
    Bitmap bitmap = pixelart::whiteBitmap(8, 8);
    Dc dc(bitmap);
    dc.selectPen(Pen{PenStyle::Dot, 0, black, false});
    dc.setBkMode(BkMode::Transparent);
    const Point points[] = {{0, 0}, {4, 0}, {4, 7}};
    dc.polyline(points);
    EXPECT_EQ(pixelart::rows(bitmap, {0, 0, 8, 7}), (Art{
                                                        "###.....",
                                                        "........",
                                                        "....#...",
                                                        "....#...",
                                                        "....#...",
                                                        "........",
                                                        "........",
                                                    }));
}

// A style shows on a pen wider than one pixel if the pen's last field, the geometric flag, is set;
// otherwise the line comes out unbroken.
TEST(DcPen, WidePensAreSolidUnlessGeometric) {
    const struct {
        const char* name;
        Pen pen;
        bool gaps;
    } cases[] = {
        {"screen dot, 3 wide", Pen{PenStyle::Dot, 3, black, false}, false},
        {"solid, 3 wide", Pen::solid(black, 3), false},
        {"geometric dash, 3 wide", Pen{PenStyle::Dash, 3, black, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap = pixelart::whiteBitmap(60, 11);
        Dc dc(bitmap);
        dc.setBkMode(BkMode::Transparent);
        dc.selectPen(c.pen);
        dc.moveTo(5, 5);
        dc.lineTo(55, 5);
        // Columns 10 to 49 keep clear of both line ends at 5 and 55, so the shape of the ends
        // cannot pass for a gap. Transparent mode makes a real gap show up as '.'.
        const std::string middle = pixelart::rows(bitmap, {10, 5, 50, 6})[0];
        EXPECT_EQ(middle.find('.') != std::string::npos, c.gaps) << middle;
        // Three rows thick, centred on the line.
        EXPECT_EQ(colorOf(bitmap.pixel(10, 4)), black);
        // Column 10 lies 5 pixels after the start, still inside the first dash, so the thickness
        // can be measured there for the dashed pen too: rows 4 to 6 are black, rows 3 and 7 white.
        EXPECT_EQ(colorOf(bitmap.pixel(10, 6)), black);
        EXPECT_EQ(colorOf(bitmap.pixel(10, 3)), rgb(255, 255, 255));
        EXPECT_EQ(colorOf(bitmap.pixel(10, 7)), rgb(255, 255, 255));
    }
}

// The box (1, 1)-(6, 5) is half open: the outline runs through columns 1 to 5 and rows 1 to 4,
// which leaves 3 x 2 pixels for the brush. No pen is selected, so the one-pixel black outline is
// what a new Dc draws with.
TEST(DcShape, RectangleLeavesOutRightAndBottomEdge) {
    Bitmap bitmap = pixelart::whiteBitmap(8, 7);
    Dc dc(bitmap);
    dc.selectBrush(Brush::solid(grey));
    dc.rectangle(1, 1, 6, 5);
    EXPECT_EQ(pixelart::rows(bitmap, {0, 0, 8, 7}, {{grey, 'g'}}), (Art{
                                                                       "........",
                                                                       ".#####..",
                                                                       ".#ggg#..",
                                                                       ".#ggg#..",
                                                                       ".#####..",
                                                                       "........",
                                                                       "........",
                                                                   }));
    // Without a pen only the inside of the would-be outline is filled: one pixel less again.
    Bitmap filled = pixelart::whiteBitmap(8, 7);
    Dc fillDc(filled);
    // The filled area shrinks to columns 1 to 4 and rows 1 to 3, that is 4 x 3 pixels.
    fillDc.selectPen(Pen::null());
    fillDc.selectBrush(Brush::solid(grey));
    fillDc.rectangle(1, 1, 6, 5);
    EXPECT_EQ(pixelart::rows(filled, {0, 0, 8, 7}, {{grey, 'g'}}), (Art{
                                                                       "........",
                                                                       ".gggg...",
                                                                       ".gggg...",
                                                                       ".gggg...",
                                                                       "........",
                                                                       "........",
                                                                       "........",
                                                                   }));
}

TEST(DcShape, FillRectCoversTheBoxWithoutItsRightAndBottomEdge) {
    Bitmap bitmap = pixelart::whiteBitmap(6, 5);
    Dc dc(bitmap);
    dc.setRop2(Rop2::Not); // fills ignore the raster operation
    // The corners are given right to left and bottom to top and still cover columns 1 to 3 and
    // rows 1 and 2. Had the raster operation applied, the white pixels would have turned black
    // instead of grey.
    dc.fillRect(Rect{4, 3, 1, 1}, Brush::solid(grey));
    EXPECT_EQ(pixelart::rows(bitmap, {0, 0, 6, 5}, {{grey, 'g'}}), (Art{
                                                                       "......",
                                                                       ".ggg..",
                                                                       ".ggg..",
                                                                       "......",
                                                                       "......",
                                                                   }));
}

// Large boxes take another way to the pixels than small ones; both must cover the same pixels in
// the same opaque colour.
TEST(DcShape, FillRectOfAnySizeSetsExactlyTheVisiblePartOfTheBox) {
    // Each case pairs the box passed in with the part of it that should change. The sizes range
    // from 7 x 5 pixels to the whole device so that both ways are taken; an empty Rect stands for
    // a box that misses the device and contains no point.
    const struct {
        const char* name;
        Rect rect;
        Rect covered;
    } cases[] = {
        {"small", {3, 4, 10, 9}, {3, 4, 10, 9}},
        {"large", {10, 5, 190, 95}, {10, 5, 190, 95}},
        {"large, corners swapped", {190, 95, 10, 5}, {10, 5, 190, 95}},
        {"large, over the edges", {-50, -20, 300, 60}, {0, 0, 200, 60}},
        {"whole device", {0, 0, 200, 100}, {0, 0, 200, 100}},
        {"off the device", {-300, 10, -100, 90}, {}},
    };
    constexpr Color colour = rgb(212, 208, 201);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap = Bitmap::create(200, 100).bitmap;
        // The fill treats the bitmap as one run of 200 * 100 pixels without padding between rows.
        // Starting from a value whose top byte is 0 shows whether a fill also writes the alpha
        // byte.
        std::fill(bitmap.data(), bitmap.data() + 200 * 100, 0x00123456u); // clear, not opaque
        Dc dc(bitmap);
        dc.setRop2(Rop2::Not);
        dc.fillRect(c.rect, Brush::solid(colour));
        int wrong = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                // Whole 32-bit values are compared, alpha included, so a right colour with a wrong
                // alpha counts as an error.
                const std::uint32_t expected = c.covered.contains(Point{x, y}) ? pixelOf(colour) : 0x00123456u;
                // Errors are counted over all 20,000 pixels, which gives one failure per case
                // instead of a flood of messages.
                wrong += bitmap.pixel(x, y) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The small ellipse has the box (1, 1)-(8, 6), so its outline has to reach columns 1 and 7 and
// rows 1 and 5.
TEST(DcShape, EllipseTouchesEveryEdgeOfItsBoxSymmetrically) {
    Bitmap bitmap = pixelart::whiteBitmap(9, 7);
    Dc dc(bitmap);
    dc.selectBrush(Brush::solid(grey));
    dc.ellipse(1, 1, 8, 6);
    EXPECT_EQ(pixelart::rows(bitmap, {0, 0, 9, 7}, {{grey, 'g'}}), (Art{
                                                                       ".........",
                                                                       "...###...",
                                                                       ".##ggg##.",
                                                                       ".#ggggg#.",
                                                                       ".##ggg##.",
                                                                       "...###...",
                                                                       ".........",
                                                                   }));
    // Large ellipses keep the symmetry too.
    Bitmap large = pixelart::whiteBitmap(120, 90);
    Dc largeDc(large);
    largeDc.selectBrush(Brush::null());
    // This box covers columns 3 to 115 and rows 4 to 84. Mirroring therefore takes x to 3 + 115 -
    // x = 118 - x and y to 4 + 84 - y = 88 - y, which also sets the loop limits.
    largeDc.ellipse(3, 4, 116, 85);
    for (int y = 0; y <= 88; ++y) {
        for (int x = 0; x <= 118; ++x) {
            ASSERT_EQ(large.pixel(x, y), large.pixel(118 - x, y)) << x << "," << y;
            ASSERT_EQ(large.pixel(x, y), large.pixel(x, 88 - y)) << x << "," << y;
        }
    }
    // The ink box has exclusive right and bottom edges, as the shape's own box does, so the two
    // are equal just when the outline touches all four sides and goes no further.
    EXPECT_EQ(pixelart::inkBox(large), (Rect{3, 4, 116, 85}));
}

// The last two arguments are the full width and height of the corner ellipse, so 6 and 6 round by
// a radius of 3: the outline starts at column 2 in row 0, at column 1 in row 1 and at column 0
// from row 2 on.
TEST(DcShape, RoundRectRoundsItsCorners) {
    Bitmap bitmap = pixelart::whiteBitmap(12, 8);
    Dc dc(bitmap);
    dc.selectBrush(Brush::null());
    dc.roundRect(0, 0, 12, 8, 6, 6);
    EXPECT_EQ(pixelart::rows(bitmap, {0, 0, 12, 8}), (Art{
                                                         "..########..",
                                                         ".#........#.",
                                                         "#..........#",
                                                         "#..........#",
                                                         "#..........#",
                                                         "#..........#",
                                                         ".#........#.",
                                                         "..########..",
                                                     }));
}

// Pixels of the outline of an 11 x 11 circle, by quarter as seen on the screen.
struct Quarters {
    int topRight = 0;
    int topLeft = 0;
    int bottomLeft = 0;
    int bottomRight = 0;
};

// Counts pixels of exactly the given colour, so the same helper serves for a black outline and for
// a grey fill. The bitmap must be at least 11 x 11.
Quarters quarters(const Bitmap& bitmap, Color color) {
    Quarters q;
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 11; ++x) {
            // Column 5 and row 5 run through the middle of the 11 pixels and belong to no quarter,
            // so they are left out; what remains is four squares of 5 x 5.
            if (colorOf(bitmap.pixel(x, y)) != color || x == 5 || y == 5) {
                continue;
            }
            (y < 5 ? (x > 5 ? q.topRight : q.topLeft) : (x > 5 ? q.bottomRight : q.bottomLeft))++;
        }
    }
    return q;
}

TEST(DcShape, ArcsRunCounterClockwiseAsSeenOnTheScreen) {
    // Start and end rays given by a point on each, in screen terms: right, top, left, bottom.
    const struct {
        // Swapping start and end gives the rest of the ellipse: right to top is one quarter, top
        // to right the other three. In the last case (11, 5) and (20, 5) lie in the same direction
        // from the centre, so their distance does not matter and the arc goes all the way round.
        const char* name;
        Point start;
        Point end;
        bool topRight, topLeft, bottomLeft, bottomRight;
    } cases[] = {
        {"right to top", {11, 5}, {5, 0}, true, false, false, false},
        {"top to right", {5, 0}, {11, 5}, false, true, true, true},
        {"left to right", {0, 5}, {11, 5}, false, false, true, true},
        {"same ray: whole ellipse", {11, 5}, {20, 5}, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap screen = pixelart::whiteBitmap(11, 11);
        Dc dc(screen);
        dc.arc(0, 0, 11, 11, c.start.x, c.start.y, c.end.x, c.end.y);
        const Quarters q = quarters(screen, black);
        // The test asks whether a quarter holds outline at all, not how much, so it does not
        // depend on the exact pixels of the curve.
        EXPECT_EQ(q.topRight > 0, c.topRight);
        EXPECT_EQ(q.topLeft > 0, c.topLeft);
        EXPECT_EQ(q.bottomLeft > 0, c.bottomLeft);
        EXPECT_EQ(q.bottomRight > 0, c.bottomRight);

        // The same arc through a mapping whose y axis points up covers the same screen pixels.
        Bitmap yUp = pixelart::whiteBitmap(11, 11);
        Dc upDc(yUp);
        upDc.setMapMode(MapMode::Isotropic);
        upDc.setWindowExt(1, 1);
        upDc.setViewportExt(1, -1);
        // The extents 1 and -1 keep the size and flip y, so logical (x, -y) lands on device (x,
        // y), and negating every y gives the same box and rays. Equal pixels mean that the
        // direction is judged on the screen; judged in logical axes the arc would run the other
        // way.
        upDc.arc(0, 0, 11, -11, c.start.x, -c.start.y, c.end.x, -c.end.y);
        EXPECT_EQ(pixelart::rows(yUp, {0, 0, 11, 11}), pixelart::rows(screen, {0, 0, 11, 11}));
    }
}

// The rays point right and up, so the sector is the top right quarter, and the default black pen
// draws both the arc and the two radii.
TEST(DcShape, PieFillsItsSectorOnly) {
    Bitmap bitmap = pixelart::whiteBitmap(11, 11);
    Dc dc(bitmap);
    dc.selectBrush(Brush::solid(grey));
    dc.pie(0, 0, 11, 11, 11, 5, 5, 0);
    const Quarters fill = quarters(bitmap, grey);
    // Grey inside the quarter is limited to its 5 x 5 pixels less those of the arc; more than 10
    // shows a real fill without fixing the exact curve.
    EXPECT_GT(fill.topRight, 10);
    EXPECT_EQ(fill.topLeft + fill.bottomLeft + fill.bottomRight, 0);
    // Both radii are drawn: the centre row to the right and the centre column upwards.
    EXPECT_EQ(pixelart::rows(bitmap, {5, 5, 11, 6})[0], "######");
    for (int y = 0; y <= 5; ++y) {
        EXPECT_EQ(colorOf(bitmap.pixel(5, y)), black) << y;
    }
}

// The caller gives three points and the figure is closed from the last back to the first, here
// down column 1. Unlike a rectangle, a polygon paints its extreme points: (7, 1) and (1, 5) are
// both black.
TEST(DcShape, PolygonFillsInsideAndOutlinesThroughTheCorners) {
    Bitmap bitmap = pixelart::whiteBitmap(8, 6);
    Dc dc(bitmap);
    dc.selectBrush(Brush::solid(grey));
    const Point triangle[] = {{1, 1}, {7, 1}, {1, 5}};
    dc.polygon(triangle);
    EXPECT_EQ(pixelart::rows(bitmap, {0, 0, 8, 6}, {{grey, 'g'}}), (Art{
                                                                       "........",
                                                                       ".#######",
                                                                       ".#ggg##.",
                                                                       ".#gg#...",
                                                                       ".###....",
                                                                       ".#......",
                                                                   }));
}

// Surface spreads over pixels that have the given colour, Border spreads until it meets the given
// colour. On this picture both must give the same result.
TEST(DcFloodFill, FillsTheConnectedAreaAndStopsAtItsBorder) {
    for (const FloodFillType type : {FloodFillType::Surface, FloodFillType::Border}) {
        Bitmap bitmap = pixelart::whiteBitmap(30, 20);
        Dc dc(bitmap);
        // Without a brush the insides stay white, so the ellipse and the rectangle are closed
        // areas of the same colour as the ground around them.
        dc.selectBrush(Brush::null());
        dc.ellipse(2, 2, 18, 16);
        dc.rectangle(20, 2, 28, 10);
        dc.selectBrush(Brush::solid(red));
        // For Surface the colour has to be that of the pixel at the starting point, so it is read
        // from there; for Border it is the black of the outline.
        const Color seed = type == FloodFillType::Surface ? dc.getPixel(10, 9) : black;
        ASSERT_TRUE(dc.extFloodFill(10, 9, seed, type));
        // The box holds both figures, the ellipse from (2, 2) and the rectangle up to (28, 10). It
        // would grow to the whole bitmap if the fill leaked out.
        const Rect ellipseBox = pixelart::inkBox(bitmap);
        EXPECT_EQ(ellipseBox, (Rect{2, 2, 28, 16}));
        // Inside the ellipse is red, its outline black, everything outside still white.
        EXPECT_EQ(colorOf(bitmap.pixel(10, 3)), red);
        EXPECT_EQ(colorOf(bitmap.pixel(3, 9)), red);
        EXPECT_EQ(colorOf(bitmap.pixel(2, 9)), black);
        // (3, 3) lies within the box of the ellipse but outside its curve, and (24, 6) lies within
        // the closed rectangle, so the fill must reach neither.
        EXPECT_EQ(colorOf(bitmap.pixel(3, 3)), rgb(255, 255, 255));
        EXPECT_EQ(colorOf(bitmap.pixel(24, 6)), rgb(255, 255, 255));
        // Equal counts for the whole bitmap and for the ellipse's box less one pixel on each side
        // mean that no red lies elsewhere.
        EXPECT_EQ(pixelart::countColor(bitmap, {0, 0, 30, 20}, red), pixelart::countColor(bitmap, {3, 3, 17, 15}, red));
    }
}

// A fill that knows visited pixels by their changed colour would not end here, because painting
// white on white changes nothing.
TEST(DcFloodFill, AreaAlreadyOfTheBrushColourEnds) {
    Bitmap bitmap = pixelart::whiteBitmap(10, 10);
    Dc dc(bitmap);
    dc.selectBrush(Brush::solid(rgb(255, 255, 255)));
    EXPECT_TRUE(dc.extFloodFill(5, 5, rgb(255, 255, 255), FloodFillType::Surface));
    // The call fails when the starting pixel does not have the given surface colour, and also, in
    // the next line, when the point lies off the device: column 50 of 10.
    EXPECT_FALSE(dc.extFloodFill(5, 5, red, FloodFillType::Surface));
    EXPECT_FALSE(dc.extFloodFill(50, 5, rgb(255, 255, 255), FloodFillType::Surface));
}

Bitmap colourful(int width, int height) {
    Bitmap bitmap = Bitmap::create(width, height).bitmap;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The products may outgrow their byte and spill into the next one up, which does no
            // harm: alpha is already 0xFF and the bits are joined by OR. At x = 7 red is 259, or
            // 0x103, and its extra bit falls into alpha. The tests need varied, repeatable and
            // opaque pixels, not particular colours.
            bitmap.setPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>((x * 37) << 16 | (y * 53) << 8 | (x * y)));
        }
    }
    return bitmap;
}

// Coordinates far beyond the device, as a damaged model or a far scroll gives them: the part of a
// shape that reaches the device is drawn as that of a smaller shape of the same course, and a
// shape that does not reach it leaves every pixel alone.
TEST(DcShape, FarOutShapesDrawOnlyWhatReachesTheDevice) {
    const struct {
        const char* name;
        // All four shapes take a box, so one signature serves them. The pie uses the same point
        // for both rays and so goes all the way round; t and b are halved before they are added,
        // which keeps the sum within 32 bits.
        std::function<void(Dc&, std::int32_t, std::int32_t, std::int32_t, std::int32_t)> draw;
    } shapes[] = {
        {"rectangle", [](Dc& dc, auto l, auto t, auto r, auto b) { dc.rectangle(l, t, r, b); }},
        {"ellipse", [](Dc& dc, auto l, auto t, auto r, auto b) { dc.ellipse(l, t, r, b); }},
        {"round rectangle", [](Dc& dc, auto l, auto t, auto r, auto b) { dc.roundRect(l, t, r, b, 20, 20); }},
        {"whole pie",
         [](Dc& dc, auto l, auto t, auto r, auto b) { dc.pie(l, t, r, b, r, t / 2 + b / 2, r, t / 2 + b / 2); }},
    };
    // The values are 33,554,432 and 262,144. Both are far beyond the 20 x 14 device, so the
    // visible part of a shape must be the same for either.
    constexpr std::int32_t far = 1 << 25;
    constexpr std::int32_t near = 1 << 18;
    for (const auto& shape : shapes) {
        for (const std::int32_t penWidth : {1, 3}) {
            SCOPED_TRACE(std::string(shape.name) + ", pen " + std::to_string(penWidth));
            const auto drawn = [&](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
                Bitmap bitmap = pixelart::whiteBitmap(20, 14);
                Dc dc(bitmap);
                dc.selectPen(Pen::solid(red, penWidth));
                dc.selectBrush(Brush::solid(grey));
                shape.draw(dc, l, t, r, b);
                return pixelart::rows(bitmap, {0, 0, 20, 14}, {{red, 'R'}, {grey, 'G'}});
            };
            const std::vector<std::string> allGrey(14, std::string(20, 'G'));
            // The outline is about a thousand million pixels away on every side, so the device
            // lies wholly inside the shape and shows the brush alone.
            EXPECT_EQ(drawn(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30), allGrey);
            // At the limits of the type the width is 4,294,967,295, which a signed 32-bit value
            // cannot hold.
            EXPECT_EQ(drawn(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), allGrey);
            const std::vector<std::string> allWhite(14, std::string(20, '.'));
            // A box of 30 x 10 pixels that starts beyond the right edge, and in the next line one
            // beyond the left edge, must not show up through a coordinate that wrapped round.
            EXPECT_EQ(drawn(far, 2, far + 30, 12), allWhite);
            EXPECT_EQ(drawn(-far - 30, 2, -far, 12), allWhite);
            // Rows 2 to 12 cross the device, so here the upper and lower edges are visible and are
            // compared together with the fill.
            EXPECT_EQ(drawn(-far, 2, far, 12), drawn(-near, 2, near, 12));
        }
    }
}

TEST(DcRop, NotInvertsAndDrawingTwiceRestoresEveryPixel) {
    const struct {
        const char* name;
        std::function<void(Dc&)> draw;
    } cases[] = {
        {"focus rectangle, 2-pixel pen", [](Dc& dc) { dc.rectangle(4, 36, 36, 4); }},
        {"one-pixel ellipse", [](Dc& dc) { dc.ellipse(3, 3, 30, 25); }},
        {"dotted polyline",
         [](Dc& dc) {
             dc.selectPen(Pen{PenStyle::Dot, 1, black, false});
             const Point points[] = {{1, 1}, {30, 1}, {30, 30}, {1, 1}};
             dc.polyline(points);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap original = colourful(40, 40);
        // The copy is drawn on while the original stays as it was, so every later check can refer
        // to the pixels before drawing.
        Bitmap bitmap = original;
        Dc dc(bitmap);
        dc.setMapMode(MapMode::Isotropic);
        dc.setWindowExt(100, 100);
        dc.setViewportExt(100, -100);
        // With the origin at (0, 40) and y flipped, device y is 40 - y: the rectangle (4, 36)-(36,
        // 4) covers (4, 4)-(36, 36) on the bitmap.
        dc.setWindowOrg(0, 40);
        dc.setRop2(Rop2::Not);
        // This pen serves the rectangle and the ellipse; the polyline case selects its own dotted
        // pen each time it draws.
        dc.selectPen(Pen::solid(black, 2));
        dc.selectBrush(Brush::null());
        c.draw(dc);
        int changed = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (bitmap.pixel(x, y) != original.pixel(x, y)) {
                    ++changed;
                    // Not flips the 24 colour bits and keeps alpha, so a changed pixel can have
                    // just one value.
                    ASSERT_EQ(bitmap.pixel(x, y), original.pixel(x, y) ^ 0x00FFFFFFu);
                }
            }
        }
        // Without this lower limit a call that draws nothing would pass both pixel checks.
        EXPECT_GT(changed, 40);
        // Inverting twice gives the first value back, provided that the second drawing hits the
        // very same pixels. For the dotted line this means that the pattern starts anew with each
        // polyline.
        c.draw(dc);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                ASSERT_EQ(bitmap.pixel(x, y), original.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

// An inverting pie turns every pixel of its outline and fill once: the pixels that a pie drawn
// with a black pen and a grey brush on white covers, and no other, come out inverted. The two
// radial lines meet at the centre and may run over each other and over the ring; a wide outline
// also runs over the fill.
TEST(DcRop, NotInvertsEachPixelOfAPieOnce) {
    // The order of the two points picks the side: from (40, 22) to (40, 18) the pie is the thin
    // wedge between the rays, while from (40, 18) to (40, 22) it runs the long way round and
    // leaves that wedge out.
    const struct {
        const char* name;
        Point start;
        Point end;
        bool brush;
        std::int32_t penWidth = 1;
    } cases[] = {
        {"quarter", {40, 20}, {20, 0}, false},
        {"quarter with fill", {40, 20}, {20, 0}, true},
        {"narrow sliver", {40, 18}, {40, 22}, false},
        {"narrow sliver with fill", {40, 22}, {40, 18}, true},
        {"three quarters", {20, 40}, {40, 20}, false},
        {"obtuse with fill", {40, 30}, {0, 0}, true},
        {"quarter, 3-pixel pen", {40, 20}, {20, 0}, false, 3},
        {"quarter with fill, 2-pixel pen", {40, 20}, {20, 0}, true, 2},
        {"quarter with fill, 3-pixel pen", {40, 20}, {20, 0}, true, 3},
        {"narrow sliver with fill, 4-pixel pen", {40, 22}, {40, 18}, true, 4},
        {"three quarters with fill, 5-pixel pen", {20, 40}, {40, 20}, true, 5},
        {"obtuse with fill, 3-pixel pen", {40, 30}, {0, 0}, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The box covers columns and rows 2 to 38, 37 of each, so there is a true middle pixel at
        // (20, 20).
        const auto draw = [&](Dc& dc) { dc.pie(2, 2, 39, 39, c.start.x, c.start.y, c.end.x, c.end.y); };
        Bitmap reference = pixelart::whiteBitmap(41, 41);
        {
            Dc dc(reference);
            dc.selectPen(Pen::solid(black, c.penWidth));
            dc.selectBrush(c.brush ? Brush::solid(grey) : Brush::null());
            draw(dc);
        }
        const Bitmap original = colourful(41, 41);
        Bitmap bitmap = original;
        Dc dc(bitmap);
        dc.setRop2(Rop2::Not);
        dc.selectPen(Pen::solid(black, c.penWidth));
        dc.selectBrush(c.brush ? Brush::solid(grey) : Brush::null());
        draw(dc);
        int covered = 0;
        for (int y = 0; y < 41; ++y) {
            for (int x = 0; x < 41; ++x) {
                // Black and grey both differ from the white ground, so any pixel that is not white
                // was covered by the outline or by the fill.
                const bool drawn = colorOf(reference.pixel(x, y)) != rgb(255, 255, 255);
                covered += drawn ? 1 : 0;
                // A pixel inverted twice looks untouched, but the reference says it was covered,
                // so it fails here. A pixel inverted outside the shape fails as well.
                ASSERT_EQ(bitmap.pixel(x, y), drawn ? original.pixel(x, y) ^ 0x00FFFFFFu : original.pixel(x, y))
                    << x << "," << y;
            }
        }
        EXPECT_GT(covered, 40);
        // The centre of the box (2, 2)-(39, 39) is where both lines start.
        EXPECT_EQ(colorOf(reference.pixel(20, 20)), black);
        // Both radii cover this pixel, so inverting it line by line would restore it.
        EXPECT_EQ(bitmap.pixel(20, 20), original.pixel(20, 20) ^ 0x00FFFFFFu);
    }
}

} // namespace
