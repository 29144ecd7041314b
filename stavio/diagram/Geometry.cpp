/*
 * Computes where the lines of a diagram start, end and turn, and draws their arrow heads. Docking
 * cuts the line between two rectangle centres with the borders of each rectangle, while the arrow
 * drawing turns a head that points down the screen by the angle of its line. Points computed in
 * double precision go back to pixels through one clamping conversion. Nothing is kept between
 * calls.
 */
#include "stavio/diagram/Geometry.h"

#include <array>
#include <cmath>

using platform::Point;
using platform::Rect;

namespace {

// Two values of pi: the diagrams were laid out with one for turning and another for angles.
constexpr double turningPi = 3.1415927;
constexpr double anglePi = 3.14159;

// Truncated toward zero; a point that lies beyond 32 bits (only far-flung stored places get
// there) stays at the limit.
std::int32_t truncated(double value) {
    constexpr double low = -2147483648.0;
    constexpr double high = 2147483647.0;
    // The clamp has to come before the cast, as converting a double outside the target's range is
    // undefined.
    return static_cast<std::int32_t>(value < low ? low : value > high ? high : value);
}

std::int32_t roundHalfUp(double value) {
    return truncated(value + 0.5);
}

} // namespace

Point rotatePoint(Point p, Point centre, double angle) {
    const double a = angle * turningPi / 180.0;
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    return {roundHalfUp(centre.x + dx * std::cos(a) + dy * std::sin(a)),
            roundHalfUp(centre.y - dx * std::sin(a) + dy * std::cos(a))};
}

double pointDistance(Point p, std::int32_t x, std::int32_t y) {
    // Widened before subtracting, so that coordinates far apart cannot overflow 32 bits.
    const double dx = static_cast<double>(p.x) - x;
    const double dy = static_cast<double>(p.y) - y;
    return std::sqrt(dx * dx + dy * dy);
}

std::int32_t arrowAngle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    const double length = pointDistance({x1, y1}, x2, y2);
    if (length == 0.0) {
        return 0; // no direction: the head points down rather than turning by a NaN
    }
    // acos answers 0 to 180 degrees and cannot tell left from right, so the sign comes from x
    // afterwards. From (0, 0) to (10, 0) this gives about 90.00008, which truncates to 90.
    double angle = std::acos((static_cast<double>(y2) - y1) / length) * 180.0 / anglePi;
    if (x2 < x1) {
        angle = -angle;
    }
    return truncated(angle);
}

namespace {

// At angle 0 the corners lie `depth` above the tip and 6 to either side, a head pointing down;
// turning them about the tip leaves the tip in place.
std::array<Point, 2> headCorners(std::int32_t x, std::int32_t y, std::int32_t angle, std::int32_t depth) {
    const Point tip{x, y};
    return {rotatePoint({x - 6, y - depth}, tip, angle), rotatePoint({x + 6, y - depth}, tip, angle)};
}

} // namespace

void drawArrowHead(platform::Dc& dc, std::int32_t x, std::int32_t y, std::int32_t angle) {
    const auto [left, right] = headCorners(x, y, angle, 12);
    dc.moveTo(right.x, right.y);
    dc.lineTo(x, y);
    dc.lineTo(left.x, left.y);
}

void drawArrowLine(platform::Dc& dc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    dc.moveTo(x1, y1);
    dc.lineTo(x2, y2);
    drawArrowHead(dc, x2, y2, arrowAngle(x1, y1, x2, y2));
}

void drawHollowArrow(platform::Dc& dc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    dc.moveTo(x1, y1);
    dc.lineTo(x2, y2);
    const auto [left, right] = headCorners(x2, y2, arrowAngle(x1, y1, x2, y2), 10);
    const std::array<Point, 3> head{Point{x2, y2}, left, right};
    const platform::Brush previous = dc.selectBrush(platform::Brush::solid(platform::rgb(255, 255, 255)));
    // Filled after the line is drawn, so that the head covers the line's last stretch.
    dc.polygon(head);
    dc.selectBrush(previous);
}

std::int32_t intersectLineRect(double x1, double y1, double x2, double y2, const Rect& rect, Point& out) {
    // Half a pixel of slack keeps a crossing at the very end of the segment, or one shifted by
    // rounding, inside.
    const double xmin = std::min(x1, x2) - 0.5;
    const double xmax = std::max(x1, x2) + 0.5;
    const double ymin = std::min(y1, y2) - 0.5;
    const double ymax = std::max(y1, y2) + 0.5;
    double m;
    if (std::trunc(x2 - x1) == 0.0) {
        // Ends less than a pixel apart in x get a huge but finite slope, and nearly level lines a
        // tiny nonzero one, so that dividing by m stays defined.
        m = 999999999999.0;
    } else if (std::trunc(y2 - y1) == 0.0) {
        m = 1e-10;
    } else {
        m = (y2 - y1) / (x2 - x1);
    }
    const double b = y2 - m * x2;
    const auto candidate = [&](double px, double py, bool onEdge) {
        if (!onEdge) {
            return false;
        }
        out = {truncated(px), truncated(py)};
        return px >= xmin && px <= xmax && py >= ymin && py <= ymax;
    };
    const auto horizontalEdge = [&](double edgeY) {
        const double px = (edgeY - b) / m;
        return candidate(px, m * px + b, px >= rect.left && px <= rect.right);
    };
    const auto verticalEdge = [&](double edgeX) {
        const double py = m * edgeX + b;
        return candidate((py - b) / m, py, py >= rect.top && py <= rect.bottom);
    };
    // The first border that matches wins, so a line through a corner counts as crossing the bottom
    // or top.
    if (horizontalEdge(rect.bottom)) {
        return bottomBorder;
    }
    if (horizontalEdge(rect.top)) {
        return topBorder;
    }
    if (verticalEdge(rect.left)) {
        return leftBorder;
    }
    if (verticalEdge(rect.right)) {
        return rightBorder;
    }
    return noBorder;
}

Point centreOf(const Rect& rect) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

Point dockingPoints(const Rect& a, const Rect& b, Point& pa, Point& pb) {
    const Point ca = centreOf(a);
    const Point cb = centreOf(b);
    // Both calls use the same segment from a to b. For {0, 0, 100, 50} and {200, 0, 300, 50} it
    // leaves `a` on the right and enters `b` on the left, giving (4, 3).
    const std::int32_t codeA = intersectLineRect(ca.x, ca.y, cb.x, cb.y, a, pa);
    const std::int32_t codeB = intersectLineRect(ca.x, ca.y, cb.x, cb.y, b, pb);
    return {codeA, codeB};
}
