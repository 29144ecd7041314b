#pragma once

// An RGBA raster: the pictures that the system loads from files, the back buffers and memory
// bitmaps that a device context draws into, and the pictures it saves.

#include "platform/DcTypes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct BitmapResult;
struct SaveResult;

class Bitmap {
public:
    // Larger bitmaps are refused: nothing the system draws comes near, while a damaged or hostile
    // file header asking for more would take the memory of the whole machine.
    static constexpr std::int32_t maxSide = 32767;
    static constexpr std::int64_t maxPixels = std::int64_t{1} << 25; // 128 MiB of pixels
    // Both sides at least 1 and within the limits above.
    static bool sizeAllowed(std::int64_t width, std::int64_t height);

    Bitmap() = default;

    // A bitmap of opaque black pixels, as a new screen-compatible bitmap starts.
    static BitmapResult create(std::int32_t width, std::int32_t height);

    // BMP (1, 4, 8, 16, 24 and 32 bits, bottom-up and top-down), PNG, JPEG, GIF (first frame) and
    // ICO (the largest picture). The error names the file.
    static BitmapResult load(const std::filesystem::path& path);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    bool isEmpty() const { return pixels_.empty(); }

    // The colour depth of the picture as it was stored, which decides how it is drawn: 1 for
    // one-bit pictures (white is then transparent), 32 for pictures with an alpha channel, 24 for
    // true-colour pictures without one, 8 or 4 for palette pictures. Created bitmaps answer 32.
    std::int32_t bitsPerPixel() const { return bitsPerPixel_; }

    // Pixels are 0xAARRGGBB words, rows top to bottom without padding. Loaded pictures carry
    // their alpha unpremultiplied; alpha blending expects premultiplied colours, so a caller
    // premultiplies before it blends. Shapes and text leave the pixels they touch opaque; copies
    // take the source's alpha along.
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const { return pixels_[index(x, y)]; }
    void setPixel(std::int32_t x, std::int32_t y, std::uint32_t argb) { pixels_[index(x, y)] = argb; }
    std::uint32_t* row(std::int32_t y) { return pixels_.data() + index(0, y); }
    const std::uint32_t* row(std::int32_t y) const { return pixels_.data() + index(0, y); }
    std::uint32_t* data() { return pixels_.data(); }
    const std::uint32_t* data() const { return pixels_.data(); }

    // Each writes the whole file under a temporary name beside the target and renames it, so the
    // target is either the old file or the complete new one. The error names the file.
    SaveResult savePng(const std::filesystem::path& path) const;
    // At a zlib compression level from 0 (none) to 9 (smallest); levels outside are clamped.
    SaveResult savePng(const std::filesystem::path& path, int compressionLevel) const;
    SaveResult saveJpeg(const std::filesystem::path& path, int quality) const;
    SaveResult saveBmp(const std::filesystem::path& path) const;

private:
    std::size_t index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t bitsPerPixel_ = 32;
    std::vector<std::uint32_t> pixels_;
};

struct BitmapResult {
    Bitmap bitmap;     // empty on failure
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
};

struct SaveResult {
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
};

// Opaque pixel word of a colour, and the colour of a pixel word (alpha dropped).
constexpr std::uint32_t pixelOf(Color color) {
    return 0xFF000000u | (static_cast<std::uint32_t>(redOf(color)) << 16) |
           (static_cast<std::uint32_t>(greenOf(color)) << 8) | blueOf(color);
}
constexpr Color colorOf(std::uint32_t argb) {
    return rgb(static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
               static_cast<std::uint8_t>(argb));
}

} // namespace platform
