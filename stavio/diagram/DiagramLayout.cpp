#include "stavio/diagram/DiagramLayout.h"

#include "platform/GraphLayout.h"
#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/DiagramRoots.h"
#include "stavio/diagram/FlowRoutes.h"
#include "stavio/diagram/Geometry.h"

#include <algorithm>
#include <cmath>
#include <map>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Room around the whole picture; the top leaves the title tag free.
constexpr std::int32_t pictureMarginX = 20;
constexpr std::int32_t pictureMarginTop = 40;
constexpr std::int32_t pictureMarginEnd = 20;
// Inside a region, around its children.
constexpr std::int32_t regionPadding = 10;
// The line pitch of a node's text block, and the padding of its lines on both sides.
constexpr std::int32_t linePitch = 18;
constexpr std::int32_t linePadding = 12;
// Arrows from outside and loops stack this far above a node, one above the other.
constexpr std::int32_t arrowStack = 14;
constexpr std::int32_t pointSize = 14;
constexpr std::int32_t nodeMargin = 10;

bool isPointOnSubMachine(const C_Tracker& node) {
    const std::int32_t kind = node.smNodeType();
    return (kind == smEntryPoint || kind == smExitPoint) && node.parent && node.parent->smNodeType() == smSubMachine;
}

// A point named "<node>.<point>" is placed on another node's border by its drawing.
bool isDottedPoint(const C_Tracker& node) {
    const std::int32_t kind = node.smNodeType();
    return (kind == smEntryPoint || kind == smExitPoint) &&
           static_cast<const ConnectionPointNode&>(node).name.find(u'.') != std::u16string::npos;
}

// The nodes that the layout places itself.
bool isPlaced(const C_Tracker& node) {
    return node.smNodeType() != smRegion && !isPointOnSubMachine(node) && !isDottedPoint(node);
}

std::vector<C_Tracker*> childrenOf(const C_Tracker& node) {
    switch (node.smNodeType()) {
    case smUnitState:
        return static_cast<const UnitStateNode&>(node).children();
    case smRegion:
        return static_cast<const RegionNode&>(node).children();
    default:
        return {};
    }
}

// The children of a container that lie in its graph (its regions lie side by side instead).
std::vector<C_Tracker*> graphChildren(const C_Tracker& node) {
    std::vector<C_Tracker*> members;
    for (C_Tracker* child : childrenOf(node)) {
        if (child->smNodeType() != smRegion) {
            members.push_back(child);
        }
    }
    return members;
}

class Measure {
public:
    explicit Measure(platform::Dc& dc) : dc_(dc), library_(diagramLibrary()) {}

    Size text(std::u16string_view line, const platform::Font& font) {
        const platform::Font previous = dc_.selectFont(font);
        const Size size = textBlockExtent(dc_, line);
        dc_.selectFont(previous);
        return size;
    }

    // The width that the lines of a text block need, name bold, the others normal.
    std::int32_t blockWidth(std::u16string_view name, std::u16string_view description,
                            const std::vector<std::u16string>& lines) {
        std::int32_t width = text(name, library_.boldFont).cx;
        if (!description.empty()) {
            width = std::max(width, text(u"(" + std::u16string(description) + u")", library_.textFont).cx);
        }
        for (const std::u16string& line : lines) {
            width = std::max(width, text(line, library_.textFont).cx);
        }
        return width + 2 * linePadding;
    }

    Size small(std::u16string_view line) { return text(line, library_.smallFont); }

    // A diamond that holds its description, lines broken at the two characters "\n".
    Size diamond(std::u16string_view description) {
        std::u16string lines(description);
        for (std::size_t at = lines.find(u"\\n"); at != std::u16string::npos; at = lines.find(u"\\n", at + 1)) {
            lines.replace(at, 2, u"\n");
        }
        const Size block = small(lines);
        // A text box w x h lies inside the diamond through the edges' middles of 1.5 w x 3 h.
        return {std::max(40, block.cx * 3 / 2 + 8), std::max(40, block.cy * 3)};
    }

private:
    platform::Dc& dc_;
    DiagramLibrary& library_;
};

