/*
 * Reads the arrows of state machines and activities and works out the line and the label each gets
 * when drawn. drawTransition runs the whole course: straightEnds picks the borders and the
 * sideways shift, linkPath adds the bend points, ends at connection points are pulled onto their
 * circles, and then line, arrow head and label go to the device context. A link must have been
 * read and given its source and target before that. The PairOffsets map is shared by the links of
 * one drawing, so their drawing order decides how far each label is shifted.
 */
#include "stavio/diagram/TransitionNode.h"

#include "stavio/diagram/DiagramColours.h"
#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/DiagramRoots.h"
#include "stavio/diagram/DomText.h"
#include "stavio/diagram/Geometry.h"

#include <cmath>

using platform::Point;
using platform::Rect;

namespace {

std::u16string decimal(int number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

void TransitionNode::read(const DomElement& element, const DiagramRoot& root) {
    node = &element;
    desc = getAttrText(&element, u"Desc");
    targetName = getAttrText(&element, u"NewState");
    cond = getAttrText(&element, u"Cond");
    // Cleared first, so that reading into the same link again does not append its bends twice.
    bendPoints.clear();
    for (int i = 1;; ++i) {
        const std::u16string x = getAttrText(&element, u"X" + decimal(i));
        // Only X ends the list: with X1, X2 and X4 stored, two bends are read and X4 is not
        // reached.
        if (x.empty()) {
            break;
        }
        bendPoints.push_back({coordinateOf(x), coordinateOf(getAttrText(&element, u"Y" + decimal(i)))});
    }
    const std::u16string show = getAttrText(&element, u"ShowC");
    // A missing attribute shows the condition; a stored text hides it when its number is 0.
    showCond = show.empty() || wideToLong(show) != 0;
    labelColour = colorFromText(getAttrText(&element, u"BkCol"), root);
}

std::u16string TransitionNode::labelText() const {
    if (cond.empty() || !showCond) {
        return desc;
    }
    // An empty description keeps its line: the condition a>1 alone gives a blank line and then
    // [a>1].
    return desc + u"\r\n[" + cond + u"]";
}

namespace {

// Branches and choices are entered and left at the corners of their diamond.
bool isDiamond(const C_Tracker& node) {
    return node.smNodeType() == smChoice || node.actNodeType() == actBranch;
}

bool onHorizontalBorder(std::int32_t code) {
    return code == bottomBorder || code == topBorder;
}

bool onVerticalBorder(std::int32_t code) {
    return code == leftBorder || code == rightBorder;
}

// The corner replaces the docking point p; for a code that is none of the four borders p is kept.
Point diamondCorner(const Rect& rect, std::int32_t code, Point p) {
    const Point middle = centreOf(rect);
    switch (code) {
    case bottomBorder:
        return {middle.x, rect.bottom};
    case topBorder:
        return {middle.x, rect.top};
    case leftBorder:
        return {rect.left, middle.y};
    case rightBorder:
        return {rect.right, middle.y};
    default:
        return p;
    }
}

std::int32_t keepWithin(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value < low ? low : value > high ? high : value;
}

// An end near a corner snaps onto the edges, and then stays 10 pixels clear of the corners along
// its border.
void clampToBorder(Point& p, const Rect& r, std::int32_t code) {
    // Snapping comes before the clearance. On a box from x 0 to 100, an end at x 4 first snaps to
    // 0; on the top or bottom border it is then moved to 10, while on the left border it stays at
    // 0 and y is kept clear instead.
    if (p.x < r.left + 10) {
        p.x = r.left;
    }
    if (p.x > r.right - 10) {
        p.x = r.right;
    }
    if (p.y < r.top + 10) {
        p.y = r.top;
    }
    if (p.y > r.bottom - 10) {
        p.y = r.bottom;
    }
    if (onHorizontalBorder(code)) {
        p.x = keepWithin(p.x, r.left + 10, r.right - 10);
    } else if (onVerticalBorder(code)) {
        p.y = keepWithin(p.y, r.top + 10, r.bottom - 10);
    }
}

// Where a line towards `towards` meets the circle of an entry or exit point.
Point onCircle(const Rect& circle, Point towards) {
    const Point centre = centreOf(circle);
    const double dx = towards.x - centre.x;
    const double dy = towards.y - centre.y;
    const double length = std::hypot(dx, dy);
    // Guards the division below: a point on the centre gives no direction to leave in.
    if (length < 1.0) {
        return centre;
    }
    const double radius = circle.width() / 2.0;
    // A circle 14 wide around (50, 50) has radius 7, so a line towards (50, 100) meets it at (50,
    // 57).
    return {centre.x + static_cast<std::int32_t>(std::lround(dx * radius / length)),
            centre.y + static_cast<std::int32_t>(std::lround(dy * radius / length))};
}

} // namespace

platform::Pen linkPen(const DiagramRoot& root, const C_Tracker& link) {
    return root.isActive(link.node) ? platform::Pen::solid(platform::rgb(255, 0, 0), 3)
                                    : platform::Pen::solid(platform::rgb(0, 0, 0), 1);
}

Rect labelAtStoredOffset(TransitionNode& link, Point reference, platform::Size extent) {
    link.originX = reference.x;
    link.originY = reference.y;
    Rect offset;
    link.readPosition(offset);
    // Only the top-left corner comes from the stored offset, the size from the measured text:
    // offset (5, 8) from (100, 50) puts the corner at (105, 58).
    const std::int32_t left = offset.left + reference.x;
    const std::int32_t top = offset.top + reference.y;
    return {left, top, left + extent.cx, top + extent.cy};
}

void drawLabel(platform::Dc& dc, const Rect& label, std::u16string_view text, platform::Color background,
               std::uint32_t format) {
    const platform::Color previous = dc.setBkColor(background);
    Rect box = label;
    dc.drawText(text, box, format);
    dc.setBkColor(previous);
}

LinkEnds straightEnds(const C_Tracker& source, const Rect& sourceRect, const C_Tracker& target, const Rect& targetRect,
                      PairOffsets& pairOffsets) {
    LinkEnds ends;
    Point& ps = ends.from;
    Point& pt = ends.to;
    // The answer is a pair of border codes carried in a Point, x for the source and y for the
    // target; the docking points themselves go into ps and pt.
    const Point codes = dockingPoints(sourceRect, targetRect, ps, pt);
    ends.fromBorder = codes.x;
    ends.toBorder = codes.y;
    const std::int32_t sourceCode = codes.x;
    const std::int32_t targetCode = codes.y;
    const bool sourceDiamond = isDiamond(source);
    const bool targetDiamond = isDiamond(target);
    // The corners are set before the direction tests below, because those compare ps and pt.
    if (targetDiamond) {
        pt = diamondCorner(targetRect, targetCode, pt);
    }
    if (sourceDiamond) {
        ps = diamondCorner(sourceRect, sourceCode, ps);
    }

    // Parallel arrows between the same two nodes are drawn side by side, each direction on its side.
    const std::uint32_t key = static_cast<std::uint32_t>(target.nodeId) << 16 | source.nodeId;
    // The target id sits above the source id, so the two directions count separately: 2 to 5 gives
    // 0x50002, 5 to 2 gives 0x20005. A pair's first link in this drawing starts at 12.
    std::int32_t& offset = pairOffsets.try_emplace(key, 12).first->second;
    ends.format = platform::drawtext::center;
    if (onHorizontalBorder(sourceCode) && onHorizontalBorder(targetCode)) {
        const bool upwards = pt.y < ps.y;
        // The move of the ends depends on direction alone; the growing offset shifts the label.
        // Downward labels of one pair get shifts of 12, 24 and so on, upward ones -12, -24.
        const std::int32_t move = upwards ? -10 : 10;
        ps.x += sourceDiamond ? 0 : move;
        pt.x += targetDiamond ? 0 : move;
        ends.shift = upwards ? -offset : offset;
        ends.format = platform::drawtext::left;
        offset += 12;
    } else if (onVerticalBorder(sourceCode) && onVerticalBorder(targetCode)) {
        const bool leftwards = pt.x < ps.x;
        const std::int32_t move = leftwards ? -10 : 10;
        ps.y += sourceDiamond ? 0 : move;
        pt.y += targetDiamond ? 0 : move;
        // Rightward labels start on the middle itself with 0, then 12, while leftward ones start
        // at -12.
        ends.shift = leftwards ? -offset : offset - 12;
        offset += 12;
    }
    // Clamping follows the sideways move, which can push an end past a corner of its box. Diamond
    // ends were not moved and keep their corner.
    if (!sourceDiamond) {
        clampToBorder(ps, sourceRect, sourceCode);
    }
    if (!targetDiamond) {
        clampToBorder(pt, targetRect, targetCode);
    }
    return ends;
}

std::vector<Point> linkPath(const TransitionNode& link, const Rect& sourceRect, const Rect& targetRect,
                            const LinkEnds& ends) {
    if (link.bendPoints.empty()) {
        return {ends.from, ends.to};
    }
    // With bend points the ends lie where the lines from the nodes' centres to the first and the
    // last bend leave the nodes; a bend straight beside the centre is met in the middle of the
    // side, exactly.
    const auto leaving = [](const Rect& rect, Point towards) {
        const Point centre = centreOf(rect);
        if (towards.x == centre.x && towards.y != centre.y) {
            return Point{centre.x, towards.y < centre.y ? rect.top : rect.bottom};
        }
        if (towards.y == centre.y && towards.x != centre.x) {
            return Point{towards.x < centre.x ? rect.left : rect.right, centre.y};
        }
        // Preset to the centre, which stays the answer if the intersection sets no point.
        Point out = centre;
        intersectLineRect(centre.x, centre.y, towards.x, towards.y, rect, out);
        return out;
    };
    std::vector<Point> path{leaving(sourceRect, link.bendPoints.front())};
    path.insert(path.end(), link.bendPoints.begin(), link.bendPoints.end());
    path.push_back(leaving(targetRect, link.bendPoints.back()));
    return path;
}

Point drawTransition(platform::Dc& dc, TransitionNode& link, PairOffsets& pairOffsets, const DiagramRoot& root) {
    C_Tracker& source = *link.source;
    C_Tracker& target = *link.target;
    // Copies, so that putting in a sub-machine's rectangle below changes where this line ends and
    // not the node.
    Rect sourceRect = source.rect;
    Rect targetRect = target.rect;
    // A sub-machine's point that its sub-machine did not place is met on the sub-machine's border.
    const auto unplacedOnSubMachine = [&](const C_Tracker& point, Rect& place) {
        if (!point.parent || point.parent->smNodeType() != smSubMachine || point.rect.right > point.rect.left) {
            return;
        }
        // The sub-machine is looked up by its Name text; when the map has no such entry the
        // point's own empty rectangle is used.
        const auto found = root.nameMap.find(getAttrText(point.parent->node, u"Name"));
        if (found != root.nameMap.end()) {
            place = found->second->rect;
        }
    };
    if (target.smNodeType() == smEntryPoint) {
        unplacedOnSubMachine(target, targetRect);
    }
    if (source.smNodeType() == smExitPoint) {
        unplacedOnSubMachine(source, sourceRect);
    }

    // Called even for links with bend points: linkPath then ignores the two ends, but the label
    // still needs shift and format, and the pair's offset has to advance.
    const LinkEnds ends = straightEnds(source, sourceRect, target, targetRect, pairOffsets);
    link.drawnPath = linkPath(link, sourceRect, targetRect, ends);
    std::vector<Point>& path = link.drawnPath;
    // The line reaches the circle of a point itself, not the box around it.
    const auto onOwnCircle = [](const C_Tracker& node, const Rect& place) {
        // A rectangle taken over from the sub-machine differs from the point's own and is left out
        // here, as is an empty one.
        return isConnectionPoint(node) && place == node.rect && place.right > place.left;
    };
    // A path has at least two points, so each end has a neighbour to aim at. The target goes
    // first; without bends the source then aims at the target's corrected end.
    if (onOwnCircle(target, targetRect)) {
        path.back() = onCircle(targetRect, path[path.size() - 2]);
    }
    if (onOwnCircle(source, sourceRect)) {
        path.front() = onCircle(sourceRect, path[1]);
    }

    const platform::Pen previousPen = dc.selectPen(linkPen(root, link));
    dc.moveTo(path.front().x, path.front().y);
    // Draws up to the last point but one, because the final segment belongs to the arrow. A path
    // of two points skips the loop.
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        dc.lineTo(path[i].x, path[i].y);
    }
    drawArrowLine(dc, path[path.size() - 2].x, path[path.size() - 2].y, path.back().x, path.back().y);
    dc.selectPen(previousPen);

    const platform::Font previousFont = dc.selectFont(diagramLibrary().smallFont);
    const std::u16string text = link.labelText();
    // Measured while the small font is selected, so that the extent fits the font the label is
    // drawn in.
    const platform::Size extent = textBlockExtent(dc, text);
    const Point middle{(path.front().x + path.back().x) / 2, (path.front().y + path.back().y) / 2};
    const std::int32_t left = middle.x - extent.cx / 2;
    link.rect = labelAtStoredOffset(link, middle, extent);
    // A place from the layout wins over the stored offset. Without one, a rectangle starting left
    // of x 0 gives way to one centred on the middle: for middle (100, 50), extent 40 x 20 and
    // shift 12 it runs from (80, 62) to (120, 82).
    if (link.labelAt) {
        link.rect = {link.labelAt->x, link.labelAt->y, link.labelAt->x + extent.cx, link.labelAt->y + extent.cy};
    } else if (link.rect.left < 0) {
        link.rect = {left, middle.y + ends.shift, left + extent.cx, middle.y + ends.shift + extent.cy};
    }
    drawLabel(dc, link.rect, text, link.labelColour, ends.format);
    dc.selectFont(previousFont);
    return {link.rect.right, link.rect.bottom};
}
