#include "stavio/diagram/FlowRoutes.h"

#include "stavio/diagram/DiagramLibrary.h"
#include "stavio/diagram/DiagramRoots.h"
#include "stavio/diagram/Geometry.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <tuple>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// A line that goes around keeps this far from every node.
constexpr std::int32_t clearance = 12;
// What a turn costs against pixels of length: fewer turns read better than a slightly shorter line.
constexpr std::int64_t turnCost = 60;
// A label keeps this far from its line.
constexpr std::int32_t labelGap = 3;

Rect grown(const Rect& r, std::int32_t by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Where the root's drawing puts a laid-out node: 20 pixels down, below the title.
Rect drawnRect(const C_Tracker& node) {
    const Rect& r = *node.laidOut;
    return {r.left, r.top + 20, r.right, r.bottom + 20};
}

// The title tag in the picture's top-left corner, which nothing else may cover.
Rect titleTag(const DiagramRoot& root, platform::Dc& dc) {
    const DiagramLibrary& library = diagramLibrary();
    platform::Font previous = dc.selectFont(library.boldFont);
    const Size kind = dc.textExtent(u"act    ");
    dc.selectFont(previous);
    previous = dc.selectFont(library.textFont);
    const Size name = dc.textExtent(root.name);
    dc.selectFont(previous);
    return {0, 0, kind.cx + name.cx + 21, kind.cy + 11};
}

enum Direction { east, south, west, north };

Point step(Direction d) {
    constexpr std::array<Point, 4> steps{Point{1, 0}, Point{0, 1}, Point{-1, 0}, Point{0, -1}};
    return steps[d];
}

// One side of a node where a line may leave or enter it: the middle of the side (a diamond's
// corner), the point `clearance` outside it, and the direction pointing out of the node.
struct Port {
    Point border;
    Point outside;
    Direction out;
};

std::array<Port, 4> portsOf(const Rect& r) {
    const Point c = centreOf(r);
    return {Port{{c.x, r.bottom}, {c.x, r.bottom + clearance}, south},
            Port{{c.x, r.top}, {c.x, r.top - clearance}, north}, Port{{r.left, c.y}, {r.left - clearance, c.y}, west},
            Port{{r.right, c.y}, {r.right + clearance, c.y}, east}};
}

using Segment = std::pair<Point, Point>;

// The shortest line with the fewest turns from a side of `from` to a side of `to` along a grid
// of the obstacles' grown borders; empty when there is none. The line starts at a port's outside
// point and ends at one; between the two it keeps out of the grown nodes, its own two included,
// and runs along the lines drawn before (`drawn`) only where it has no other way.
class OrthogonalRouter {
public:
    OrthogonalRouter(std::vector<Rect> obstacles, const Rect& from, const Rect& to, std::vector<Segment> drawn)
        : obstacles_(std::move(obstacles)), others_(obstacles_.size()), drawn_(std::move(drawn)),
          fromPorts_(portsOf(from)), toPorts_(portsOf(to)) {
        obstacles_.push_back(grown(from, clearance));
        obstacles_.push_back(grown(to, clearance));
        std::set<std::int32_t> xs;
        std::set<std::int32_t> ys;
        for (const Rect& r : obstacles_) {
            xs.insert({r.left, r.right});
            ys.insert({r.top, r.bottom});
        }
        // Room for a line beside each one drawn before.
        for (const auto& [a, b] : drawn_) {
            if (a.x == b.x) {
                xs.insert({a.x - clearance, a.x + clearance});
            }
            if (a.y == b.y) {
                ys.insert({a.y - clearance, a.y + clearance});
            }
        }
        for (const auto* ports : {&fromPorts_, &toPorts_}) {
            for (const Port& p : *ports) {
                xs.insert(p.outside.x);
                ys.insert(p.outside.y);
            }
        }
        xs_.assign(xs.begin(), xs.end());
        ys_.assign(ys.begin(), ys.end());
    }

    std::vector<Point> route() const {
        using State = std::tuple<std::int64_t, int, int, int>; // cost, x index, y index, direction
        const auto indexOf = [](const std::vector<std::int32_t>& axis, std::int32_t value) {
            return static_cast<int>(std::lower_bound(axis.begin(), axis.end(), value) - axis.begin());
        };
        const std::size_t cells = xs_.size() * ys_.size() * 4;
        std::vector<std::int64_t> best(cells, std::numeric_limits<std::int64_t>::max());
        std::vector<int> previous(cells, -1);
        const auto cell = [this](int xi, int yi, int d) {
            return (static_cast<std::size_t>(yi) * xs_.size() + static_cast<std::size_t>(xi)) * 4 +
                   static_cast<std::size_t>(d);
        };
        std::priority_queue<State, std::vector<State>, std::greater<>> open;
        for (const Port& p : fromPorts_) {
            if (!free(p.outside) || !clearOfOthers(p.border, p.outside)) {
                continue;
            }
            const int xi = indexOf(xs_, p.outside.x);
            const int yi = indexOf(ys_, p.outside.y);
            best[cell(xi, yi, p.out)] = 0;
            open.emplace(0, xi, yi, p.out);
        }
        std::int64_t bestEnd = std::numeric_limits<std::int64_t>::max();
        std::size_t endCell = cells;
        while (!open.empty()) {
            const auto [cost, xi, yi, d] = open.top();
            open.pop();
            if (cost != best[cell(xi, yi, d)] || cost >= bestEnd) {
                continue;
            }
            const Point here{xs_[xi], ys_[yi]};
            for (const Port& p : toPorts_) {
                // Arriving at a port, the line must still turn into the node.
                const auto inward = static_cast<Direction>((p.out + 2) % 4);
                if (here == p.outside && clearOfOthers(p.outside, p.border)) {
                    const std::int64_t total = cost + (d == inward ? 0 : d == p.out ? 2 * turnCost : turnCost);
                    if (total < bestEnd) {
                        bestEnd = total;
                        endCell = cell(xi, yi, d);
                    }
                }
            }
            for (int nd = 0; nd < 4; ++nd) {
                if ((nd + 2) % 4 == d) {
                    continue; // no turning back on itself
                }
                const Point s = step(static_cast<Direction>(nd));
                const int nx = xi + s.x;
                const int ny = yi + s.y;
                if (nx < 0 || ny < 0 || nx >= static_cast<int>(xs_.size()) || ny >= static_cast<int>(ys_.size())) {
                    continue;
                }
                const Point next{xs_[nx], ys_[ny]};
                if (!free(next) || !clear(here, next)) {
                    continue;
                }
                const std::int64_t length = std::abs(next.x - here.x) + std::abs(next.y - here.y);
                const std::int64_t nextCost =
                    cost + length + (nd == d ? 0 : turnCost) + (alongDrawn(here, next) ? 4 * length + 2 * turnCost : 0);
                const std::size_t c = cell(nx, ny, nd);
                if (nextCost < best[c]) {
                    best[c] = nextCost;
                    previous[c] = static_cast<int>(cell(xi, yi, d));
                    open.emplace(nextCost, nx, ny, nd);
                }
            }
        }
        if (endCell == cells) {
            return {};
        }
        std::vector<Point> points;
        for (int at = static_cast<int>(endCell); at >= 0; at = previous[static_cast<std::size_t>(at)]) {
            const std::size_t place = static_cast<std::size_t>(at) / 4;
            const Point p{xs_[place % xs_.size()], ys_[place / xs_.size()]};
            if (points.empty() || !(points.back() == p)) {
                points.push_back(p);
            }
        }
        std::reverse(points.begin(), points.end());
        return withoutStraightCorners(points);
    }

private:
    bool free(Point p) const {
        return std::none_of(obstacles_.begin(), obstacles_.end(), [p](const Rect& r) {
            return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom;
        });
    }

    bool clear(Point a, Point b) const {
        return std::none_of(obstacles_.begin(), obstacles_.end(),
                            [a, b](const Rect& r) { return segmentCrossesRect(a, b, r); });
    }

    // Whether the move runs on a line drawn before, in its direction.
    bool alongDrawn(Point a, Point b) const {
        return std::any_of(drawn_.begin(), drawn_.end(), [a, b](const Segment& s) {
            if (a.x == b.x && s.first.x == a.x && s.second.x == a.x) {
                return std::min(a.y, b.y) < std::max(s.first.y, s.second.y) &&
                       std::min(s.first.y, s.second.y) < std::max(a.y, b.y);
            }
            if (a.y == b.y && s.first.y == a.y && s.second.y == a.y) {
                return std::min(a.x, b.x) < std::max(s.first.x, s.second.x) &&
                       std::min(s.first.x, s.second.x) < std::max(a.x, b.x);
            }
            return false;
        });
    }

    // The short pieces between a node and its port cross only the node's own grown border.
    bool clearOfOthers(Point a, Point b) const {
        return std::none_of(obstacles_.begin(), obstacles_.begin() + static_cast<std::ptrdiff_t>(others_),
                            [a, b](const Rect& r) { return segmentCrossesRect(a, b, r); });
    }

    // Keeps the ends and the corners where the line turns.
    static std::vector<Point> withoutStraightCorners(const std::vector<Point>& points) {
        std::vector<Point> kept;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0 && i + 1 < points.size()) {
                const Point& a = kept.back();
                const Point& c = points[i + 1];
                if ((a.x == points[i].x && points[i].x == c.x) || (a.y == points[i].y && points[i].y == c.y)) {
                    continue;
                }
            }
            kept.push_back(points[i]);
        }
        return kept;
    }

    std::vector<Rect> obstacles_;
    std::size_t others_;
    std::vector<Segment> drawn_;
    std::array<Port, 4> fromPorts_;
    std::array<Port, 4> toPorts_;
    std::vector<std::int32_t> xs_;
    std::vector<std::int32_t> ys_;
};

