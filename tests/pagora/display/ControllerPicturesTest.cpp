/*
 * Checks how pictures in the controller's format are stored, measured and drawn. A test builds the
 * bytes with picture(), hands them over through copy_ctrbmp and then names a picture by its byte
 * offset in that data; the result is read back from a display's pixels. The store belongs to the
 * run and keeps its first hand-over, so a test that needs other data starts a new run. Colours of
 * up to eight bits come from the palette files the fixture writes.
 */
#include "pagora/DisplayRun.h"

#include "pagora/display/CtrBitmapStore.h"

#include <vector>

namespace {

using platform::Color;
using platform::rgb;

constexpr Color white = rgb(255, 255, 255);
constexpr Color black = rgb(0, 0, 0);
constexpr Color red = rgb(255, 0, 0);

// A picture in the controller's format: width, height (little-endian), flags, depth, pixels.
std::string picture(int width, int height, int flags, int depth, std::vector<int> pixels) {
    // The pixel bytes are appended as given, without checking them against width, height and
    // depth, which lets a test build a picture whose pixels are cut off.
    std::string bytes{static_cast<char>(width & 0xFF), static_cast<char>(width >> 8), static_cast<char>(height & 0xFF),
                      static_cast<char>(height >> 8),  static_cast<char>(flags),      static_cast<char>(depth)};
    for (const int p : pixels) {
        bytes.push_back(static_cast<char>(p));
    }
    return bytes;
}

// The colours the test palettes give: entry k is (k, 2k, 3k).
constexpr Color entry(int k) {
    return rgb(static_cast<uint8_t>(k), static_cast<uint8_t>(2 * k), static_cast<uint8_t>(3 * k));
}

class ControllerPictures : public DisplayRun {
protected:
    ControllerPictures() {
        std::string colours = paletteFile(256);
        // Entry 200 is white, for the transparent colour.
        colours.replace(54 + 4 * 200, 3, "\xFF\xFF\xFF");
        write("256Coltab.bmp", colours);
        write("16Coltab.bmp", paletteFile(16));
    }

    // Works once per run, since a later hand-over is ignored. Several pictures go over as one
    // string, and the offset of the second is the length of the first.
    void hand(const std::string& bytes) {
        copy_ctrbmp(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    }

    // The display's pixels row by row over w x h from the top-left.
    std::vector<Color> pixels(EmuDisplay& d, int w, int h) {
        std::vector<Color> out;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                out.push_back(d.pixel(x, y));
            }
        }
        return out;
    }
};

