// The text calls of Dc: text out, text extent and text in a rectangle.

#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/drawing/Raster.h"
#include "platform/drawing/Surface.h"
#include "platform/drawing/TextEngine.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

using drawing::PointF;
using drawing::TextLine;

namespace {

// A paragraph after mnemonic processing: "&x" underlines x, "&&" is a plain "&".
struct Paragraph {
    std::string text;
    // Byte offsets into `text`, in ascending order. Each one has a character behind it, because a
    // "&" at the very end is dropped.
    std::vector<std::size_t> underlined;
};

// Turns "&Save && exit" into "Save & exit" with offset 0 underlined. Going byte by byte is enough
// for UTF-8, since no byte of a multi-byte character equals "&". Without `process` the text passes
// through unchanged and nothing is underlined.
Paragraph withoutMnemonics(std::string_view text, bool process) {
    Paragraph paragraph;
    if (!process) {
        paragraph.text = text;
        return paragraph;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            paragraph.text += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            paragraph.text += '&';
            ++i;
        } else if (i + 1 < text.size()) {
            // The marked character is appended on the next turn, so the present size is the offset
            // it will get.
            paragraph.underlined.push_back(paragraph.text.size());
        }
    }
    return paragraph;
}

// Takes CR LF, a lone CR and a lone LF as one break each. "a\r\nb\n" gives "a", "b" and an empty
// last line, and empty text gives one empty line. The views point into `text`, which must outlive
// them.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Cairo's coordinates wrap a little beyond 2^23 pixels, which would bring a text from far off
// onto the device: a cell that cannot reach the device from (x, y) within `reach` stays out.
bool reaches(const Rect& area, double x, double y, double reach) {
    // The sums are made in double, so positions near the 32-bit limits cannot overflow. `reach`
    // counts in all four directions, which also covers text that is turned or aligned to the left
    // of its point.
    return x + reach >= area.left && x - reach <= area.right && y + reach >= area.top && y - reach <= area.bottom;
}

// `text` is a view into a Paragraph's string, so the paragraphs must stay put while lines are in
// use. `underlined` counts from the start of this line, and `width` is in device pixels.
struct LaidOutLine {
    std::string_view text;
    std::vector<std::size_t> underlined;
    std::int32_t width = 0;
};

} // namespace

// Creates the engine on first use and selects the font again only when the font or the vertical
// scale has changed. Callers go through here before they measure or draw, so that the metrics
// belong to the current state.
drawing::TextEngine& Dc::text() {
    if (!text_) {
        text_ = std::make_unique<drawing::TextEngine>();
    }
    const Transform t = transform();
    // The length of one logical y unit in device pixels. Taking both components keeps it right
    // under a rotation.
    const double scale = std::hypot(t.c, t.d);
    if (!engineFont_ || !(*engineFont_ == state_.font) || engineScale_ != scale) {
        text_->select(state_.font, scale);
        engineFont_ = state_.font;
        engineScale_ = scale;
    }
    return *text_;
}

// The angle is in radians, counter-clockwise on the screen: an escapement of 900 gives 900 * pi /
// 1800, a quarter turn.
double Dc::textAngle() const {
    double angle = state_.font.escapement * std::numbers::pi / 1800.0;
    if (state_.graphicsMode == GraphicsMode::Advanced) {
        // How far the world transform turns the logical x axis on the screen (y down there).
        const Transform t = transform();
        // Only the sign matters below: atan2(0, pageX) is pi when the mapping mirrors the x axis
        // and 0 otherwise. Taking it off keeps a mirrored mapping from counting as a turn by the
        // world transform.
        const double pageX =
            state_.mapMode == MapMode::Text ? 1.0 : static_cast<double>(state_.viewportExt.cx) / state_.windowExt.cx;
        angle += std::atan2(-t.b, t.a) - std::atan2(0.0, pageX);
    }
    return angle;
}

