/*
 * Decodes the device's column-wise glyph bytes into single pixels and gives the widths, spacing
 * and text sizes that belong to them. A font starts with the cell size of its layout entry;
 * loading may replace the width and rows of a proportional font by those in its header and sets
 * where the glyphs begin. Pixel and width lookups then read the kept bytes with these values.
 * Callers map a width-height code first and use the result to find a font or to measure a text.
 */
#include "pagora/display/BitmapFont.h"

#include <utility>

const std::array<BitmapFontLayout, bitmapFontCount> bitmapFontLayouts = {{
    {"6x8vu.fnt", 6, 8, false, 1},        {"8x12vu.fnt", 8, 12, false, 2},      {"12x16vu.fnt", 12, 16, false, 3},
    {"16x24vu.fnt", 16, 24, false, 4},    {"8x20vu.fnt", 8, 20, false, 5},      {"8x16vu.fnt", 8, 16, false, 6},
    {"uni16x16v.fnt", 16, 16, false, 7},  {"7p8vU.fnt", 6, 8, true, 16135},     {"8p12vU.fnt", 8, 12, true, 16136},
    {"10p16vU.fnt", 12, 16, true, 16138}, {"12p19vU.fnt", 16, 19, true, 16140}, {"24p36vU.fnt", 33, 36, true, 16152},
    {"36p48vU.fnt", 50, 50, true, 16164}, {"48p72vU.fnt", 60, 66, true, 16176}, {"20x32vu.fnt", 20, 32, false, 5152},
    {"4x6v.fnt", 4, 6, false, 1030},      {"14p22vU.fnt", 20, 22, true, 16142}, {"16p24vU.fnt", 22, 24, true, 16144},
    {"8x10vU.fnt", 8, 10, false, 2058},
}};

namespace {

uint8_t byteAt(const std::string& bytes, std::size_t at) {
    return static_cast<uint8_t>(bytes[at]);
}

} // namespace

// A glyph takes one band of cellWidth bytes per started eight rows. A 16 x 19 cell has 18 / 8 + 1
// = 3 bands, so 48 bytes. Glyph size and stride stay those of the layout even when a header later
// changes the width or rows.
BitmapFont::BitmapFont(const BitmapFontLayout& layout)
    : layout_(&layout), height_(layout.cellHeight), width_(layout.cellWidth),
      glyphSize_(static_cast<std::size_t>((layout.cellHeight - 1) / 8 + 1) * static_cast<std::size_t>(layout.cellWidth)),
      stride_(static_cast<std::size_t>(layout.cellWidth)) {}

void BitmapFont::load(std::string bytes) {
    bytes_ = std::move(bytes);
    if (bytes_.size() > maxFileBytes) {
        bytes_.resize(maxFileBytes);
    }
    loaded_ = true;
    if (!proportional()) {
        return;
    }
    // With fewer than six bytes the count stays 0, so a proportional font then has no ink and each
    // character but the space is 0 wide.
    if (bytes_.size() >= 6) {
        count_ = static_cast<uint32_t>(byteAt(bytes_, 2) | (byteAt(bytes_, 3) << 8));
        width_ = byteAt(bytes_, 4);
        height_ = byteAt(bytes_, 5);
    }
    // The glyphs follow the 16 header bytes and one width byte per character: 96 characters put
    // the first glyph at byte 112.
    dataOffset_ = count_ + 16;
}

int BitmapFont::pixel(uint32_t c, int32_t x, int32_t y) const {
    if (!loaded_ || x < 0 || y < 0 || (proportional() && c >= count_)) {
        return 0;
    }
    // In an 8 x 12 fixed font, character 65 at x 3, y 9 is byte 65 * 16 + 1 * 8 + 3 = 1051, and
    // bit 9 % 8 = 1 of it.
    const std::size_t at =
        dataOffset_ + c * glyphSize_ + static_cast<std::size_t>(y / 8) * stride_ + static_cast<std::size_t>(x);
    if (at >= bytes_.size()) {
        return 0;
    }
    return (byteAt(bytes_, at) >> (y % 8)) & 1;
}

