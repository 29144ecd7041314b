/*
 * Finds pictures in the controller's byte block and turns their pixel bits into colours. A lookup
 * reads the head, works out the last byte that decoding would touch and refuses the picture if
 * that byte lies outside the block. The colour decoding relies on this check and indexes without a
 * test of its own, so a change to how a layout or depth is read has to be made in both places.
 */
#include "pagora/display/CtrBitmapStore.h"

namespace {

constexpr int64_t headBytes = 6;

// The highest byte index (from the first pixel byte) that the decoding of a w x h picture reads;
// -1 when it reads none.
int64_t lastByteRead(const CtrPicture& p) {
    // A picture without pixels, like one of an unknown depth, asks for no bytes and is accepted
    // once its head fits.
    if (p.width == 0 || p.height == 0) {
        return -1;
    }
    const int64_t w = p.width;
    const int64_t lastRow = static_cast<int64_t>(p.height - 1) * p.rowBytes;
    const int64_t band = (p.height - 1) / 8;
    switch (p.bitsPerPixel) {
    case 1:
        // A 10 x 20 picture in the column layout ends in band 19 / 8 = 2 at byte 2 * 10 + 9 = 29;
        // in the row layout, with 2 bytes a row, at 19 * 2 + 1 = 39.
        return p.columnLayout ? band * w + (w - 1) : lastRow + (w - 1) / 8;
    case 2:
        return p.columnLayout ? (band * w + (w - 1)) * 2 + 1 : lastRow + (w - 1) / 4;
    case 4:
        return lastRow + (w - 1) / 2;
    case 8:
        return lastRow + (w - 1);
    case 24:
        return lastRow + 3 * (w - 1) + 2;
    default:
        return -1;
    }
}

} // namespace

std::optional<CtrPicture> CtrBitmapStore::picture(int64_t offset) const {
    const auto size = static_cast<int64_t>(data_.size());
    if (offset < 0 || offset + headBytes > size) {
        return std::nullopt;
    }
    const uint8_t* head = data_.data() + offset;
    CtrPicture p;
    p.width = static_cast<uint16_t>(head[0] | (head[1] << 8));
    p.height = static_cast<uint16_t>(head[2] | (head[3] << 8));
    p.columnLayout = (head[4] & 1) != 0;
    p.bitsPerPixel = head[5];
    p.rowBytes =
        p.columnLayout ? p.width : (static_cast<uint32_t>(p.width) * static_cast<uint32_t>(p.bitsPerPixel) + 7) / 8;
    const int64_t first = offset + headBytes;
    if (first + lastByteRead(p) >= size) {
        return std::nullopt;
    }
    // The span runs to the end of the block, not of the picture, and points into the store, so a
    // picture must not outlive it.
    p.pixels = std::span<const uint8_t>(data_.data() + first, static_cast<std::size_t>(size - first));
    return p;
}

platform::Color CtrPicture::colour(int32_t x, int32_t y, const CtrPictureColours& colours) const {
    const auto at = [this](int64_t index) { return pixels[static_cast<std::size_t>(index)]; };
    const int64_t row = static_cast<int64_t>(y) * rowBytes;
    const int64_t column = static_cast<int64_t>(y / 8) * width + x;
    const auto file16 = [&](unsigned index) { return colours.file16 ? (*colours.file16)[index & 15] : 0; };
    switch (bitsPerPixel) {
    case 1: {
        const bool set =
            columnLayout ? ((at(column) >> (y % 8)) & 1) != 0 : ((at(row + x / 8) >> (7 - x % 8)) & 1) != 0;
        return set ? colours.background : colours.foreground;
    }
    case 2: {
        if (columnLayout) {
            // Each column has two neighbouring bytes per band, the even one with the low bits and
            // the odd one with the high bits of the palette index.
            const unsigned low = (at(column * 2) >> (y % 8)) & 1;
            const unsigned high = (at(column * 2 + 1) >> (y % 8)) & 1;
            return file16(low | (high << 1));
        }
        // The leftmost pixel sits in the highest bits: x 5 is in byte 1, shifted down by 6 - 2 * 1
        // = 4.
        return file16((at(row + x / 4) >> (6 - 2 * (x % 4))) & 3);
    }
    case 4: {
        const uint8_t both = at(row + x / 2);
        return file16(x % 2 == 0 ? both >> 4 : both & 15);
    }
    case 8:
        return colours.colours ? (*colours.colours)[at(row + x)] : 0;
    case 24:
        return platform::rgb(at(row + 3 * x + 2), at(row + 3 * x + 1), at(row + 3 * x));
    default:
        return platform::rgb(0, 0, 0);
    }
}