void Dc::textOutUtf8(std::int32_t x, std::int32_t y, const std::string& utf8) {
    if (utf8.empty()) {
        return;
    }
    drawing::TextEngine& engine = text();
    const drawing::FontMetrics& metrics = engine.metrics();
    const TextLine line{utf8, {}};
    const std::int32_t width = engine.width(line);
    const std::uint32_t align = state_.textAlign;
    double dx = 0.0;
    // The values share bits: center (6) contains right (2), and baseline (24) contains bottom (8).
    // The larger one must be compared whole and first, or centered text would pass for
    // right-aligned.
    if ((align & textalign::center) == textalign::center) {
        dx = -(width / 2);
    } else if (align & textalign::right) {
        dx = -width;
    }
    double dy = 0.0;
    if ((align & textalign::baseline) == textalign::baseline) {
        dy = -metrics.ascent;
    } else if (align & textalign::bottom) {
        dy = -metrics.height;
    }
    // Only the reference point goes through the transform. The offsets dx and dy are already
    // device pixels, as the engine measures at device scale.
    const Point origin = toDevicePixel(x, y);
    if (!reaches(clip(), origin.x, origin.y, std::abs(dx) + std::abs(dy) + width + metrics.height)) {
        return;
    }
    const std::optional<Color> background =
        state_.bkMode == BkMode::Opaque ? std::optional<Color>(state_.bkColor) : std::nullopt;
    const double angle = textAngle();
    Bitmap* bitmap = surface_->bitmap();
    // Upright text on a bitmap is first tried without Cairo. When drawKept returns nothing, the
    // same line goes through Cairo below.
    if (bitmap && angle == 0.0) {
        if (const std::optional<Rect> kept =
                engine.drawKept(*bitmap, clip(), origin.x + static_cast<std::int32_t>(dx),
                                origin.y + static_cast<std::int32_t>(dy), line, state_.textColor, background)) {
            touch(*kept);
            return;
        }
    }
    cairo_t* cr = surface_->beginCairo();
    touch(engine.draw(cr, origin.x, origin.y, angle, dx, dy, line, state_.textColor, background));
    surface_->endCairo();
}

void Dc::textOut(std::int32_t x, std::int32_t y, std::string_view text) {
    textOutUtf8(x, y, windows1252ToUtf8(text));
}

void Dc::textOut(std::int32_t x, std::int32_t y, std::u16string_view text) {
    textOutUtf8(x, y, utf16ToUtf8(text));
}

// The engine measures in device pixels, so each axis is divided by its own scale: 30 pixels at a
// scale of 2 are 15 logical units. The height is that of one line, whatever the text holds.
Size Dc::textExtentUtf8(const std::string& utf8) {
    drawing::TextEngine& engine = text();
    const Transform t = transform();
    const double scaleX = std::hypot(t.a, t.b);
    const double scaleY = std::hypot(t.c, t.d);
    const std::int32_t width = engine.width(TextLine{utf8, {}});
    return Size{static_cast<std::int32_t>(std::lround(width / scaleX)),
                static_cast<std::int32_t>(std::lround(engine.metrics().height / scaleY))};
}

Size Dc::textExtent(std::string_view text) {
    return textExtentUtf8(windows1252ToUtf8(text));
}

Size Dc::textExtent(std::u16string_view text) {
    return textExtentUtf8(utf16ToUtf8(text));
}

