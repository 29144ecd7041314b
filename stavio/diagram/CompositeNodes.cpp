/*
 * Reads and draws the nested containers of a state machine. Reading goes down the tree, each
 * container filling its own lists and keeping the root, which draw() needs for framing active
 * children. Drawing goes down the same tree: a container first settles its own rectangle, then
 * draws its children from the corner left below its heading, and last widens itself if its regions
 * reach further. That order matters, because a region takes its bottom and default width from its
 * parent's rectangle.
 */
#include "stavio/diagram/CompositeNodes.h"

#include "stavio/diagram/DiagramColours.h"
#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/DiagramRoots.h"
#include "stavio/diagram/DomText.h"

using platform::Rect;

namespace {

template <typename List>
void drawChildren(const List& nodes, std::int32_t x, std::int32_t y, platform::Dc& dc, const DiagramRoot& root) {
    for (const auto& child : nodes) {
        // The child is framed only after its draw() has set its rectangle.
        child->draw(x, y, dc);
        root.frameIfActive(dc, *child);
    }
}

// Regions side by side from `box`'s left, each as wide as it made itself or, when it has no
// right edge yet, an equal share of `width`; answers where the last one ends.
std::int32_t drawRegionsSideBySide(const std::vector<std::unique_ptr<RegionNode>>& regions, const Rect& box,
                                   std::int32_t width, platform::Dc& dc, const DiagramRoot& root) {
    std::uint32_t cursor = static_cast<std::uint32_t>(box.left);
    for (const auto& region : regions) {
        // Drawing comes before the step to the right, because a region settles its width while it
        // is drawn. From left 100 with width 300, two equal regions start at 100 and 250 and end
        // at 400; if the first widens to 180, the second starts at 280 and the end is 430. Without
        // regions the loop, and so the division, does not run and the answer is box.left.
        region->draw(static_cast<std::int32_t>(cursor), box.top, dc);
        root.frameIfActive(dc, *region);
        // The share is divided as an unsigned number, as the stored layouts were.
        cursor += region->rect.right > 0
                      ? static_cast<std::uint32_t>(region->rect.width())
                      : static_cast<std::uint32_t>(width) / static_cast<std::uint32_t>(regions.size());
    }
    return static_cast<std::int32_t>(cursor);
}

} // namespace

// --- UNITSTATE -----------------------------------------------------------------------------

void UnitStateNode::read(const DomElement& element, DiagramRoot& diagram) {
    readHeadingOf(element, diagram);
    root = &diagram;
    states.clear();
    unitStates.clear();
    regions.clear();
    readChildren(element,
                 {
                     {u"UNITSTATE", childInto(unitStates, this, diagram)},
                     {u"STATE", childInto(states, this, diagram)},
                     {u"SUBMACHINE", childInto(subMachines, this, diagram)},
                     {u"ENTRYPT", childInto(entryPoints, this, diagram)},
                     {u"EXITPT", childInto(exitPoints, this, diagram)},
                     {u"CONCURREGION", childInto(regions, this, diagram)},
                     {u"TRANSITION", [&](const DomElement& child) { readTransitionChild(child, this, diagram); }},
                 },
                 [&](const DomElement& child) { readStateText(child, texts()); });
}

void UnitStateNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    Rect box = drawBox(x, y, dc, 180, 346);
    // Remembered here but drawn last, since the rule must span the final width and the regions may
    // still widen the unit state.
    const std::int32_t titleRule = box.top + 3;
    if (texts().count() > 0) {
        box.top += 6;
        drawStateTexts(dc, box, texts());
    }
    // Without texts this second rule falls on the title rule: from a top of 60 both lie at 63.
    // With texts it closes their block, and the children's origin lies on it.
    box.top += 3;
    dc.moveTo(box.left, box.top);
    dc.lineTo(box.right, box.top);

    drawChildren(states, box.left, box.top, dc, *root);
    drawChildren(unitStates, box.left, box.top, dc, *root);
    drawChildren(subMachines, box.left, box.top, dc, *root);
    drawChildren(entryPoints, box.left, box.top, dc, *root);
    drawChildren(exitPoints, box.left, box.top, dc, *root);
    const std::int32_t end = drawRegionsSideBySide(regions, box, rect.width(), dc, *root);
    if (end > rect.right) {
        rect.right = end; // the unit state widens to hold its regions
    }
    dc.moveTo(rect.left, titleRule);
    dc.lineTo(rect.right, titleRule);
}

