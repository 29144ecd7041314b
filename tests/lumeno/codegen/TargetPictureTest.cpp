#include "lumeno/codegen/TargetPicture.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/PictureBytes.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;
using picturebytes::Bmp;

namespace {

class TargetPicture : public targetfiles::TargetFilesTest {
protected:
    // The picture as a file of the project folder; answers its name.
    std::string picture(const Bmp& bmp, const std::string& name = "p.bmp") {
        dir.write(name, picturebytes::bmpFile(bmp));
        return name;
    }
    static CodeWriter::Format format(int32_t alignment = 2, bool bigEndian = false) {
        CodeWriter::Format f;
        f.binaryAlignment = alignment;
        f.bigEndian = bigEndian;
        return f;
    }
    // The record of one picture for a display of this BH and depth (none without `bh`).
    std::string record(const Bmp& bmp, std::optional<int32_t> bh, int32_t displayBits = 1) {
        CodeWriter writer(format());
        if (bh) {
            writer.setPictureDisplay(PictureDisplay{*bh, displayBits});
        }
        const int32_t size = writer.convertBitmap(picture(bmp));
        return writer.pictureBytes().substr(0, static_cast<std::size_t>(size));
    }
};

// Palette indexes, the top row first.
Bmp oneBit(int width, int height, std::vector<uint32_t> pixels) {
    return Bmp{1, width, height, false, {0xFFFFFF, 0x000000}, std::move(pixels)};
}

// A 1-bit picture 10 pixels wide on a row-wise display: two bytes per row, the row's last two
// pixels in the second byte's highest bits; the head marks no bands.
TEST_F(TargetPicture, RowWiseOneBitRowsEndInAPartByte) {
    const Bmp bmp = oneBit(10, 2, {1, 0, 0, 0, 0, 0, 0, 1, 1, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(record(bmp, 1), "\x0a\x00\x02\x00\x00\x01"s + "\x81\x80"s + "\x00\x40"s);
}

// 16 x 12 on a display in bands: two bands of 16 column bytes, bit 0 the band's top row; the
// second band's missing rows leave bits 4 to 7 clear.
TEST_F(TargetPicture, BandsRunColumnByColumnWithTheTopRowInBitZero) {
    std::vector<uint32_t> pixels(16 * 12, 1);
    pixels[0] = 0;      // column 0, row 0
    pixels[3 * 16] = 0; // column 0, row 3
    const Bmp bmp = oneBit(16, 12, pixels);
    std::string expected = "\x10\x00\x0c\x00\x01\x01"s;
    expected += "\xf6"s + std::string(15, '\xff');
    expected += std::string(16, '\x0f');
    EXPECT_EQ(record(bmp, 0), expected);
    // Without a display definition the bands are written all the same.
    EXPECT_EQ(record(bmp, std::nullopt), expected);
}

// A 4-bit picture for a display of 2 bits per pixel is written in 2 bits: rows of four pixels
// per byte on a row-wise display, two band bytes per column otherwise; 4 bits elsewhere, two
// pixels a byte and an odd last one in the high nibble.
TEST_F(TargetPicture, FourBitPicturesTakeTheDisplaysDepth) {
    const Bmp bmp{4, 5, 1, false, std::vector<uint32_t>(16, 0), {1, 2, 3, 0xE, 6}};
    EXPECT_EQ(record(bmp, 1, 2), "\x05\x00\x01\x00\x00\x02"s + "\x6e\x80"s);
    EXPECT_EQ(record(bmp, 0, 2), "\x05\x00\x01\x00\x01\x02"s + "\x01\x00\x00\x01\x01\x01\x00\x01\x00\x01"s);
    EXPECT_EQ(record(bmp, 0, 4), "\x05\x00\x01\x00\x00\x04"s + "\x12\x3e\x60"s);
}

// 8 bits a byte per pixel, 24 bits the stored bytes; a picture stored from the top comes out the
// same as one stored from the bottom.
TEST_F(TargetPicture, EightAndTwentyFourBitsAreWrittenRowByRowFromTheTop) {
    const Bmp eight{8, 3, 2, false, std::vector<uint32_t>(256, 0), {1, 2, 3, 4, 5, 6}};
    EXPECT_EQ(record(eight, 0), "\x03\x00\x02\x00\x00\x08\x01\x02\x03\x04\x05\x06"s);
    Bmp topDown = eight;
    topDown.topDown = true;
    EXPECT_EQ(record(topDown, 0), record(eight, 0));
    const Bmp deep{24, 1, 2, false, {}, {0x112233, 0x445566}};
    EXPECT_EQ(record(deep, 0), "\x01\x00\x02\x00\x00\x18\x33\x22\x11\x66\x55\x44"s);
}

// Width and height in the target's byte order.
TEST_F(TargetPicture, TheHeadFollowsTheTargetByteOrder) {
    for (const bool bigEndian : {false, true}) {
        CodeWriter writer(format(2, bigEndian));
        writer.convertBitmap(picture(oneBit(300, 1, std::vector<uint32_t>(300, 0))));
        EXPECT_EQ(writer.pictureBytes().substr(0, 4), bigEndian ? "\x01\x2c\x00\x01"s : "\x2c\x01\x01\x00"s);
    }
}

// Pictures start at multiples of BA, '1' bytes between them; a refused picture writes nothing and
// still answers where it would have started. ksml.bmp ends padded with 'e' to the data alignment.
TEST_F(TargetPicture, PicturesStartAtMultiplesOfTheAlignment) {
    CodeWriter::Format f = format(4);
    f.dataAlignment = 8;
    auto writer = openWriter(f);
    writer->setPictureDisplay(PictureDisplay{1, 1});
    const std::string seven = picture(oneBit(8, 1, std::vector<uint32_t>(8, 1)), "seven.bmp");
    const std::string ten = picture(Bmp{8, 4, 1, false, std::vector<uint32_t>(256, 0), {9, 8, 7, 6}}, "ten.bmp");
    EXPECT_EQ(writer->appendBitmap(seven), 0);
    EXPECT_EQ(writer->appendBitmap(ten), 8);
    EXPECT_EQ(writer->appendBitmap("missing.bmp"), 20);
    ASSERT_EQ(writer->pictures().size(), 2u);
    EXPECT_EQ(writer->pictures()[1].offset, 8);
    EXPECT_EQ(writer->pictures()[1].size, 10);
    writer.reset();
    EXPECT_EQ(dir.read("ksml.bmp"),
              "\x08\x00\x01\x00\x00\x01\xff"s + "1" + "\x04\x00\x01\x00\x00\x08\x09\x08\x07\x06"s + "11eeee");
}

// What is refused, with the message that says why; nothing of such a picture is written.
TEST_F(TargetPicture, RefusedPicturesAreReportedAndWriteNothing) {
    struct Case {
        std::string name;
        std::string file;
        int number;
        std::string argument;
    };
    std::string compressed = picturebytes::bmpFile(oneBit(8, 1, std::vector<uint32_t>(8, 0)));
    compressed[30] = 1;
    std::string noHeight = picturebytes::bmpFile(oneBit(8, 1, std::vector<uint32_t>(8, 0)));
    noHeight.replace(22, 4, std::string(4, '\0'));
    const std::string whole = picturebytes::bmpFile(oneBit(8, 2, std::vector<uint32_t>(16, 0)));
    const std::string big = picturebytes::bmpFile(oneBit(1601, 1, std::vector<uint32_t>(1601, 0)));
    const std::string sixteen = picturebytes::bmpFile(Bmp{16, 1, 1, false, {}, {1}});
    const std::string thirtyTwo = picturebytes::bmpFile(Bmp{32, 2, 1, false, {}, {1, 2}});
    const std::string tooLarge = "x=1600 , y=1200";
    const std::vector<Case> cases{
        {"missing.bmp", "", 5, "missing.bmp"},
        {"packed.bmp", compressed, 211, "packed.bmp"},
        {"wide.bmp", big, 99, tooLarge},
        {"flat.bmp", noHeight, 99, tooLarge},
        // Rows are padded to 4 bytes: the last row's one byte of pixels is what is missing.
        {"short.bmp", whole.substr(0, whole.size() - 4), 99, tooLarge},
        {"head.bmp", whole.substr(0, 20), 99, tooLarge},
        {"deep.bmp", thirtyTwo, ErrHandler::freeText, "deep.bmp > 24 Bit"},
        {"sixteen.bmp", sixteen, ErrHandler::freeText, "sixteen.bmp 16 Bit"},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        lineSink->toolLines.clear();
        if (!c.file.empty()) {
            dir.write(c.name, c.file);
        }
        CodeWriter writer(format());
        const int errors = errHandler().getErrorCount();
        EXPECT_EQ(writer.convertBitmap(c.name), 0) << c.name;
        EXPECT_EQ(writer.pictureBytes(), "") << c.name;
        EXPECT_TRUE(reported(c.number, c.argument)) << c.name;
        EXPECT_EQ(errHandler().getErrorCount(), errors + 1) << c.name;
    }
}

// The colour table of the project folder maps the pixels of 1, 4 and 8 bits to display values; a
// line without ":" maps nothing.
TEST_F(TargetPicture, TheColourTableMapsPixelValues) {
    struct Case {
        int32_t value;
        std::string table;
        int32_t shown;
    };
    for (const Case& c : {Case{3, "", 3}, Case{3, "3:7", 7}, Case{3, "13:9\r\n3:300\r\n", 44}, Case{3, "x3:7\n 3:7", 3},
                          Case{3, "3 7\n", 3}, Case{5, "1:1\n5:\n", 0}}) {
        EXPECT_EQ(lookupColour(c.value, c.table), c.shown) << c.table;
    }
    const Bmp eight{8, 2, 1, false, std::vector<uint32_t>(256, 0), {3, 4}};
    dir.write("coltab_", "no colour here\r\n3:7\r\n");
    EXPECT_EQ(record(eight, 0).substr(6), "\x07\x04"s);
    // A 1-bit pixel is set where its display value is 0.
    dir.write("coltab_", "0:1\r\n1:0\r\n");
    EXPECT_EQ(record(oneBit(2, 1, {1, 0}), 1).substr(6), "\x40"s);
}

TEST_F(TargetPicture, AVirtualModuleWritesNoPicture) {
    CodeWriter writer(format());
    Modul modul("Shadow", nullptr);
    writer.setCurrentModul(&modul, true);
    EXPECT_EQ(writer.appendBitmap(picture(oneBit(8, 1, std::vector<uint32_t>(8, 0)))), 0);
    EXPECT_EQ(writer.pictureBytes(), "");
}

} // namespace
