/*
 * Checks how a device context turns logical coordinates into device pixels and back, and how it
 * saves and restores its state. A point passes through the world transform, if there is one, then
 * has the window origin subtracted, is scaled by viewport extent over window extent, and has the
 * viewport origin added. The tests compare converted points with numbers worked out by hand, or
 * draw and look at which pixels were hit.
 */
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PixelArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform;

namespace {

// The mapping of a surface view: one unit one pixel, y up, the origin moved by the scroll offsets.
void surfaceMapping(Dc& dc, int horizontalScroll, int verticalScroll) {
    // The mode comes first because extents set in text mode are ignored.
    dc.setMapMode(MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    dc.setViewportExt(100, -100);
    // The vertical offset is negated because y points up: scrolled down by 10, the device's top
    // row shows logical y -10.
    dc.setWindowOrg(horizontalScroll, -verticalScroll);
}

TEST(DcMapping, IsotropicYUpWithScrolledOriginPlacesPixels) {
    Bitmap bitmap = pixelart::whiteBitmap(40, 40);
    Dc dc(bitmap);
    surfaceMapping(dc, 5, 10);
    // For (25, -30) with the origin at (5, -10): x is 25 - 5 = 20, and y is (-30 + 10) * -1 = 20.
    // The last row shows that points off the device are converted too and not clipped.
    const struct {
        Point logical;
        Point device;
    } cases[] = {
        {{5, -10}, {0, 0}}, {{6, -10}, {1, 0}}, {{5, -11}, {0, 1}}, {{25, -30}, {20, 20}}, {{0, 0}, {-5, -10}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dc.lpToDp(c.logical), c.device);
        EXPECT_EQ(dc.dpToLp(c.device), c.logical);
    }
    dc.setPixel(25, -30, rgb(0, 0, 0));
    // Reads the pixel from the bitmap at its device position and then through the mapping, so a
    // mistake shared by setPixel and getPixel would show.
    EXPECT_EQ(colorOf(bitmap.pixel(20, 20)), rgb(0, 0, 0));
    EXPECT_EQ(dc.getPixel(25, -30), rgb(0, 0, 0));
    // A box with y up: the larger y is its top; the device's right and bottom edge stay out.
    dc.selectPen(Pen::null());
    dc.selectBrush(Brush::solid(rgb(0, 0, 0)));
    Bitmap box = pixelart::whiteBitmap(8, 8);
    Dc boxDc(box);
    surfaceMapping(boxDc, 0, 0);
    // Top -1 is device row 1 and bottom -3 is device row 3, which stays out; rows 1 and 2 are
    // filled, in columns 1 to 3.
    boxDc.fillRect(Rect{1, -1, 4, -3}, Brush::solid(rgb(0, 0, 0)));
    EXPECT_EQ(pixelart::rows(box, {0, 0, 5, 4}), (std::vector<std::string>{
                                                     ".....",
                                                     ".###.",
                                                     ".###.",
                                                     ".....",
                                                 }));
}

TEST(DcMapping, IsotropicKeepsBothAxesAtOneScale) {
    Bitmap bitmap = pixelart::whiteBitmap(10, 10);
    Dc dc(bitmap);
    dc.setMapMode(MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    dc.setViewportExt(200, -100);
    // The requested scales are 2 across and 1 down. The smaller one wins for both axes and each
    // keeps its sign, so 200 shrinks to 100; below, 300 shrinks to 50 in the same way.
    EXPECT_EQ(dc.viewportExt(), (Size{100, -100}));
    dc.setViewportExt(50, -300);
    EXPECT_EQ(dc.viewportExt(), (Size{50, -50}));

    dc.setMapMode(MapMode::Anisotropic);
    dc.setViewportExt(200, -100);
    // Here each axis keeps its own scale: 10 * 200 / 100 is 20 and 10 * -100 / 100 is -10.
    EXPECT_EQ(dc.lpToDp(Point{10, 10}), (Point{20, -10}));

    // Switching back to text mode drops the extents; setting them there is ignored.
    dc.setMapMode(MapMode::Text);
    dc.setWindowExt(3, 3);
    EXPECT_EQ(dc.windowExt(), (Size{1, 1}));
    EXPECT_EQ(dc.lpToDp(Point{7, 8}), (Point{7, 8}));
}

TEST(DcMapping, ZoomedWindowExtentScalesAndRounds) {
    Bitmap bitmap = pixelart::whiteBitmap(10, 10);
    Dc dc(bitmap);
    dc.setMapMode(MapMode::Isotropic);
    dc.setWindowExt(200, 200);
    dc.setViewportExt(100, -100);
    EXPECT_EQ(dc.lpToDp(Point{10, 10}), (Point{5, -5}));
    // 3 * 100 / 200 is 1.5 and becomes 2, while -1.5 becomes -1. Rounding away from zero would
    // give -2, and pixels on either side of the origin would be spaced unevenly.
    EXPECT_EQ(dc.lpToDp(Point{3, 3}), (Point{2, -1})); // halves round up
}

TEST(DcMapping, ClipBoxIsTheDeviceInLogicalUnits) {
    Bitmap bitmap = pixelart::whiteBitmap(30, 20);
    Dc dc(bitmap);
    EXPECT_EQ(dc.clipBox(), (Rect{0, 0, 30, 20}));
    surfaceMapping(dc, 4, 6);
    // The device's corners (0, 0) and (30, 20) converted back. With y up the bottom, -26, is
    // smaller than the top, -6, so code using this box must not expect top < bottom.
    EXPECT_EQ(dc.clipBox(), (Rect{4, -6, 34, -26}));
}

TEST(DcMapping, WorldTransformTurnsOnlyInAdvancedMode) {
    Bitmap bitmap = pixelart::whiteBitmap(20, 20);
    Dc dc(bitmap);
    const double a = std::numbers::pi / 2;
    const XForm quarterTurn{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
    EXPECT_FALSE(dc.setWorldTransform(quarterTurn));
    dc.setGraphicsMode(GraphicsMode::Advanced);
    // This matrix sends each point to y = 0 and so has no inverse, without which device points
    // could not be converted back.
    EXPECT_FALSE(dc.setWorldTransform(XForm{1, 0, 0, 0, 0, 0})) << "flat";
    EXPECT_FALSE(dc.setWorldTransform(XForm{1, 0, 0, 1, std::nan(""), 0})) << "not a number";
    ASSERT_TRUE(dc.setWorldTransform(quarterTurn));
    dc.setViewportOrg(10, 10);
    // The turn sends (4, 0) to (0, 4), and the viewport origin then adds 10 to each. The computed
    // cosine of a quarter turn is not exactly zero, so the exact result also depends on rounding.
    EXPECT_EQ(dc.lpToDp(Point{4, 0}), (Point{10, 14}));
    EXPECT_EQ(dc.lpToDp(Point{0, 4}), (Point{6, 10}));
    // The mode stays advanced until the transform is the identity again.
    dc.setGraphicsMode(GraphicsMode::Compatible);
    EXPECT_EQ(dc.graphicsMode(), GraphicsMode::Advanced);
    // A default XForm is the identity, which lifts the hold on the advanced mode.
    dc.setWorldTransform(XForm{});
    dc.setGraphicsMode(GraphicsMode::Compatible);
    EXPECT_EQ(dc.graphicsMode(), GraphicsMode::Compatible);
}

TEST(DcMapping, TurnedBoxesArePolygons) {
    Bitmap bitmap = pixelart::whiteBitmap(20, 20);
    Dc dc(bitmap);
    dc.setGraphicsMode(GraphicsMode::Advanced);
    const double a = std::numbers::pi / 2;
    dc.setWorldTransform(XForm{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0});
    dc.setViewportOrg(10, 10);
    dc.fillRect(Rect{0, 0, 4, 2}, Brush::solid(rgb(0, 0, 0)));
    // x' = -y, y' = x: the 4 x 2 box stands upright to the left of the origin.
    EXPECT_EQ(pixelart::countColor(bitmap, {0, 0, 20, 20}, rgb(0, 0, 0)), 8);
    EXPECT_EQ(pixelart::rows(bitmap, {7, 9, 11, 15}), (std::vector<std::string>{
                                                          "....",
                                                          ".##.",
                                                          ".##.",
                                                          ".##.",
                                                          ".##.",
                                                          "....",
                                                      }));
}

TEST(DcMapping, TurnedRoundRectTakesTheLowestCornerSizeAsTheHighest) {
    // Draws a box turned by 30 degrees, with the given corner size, on a fresh bitmap; the shift
    // by (15, 5) keeps all of it on the device.
    const auto drawn = [](std::int32_t corner) {
        Bitmap bitmap = pixelart::whiteBitmap(30, 30);
        Dc dc(bitmap);
        dc.setGraphicsMode(GraphicsMode::Advanced);
        const double a = std::numbers::pi / 6;
        dc.setWorldTransform(XForm{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 15, 5});
        dc.selectBrush(Brush::solid(rgb(0, 0, 0)));
        dc.roundRect(0, 0, 12, 16, corner, corner);
        return pixelart::rows(bitmap, {0, 0, 30, 30});
    };
    // The magnitude of INT32_MIN does not fit in 32 bits, so simply negating it would overflow; it
    // must give the same corners as the largest size.
    EXPECT_EQ(drawn(INT32_MIN), drawn(INT32_MAX));
    // Shows that the corner size has an effect at all; otherwise the equality above would prove
    // nothing.
    EXPECT_NE(drawn(INT32_MAX), drawn(0));
}

TEST(DcMapping, SaveAndRestoreTheWholeState) {
    Bitmap bitmap = pixelart::whiteBitmap(10, 10);
    Dc dc(bitmap);
    dc.selectPen(Pen::solid(rgb(1, 2, 3), 2));
    const int level = dc.saveDc();
    EXPECT_EQ(level, 1);
    surfaceMapping(dc, 3, 4);
    dc.selectPen(Pen::null());
    dc.selectBrush(Brush::null());
    dc.setTextColor(rgb(9, 9, 9));
    dc.setBkMode(BkMode::Transparent);
    dc.setRop2(Rop2::Not);
    dc.moveTo(5, 5);
    EXPECT_EQ(dc.saveDc(), 2);
    // Changed after the second save, so the next restore has just this to undo.
    dc.setWindowOrg(50, 50);
    // A negative number counts back from the newest save, a positive one names a level as saveDc
    // returned it. This returns to the state of the second save, where the origin was still (3,
    // -4).
    EXPECT_TRUE(dc.restoreDc(-1));
    EXPECT_EQ(dc.windowOrg(), (Point{3, -4}));
    EXPECT_TRUE(dc.restoreDc(level));
    EXPECT_EQ(dc.mapMode(), MapMode::Text);
    EXPECT_EQ(dc.windowOrg(), (Point{0, 0}));
    EXPECT_EQ(dc.pen(), Pen::solid(rgb(1, 2, 3), 2));
    // Apart from the pen, nothing had been set before the first save, so these values are also the
    // defaults of a new context.
    EXPECT_EQ(dc.brush(), Brush::solid(rgb(255, 255, 255)));
    EXPECT_EQ(dc.textColor(), rgb(0, 0, 0));
    EXPECT_EQ(dc.bkMode(), BkMode::Opaque);
    EXPECT_EQ(dc.rop2(), Rop2::CopyPen);
    EXPECT_EQ(dc.currentPosition(), (Point{0, 0}));
    // Restoring a level uses it up together with those above it, so neither level 1 nor a newest
    // save is left.
    EXPECT_FALSE(dc.restoreDc(1));
    EXPECT_FALSE(dc.restoreDc(-1));
}

} // namespace
