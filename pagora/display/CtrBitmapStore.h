#pragma once

// The controller program's own pictures, handed to the display library once as one block of bytes
// by the simulated program. A picture is named by its byte offset in that block: a six-byte head
// (width and height, little-endian 16-bit each, a flags byte whose bit 0 selects the column layout,
// the bits per pixel) followed by its pixels.

#include "platform/DcTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// What a pixel's bits turn into: a set bit of a one-bit picture the display's background, a clear
// one its foreground; two and four bits index the 16-colour file palette, eight bits the
// 256-colour palette.
struct CtrPictureColours {
    platform::Color background = 0;
    platform::Color foreground = 0;
    const std::array<platform::Color, 16>* file16 = nullptr;
    const std::array<platform::Color, 256>* colours = nullptr;
};

// One picture of the store, its pixels inside the store's bytes.
struct CtrPicture {
    uint16_t width = 0;
    uint16_t height = 0;
    bool columnLayout = false;
    int16_t bitsPerPixel = 0;
    // Bytes per row in the row layout, the width in the column layout.
    uint32_t rowBytes = 0;
    std::span<const uint8_t> pixels;

    // The colour at column x, row y (both inside the picture). Depths other than 1, 2, 4, 8 and 24
    // give black.
    platform::Color colour(int32_t x, int32_t y, const CtrPictureColours& colours) const;
};

class CtrBitmapStore {
public:
    explicit CtrBitmapStore(std::span<const uint8_t> data) : data_(data.begin(), data.end()) {}

    // The picture at `offset`; none when its head, or any pixel byte that its size and depth ask
    // for, lies outside the store, so that a wrong offset from the program never reads past the
    // data.
    std::optional<CtrPicture> picture(int64_t offset) const;
    std::size_t size() const { return data_.size(); }

private:
    std::vector<uint8_t> data_;
};
