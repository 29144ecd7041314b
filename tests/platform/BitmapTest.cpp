/*
 * Checks loading, creating and saving of pictures through real files in a temporary folder. Most
 * load tests build the bytes of a small picture, often overwrite a header field or cut the end,
 * write them to disk and compare either decoded pixels or the error text. Pixels are 32-bit values
 * with alpha in the top byte, then red, green and blue. A refused file has to give an empty bitmap
 * and an error with the reason, and a refusal for size is worded differently from damage. The
 * damage tests lean on the fixed header offsets of each format, so a change to the byte builders
 * can move what they patch.
 */
#include "platform/Bitmap.h"
#include "platform/PictureRefusal.h"
#include "support/PictureBytes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace platform;
using picturebytes::Bmp;

namespace {

constexpr std::uint32_t white = 0xFFFFFFFF;
constexpr std::uint32_t black = 0xFF000000;

// A 3 x 2 picture whose pixels all differ, so that a swapped row or column shows.
struct DepthCase {
    const char* name;
    Bmp bmp;
    // Row by row from the top, whichever way the file stores its rows.
    std::vector<std::uint32_t> expected;
    int bitsPerPixel;
};

std::vector<DepthCase> depthCases() {
    // Palette entries carry no alpha, while the expected colours are opaque. Indexes 1, 2, 3, 4,
    // 5, 0 pick white, red, green, blue, grey and black, which is the list in colours.
    const std::vector<std::uint32_t> palette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    const std::vector<std::uint32_t> indexes = {1, 2, 3, 4, 5, 0};
    const std::vector<std::uint32_t> colours = {white, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080, black};
    std::vector<DepthCase> cases;
    for (bool topDown : {false, true}) {
        // Two colours cannot make six different pixels, so the rows 1 0 1 and 0 0 1 are chosen to
        // differ from each other instead.
        cases.push_back({"1 bit",
                         Bmp{1, 3, 2, topDown, {0x000000, 0xFFFFFF}, {1, 0, 1, 0, 0, 1}},
                         {white, black, white, black, black, white},
                         1});
        cases.push_back({"4 bit", Bmp{4, 3, 2, topDown, palette, indexes}, colours, 4});
        cases.push_back({"8 bit", Bmp{8, 3, 2, topDown, palette, indexes}, colours, 8});
        // Without a palette the pixel list holds the colours themselves, not indexes.
        cases.push_back({"24 bit", Bmp{24, 3, 2, topDown, {}, colours}, colours, 24});
    }
    return cases;
}

TEST(BitmapLoad, BmpOfEveryDepthAndRowOrder) {
    const TempFolder dir;
    for (const DepthCase& c : depthCases()) {
        SCOPED_TRACE(std::string(c.name) + (c.bmp.topDown ? " top-down" : " bottom-up"));
        dir.write("p.bmp", picturebytes::bmpFile(c.bmp));
        const BitmapResult loaded = Bitmap::load(dir / "p.bmp");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        EXPECT_EQ(loaded.bitmap.bitsPerPixel(), c.bitsPerPixel);
        ASSERT_EQ(loaded.bitmap.width(), 3);
        ASSERT_EQ(loaded.bitmap.height(), 2);
        // Index 4, for example, is x = 1 and y = 1 in a picture three pixels wide.
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(loaded.bitmap.pixel(i % 3, i / 3), c.expected[i]) << "pixel " << i;
        }
    }
}

TEST(BitmapLoad, ThirtyTwoBitBmpKeepsItsAlpha) {
    const TempFolder dir;
    for (bool topDown : {false, true}) {
        // The third pixel has alpha 0 and must keep it, because other pixels of the same picture
        // have an alpha that is not 0. Compare the next test, where every alpha byte is 0.
        const Bmp bmp{32, 2, 2, topDown, {}, {0x80102030, 0xFF405060, 0x00708090, 0x40A0B0C0}};
        dir.write("a.bmp", picturebytes::bmpFile(bmp));
        const BitmapResult loaded = Bitmap::load(dir / "a.bmp");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        EXPECT_EQ(loaded.bitmap.bitsPerPixel(), 32);
        EXPECT_EQ(loaded.bitmap.pixel(0, 0), 0x80102030u);
        EXPECT_EQ(loaded.bitmap.pixel(1, 0), 0xFF405060u);
        EXPECT_EQ(loaded.bitmap.pixel(0, 1), 0x00708090u);
        EXPECT_EQ(loaded.bitmap.pixel(1, 1), 0x40A0B0C0u);
    }
}