// Lays the text out in device pixels first, then either measures (calcRect), draws turned lines
// through Cairo, or draws upright lines. The result is the height in logical units, even when
// nothing reaches the device. `rect` changes only with calcRect.
std::int32_t Dc::drawTextUtf8(const std::string& utf8, Rect& rect, std::uint32_t format) {
    drawing::TextEngine& engine = text();
    const drawing::FontMetrics& metrics = engine.metrics();
    const Rect box = deviceBox(rect.left, rect.top, rect.right, rect.bottom);
    const bool singleLine = (format & drawtext::singleLine) != 0;
    const bool wordBreak = (format & drawtext::wordBreak) != 0 && !singleLine;
    const Transform t = transform();
    // Turned text is laid out in a frame of its own that turns about the corner (left, top): x along
    // the lines, y across them, in device pixels.
    const double angle = textAngle();
    const bool turned = angle != 0.0;
    // Device boxes reach from -2^30 to 2^30, whose width does not fit 32 bits.
    const std::int64_t boxWidth =
        turned ? std::llround(std::abs(static_cast<double>(rect.right) - rect.left) * std::hypot(t.a, t.b))
               : std::int64_t{box.right} - box.left;
    // Turned text needs the side lengths of the rectangle itself, not of its device box. The
    // absolute value serves mappings with y up, where bottom is less than top.
    const std::int64_t boxHeight =
        turned ? std::llround(std::abs(static_cast<double>(rect.bottom) - rect.top) * std::hypot(t.c, t.d))
               : std::int64_t{box.bottom} - box.top;

    // Must be complete before any line is laid out: the lines hold views into these strings, and a
    // growing vector could move them.
    std::vector<Paragraph> paragraphs;
    if (singleLine) {
        // Line breaks are removed, not replaced by blanks: "a\r\nb" becomes "ab".
        std::string joined;
        std::copy_if(utf8.begin(), utf8.end(), std::back_inserter(joined),
                     [](char c) { return c != '\r' && c != '\n'; });
        paragraphs.push_back(withoutMnemonics(joined, !(format & drawtext::noPrefix)));
    } else {
        for (const std::string_view line : splitLines(utf8)) {
            paragraphs.push_back(withoutMnemonics(line, !(format & drawtext::noPrefix)));
        }
    }

    // Lines break after the last word that fits; a word wider than the box keeps a line of its
    // own, and the blanks at a break are dropped.
    std::vector<LaidOutLine> lines;
    // Moves the underline offsets to the start of the line: offset 7 in a line from 5 to 12
    // becomes 2. Offsets outside the line are left out.
    const auto addLine = [&](const Paragraph& paragraph, std::size_t from, std::size_t to, std::int32_t width) {
        LaidOutLine line{std::string_view(paragraph.text).substr(from, to - from), {}, width};
        for (const std::size_t offset : paragraph.underlined) {
            if (offset >= from && offset < to) {
                line.underlined.push_back(offset - from);
            }
        }
        lines.push_back(std::move(line));
    };
    // Measures the whole piece from `from` on instead of adding up word widths, so the blanks
    // between words are counted too.
    const auto measure = [&](const Paragraph& paragraph, std::size_t from, std::size_t to) {
        return engine.width(TextLine{std::string_view(paragraph.text).substr(from, to - from), {}});
    };
    for (const Paragraph& paragraph : paragraphs) {
        const std::string& text = paragraph.text;
        // An empty paragraph has to be added here, because the loop below would give it no line
        // and a blank line would lose its height.
        if (!wordBreak || text.empty()) {
            addLine(paragraph, 0, text.size(), measure(paragraph, 0, text.size()));
            continue;
        }
        std::size_t start = 0;
        // With room for only two words, "aa bb cc" first tries 0 to 2, then 0 to 5, and finds 0 to
        // 8 too wide. The line is "aa bb", the blank at 5 is skipped, and the next line starts at
        // 6.
        while (start < text.size()) {
            std::size_t end = start;
            std::int32_t endWidth = 0;
            for (std::size_t next = start; next < text.size();) {
                while (next < text.size() && text[next] == ' ') {
                    ++next;
                }
                while (next < text.size() && text[next] != ' ') {
                    ++next;
                }
                const std::int32_t width = measure(paragraph, start, next);
                // While `end` equals `start` no word has been taken yet, so the first is accepted
                // at any width. This also makes every round move forward. A width equal to the box
                // still fits.
                if (end != start && width > boxWidth) {
                    break;
                }
                end = next;
                endWidth = width;
            }
            addLine(paragraph, start, end, endWidth);
            start = end;
            while (start < text.size() && text[start] == ' ') {
                ++start;
            }
        }
    }

    const std::int32_t lineHeight = metrics.height;
    const auto count = static_cast<std::int32_t>(lines.size());
    // From the top of the box to the top of the first line.
    std::int64_t firstLine = 0;
    if (singleLine && (format & drawtext::vcenter)) {
        // Negative when the line is taller than the box: a height of 10 and a line of 16 give -3,
        // so the text stands out equally at top and bottom.
        firstLine = (boxHeight - lineHeight) / 2;
    } else if (singleLine && (format & drawtext::bottom)) {
        firstLine = boxHeight - lineHeight;
    }
    const double scaleY = std::hypot(t.c, t.d);
    // For vcenter and bottom the height runs from the top of the box to the bottom of the line. A
    // box of 40 and a line of 16 give 12 + 16 = 28 when centered and 40 at the bottom.
    const std::int32_t deviceHeight = (singleLine && (format & (drawtext::vcenter | drawtext::bottom)))
                                          ? static_cast<std::int32_t>(firstLine + lineHeight)
                                          : count * lineHeight;
    const auto logicalHeight = static_cast<std::int32_t>(std::lround(deviceHeight / scaleY));

    // Measures without drawing. The new rectangle keeps the top left corner of the device box and
    // ignores alignment; its size is the widest line by the number of lines, turned back into
    // logical units.
    if (format & drawtext::calcRect) {
        std::int32_t widest = 0;
        for (const LaidOutLine& line : lines) {
            widest = std::max(widest, line.width);
        }
        const Point topLeft = dpToLp(Point{box.left, box.top});
        const Point bottomRight = dpToLp(Point{box.left + widest, box.top + count * lineHeight});
        rect = Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        return logicalHeight;
    }

    const std::optional<Color> background =
        state_.bkMode == BkMode::Opaque ? std::optional<Color>(state_.bkColor) : std::nullopt;
    const Rect area = clip();
    const bool clipped = !(format & drawtext::noClip);
    const auto lineOffset = [&](const LaidOutLine& line) -> std::int64_t {
        // Center wins when both bits are set. A line wider than the box gets a negative offset:
        // 120 in 100 starts at -10 when centered.
        if (format & drawtext::center) {
            return (boxWidth - line.width) / 2;
        }
        return (format & drawtext::right) ? boxWidth - line.width : 0;
    };
    if (turned) {
        const PointF corner = toDevice(rect.left, rect.top);
        const double originX = std::round(corner.x);
        const double originY = std::round(corner.y);
        // Cairo's coordinates wrap a little beyond 2^23 pixels: a corner this far off, or a box this
        // large, would bring the clip or the text from far away onto the device.
        constexpr double turnedReach = 1 << 21;
        // With both limits, a corner of the clip lies at most 2^21 + 1.42 * 2^22, about 8.05
        // million pixels, beyond the clip area, which is less than 2^23, about 8.39 million.
        constexpr std::int64_t largestTurnedBox = std::int64_t{1} << 22;
        if (!reaches(area, originX, originY, turnedReach)) {
            return logicalHeight;
        }
        cairo_t* cr = surface_->beginCairo();
        if (clipped) {
            cairo_matrix_t matrix;
            cairo_get_matrix(cr, &matrix);
            cairo_translate(cr, originX, originY);
            // Cairo's positive angles turn clockwise with y down, while `angle` is
            // counter-clockwise, hence the minus sign.
            cairo_rotate(cr, -angle);
            cairo_rectangle(cr, 0, 0, static_cast<double>(std::min(boxWidth, largestTurnedBox)),
                            static_cast<double>(std::min(boxHeight, largestTurnedBox)));
            // The path stays where it was put; only the clip is left behind.
            cairo_set_matrix(cr, &matrix);
            cairo_clip(cr);
        }
        const double cosine = std::cos(-angle);
        const double sine = std::sin(-angle);
        for (std::int32_t i = 0; i < count; ++i) {
            const LaidOutLine& line = lines[static_cast<std::size_t>(i)];
            const auto dx = static_cast<double>(lineOffset(line));
            const auto dy = static_cast<double>(firstLine + std::int64_t{i} * lineHeight);
            // Gives the line's start on the device for the reach test only; the engine gets the
            // corner and the unturned offsets. At a quarter turn the cosine is 0 and the sine -1,
            // so a line with dy = 16 starts 16 pixels to the right of the corner.
            const double x = originX + dx * cosine - dy * sine;
            const double y = originY + dx * sine + dy * cosine;
            if (reaches(area, x, y, line.width + lineHeight)) {
                touch(engine.draw(cr, originX, originY, angle, dx, dy, TextLine{line.text, line.underlined},
                                  state_.textColor, background));
            }
        }
        surface_->endCairo();
        return logicalHeight;
    }
    const Rect visible{std::max(box.left, area.left), std::max(box.top, area.top), std::min(box.right, area.right),
                       std::min(box.bottom, area.bottom)};
    // With noClip the lines may stand outside the box, so an empty overlap ends the call only when
    // clipping.
    if (clipped && visible.isEmpty()) {
        return logicalHeight;
    }
    Bitmap* bitmap = surface_->bitmap();
    // Null while no Cairo drawing is open. It is opened for the first line that needs it, so lines
    // drawn straight into the bitmap never start it.
    cairo_t* cr = nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
        const LaidOutLine& line = lines[static_cast<std::size_t>(i)];
        const std::int64_t x = box.left + lineOffset(line);
        const std::int64_t y = box.top + firstLine + std::int64_t{i} * lineHeight;
        if (!reaches(area, static_cast<double>(x), static_cast<double>(y), line.width + lineHeight)) {
            continue;
        }
        const TextLine text{line.text, line.underlined};
        // A line that reaches the device starts within 32 bits.
        if (bitmap) {
            if (const std::optional<Rect> kept =
                    engine.drawKept(*bitmap, clipped ? visible : area, static_cast<std::int32_t>(x),
                                    static_cast<std::int32_t>(y), text, state_.textColor, background)) {
                touch(*kept);
                continue;
            }
        }
        if (!cr) {
            cr = surface_->beginCairo();
            if (clipped) {
                // The clip is set again on each opening, as every line on a bitmap that needs
                // Cairo gets a beginCairo of its own.
                cairo_rectangle(cr, visible.left, visible.top, visible.width(), visible.height());
                cairo_clip(cr);
            }
        }
        const Rect reach = engine.draw(cr, static_cast<double>(x), static_cast<double>(y), 0.0, 0.0, 0.0, text,
                                       state_.textColor, background);
        // The engine's rectangle can reach past the clip, and only the part inside `visible` can
        // have changed.
        touch(clipped ? intersect(reach, visible) : reach);
        if (bitmap) {
            // The next line's pixels may go straight into the bitmap, which must wait for Cairo.
            surface_->endCairo();
            cr = nullptr;
        }
    }
    // Still open only for a surface without a bitmap, where one opening serves all remaining
    // lines.
    if (cr) {
        surface_->endCairo();
    }
    return logicalHeight;
}

// `rect` is passed on by reference, so a calcRect result reaches the caller.
std::int32_t Dc::drawText(std::string_view text, Rect& rect, std::uint32_t format) {
    return drawTextUtf8(windows1252ToUtf8(text), rect, format);
}

std::int32_t Dc::drawText(std::u16string_view text, Rect& rect, std::uint32_t format) {
    return drawTextUtf8(utf16ToUtf8(text), rect, format);
}

} // namespace platform