TEST_F(ControllerPictures, EachDepthAndLayoutDecodesToItsColours) {
    struct Case {
        const char* what;
        std::string bytes;
        int width;
        int height;
        // In the cases below, 0x1B is 00 01 10 11 in binary and gives entries 0 to 3. In columns,
        // 0x01 and 0x02 set the top of the first column and the bottom of the second. The two
        // planes 0x02 and 0x03 give the top pixel low 0 and high 1, entry 2, and the lower one
        // both bits, entry 3.
        std::vector<Color> expected; // row by row
    } const cases[] = {
        {"one bit in rows: set is background, most significant bit first",
         picture(8, 1, 0, 1, {0x80}),
         8,
         1,
         {white, black, black, black, black, black, black, black}},
        {"one bit in rows of two bytes",
         picture(9, 2, 0, 1, {0xFF, 0x80, 0x00, 0x00}),
         9,
         2,
         {white, white, white, white, white, white, white, white, white, black, black, black, black, black, black,
          black, black, black}},
        {"one bit in columns: least significant bit on top",
         picture(2, 2, 1, 1, {0x01, 0x02}),
         2,
         2,
         {white, black, black, white}},
        {"two bits in rows", picture(4, 1, 0, 2, {0x1B}), 4, 1, {entry(0), entry(1), entry(2), entry(3)}},
        {"two bits in columns as a low and a high plane",
         picture(1, 2, 1, 2, {0x02, 0x03}),
         1,
         2,
         {entry(2), entry(3)}},
        {"four bits: the high half first", picture(3, 1, 0, 4, {0xAB, 0xC0}), 3, 1, {entry(10), entry(11), entry(12)}},
        {"eight bits", picture(2, 2, 0, 8, {5, 6, 7, 8}), 2, 2, {entry(5), entry(6), entry(7), entry(8)}},
        {"24 bits as blue, green, red", picture(1, 2, 0, 24, {1, 2, 3, 4, 5, 6}), 1, 2, {rgb(3, 2, 1), rgb(6, 5, 4)}},
        {"three bits are black", picture(1, 1, 0, 3, {0xFF}), 1, 1, {black}},
        {"sixteen bits are black", picture(1, 1, 0, 16, {0xFF, 0xFF}), 1, 1, {black}},
    };
    int16_t number = 1;
    for (const Case& c : cases) {
        // One store per run: each case gets a run of its own.
        run = std::make_unique<PagoraRun>();
        // The display has to be made after the run is replaced, as it belongs to the run; the
        // reference is dead once the next case starts.
        EmuDisplay& d = makePlain(number, 20, 10);
        hand(c.bytes);
        int16_t w = -1;
        int16_t h = -1;
        dll_dis_getBmpSize(0, &w, &h);
        // Packs both sizes into one number so that one check covers them: 9 x 2 gives 902. It is
        // unambiguous as long as the height stays below 100.
        EXPECT_EQ(w * 100 + h, c.width * 100 + c.height) << c.what;
        dll_dis_bmp(number, 0, 0, 0);
        EXPECT_EQ(pixels(d, c.width, c.height), c.expected) << c.what;
        EXPECT_EQ(d.pixel(c.width, 0), white) << c.what << ": nothing right of the picture";
        EXPECT_EQ(d.outOfDisplay(), 0) << c.what;
    }
}

TEST_F(ControllerPictures, TheTransparentColourLeavesTheDisplayAsItWas) {
    EmuDisplay& d = makePlain(1, 10, 10);
    dll_dis_clr_rect(1, 0, 0, 10, 10, 12); // red
    // Entry 200 was made white in the fixture's palette, so the first pixel matches the
    // transparent colour and the second doesn't.
    hand(picture(2, 1, 0, 8, {200, 5}));
    setCtrTransparentColor(0xFFFFFF);
    dll_dis_bmp(1, 0, 0, 0);
    EXPECT_EQ(d.pixel(0, 0), red);
    EXPECT_EQ(d.pixel(0, 0, true), red) << "the background layer too";
    EXPECT_EQ(d.pixel(1, 0), entry(5));
    EXPECT_EQ(d.pixel(1, 0, true), entry(5));

    // With -1 no colour is transparent, and the white pixel now covers the red.
    setCtrTransparentColor(-1);
    dll_dis_bmp(1, 0, 0, 0);
    EXPECT_EQ(d.pixel(0, 0), white);
}

TEST_F(ControllerPictures, APictureReachingOutIsMovedIntoViewAndCut) {
    hand(picture(3, 2, 0, 8, {5, 6, 7, 8, 9, 10}));
    struct Case {
        int16_t x;
        int16_t y;
        std::vector<Color> row0; // columns 0 to 9 of the first row the picture covers
        int top;
    } const cases[] = {
        {-5, 0, {entry(5), entry(6), entry(7), white, white, white, white, white, white, white}, 0},
        {8, 0, {white, white, white, white, white, white, white, white, entry(5), entry(6)}, 0},
        {0, 5, {entry(5), entry(6), entry(7), white, white, white, white, white, white, white}, 0},
        {0, -9, {entry(5), entry(6), entry(7), white, white, white, white, white, white, white}, 9},
    };
    int16_t number = 1;
    for (const Case& c : cases) {
        // A display of its own for each case, because pixels and the out-of-display mark would
        // carry over from the case before. A positive y lies above the display: 5 is moved to row
        // 0, while -9 starts at row 9 and loses the second picture row. An x of -5 is moved to 0,
        // and 8 leaves room for two of three columns.
        EmuDisplay& d = makePlain(number, 10, 10);
        dll_dis_bmp(number, c.x, c.y, 0);
        std::vector<Color> row;
        for (int x = 0; x < 10; ++x) {
            row.push_back(d.pixel(x, c.top));
        }
        EXPECT_EQ(row, c.row0) << c.x << "," << c.y;
        EXPECT_NE(d.pixel(0, 10), entry(8)) << "nothing below the display";
        EXPECT_EQ(d.outOfDisplay(), 1) << c.x << "," << c.y;
        EXPECT_EQ(d.outOfDisplayContext(), u"Bitmap");
        ++number;
    }
}

