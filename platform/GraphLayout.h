#pragma once

// A directed graph laid out in ranks from top to bottom by the graph layout library: boxes of a
// fixed size, clusters (nested boxes around boxes and clusters, each with a header of a fixed size
// at its top), and edges between boxes or clusters whose labels have a fixed size. All sizes and
// places are pixels, x to the right and y down, from the top-left corner of the whole layout.

#include "platform/DcTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct GraphBox {
    Size size;
    // The index of the cluster it lies in; -1 at the top level.
    int cluster = -1;
};

struct GraphCluster {
    // Room kept free at the cluster's top, above everything it holds.
    Size header;
    int parent = -1;
};

// One end of an edge: a box, or a cluster (the edge then ends on the cluster's border).
struct GraphEnd {
    int index = 0;
    bool cluster = false;
};

struct GraphEdge {
    GraphEnd from;
    GraphEnd to;
    // No label when empty.
    Size label;
};

struct Graph {
    std::vector<GraphBox> boxes;
    std::vector<GraphCluster> clusters;
    std::vector<GraphEdge> edges;
    // Free room between boxes of a rank and between ranks.
    std::int32_t boxSpacing = 36;
    std::int32_t rankSpacing = 44;
};

struct GraphLayout {
    // Empty when the layout succeeded.
    std::string error;
    // The extent of everything placed, from (0, 0).
    Size size;
    std::vector<Rect> boxes;
    std::vector<Rect> clusters;
    // Per edge the points its line runs through, first end to last; empty when the layout drew none.
    std::vector<std::vector<Point>> routes;
    // Per edge the top-left corner of its label; none without a label.
    std::vector<std::optional<Point>> labels;
};

GraphLayout layoutGraph(const Graph& graph);

} // namespace platform
