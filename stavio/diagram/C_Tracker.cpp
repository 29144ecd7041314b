/*
 * Gives every node its number, its default answers to hit tests and lookups, and its place, and
 * holds the drawing helpers that several node kinds share. A node's place comes from readPosition,
 * which prefers the layout's answer to the element's attributes, and placeBox turns that into a
 * rectangle. Boxes without a full stored place share the library's layout cursor, so their places
 * depend on the order in which nodes are drawn. The helpers put back the brush, font, mode and
 * text colour they change.
 */
#include "stavio/diagram/C_Tracker.h"

#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/DomText.h"

#include <algorithm>

using platform::Rect;

C_Tracker::C_Tracker() : nodeId(++diagramLibrary().nodeCounter) {}

C_Tracker::~C_Tracker() = default;

// Tests the rectangle of the last drawing; the initial one, -1 on all sides, is empty, so a node
// not yet drawn is not hit.
C_Tracker* C_Tracker::hitTest(std::int32_t x, std::int32_t y) {
    return rect.contains({x, y}) ? this : nullptr;
}

C_Tracker* C_Tracker::findTracker(const DomElement* element) {
    return sameElement(node, element) ? this : nullptr;
}

void C_Tracker::draw(std::int32_t, std::int32_t, platform::Dc& dc) {
    const platform::Brush previous = dc.selectBrush(platform::Brush::null());
    dc.roundRect(rect.left, rect.top, rect.right, rect.bottom, 10, 20);
    dc.selectBrush(previous);
}

void C_Tracker::readPosition(Rect& out) const {
    if (laidOut) {
        out = *laidOut;
        return;
    }
    const auto read = [this](std::u16string_view name) {
        const std::u16string text = getAttrText(node, name);
        // The -1 is a signal to placeBox: a left below 0 means no place, a right below 1 means no
        // size.
        return text.empty() ? -1 : coordinateOf(text);
    };
    out = {read(u"x"), read(u"y"), read(u"xe"), read(u"ye")};
}

Rect placeBox(const Rect& stored, std::int32_t originX, std::int32_t originY, std::int32_t width, std::int32_t height) {
    LayoutCursor& cursor = diagramLibrary().layoutCursor;
    // Only left decides whether there is a place. With origin (10, 20), cursor (0, 40) and size
    // 150 by 60, the box is 10, 60, 160, 120 and the cursor's y becomes 100.
    if (stored.left < 0) {
        const Rect placed{originX + cursor.x, originY + cursor.y, originX + cursor.x + width,
                          originY + cursor.y + height};
        cursor.y += height;
        return placed;
    }
    const std::int32_t left = originX + stored.left;
    const std::int32_t top = originY + stored.top;
    if (stored.right < 1) {
        cursor.y += height;
        return {left, top, left + width, top + height};
    }
    // The stored right and bottom are edges, not sizes: origin 100 with left 30 and right 90 gives
    // 130 to 190. The cursor stays where it is.
    return {left, top, originX + stored.right, originY + stored.bottom};
}

void drawTextLine(platform::Dc& dc, Rect& box, std::u16string_view text, std::uint32_t format, bool bold) {
    // An empty text leaves the box alone, so it costs no blank line.
    if (text.empty()) {
        return;
    }
    const DiagramLibrary& library = diagramLibrary();
    const platform::Font previousFont = dc.selectFont(bold ? library.boldFont : library.textFont);
    const platform::BkMode previousMode = dc.setBkMode(platform::BkMode::Transparent);
    // A line needs 22 pixels: 4 above, 14 for the text, 4 below. A box from 100 to 110 grows to
    // 122, and the caller's box keeps that bottom.
    if (box.top + 4 > box.bottom - 18) {
        box.bottom = box.top + 22;
    }
    Rect inner{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
    dc.drawText(text, inner, format);
    box.top += 18;
    dc.setBkMode(previousMode);
    dc.selectFont(previousFont);
}

void drawHistoryMarker(platform::Dc& dc, std::int32_t kind, std::int32_t x, std::int32_t y) {
    if (kind == 0) {
        return;
    }
    const platform::Brush previousBrush = dc.selectBrush(platform::Brush::solid(platform::rgb(0, 0, 0)));
    dc.ellipse(x - 15, y - 15, x, y);
    dc.arc(x, y - 7, x + 10, y, x + 10, y, x, y - 7);
    dc.selectBrush(previousBrush);

    const platform::Font previousFont = dc.selectFont(diagramLibrary().smallFont);
    const platform::BkMode previousMode = dc.setBkMode(platform::BkMode::Transparent);
    const platform::Color previousColour = dc.setTextColor(platform::rgb(255, 255, 255));
    const std::u16string_view letters = kind == 2 ? u"H" : kind == 3 ? u"H+" : u"";
    if (!letters.empty()) {
        Rect disc{x - 15, y - 15, x, y};
        dc.drawText(letters, disc,
                    platform::drawtext::center | platform::drawtext::vcenter | platform::drawtext::singleLine);
    }
    dc.setTextColor(previousColour);
    dc.setBkMode(previousMode);
    dc.selectFont(previousFont);
}

platform::Size textBlockExtent(platform::Dc& dc, std::u16string_view text) {
    // A line ends at a line feed; the carriage return before it takes no room.
    const auto measure = [&dc](std::u16string_view line) {
        if (!line.empty() && line.back() == u'\r') {
            line.remove_suffix(1);
        }
        return dc.textExtent(line);
    };
    platform::Size last = measure(text);
    // The first measurement supplies the height of one line, and each line feed adds another: with
    // 12-pixel lines, "a\nb" is 24 high. Its width is dropped, as it would be that of all lines in
    // a row.
    platform::Size block{0, last.cy};
    std::size_t feed;
    while ((feed = text.find(u'\n')) != std::u16string_view::npos) {
        last = measure(text.substr(0, feed));
        block.cx = std::max(block.cx, last.cx);
        block.cy += last.cy;
        text.remove_prefix(feed + 1);
    }
    if (!text.empty()) {
        last = measure(text);
        block.cx = std::max(block.cx, last.cx);
    }
    if (block.cx == 0) {
        block.cx = last.cx;
    }
    return block;
}

void drawFilledBox(platform::Dc& dc, const Rect& rect, platform::Color fill) {
    const platform::Brush previous = dc.selectBrush(platform::Brush::solid(fill));
    dc.roundRect(rect.left, rect.top, rect.right, rect.bottom, 10, 20);
    dc.selectBrush(previous);
}
