#pragma once

// Pixel rules of screen drawing, in device pixels: which pixels a one-pixel line, an ellipse, a
// rounded rectangle or a polygon covers. Cairo samples shapes differently (a line ending on a pixel
// centre covers half of its end pixel, a box touches one more column), so these are computed here
// and Cairo draws only wide and dashed strokes. Every routine takes the clip rectangle and does
// work in proportion to the visible part only, however far the coordinates reach.

#include "platform/DcTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::drawing {

struct PointF {
    double x = 0.0;
    double y = 0.0;
};

inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Calls emit(x, y, step) for each pixel of the line from p0 towards p1, p1 itself left out, so
// that joined lines draw each joint once. `step` counts pixels from p0 and drives line styles.
template <class Emit> void forEachLinePixel(Point p0, Point p1, const Rect& clip, Emit&& emit) {
    const std::int64_t dx = std::int64_t{p1.x} - p0.x;
    const std::int64_t dy = std::int64_t{p1.y} - p0.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    if (n == 0 || clip.isEmpty()) {
        return;
    }
    const std::int64_t majorStart = xMajor ? p0.x : p0.y;
    const std::int64_t minorStart = xMajor ? p0.y : p0.x;
    const std::int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorDelta = xMajor ? dy : dx;
    const std::int64_t clipMajorLow = xMajor ? clip.left : clip.top;
    const std::int64_t clipMajorHigh = (xMajor ? clip.right : clip.bottom) - 1;
    const std::int64_t clipMinorLow = xMajor ? clip.top : clip.left;
    const std::int64_t clipMinorHigh = (xMajor ? clip.bottom : clip.right) - 1;

    std::int64_t first = 0;
    std::int64_t last = n - 1;
    if (majorSign > 0) {
        first = std::max(first, clipMajorLow - majorStart);
        last = std::min(last, clipMajorHigh - majorStart);
    } else {
        first = std::max(first, majorStart - clipMajorHigh);
        last = std::min(last, majorStart - clipMajorLow);
    }
    if (first > last) {
        return;
    }
    // minor offset = round(step * minorDelta / n), halves rounded up, kept as quotient and remainder.
    const std::int64_t twoN = 2 * n;
    std::int64_t numerator = 2 * first * minorDelta + n;
    std::int64_t offset = floorDiv(numerator, twoN);
    std::int64_t remainder = numerator - offset * twoN;
    for (std::int64_t step = first; step <= last; ++step) {
        const std::int64_t major = majorStart + majorSign * step;
        const std::int64_t minor = minorStart + offset;
        if (minor >= clipMinorLow && minor <= clipMinorHigh) {
            if (xMajor) {
                emit(static_cast<std::int32_t>(major), static_cast<std::int32_t>(minor), step);
            } else {
                emit(static_cast<std::int32_t>(minor), static_cast<std::int32_t>(major), step);
            }
        }
        remainder += 2 * minorDelta;
        if (remainder >= twoN) {
            remainder -= twoN;
            ++offset;
        } else if (remainder < 0) {
            remainder += twoN;
            --offset;
        }
    }
}

// Columns of one row of an ellipse that fills a width x height box, as offsets from the box's
// left. The outline follows the curve through the centres of the box's edge pixels and takes the
// pixel nearest to it: one per column where the curve runs flat, one per row where it runs steep,
// the inner one on a tie. So a 6 x 6 circle has two pixels in its top row, not four. Rows are
// symmetric left to right and top to bottom, none is empty, and the ellipse touches all four sides.
struct RowSpan {
    std::int64_t first = 0;
    std::int64_t last = -1;
    bool isEmpty() const { return first > last; }
};

inline RowSpan ellipseRow(std::int64_t width, std::int64_t height, std::int64_t row) {
    const double a = static_cast<double>(width - 1) / 2.0;
    const double b = static_cast<double>(height - 1) / 2.0;
    const double dy = std::abs(static_cast<double>(row) - b);
    if (dy <= 0.5 || a == 0.0) {
        return {0, width - 1};
    }
    const auto halfWidthAt = [&](double y) {
        return y <= 0.0 ? a : a * std::sqrt(std::max(0.0, 1.0 - (y / b) * (y / b)));
    };
    // Where the curve turns from flat to steep (its slope is 1 there).
    const double turn = a * a / std::sqrt(a * a + b * b);
    const double flat = std::min(turn, halfWidthAt(dy - 0.5));
    const double steep = halfWidthAt(dy) + 0.5;
    const double half = steep > turn ? std::max(flat, steep) : flat;
    auto first = static_cast<std::int64_t>(std::floor(a - half)) + 1;
    first = std::max<std::int64_t>(first, 0);
    if (first > width - 1 - first) {
        first = static_cast<std::int64_t>(std::floor(a));
    }
    return {first, width - 1 - first};
}