TEST(BitmapLoad, ThirtyTwoBitBmpWithUnusedAlphaByteIsOpaque) {
    const TempFolder dir;
    // With alpha 0 in every pixel the byte counts as unused; taken literally, the whole picture
    // would be invisible.
    dir.write("z.bmp", picturebytes::bmpFile(Bmp{32, 2, 1, false, {}, {0x00102030, 0x00405060}}));
    const BitmapResult loaded = Bitmap::load(dir / "z.bmp");
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(loaded.bitmap.pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(loaded.bitmap.pixel(1, 0), 0xFF405060u);
}

TEST(BitmapLoad, GifAndIcon) {
    const TempFolder dir;
    dir.write("red.gif", picturebytes::redPixelGif());
    const BitmapResult gif = Bitmap::load(dir / "red.gif");
    ASSERT_TRUE(gif.ok()) << gif.error;
    EXPECT_EQ(gif.bitmap.pixel(0, 0), 0xFFFF0000u);
    // The depth reported is that of the palette indexes, not that of the 32-bit pixels handed out.
    EXPECT_EQ(gif.bitmap.bitsPerPixel(), 8);

    dir.write("i.ico", picturebytes::iconFile(4, 0x8000FF00));
    const BitmapResult icon = Bitmap::load(dir / "i.ico");
    ASSERT_TRUE(icon.ok()) << icon.error;
    EXPECT_EQ(icon.bitmap.width(), 4);
    EXPECT_EQ(icon.bitmap.bitsPerPixel(), 32);
    // The far corner is read, so a picture decoded at a smaller size or only in part would not
    // pass.
    EXPECT_EQ(icon.bitmap.pixel(3, 3), 0x8000FF00u);
}

TEST(BitmapLoad, BadFilesGiveAnEmptyBitmapAndAnErrorNamingTheFile) {
    const TempFolder dir;
    std::string hugeHeader = picturebytes::bmpFile(Bmp{24, 1, 1, false, {}, {0}});
    // Bytes 18 to 21 of a BMP hold the width, low byte first, so 40 9C 00 00 reads as 0x9C40.
    hugeHeader.replace(18, 4, std::string("\x40\x9C\x00\x00", 4)); // width 40000
    std::string truncatedPng = "\x89PNG\r\n\x1A\n";
    // The explicit length is needed because the literal contains zero bytes. It covers 4 bytes of
    // chunk length, 4 of chunk type and 13 of header data, which gives 21; the checksum and all
    // that should follow are absent.
    truncatedPng += std::string("\0\0\0\x0DIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 21);
    std::string hugePng = "\x89PNG\r\n\x1A\n"; // a few bytes asking for half a gigabyte of pixels
    // Width 0x7FFF and height 0x1000 make 134,213,632 pixels, at 4 bytes each just under 512 MiB.
    // The file is cut as well, so the expected text also shows that the size is judged before the
    // missing data is noticed.
    hugePng += std::string("\0\0\0\x0DIHDR\0\0\x7F\xFF\0\0\x10\0\x08\x02\0\0\0", 21);
    // The cut BMP keeps 56 bytes: 54 of headers and only 2 of its rows, which need 16 because each
    // row of 6 bytes is padded to 8.
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"text.bmp", "just some text", "is not a BMP, PNG, JPEG, GIF or ICO picture"},
        {"empty.png", "", "is not a BMP"},
        {"huge.bmp", hugeHeader, "40000 x 1 refused"},
        {"cut.png", truncatedPng, "is damaged"},
        {"huge.png", hugePng, "32767 x 4096 refused"},
        {"cut.bmp", picturebytes::bmpFile(Bmp{24, 2, 2, false, {}, {0, 0, 0, 0}}).substr(0, 56), "is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        const BitmapResult loaded = Bitmap::load(dir / c.name);
        EXPECT_TRUE(loaded.bitmap.isEmpty());
        EXPECT_NE(loaded.error.find((dir / c.name).string()), std::string::npos) << loaded.error;
        EXPECT_NE(loaded.error.find(c.says), std::string::npos) << loaded.error;
        // The expected text doubles as the classification: the two cases ending in " refused" must
        // count as size refusals, and the other four must not.
        EXPECT_EQ(platform::isSizeRefusal(loaded.error), std::string_view(c.says).ends_with(" refused"));
    }
    const BitmapResult missing = Bitmap::load(dir / "missing.png");
    EXPECT_TRUE(missing.bitmap.isEmpty());
    EXPECT_NE(missing.error.find("missing.png\" does not exist"), std::string::npos) << missing.error;
    const BitmapResult folder = Bitmap::load(dir.path());
    EXPECT_NE(folder.error.find("is a folder"), std::string::npos) << folder.error;
    // This path exists without being a regular file, so a test for existence alone would let it
    // through.
    const BitmapResult device = Bitmap::load("/dev/null");
    EXPECT_TRUE(device.bitmap.isEmpty());
    EXPECT_NE(device.error.find("\"/dev/null\" is not a file"), std::string::npos) << device.error;
}

// Small files whose headers claim sizes, depths or offsets that the file cannot hold.
TEST(BitmapLoad, DamagedBmpHeadersAreRefused) {
    const TempFolder dir;
    const std::string plain = picturebytes::bmpFile(Bmp{24, 2, 2, false, {}, {0, 0, 0, 0}});
    // Overwrites a little-endian field in a fresh copy of the plain file, so patches do not add up
    // from case to case. The default width suits the 32-bit fields; the depth at byte 28 has only
    // 2 bytes and passes 2, since 4 would spill into the compression field behind it.
    const auto patched = [&](std::size_t at, std::uint32_t value, std::size_t bytes = 4) {
        std::string file = plain;
        for (std::size_t i = 0; i < bytes; ++i) {
            file[at + i] = static_cast<char>(value >> (8 * i));
        }
        return file;
    };
    std::string runLength = patched(30, 1); // compressed rows are not checked for their length
    // Compression 1 is run-length coding for 8 bits per pixel, so the depth of 24 has to change
    // with it.
    runLength[28] = 8;
    // Each value strains a different calculation. A header of 124 bytes starting at byte 14 would
    // end at 138, beyond this small file. Width 0xFFFFFFFE reads as -2, and height 0x80000000 is
    // the lowest 32-bit integer, whose positive counterpart does not fit in 32 bits, although a
    // negative height is otherwise legal and means top-down rows.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"header size", patched(14, 0x7FFFFFFF)},
        {"header size past the end", patched(14, 124)},
        {"pixel offset", patched(10, 0xFFFFFFF0)},
        {"compressed pixel offset",
         [&] {
             std::string file = runLength;
             file.replace(10, 4, std::string("\xF0\xFF\xFF\x7F", 4));
             return file;
         }()},
        {"negative width", patched(18, 0xFFFFFFFE)},
        {"lowest height", patched(22, 0x80000000)},
        {"no bits", patched(28, 0, 2)},
        {"too many bits", patched(28, 0xFFFF, 2)},
        {"palette", patched(46, 0x7FFFFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("bad.bmp", c.bytes);
        const BitmapResult loaded = Bitmap::load(dir / "bad.bmp");
        EXPECT_FALSE(loaded.ok());
        EXPECT_TRUE(loaded.bitmap.isEmpty());
        EXPECT_NE(loaded.error.find((dir / "bad.bmp").string()), std::string::npos) << loaded.error;
    }
}

// The decoder reserves room for as many colours as the header lists before it reads one.
TEST(BitmapLoad, BmpPaletteMustFitItsDepthAndLieBeforeTheRows) {
    const TempFolder dir;
    const std::vector<std::uint32_t> sixColours = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    const std::vector<std::uint32_t> indexes = {1, 2, 3, 4, 5, 0};
    const std::vector<std::uint32_t> colours = {white, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080, black};
    const Bmp eightBits{8, 3, 2, false, sixColours, indexes};
    const Bmp oneBit{1, 3, 2, false, {0x000000, 0xFFFFFF}, {1, 0, 1, 0, 0, 1}};
    const Bmp trueColour{24, 3, 2, false, {}, colours};
    const Bmp trueColourWithPalette{24, 3, 2, false, {0x123456, 0x654321}, colours};
    // The count in the header is judged against two bounds: what the depth allows and what the
    // file holds before its rows. 257 breaks the first for 8 bits, since 2 to the power of 8 is
    // 256. 7 breaks only the second, since six colours are stored. A count of 0 means the full
    // palette, so it suits the 1-bit file with its 2 colours and fails for the 8-bit file, which
    // would need 256.
    const struct {
        const char* name;
        Bmp bmp;
        std::uint32_t listedColours;
        bool loads;
    } cases[] = {
        {"8 bits, every colour it holds", eightBits, 6, true},
        {"1 bit, none listed means both", oneBit, 0, true},
        {"24 bits with a palette it holds", trueColourWithPalette, 2, true},
        {"8 bits, 4294967295 colours", eightBits, 0xFFFFFFFF, false},
        {"8 bits, 2147483648 colours", eightBits, 0x80000000, false},
        {"8 bits, 257 colours", eightBits, 257, false},
        {"1 bit, 3 colours", oneBit, 3, false},
        {"8 bits, one colour more than it holds", eightBits, 7, false},
        {"8 bits, none listed means 256", eightBits, 0, false},
        {"24 bits, 4294967295 colours", trueColour, 0xFFFFFFFF, false},
        {"24 bits, a colour it does not hold", trueColour, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = picturebytes::bmpFile(c.bmp);
        // The number of listed colours sits in bytes 46 to 49, low byte first. It is overwritten
        // after the file is built, so the palette and rows themselves stay as they were.
        for (int i = 0; i < 4; ++i) {
            file[46 + i] = static_cast<char>(c.listedColours >> (8 * i));
        }
        dir.write("p.bmp", file);
        const BitmapResult loaded = Bitmap::load(dir / "p.bmp");
        if (c.loads) {
            ASSERT_TRUE(loaded.ok()) << loaded.error;
            // The last pixel uses index 1 in the 1-bit picture, which is white, and black in the
            // others. Reading it also shows that the rows were found behind the palette.
            EXPECT_EQ(loaded.bitmap.pixel(2, 1), c.bmp.bitsPerPixel == 1 ? white : black);
        } else {
            EXPECT_TRUE(loaded.bitmap.isEmpty());
            // The full reason is compared, because the point is that the header check refuses the
            // file and not a later step of decoding.
            EXPECT_NE(loaded.error.find("p.bmp\" is damaged: its bmp header is cut or out of bounds"),
                      std::string::npos)
                << loaded.error;
        }
    }
}

// The decoder reserves room up to where an entry says its picture lies, and for the palette
// that the picture's header lists, before it reads them.
TEST(BitmapLoad, IconPicturesAndPalettesMustLieInTheFile) {
    const TempFolder dir;
    // Takes the file by value and returns it, so that calls can be nested when a case needs two
    // fields changed, as the last one does for depth and colour count.
    const auto patched = [](std::string file, std::size_t at, std::uint32_t value, std::size_t bytes = 4) {
        for (std::size_t i = 0; i < bytes; ++i) {
            file[at + i] = static_cast<char>(value >> (8 * i));
        }
        return file;
    };
    const std::string icon = picturebytes::iconFile(16, 0x8000FF00);
    // An icon file starts with a 6-byte directory, followed by 16 bytes per entry. The picture's
    // offset is at byte 12 of its entry, so at 18 in the file, and with a single entry the
    // picture's header begins at 22.
    constexpr std::size_t entryOffset = 6 + 12;
    constexpr std::size_t header = 6 + 16;
    // An offset of size - 39 leaves 39 bytes, one fewer than the 40-byte header needs. Depth and
    // colour count lie at 14 and 32 within the picture's header, which are the BMP positions 28
    // and 46 less the 14-byte file header that icons leave out.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"picture 2 GiB away", patched(icon, entryOffset, 0x7FFFFF00)},
        {"header past the end", patched(icon, entryOffset, static_cast<std::uint32_t>(icon.size() - 39))},
        {"palette of 520093696 colours", patched(icon, header + 32, 0x1F000000)},
        {"8 bits, 257 colours", patched(patched(icon, header + 14, 8, 2), header + 32, 257)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("i.ico", c.bytes);
        const BitmapResult loaded = Bitmap::load(dir / "i.ico");
        EXPECT_TRUE(loaded.bitmap.isEmpty());
        EXPECT_NE(loaded.error.find("i.ico\" is damaged: its ico header is cut or out of bounds"), std::string::npos)
            << loaded.error;
    }
}

// Each frame of a GIF is decoded into a buffer of its own size, whatever the screen says.
TEST(BitmapLoad, EveryGifFrameIsHeldToTheSizeLimits) {
    using picturebytes::gifFrame;
    using picturebytes::gifScreen;
    const TempFolder dir;
    // Finding the frames means walking the blocks as the format defines them. An extension is
    // skipped by the lengths of its sub-blocks, so the 11 frame-like bytes inside one count for
    // nothing, while a real frame behind an extension or behind stray bytes must be found. The red
    // pixel file already ends with its trailer, so a frame after it is not decoded and must not
    // cause a refusal.
    const struct {
        const char* name;
        std::string bytes;
        const char* refused; // null: loads
    } cases[] = {
        {"first frame", gifScreen(1, 1) + gifFrame(20000, 20000) + ";", "20000 x 20000 refused"},
        {"one side", gifScreen(1, 1) + gifFrame(40000, 1) + ";", "40000 x 1 refused"},
        {"second frame", gifScreen(1, 1) + gifFrame(1, 1) + gifFrame(20000, 20000) + ";", "20000 x 20000 refused"},
        {"after an extension",
         gifScreen(1, 1) + std::string("!\xF9\x04\x00\x00\x00\x00\x00", 8) + gifFrame(20000, 20000) + ";",
         "20000 x 20000 refused"},
        {"after bytes that start nothing", gifScreen(1, 1) + "xyz" + gifFrame(20000, 20000) + ";",
         "20000 x 20000 refused"},
        {"frame within the screen", gifScreen(4, 4) + gifFrame(2, 2) + ";", nullptr},
        {"frame-like bytes inside an extension",
         gifScreen(1, 1) + "!\xFF\x0B" + gifFrame(20000, 20000).substr(0, 11) + std::string(1, '\0') + gifFrame(1, 1) +
             ";",
         nullptr},
        {"frame after the end", picturebytes::redPixelGif() + gifFrame(20000, 20000) + ";", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("f.gif", c.bytes);
        const BitmapResult loaded = Bitmap::load(dir / "f.gif");
        // A null text stands for a case that has to load; the others must be refused with exactly
        // these dimensions, which shows that the frame's size was judged and not that of the
        // screen.
        if (c.refused) {
            EXPECT_TRUE(loaded.bitmap.isEmpty());
            EXPECT_NE(loaded.error.find(c.refused), std::string::npos) << loaded.error;
        } else {
            ASSERT_TRUE(loaded.ok()) << loaded.error;
            EXPECT_EQ(loaded.bitmap.pixel(0, 0), 0xFFFF0000u);
        }
    }
}

// 64 x 64 pixels whose red grows to the right, 160 at x = 40.
Bitmap gradientPicture() {
    Bitmap picture = Bitmap::create(64, 64).bitmap;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Red and green reach at most 63 * 4 = 252 and blue at most 63, so no channel spills
            // into its neighbour.
            picture.setPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>((x * 4) << 16 | (y * 4) << 8 | (x ^ y)));
        }
    }
    return picture;
}

// Markers without a length (TEM, RSTn), stuffed and fill bytes, and bytes between segments that
// are no marker are stepped over as the decoder steps over them, so that none of them hides a
// frame header from the size check; every frame header that the decoder can meet is checked.
TEST(BitmapLoad, JpegFrameHeadersAreFoundAsTheDecoderFindsThem) {
    using picturebytes::jpegFrameHeader;
    using picturebytes::jpegSegment;
    const TempFolder dir;
    // These two markers open and close a JPEG; the cases place everything else between them.
    const std::string start = "\xFF\xD8";
    const std::string end = "\xFF\xD9";
    const std::string small = jpegFrameHeader(16, 16);
    const std::string huge = jpegFrameHeader(30000, 30000);
    // The two bytes stand for coded data. Neither is 0xFF, so they cannot be taken for the
    // beginning of a marker.
    const std::string scan = picturebytes::jpegScanHeader() + "\x12\x34";
    // In every case a 16 x 16 header lies before the 30000 x 30000 one, so a check that was
    // content with the first frame header it saw would let the file pass. In the TEM case the
    // length 00 06 would cover itself and the 4 bytes that open the next segment, landing exactly
    // on the small header.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        // Read as a length, the two bytes after TEM lead into the payload of the next segment,
        // where a small frame header lies; the decoder skips them and that segment.
        {"behind TEM", start + "\xFF\x01" + std::string("\x00\x06", 2) + jpegSegment(0xEF, small) + huge + scan + end},
        {"second frame header", start + small + huge + scan + end},
        {"after the coded data", start + small + scan + huge + end},
        {"after a restart marker", start + small + scan + "\xFF\xD3" + huge + end},
        {"after a stuffed byte", start + small + scan + std::string("\xFF\x00", 2) + huge + end},
        {"after fill bytes", start + small + scan + "\xFF\xFF\xFF" + huge + end},
        {"after bytes that are no marker", start + small + "junk" + huge + scan + end},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("f.jpg", c.bytes);
        const BitmapResult loaded = Bitmap::load(dir / "f.jpg");
        EXPECT_TRUE(loaded.bitmap.isEmpty());
        // The small header has an acceptable size, so the dimensions in the text show which of the
        // two was judged.
        EXPECT_NE(loaded.error.find("f.jpg\": picture size 30000 x 30000 refused"), std::string::npos) << loaded.error;
    }
}