std::vector<std::u16string> prefixed(const StateBoxNode& state) {
    std::vector<std::u16string> lines;
    for (const auto& text : state.entryTexts) {
        lines.push_back(u"Entry/ " + text);
    }
    for (const auto& text : state.doTexts) {
        lines.push_back(u"Do/ " + text);
    }
    for (const auto& text : state.exitTexts) {
        lines.push_back(u"Exit/ " + text);
    }
    return lines;
}

// The height of a unit state's name, description and text block, as its drawing puts them above
// its children.
std::int32_t unitHeaderHeight(const UnitStateNode& unit) {
    const std::size_t lines = unit.entryTexts.size() + unit.doTexts.size() + unit.exitTexts.size();
    return (unit.name.empty() ? 0 : linePitch) + (unit.description.empty() ? 0 : linePitch) +
           (lines > 0 ? 6 + linePitch * static_cast<std::int32_t>(lines) : 0) + 3;
}

std::int32_t regionNameHeight(const RegionNode& region) {
    return region.name.empty() ? 0 : linePitch;
}

// The size a node's drawing needs (its own rectangle), and for the few kinds that draw a text
// beside it, where the rectangle lies in the room it takes.
struct Footprint {
    Size own;
    Size room;
    Point offset;
};

Footprint footprintOf(C_Tracker& node, Measure& measure) {
    Footprint print;
    switch (node.smNodeType()) {
    case smState: {
        auto& state = static_cast<StateNode&>(node);
        const auto lines = prefixed(state);
        print.own = {std::max(150, measure.blockWidth(state.name, state.description, lines)),
                     textBlockHeight(lines.size())};
        break;
    }
    case smUnitState: {
        auto& unit = static_cast<UnitStateNode&>(node);
        print.own = {std::max(180, measure.blockWidth(unit.name, unit.description, prefixed(unit))),
                     textBlockHeight(prefixed(unit).size())};
        break;
    }
    case smSubMachine: {
        auto& machine = static_cast<SubMachineNode&>(node);
        // The name is centred; the symbol takes the last 40 pixels on the right. Its points lie on
        // the border left and right of the name, their names outside: either side holds them all,
        // the right one beside the symbol too.
        std::int32_t slots = 0;
        for (const C_Tracker* point : listNodes(machine.entryPoints, machine.exitPoints)) {
            slots += pointSlotWidth(measure.small(static_cast<const ConnectionPointNode*>(point)->name).cx);
        }
        const std::int32_t nameWidth = measure.blockWidth(machine.name, u"", {});
        std::int32_t width = std::max(150, nameWidth + 2 * 45);
        if (slots > 0) {
            width = std::max(width, nameWidth + 2 * (slots + subMachineSymbolRoom) + 2);
        }
        print.own = {width, 24};
        if (slots > 0) {
            const std::int32_t mark = std::max(connectionPointSize / 2, measure.small(u"Ag").cy + 1) + 2;
            print.room = {width, 24 + 2 * mark};
            print.offset = {0, mark};
            return print;
        }
        break;
    }
    case smChoice:
        print.own = measure.diamond(static_cast<ChoiceNode&>(node).description);
        break;
    case smEndState:
        print.own = {25, 25};
        break;
    case smEntryPoint:
    case smExitPoint: {
        // The name stands right of the circle, half a line above it.
        const Size label = measure.small(static_cast<ConnectionPointNode&>(node).name);
        print.own = {pointSize, pointSize};
        print.room = {pointSize + label.cx + 2, pointSize + 7};
        print.offset = {0, 7};
        return print;
    }
    default:
        break;
    }
    switch (node.actNodeType()) {
    case actAction: {
        auto& action = static_cast<ActionNode&>(node);
        std::vector<std::u16string> lines;
        for (const auto& code : action.codeLines) {
            lines.push_back(u"Code/ " + code);
        }
        print.own = {std::max(150, measure.blockWidth(action.name, action.desc, lines)), textBlockHeight(lines.size())};
        break;
    }
    case actBranch:
        print.own = measure.diamond(static_cast<BranchNode&>(node).desc);
        break;
    case actLabel: {
        const Size label = measure.small(static_cast<LabelNode&>(node).desc);
        const std::int32_t side = std::max(25, std::max(label.cx, label.cy) + 6);
        print.own = {side, side};
        break;
    }
    case actStart:
    case actEnd:
        print.own = {25, 25};
        break;
    default:
        break;
    }
    print.room = print.own;
    return print;
}

