/*
 * Reads the nodes of a state machine diagram from their document elements and draws them. Reading
 * fills a node's texts, registers its name with the root and hands the transitions found inside it
 * to the root's links, with the node as their source. Drawing stores the origin, settles the
 * node's rectangle from its stored position or a default size, and paints it. Connection points of
 * a sub-machine are the exception: their own draw paints nothing, and the sub-machine places them
 * along its border in a later step, which needs the rectangles of the nodes at the other ends of
 * their transitions.
 */
#include "stavio/diagram/StateMachineNodes.h"

#include "stavio/diagram/DiagramColours.h"
#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/DiagramRoots.h"
#include "stavio/diagram/DomText.h"
#include "stavio/diagram/Geometry.h"

#include <algorithm>
#include <optional>

using platform::Rect;

// The root's links own the transition; the node it was found in is only pointed to as its source.
void readTransitionChild(const DomElement& child, C_Tracker* source, DiagramRoot& root) {
    auto transition = std::make_unique<TransitionNode>();
    transition->source = source;
    transition->read(child, root);
    root.links.push_back(std::move(transition));
}

void readTransitionChildren(const DomElement& element, C_Tracker* source, DiagramRoot& root) {
    readChildren(element,
                 {{u"TRANSITION", [&](const DomElement& child) { readTransitionChild(child, source, root); }}});
}

// `texts` is passed by value but holds pointers to the node's lists, so the appended text lands in
// the node itself. The answer tells whether the tag was one of the three; any other tag changes
// nothing.
bool readStateText(const DomElement& child, StateTexts texts) {
    const std::u16string_view tag = child.name();
    std::vector<std::u16string>* list = tag == u"ENTER"    ? texts.entry
                                        : tag == u"DURING" ? texts.during
                                        : tag == u"EXIT"   ? texts.exit
                                                           : nullptr;
    if (!list) {
        return false;
    }
    list->push_back(getAttrText(&child, u"Desc"));
    return true;
}

// The groups come in the fixed order entry, do, exit, whatever their order in the document; within
// a group the document's order is kept. `box` is shared by reference, so each line is given the
// box as the line before left it.
void drawStateTexts(platform::Dc& dc, Rect& box, const StateTexts& texts) {
    const auto lines = [&](const std::vector<std::u16string>& list, std::u16string_view prefix) {
        for (const std::u16string& text : list) {
            drawTextLine(dc, box, std::u16string(prefix) + text, platform::drawtext::left, false);
        }
    };
    lines(*texts.entry, u"Entry/ ");
    lines(*texts.during, u"Do/ ");
    lines(*texts.exit, u"Exit/ ");
}

void drawTitleLines(platform::Dc& dc, Rect& box, std::u16string_view name, std::u16string_view description) {
    drawTextLine(dc, box, name, platform::drawtext::center, true);
    if (!description.empty()) {
        drawTextLine(dc, box, u"(" + std::u16string(description) + u")", platform::drawtext::left, false);
    }
}

// Draws the outline as four separate lines, which leaves the inside unfilled, and then centres the
// description over it.
void drawDiamond(platform::Dc& dc, const Rect& rect, std::u16string_view description) {
    const platform::Point middle = centreOf(rect);
    dc.moveTo(middle.x, rect.top);
    dc.lineTo(rect.left, middle.y);
    dc.lineTo(middle.x, rect.bottom);
    dc.lineTo(rect.right, middle.y);
    dc.lineTo(middle.x, rect.top);

    // Selected before measuring, because the line height depends on the font in use.
    const platform::Font previous = dc.selectFont(diagramLibrary().smallFont);
    const std::int32_t lineHeight = dc.textExtent(description).cy;
    // Descriptions break their lines with the two characters "\n".
    std::u16string lines(description);
    std::int32_t lineCount = 1;
    for (std::size_t at = lines.find(u"\\n"); at != std::u16string::npos; at = lines.find(u"\\n", at + 1)) {
        // Two characters become one, so the search goes on at the position right after the new
        // line break.
        lines.replace(at, 2, u"\n");
        ++lineCount;
    }
    // Starts half the text's height above the middle, which centres the block vertically: two
    // lines of 12 pixels begin 12 above it.
    Rect box{rect.left, middle.y - lineCount * lineHeight / 2, rect.right, rect.bottom};
    dc.drawText(lines, box, platform::drawtext::center);
    dc.selectFont(previous);
}

// --- STATE ---------------------------------------------------------------------------------