int32_t BitmapFont::pointSize() const {
    // Rows of a proportional font and its size in points.
    static constexpr std::pair<int32_t, int32_t> sizes[] = {{8, 7},   {12, 8},  {16, 10}, {19, 12}, {22, 14},
                                                            {24, 16}, {36, 24}, {50, 36}, {66, 48}};
    for (const auto& [rows, points] : sizes) {
        if (rows == height_) {
            return points;
        }
    }
    // Other row counts have no point size; spacing() is then 0 and a space is 1 wide.
    return 0;
}

int32_t BitmapFont::charWidth(uint32_t c) const {
    if (!proportional()) {
        return width_;
    }
    // The space has no use for its width byte. The spacing is taken off because advance() adds it
    // again: 16 rows are 10 points with spacing 1, so the width is 10 / 3 + 1 - 1 = 3 and the
    // advance 4.
    if (c == 32) {
        return pointSize() / 3 + 1 - spacing();
    }
    const std::size_t at = 16 + c;
    const int32_t entry = loaded_ && c < count_ && at < bytes_.size() ? byteAt(bytes_, at) : 0;
    // A width byte above the font's widest character is cut to that width.
    return entry < width_ ? entry : width_;
}

BitmapFontSet::BitmapFontSet() = default;

BitmapFontSet::~BitmapFontSet() {
    // The seven fixed fonts of the first codes go first, then the others.
    for (std::size_t i = 0; i < 7; ++i) {
        fonts_[i].reset();
    }
    for (auto& font : fonts_) {
        font.reset();
    }
}

BitmapFont* BitmapFontSet::forCode(int32_t code) const {
    for (const auto& font : fonts_) {
        if (font && font->layout().code == code) {
            return font.get();
        }
    }
    return fonts_[0].get();
}

int32_t mapFontCode(int32_t code) {
    static constexpr std::pair<int32_t, int32_t> numbers[] = {{0x0608, 1}, {0x080C, 2}, {0x0810, 6}, {0x0814, 5},
                                                              {0x0C10, 3}, {0x1010, 7}, {0x1018, 4}};
    for (const auto& [widthHeight, number] : numbers) {
        if (widthHeight == code) {
            return number;
        }
    }
    return code;
}

uint32_t bitmapTextDimension(const BitmapFontSet& fonts, int32_t code, std::u16string_view text) {
    const uint32_t n = static_cast<uint32_t>(text.size());
    uint32_t width = 0;
    uint32_t height = 0;
    // The range also holds codes that name no font, such as 16137; they leave the height at 0 and
    // answer 0. The rows come from this table and not from the font: 16164 gives 48, though its
    // cell has 50.
    if (code >= 16135 && code <= 16176) {
        static constexpr std::pair<int32_t, uint32_t> heights[] = {{16135, 8},  {16136, 12}, {16138, 16},
                                                                   {16140, 19}, {16142, 22}, {16144, 24},
                                                                   {16152, 36}, {16164, 48}, {16176, 72}};
        for (const auto& [proportional, rows] : heights) {
            if (proportional == code) {
                height = rows;
            }
        }
        if (height == 0) {
            return 0;
        }
        const BitmapFont* font = fonts.forCode(code);
        // forCode() falls back to the 6x8 font, so the code is compared before its widths are
        // added up. Without the right font the width stays 0 while the height is still given.
        if (font && font->layout().code == code) {
            for (const char16_t c : text) {
                width += static_cast<uint32_t>(font->advance(c));
            }
        }
    } else {
        // Fixed fonts are measured from this table alone, so they need no font made or loaded.
        struct Fixed {
            int32_t code;
            uint32_t w;
            uint32_t h;
        };
        static constexpr Fixed fixed[] = {{5152, 20, 32}, {1030, 4, 6}, {1, 6, 8},  {2, 8, 12}, {3, 12, 16},
                                          {4, 16, 24},    {5, 8, 20},   {6, 8, 16}, {7, 16, 16}};
        bool known = false;
        for (const Fixed& f : fixed) {
            if (f.code == code) {
                width = n * f.w;
                height = f.h;
                known = true;
            }
        }
        if (!known) {
            return 0;
        }
    }
    if (text.empty()) {
        return 0;
    }
    // Five characters in code 2 are 40 wide and 12 high, which gives 0x000C0028. A width above
    // 65535 loses its upper bits here.
    return (width & 0xFFFF) | (height << 16);
}