bool isSymbol(const C_Tracker& node) {
    const std::int32_t sm = node.smNodeType();
    const std::int32_t act = node.actNodeType();
    return sm == smChoice || sm == smEndState || sm == smEntryPoint || sm == smExitPoint || act == actBranch ||
           act == actLabel || act == actStart || act == actEnd;
}

std::int32_t historyKindOf(const C_Tracker& node) {
    if (node.smNodeType() == smState || node.smNodeType() == smUnitState) {
        return static_cast<const StateBoxNode&>(node).historyKind;
    }
    if (node.actNodeType() == actAction) {
        return static_cast<const ActionNode&>(node).actionKind == 1 ? 1 : 0;
    }
    return 0;
}

// What the arrows from outside and the loops of a node need above it, and where their labels go.
struct Hat {
    std::vector<TransitionNode*> links;
    Size room;
};

using Hats = std::map<const C_Tracker*, Hat>;

Hats hatsOf(DiagramRoot& root, Measure& measure) {
    Hats hats;
    for (const auto& link : root.links) {
        if (link->target && (!link->source || link->source == link->target) && isPlaced(*link->target)) {
            hats[link->target].links.push_back(link.get());
        }
    }
    for (auto& [node, hat] : hats) {
        std::int32_t labelWidth = 0;
        std::int32_t labelHeight = 0;
        for (TransitionNode* link : hat.links) {
            const Size label = measure.small(link->desc);
            labelWidth = std::max(labelWidth, label.cx);
            labelHeight = std::max(labelHeight, label.cy);
        }
        const auto count = static_cast<std::int32_t>(hat.links.size());
        hat.room = {labelWidth, std::max(labelHeight + 3, 27) + arrowStack * (count - 1) + 3};
    }
    return hats;
}

// The room a placed node takes in its graph, and where its own rectangle lies in that room.
struct Room {
    Size size;
    Point offset;
    Size own;
};

Room roomOf(C_Tracker& node, Measure& measure, const Hats& hats) {
    const Footprint print = footprintOf(node, measure);
    Room room{print.room, print.offset, print.own};
    // The state-kind marker stands outside the top-left corner.
    if (historyKindOf(node) != 0) {
        room.size.cx += 16;
        room.offset.x += 16;
        room.size.cy += 16;
        room.offset.y += 16;
    }
    if (const auto found = hats.find(&node); found != hats.end()) {
        const Hat& hat = found->second;
        // Labels stand right of the arrows from outside (10 pixels in) and of the loops (at the
        // middle); they may reach beyond the node's right edge.
        const std::int32_t reach = room.offset.x + std::max(room.own.cx / 2, 10) + 14 + hat.room.cx;
        room.size.cx = std::max(room.size.cx, reach);
        const std::int32_t above = std::max(0, hat.room.cy - room.offset.y);
        room.size.cy += above;
        room.offset.y += above;
    }
    // The layout puts boxes flush with the border of their cluster: each keeps a margin of its own.
    room.size = {room.size.cx + 2 * nodeMargin, room.size.cy + 2 * nodeMargin};
    room.offset = {room.offset.x + nodeMargin, room.offset.y + nodeMargin};
    return room;
}

// Places that a layout gave, relative to its own top-left corner until it is moved into place.
struct Placement {
    std::map<const C_Tracker*, Rect> rects;
    std::map<const RegionNode*, std::int32_t> regionWidths;
    std::map<TransitionNode*, std::vector<Point>> bends;
    std::map<TransitionNode*, Point> labels;
    Size size;

