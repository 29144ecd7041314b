#pragma once

// Value types of the drawing model: colours, points, rectangles, transforms and the drawing
// objects (pens, brushes, fonts) that a device context takes. Drawing objects are plain values:
// selecting one copies it, so there is nothing to delete and nothing can dangle.

#include <compare>
#include <cstdint>
#include <string>

namespace platform {

// A colour as the stored formats and the drawing calls carry it: 0x00BBGGRR.
using Color = std::uint32_t;

// The answer for a pixel that cannot be read (outside the surface, or a surface that cannot be read).
constexpr Color invalidColor = 0xFFFFFFFF;

constexpr Color rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<Color>(red) | (static_cast<Color>(green) << 8) | (static_cast<Color>(blue) << 16);
}
constexpr std::uint8_t redOf(Color color) {
    return static_cast<std::uint8_t>(color & 0xFF);
}
constexpr std::uint8_t greenOf(Color color) {
    return static_cast<std::uint8_t>((color >> 8) & 0xFF);
}
constexpr std::uint8_t blueOf(Color color) {
    return static_cast<std::uint8_t>((color >> 16) & 0xFF);
}

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Left and top are inclusive, right and bottom exclusive. In a mapping whose y axis points up the
// top is the larger y.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The smallest box holding both; an empty box adds nothing.
inline Rect unite(const Rect& a, const Rect& b) {
    if (a.isEmpty()) {
        return b.isEmpty() ? Rect{} : b;
    }
    if (b.isEmpty()) {
        return a;
    }
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top, a.right > b.right ? a.right : b.right,
            a.bottom > b.bottom ? a.bottom : b.bottom};
}

// The part of `a` inside `b`; empty when they do not meet.
inline Rect intersect(const Rect& a, const Rect& b) {
    const Rect both{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                    a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return both.isEmpty() ? Rect{} : both;
}

// x' = x * m11 + y * m21 + dx,  y' = x * m12 + y * m22 + dy.
struct XForm {
    double m11 = 1.0;
    double m12 = 0.0;
    double m21 = 0.0;
    double m22 = 1.0;
    double dx = 0.0;
    double dy = 0.0;
    friend bool operator==(const XForm&, const XForm&) = default;
};

enum class MapMode {
    Text = 1,        // one logical unit is one pixel, y down; extents cannot be set
    Isotropic = 7,   // extents free, but both axes keep the same scale
    Anisotropic = 8, // extents free on each axis
};

enum class GraphicsMode {
    Compatible = 1, // the world transform is ignored
    Advanced = 2,   // the world transform applies before the mapping
};

enum class BkMode {
    Transparent = 1,
    Opaque = 2, // text cells and the gaps of styled lines are filled with the background colour
};

enum class Rop2 {
    Not = 6,      // every pixel drawn is inverted, so drawing the same thing twice restores it
    CopyPen = 13, // pixels take the pen or brush colour
};

enum class PenStyle {
    Solid = 0,
    Dash = 1,
    Dot = 2,
    DashDot = 3,
    DashDotDot = 4,
    Null = 5,
};

// A cosmetic pen (geometric false) wider than one pixel always draws solid, as screen pens do; a
// geometric pen keeps its style at any width and scales its dashes with the width.
struct Pen {
    PenStyle style = PenStyle::Solid;
    std::int32_t width = 0; // logical units; 0 is one pixel at any scale
    Color color = 0;
    bool geometric = false;

    static Pen solid(Color color, std::int32_t width = 1) { return Pen{PenStyle::Solid, width, color, false}; }
    static Pen null() { return Pen{PenStyle::Null, 0, 0, false}; }
    friend bool operator==(const Pen&, const Pen&) = default;
};

enum class BrushStyle {
    Solid = 0,
    Null = 1, // hollow: shapes are outlined only
};

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    Color color = rgb(255, 255, 255);

    static Brush solid(Color color) { return Brush{BrushStyle::Solid, color}; }
    static Brush null() { return Brush{BrushStyle::Null, 0}; }
    friend bool operator==(const Brush&, const Brush&) = default;
};

namespace fontweight {
constexpr std::int32_t dontCare = 0;
constexpr std::int32_t normal = 400;
constexpr std::int32_t bold = 700;
} // namespace fontweight

struct Font {
    std::string face;            // Windows face name, mapped to an installed font when drawn
    std::int32_t height = 0;     // logical units: negative = character (em) height, positive = cell height, 0 = default
    std::int32_t escapement = 0; // tenths of a degree, counter-clockwise as seen on the screen
    std::int32_t weight = fontweight::dontCare; // 1 to 1000
    bool italic = false;
    bool underline = false;
    bool fixedPitch = false; // asked for when the face is empty or unknown
    friend bool operator==(const Font&, const Font&) = default;
};

// Text alignment of text out: one horizontal and one vertical value, or-ed.
namespace textalign {
constexpr std::uint32_t left = 0;
constexpr std::uint32_t right = 2;
constexpr std::uint32_t center = 6;
constexpr std::uint32_t top = 0;
constexpr std::uint32_t bottom = 8;
constexpr std::uint32_t baseline = 24;
} // namespace textalign

// Format words of text-in-rectangle drawing. The values are those that model files and stored
// settings carry, so a stored word can be passed on as it is.
namespace drawtext {
constexpr std::uint32_t top = 0x0;
constexpr std::uint32_t left = 0x0;
constexpr std::uint32_t center = 0x1;
constexpr std::uint32_t right = 0x2;
constexpr std::uint32_t vcenter = 0x4; // with singleLine only
constexpr std::uint32_t bottom = 0x8;  // with singleLine only
constexpr std::uint32_t wordBreak = 0x10;
constexpr std::uint32_t singleLine = 0x20;
constexpr std::uint32_t expandTabs = 0x40;
constexpr std::uint32_t noClip = 0x100;
constexpr std::uint32_t calcRect = 0x400;
constexpr std::uint32_t noPrefix = 0x800;
} // namespace drawtext

enum class FloodFillType {
    Border = 0,  // fill outwards until the given colour
    Surface = 1, // fill the connected area that has the given colour
};

} // namespace platform
