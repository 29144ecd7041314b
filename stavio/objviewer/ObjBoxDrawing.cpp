/*
 * Draws a tree of boxes into a device context in three layouts: objects with their sub-boxes in a
 * row below, composition with one box for each sub-module definition, and inheritance with base
 * boxes to the right. Each layout opens a depth guard and a transparent background, lets one
 * shared routine draw the frame and store the rectangles, then recurses until the depth limit. A
 * child has to be drawn before its connecting line, because the line's end comes from the
 * rectangle that the child's drawing stores. The hit tests read those same rectangles later.
 */
#include "stavio/objviewer/ObjBox.h"

#include "platform/Dc.h"
#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/Geometry.h"
#include "stavio/objviewer/ObjBoxDrawing.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

using platform::Size;

namespace {

// The values index the library's depth counters, so each layout counts its own nesting.
enum DrawingKind { objectDrawing = 0, compositionDrawing = 1, inheritanceDrawing = 2 };

// Indexed by ObjLine::kind: blue for a parameter or system, purple for a procedure, dark yellow
// for an input or output, black for the rest.
constexpr std::array<platform::Color, 4> kindColours{platform::rgb(0, 0, 255), platform::rgb(128, 0, 128),
                                                     platform::rgb(204, 204, 0), platform::rgb(0, 0, 0)};

// The depth of the box being drawn for the time it is drawn; the deepest level reached is kept.
class DrawnLevel {
public:
    // library_ must stay declared before counter_, since members are set up in declaration order
    // and counter_ refers into library_.
    explicit DrawnLevel(DrawingKind kind) : library_(diagramLibrary()), counter_(library_.objDrawDepth[kind]) {
        depth = ++counter_;
    }
    // Runs on every return path, so an early return at the depth limit still lowers the counter.
    // maxDrawDepth is shared by the three layouts.
    ~DrawnLevel() {
        library_.maxDrawDepth = std::max(library_.maxDrawDepth, depth);
        --counter_;
    }
    // A copy would lower the counter a second time.
    DrawnLevel(const DrawnLevel&) = delete;
    DrawnLevel& operator=(const DrawnLevel&) = delete;

    std::int32_t depth;

private:
    DiagramLibrary& library_;
    std::int32_t& counter_;
};

// A line's drawn width and height.
using LineDrawer = Size (*)(platform::Dc& dc, const ObjLine& line, std::int32_t x, std::int32_t y,
                            std::int32_t& lastHeight);

// Leaves the running line height alone; only element lines use it.
Size drawPlainLine(platform::Dc& dc, const ObjLine& line, std::int32_t x, std::int32_t y, std::int32_t&) {
    dc.textOut(x, y, line.text);
    return dc.textExtent(line.text);
}

// The name in the colour of its kind, then its type and standard value.
Size drawElementLine(platform::Dc& dc, const ObjLine& line, std::int32_t x, std::int32_t y, std::int32_t& lastHeight) {
    // The mask keeps the index within the four colours whatever the kind holds.
    const platform::Color previous = dc.setTextColor(kindColours[static_cast<std::size_t>(line.kind) & 3]);
    dc.textOut(x, y, line.text);
    dc.setTextColor(previous);
    // The name's own height is not measured: the line takes the height of the last type text
    // drawn, or of the title when there was none yet.
    Size drawn{dc.textExtent(line.text).cx, lastHeight};
    if (!line.typeText.empty()) {
        dc.textOut(x + drawn.cx, y, line.typeText);
        const Size type = dc.textExtent(line.typeText);
        drawn.cx += type.cx;
        drawn.cy = lastHeight = type.cy;
    }
    if (!line.defaultText.empty()) {
        dc.textOut(x + drawn.cx + 5, y, line.defaultText);
        drawn.cx += dc.textExtent(line.defaultText).cx + 5;
    }
    return drawn;
}

// The head, the lines and the frame that every drawing of a box shares. The text starts at
// (x + 4, textTop); the frame runs from frameTop down, the stored rectangle from y.
void drawBoxFrame(platform::Dc& dc, ObjBox& box, std::u16string_view title, std::int32_t x, std::int32_t y,
                  std::int32_t textTop, std::int32_t frameTop, LineDrawer elementDrawer) {
    const DiagramLibrary& library = diagramLibrary();
    // Text is inset 4 pixels from the frame's left edge, and the lines' rectangles start there
    // too.
    const std::int32_t tx = x + 4;
    std::int32_t ty = textTop;
    platform::Font previousFont = dc.selectFont(library.boldFont);
    dc.textOut(tx, ty, title);
    const Size head = dc.textExtent(title);
    dc.moveTo(tx, ty + 12);
    dc.lineTo(tx + head.cx, ty + 12);
    ty += head.cy + 1;
    const std::int32_t titleBottom = ty;
    std::int32_t needed = head.cx + 16;
    std::int32_t lastHeight = head.cy;
    dc.selectFont(library.textFont);
    const auto drawLines = [&](std::vector<ObjLine>& lines, LineDrawer drawer) {
        for (ObjLine& line : lines) {
            const Size drawn = drawer(dc, line, tx, ty, lastHeight);
            // The hit tests find a line by this rectangle, so it has to follow each drawing at a
            // new position.
            line.rect = {tx, ty, tx + drawn.cx, ty + drawn.cy};
            ty += drawn.cy + 1;
            needed = std::max(needed, drawn.cx + 8);
        }
    };
    drawLines(box.elementLines, elementDrawer);
    const std::int32_t elementEnd = ty;
    drawLines(box.functionLines, drawPlainLine);
    dc.selectFont(previousFont);
    const std::int32_t right = x + needed + 8;
    dc.moveTo(x, titleBottom);
    dc.lineTo(right, titleBottom);
    if (!box.functionLines.empty()) {
        dc.moveTo(x, elementEnd);
        dc.lineTo(right, elementEnd);
    }
    box.rect = {x, y, right, ty};
    // The frame is drawn after the text, so it needs the null brush; a filled rectangle would
    // cover the lines.
    const platform::Brush previousBrush = dc.selectBrush(platform::Brush::null());
    dc.rectangle(x, frameTop, right, ty);
    dc.selectBrush(previousBrush);
}

// Sets the background mode to transparent for the time a box is drawn.
class TransparentText {
public:
    explicit TransparentText(platform::Dc& dc) : dc_(dc), previous_(dc.setBkMode(platform::BkMode::Transparent)) {}
    ~TransparentText() { dc_.setBkMode(previous_); }
    TransparentText(const TransparentText&) = delete;
    TransparentText& operator=(const TransparentText&) = delete;

private:
    platform::Dc& dc_;
    platform::BkMode previous_;
};

// The black diamond that marks a composition, hanging below the box, and the line below it.
void drawCompositionMark(platform::Dc& dc, const ObjBox& box) {
    // The diamond's left corner, not its centre, stands at half the width. For a box 100 wide it
    // spans left + 50 to left + 62, and the stem leaves its lowest corner at left + 56.
    drawDiamond(dc, box.rect.left + box.width() / 2, box.rect.bottom, 12, 12);
    const std::int32_t stemX = box.rect.left + (box.width() + 12) / 2;
    dc.moveTo(stemX, box.rect.bottom + 12);
    // The pen position stays at the stem's lower end, and drawComposition continues its connector
    // from there.
    dc.lineTo(stemX, box.rect.bottom + 24);
}

} // namespace