    void moveBy(std::int32_t dx, std::int32_t dy) {
        for (auto& [node, rect] : rects) {
            rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
        }
        for (auto& [link, points] : bends) {
            for (Point& p : points) {
                p = {p.x + dx, p.y + dy};
            }
        }
        for (auto& [link, p] : labels) {
            p = {p.x + dx, p.y + dy};
        }
    }

    void take(Placement&& other) {
        rects.merge(other.rects);
        regionWidths.merge(other.regionWidths);
        bends.merge(other.bends);
        labels.merge(other.labels);
    }
};

class GraphPlacer {
public:
    GraphPlacer(DiagramRoot& root, Measure& measure, const Hats& hats) : root_(root), measure_(measure), hats_(hats) {}

    // Lays out `members` (and the children of the unit states among them) as one graph.
    Placement place(const std::vector<C_Tracker*>& members, std::string& error) {
        Layout layout;
        for (C_Tracker* member : members) {
            add(*member, -1, layout, error);
        }
        addEdges(layout);
        const platform::GraphLayout placed = platform::layoutGraph(layout.graph);
        Placement placement;
        if (!placed.error.empty()) {
            error = placed.error;
            return placement;
        }
        placement.size = placed.size;
        for (std::size_t i = 0; i < layout.boxNodes.size(); ++i) {
            const Room& room = layout.rooms[i];
            const Rect& box = placed.boxes[i];
            const std::int32_t left = box.left + room.offset.x;
            const std::int32_t top = box.top + room.offset.y;
            placement.rects[layout.boxNodes[i]] = {left, top, left + room.own.cx, top + room.own.cy};
        }
        for (std::size_t i = 0; i < layout.clusterNodes.size(); ++i) {
            const UnitStateNode* unit = layout.clusterNodes[i];
            const Rect around = placed.clusters[i];
            placement.rects[unit] = around;
            // The regions lie side by side below the unit state's texts, from its left edge.
            std::int32_t cursor = around.left;
            const std::int32_t top = around.top + unitHeaderHeight(*unit);
            for (auto& [region, inner] : layout.regionPlacements[i]) {
                inner.moveBy(cursor, top);
                placement.take(std::move(inner));
                cursor += placement.regionWidths[region];
            }
        }
        for (std::size_t i = 0; i < layout.edgeLinks.size(); ++i) {
            const std::vector<Point>& route = placed.routes[i];
            if (route.size() > 2) {
                placement.bends[layout.edgeLinks[i]] = std::vector<Point>(route.begin() + 1, route.end() - 1);
            }
            if (placed.labels[i]) {
                placement.labels[layout.edgeLinks[i]] = *placed.labels[i];
            }
        }
        return placement;
    }

private:
    struct Layout {
        platform::Graph graph;
        std::map<const C_Tracker*, platform::GraphEnd> ends;
        std::vector<const C_Tracker*> boxNodes;
        std::vector<Room> rooms;
        std::vector<const UnitStateNode*> clusterNodes;
        // Per cluster, its regions with their own placements (relative to the regions' corner).
        std::vector<std::vector<std::pair<const RegionNode*, Placement>>> regionPlacements;
        std::vector<TransitionNode*> edgeLinks;
    };

    void add(C_Tracker& node, int cluster, Layout& layout, std::string& error) {
        if (!isPlaced(node)) {
            return;
        }
        if (node.smNodeType() != smUnitState) {
            const Room room = roomOf(node, measure_, hats_);
            layout.ends[&node] = {static_cast<int>(layout.graph.boxes.size()), false};
            layout.graph.boxes.push_back({room.size, cluster});
            layout.boxNodes.push_back(&node);
            layout.rooms.push_back(room);
            return;
        }
        auto& unit = static_cast<UnitStateNode&>(node);
        const int index = static_cast<int>(layout.graph.clusters.size());
        // The regions first: their size is part of the unit state's head.
        std::vector<std::pair<const RegionNode*, Placement>> regions;
        Size block{0, 0};
        for (const auto& region : unit.regions) {
            Placement inner = placeRegion(*region, error);
            block.cx += inner.regionWidths[region.get()];
            block.cy = std::max(block.cy, inner.size.cy);
            regions.emplace_back(region.get(), std::move(inner));
        }
        const Room room = roomOf(unit, measure_, hats_);
        const Size header{std::max(room.own.cx, block.cx), unitHeaderHeight(unit) + block.cy + 4};
        layout.graph.clusters.push_back({header, cluster});
        layout.ends[&unit] = {index, true};
        layout.clusterNodes.push_back(&unit);
        layout.regionPlacements.push_back(std::move(regions));
        for (C_Tracker* child : graphChildren(unit)) {
            add(*child, index, layout, error);
        }
    }

