// The flows of a laid-out activity: every flow the model holds is drawn from its node to the node
// it names, around the nodes it does not join, with its label beside it and off every node; and
// the marker of a transition without target stays off the laid-out nodes.

#include "DiagramFixture.h"

#include "platform/Codec.h"

#include <cstdlib>
#include <regex>

namespace {

using platform::Point;
using platform::Rect;

struct ModelFlow {
    std::u16string from;
    std::u16string to;
};

// The FLOW elements of the activity, each with the name of the node that holds it.
std::vector<ModelFlow> flowsOf(const DomElement& activity) {
    std::vector<ModelFlow> flows;
    for (std::size_t i = 0; i < activity.childCount(); ++i) {
        const DomElement& node = activity.child(i);
        // The start is "Start"; an end is "End" unless it has a name of its own.
        std::u16string from(node.attribute(u"Name").value_or(u""));
        if (node.name() == u"START" || (node.name() == u"END" && from.empty())) {
            from = node.name() == u"START" ? u"Start" : u"End";
        }
        for (std::size_t j = 0; j < node.childCount(); ++j) {
            if (node.child(j).name() == u"FLOW") {
                flows.push_back({from, std::u16string(node.child(j).attribute(u"NewState").value_or(u""))});
            }
        }
    }
    return flows;
}

bool onBorder(Point p, const Rect& r) {
    const bool near = p.x >= r.left - 1 && p.x <= r.right + 1 && p.y >= r.top - 1 && p.y <= r.bottom + 1;
    return near && (p.x <= r.left + 1 || p.x >= r.right - 1 || p.y <= r.top + 1 || p.y >= r.bottom - 1);
}

// Walks the segment pixel by pixel: whether a point of it lies inside the rectangle, off its border.
bool runsThrough(Point a, Point b, const Rect& r) {
    const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (int i = 0; i <= steps; ++i) {
        const double x = a.x + (b.x - a.x) * (steps == 0 ? 0.0 : static_cast<double>(i) / steps);
        const double y = a.y + (b.y - a.y) * (steps == 0 ? 0.0 : static_cast<double>(i) / steps);
        if (x > r.left + 0.5 && x < r.right - 0.5 && y > r.top + 0.5 && y < r.bottom - 0.5) {
            return true;
        }
    }
    return false;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class FlowRoutes : public DiagramTest {};

// The fixture with its stored places (stretched) and without them (the graph layout): each flow
// of the model once, drawn from border to border, through no other node, its label off the nodes,
// the other labels and the title, and inside the extent.
TEST_F(FlowRoutes, EveryFlowIsDrawnAroundTheNodesItDoesNotJoinWithItsLabelBeside) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/diagrams/activity-flows.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string stored = text.str();
    const std::string unplaced = std::regex_replace(stored, std::regex(R"( x="\d+" y="\d+")"), "");
    ASSERT_NE(unplaced, stored);
    for (const std::string& xml : {stored, unplaced}) {
        SCOPED_TRACE(xml == stored ? "stored places" : "no places");
        clear();
        const DomElement& activity = parse(xml);
        const int handle = build(activity);
        ASSERT_EQ(layoutVisSM(handle), 0);
        const auto size = draw(handle);
        const std::vector<ModelFlow> flows = flowsOf(activity);
        ASSERT_EQ(flows.size(), 8u);
        std::vector<const TransitionNode*> seen;
        std::vector<Rect> labels;
        for (const ModelFlow& flow : flows) {
            const std::string name = platform::utf16ToUtf8(flow.from + u"->" + flow.to);
            const C_Tracker* source = named(handle, flow.from);
            const C_Tracker* target = named(handle, flow.to);
            ASSERT_TRUE(source && target) << name;
            const auto& links = root(handle).links;
            const auto found = std::find_if(links.begin(), links.end(), [&](const auto& link) {
                return link->source == source && link->target == target &&
                       std::find(seen.begin(), seen.end(), link.get()) == seen.end();
            });
            ASSERT_NE(found, links.end()) << name << " is not drawn";
            const TransitionNode& link = **found;
            seen.push_back(&link);
            const std::vector<Point>& path = link.drawnPath;
            ASSERT_GE(path.size(), 2u) << name;
            EXPECT_TRUE(onBorder(path.front(), source->rect)) << name;
            EXPECT_TRUE(onBorder(path.back(), target->rect)) << name;
            for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                for (const C_Tracker* node : root(handle).nodesInDrawingOrder()) {
                    if (node != source && node != target) {
                        EXPECT_FALSE(runsThrough(path[i], path[i + 1], node->rect))
                            << name << " runs through the node at " << node->rect.left << "," << node->rect.top;
                    }
                }
                EXPECT_LE(std::max(path[i].x, path[i + 1].x), size[0]) << name;
                EXPECT_LE(std::max(path[i].y, path[i + 1].y), size[1]) << name;
            }
            if (link.labelText().empty()) {
                continue;
            }
            for (const C_Tracker* node : root(handle).nodesInDrawingOrder()) {
                EXPECT_FALSE(overlap(link.rect, node->rect)) << name << " label on a node";
            }
            for (const Rect& other : labels) {
                EXPECT_FALSE(overlap(link.rect, other)) << name << " label on another";
            }
            EXPECT_GE(link.rect.top, 30) << name << " label on the title";
            EXPECT_LE(link.rect.right, size[0]) << name;
            EXPECT_LE(link.rect.bottom, size[1]) << name;
            // Beside its own line: a few pixels from one of its segments.
            bool beside = false;
            for (std::size_t i = 0; i + 1 < path.size() && !beside; ++i) {
                beside =
                    runsThrough(path[i], path[i + 1],
                                {link.rect.left - 8, link.rect.top - 8, link.rect.right + 8, link.rect.bottom + 8});
            }
            EXPECT_TRUE(beside) << name;
            labels.push_back(link.rect);
        }
        EXPECT_EQ(seen.size(), root(handle).links.size());
    }
}

// A laid-out machine whose state lies where the marker of a transition without target stood: the
// marker moves right of every node, and is that transition's label.
TEST_F(FlowRoutes, TheMarkerOfATransitionWithoutTargetStaysOffTheLaidOutNodes) {
    const int handle = build(parse(R"(<MACHINE Name="Run">
        <STATE Name="Wide" x="300" y="10" xe="700" ye="200"><TRANSITION NewState="Nowhere"/>
          <TRANSITION NewState="Low"/></STATE>
        <STATE Name="Low" x="300" y="300" xe="450" ye="346"/></MACHINE>)"));
    ASSERT_EQ(layoutVisSM(handle), 0);
    const auto size = draw(handle);
    const TransitionNode& lost = *root(handle).links[0];
    ASSERT_EQ(lost.target, nullptr);
    for (const C_Tracker* node : root(handle).nodesInDrawingOrder()) {
        EXPECT_FALSE(overlap(lost.rect, node->rect));
        EXPECT_GT(lost.rect.left, node->rect.right);
    }
    EXPECT_EQ(pixel(lost.rect.left, lost.rect.top), red);
    EXPECT_LE(lost.rect.right, size[0]);
    EXPECT_EQ(transHitTest2(handle, lost.rect.left + 1, lost.rect.top + 1), &lost);
}

} // namespace
