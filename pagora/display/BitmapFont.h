#pragma once

// The device's own bitmap fonts, read once from their .fnt files, and the font codes by which the
// display operations name a font. Glyphs are stored column by column: a glyph is one band of
// `stride` bytes per eight rows, bit n of a byte the pixel of row 8 b + n. Proportional fonts start
// with a 16-byte header (bytes 2-3 the character count N, byte 4 the widest character, byte 5 the
// rows) and N width bytes before their glyphs.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct BitmapFontLayout {
    const char* file;
    int16_t cellWidth;
    int16_t cellHeight;
    bool proportional;
    int16_t code; // the code that names the font after the width-height mapping
};

// The nineteen fonts in the order in which they are made.
constexpr std::size_t bitmapFontCount = 19;
extern const std::array<BitmapFontLayout, bitmapFontCount> bitmapFontLayouts;

class BitmapFont {
public:
    // A file is read to at most this size.
    static constexpr std::size_t maxFileBytes = 3145728;

    explicit BitmapFont(const BitmapFontLayout& layout);

    // Takes the file's bytes; a short file keeps its missing glyphs and widths blank.
    void load(std::string bytes);
    const BitmapFontLayout& layout() const { return *layout_; }
    bool loaded() const { return loaded_; }
    bool proportional() const { return layout_->proportional; }

    // 0 or 1. No ink beyond the file's bytes or at or above a proportional font's character count.
    int pixel(uint32_t c, int32_t x, int32_t y) const;
    int32_t charWidth(uint32_t c) const;
    int32_t rows() const { return height_; }
    int32_t spacing() const { return proportional() ? pointSize() / 8 : 0; }
    int32_t pointSize() const;
    // How far the next character starts.
    int32_t advance(uint32_t c) const { return charWidth(c) + spacing(); }

    bool missingReported = false;

private:
    const BitmapFontLayout* layout_;
    std::string bytes_;
    bool loaded_ = false;
    int32_t height_;
    int32_t width_;
    uint32_t count_ = 0; // characters of a proportional font
    std::size_t dataOffset_ = 0;
    std::size_t glyphSize_;
    std::size_t stride_;
};

// The fonts of a run, made on the first display and kept until the run ends.
class BitmapFontSet {
public:
    BitmapFontSet();
    ~BitmapFontSet();
    BitmapFontSet(const BitmapFontSet&) = delete;
    BitmapFontSet& operator=(const BitmapFontSet&) = delete;

    bool made() const { return fonts_[0] != nullptr; }
    // Makes each font that does not exist yet; `read` answers the bytes of a file, none when it
    // cannot be read.
    template <typename Read> void makeMissing(Read&& read) {
        for (std::size_t i = 0; i < bitmapFontCount; ++i) {
            if (!fonts_[i]) {
                fonts_[i] = std::make_unique<BitmapFont>(bitmapFontLayouts[i]);
                if (auto bytes = read(bitmapFontLayouts[i].file)) {
                    fonts_[i]->load(std::move(*bytes));
                }
            }
        }
    }
    // The font of a (mapped) code; the 6x8 font for a code that names none. Null before made().
    BitmapFont* forCode(int32_t code) const;
    BitmapFont* at(std::size_t index) const { return fonts_[index].get(); }

private:
    std::array<std::unique_ptr<BitmapFont>, bitmapFontCount> fonts_;
};

// The width-height codes 0x0608, 0x080C, 0x0810, 0x0814, 0x0C10, 0x1010 and 0x1018 become the small
// numbers 1 to 7; every other code stays.
int32_t mapFontCode(int32_t code);

// Codes from this one up name a font of the desktop by face, style and size.
constexpr int32_t windowsFontCodes = 0x4000;

// Width in the low, height in the high 16 bits of a text in a bitmap-font code, the code taken as
// it is; 0 for codes without a dimension.
uint32_t bitmapTextDimension(const BitmapFontSet& fonts, int32_t code, std::u16string_view text);