void drawDiamond(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    // The corners go round in order (top, left, bottom, right), so the polygon's edges do not
    // cross.
    const std::array<platform::Point, 4> corners{platform::Point{x + width / 2, y}, platform::Point{x, y + height / 2},
                                                 platform::Point{x + width / 2, y + height},
                                                 platform::Point{x + width, y + height / 2}};
    const platform::Brush previous = dc.selectBrush(platform::Brush::solid(platform::rgb(0, 0, 0)));
    dc.polygon(corners);
    dc.selectBrush(previous);
}

Size ObjBox::drawObject(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t maxDepth) {
    const DrawnLevel level(objectDrawing);
    const TransparentText transparent(dc);
    drawBoxFrame(dc, *this, name + u" : " + id, x, y, y + 1, y, drawElementLine);
    Size size{width(), height()};
    // The test for no sub-boxes also protects the division by their number below.
    if (level.depth >= maxDepth || subBoxes.empty()) {
        return size;
    }
    // The children stand in a row below, the last one leftmost; their lines start at evenly spaced
    // points of the box's bottom edge.
    const std::int32_t rowTop = rect.bottom + 30;
    // With a width of 120 and three sub-boxes the spacing is 40, and the lines start 20, 60 and
    // 100 pixels from the left edge.
    const std::int32_t spacing = width() / static_cast<std::int32_t>(subBoxes.size());
    std::int32_t lineStart = rect.left + spacing / 2;
    std::int32_t cx = x;
    std::int32_t tallest = 0;
    for (auto sub = subBoxes.rbegin(); sub != subBoxes.rend(); ++sub) {
        ObjBox& child = **sub;
        const Size drawn = child.drawObject(dc, cx, rowTop, maxDepth);
        const bool dashed = child.smType == 1;
        const platform::Pen previous =
            dashed ? dc.selectPen(platform::Pen{platform::PenStyle::Dash, 1, platform::rgb(0, 0, 0), false}) : dc.pen();
        // Drawing the child moved the pen position, so the line has to set its start again.
        dc.moveTo(lineStart, rect.bottom);
        dc.lineTo(cx + child.width() / 2, rowTop);
        if (dashed) {
            dc.selectPen(previous);
        }
        lineStart += spacing;
        cx += drawn.cx + 4;
        size.cx += drawn.cx + 8;
        tallest = std::max(tallest, drawn.cy);
    }
    // The row stands 30 pixels below the box: the height covers it, so a caller that sizes its
    // picture by the answer keeps the lowest boxes.
    size.cy += 30 + tallest;
    return size;
}

