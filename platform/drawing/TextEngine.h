#pragma once

// Fonts and text lines through Pango, measured and drawn in device pixels. Glyphs are hinted and
// drawn without antialiasing, and advances are whole pixels, so that the same text always covers
// the same pixels.
//
// Laying a line out (shaping its glyphs) costs more than drawing it, and a view redraws the same
// texts in the same fonts again and again: each line laid out is kept, under its font, underlines
// and text, and drawn again from there while it is in use. A kept line drawn upright into a bitmap
// a second time also keeps the pixels its glyphs and underlines cover, as runs along the rows of
// its cell; from then on those runs are set in the text colour. Without antialiasing, at whole
// pixels, a line covers the same pixels of its cell wherever it is drawn.

#include "platform/DcTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace platform {
class Bitmap;
}

namespace platform::drawing {

// The installed font family that stands in for a Windows face name.
std::string fontFamilyFor(std::string_view face, bool fixedPitch);

struct FontMetrics {
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::int32_t height = 0; // ascent + descent: the height of a text cell and the line pitch
    std::int32_t averageCharWidth = 0;
};

// A line of UTF-8 text with the byte offsets of characters to underline singly (mnemonics).
struct TextLine {
    std::string_view text;
    std::vector<std::size_t> underlined;
};

class TextEngine {
public:
    TextEngine();
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // The most laid-out lines kept; when more are made, the half used longest ago goes.
    static constexpr std::size_t keptLayouts = 1024;

    // `scale` turns the font's logical height into device pixels.
    void select(const Font& font, double scale);
    const FontMetrics& metrics() const { return current_->metrics; }

    std::int32_t width(const TextLine& line);

    // Draws a line whose cell has its top-left corner at (dx, dy) in a frame that has its origin at
    // (originX, originY) in device pixels and is turned counter-clockwise on the screen by `angle`
    // radians. With a background colour the cell is filled first. Answers the device pixels that the
    // line may have changed.
    Rect draw(cairo_t* cr, double originX, double originY, double angle, double dx, double dy, const TextLine& line,
              Color color, std::optional<Color> background);
    // Draws an upright line whose cell has its top-left corner at the device pixel (x, y) straight
    // into the bitmap, inside `clip`, from the pixels kept for it, and answers the pixels it may have
    // changed. Nothing, drawing nothing, when none are kept yet or the line's pixels cannot be kept:
    // draw() must draw it then.
    std::optional<Rect> drawKept(Bitmap& bitmap, const Rect& clip, std::int32_t x, std::int32_t y, const TextLine& line, Color color,
                  std::optional<Color> background);

private:
    struct Resolved {
        PangoFontDescription* description = nullptr;
        FontMetrics metrics;
    };
    using Key = std::tuple<std::string, std::int32_t, bool, std::int32_t>;

    // Everything a laid-out line depends on beside the context: the font (fonts_ never lets one
    // go, so its address names it), the font's underline, and the line.
    struct LayoutKey {
        const Resolved* font = nullptr;
        bool underline = false;
        std::string text;
        std::vector<std::size_t> underlined;
        friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
    };
    struct LayoutKeyHash {
        std::size_t operator()(const LayoutKey& key) const;
    };
    // Columns x0 up to x1 of row y of a line's cell.
    struct InkRun {
        std::int32_t y = 0;
        std::int32_t x0 = 0;
        std::int32_t x1 = 0;
    };
    enum class Ink { NotYet, Kept, CannotKeep };
    struct KeptLayout {
        PangoLayout* layout = nullptr;
        std::uint64_t lastUse = 0;
        std::uint32_t draws = 0;
        Ink ink = Ink::NotYet;
        // What the ink was taken with: a change of the context lays the line out anew.
        std::uint32_t inkContextSerial = 0;
        std::int32_t cellWidth = 0;
        std::vector<InkRun> runs;
    };

    KeptLayout& keep(const TextLine& line);
    PangoLayout* layOut(const TextLine& line) { return keep(line).layout; }
    PangoLayout* makeLayout(PangoContext* context, const TextLine& line) const;
    void takeInk(KeptLayout& kept) const;
    void forgetOldLayouts();
    Resolved& resolve(const std::string& family, std::int32_t weight, bool italic, std::int32_t emPixels);

    PangoContext* context_ = nullptr;
    PangoContext* turnedContext_ = nullptr;
    std::map<Key, Resolved> fonts_;
    std::unordered_map<LayoutKey, KeptLayout, LayoutKeyHash> layouts_;
    std::pair<const LayoutKey, KeptLayout>* lastLayout_ = nullptr;
    std::uint64_t uses_ = 0;
    Resolved* current_ = nullptr;
    bool underline_ = false;
};

} // namespace platform::drawing
