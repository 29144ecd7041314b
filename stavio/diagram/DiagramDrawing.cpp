#include "stavio/diagram/DiagramDrawing.h"

#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/Geometry.h"

#include <algorithm>
#include <array>
#include <set>

using platform::Point;
using platform::Rect;

namespace {

void drawTitle(platform::Dc& dc, std::u16string_view kind, std::u16string_view name) {
    const DiagramLibrary& library = diagramLibrary();
    platform::Font previous = dc.selectFont(library.boldFont);
    const platform::Size kindExtent = dc.textExtent(kind);
    dc.textOut(10, 5, kind);
    dc.selectFont(previous);
    previous = dc.selectFont(library.textFont);
    const platform::Size nameExtent = dc.textExtent(name);
    dc.textOut(kindExtent.cx + 10, 5, name);
    dc.selectFont(previous);
    // The lower and right border of a tag whose lower right corner is cut off.
    const std::int32_t width = kindExtent.cx + nameExtent.cx + 20;
    const std::int32_t height = kindExtent.cy + 10;
    const std::array<Point, 4> border{Point{0, height}, Point{width - 10, height}, Point{width, height - 10},
                                      Point{width, 0}};
    dc.polyline(border);
}

// The number that marks a transition whose target names no node.
constexpr std::u16string_view unresolvedText = u" 0";

// When a label stands at its stored offset rather than at its fallback place.
enum class StoredLabel { ifPlaced, always, never };

// The label of an initial or self transition: its description, right-aligned.
Point drawRightAlignedLabel(platform::Dc& dc, TransitionNode& transition, Point reference, Point fallback,
                            StoredLabel stored) {
    const platform::Font previous = dc.selectFont(diagramLibrary().smallFont);
    const platform::Size extent = textBlockExtent(dc, transition.desc);
    Rect label = labelAtStoredOffset(transition, reference, extent);
    if (transition.labelAt) {
        label = {transition.labelAt->x, transition.labelAt->y, transition.labelAt->x + extent.cx,
                 transition.labelAt->y + extent.cy};
    } else if (stored == StoredLabel::never || (stored == StoredLabel::ifPlaced && label.left < 0)) {
        label = {fallback.x, fallback.y, fallback.x + extent.cx, fallback.y + extent.cy};
    }
    transition.rect = label;
    drawLabel(dc, label, transition.desc, transition.labelColour, platform::drawtext::right);
    dc.selectFont(previous);
    return {label.right, label.bottom};
}

// Every sub-machine of the diagram, at any depth.
void collectSubMachines(C_Tracker& node, std::vector<SubMachineNode*>& found) {
    switch (node.smNodeType()) {
    case smSubMachine:
        found.push_back(static_cast<SubMachineNode*>(&node));
        break;
    case smUnitState:
        for (C_Tracker* child : static_cast<UnitStateNode&>(node).children()) {
            collectSubMachines(*child, found);
        }
        break;
    default:
        break;
    }
}

// The points of the sub-machines go onto their borders once every node has its place, before the
// transitions that meet them are drawn.
void drawSubMachinePoints(DiagramRoot& root, platform::Dc& dc) {
    std::vector<SubMachineNode*> machines;
    for (C_Tracker* node : root.nodesInDrawingOrder()) {
        collectSubMachines(*node, machines);
    }
    for (SubMachineNode* machine : machines) {
        machine->drawPoints(root.links, dc);
        for (const C_Tracker* point : listNodes(machine->entryPoints, machine->exitPoints)) {
            const Rect& name = static_cast<const ConnectionPointNode*>(point)->nameRect;
            root.extend(std::max(point->rect.right, name.right), std::max(point->rect.bottom, name.bottom));
        }
    }
}

} // namespace

Point drawInitialTransition(platform::Dc& dc, TransitionNode& transition, const DiagramRoot& root) {
    C_Tracker& target = *transition.target;
    // A further initial transition into the same node ends 14 pixels higher.
    const Point end{target.rect.left + 10 + target.anchor.x, target.rect.top + target.anchor.y};
    target.anchor.y -= 14;
    const platform::Pen previous = dc.selectPen(linkPen(root, transition));
    drawArrowLine(dc, end.x, end.y - 20, end.x, end.y);
    transition.drawnPath = {{end.x, end.y - 20}, end};
    dc.selectPen(previous);
    return drawRightAlignedLabel(dc, transition, {end.x, end.y - 10}, end, StoredLabel::ifPlaced);
}