struct FlowGeometry {
    TransitionNode* flow;
    std::vector<Point> path;
    // Led around here, so a label place that the layout gave is no longer beside it.
    bool rerouted = false;
};

bool pathCrossesAny(const std::vector<Point>& path, const std::vector<Rect>& rects) {
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        for (const Rect& r : rects) {
            if (segmentCrossesRect(path[i], path[i + 1], r)) {
                return true;
            }
        }
    }
    return false;
}

// The places tried for a label of `extent` beside the point `at` of a line: right, left, below,
// above and the four corners, each `labelGap` away from the point.
std::vector<Rect> placesBeside(Point at, Size extent) {
    const std::int32_t w = extent.cx;
    const std::int32_t h = extent.cy;
    const std::int32_t g = labelGap;
    const std::array<Point, 8> corners{Point{at.x + g, at.y - h / 2}, Point{at.x - g - w, at.y - h / 2},
                                       Point{at.x - w / 2, at.y + g}, Point{at.x - w / 2, at.y - g - h},
                                       Point{at.x + g, at.y + g},     Point{at.x + g, at.y - g - h},
                                       Point{at.x - g - w, at.y + g}, Point{at.x - g - w, at.y - g - h}};
    std::vector<Rect> places;
    for (const Point& c : corners) {
        places.push_back({c.x, c.y, c.x + w, c.y + h});
    }
    return places;
}

