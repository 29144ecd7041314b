/*
 * Turns the elements of an activity into nodes and paints them. Reading fills a node's texts,
 * registers its name with the root and hands each flow found inside it to the root's links, with
 * the node as source. Drawing runs later: each node gets its rectangle from placeActivityNode,
 * keeps it in rect and paints from there. Since rect is what hit tests ask and what drawDiagram's
 * arrows start from, the nodes are drawn before the links.
 */
#include "stavio/diagram/ActivityNodes.h"

#include "stavio/diagram/DiagramColours.h"
#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/DiagramRoots.h"
#include "stavio/diagram/DomText.h"
#include "stavio/diagram/Geometry.h"

using platform::Rect;

namespace {

// The flow goes to the root, not to the node it leaves, so drawDiagram can draw it once the nodes
// have their places. Its source is a bare pointer and is set here because drawDiagram takes a
// resolved link without a source for an initial transition.
void readFlowChild(const DomElement& child, C_Tracker* source, DiagramRoot& root) {
    auto flow = std::make_unique<FlowNode>();
    flow->source = source;
    flow->read(child, root);
    root.links.push_back(std::move(flow));
}

// Branches and connector labels read alike: a name, a description and the flows they start.
void readNamedWithFlows(C_Tracker& self, std::u16string& name, std::u16string& desc, const DomElement& element,
                        DiagramRoot& root) {
    self.node = &element;
    name = getAttrText(&element, u"Name");
    desc = getAttrText(&element, u"Desc");
    root.registerName(name, &self);
    readChildren(element, {{u"FLOW", [&](const DomElement& child) { readFlowChild(child, &self, root); }}});
}

// The start and the end take a fixed name. The flows they hold are read like any node's: the
// documentation's tables list them, so the picture must show them too.
void readFixedName(C_Tracker& self, std::u16string& name, std::u16string_view fixed, const DomElement& element,
                   DiagramRoot& root) {
    self.node = &element;
    name = fixed;
    root.registerName(name, &self);
    readChildren(element, {{u"FLOW", [&](const DomElement& child) { readFlowChild(child, &self, root); }}});
}

// The width and height count only where the element stores no size of its own. With origin (0, 0),
// a stored left 30 and top 40 but no right edge, a 40 by 40 branch lands on 30, 40, 70, 80.
Rect placeActivityNode(C_Tracker& self, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    self.originX = x;
    self.originY = y;
    Rect stored;
    self.readPosition(stored);
    return placeBox(stored, x, y, width, height);
}

} // namespace

void ActionNode::read(const DomElement& element, DiagramRoot& root) {
    node = &element;
    const NodeHeading heading = readHeading(element);
    name = heading.name;
    desc = heading.description;
    actionKind = heading.kind;
    // The colour is settled now, not at drawing, so the root's background and global colours must
    // be in place before its actions are read.
    fillColour = colorFromText(heading.colour, root);
    root.registerName(name, this);
    readChildren(element,
                 {
                     {u"CODE", [&](const DomElement& child) { codeLines.push_back(getAttrText(&child, u"Desc")); }},
                     {u"FLOW", [&](const DomElement& child) { readFlowChild(child, this, root); }},
                 });
}

void ActionNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    rect = placeActivityNode(*this, x, y, 150, textBlockHeight(codeLines.size()));
    drawFilledBox(dc, rect, fillColour);
    // Kind 1 carries no letters, so the marker is the bare disc and arc.
    if (actionKind == 1) {
        drawHistoryMarker(dc, 1, rect.left, rect.top);
    }
    // Text is drawn into a copy, because each line moves the top of its box down and may lower the
    // bottom; rect must stay the whole node.
    Rect box = rect;
    drawTitleLines(dc, box, name, desc);
    if (!codeLines.empty()) {
        // The rule lies 3 pixels below the title lines and the code starts 3 below the rule: with
        // box.top at 60, the rule is at 63 and the first code line's box begins at 66.
        dc.moveTo(box.left, box.top + 3);
        dc.lineTo(box.right, box.top + 3);
        box.top += 6;
        for (const std::u16string& line : codeLines) {
            drawTextLine(dc, box, u"Code/ " + line, platform::drawtext::left, false);
        }
    }
}

void BranchNode::read(const DomElement& element, DiagramRoot& root) {
    readNamedWithFlows(*this, name, desc, element, root);
}

void BranchNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    rect = placeActivityNode(*this, x, y, 40, 40);
    drawDiamond(dc, rect, desc);
}

void LabelNode::read(const DomElement& element, DiagramRoot& root) {
    readNamedWithFlows(*this, name, desc, element, root);
}

void LabelNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    rect = placeActivityNode(*this, x, y, 25, 25);
    const platform::Brush previousBrush = dc.selectBrush(platform::Brush::null());
    dc.ellipse(rect.left, rect.top, rect.right, rect.bottom);
    dc.selectBrush(previousBrush);
    const platform::Font previousFont = dc.selectFont(diagramLibrary().smallFont);
    // Measured only after the small font is selected, since the extent depends on the current
    // font.
    const platform::Size extent = dc.textExtent(desc);
    const platform::Point middle = centreOf(rect);
    dc.textOut(middle.x - extent.cx / 2, middle.y - extent.cy / 2, desc);
    dc.selectFont(previousFont);
}

void StartNode::read(const DomElement& element, DiagramRoot& root) {
    readFixedName(*this, name, u"Start", element, root);
}

void StartNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    rect = placeActivityNode(*this, x, y, 25, 25);
    const platform::Brush previous = dc.selectBrush(platform::Brush::solid(platform::rgb(0, 0, 0)));
    dc.ellipse(rect.left, rect.top, rect.right, rect.bottom);
    dc.selectBrush(previous);
}

void EndNode::read(const DomElement& element, DiagramRoot& root) {
    // Named as the model names it: "End", unless its Name gives another name, by which the
    // model's flows then reach it.
    const std::u16string given = getAttrText(&element, u"Name");
    readFixedName(*this, name, given.empty() ? std::u16string_view(u"End") : std::u16string_view(given), element, root);
}

void EndNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    rect = placeActivityNode(*this, x, y, 25, 25);
    const platform::Brush previous = dc.selectBrush(platform::Brush::null());
    dc.ellipse(rect.left, rect.top, rect.right, rect.bottom);
    // The inset of 4 lets the cross end about on the circle: in a box of 25, the circle meets the
    // diagonal 12.5 - 8.8 = 3.7 pixels in from each side.
    dc.moveTo(rect.left + 4, rect.top + 4);
    dc.lineTo(rect.right - 4, rect.bottom - 4);
    dc.moveTo(rect.right - 4, rect.top + 4);
    dc.lineTo(rect.left + 4, rect.bottom - 4);
    dc.selectBrush(previous);
}