TEST_F(ControllerPictures, AQuarterTurnAndItsFractionsGiveTheSamePixels) {
    // The bytes are blue, green, red, so this is a red pixel followed by a blue one.
    hand(picture(2, 1, 0, 24, {0, 0, 255, 255, 0, 0}));
    EmuDisplay& upright = makePlain(1, 20, 20);
    EmuDisplay& turned = makePlain(2, 20, 20);
    EmuDisplay& almost = makePlain(3, 20, 20);
    // Angles are in thousandths of a degree and the part below a whole degree is dropped: 999
    // counts as 0, and 90999 as 90.
    dll_dis_bmp_rot(1, 10, -10, 10, -10, 0, 999);
    dll_dis_bmp_rot(2, 10, -10, 10, -10, 0, 90000);
    dll_dis_bmp_rot(3, 10, -10, 10, -10, 0, 90999);
    EXPECT_EQ(upright.pixel(10, 10), red);
    EXPECT_EQ(upright.pixel(11, 10), rgb(0, 0, 255));
    // Turned clockwise on the screen about (10, 10): the first column lies left of the turning
    // point, the picture runs downwards.
    EXPECT_EQ(turned.pixel(9, 10), red);
    // A clockwise quarter turn takes an offset (dx, dy) from the turning point to (-dy, dx). The
    // blue pixel, which began one column to the right, therefore ends one row down.
    EXPECT_EQ(turned.pixel(9, 11), rgb(0, 0, 255));
    EXPECT_EQ(turned.pixel(10, 10), white);
    EXPECT_EQ(pixels(turned, 20, 20), pixels(almost, 20, 20));
    EXPECT_EQ(turned.pixel(9, 10, true), white) << "turned pictures stay off the background layer";
}

TEST_F(ControllerPictures, ATurnedPictureLargerThanTheSurfaceIsClippedAndAnEmptyOneDrawsNothing) {
    std::vector<int> reds;
    for (int i = 0; i < 40 * 700; ++i) {
        reds.insert(reds.end(), {0, 0, 255});
    }
    const std::string large = picture(40, 700, 0, 24, reds);
    // Appends a picture of width 0 and height 5, a head with no pixels, which the second half of
    // the test draws.
    hand(large + picture(0, 5, 0, 24, {}));
    EmuDisplay& d = makePlain(1, 10, 10);
    dll_dis_bmp_rot(1, -10, 5, 0, 0, 0, 45000);
    dll_dis_bmp_rot(1, -10, 0, 0, 0, 0, 0);
    EXPECT_EQ(d.pixel(0, 0), red);
    // The surface is taller than the display by spareRows, so the clipping happens at the
    // surface's last row, not at row 9.
    EXPECT_EQ(d.pixel(9, 9 + EmuDisplay::spareRows), red) << "down to the surface's last row";
    EXPECT_EQ(d.surface().height(), 10 + EmuDisplay::spareRows);

    EmuDisplay& empty = makePlain(2, 10, 10);
    int16_t w = 7;
    int16_t h = 7;
    // 6 head bytes and 40 * 700 * 3 pixel bytes put the second head at 84006, more than 16 bits
    // can hold.
    const auto offset = static_cast<int32_t>(large.size());
    dll_dis_getBmpSize(offset, &w, &h);
    EXPECT_EQ(w * 100 + h, 5);
    dll_dis_bmp_rot(2, 0, 0, 0, 0, offset, 90000);
    dll_dis_bmp(2, 0, 0, offset);
    EXPECT_EQ(pixels(empty, 10, 10), std::vector<Color>(100, white));
}