// The points along a path where a label may stand, the middles of the longest segments first.
std::vector<Point> labelAnchors(const std::vector<Point>& path) {
    std::vector<std::pair<std::int64_t, std::size_t>> segments;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const std::int64_t dx = path[i + 1].x - path[i].x;
        const std::int64_t dy = path[i + 1].y - path[i].y;
        segments.emplace_back(-(dx * dx + dy * dy), i);
    }
    std::stable_sort(segments.begin(), segments.end());
    std::vector<Point> anchors;
    for (const double share : {0.5, 0.3, 0.7, 0.15, 0.85}) {
        for (const auto& [length, i] : segments) {
            const Point& a = path[i];
            const Point& b = path[i + 1];
            anchors.push_back({a.x + static_cast<std::int32_t>((b.x - a.x) * share),
                               a.y + static_cast<std::int32_t>((b.y - a.y) * share)});
        }
    }
    return anchors;
}

bool crossedByAny(const Rect& place, const std::vector<FlowGeometry>& flows) {
    for (const FlowGeometry& other : flows) {
        for (std::size_t i = 0; i + 1 < other.path.size(); ++i) {
            if (segmentCrossesRect(other.path[i], other.path[i + 1], grown(place, 1))) {
                return true;
            }
        }
    }
    return false;
}

