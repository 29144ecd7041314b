#include "platform/GraphLayout.h"

#include <gvc.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace platform {

namespace {

// The library takes its names and values as writable C strings.
char* text(std::string& s) {
    return s.data();
}

void set(void* object, const char* name, std::string value) {
    std::string key = name;
    agsafeset(object, text(key), text(value), const_cast<char*>(""));
}

std::string inches(std::int32_t pixels) {
    // The library measures in points (1/72 inch); one point is taken as one pixel.
    return std::to_string(static_cast<double>(pixels) / 72.0);
}

// A label that only takes room: one empty cell of exactly the size asked for.
void setFixedLabel(Agraph_t* graph, void* object, Size size) {
    std::string html = "<TABLE BORDER=\"0\" CELLBORDER=\"0\" CELLPADDING=\"0\" CELLSPACING=\"0\"><TR><TD "
                       "FIXEDSIZE=\"TRUE\" WIDTH=\"" +
                       std::to_string(std::max(size.cx, 1)) + "\" HEIGHT=\"" + std::to_string(std::max(size.cy, 1)) +
                       "\"></TD></TR></TABLE>";
    char* label = agstrdup_html(graph, text(html));
    std::string key = "label";
    agsafeset(object, text(key), label, const_cast<char*>(""));
    agstrfree(graph, label);
}

struct GraphDeleter {
    void operator()(Agraph_t* graph) const { agclose(graph); }
};

struct ContextDeleter {
    void operator()(GVC_t* context) const { gvFreeContext(context); }
};

class Builder {
public:
    Builder(const Graph& graph, Agraph_t* root) : graph_(graph), root_(root) {
        clusters_.assign(graph.clusters.size(), nullptr);
        inAnchors_.assign(graph.clusters.size(), nullptr);
        outAnchors_.assign(graph.clusters.size(), nullptr);
    }

    void build() {
        for (std::size_t i = 0; i < graph_.clusters.size(); ++i) {
            cluster(static_cast<int>(i));
        }
        for (std::size_t i = 0; i < graph_.boxes.size(); ++i) {
            const GraphBox& box = graph_.boxes[i];
            std::string name = "b" + std::to_string(i);
            Agnode_t* node = agnode(box.cluster >= 0 ? cluster(box.cluster) : root_, text(name), 1);
            set(node, "width", inches(box.size.cx));
            set(node, "height", inches(box.size.cy));
            boxes_.push_back(node);
            if (box.cluster >= 0) {
                enclose(box.cluster, node, node);
            }
        }
        for (std::size_t i = 0; i < graph_.clusters.size(); ++i) {
            if (const int parent = graph_.clusters[i].parent; parent >= 0 && parent != static_cast<int>(i)) {
                enclose(parent, inAnchors_[i], outAnchors_[i]);
            }
        }
        for (std::size_t i = 0; i < graph_.edges.size(); ++i) {
            const GraphEdge& edge = graph_.edges[i];
            Agnode_t* tail = edge.from.cluster ? outAnchors_[edge.from.index] : boxes_[edge.from.index];
            Agnode_t* head = edge.to.cluster ? inAnchors_[edge.to.index] : boxes_[edge.to.index];
            // The library's own clipping at cluster borders (lhead, ltail) and its edge labels fail
            // on some graphs (an assertion, a double free). So a route is cut at a cluster's border
            // after the layout, and a label is a box of its own that the edge runs through, placed
            // in the innermost cluster that holds both ends.
            Routed routed;
            if (edge.label.cx > 0 && edge.label.cy > 0) {
                const int owner = commonCluster(containerOf(edge.from), containerOf(edge.to));
                std::string name = "l" + std::to_string(i);
                routed.label = agnode(owner >= 0 ? cluster(owner) : root_, text(name), 1);
                set(routed.label, "width", inches(edge.label.cx + labelGap));
                set(routed.label, "height", inches(edge.label.cy));
                if (owner >= 0) {
                    enclose(owner, routed.label, routed.label);
                }
                std::string into = "e" + std::to_string(i) + "a";
                std::string outOf = "e" + std::to_string(i) + "b";
                routed.first = agedge(root_, tail, routed.label, text(into), 1);
                routed.second = agedge(root_, routed.label, head, text(outOf), 1);
            } else {
                std::string only = "e" + std::to_string(i);
                routed.first = agedge(root_, tail, head, text(only), 1);
            }
            edges_.push_back(routed);
        }
    }

