/*
 * Builds a diagram's top-level nodes from its DOM element, then draws, hit-tests and searches
 * them. Reading sorts the children by tag into one list per node type, and the other operations
 * walk those lists, each in an order of its own. Targets are resolved by name in a separate step
 * that must follow the reading. Drawing settles the nodes' rectangles, from which the extent and
 * the red frames of active nodes are then taken.
 */
#include "stavio/diagram/DiagramRoots.h"

#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/DomText.h"

#include <algorithm>

DiagramRoot::DiagramRoot() {
    // The counter belongs to the library, not to this diagram: constructing another root restarts
    // it, so one diagram's nodes must be read before the next root is made.
    diagramLibrary().nodeCounter = 1;
    nodeId = 0;
}

void DiagramRoot::registerName(const std::u16string& nodeName, C_Tracker* nodeToName) {
    if (!nodeName.empty()) {
        // A name registered twice leads to the node registered last. Empty names stay out, so they
        // cannot become the target of a link that names none.
        nameMap.insert_or_assign(nodeName, nodeToName);
    }
}

bool DiagramRoot::isActive(const DomElement* element) const {
    return sameElement(activeNode, element) || sameElement(activeNode2, element) ||
           std::any_of(activeSet.begin(), activeSet.end(),
                       [element](const DomElement* active) { return sameElement(active, element); });
}

void DiagramRoot::frameIfActive(platform::Dc& dc, const C_Tracker& child) const {
    if (!isActive(child.node)) {
        return;
    }
    const platform::Pen previousPen = dc.selectPen(platform::Pen::solid(platform::rgb(255, 0, 0), 3));
    // Without the null brush the rectangle would be filled and cover the node just drawn.
    const platform::Brush previousBrush = dc.selectBrush(platform::Brush::null());
    dc.rectangle(child.rect);
    dc.selectBrush(previousBrush);
    dc.selectPen(previousPen);
}

void DiagramRoot::extend(std::int32_t x, std::int32_t y) {
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
}

void DiagramRoot::resolveTargets() {
    // Run this after all nodes are read, since a link may name a node that comes later in the
    // document. The pointers are borrowed from the diagram's lists.
    for (const auto& link : links) {
        const auto found = nameMap.find(link->targetName);
        link->target = found != nameMap.end() ? found->second : nullptr;
    }
}

void DiagramRoot::readNameAndDesc(const DomElement& element) {
    // Only the address is kept, so the element must outlive this diagram.
    node = &element;
    name = getAttrText(&element, u"Name");
    desc = getAttrText(&element, u"Desc");
}

void DiagramRoot::draw(std::int32_t x, std::int32_t y, platform::Dc& dc) {
    // Nodes drawn later cover earlier ones where they overlap.
    for (C_Tracker* child : nodesInDrawingOrder()) {
        drawTopLevel(*child, x, y + 20, dc);
    }
}

void DiagramRoot::drawTopLevel(C_Tracker& child, std::int32_t x, std::int32_t y, platform::Dc& dc) {
    // The order matters: drawing settles the child's rectangle, which the extent and the frame
    // then use, and the frame has to lie on top of the node.
    child.draw(x, y, dc);
    extend(child.rect.right, child.rect.bottom);
    extendByDrawn(child);
    frameIfActive(dc, child);
}

void DiagramRoot::extendByDrawn(const C_Tracker& node) {
    std::vector<C_Tracker*> children;
    // The type number alone decides the cast below, so a class that returns smUnitState or
    // smRegion must really be that node class.
    switch (node.smNodeType()) {
    case smUnitState:
        children = static_cast<const UnitStateNode&>(node).children();
        break;
    case smRegion:
        children = static_cast<const RegionNode&>(node).children();
        break;
    case smSubMachine:
        // Its points are drawn where transitions meet it, not by themselves.
        return;
    default:
        break;
    }
    // The 3-pixel frame of an active node reaches one pixel beyond its rectangle's last pixel.
    if (node.rect.right >= 0 && node.rect.bottom >= 0) {
        extend(node.rect.right + 2, node.rect.bottom + 2);
    }
    // Nested nodes count at every depth of unit states and regions, because a child's frame may
    // reach beyond its parent's rectangle.
    for (const C_Tracker* child : children) {
        extendByDrawn(*child);
    }
}

