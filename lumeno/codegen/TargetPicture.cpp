/*
 * Turns an uncompressed BMP file into a record of size, layout flag, depth and packed pixels, and
 * appends it to the writer's picture bytes. readBmpPicture checks the head and brings all depths
 * into one form, top row first; convertPicture then picks the depth and layout for the display and
 * packs the pixels. The writer drives both from appendBitmap through convertBitmap, which finds
 * the file, reports failures and fetches the colour table. setPictureDisplay has to come before
 * appendBitmap, because the display is read at each conversion. A picture that fails adds no
 * record, yet appendBitmap still answers a position.
 */
#include "lumeno/codegen/TargetPicture.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/PictureLookup.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

constexpr int messageBitmapMissing = 5;
constexpr int messageBitmapTooLarge = 99;
constexpr int messageBitmapCompressed = 211;
// The last head field read takes bytes 34 to 37, so this one length check covers every load in
// readBmpPicture.
constexpr std::size_t headBytes = 38; // up to the image size at offset 34

// Puts the lowest byte first: 36 04 00 00 gives 0x436, or 1078. The step through uint8_t keeps
// bytes above 0x7F from being sign-extended over the higher bits. The caller must make sure that
// four bytes exist at `at`.
uint32_t load32(std::string_view file, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<uint8_t>(file[at + i])) << (8 * i);
    }
    return value;
}

uint16_t load16(std::string_view file, std::size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8);
}

// Only the low 16 bits survive. 320 is 0x0140 and goes out as 01 40 with the high byte first, else
// as 40 01.
void put16(std::string& out, int32_t value, bool highByteFirst) {
    const auto low = static_cast<char>(value & 0xFF);
    const auto high = static_cast<char>((value >> 8) & 0xFF);
    out.push_back(highByteFirst ? high : low);
    out.push_back(highByteFirst ? low : high);
}

// The pixel of a file row: 1 for a clear bit of a 1-bit picture, the nibble, the byte, or the
// byte of a 24-bit pixel.
uint8_t filePixel(const uint8_t* row, int32_t bitsPerPixel, int32_t index) {
    switch (bitsPerPixel) {
    case 1:
        // The leftmost pixel sits in the highest bit: index 10 reads row[1] shifted right by 5.
        // The result is inverted here, and the 1-bit writers below turn it back.
        return (row[index / 8] >> (7 - index % 8) & 1) != 0 ? 0 : 1;
    case 4:
        // Even pixels are in the high nibble: index 5 is the low nibble of row[2].
        return index % 2 == 0 ? row[index / 2] >> 4 : row[index / 2] & 0x0F;
    default:
        return row[index];
    }
}

// Pixels of 1, 2 or 4 bits row by row, the first pixel of a byte in its highest bits; a row's
// last byte keeps its pixels there.
template <typename Bits> void writeRows(std::string& out, const BmpPicture& picture, int32_t depth, Bits bits) {
    const int32_t perByte = 8 / depth;
    for (int32_t y = 0; y < picture.height; ++y) {
        uint8_t byte = 0;
        for (int32_t x = 0; x < picture.width; ++x) {
            const int32_t slot = x % perByte;
            // Slot 0 fills the top bits: at depth 2, x = 1 is shifted by 4 into bits 5 and 4. The
            // mask keeps a value wider than the depth out of its neighbours' bits.
            byte =
                static_cast<uint8_t>(byte | (bits(picture.at(x, y)) & ((1 << depth) - 1)) << (8 - depth * (slot + 1)));
            // A row's end also flushes the byte, so each row starts on a fresh byte: 10 pixels of
            // 1 bit take 2 bytes.
            if (slot == perByte - 1 || x == picture.width - 1) {
                out.push_back(static_cast<char>(byte));
                byte = 0;
            }
        }
    }
}

// Pixels of 1 or 2 bits in bands of eight rows, column by column: per column one byte for each bit
// of the pixels, bit 0 the band's top row. A band cut off at the bottom leaves its missing rows
// clear.
void writeBands(std::string& out, const BmpPicture& picture, int32_t depth) {
    for (int32_t top = 0; top < picture.height; top += 8) {
        // A height of 20 gives bands at 0, 8 and 16, the last with 4 rows.
        const int32_t rows = std::min(8, picture.height - top);
        for (int32_t x = 0; x < picture.width; ++x) {
            uint8_t low = 0;
            uint8_t high = 0;
            for (int32_t k = 0; k < rows; ++k) {
                const uint8_t value = picture.at(x, top + k);
                if (depth == 1) {
                    // Value 0 stands for a set bit of the file, so this undoes the inversion made
                    // in filePixel.
                    low = static_cast<uint8_t>(low | (value == 0 ? 1 : 0) << k);
                } else {
                    // Only the two low bits of a palette index count: 6 (binary 110) gives 0 in
                    // the low byte and 1 in the high one.
                    low = static_cast<uint8_t>(low | (value & 1) << k);
                    high = static_cast<uint8_t>(high | (value >> 1 & 1) << k);
                }
            }
            out.push_back(static_cast<char>(low));
            if (depth == 2) {
                out.push_back(static_cast<char>(high));
            }
        }
    }
}

} // namespace