TEST_F(ControllerPictures, TheFirstHandOverStays) {
    EmuDisplay& d = makePlain(1, 10, 10);
    hand(picture(1, 1, 0, 8, {5}));
    hand(picture(2, 2, 0, 8, {6, 6, 6, 6}));
    int16_t w = 0;
    int16_t h = 0;
    dll_dis_getBmpSize(0, &w, &h);
    // Still 1 x 1, which packs to 101; the second picture would give 202.
    EXPECT_EQ(w * 100 + h, 101);
    dll_dis_bmp(1, 0, 0, 0);
    EXPECT_EQ(d.pixel(0, 0), entry(5));
    EXPECT_EQ(d.pixel(1, 0), white);
}

TEST_F(ControllerPictures, OffsetsOutsideThePicturesDrawNothingAndMeasureNothing) {
    // 7 bytes and 9 bytes, 16 in all. Offset 11 leaves 5 of the 6 head bytes, and offset 7 finds a
    // whole head that calls for 16 pixel bytes where 3 follow. Adding a head's length to
    // 0x7FFFFFFF would overflow 32 bits.
    const std::string two = picture(1, 1, 0, 8, {5}) + picture(4, 4, 0, 8, {1, 2, 3});
    struct Case {
        int32_t offset;
        const char* what;
    } const cases[] = {
        {-1, "before the data"},
        {static_cast<int32_t>(two.size()) - 5, "a head cut at the end"},
        {static_cast<int32_t>(two.size()), "at the end"},
        {7, "pixels that the data do not hold"},
        {0x7FFFFFFF, "far beyond"},
    };
    EmuDisplay& d = makePlain(1, 10, 10);
    hand(two);
    for (const Case& c : cases) {
        int16_t w = 7;
        int16_t h = 7;
        dll_dis_getBmpSize(c.offset, &w, &h);
        // The sizes are overwritten with 0 here, unlike the case without a store, where they keep
        // their old values.
        EXPECT_EQ(w * 100 + h, 0) << c.what;
        dll_dis_bmp(1, 0, 0, c.offset);
        dll_dis_bmp_rot(1, 0, 0, 0, 0, c.offset, 0);
        EXPECT_EQ(pixels(d, 10, 10), std::vector<Color>(100, white)) << c.what;
        EXPECT_EQ(d.outOfDisplay(), 0) << c.what;
    }
}

TEST_F(ControllerPictures, WithoutPicturesOrDisplayNothingHappens) {
    int16_t w = 7;
    int16_t h = 7;
    hand(picture(1, 1, 0, 8, {5}));
    dll_dis_getBmpSize(0, &w, &h);
    // Without a display the outputs stay at 7, which packs to 707.
    EXPECT_EQ(w * 100 + h, 707) << "no display";

    run = std::make_unique<PagoraRun>();
    EmuDisplay& d = makePlain(1, 10, 10);
    dll_dis_getBmpSize(0, &w, &h);
    dll_dis_bmp(1, 0, 0, 0);
    EXPECT_EQ(w * 100 + h, 707) << "no pictures";
    EXPECT_EQ(d.pixel(0, 0), white);
    // A null pointer still creates a store, an empty one, even with a length of 100. Offset 0 then
    // lies outside it, so the sizes become 0 instead of staying at 7.
    copy_ctrbmp(nullptr, 100);
    dll_dis_getBmpSize(0, &w, &h);
    EXPECT_EQ(w * 100 + h, 0) << "an empty store";
}

} // namespace
