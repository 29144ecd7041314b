/*
 * Checks copying pictures from one device context to another: stretched, mirrored, with a
 * transparent colour, with alpha, turned, overlapping and refused. Most tests draw a two by two
 * picture into a small white bitmap through a Dc and then read that bitmap back as rows of
 * letters. The expected rows therefore show position, scale and orientation at once.
 */
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PictureBytes.h"
#include "support/PixelArt.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform;
using Art = std::vector<std::string>;

namespace {

constexpr Color red = rgb(255, 0, 0);
constexpr Color green = rgb(0, 255, 0);
constexpr Color blue = rgb(0, 0, 255);
constexpr Color black = rgb(0, 0, 0);
// White has no letter here; untouched pixels of the white targets appear as '.' in the expected
// rows.
const pixelart::Palette letters{{red, 'A'}, {green, 'B'}, {blue, 'C'}, {black, 'D'}};

// A B
// C D
Bitmap quad() {
    // Four different colours make each flip and quarter turn give a different picture; with two
    // equal corners some of them would look the same.
    Bitmap bitmap = Bitmap::create(2, 2).bitmap;
    bitmap.setPixel(0, 0, pixelOf(red));
    bitmap.setPixel(1, 0, pixelOf(green));
    bitmap.setPixel(0, 1, pixelOf(blue));
    bitmap.setPixel(1, 1, pixelOf(black));
    return bitmap;
}

// The picture is mirrored along an axis only if the source and destination extents have opposite
// signs there; two negative ones cancel out. A negative extent starts with the given row and runs
// back: y 1 with height -2 covers rows 1 and 0, so source row 0 (AB) lands on row 1.
TEST(DcBlit, StretchMirrorsWhereDeviceExtentsDisagree) {
    const struct {
        const char* name;
        Rect dest; // x, y, w, h
        Rect source;
        Art expected;
    } cases[] = {
        {"plain", {0, 0, 2, 2}, {0, 0, 2, 2}, {"AB..", "CD..", "....", "...."}},
        {"moved", {1, 2, 2, 2}, {0, 0, 2, 2}, {"....", "....", ".AB.", ".CD."}},
        {"part of the source", {0, 0, 1, 2}, {1, 0, 1, 2}, {"B...", "D...", "....", "...."}},
        {"doubled", {0, 0, 4, 4}, {0, 0, 2, 2}, {"AABB", "AABB", "CCDD", "CCDD"}},
        {"negative height flips, corner row included", {0, 1, 2, -2}, {0, 0, 2, 2}, {"CD..", "AB..", "....", "...."}},
        {"negative width mirrors", {1, 0, -2, 2}, {0, 0, 2, 2}, {"BA..", "DC..", "....", "...."}},
        {"both negative", {3, 3, -4, -4}, {0, 0, 2, 2}, {"DDCC", "DDCC", "BBAA", "BBAA"}},
        {"negative source and destination", {0, 1, 2, -2}, {0, 1, 2, -2}, {"AB..", "CD..", "....", "...."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Picture and target are made anew for each case, so no case sees pixels left by another.
        Bitmap picture = quad();
        Dc source(picture);
        Bitmap target = pixelart::whiteBitmap(4, 4);
        Dc dc(target);
        ASSERT_TRUE(dc.stretchBlt(c.dest.left, c.dest.top, c.dest.right, c.dest.bottom, source, c.source.left,
                                  c.source.top, c.source.right, c.source.bottom));
        EXPECT_EQ(pixelart::rows(target, {0, 0, 4, 4}, letters), c.expected);
    }
}

TEST(DcBlit, PictureDrawnUpsideDownAndBackLandsUprightWithTheYAxisUp) {
    // A picture of w x h at (x, y) on a surface: directly with height -h, or first upside down
    // into a memory bitmap (row h - 1 upwards) and from there to (x, y + 1 - h) with size w x h.
    Bitmap picture = quad();
    Dc source(picture);
    const auto surface = [](Bitmap& bitmap) {
        auto dc = std::make_unique<Dc>(bitmap);
        dc->setMapMode(MapMode::Isotropic);
        dc->setWindowExt(100, 100);
        dc->setViewportExt(100, -100);
        dc->setWindowOrg(0, 0);
        return dc;
    };
    const int x = 1;
    const int y = -1; // device row 1
    const int w = 4;
    const int h = 4;
    Bitmap direct = pixelart::whiteBitmap(6, 6);
    // With y up, a height of -4 runs down the screen, from device row 1 to row 4. The device
    // height is thus positive like the source's, and the picture stays upright.
    ASSERT_TRUE(surface(direct)->stretchBlt(x, y, w, -h, source, 0, 0, 2, 2));
    EXPECT_EQ(pixelart::rows(direct, {0, 0, 6, 6}, letters),
              (Art{"......", ".AABB.", ".AABB.", ".CCDD.", ".CCDD.", "......"}));

    Bitmap memory = Bitmap::create(w, h).bitmap;
    Dc memoryDc(memory);
    // This context has y down, so starting at row 3 with height -4 fills rows 3 to 0 and turns the
    // picture over.
    ASSERT_TRUE(memoryDc.stretchBlt(0, h - 1, w, -h, source, 0, 0, 2, 2));
    EXPECT_EQ(pixelart::rows(memory, {0, 0, 4, 4}, letters), (Art{"CCDD", "CCDD", "AABB", "AABB"}));
    Bitmap twice = pixelart::whiteBitmap(6, 6);
    // The start y is -1 + 1 - 4 = -4, device row 4, and the positive height runs up to row 1. That
    // is a negative extent on the device, so the picture is flipped a second time. White is the
    // colour to skip, and as the picture has none, all its pixels are copied.
    ASSERT_TRUE(surface(twice)->transparentBlt(x, y + 1 - h, w, h, memoryDc, 0, 0, w, h, rgb(255, 255, 255)));
    EXPECT_EQ(pixelart::rows(twice, {0, 0, 6, 6}, letters), pixelart::rows(direct, {0, 0, 6, 6}, letters));
}

TEST(DcBlit, OneBitPictureDrawsWhiteAsTransparent) {
    const TempFolder dir;
    dir.write("mask.bmp",
              picturebytes::bmpFile(picturebytes::Bmp{1, 3, 2, false, {0x000000, 0xFFFFFF}, {0, 1, 0, 1, 0, 1}}));
    BitmapResult loaded = Bitmap::load(dir / "mask.bmp");
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    // Makes sure the loader kept one bit per pixel; otherwise the copy below would not test such a
    // source.
    ASSERT_EQ(loaded.bitmap.bitsPerPixel(), 1);
    Dc picture(loaded.bitmap);
    Bitmap target = pixelart::whiteBitmap(3, 2);
    Dc dc(target);
    // Red differs from both colours of the mask, so a skipped pixel shows as A. The first row's
    // indices 0, 1, 0 are black, white, black and give DAD.
    dc.fillRect(Rect{0, 0, 3, 2}, Brush::solid(red));
    ASSERT_TRUE(dc.transparentBlt(0, 0, 3, 2, picture, 0, 0, 3, 2, rgb(255, 255, 255)));
    EXPECT_EQ(pixelart::rows(target, {0, 0, 3, 2}, letters), (Art{"DAD", "ADA"}));
}

TEST(DcBlit, AlphaBlendsPremultipliedPixelsOver) {
    const TempFolder dir;
    // Straight alpha as stored: half-transparent red, opaque green, fully transparent blue.
    dir.write("alpha.bmp",
              picturebytes::bmpFile(picturebytes::Bmp{32, 3, 1, true, {}, {0x80FF0000, 0xFF00FF00, 0x000000FF}}));
    BitmapResult loaded = Bitmap::load(dir / "alpha.bmp");
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    ASSERT_EQ(loaded.bitmap.bitsPerPixel(), 32);
    Bitmap& picture = loaded.bitmap;
    for (int x = 0; x < picture.width(); ++x) {
        const std::uint32_t p = picture.pixel(x, 0);
        const std::uint32_t a = p >> 24;
        // Scales one colour channel by alpha, with 127 added for rounding; the division happens
        // before the shift back. For the first pixel (255 * 128 + 127) / 255 is 128, so 0x80FF0000
        // becomes 0x80800000.
        const auto premultiply = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
        picture.setPixel(x, 0, (a << 24) | premultiply(16) | premultiply(8) | premultiply(0));
    }
    Dc source(picture);
    // Each result is the source plus the blue ground times the remaining alpha. At 255 the first
    // pixel keeps red 0x80 and leaves 127 of the blue, 0x7F. At 128 its alpha falls to about 64,
    // which gives red 0x40 and blue 255 - 64 = 0xBF. The third pixel has alpha 0 and leaves the
    // ground as it was.
    const struct {
        std::uint8_t constantAlpha;
        std::uint32_t expected[3];
    } cases[] = {
        {255, {0xFF80007F, 0xFF00FF00, 0xFF0000FF}},
        {128, {0xFF4000BF, 0xFF00807F, 0xFF0000FF}},
    };
    for (const auto& c : cases) {
        Bitmap target = Bitmap::create(3, 1).bitmap;
        Dc dc(target);
        dc.fillRect(Rect{0, 0, 3, 1}, Brush::solid(blue));
        ASSERT_TRUE(dc.alphaBlend(0, 0, 3, 1, source, 0, 0, 3, 1, c.constantAlpha));
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(target.pixel(x, 0), c.expected[x]) << std::hex << target.pixel(x, 0) << " at " << x;
        }
    }
}

TEST(DcBlit, WorldTransformTurnsThePicture) {
    Bitmap picture = quad();
    Dc source(picture);
    Bitmap target = pixelart::whiteBitmap(8, 8);
    Dc dc(target);
    // Has to come before the transform, which is refused in the compatible mode.
    dc.setGraphicsMode(GraphicsMode::Advanced);
    const double a = std::numbers::pi / 2;
    // A quarter turn: x' = -y and y' = x. With the origin at (4, 4) the box covers columns 2 and 3
    // and rows 4 and 5.
    dc.setWorldTransform(XForm{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0});
    dc.setViewportOrg(4, 4);
    ASSERT_TRUE(dc.bitBlt(0, 0, 2, 2, source, 0, 0));
    // The source's x axis runs down the screen, its y axis to the left.
    EXPECT_EQ(pixelart::rows(target, {1, 3, 6, 7}, letters), (Art{".....", ".CA..", ".DB..", "....."}));
}

TEST(DcBlit, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
    Bitmap bitmap = pixelart::whiteBitmap(5, 1);
    Dc dc(bitmap);
    dc.setPixel(0, 0, red);
    dc.setPixel(1, 0, green);
    dc.setPixel(2, 0, blue);
    // Source and destination share columns 1 and 2. Copying pixel by pixel from the left without a
    // buffer would read the red just written and end in AAAA.
    ASSERT_TRUE(dc.bitBlt(1, 0, 3, 1, dc, 0, 0));
    EXPECT_EQ(pixelart::rows(bitmap, {0, 0, 5, 1}, letters)[0], "AABC.");
}

TEST(DcBlit, NothingToCopyIsRefused) {
    Bitmap picture = quad();
    Dc source(picture);
    Bitmap target = pixelart::whiteBitmap(4, 4);
    Dc dc(target);
    // The refused cases are, in turn: a destination without width, a source without height, a
    // destination wholly outside the 4 x 4 target, and a source bitmap without pixels.
    EXPECT_FALSE(dc.bitBlt(0, 0, 0, 2, source, 0, 0));
    EXPECT_FALSE(dc.stretchBlt(0, 0, 2, 2, source, 0, 0, 2, 0));
    EXPECT_FALSE(dc.bitBlt(10, 10, 2, 2, source, 0, 0));
    Bitmap empty;
    Dc emptyDc(empty);
    EXPECT_FALSE(dc.bitBlt(0, 0, 2, 2, emptyDc, 0, 0));
    // Source pixels outside the source bitmap leave the destination alone.
    ASSERT_TRUE(dc.bitBlt(0, 0, 4, 1, source, 1, 0));
    EXPECT_EQ(pixelart::rows(target, {0, 0, 4, 1}, letters)[0], "B...");
}

} // namespace
