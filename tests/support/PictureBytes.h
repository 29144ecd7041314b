#pragma once

// Picture files written byte by byte in the tests, so that each fixture shows exactly the layout
// it is about and no binary file has to be kept.

#include <cstdint>
#include <string>
#include <vector>

namespace picturebytes {

inline void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
inline void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

struct Bmp {
    int bitsPerPixel = 24;
    int width = 0;
    int height = 0;
    bool topDown = false;
    std::vector<std::uint32_t> palette; // 0xRRGGBB, for 1, 4 and 8 bits
    std::vector<std::uint32_t> pixels;  // row by row from the top: palette indexes, or 0xAARRGGBB
};

// A BMP file with a 40-byte header and plain (uncompressed) rows.
inline std::string bmpFile(const Bmp& bmp) {
    const int rowBytes = (bmp.width * bmp.bitsPerPixel + 31) / 32 * 4;
    std::string rows;
    for (int fileRow = 0; fileRow < bmp.height; ++fileRow) {
        const int y = bmp.topDown ? fileRow : bmp.height - 1 - fileRow;
        std::string row(static_cast<std::size_t>(rowBytes), '\0');
        for (int x = 0; x < bmp.width; ++x) {
            const std::uint32_t p = bmp.pixels[static_cast<std::size_t>(y * bmp.width + x)];
            switch (bmp.bitsPerPixel) {
            case 1:
                row[x / 8] = static_cast<char>(row[x / 8] | ((p & 1) << (7 - x % 8)));
                break;
            case 4:
                row[x / 2] = static_cast<char>(row[x / 2] | ((p & 15) << (x % 2 == 0 ? 4 : 0)));
                break;
            case 8:
                row[x] = static_cast<char>(p);
                break;
            case 24:
                row[x * 3] = static_cast<char>(p);
                row[x * 3 + 1] = static_cast<char>(p >> 8);
                row[x * 3 + 2] = static_cast<char>(p >> 16);
                break;
            default:
                row[x * 4] = static_cast<char>(p);
                row[x * 4 + 1] = static_cast<char>(p >> 8);
                row[x * 4 + 2] = static_cast<char>(p >> 16);
                row[x * 4 + 3] = static_cast<char>(p >> 24);
                break;
            }
        }
        rows += row;
    }
    const auto paletteBytes = static_cast<std::uint32_t>(bmp.palette.size() * 4);
    std::string out = "BM";
    put32(out, 54 + paletteBytes + static_cast<std::uint32_t>(rows.size()));
    put32(out, 0);
    put32(out, 54 + paletteBytes);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(bmp.width));
    put32(out, static_cast<std::uint32_t>(bmp.topDown ? -bmp.height : bmp.height));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bmp.bitsPerPixel));
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(rows.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<std::uint32_t>(bmp.palette.size()));
    put32(out, 0);
    for (std::uint32_t colour : bmp.palette) {
        put32(out, colour & 0xFFFFFF);
    }
    return out + rows;
}

// The head of a GIF: the size of its screen and a global palette of red and black.
inline std::string gifScreen(int width, int height) {
    std::string out = "GIF89a";
    put16(out, static_cast<std::uint32_t>(width));
    put16(out, static_cast<std::uint32_t>(height));
    return out + std::string("\x80\x00\x00\xFF\x00\x00\x00\x00\x00", 9);
}

// A frame at the screen's corner whose coded data holds one pixel of palette entry 0.
inline std::string gifFrame(int width, int height) {
    std::string out = ",";
    put32(out, 0);
    put16(out, static_cast<std::uint32_t>(width));
    put16(out, static_cast<std::uint32_t>(height));
    return out + std::string("\x00\x02\x02\x44\x01\x00", 6);
}

// A 1 x 1 GIF whose only pixel is palette entry 0, red.
inline std::string redPixelGif() {
    return gifScreen(1, 1) + gifFrame(1, 1) + ";";
}

// A JPEG marker segment: the marker, the length (big-endian, counting itself) and the payload.
inline std::string jpegSegment(std::uint8_t marker, const std::string& payload) {
    const auto length = static_cast<std::uint32_t>(payload.size() + 2);
    std::string out = {'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length)};
    return out + payload;
}

// A baseline frame header of three components, as a colour JPEG has.
inline std::string jpegFrameHeader(int width, int height) {
    std::string payload = {8, static_cast<char>(height >> 8), static_cast<char>(height), static_cast<char>(width >> 8),
                           static_cast<char>(width)};
    payload += std::string("\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 10);
    return jpegSegment(0xC0, payload);
}

// The head of a scan of those three components; its coded data follows.
inline std::string jpegScanHeader() {
    return jpegSegment(0xDA, std::string("\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 10));
}

// An icon holding one 32-bit picture of size x size pixels, all of them `argb`.
inline std::string iconFile(int size, std::uint32_t argb) {
    std::string image;
    put32(image, 40);
    put32(image, static_cast<std::uint32_t>(size));
    put32(image, static_cast<std::uint32_t>(2 * size)); // colour rows and mask rows
    put16(image, 1);
    put16(image, 32);
    for (int i = 0; i < 6; ++i) {
        put32(image, 0);
    }
    for (int i = 0; i < size * size; ++i) {
        put32(image, argb);
    }
    const int maskRowBytes = (size + 31) / 32 * 4;
    image += std::string(static_cast<std::size_t>(maskRowBytes * size), '\0');

    std::string out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.push_back(static_cast<char>(size));
    out.push_back(static_cast<char>(size));
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<std::uint32_t>(image.size()));
    put32(out, 6 + 16);
    return out + image;
}

} // namespace picturebytes