// The counterpart of the test above: a check that is too eager must not refuse good pictures. A
// huge frame header inside a segment is payload and is skipped by the segment's length, and one
// after the end marker is not part of the picture.
TEST(BitmapLoad, JpegWithMarkersWithoutLengthOrStrayBytesStillLoads) {
    const TempFolder dir;
    ASSERT_TRUE(gradientPicture().saveJpeg(dir / "real.jpg", 95).ok());
    const std::string real = dir.read("real.jpg");
    const std::string huge = picturebytes::jpegFrameHeader(30000, 30000);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"TEM after the start", real.substr(0, 2) + "\xFF\x01" + real.substr(2)},
        {"stray bytes after the start", real.substr(0, 2) + "junk" + real.substr(2)},
        {"frame header inside a segment", real.substr(0, 2) + picturebytes::jpegSegment(0xEF, huge) + real.substr(2)},
        {"frame header after the end", real + huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("f.jpg", c.bytes);
        const BitmapResult loaded = Bitmap::load(dir / "f.jpg");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        EXPECT_EQ(loaded.bitmap.width(), 64);
        // The shift binds tighter than the mask, so this is the red byte. JPEG loses detail, which
        // is why a difference of up to 8 from 160 is accepted.
        EXPECT_NEAR(static_cast<int>(loaded.bitmap.pixel(40, 20) >> 16 & 0xFF), 160, 8);
    }
}