Size ObjBox::drawComposition(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t maxDepth, Size& extent) {
    const DrawnLevel level(compositionDrawing);
    const TransparentText transparent(dc);
    drawBoxFrame(dc, *this, id, x, y, y + 1, y, drawPlainLine);
    Size size{width(), height()};
    // Boxes at the limit are still drawn themselves; only their children are left out.
    if (level.depth >= maxDepth) {
        // Only the corner is reported here. The parent adds the answered size to its own position
        // when it raises the extent.
        extent.cx = std::max(extent.cx, x);
        extent.cy = std::max(extent.cy, y);
        return size;
    }
    // Each definition once, with how many sub-modules it stands for.
    std::map<std::u16string, std::int32_t> counts;
    // Sub-modules with the IDs A, B, A give A 2 and B 1: two boxes are drawn, in ID order, and A's
    // carries the number 2.
    for (const auto& sub : subBoxes) {
        ++counts[sub->id];
    }
    std::int32_t cx = x + width() + 32;
    const std::int32_t cy = rect.bottom + 24;
    std::int32_t tallest = 0;
    size.cx += 32;
    for (const auto& entry : counts) {
        const std::u16string& subId = entry.first;
        const std::int32_t count = entry.second;
        // The search cannot fail, because each key was taken from a box in this same list.
        ObjBox& child =
            **std::find_if(subBoxes.begin(), subBoxes.end(), [&subId](const auto& sub) { return sub->id == subId; });
        const Size drawn = child.drawComposition(dc, cx, cy + 24, maxDepth, extent);
        const std::int32_t childCentre = cx + child.width() / 2;
        // Repeated for each child, because it also puts the pen back at the stem's end, where the
        // two lines to this child begin.
        drawCompositionMark(dc, *this);
        dc.lineTo(childCentre, cy);
        dc.lineTo(childCentre, cy + 24);
        // This layout does not draw base boxes; a short arrow beside the child, 10 pixels below
        // its top, shows that it has some.
        if (!child.baseBoxes.empty()) {
            drawHollowArrow(dc, cx + child.width(), cy + 34, cx + child.width() + 16, cy + 34);
        }
        if (count > 1) {
            dc.textOut(childCentre + 5, cy + 10, std::to_string(count));
        }
        cx += drawn.cx + 24;
        size.cx += drawn.cx + 24;
        tallest = std::max(tallest, drawn.cy);
    }
    extent.cx = std::max(extent.cx, cx);
    // The children's tops lie 48 pixels below the box: 24 for the diamond and stem, 24 for the
    // connector.
    extent.cy = std::max(extent.cy, rect.bottom + 48 + tallest);
    size.cy += 24 + tallest;
    return size;
}

// `extent` is input as well as output: the root reads it as the space to leave above itself, then
// it is raised. With y 10 and a tallest base of 60, a first pass from zero leaves at least 70, and
// a second pass puts the root's frame at 81.
Size ObjBox::drawInheritance(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t maxDepth, Size& extent) {
    const DrawnLevel level(inheritanceDrawing);
    const TransparentText transparent(dc);
    // The root goes below the bases that the measuring pass found above it.
    const std::int32_t textTop = level.depth == 0 ? y + 1 + extent.cy : y + 1;
    drawBoxFrame(dc, *this, id, x, y, textTop, textTop, drawPlainLine);
    // Sub-modules are not drawn in this layout; the mark alone shows that there are some.
    if (!subBoxes.empty()) {
        drawCompositionMark(dc, *this);
    }
    Size size{width(), height()};
    if (level.depth >= maxDepth) {
        extent.cx = std::max(extent.cx, x);
        extent.cy = std::max(extent.cy, y);
        return size;
    }
    // The root's stored rectangle also covers the space left above its frame, so its middle may
    // lie outside the frame; its arrows start at the frame's top right corner instead.
    const platform::Point arrowStart{rect.right, level.depth == 0 ? textTop : rect.top + height() / 2};
    std::int32_t cx = x + width() + 32;
    std::int32_t tallest = 0;
    size.cx += 32;
    for (const auto& base : baseBoxes) {
        const Size drawn = base->drawInheritance(dc, cx, y, maxDepth, extent);
        // The answered height is the base's own, without its bases, so half of it meets the middle
        // of its left edge.
        drawHollowArrow(dc, arrowStart.x, arrowStart.y, cx, y + drawn.cy / 2);
        cx += drawn.cx + 16;
        size.cx += drawn.cx + 16;
        tallest = std::max(tallest, drawn.cy);
    }
    extent.cx = std::max(extent.cx, cx);
    // The box's own height is left out, since the root's offset is taken from this value and has
    // to clear only the bases.
    extent.cy = std::max(extent.cy, y + tallest);
    return size;
}