// Beside its own line, off the nodes, the title and the labels placed before; off every line too
// where there is such a place.
std::optional<Point> placeLabel(const FlowGeometry& flow, Size extent, const std::vector<Rect>& taken,
                                const std::vector<FlowGeometry>& flows) {
    const auto fits = [&taken](const Rect& place) {
        return place.left >= 2 && place.top >= 2 &&
               std::none_of(taken.begin(), taken.end(), [&place](const Rect& r) { return overlaps(place, r); });
    };
    // The layout's own place, beside the line it routed, when nothing else lies there.
    if (const std::optional<Point>& given = flow.flow->labelAt; given && !flow.rerouted) {
        const Rect place{given->x, given->y, given->x + extent.cx, given->y + extent.cy};
        if (fits(place) && !crossedByAny(place, flows)) {
            return given;
        }
    }
    const std::vector<Point> anchors = labelAnchors(flow.path);
    for (const bool offLines : {true, false}) {
        for (const Point& at : anchors) {
            for (const Rect& place : placesBeside(at, extent)) {
                if (fits(place) && (!offLines || !crossedByAny(place, flows))) {
                    return Point{place.left, place.top};
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace

bool segmentCrossesRect(Point a, Point b, const Rect& rect) {
    // Clips the segment to the rectangle and asks whether what is left lies inside it.
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const auto clip = [&](double p, double q) {
        if (p == 0.0) {
            return q >= 0.0;
        }
        const double t = q / p;
        if (p < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        return t0 <= t1;
    };
    if (!clip(-dx, a.x - rect.left) || !clip(dx, rect.right - a.x) || !clip(-dy, a.y - rect.top) ||
        !clip(dy, rect.bottom - a.y)) {
        return false;
    }
    const double mx = a.x + dx * (t0 + t1) / 2.0;
    const double my = a.y + dy * (t0 + t1) / 2.0;
    return t1 > t0 && mx > rect.left && mx < rect.right && my > rect.top && my < rect.bottom;
}

void routeFlows(DiagramRoot& root, platform::Dc& measure) {
    const std::vector<C_Tracker*> nodes = root.nodesInDrawingOrder();
    if (nodes.empty() || std::any_of(nodes.begin(), nodes.end(), [](const C_Tracker* n) { return !n->laidOut; })) {
        return;
    }
    std::map<const C_Tracker*, Rect> rects;
    for (const C_Tracker* node : nodes) {
        rects[node] = drawnRect(*node);
    }
    const Rect title = titleTag(root, measure);
    // The lines as the drawing will run them: in the drawing's order, which decides the pairs'
    // offsets. Those that run through a node go around, one after the other, beside the lines
    // there are.
    PairOffsets pairOffsets;
    std::vector<FlowGeometry> flows;
    for (const auto& link : root.links) {
        if (!link->source || !link->target || link->source == link->target || !rects.contains(link->source) ||
            !rects.contains(link->target)) {
            continue;
        }
        const LinkEnds ends =
            straightEnds(*link->source, rects[link->source], *link->target, rects[link->target], pairOffsets);
        flows.push_back({link.get(), linkPath(*link, rects[link->source], rects[link->target], ends)});
    }
    for (FlowGeometry& flow : flows) {
        TransitionNode& link = *flow.flow;
        const Rect& from = rects[link.source];
        const Rect& to = rects[link.target];
        std::vector<Rect> others{title};
        std::vector<Rect> grownOthers{title};
        for (const auto& [node, rect] : rects) {
            if (node != link.source && node != link.target) {
                others.push_back(grown(rect, 1));
                grownOthers.push_back(grown(rect, clearance));
            }
        }
        if (!pathCrossesAny(flow.path, others)) {
            continue;
        }
        std::vector<Segment> drawn;
        for (const FlowGeometry& other : flows) {
            for (std::size_t i = 0; &other != &flow && i + 1 < other.path.size(); ++i) {
                drawn.emplace_back(other.path[i], other.path[i + 1]);
            }
        }
        std::vector<Point> around = OrthogonalRouter(grownOthers, from, to, std::move(drawn)).route();
        if (!around.empty()) {
            link.bendPoints = around;
            flow.path = linkPath(link, from, to, LinkEnds{});
            flow.rerouted = true;
        }
    }
    // The labels, in the same order: each off the nodes and the labels before it.
    std::vector<Rect> taken{grown(title, labelGap)};
    for (const auto& [node, rect] : rects) {
        taken.push_back(grown(rect, labelGap));
    }
    const platform::Font previous = measure.selectFont(diagramLibrary().smallFont);
    for (const FlowGeometry& flow : flows) {
        const Size extent = textBlockExtent(measure, flow.flow->labelText());
        if (const std::optional<Point> at = placeLabel(flow, extent, taken, flows)) {
            flow.flow->labelAt = at;
            taken.push_back(grown({at->x, at->y, at->x + extent.cx, at->y + extent.cy}, labelGap));
        }
    }
    measure.selectFont(previous);
}
