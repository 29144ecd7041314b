/*
 * Writes a built diagram as lines of text: a head line, the tree of nodes, the links and, when a
 * point is given, what lies under it. printDiagram finds the root by its handle, and printNode
 * walks the nodes recursively, with childrenOf deciding which kinds have something below them.
 * Links come from a list of their own and are not part of that walk. Nothing is laid out or drawn
 * here, so the rectangles and paths are those the nodes already hold.
 */
#include "stavio/DiagramListing.h"

#include "platform/Codec.h"
#include "stavio/Stavio.h"
#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/DiagramRoots.h"
#include "stavio/diagram/DomText.h"

#include <cstdio>
#include <string>

namespace {

constexpr std::uint32_t activityBit = activityHandleBit;

std::string utf8(std::u16string_view text) {
    return platform::utf16ToUtf8(text);
}

std::string tagOf(const C_Tracker& node) {
    return node.node ? utf8(node.node->name()) : "-";
}

std::string nameOf(const C_Tracker* node) {
    if (!node) {
        return "-";
    }
    if (node->smNodeType() == smEndState) {
        return "Endpoint";
    }
    if (node->actNodeType() == actStart) {
        return "Start";
    }
    if (node->actNodeType() == actEnd) {
        // The type test above is what makes this cast valid; the name is the node's own field, not
        // the element's Name attribute.
        return utf8(static_cast<const EndNode*>(node)->name);
    }
    return utf8(getAttrText(node->node, u"Name"));
}

std::string rectText(const platform::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The pointers are borrowed from the diagram. A sub-machine keeps its entry and exit points in two
// lists, which are joined here; the kinds not listed count as leaves and end the recursion.
std::vector<C_Tracker*> childrenOf(const C_Tracker& node) {
    switch (node.smNodeType()) {
    case smUnitState:
        return static_cast<const UnitStateNode&>(node).children();
    case smRegion:
        return static_cast<const RegionNode&>(node).children();
    case smSubMachine: {
        const auto& machine = static_cast<const SubMachineNode&>(node);
        return listNodes(machine.entryPoints, machine.exitPoints);
    }
    default:
        return {};
    }
}

void printNode(std::ostream& out, const C_Tracker& node, const std::string& indent) {
    out << indent << tagOf(node) << ' ' << nameOf(&node) << " id=" << node.nodeId << " rect=" << rectText(node.rect);
    // Entry and exit points draw their names beside their circles, sub-machines theirs inside.
    if (node.smNodeType() == smEntryPoint || node.smNodeType() == smExitPoint) {
        out << " name=" << rectText(static_cast<const ConnectionPointNode&>(node).nameRect);
    } else if (node.smNodeType() == smSubMachine) {
        out << " name=" << rectText(static_cast<const SubMachineNode&>(node).nameRect);
    }
    out << '\n';
    // A region inside a unit state at the top gets two blanks, and a state inside that region
    // four.
    for (const C_Tracker* child : childrenOf(node)) {
        printNode(out, *child, indent + "  ");
    }
}

std::string handleText(int handle) {
    // An activity's handle is negative as an int, so it is tested and printed as unsigned: 3 gives
    // "3", 0x80000001 keeps its eight hexadecimal digits.
    const auto bits = static_cast<std::uint32_t>(handle);
    if (!(bits & activityBit)) {
        return std::to_string(bits);
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", bits);
    return text;
}

// "x,y;x,y;..." from the first end to the last, "-" for no line.
std::string pathText(const std::vector<platform::Point>& path) {
    if (path.empty()) {
        return "-";
    }
    std::string text;
    for (const platform::Point& p : path) {
        // The text is still empty only at the first point, which therefore gets no separator:
        // (1,2) and (3,4) give "1,2;3,4".
        text += (text.empty() ? "" : ";") + std::to_string(p.x) + "," + std::to_string(p.y);
    }
    return text;
}

} // namespace

bool printDiagram(std::ostream& out, int handle, std::optional<platform::Point> hit) {
    DiagramRoot* root = diagramOf(handle);
    if (!root) {
        return false;
    }
    out << "DIAGRAM " << utf8(root->name) << " handle=" << handleText(handle) << " size=" << root->maxX << 'x'
        << root->maxY << '\n';
    for (const C_Tracker* node : root->nodesInDrawingOrder()) {
        printNode(out, *node, "");
    }
    for (const auto& link : root->links) {
        // The source is named from its node, but the target by the name stored in the link, and
        // only if the link has a target node.
        out << tagOf(*link) << " from=" << nameOf(link->source)
            << " to=" << (link->target ? utf8(link->targetName) : std::string("-")) << " label=" << rectText(link->rect)
            << " path=" << pathText(link->drawnPath) << " desc=" << utf8(link->desc) << '\n';
    }
    if (hit) {
        if (const C_Tracker* node = stateHitTest2(handle, *hit)) {
            out << "HIT " << tagOf(*node) << ' ' << nameOf(node) << '\n';
        } else if (const C_Tracker* link = transHitTest2(handle, hit->x, hit->y)) {
            // The cast relies on transHitTest2 returning nothing but entries of the root's links.
            out << "HIT " << tagOf(*link) << ' ' << utf8(static_cast<const TransitionNode*>(link)->desc) << '\n';
        } else {
            out << "HIT -\n";
        }
    }
    return true;
}
