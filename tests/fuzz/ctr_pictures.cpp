// The controller's pictures as the simulated program hands them to the display library: the first
// four bytes are the offset of a picture (little-endian), the rest are the pictures. Whatever the
// bytes, a picture is found only when everything its decoding reads lies inside them, and every one
// of its pixels decodes.

#include "FuzzTarget.h"

#include "pagora/display/CtrBitmapStore.h"

#include <array>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    const int64_t offset =
        static_cast<int32_t>(data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24));
    const CtrBitmapStore store(std::span<const uint8_t>(data + 4, size - 4));
    std::array<platform::Color, 16> file16{};
    std::array<platform::Color, 256> colours{};
    const CtrPictureColours palette{1, 2, &file16, &colours};
    for (const int64_t at : {offset, int64_t{0}}) {
        const std::optional<CtrPicture> picture = store.picture(at);
        if (!picture) {
            continue;
        }
        if (at < 0 || static_cast<std::size_t>(at) + 6 > store.size()) {
            std::abort();
        }
        // Large pictures are sampled along their edges and diagonal, where the reads reach furthest.
        const int32_t w = picture->width;
        const int32_t h = picture->height;
        if (static_cast<int64_t>(w) * h <= 65536) {
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    picture->colour(x, y, palette);
                }
            }
        } else {
            for (int32_t i = 0; i < std::max(w, h); ++i) {
                picture->colour(std::min(i, w - 1), h - 1, palette);
                picture->colour(w - 1, std::min(i, h - 1), palette);
                picture->colour(std::min(i, w - 1), std::min(i, h - 1), palette);
            }
        }
    }
    return 0;
}