    // A region's children as a graph of their own below its name and its own regions; the
    // placement is relative to the region's top-left corner and holds the region's width.
    Placement placeRegion(const RegionNode& region, std::string& error) {
        const std::int32_t nameHeight = regionNameHeight(region);
        Placement placement;
        std::int32_t cursor = 0;
        std::int32_t blockHeight = 0;
        for (const auto& sub : region.regions) {
            Placement inner = placeRegion(*sub, error);
            const std::int32_t width = inner.regionWidths[sub.get()];
            inner.moveBy(cursor, nameHeight);
            blockHeight = std::max(blockHeight, inner.size.cy);
            placement.take(std::move(inner));
            cursor += width;
        }
        Placement content = place(graphChildren(region), error);
        content.moveBy(regionPadding, nameHeight + blockHeight + regionPadding);
        const Size contentSize = content.size;
        placement.take(std::move(content));
        const std::int32_t nameWidth = measure_.text(region.name, diagramLibrary().boldFont).cx + 2 * linePadding;
        const std::int32_t width = std::max({nameWidth, cursor, contentSize.cx + 2 * regionPadding});
        placement.regionWidths[&region] = width;
        placement.size = {width, nameHeight + blockHeight + contentSize.cy + 2 * regionPadding};
        return placement;
    }

    // The end that stands for `node` in this graph: itself, the sub-machine of its point, or the
    // nearest container that is part of the graph; none when the node lies outside it.
    static std::optional<platform::GraphEnd> endOf(const C_Tracker* node, const Layout& layout) {
        if (node && isPointOnSubMachine(*node)) {
            node = node->parent;
        }
        for (; node; node = node->parent) {
            if (const auto found = layout.ends.find(node); found != layout.ends.end()) {
                return found->second;
            }
        }
        return std::nullopt;
    }

    void addEdges(Layout& layout) {
        for (const auto& link : root_.links) {
            if (!link->source || !link->target || link->source == link->target) {
                continue;
            }
            const auto from = endOf(link->source, layout);
            const auto to = endOf(link->target, layout);
            if (!from || !to || (from->index == to->index && from->cluster == to->cluster)) {
                continue;
            }
            const Size label = measure_.small(link->labelText());
            layout.graph.edges.push_back({*from, *to, label});
            layout.edgeLinks.push_back(link.get());
        }
    }

    DiagramRoot& root_;
    Measure& measure_;
    const Hats& hats_;
};