TEST(BitmapLoad, PngThatEndsEarlyIsDamaged) {
    const TempFolder dir;
    Bitmap noise = Bitmap::create(64, 64).bitmap;
    // A fixed start value gives the same noise, and so the same cuts, in every run.
    std::uint32_t seed = 12345;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Unsigned arithmetic wraps around by definition, so the overflow is harmless. Noise
            // hardly compresses, which keeps the file long enough for the cuts to fall within its
            // pixel data.
            seed = seed * 1103515245u + 12345u;
            // The shift by 8 leaves 24 bits, which fit below the alpha byte.
            noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    }
    ASSERT_TRUE(noise.savePng(dir / "whole.png").ok());
    const std::string whole = dir.read("whole.png");
    // The uncut file has to load, otherwise the refusals below would prove nothing about cutting.
    ASSERT_TRUE(Bitmap::load(dir / "whole.png").ok());
    for (const std::size_t kept : {whole.size() / 4, whole.size() / 2, whole.size() * 3 / 4}) {
        SCOPED_TRACE(kept);
        dir.write("cut.png", whole.substr(0, kept));
        const BitmapResult loaded = Bitmap::load(dir / "cut.png");
        EXPECT_TRUE(loaded.bitmap.isEmpty());
        EXPECT_NE(loaded.error.find("cut.png\" is damaged"), std::string::npos) << loaded.error;
    }
}