BmpReadResult readBmpPicture(std::string_view file) {
    using Problem = BmpReadResult::Problem;
    BmpReadResult result;
    if (file.size() < headBytes) {
        result.problem = Problem::damaged;
        return result;
    }
    const uint32_t dataOffset = load32(file, 10);
    const auto width = static_cast<int32_t>(load32(file, 18));
    const auto storedHeight = static_cast<int32_t>(load32(file, 22));
    // Widened before taking the absolute value, since the smallest 32-bit number has no positive
    // counterpart in 32 bits.
    const int64_t height = std::abs(static_cast<int64_t>(storedHeight));
    const int32_t bitsPerPixel = load16(file, 28);
    const uint32_t compression = load32(file, 30);
    const uint32_t imageSize = load32(file, 34);
    // Set before the checks so that the caller can name the depth of a picture it turns down.
    result.picture.bitsPerPixel = bitsPerPixel;
    // The first match decides: a compressed 32-bit file is reported as compressed, not as too
    // deep.
    if (compression != 0) {
        result.problem = Problem::compressed;
    } else if (bitsPerPixel > 24) {
        result.problem = Problem::tooDeep;
    } else if (width > maxPictureWidth || height > maxPictureHeight) {
        result.problem = Problem::tooLarge;
    } else if (width <= 0 || height == 0) {
        result.problem = Problem::damaged;
    } else if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) {
        result.problem = Problem::unsupported;
    }
    if (result.problem != Problem::none) {
        return result;
    }
    // Bits rounded up to whole bytes: 10 pixels of 1 bit need 2 bytes.
    const int64_t rowBytes = (static_cast<int64_t>(width) * bitsPerPixel + 7) / 8;
    // The distance between rows comes from the stored image size if there is one; otherwise rows
    // are padded to a multiple of 4, so 5 pixels of 24 bits take 16 bytes instead of 15.
    const int64_t rowLength = imageSize != 0 ? imageSize / height : (rowBytes + 3) / 4 * 4;
    // The last row needs only its pixels, not its padding. The sum is made in 64 bits so that a
    // large offset cannot wrap and pass.
    if (static_cast<int64_t>(dataOffset) + (height - 1) * rowLength + rowBytes > static_cast<int64_t>(file.size())) {
        result.problem = Problem::damaged;
        return result;
    }
    BmpPicture& picture = result.picture;
    picture.width = width;
    picture.height = static_cast<int32_t>(height);
    const int32_t bytesPerPixel = picture.bytesPerPixel();
    picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel, 255);
    // A file stores its bottom row first unless its height is negative.
    const bool topDown = storedHeight < 0;
    for (int32_t r = 0; r < picture.height; ++r) {
        const auto* row = reinterpret_cast<const uint8_t*>(file.data() + dataOffset + r * rowLength);
        // In a bottom-up file of 4 rows, file row 0 becomes picture row 3.
        const int32_t y = topDown ? r : picture.height - 1 - r;
        uint8_t* target = picture.pixels.data() + static_cast<std::size_t>(y) * width * bytesPerPixel;
        // Counts bytes for 24-bit pictures and pixels for the others, where bytesPerPixel is 1.
        for (int32_t i = 0; i < width * bytesPerPixel; ++i) {
            target[i] = bitsPerPixel == 24 ? row[i] : filePixel(row, bitsPerPixel, i);
        }
    }
    return result;
}

int32_t lookupColour(int32_t value, std::string_view colourTable) {
    if (colourTable.empty()) {
        return value;
    }
    // The leading newline ties the key to a line start, the first line included; otherwise the key
    // for 1 would also match in "11:".
    const std::string table = "\n" + std::string(colourTable);
    const std::string key = "\n" + std::to_string(value) + ":";
    const std::size_t found = table.find(key);
    if (found == std::string::npos) {
        return value;
    }
    // The low byte alone is kept: 300 becomes 44.
    return platform::atoiC(std::string_view(table).substr(found + key.size())) & 0xFF;
}