Rect relative(const Rect& rect, Point origin) {
    return {rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
}

// Hands every node its place in the form of a stored position, relative to the origin its
// container's drawing gives it.
void handOut(C_Tracker& node, Point origin, const Placement& placement) {
    if (node.smNodeType() == smRegion) {
        return; // handed out by its container, which knows where the regions start
    }
    const auto found = placement.rects.find(&node);
    if (found == placement.rects.end()) {
        return;
    }
    node.laidOut = relative(found->second, origin);
    if (node.smNodeType() != smUnitState) {
        return;
    }
    const auto& unit = static_cast<UnitStateNode&>(node);
    const Point content{found->second.left, found->second.top + unitHeaderHeight(unit)};
    for (C_Tracker* child : graphChildren(unit)) {
        handOut(*child, content, placement);
    }
    std::int32_t cursor = content.x;
    for (const auto& region : unit.regions) {
        const auto width = placement.regionWidths.find(region.get());
        if (width == placement.regionWidths.end()) {
            continue;
        }
        region->laidOut = Rect{0, 0, width->second, 1};
        const Point regionContent{cursor, content.y + regionNameHeight(*region)};
        for (C_Tracker* child : graphChildren(*region)) {
            handOut(*child, regionContent, placement);
        }
        // Sub-regions start at the region's left below its name, as its drawing places them.
        std::int32_t subCursor = cursor;
        for (const auto& sub : region->regions) {
            const auto subWidth = placement.regionWidths.find(sub.get());
            if (subWidth == placement.regionWidths.end()) {
                continue;
            }
            sub->laidOut = Rect{0, 0, subWidth->second, 1};
            const Point subContent{subCursor, regionContent.y + regionNameHeight(*sub)};
            for (C_Tracker* child : graphChildren(*sub)) {
                handOut(*child, subContent, placement);
            }
            subCursor += subWidth->second;
        }
        cursor += width->second;
    }
}

// The labels of the arrows from outside and of the loops: right of the arrow or loop, stacked
// upwards as their arrows are.
void placeHatLabels(const Hats& hats, const Placement& placement, Measure& measure) {
    for (const auto& [node, hat] : hats) {
        const auto found = placement.rects.find(node);
        if (found == placement.rects.end()) {
            continue;
        }
        const Rect& rect = found->second;
        std::int32_t stacked = 0;
        for (TransitionNode* link : hat.links) {
            const Size label = measure.small(link->desc);
            const std::int32_t left = link->source ? rect.left + rect.width() / 2 + 14 : rect.left + 15;
            link->labelAt = Point{left, rect.top - stacked - 3 - label.cy};
            link->bendPoints.clear();
            stacked += arrowStack;
        }
    }
}

// --- Stored places, stretched ----------------------------------------------------------------

void collectPlaced(C_Tracker& node, std::vector<C_Tracker*>& all) {
    if (isPlaced(node)) {
        all.push_back(&node);
    }
    for (C_Tracker* child : childrenOf(node)) {
        collectPlaced(*child, all);
    }
}

bool everyPlaceStored(const std::vector<C_Tracker*>& all) {
    return std::all_of(all.begin(), all.end(), [](const C_Tracker* node) {
        Rect stored;
        node->readPosition(stored);
        return stored.left >= 0 && stored.top >= 0;
    });
}

void growAroundChildren(UnitStateNode& unit) {
    Rect& box = *unit.laidOut;
    const std::int32_t header = unitHeaderHeight(unit);
    for (const C_Tracker* child : graphChildren(unit)) {
        if (child->laidOut) {
            box.right = std::max(box.right, box.left + child->laidOut->right + nodeMargin);
            box.bottom = std::max(box.bottom, box.top + header + child->laidOut->bottom + nodeMargin);
        }
    }
}

void stretchStoredPlaces(DiagramRoot& root, const std::vector<C_Tracker*>& all, Measure& measure) {
    const Hats none;
    double scaleX = 1.0;
    double scaleY = 1.0;
    std::map<const C_Tracker*, Room> rooms;
    for (C_Tracker* node : all) {
        Rect stored;
        node->readPosition(stored);
        const Room room = roomOf(*node, measure, none);
        rooms[node] = room;
        if (stored.right < 1 || node->smNodeType() == smUnitState) {
            continue;
        }
        const std::int32_t width = stored.right - stored.left;
        const std::int32_t height = stored.bottom - stored.top;
        if (width > 0) {
            scaleX = std::max(scaleX, static_cast<double>(room.own.cx) / width);
        }
        if (height > 0) {
            scaleY = std::max(scaleY, static_cast<double>(room.own.cy) / height);
        }
    }
    const auto scaled = [](std::int32_t value, double scale) {
        return static_cast<std::int32_t>(std::lround(value * scale));
    };
    for (C_Tracker* node : all) {
        Rect stored;
        node->readPosition(stored);
        const Room& room = rooms[node];
        const std::int32_t left = scaled(stored.left, scaleX);
        const std::int32_t top = scaled(stored.top, scaleY);
        Rect box{left, top, stored.right > 0 ? scaled(stored.right, scaleX) : left + room.own.cx,
                 stored.right > 0 ? scaled(stored.bottom, scaleY) : top + room.own.cy};
        if (isSymbol(*node)) {
            // A symbol keeps its own size, in the middle of the room its stored box now gives.
            const Point middle = centreOf(box);
            box = {middle.x - room.own.cx / 2, middle.y - room.own.cy / 2, middle.x - room.own.cx / 2 + room.own.cx,
                   middle.y - room.own.cy / 2 + room.own.cy};
        }
        node->laidOut = box;
    }
    // A unit state grows to hold its stretched children below its texts, the innermost first.
    for (auto at = all.rbegin(); at != all.rend(); ++at) {
        if ((*at)->smNodeType() == smUnitState && (*at)->laidOut) {
            growAroundChildren(static_cast<UnitStateNode&>(**at));
        }
    }
    // Clear of the title tag and of the picture's left edge.
    std::int32_t minLeft = pictureMarginX;
    std::int32_t minTop = pictureMarginTop - 20;
    for (C_Tracker* node : root.nodesInDrawingOrder()) {
        if (node->laidOut) {
            minLeft = std::min(minLeft, node->laidOut->left - (historyKindOf(*node) != 0 ? 16 : 0));
            minTop = std::min(minTop, node->laidOut->top - (historyKindOf(*node) != 0 ? 16 : 0));
        }
    }
    const std::int32_t dx = pictureMarginX - minLeft;
    const std::int32_t dy = pictureMarginTop - 20 - minTop;
    for (C_Tracker* node : root.nodesInDrawingOrder()) {
        if (node->laidOut) {
            Rect& r = *node->laidOut;
            r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        }
    }
    for (const auto& link : root.links) {
        for (Point& bend : link->bendPoints) {
            bend = {scaled(bend.x, scaleX) + dx, scaled(bend.y - 20, scaleY) + 20 + dy};
        }
    }
}

// An activity's flows go around the nodes they do not join, their labels beside them. (A state
// machine's transitions run into and out of the unit states that hold their ends, so crossing a
// node is no fault there.)
void routeActivityFlows(DiagramRoot& root, platform::Dc& dc) {
    if (root.actNodeType() == actActivity) {
        routeFlows(root, dc);
    }
}

} // namespace