void StateBoxNode::readHeadingOf(const DomElement& element, DiagramRoot& root) {
    node = &element;
    const NodeHeading heading = readHeading(element);
    name = heading.name;
    description = heading.description;
    historyKind = heading.kind;
    background = colorFromText(heading.colour, root);
    root.registerName(name, this);
    entryTexts.clear();
    doTexts.clear();
    exitTexts.clear();
}

// Settles and paints the box with its title, and returns the box as the title lines left it, so
// that the caller can go on drawing below the title.
Rect StateBoxNode::drawBox(std::int32_t x, std::int32_t y, platform::Dc& dc, std::int32_t width, std::int32_t height) {
    storeOrigin(x, y);
    Rect stored;
    readPosition(stored);
    rect = placeBox(stored, x, y, width, height);
    // A stored size never hides a line of the text block.
    const std::int32_t needed = textBlockHeight(texts().count());
    if (rect.bottom < rect.top + needed) {
        // Only the bottom edge moves: a stored height of 40 with 76 needed becomes 76, with the
        // top left corner unchanged. This comes before the filling, so that the background covers
        // the grown box.
        rect.bottom = rect.top + needed;
    }
    drawFilledBox(dc, rect, background);
    drawHistoryMarker(dc, historyKind, rect.left, rect.top);
    Rect box = rect;
    drawTitleLines(dc, box, name, description);
    return box;
}

void StateNode::read(const DomElement& element, DiagramRoot& root) {
    readHeadingOf(element, root);
    // Transitions go to the root's links and the remaining children to readStateText, whose answer
    // is dropped, so a child with an unknown tag adds nothing.
    readChildren(element, {{u"TRANSITION", [&](const DomElement& child) { readTransitionChild(child, this, root); }}},
                 [&](const DomElement& child) { readStateText(child, texts()); });
}

void StateNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    Rect box = drawBox(x, y, dc, 150, textBlockHeight(texts().count()));
    if (texts().count() > 0) {
        // The separator runs in the middle of a 6 pixel gap between title and texts; a state
        // without texts gets neither.
        dc.moveTo(box.left, box.top + 3);
        dc.lineTo(box.right, box.top + 3);
        box.top += 6;
        drawStateTexts(dc, box, texts());
    }
}

// --- SUBMACHINE ----------------------------------------------------------------------------

void SubMachineNode::read(const DomElement& element, DiagramRoot& root) {
    // Set before the children are read, because a connection point builds its registered name from
    // the element of its parent.
    node = &element;
    name = getAttrText(&element, u"Name");
    background = colorFromText(getAttrText(&element, u"BkCol"), root);
    root.registerName(name, this);
    readChildren(element, {
                              {u"TRANSITION", [&](const DomElement& child) { readTransitionChild(child, this, root); }},
                              {u"ENTRYPT", childInto(entryPoints, this, root)},
                              {u"EXITPT", childInto(exitPoints, this, root)},
                          });
}

// Paints the box, the symbol and the name, and leaves the name's rectangle behind for drawPoints,
// which keeps the points clear of it. The connection points are not painted here.
void SubMachineNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    storeOrigin(x, y);
    Rect stored;
    readPosition(stored);
    rect = placeBox(stored, x, y, 150, 24);
    const platform::Brush previous = dc.selectBrush(platform::Brush::solid(background));
    dc.roundRect(rect.left, rect.top, rect.right, rect.bottom, 10, 20);
    // The symbol of a machine within: two linked boxes in the bottom-right corner.
    const Rect first{rect.right - 40, rect.bottom - 15, rect.right - 25, rect.bottom - 5};
    const Rect second{first.right + 5, rect.bottom - 15, first.right + 20, rect.bottom - 5};
    dc.roundRect(first.left, first.top, first.right, first.bottom, 5, 5);
    dc.roundRect(second.left, second.top, second.right, second.bottom, 5, 5);
    dc.moveTo(first.right, centreOf(first).y);
    dc.lineTo(second.left, centreOf(second).y);
    dc.selectBrush(previous);
    Rect box = rect;
    drawTextLine(dc, box, name, platform::drawtext::center, true);
    // As the line is centred between the box's inner edges, 4 pixels down.
    const platform::Font previousFont = dc.selectFont(diagramLibrary().boldFont);
    const platform::Size extent = name.empty() ? platform::Size{0, 0} : dc.textExtent(name);
    dc.selectFont(previousFont);
    const std::int32_t nameLeft = (rect.left + rect.right) / 2 - extent.cx / 2;
    // An empty name leaves an empty rectangle. In a box from 100 to 250 a name 60 wide spans 145
    // to 205.
    nameRect = name.empty() ? Rect{} : Rect{nameLeft, rect.top + 4, nameLeft + extent.cx, rect.top + 4 + extent.cy};
}