Point drawSelfTransition(platform::Dc& dc, TransitionNode& transition) {
    C_Tracker& state = *transition.target;
    const Point corner{state.rect.left + state.anchor.x, state.rect.top + state.anchor.y};
    state.anchor.y -= 14;
    const Rect r = state.rect;
    const std::int32_t centre = r.left + r.width() / 2;
    // Here the node's own place, not the label's, decides whether the stored offset counts.
    const Point result = drawRightAlignedLabel(dc, transition, {centre - 10, r.top - 25}, {centre, corner.y},
                                               r.left >= 0 ? StoredLabel::always : StoredLabel::never);
    const platform::Brush previous = dc.selectBrush(platform::Brush::null());
    dc.ellipse(centre - 10, r.top - 25, centre + 10, r.top);
    dc.selectBrush(previous);
    drawArrowLine(dc, centre + 5, r.top, centre + 7, r.top);
    return result;
}

Point unresolvedMarkerPlace(const DiagramRoot& root, platform::Dc& dc) {
    const platform::Size extent = dc.textExtent(unresolvedText);
    const Rect atFixedPlace{400, 50, 400 + extent.cx + 5, 50 + extent.cy + 5};
    const std::vector<C_Tracker*> nodes = root.nodesInDrawingOrder();
    const bool onNode = std::any_of(nodes.begin(), nodes.end(), [&atFixedPlace](const C_Tracker* node) {
        const Rect& r = node->rect;
        return r.left < atFixedPlace.right && atFixedPlace.left < r.right && r.top < atFixedPlace.bottom &&
               atFixedPlace.top < r.bottom;
    });
    if (!onNode) {
        return {atFixedPlace.left, atFixedPlace.top};
    }
    std::int32_t right = 0;
    for (const C_Tracker* node : nodes) {
        right = std::max(right, node->rect.right);
    }
    return {right + 20, atFixedPlace.top};
}

Point drawUnresolvedTransition(platform::Dc& dc, TransitionNode& transition, Point at) {
    // Every transition without a target marks the same place with the same text.
    const std::u16string_view text = unresolvedText;
    const platform::Size extent = dc.textExtent(text);
    const std::int32_t width = extent.cx + 5;
    const std::int32_t height = extent.cy + 5;
    const platform::Pen previous = dc.selectPen(diagramLibrary().markerPen);
    dc.rectangle(at.x, at.y, at.x + width, at.y + height);
    dc.textOut(at.x + 2, at.y + 2, text);
    dc.selectPen(previous);
    // The marker is the transition's label: a hit on it is a hit on the transition.
    transition.rect = {at.x, at.y, at.x + width, at.y + height};
    return {at.x + width, at.y + height};
}

void drawDiagram(DiagramRoot& root, bool activity, platform::Dc& dc) {
    drawTitle(dc, activity ? u"act    " : u"stm    ", root.name);
    root.maxX = 0;
    root.maxY = 0;
    diagramLibrary().layoutCursor = {};
    root.draw(0, 0, dc);
    if (!activity) {
        drawSubMachinePoints(root, dc);
    }

    PairOffsets pairOffsets;
    std::set<C_Tracker*> anchorsReset;
    const Point markerAt = unresolvedMarkerPlace(root, dc);
    // The arrows that stack on a node start from its corner again in every drawing.
    const auto resetAnchorOnce = [&anchorsReset](C_Tracker& target) {
        if (anchorsReset.insert(&target).second) {
            target.anchor = {};
        }
    };
    for (const auto& link : root.links) {
        Point end;
        link->drawnPath.clear();
        if (!link->target) {
            end = drawUnresolvedTransition(dc, *link, markerAt);
        } else if (!link->source) {
            resetAnchorOnce(*link->target);
            end = drawInitialTransition(dc, *link, root);
        } else if (link->source == link->target) {
            resetAnchorOnce(*link->target);
            end = drawSelfTransition(dc, *link);
        } else {
            end = drawTransition(dc, *link, pairOffsets, root);
        }
        root.extend(end.x, end.y);
        // A line led around the nodes may pass beyond them and beyond its label.
        for (const Point& corner : link->drawnPath) {
            root.extend(corner.x, corner.y);
        }
    }
    root.extend(root.layoutExtent.cx, root.layoutExtent.cy);
}