bool layoutDiagram(DiagramRoot& root, platform::Dc& dc, std::string& error) {
    Measure measure(dc);
    std::vector<C_Tracker*> all;
    for (C_Tracker* node : root.nodesInDrawingOrder()) {
        collectPlaced(*node, all);
    }
    for (C_Tracker* node : all) {
        node->laidOut.reset();
    }
    if (all.empty()) {
        return true;
    }
    if (everyPlaceStored(all)) {
        stretchStoredPlaces(root, all, measure);
        // Label places of an earlier layout belong to another arrangement.
        for (const auto& link : root.links) {
            link->labelAt.reset();
        }
        routeActivityFlows(root, dc);
        return true;
    }
    const Hats hats = hatsOf(root, measure);
    GraphPlacer placer(root, measure, hats);
    Placement placement = placer.place(root.nodesInDrawingOrder(), error);
    if (!error.empty()) {
        return false;
    }
    placement.moveBy(pictureMarginX, pictureMarginTop);
    for (C_Tracker* node : root.nodesInDrawingOrder()) {
        // The root draws its nodes 20 pixels down, below its title.
        handOut(*node, {0, 20}, placement);
    }
    // Bend points stored in the model belong to another arrangement.
    for (const auto& link : root.links) {
        link->bendPoints.clear();
        link->labelAt.reset();
    }
    for (const auto& [link, points] : placement.bends) {
        link->bendPoints = points;
    }
    for (const auto& [link, corner] : placement.labels) {
        link->labelAt = corner;
    }
    placeHatLabels(hats, placement, measure);
    routeActivityFlows(root, dc);
    root.layoutExtent = {placement.size.cx + pictureMarginX + pictureMarginEnd,
                         placement.size.cy + pictureMarginTop + pictureMarginEnd};
    return true;
}