bool isConnectionPoint(const C_Tracker& node) {
    return node.smNodeType() == smEntryPoint || node.smNodeType() == smExitPoint;
}

namespace {

// Where a transition that meets `point` comes from or leads to, seen from the point: its nearest
// bend, else the middle of its other end (a point of a sub-machine counts as that sub-machine);
// none when the other end is not drawn.
std::optional<platform::Point> towardsOf(const TransitionNode& link, const C_Tracker& point) {
    // Bends run from source to target, so the one nearest the point is the last for an incoming
    // transition and the first for an outgoing one. A transition from the point to itself has no
    // other end and gives no direction.
    const bool incoming = link.target == &point;
    const C_Tracker* other = incoming ? link.source : link.target;
    if (!other || other == &point) {
        return std::nullopt;
    }
    if (!link.bendPoints.empty()) {
        return incoming ? link.bendPoints.back() : link.bendPoints.front();
    }
    // A point of another sub-machine may not have been placed yet when this runs, while the
    // machine itself has its rectangle from its own draw.
    if (isConnectionPoint(*other) && other->parent && other->parent->smNodeType() == smSubMachine) {
        other = other->parent;
    }
    // A rectangle without width marks a node that has not been drawn.
    if (other->rect.right <= other->rect.left) {
        return std::nullopt;
    }
    return centreOf(other->rect);
}

} // namespace

// Places and paints the entry and exit points in three steps: find where each point's transitions
// lead, sort the points by that, then hand out slots along the top and bottom borders. It has to
// run after the nodes are drawn, since it reads their rectangles and this machine's nameRect. Each
// point's rect and nameRect are set on the way.
void SubMachineNode::drawPoints(const std::vector<std::unique_ptr<TransitionNode>>& links, platform::Dc& dc) {
    struct Placing {
        ConnectionPointNode* point;
        bool exit;
        platform::Point towards;
        platform::Size label;
    };
    // Stays selected to the end, so that the labels are measured in the font they are painted in.
    const platform::Font previousFont = dc.selectFont(diagramLibrary().smallFont);
    const platform::Point middle = centreOf(rect);
    std::vector<Placing> placings;
    const auto consider = [&](ConnectionPointNode& point, bool exit) {
        // The sums are 64 bits wide, so that adding up many far-off coordinates cannot overflow.
        // The point aims at the average: other ends at x 100 and 300 give 200.
        std::int64_t sumX = 0;
        std::int64_t sumY = 0;
        std::int64_t count = 0;
        for (const auto& link : links) {
            if (link->source != &point && link->target != &point) {
                continue;
            }
            if (const auto towards = towardsOf(*link, point)) {
                sumX += towards->x;
                sumY += towards->y;
                ++count;
            }
        }
        // A point without transitions: an entry at the top left, an exit at the bottom right.
        platform::Point towards =
            exit ? platform::Point{rect.right, rect.bottom + 1} : platform::Point{rect.left, rect.top - 1};
        if (count > 0) {
            towards = {static_cast<std::int32_t>(sumX / count), static_cast<std::int32_t>(sumY / count)};
        }
        const platform::Size label = point.name.empty() ? platform::Size{0, 0} : dc.textExtent(point.name);
        placings.push_back({&point, exit, towards, label});
    };
    for (const auto& point : entryPoints) {
        consider(*point, false);
    }
    for (const auto& point : exitPoints) {
        consider(*point, true);
    }
    // In the order their other ends lie from left to right, so that their lines do not cross.
    std::stable_sort(placings.begin(), placings.end(),
                     [](const Placing& a, const Placing& b) { return a.towards.x < b.towards.x; });

    // The name is centred between the edges; the points take the border left and right of it.
    const std::int32_t nameLeft = name.empty() ? middle.x : nameRect.left - 4;
    const std::int32_t nameRight = name.empty() ? middle.x : nameRect.right + 4;
    const platform::BkMode previousMode = dc.setBkMode(platform::BkMode::Transparent);
    // One pass for each border, each with a fresh cursor for the run left of the name and one for
    // the run right of it. The bottom run ends earlier on the right, to stay off the sub-machine
    // symbol.
    for (const bool top : {true, false}) {
        const std::int32_t border = top ? rect.top : rect.bottom;
        std::int32_t leftCursor = rect.left + 6;
        std::int32_t rightCursor = nameRight;
        const std::int32_t rightLimit = top ? rect.right - 6 : rect.right - subMachineSymbolRoom;
        for (Placing& placing : placings) {
            // Each point is taken in exactly one pass: the top one when its lines lead above the
            // middle, otherwise the bottom one, which also gets those level with the middle.
            if ((placing.towards.y < middle.y) != top) {
                continue;
            }
            const std::int32_t width = pointSlotWidth(placing.label.cx);
            const bool leftFits = leftCursor + width <= nameLeft;
            const bool rightFits = rightCursor + width <= rightLimit;
            const bool wantsLeft = placing.towards.x < middle.x;
            // A point gets the side its lines lead to, moves to the other side only if it fits
            // there and not on its own, and stays on its own side when neither has room. With the
            // box from 100 to 250 and the name from 145 to 205, the top runs are 106 to 141 and
            // 209 to 244: a first slot of 30 wanting the left starts at 106, a second one no
            // longer fits and starts at 209. The reference makes the advance below count for the
            // chosen run.
            std::int32_t& cursor = (wantsLeft && (leftFits || !rightFits)) || (!wantsLeft && !rightFits && leftFits)
                                       ? leftCursor
                                       : rightCursor;
            const std::int32_t at = cursor;
            cursor += width;
            // The name stands on the side of the circle away from where the point's lines run.
            const bool labelFirst = placing.towards.x > at + width / 2 && placing.label.cx > 0;
            // With its label first, the circle moves right by the label's width and a gap of 2
            // pixels.
            const std::int32_t circleLeft = labelFirst ? at + placing.label.cx + 2 : at;
            ConnectionPointNode& point = *placing.point;
            // The circle is centred on the border, half of it inside the box and half outside.
            point.rect = {circleLeft, border - connectionPointSize / 2, circleLeft + connectionPointSize,
                          border + connectionPointSize / 2};
            dc.ellipse(point.rect.left, point.rect.top, point.rect.right, point.rect.bottom);
            // A cross inside the circle tells an exit from an entry.
            if (placing.exit) {
                const platform::Point c = centreOf(point.rect);
                dc.moveTo(c.x - 5, c.y - 5);
                dc.lineTo(c.x + 5, c.y + 5);
                dc.moveTo(c.x + 5, c.y - 5);
                dc.lineTo(c.x - 5, c.y + 5);
            }
            // The name outside the box, beside the circle: above the top border, below the bottom one.
            const std::int32_t textLeft = labelFirst ? at : point.rect.right + 2;
            const std::int32_t textTop = top ? border - placing.label.cy - 1 : border + 1;
            point.nameRect = placing.label.cx > 0 ? platform::Rect{textLeft, textTop, textLeft + placing.label.cx,
                                                                   textTop + placing.label.cy}
                                                  : platform::Rect{};
            dc.textOut(textLeft, textTop, point.name);
        }
    }
    dc.setBkMode(previousMode);
    dc.selectFont(previousFont);
}