// --- State machine -------------------------------------------------------------------------

void StateMachineDiagram::read(const DomElement& element) {
    readNameAndDesc(element);
    // The diagram is both parent and root of these nodes. A child with a tag not listed here is
    // skipped.
    readChildren(element,
                 {
                     {u"UNITSTATE", childInto(unitStates, this, *this)},
                     {u"STATE", childInto(states, this, *this)},
                     {u"SUBMACHINE", childInto(subMachines, this, *this)},
                     {u"ENTRYPT", childInto(entryPoints, this, *this)},
                     {u"EXITPT", childInto(exitPoints, this, *this)},
                     {u"CHOICE", childInto(choices, this, *this)},
                     {u"ENDSTATE", childInto(endStates, this, *this)},
                     // No source: the machine's initial transition.
                     {u"TRANSITION", [this](const DomElement& child) { readTransitionChild(child, nullptr, *this); }},
                 });
}

C_Tracker* StateMachineDiagram::hitTest(std::int32_t x, std::int32_t y) {
    const auto ask = [x, y](C_Tracker& child) { return child.hitTest(x, y); };
    // The first list with an answer wins, so this order decides between overlapping nodes: unit
    // states come last, and a top-level state lying over one is found before it.
    if (C_Tracker* found =
            firstAnswerIn(ask, states, subMachines, endStates, entryPoints, exitPoints, choices, unitStates)) {
        return found;
    }
    return C_Tracker::hitTest(x, y);
}

C_Tracker* StateMachineDiagram::findTracker(const DomElement* element) {
    const auto ask = [element](C_Tracker& child) { return child.findTracker(element); };
    // Unlike the hit test, this also asks the links, so that a transition can be found by its
    // element.
    if (C_Tracker* found =
            firstAnswerIn(ask, states, subMachines, entryPoints, exitPoints, endStates, choices, unitStates, links)) {
        return found;
    }
    return C_Tracker::findTracker(element);
}

std::vector<C_Tracker*> StateMachineDiagram::nodesInDrawingOrder() const {
    // This is the stacking order of the picture and differs from the order of the hit test.
    // routeFlows takes its nodes from here too, and does nothing unless each of them has a
    // laid-out place.
    return listNodes(states, unitStates, subMachines, choices, endStates, entryPoints, exitPoints);
}

// --- Activity ------------------------------------------------------------------------------

void ActivityDiagram::read(const DomElement& element) {
    readNameAndDesc(element);
    readChildren(element, {
                              {u"ACTION", childInto(actions, this, *this)},
                              {u"BRANCH", childInto(branches, this, *this)},
                              {u"LABEL", childInto(labels, this, *this)},
                              {u"START", childInto(starts, this, *this)},
                              {u"END", childInto(ends, this, *this)},
                          });
}

C_Tracker* ActivityDiagram::hitTest(std::int32_t x, std::int32_t y) {
    const auto ask = [x, y](C_Tracker& child) { return child.hitTest(x, y); };
    // Flows are not asked, so a point on a flow alone falls through to the diagram's own test
    // below.
    if (C_Tracker* found = firstAnswerIn(ask, actions, branches, labels, starts, ends)) {
        return found;
    }
    return C_Tracker::hitTest(x, y);
}

C_Tracker* ActivityDiagram::findTracker(const DomElement* element) {
    const auto ask = [element](C_Tracker& child) { return child.findTracker(element); };
    // Nodes are asked before flows, and the diagram itself only when none of them answers.
    if (C_Tracker* found = firstAnswerIn(ask, actions, branches, labels, starts, ends, links)) {
        return found;
    }
    return C_Tracker::findTracker(element);
}

std::vector<C_Tracker*> ActivityDiagram::nodesInDrawingOrder() const {
    return listNodes(actions, branches, labels, starts, ends);
}
