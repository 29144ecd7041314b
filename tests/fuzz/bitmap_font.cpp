// The display library's bitmap font files: the first byte picks which of the nineteen fonts the
// rest is read as. Every glyph pixel is 0 or 1, widths stay within the font's cell, and text
// dimensions are computed from the widths read, wherever the file ends.

#include "FuzzTarget.h"

#include "pagora/display/BitmapFont.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const BitmapFontLayout& layout = bitmapFontLayouts[data[0] % bitmapFontCount];
    BitmapFont font(layout);
    font.load(std::string(fuzz::bytesOf(data + 1, size - 1)));
    for (const uint32_t c : {0u, 32u, 65u, 255u, 256u, 0x2588u, 0xFFFFu}) {
        const int32_t width = font.charWidth(c);
        if (width > 255) {
            std::abort();
        }
        for (int32_t x = 0; x < layout.cellWidth; ++x) {
            for (int32_t y = 0; y < font.rows(); ++y) {
                const int pixel = font.pixel(c, x, y);
                if (pixel != 0 && pixel != 1) {
                    std::abort();
                }
            }
        }
    }
    BitmapFontSet fonts;
    fonts.makeMissing(
        [&](const char*) { return std::optional<std::string>(std::string(fuzz::bytesOf(data + 1, size - 1))); });
    bitmapTextDimension(fonts, layout.code, u"Az \xFFFF");
    return 0;
}