// --- ENTRYPT and EXITPT --------------------------------------------------------------------

void ConnectionPointNode::read(const DomElement& element, DiagramRoot& root) {
    node = &element;
    root_ = &root;
    name = getAttrText(&element, u"Name");
    if (!name.empty()) {
        if (onSubMachine()) {
            // The machine's name goes in front, so that points of the same name on different
            // machines stay apart: `In` on `Sub` becomes `Sub.In`.
            root.registerName(getAttrText(parent->node, u"Name") + u"." + name, this);
        } else {
            root.registerName(name, this);
        }
    }
    readTransitionChildren(element, this, root);
}

namespace {

constexpr std::int32_t pointSize = 14;

Rect unplacedPoint(bool exit) {
    return exit ? Rect{200, 10, 214, 24} : Rect{100, 10, 114, 24};
}

// Moves the point's edge between `low` and `high`, keeping the point's size when it moves.
void keepBetween(std::int32_t& from, std::int32_t& to, std::int32_t low, std::int32_t high) {
    // With limits 86 and 250, a start of 300 becomes 250 and the end 264; a start of 120 leaves
    // both edges as they are.
    if (from < low || from > high) {
        from = from < low ? low : high;
        to = from + pointSize;
    }
}

} // namespace

// Places a point whose name has a dot at the node named before the dot, using the rectangle that
// node holds at this moment. When no such node is registered, or the name leads back to the point
// itself, the default place is used.
Rect ConnectionPointNode::dottedPlace(const Rect& stored, bool positioned) const {
    const auto found = root_->nameMap.find(std::u16string_view(name).substr(0, name.find(u'.')));
    if (found == root_->nameMap.end() || found->second == this) {
        return unplacedPoint(isExit());
    }
    const Rect reference = found->second->rect;
    // Without a stored position the point is centred on the node's top left corner: a node at
    // {100, 50, 250, 74} gives {93, 43, 107, 57}.
    Rect place =
        positioned ? stored : Rect{reference.left - 7, reference.top - 7, reference.left + 7, reference.top + 7};
    // The limits let the point lie at most just outside the node, touching its border, so a stored
    // place far away is pulled back to it.
    keepBetween(place.left, place.right, reference.left - pointSize, reference.right);
    keepBetween(place.top, place.bottom, reference.top - pointSize, reference.bottom);
    return place;
}

void ConnectionPointNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    storeOrigin(x, y);
    if (onSubMachine()) {
        return; // drawn by its sub-machine once every node has its place
    }
    const bool dotted = name.find(u'.') != std::u16string::npos;
    Rect stored;
    readPosition(stored);
    // A negative left edge counts as having no stored position.
    const bool positioned = stored.left >= 0;
    Rect place = rect;
    if (positioned) {
        // Stored coordinates are relative to the origin passed in.
        place.left = x + stored.left;
        place.top = y + stored.top;
        if (stored.right > 0) {
            place.right = x + stored.right;
            place.bottom = y + stored.bottom;
        } else {
            // A position stored without a size is first taken as 150 by 46, and the layout cursor
            // shared by the whole library moves down by that height, although the circle itself is
            // cut to 14 pixels below.
            place.right = place.left + 150;
            place.bottom = place.top + 46;
            diagramLibrary().layoutCursor.y += 46;
        }
    } else if (!dotted) {
        place = unplacedPoint(isExit());
    }
    if (dotted) {
        place = dottedPlace(place, positioned);
    } else {
        // Cuts larger places down to 14 by 14 from the top left corner; a smaller stored size
        // stays as it is.
        place.right = std::min(place.right, place.left + pointSize);
        place.bottom = std::min(place.bottom, place.top + pointSize);
    }
    rect = place;

    dc.ellipse(rect.left, rect.top, rect.right, rect.bottom);
    if (isExit()) {
        dc.moveTo(rect.left + 2, rect.top + 2);
        dc.lineTo(rect.left + 12, rect.top + 12);
        dc.moveTo(rect.left + 12, rect.top + 2);
        dc.lineTo(rect.left + 2, rect.top + 12);
    }
    const platform::Font previousFont = dc.selectFont(diagramLibrary().smallFont);
    const platform::BkMode previousMode = dc.setBkMode(platform::BkMode::Transparent);
    // A dotted name is not painted, and its empty label leaves nameRect empty too.
    const std::u16string_view label = dotted ? std::u16string_view() : std::u16string_view(name);
    dc.textOut(rect.left + 14, rect.top - 7, label);
    const platform::Size extent = label.empty() ? platform::Size{0, 0} : dc.textExtent(label);
    const platform::Point corner{rect.left + 14, rect.top - 7};
    nameRect = label.empty() ? Rect{} : Rect{corner.x, corner.y, corner.x + extent.cx, corner.y + extent.cy};
    dc.setBkMode(previousMode);
    dc.selectFont(previousFont);
}

// --- CHOICE and ENDSTATE -------------------------------------------------------------------

void ChoiceNode::read(const DomElement& element, DiagramRoot& root) {
    node = &element;
    name = getAttrText(&element, u"Name");
    description = getAttrText(&element, u"Desc");
    root.registerName(name, this);
    readTransitionChildren(element, this, root);
}

// Without a stored size the diamond is 40 by 40. It does not grow with its description, which may
// reach beyond the outline.
void ChoiceNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    storeOrigin(x, y);
    Rect stored;
    readPosition(stored);
    rect = placeBox(stored, x, y, 40, 40);
    drawDiamond(dc, rect, description);
}

// Takes neither a name nor transitions from the element: every end state goes under the same fixed
// name, and no transition read here starts from one.
void EndStateNode::read(const DomElement& element, DiagramRoot& root) {
    node = &element;
    name = u"Endpoint";
    root.registerName(name, this);
}

void EndStateNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    storeOrigin(x, y);
    Rect stored;
    readPosition(stored);
    rect = placeBox(stored, x, y, 25, 25);
    // The outer circle is painted first, as it would otherwise cover the black disc. The disc lies
    // 3 pixels further in on each side, 19 wide in the default 25.
    dc.ellipse(rect.left, rect.top, rect.right, rect.bottom);
    const platform::Brush previous = dc.selectBrush(platform::Brush::solid(platform::rgb(0, 0, 0)));
    dc.ellipse(rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3);
    dc.selectBrush(previous);
}