C_Tracker* UnitStateNode::hitTest(std::int32_t x, std::int32_t y) {
    const auto ask = [x, y](C_Tracker& child) { return child.hitTest(x, y); };
    // The children lie inside this rectangle, so they must be asked first; otherwise the unit
    // state would answer for them. Where children overlap, the list named first wins.
    if (C_Tracker* found = firstAnswerIn(ask, states, unitStates, regions, subMachines, entryPoints, exitPoints)) {
        return found;
    }
    return C_Tracker::hitTest(x, y);
}

C_Tracker* UnitStateNode::findTracker(const DomElement* element) {
    const auto ask = [element](C_Tracker& child) { return child.findTracker(element); };
    if (C_Tracker* found = firstAnswerIn(ask, states, unitStates, regions, subMachines, entryPoints, exitPoints)) {
        return found;
    }
    return C_Tracker::findTracker(element);
}

// The pointers are borrowed from the lists, which go on owning the nodes. drawDiagram walks them
// to find sub-machines at any depth.
std::vector<C_Tracker*> UnitStateNode::children() const {
    return listNodes(states, unitStates, subMachines, entryPoints, exitPoints, regions);
}

// --- CONCURREGION --------------------------------------------------------------------------

void RegionNode::read(const DomElement& element, DiagramRoot& diagram) {
    node = &element;
    root = &diagram;
    name = getAttrText(&element, u"Name");
    description = getAttrText(&element, u"Desc");
    states.clear();
    unitStates.clear();
    regions.clear();
    readChildren(element, {
                              {u"UNITSTATE", childInto(unitStates, this, diagram)},
                              {u"STATE", childInto(states, this, diagram)},
                              {u"CONCURREGION", childInto(regions, this, diagram)},
                          });
}

void RegionNode::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    storeOrigin(x, y);
    Rect stored;
    readPosition(stored);
    std::size_t siblings = 0;
    Rect outer{};
    // The kind is checked before each cast, as only these two parents have regions. The count
    // includes this region.
    if (parent && parent->smNodeType() == smUnitState) {
        siblings = static_cast<UnitStateNode*>(parent)->regions.size();
    } else if (parent && parent->smNodeType() == smRegion) {
        siblings = static_cast<RegionNode*>(parent)->regions.size();
    }
    if (parent) {
        outer = parent->rect;
    }
    // At least 1, so the division below holds for a region without such a parent.
    const std::int32_t share = siblings == 0 ? 1 : static_cast<std::int32_t>(siblings);
    const bool positioned = stored.left >= 0;
    // The stored left only tells that the region has a place; its value is not used, for x already
    // comes from the regions to its left. The stored top and bottom do not count either: a region
    // runs from y to its parent's bottom.
    rect.left = positioned ? x : x + diagramLibrary().layoutCursor.x;
    rect.top = y;
    rect.bottom = outer.bottom;
    // In a parent 400 wide with two regions the default is x + 200; a stored right of 150 gives x
    // + 150.
    rect.right = positioned && stored.right > 0 ? x + stored.right : x + outer.width() / share;

    // rect itself is the text box here, so a name moves its top down 18 pixels and the children
    // start below it.
    drawTextLine(dc, rect, name, platform::drawtext::left, true);
    drawChildren(states, rect.left, rect.top, dc, *root);
    drawChildren(unitStates, rect.left, rect.top, dc, *root);
    const std::int32_t end = drawRegionsSideBySide(regions, rect, rect.width(), dc, *root);
    if (end > rect.right) {
        rect.right = end;
    }
    // The dotted divider is left out for a region that ends within 15 pixels of the parent's right
    // edge, normally the last. With that edge at 500, a region ending at 300 gets one and a region
    // ending at 490 does not.
    if (rect.right < outer.right - 15) {
        // Back to the full height, so that the divider also passes the name.
        rect.top = y;
        const platform::Pen previous = dc.selectPen(platform::Pen{platform::PenStyle::Dot, 1, 0, false});
        dc.moveTo(rect.right, rect.top);
        dc.lineTo(rect.right, rect.bottom);
        dc.selectPen(previous);
    }
}

C_Tracker* RegionNode::hitTest(std::int32_t x, std::int32_t y) {
    const auto ask = [x, y](C_Tracker& child) { return child.hitTest(x, y); };
    if (C_Tracker* found = firstAnswerIn(ask, states, unitStates, regions)) {
        return found;
    }
    return C_Tracker::hitTest(x, y);
}

C_Tracker* RegionNode::findTracker(const DomElement* element) {
    const auto ask = [element](C_Tracker& child) { return child.findTracker(element); };
    if (C_Tracker* found = firstAnswerIn(ask, states, unitStates, regions)) {
        return found;
    }
    return C_Tracker::findTracker(element);
}

std::vector<C_Tracker*> RegionNode::children() const {
    return listNodes(states, unitStates, regions);
}