TEST(BitmapCreate, RefusesEmptyAndAbsurdSizes) {
    // 40000 x 1 is refused although it has few pixels, so length of a side matters by itself;
    // 20000 x 20000 would be 400 million pixels, or 1.6 GB.
    const struct { std::int32_t width, height; } refused[] = {{0, 10}, {10, 0}, {-1, 5}, {40000, 1}, {20000, 20000}};
    for (const auto& size : refused) {
        const BitmapResult result = Bitmap::create(size.width, size.height);
        EXPECT_TRUE(result.bitmap.isEmpty());
        EXPECT_NE(result.error.find("refused"), std::string::npos) << result.error;
    }
    const BitmapResult made = Bitmap::create(3, 2);
    ASSERT_TRUE(made.ok());
    // A new picture starts out opaque black, not transparent, although all its pixels could hold
    // an alpha.
    EXPECT_EQ(made.bitmap.pixel(2, 1), black);
    EXPECT_EQ(made.bitmap.bitsPerPixel(), 32);
}

Bitmap testPicture(bool withAlpha) {
    Bitmap bitmap = Bitmap::create(4, 3).bitmap;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The columns get alpha 0, 80, 160 and 240. Column 0 is fully transparent but still
            // has a colour, so a save that drops or premultiplies invisible colours would show in
            // the exact comparison.
            const std::uint32_t alpha = withAlpha ? static_cast<std::uint32_t>(x * 80) : 0xFF;
            bitmap.setPixel(x, y, (alpha << 24) | static_cast<std::uint32_t>(x * 60 << 16 | y * 100 << 8 | 0x33));
        }
    }
    return bitmap;
}

