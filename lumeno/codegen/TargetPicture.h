#pragma once

// Pictures for the controller's own display: a Windows BMP file read byte by byte and converted
// into the display's pixel format, as one record of ksml.bmp. The byte reading is our own and
// kept here: the design compilation must not depend on the display emulation's reader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The pixels of an uncompressed BMP file of 1, 4, 8 or 24 bits per pixel, the top row first. One
// byte per pixel (three for 24 bits): a 1-bit pixel is 1 for a clear bit and 0 for a set one, a 4-
// or 8-bit pixel its palette index, a 24-bit pixel its three bytes as stored.
struct BmpPicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    std::vector<uint8_t> pixels;

    int32_t bytesPerPixel() const { return bitsPerPixel == 24 ? 3 : 1; }
    uint8_t at(int32_t x, int32_t y, int32_t byte = 0) const {
        return pixels[static_cast<std::size_t>((y * width + x) * bytesPerPixel() + byte)];
    }
};

struct BmpReadResult {
    enum class Problem {
        none,
        damaged, // too short for its head or its rows, or without a width or height
        compressed,
        tooLarge,    // beyond 1600 x 1200
        tooDeep,     // more than 24 bits per pixel
        unsupported, // a depth other than 1, 4, 8 and 24
    };
    Problem problem = Problem::none;
    BmpPicture picture;
};

inline constexpr int32_t maxPictureWidth = 1600;
inline constexpr int32_t maxPictureHeight = 1200;

BmpReadResult readBmpPicture(std::string_view file);

// What the controller's display asks of its pictures: the row-wise layout (BH 1) or bands of
// eight rows column by column, and a display of 2 bits per pixel takes 4-bit pictures in 2 bits.
struct PictureDisplay {
    int32_t bh = 0;
    int32_t bitsPerPixel = 1;
};

// The display value of a picture colour: the number after "<value>:" on a line of the colour
// table, its low byte; the value itself when no line gives one.
int32_t lookupColour(int32_t value, std::string_view colourTable);

// The record of the picture for ksml.bmp: width and height in 16 bits (high byte first for a
// big-endian target), the band flag, the output depth and the pixel data. `display` may be null.
std::string convertPicture(const BmpPicture& picture, const PictureDisplay* display, std::string_view colourTable,
                           bool highByteFirst);