// A rectangle whose corners are quarters of a cornerWidth x cornerHeight ellipse.
inline RowSpan roundRectRow(std::int64_t width, std::int64_t height, std::int64_t cornerWidth,
                            std::int64_t cornerHeight, std::int64_t row) {
    const std::int64_t half = cornerHeight / 2;
    std::int64_t cornerRow = -1;
    if (row < half) {
        cornerRow = row;
    } else if (row >= height - half) {
        cornerRow = cornerHeight - (height - row);
    }
    if (cornerRow < 0) {
        return {0, width - 1};
    }
    const std::int64_t inset = ellipseRow(cornerWidth, cornerHeight, cornerRow).first;
    return {inset, width - 1 - inset};
}

// Walks the rows of a shape given by its row spans (offsets from `left`) and splits each into the
// outline, the pixels with a neighbour outside the shape, and the interior. fill(y, x0, x1) and
// outline(y, x0, x1) get inclusive, clipped columns.
template <class Rows, class Fill, class Outline>
void forEachShapeRow(std::int64_t left, std::int64_t top, std::int64_t height, const Rect& clip, Rows&& rowSpan,
                     Fill&& fill, Outline&& outline) {
    const std::int64_t firstRow = std::max<std::int64_t>(0, clip.top - top);
    const std::int64_t lastRow = std::min<std::int64_t>(height - 1, std::int64_t{clip.bottom} - 1 - top);
    if (firstRow > lastRow || clip.isEmpty()) {
        return;
    }
    auto spanAt = [&](std::int64_t row) { return row < 0 || row >= height ? RowSpan{} : rowSpan(row); };
    auto emit = [&](auto& to, std::int64_t y, std::int64_t x0, std::int64_t x1) {
        x0 = std::max<std::int64_t>(x0 + left, clip.left);
        x1 = std::min<std::int64_t>(x1 + left, std::int64_t{clip.right} - 1);
        if (x0 <= x1) {
            to(static_cast<std::int32_t>(y), static_cast<std::int32_t>(x0), static_cast<std::int32_t>(x1));
        }
    };
    RowSpan previous = spanAt(firstRow - 1);
    RowSpan current = spanAt(firstRow);
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        const RowSpan next = spanAt(row + 1);
        const std::int64_t y = top + row;
        RowSpan inner{std::max({current.first + 1, previous.first, next.first}),
                      std::min({current.last - 1, previous.last, next.last})};
        if (previous.isEmpty() || next.isEmpty()) {
            inner = RowSpan{};
        }
        if (inner.isEmpty()) {
            emit(outline, y, current.first, current.last);
        } else {
            emit(outline, y, current.first, inner.first - 1);
            emit(fill, y, inner.first, inner.last);
            emit(outline, y, inner.last + 1, current.last);
        }
        previous = current;
        current = next;
    }
}

// Fills the rows of a shape without splitting off an outline.
template <class Rows, class Fill>
void forEachFilledRow(std::int64_t left, std::int64_t top, std::int64_t height, const Rect& clip, Rows&& rowSpan,
                      Fill&& fill) {
    const std::int64_t firstRow = std::max<std::int64_t>(0, clip.top - top);
    const std::int64_t lastRow = std::min<std::int64_t>(height - 1, std::int64_t{clip.bottom} - 1 - top);
    for (std::int64_t row = firstRow; row <= lastRow && !clip.isEmpty(); ++row) {
        const RowSpan span = rowSpan(row);
        const std::int64_t x0 = std::max<std::int64_t>(span.first + left, clip.left);
        const std::int64_t x1 = std::min<std::int64_t>(span.last + left, std::int64_t{clip.right} - 1);
        if (x0 <= x1) {
            fill(static_cast<std::int32_t>(top + row), static_cast<std::int32_t>(x0), static_cast<std::int32_t>(x1));
        }
    }
}

// Fills a polygon by the even-odd rule: a pixel belongs to it when its centre lies inside, with
// left and top edges counting as inside and right and bottom edges not. Vertices are in pixel
// corner units, so that the corners of a box fill exactly that box; a caller whose vertices name
// pixels (and whose outline runs through their centres) moves them by half a pixel first.
template <class Fill> void fillPolygon(const std::vector<PointF>& points, const Rect& clip, Fill&& fill) {
    if (points.size() < 3 || clip.isEmpty()) {
        return;
    }
    double minY = points[0].y;
    double maxY = points[0].y;
    for (const PointF& p : points) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const auto firstRow = static_cast<std::int64_t>(std::max<double>(clip.top, std::floor(minY - 0.5)));
    const auto lastRow = static_cast<std::int64_t>(std::min<double>(clip.bottom - 1, std::ceil(maxY)));
    std::vector<double> crossings;
    for (std::int64_t y = firstRow; y <= lastRow; ++y) {
        const double sampleY = static_cast<double>(y) + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PointF& a = points[i];
            const PointF& b = points[(i + 1) % points.size()];
            if ((a.y <= sampleY && sampleY < b.y) || (b.y <= sampleY && sampleY < a.y)) {
                crossings.push_back(a.x + (sampleY - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const double from = std::max<double>(std::ceil(crossings[i] - 0.5), clip.left);
            const double to = std::min<double>(std::ceil(crossings[i + 1] - 0.5) - 1.0, clip.right - 1);
            if (from <= to) {
                fill(static_cast<std::int32_t>(y), static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
            }
        }
    }
}

} // namespace platform::drawing