TEST(BitmapSave, PngAndBmpRoundTripExactly) {
    const TempFolder dir;
    for (bool withAlpha : {false, true}) {
        const Bitmap original = testPicture(withAlpha);
        ASSERT_TRUE(original.savePng(dir / "p.png").ok());
        const Bitmap png = Bitmap::load(dir / "p.png").bitmap;
        // The depth after loading depends on the content: a picture without transparency comes
        // back from PNG with 24 bits, one with transparency with 32.
        EXPECT_EQ(png.bitsPerPixel(), withAlpha ? 32 : 24);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(png.pixel(x, y), original.pixel(x, y));
            }
        }
    }
    const Bitmap opaque = testPicture(false);
    ASSERT_TRUE(opaque.saveBmp(dir / "p.bmp").ok());
    const Bitmap bmp = Bitmap::load(dir / "p.bmp").bitmap;
    ASSERT_EQ(bmp.width(), 4);
    // Opposite corners differ, 0xFFB4C833 here against 0xFF000033 at the origin, so a flipped
    // picture would not pass.
    EXPECT_EQ(bmp.pixel(3, 2), opaque.pixel(3, 2));
    EXPECT_EQ(bmp.pixel(0, 0), opaque.pixel(0, 0));
}

TEST(BitmapSave, JpegQualityChangesTheFile) {
    const TempFolder dir;
    const Bitmap picture = gradientPicture();
    ASSERT_TRUE(picture.saveJpeg(dir / "low.jpg", 10).ok());
    ASSERT_TRUE(picture.saveJpeg(dir / "high.jpg", 95).ok());
    // The gradient picture is the same in both files, so only the quality can account for the
    // difference in size.
    EXPECT_LT(dir.read("low.jpg").size(), dir.read("high.jpg").size());
    const BitmapResult back = Bitmap::load(dir / "high.jpg");
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.bitmap.bitsPerPixel(), 24);
    EXPECT_NEAR(static_cast<int>(back.bitmap.pixel(40, 20) >> 16 & 0xFF), 160, 8);
}

TEST(BitmapSave, FailureKeepsTheOldFileAndNamesTheTarget) {
    const TempFolder dir;
    dir.write("keep.png", "old content");
    dir.write("plain", "a file, not a folder");
    // A path that leads through a plain file cannot be opened, so this save must fail whatever
    // rights the user has.
    const SaveResult noFolder = testPicture(false).saveBmp(dir / "plain" / "x.bmp");
    EXPECT_FALSE(noFolder.ok());
    EXPECT_NE(noFolder.error.find((dir / "plain" / "x.bmp").string()), std::string::npos) << noFolder.error;
    // An empty bitmap has nothing to write. The save must fail without touching the target, which
    // the comparison with the old content confirms.
    const SaveResult empty = Bitmap{}.savePng(dir / "keep.png");
    EXPECT_NE(empty.error.find("keep.png"), std::string::npos) << empty.error;
    EXPECT_EQ(dir.read("keep.png"), "old content");
}

} // namespace