std::string convertPicture(const BmpPicture& picture, const PictureDisplay* display, std::string_view colourTable,
                           bool highByteFirst) {
    const int32_t bh = display ? display->bh : 0;
    // Only a 4-bit picture on a 2-bit display changes its depth; every other combination keeps the
    // file's.
    const int32_t depth = display && picture.bitsPerPixel == 4 && display->bitsPerPixel == 2 ? 2 : picture.bitsPerPixel;
    std::string out;
    put16(out, picture.width, highByteFirst);
    put16(out, picture.height, highByteFirst);
    // With bh 0 the depths 1 and 2 are written in bands and set the flag; bh 1 clears it, and so
    // do the depths 4, 8 and 24 whatever bh is.
    out.push_back(static_cast<char>(bh == 0 && depth <= 3 ? 1 : 0));
    out.push_back(static_cast<char>(depth));

    // The pixels of 1, 4 and 8 bits are palette indexes: their display values once for all.
    std::array<uint8_t, 256> shown{};
    for (int32_t value = 0; value < 256; ++value) {
        shown[static_cast<std::size_t>(value)] = static_cast<uint8_t>(lookupColour(value, colourTable));
    }
    switch (depth) {
    case 1:
        if (bh == 1) {
            // Without a table a set file bit arrives as 0 and leaves as 1 again. A table with
            // "0:1" and "1:0" swaps the two; the band layout does not consult the table.
            writeRows(out, picture, 1, [&](uint8_t v) { return shown[v] == 0 ? 1 : 0; });
        } else {
            writeBands(out, picture, 1);
        }
        break;
    case 2:
        if (bh == 1) {
            // Takes the palette index itself, without the colour table; writeRows cuts it to two
            // bits, so 7 becomes 3.
            writeRows(out, picture, 2, [](uint8_t v) { return v; });
        } else {
            writeBands(out, picture, 2);
        }
        break;
    case 4:
        writeRows(out, picture, 4, [&](uint8_t v) { return shown[v]; });
        break;
    case 8:
        for (const uint8_t v : picture.pixels) {
            out.push_back(static_cast<char>(shown[v]));
        }
        break;
    default:
        out.append(reinterpret_cast<const char*>(picture.pixels.data()), picture.pixels.size());
        break;
    }
    return out;
}

// --- The writer's picture file -----------------------------------------------------------------

platform::ResolvedPath resolvePictureFile(std::string_view path, std::string& expanded) {
    // `expanded` belongs to the caller and receives the path with its variables replaced. Any
    // answer but 1 gives an empty path with an error text, which convertBitmap checks for.
    if (FDSolveEnvironment(expanded, path) != 1) {
        return {{}, "\"" + std::string(path) + "\" names an unknown variable"};
    }
    return platform::resolveIn(FDgetProjectFolder(), expanded, false);
}

void CodeWriter::setPictureDisplay(std::optional<PictureDisplay> display) {
    pictureDisplay_ = display;
}

int32_t CodeWriter::appendBitmap(const std::string& path) {
    // Taken before the conversion, so it is the record's first byte. After a failure it is simply
    // the current end, which the next picture may share.
    const auto start = static_cast<int32_t>(pictureBytes_.size());
    if (const int32_t written = convertBitmap(path); written > 0) {
        pictures_.push_back({start, written});
    }
    const auto alignment = static_cast<std::size_t>(std::max(format_.binaryAlignment, 1));
    // Fills up behind the record so that the next one starts aligned; the length kept in pictures_
    // excludes this filling. With alignment 4, a size of 19 gets one byte.
    while (pictureBytes_.size() % alignment != 0) {
        pictureBytes_.push_back('1');
    }
    return start;
}

int32_t CodeWriter::convertBitmap(const std::string& path) {
    if (isVirtualModul()) {
        return 0;
    }
    std::string expanded;
    const platform::ResolvedPath resolved = resolvePictureFile(path, expanded);
    // A path that did not resolve becomes a failed read, so both cases end in the same report.
    platform::FileContent content =
        resolved.path.empty() ? platform::FileContent{{}, resolved.error} : platform::readWholeFile(resolved.path);
    if (!content.error.empty()) {
        errHandler().report(path, messageBitmapMissing);
        return 0;
    }
    BmpReadResult read = readBmpPicture(content.bytes);
    // The picture holds its own copy of the pixels, so the file's bytes can go before the
    // conversion.
    content.bytes.clear();
    using Problem = BmpReadResult::Problem;
    switch (read.problem) {
    case Problem::none:
        break;
    case Problem::compressed:
        errHandler().report(path, messageBitmapCompressed);
        return 0;
    // Both share one message, which names the largest size allowed.
    case Problem::damaged:
    case Problem::tooLarge:
        errHandler().report(platform::formatC("x=%d , y=%d", maxPictureWidth, maxPictureHeight), messageBitmapTooLarge);
        return 0;
    case Problem::tooDeep:
        errHandler().report(path + " > 24 Bit", ErrHandler::freeText);
        return 0;
    case Problem::unsupported:
        errHandler().report(path + " " + std::to_string(read.picture.bitsPerPixel) + " Bit", ErrHandler::freeText);
        return 0;
    }
    std::string colourTable;
    // The table is optional: if it does not resolve, colourTable stays empty and lookupColour
    // answers each value unchanged.
    const platform::ResolvedPath table = platform::resolveIn(FDgetProjectFolder(), "coltab_", false);
    if (!table.path.empty()) {
        colourTable = platform::readWholeFile(table.path).bytes;
    }
    const std::string record =
        convertPicture(read.picture, pictureDisplay_ ? &*pictureDisplay_ : nullptr, colourTable, format_.bigEndian);
    pictureBytes_ += record;
    return static_cast<int32_t>(record.size());
}