    // An edge as laid out: one edge, or two through the box of its label.
    struct Routed {
        Agedge_t* first = nullptr;
        Agedge_t* second = nullptr;
        Agnode_t* label = nullptr;
    };

    // The line keeps this far left of its label's text.
    static constexpr std::int32_t labelGap = 6;

    Agraph_t* clusterGraph(int index) const { return clusters_[index]; }
    Agnode_t* boxNode(std::size_t index) const { return boxes_[index]; }
    const Routed& edge(std::size_t index) const { return edges_[index]; }

private:
    static std::string clusterName(int index) { return "cluster_" + std::to_string(index); }

    Agraph_t* cluster(int index) {
        if (clusters_[index]) {
            return clusters_[index];
        }
        const GraphCluster& wanted = graph_.clusters[index];
        Agraph_t* parent = wanted.parent >= 0 && wanted.parent != index ? cluster(wanted.parent) : root_;
        std::string name = clusterName(index);
        Agraph_t* made = agsubg(parent, text(name), 1);
        clusters_[index] = made;
        // Room between the cluster's border and what it holds, nested clusters included.
        set(made, "margin", "16");
        if (wanted.header.cx > 0 && wanted.header.cy > 0) {
            setFixedLabel(root_, made, wanted.header);
        }
        // Edges into the cluster end at a point above everything it holds, edges out of it start
        // at a point below: so the cluster as a whole lies between its neighbours. The points take
        // little room and let an empty cluster take part in the layout.
        inAnchors_[index] = anchor(made, "i" + std::to_string(index));
        outAnchors_[index] = anchor(made, "o" + std::to_string(index));
        invisibleEdge(inAnchors_[index], outAnchors_[index]);
        return made;
    }

    static Agnode_t* anchor(Agraph_t* owner, std::string name) {
        Agnode_t* point = agnode(owner, text(name), 1);
        set(point, "shape", "point");
        set(point, "style", "invis");
        set(point, "width", inches(2));
        set(point, "height", inches(2));
        return point;
    }

    void invisibleEdge(Agnode_t* tail, Agnode_t* head) {
        std::string name = "k" + std::to_string(invisible_++);
        Agedge_t* made = agedge(root_, tail, head, text(name), 1);
        set(made, "style", "invis");
    }

    // The cluster an end lies in: a box's cluster, or the cluster that holds an end's cluster.
    int containerOf(const GraphEnd& end) const {
        return end.cluster ? graph_.clusters[end.index].parent : graph_.boxes[end.index].cluster;
    }

    // The innermost cluster that holds both clusters (-1: the top level).
    int commonCluster(int a, int b) const {
        std::vector<int> around;
        for (int at = a; at >= 0; at = graph_.clusters[at].parent) {
            around.push_back(at);
            if (around.size() > graph_.clusters.size()) {
                break; // a parent chain that loops
            }
        }
        for (int at = b, steps = 0; at >= 0 && steps <= static_cast<int>(graph_.clusters.size());
             at = graph_.clusters[at].parent, ++steps) {
            if (std::find(around.begin(), around.end(), at) != around.end()) {
                return at;
            }
        }
        return -1;
    }

    // Keeps what `first` and `last` stand for between the cluster's two points.
    void enclose(int index, Agnode_t* first, Agnode_t* last) {
        cluster(index);
        invisibleEdge(inAnchors_[index], first);
        invisibleEdge(last, outAnchors_[index]);
    }

    const Graph& graph_;
    Agraph_t* root_;
    std::vector<Agraph_t*> clusters_;
    std::vector<Agnode_t*> inAnchors_;
    std::vector<Agnode_t*> outAnchors_;
    int invisible_ = 0;
    std::vector<Agnode_t*> boxes_;
    std::vector<Routed> edges_;
};

} // namespace

GraphLayout layoutGraph(const Graph& graph) {
    GraphLayout result;
    // Warnings of the library would go to standard error; a failure is answered instead.
    agseterr(AGMAX);
    std::unique_ptr<GVC_t, ContextDeleter> context(gvContext());
    std::string name = "diagram";
    std::unique_ptr<Agraph_t, GraphDeleter> root(agopen(text(name), Agdirected, nullptr));
    if (!context || !root) {
        result.error = "the graph layout library could not be started";
        return result;
    }
    Agraph_t* g = root.get();
    set(g, "rankdir", "TB");
    set(g, "splines", "polyline");
    set(g, "nodesep", inches(graph.boxSpacing));
    set(g, "ranksep", inches(graph.rankSpacing));
    set(g, "margin", "0");
    std::string key = "shape";
    std::string box = "box";
    agattr(g, AGNODE, text(key), text(box));
    key = "fixedsize";
    std::string yes = "true";
    agattr(g, AGNODE, text(key), text(yes));
    key = "label";
    std::string none;
    agattr(g, AGNODE, text(key), text(none));
    std::string left = "l";
    key = "labeljust";
    agattr(g, AGRAPH, text(key), text(left));

    Builder builder(graph, g);
    builder.build();
    if (gvLayout(context.get(), g, "dot") != 0) {
        const char* why = aglasterr();
        result.error = std::string("the graph layout failed") + (why ? std::string(": ") + why : std::string());
        return result;
    }
    const boxf bounds = GD_bb(g);
    const auto x = [&bounds](double at) { return static_cast<std::int32_t>(std::lround(at - bounds.LL.x)); };
    const auto y = [&bounds](double at) { return static_cast<std::int32_t>(std::lround(bounds.UR.y - at)); };
    result.size = {x(bounds.UR.x), y(bounds.LL.y)};

    for (std::size_t i = 0; i < graph.boxes.size(); ++i) {
        const pointf centre = ND_coord(builder.boxNode(i));
        const Size size = graph.boxes[i].size;
        const std::int32_t left = x(centre.x) - size.cx / 2;
        const std::int32_t top = y(centre.y) - size.cy / 2;
        result.boxes.push_back({left, top, left + size.cx, top + size.cy});
    }
    for (std::size_t i = 0; i < graph.clusters.size(); ++i) {
        const boxf around = GD_bb(builder.clusterGraph(static_cast<int>(i)));
        result.clusters.push_back({x(around.LL.x), y(around.UR.y), x(around.UR.x), y(around.LL.y)});
    }
    // The corners of an edge's line, first end to last.
    const auto corners = [&x, &y](Agedge_t* edge) {
        std::vector<Point> route;
        if (const splines* lines = ED_spl(edge); lines && lines->size > 0) {
            const bezier& curve = lines->list[0];
            if (curve.sflag) {
                route.push_back({x(curve.sp.x), y(curve.sp.y)});
            }
            // A polyline is kept as cubic pieces; every third point is one of its corners.
            for (int p = 0; p < curve.size; p += 3) {
                route.push_back({x(curve.list[p].x), y(curve.list[p].y)});
            }
            if (curve.eflag) {
                route.push_back({x(curve.ep.x), y(curve.ep.y)});
            }
        }
        return route;
    };
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        const Builder::Routed& routed = builder.edge(i);
        std::vector<Point> route = corners(routed.first);
        std::optional<Point> label;
        if (routed.label) {
            // The line runs down the left side of the label's box, the text right of it.
            const pointf centre = ND_coord(routed.label);
            const Size size = graph.edges[i].label;
            const std::int32_t left = x(centre.x) - (size.cx + Builder::labelGap) / 2;
            const std::int32_t top = y(centre.y) - size.cy / 2;
            label = Point{left + Builder::labelGap, top};
            const std::vector<Point> rest = corners(routed.second);
            if (!route.empty()) {
                route.pop_back();
            }
            route.push_back({left, top + size.cy / 2});
            route.insert(route.end(), rest.empty() ? rest.end() : rest.begin() + 1, rest.end());
        }
        // A route into or out of a cluster runs to a point inside it: its corners inside the
        // cluster are dropped, so that it ends where it meets the border.
        const auto within = [&result](const GraphEnd& end, Point p) {
            return end.cluster && result.clusters[end.index].contains(p);
        };
        while (route.size() > 2 && within(graph.edges[i].to, route[route.size() - 2])) {
            route.erase(route.end() - 2);
        }
        while (route.size() > 2 && within(graph.edges[i].from, route[1])) {
            route.erase(route.begin() + 1);
        }
        result.routes.push_back(std::move(route));
        result.labels.push_back(label);
    }
    gvFreeLayout(context.get(), g);
    return result;
}

} // namespace platform
