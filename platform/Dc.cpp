/*
 * Draws lines, shapes and fills, given in logical coordinates, on a surface made for a bitmap or a
 * Cairo context. Drawing calls map their points through transform() and then go one of two ways:
 * plain one-pixel lines and outlines are set pixel by pixel, while wide lines and styled curves
 * are stroked by Cairo between beginCairo and endCairo. Pen, brush, colours and mapping live in
 * state_, which saveDc and restoreDc copy as a whole. Drawing also widens changed_, the device box
 * that takeChanged hands out. Code that plots pixels or writes spans finishes with endSpans.
 */
#include "platform/Dc.h"

#include "platform/Bitmap.h"
#include "platform/drawing/Raster.h"
#include "platform/drawing/Surface.h"
#include "platform/drawing/TextEngine.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

namespace platform {

using drawing::PointF;
using drawing::RowSpan;
using drawing::deviceReach;

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

// Coordinates this far out are off every device; holding them here keeps integer arithmetic safe.
constexpr double coordinateLimit = 1 << 30;

// Halves go up: 2.5 becomes 3 and -2.5 becomes -2, so a shape keeps its form when it is moved by
// whole pixels. The clamp comes before the cast, because casting a double that does not fit into
// 32 bits is undefined.
std::int32_t roundToPixel(double value) {
    return static_cast<std::int32_t>(std::floor(std::clamp(value, -coordinateLimit, coordinateLimit) + 0.5));
}

// Relies on the order of PenStyle, in which the broken styles run from Dash to DashDotDot.
bool isStyled(const Pen& pen) {
    return pen.style >= PenStyle::Dash && pen.style <= PenStyle::DashDotDot;
}

// On and off lengths, starting with on: in pixels for one-pixel screen pens, in pen widths for
// geometric pens.
std::vector<int> stylePattern(const Pen& pen) {
    if (pen.geometric) {
        switch (pen.style) {
        case PenStyle::Dash:
            return {3, 1};
        case PenStyle::Dot:
            return {1, 1};
        case PenStyle::DashDot:
            return {3, 1, 1, 1};
        case PenStyle::DashDotDot:
            return {3, 1, 1, 1, 1, 1};
        default:
            return {};
        }
    }
    switch (pen.style) {
    case PenStyle::Dash:
        return {18, 6};
    case PenStyle::Dot:
        return {3, 3};
    case PenStyle::DashDot:
        return {9, 6, 3, 6};
    case PenStyle::DashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

void setSource(cairo_t* cr, Color color) {
    cairo_set_source_rgb(cr, redOf(color) / 255.0, greenOf(color) / 255.0, blueOf(color) / 255.0);
}

// Adds an ellipse arc to the path; cairo draws angles growing clockwise on the screen.
void ellipseArc(cairo_t* cr, double cx, double cy, double rx, double ry, double from, double to, bool screenCcw) {
    // The unit circle is added under a scale, and the restore takes that scale away before anyone
    // strokes the path, so the pen stays equally wide all round. The lower limit of 0.25 keeps the
    // matrix invertible for a radius of 0, which would otherwise put the context into an error
    // state.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, std::max(rx, 0.25), std::max(ry, 0.25));
    if (screenCcw) {
        cairo_arc_negative(cr, 0, 0, 1, from, to);
    } else {
        cairo_arc(cr, 0, 0, 1, from, to);
    }
    cairo_restore(cr);
}

// The points of the arc that ellipseArc adds, close enough to the curve at any radius for a
// stroke, for shapes too far out for Cairo's coordinates.
void appendArcPoints(std::vector<PointF>& points, double cx, double cy, double rx, double ry, double from, double to,
                     bool screenCcw) {
    // Brings `to` to the proper side of `from`, as Cairo's two arc calls do: counter-clockwise
    // from 0 to a quarter turn becomes 0 to minus three quarters.
    if (screenCcw) {
        while (to > from) {
            to -= twoPi;
        }
    } else {
        while (to < from) {
            to += twoPi;
        }
    }
    constexpr double tolerance = 0.25;
    const double radius = std::max({rx, ry, 1.0});
    // A chord over this angle stays within a quarter pixel of a circle with the larger radius.
    // Radius 100 gives acos(0.9975) = 0.0707, so a step of 0.1414 and 45 steps for a full turn.
    const double step = 2.0 * std::acos(std::max(0.0, 1.0 - tolerance / radius));
    const int steps = std::clamp(static_cast<int>(std::ceil(std::abs(to - from) / step)), 1, 1 << 22);
    // Both ends are included, so an arc of n steps adds n + 1 points and the next arc can join on.
    for (int i = 0; i <= steps; ++i) {
        const double t = from + (to - from) * i / steps;
        points.push_back(PointF{cx + rx * std::cos(t), cy + ry * std::sin(t)});
    }
}

bool farOut(const std::vector<PointF>& points) {
    constexpr double cairoSafe = 1e6;
    return std::any_of(points.begin(), points.end(),
                       [](const PointF& p) { return std::abs(p.x) > cairoSafe || std::abs(p.y) > cairoSafe; });
}

// Cuts the segment a-b to the box (Liang-Barsky); false when nothing of it is inside.
bool clipSegment(PointF& a, PointF& b, double left, double top, double right, double bottom) {
    // t0 and t1 bound the part that is kept, as fractions of the way from a to b. From (-10, 5) to
    // (10, 5) in a box from x = 0 to 8, the left side raises t0 to 0.5 and the right side lowers
    // t1 to 0.9, which leaves x from 0 to 8.
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const std::array<double, 4> p = {-dx, dx, -dy, dy};
    const std::array<double, 4> q = {a.x - left, right - a.x, a.y - top, bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side and so lies wholly on one side of it; a negative
        // q means outside.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means that the segment comes in across this side, so it can only move the
        // start; a positive one can only move the end.
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    if (t0 > t1) {
        return false;
    }
    // Both new ends are worked out from the old a, so a is replaced last.
    const PointF start{a.x + t0 * dx, a.y + t0 * dy};
    b = PointF{a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    return true;
}

} // namespace

Dc::Dc(Bitmap& target) : surface_(drawing::Surface::forBitmap(target)) {}

Dc::Dc(cairo_t* cr, std::int32_t width, std::int32_t height, std::int32_t pixelsPerInch)
    : surface_(drawing::Surface::forCairo(cr, width, height)), pixelsPerInch_(pixelsPerInch) {}

Dc::~Dc() = default;

std::int32_t Dc::width() const {
    return surface_->width();
}
std::int32_t Dc::height() const {
    return surface_->height();
}
void Dc::drawWithCairo(const std::function<void(cairo_t*)>& draw) {
    // Outside code may draw anywhere on the device.
    touch(clip());
    cairo_t* cr = surface_->beginCairo();
    // The save and restore keep colours, line settings and matrix changes that `draw` leaves
    // behind from reaching later drawing.
    cairo_save(cr);
    draw(cr);
    cairo_restore(cr);
    surface_->endCairo();
}

Bitmap* Dc::bitmap() {
    return surface_->bitmap();
}
Rect Dc::clip() const {
    return surface_->bounds();
}

// Empties the box as it hands it out, so each call answers what has changed since the one before.
Rect Dc::takeChanged() {
    return std::exchange(changed_, Rect{});
}

// The box may reach past the device, and only the part on it counts. span and extFloodFill widen
// changed_ directly, because their pixels are clipped already.
void Dc::touch(const Rect& box) {
    changed_ = unite(changed_, intersect(box, clip()));
}

// --- mapping -------------------------------------------------------------------------------

MapMode Dc::setMapMode(MapMode mode) {
    const MapMode previous = state_.mapMode;
    state_.mapMode = mode;
    // Text maps one unit to one pixel, and the two extent setters refuse changes while it is set.
    // The other modes go on from the extents that are in place.
    if (mode == MapMode::Text) {
        state_.windowExt = Size{1, 1};
        state_.viewportExt = Size{1, 1};
    }
    fixIsotropic();
    return previous;
}

Point Dc::setWindowOrg(std::int32_t x, std::int32_t y) {
    return std::exchange(state_.windowOrg, Point{x, y});
}

Point Dc::setViewportOrg(std::int32_t x, std::int32_t y) {
    return std::exchange(state_.viewportOrg, Point{x, y});
}

// Zero extents are ignored: transform() divides by those of the window, and a zero in the viewport
// would leave dpToLp with a determinant of 0. The extent from before the call is answered either
// way, so the answer does not tell whether the new one was taken.
Size Dc::setWindowExt(std::int32_t cx, std::int32_t cy) {
    const Size previous = state_.windowExt;
    if (state_.mapMode != MapMode::Text && cx != 0 && cy != 0) {
        state_.windowExt = Size{cx, cy};
        fixIsotropic();
    }
    return previous;
}

// What is stored can be smaller than what was asked for, since fixIsotropic may shrink it at once.
// The shrunk value replaces the requested one, so a window extent set afterwards starts from the
// shrunk viewport.
Size Dc::setViewportExt(std::int32_t cx, std::int32_t cy) {
    const Size previous = state_.viewportExt;
    if (state_.mapMode != MapMode::Text && cx != 0 && cy != 0) {
        state_.viewportExt = Size{cx, cy};
        fixIsotropic();
    }
    return previous;
}

// Gives both axes the same scale by shrinking the viewport side that has the larger one. A window
// of 100 x 100 with a viewport of 200 x 100 has scales of 2 and 1, so the viewport becomes 100 x
// 100. Signs are left out of the comparison but kept in the result, so a mirrored axis stays
// mirrored.
void Dc::fixIsotropic() {
    if (state_.mapMode != MapMode::Isotropic) {
        return;
    }
    Size& viewport = state_.viewportExt;
    const double scaleX = std::abs(static_cast<double>(viewport.cx) / state_.windowExt.cx);
    const double scaleY = std::abs(static_cast<double>(viewport.cy) / state_.windowExt.cy);
    auto shrink = [](std::int32_t extent, double factor) {
        // At least 1, since an extent rounded to 0 would leave a mapping that cannot be inverted.
        const auto magnitude = std::max<std::int64_t>(1, std::llround(std::abs(static_cast<double>(extent)) * factor));
        return static_cast<std::int32_t>(extent < 0 ? -magnitude : magnitude);
    };
    if (scaleX > scaleY) {
        viewport.cx = shrink(viewport.cx, scaleY / scaleX);
    } else if (scaleY > scaleX) {
        viewport.cy = shrink(viewport.cy, scaleX / scaleY);
    }
}

GraphicsMode Dc::setGraphicsMode(GraphicsMode mode) {
    const GraphicsMode previous = state_.graphicsMode;
    // transform() uses the world transform only in Advanced mode, so it must be back at its
    // default before the mode may be left. The answer is the same whether the change was made or
    // refused.
    if (mode == GraphicsMode::Compatible && !(state_.world == XForm{})) {
        return previous;
    }
    state_.graphicsMode = mode;
    return previous;
}

bool Dc::setWorldTransform(const XForm& transform) {
    // A determinant of 0 would flatten the plane into a line and make dpToLp divide by zero. An
    // infinite or NaN factor makes the determinant infinite or NaN too, so one test covers all
    // four; the offsets do not enter it and are tested on their own.
    const double determinant = transform.m11 * transform.m22 - transform.m12 * transform.m21;
    const bool finite = std::isfinite(determinant) && std::isfinite(transform.dx) && std::isfinite(transform.dy);
    if (state_.graphicsMode != GraphicsMode::Advanced || determinant == 0.0 || !finite) {
        return false;
    }
    state_.world = transform;
    return true;
}

Dc::Transform Dc::transform() const {
    double sx = 1.0;
    double sy = 1.0;
    if (state_.mapMode != MapMode::Text) {
        sx = static_cast<double>(state_.viewportExt.cx) / state_.windowExt.cx;
        sy = static_cast<double>(state_.viewportExt.cy) / state_.windowExt.cy;
    }
    // The window origin lands on the viewport origin. With a scale of 2, a window origin of 10 and
    // a viewport origin of 5, the offset is 5 - 10 * 2 = -15, and logical 10 maps to 2 * 10 - 15 =
    // 5.
    const Transform page{sx,
                         0.0,
                         0.0,
                         sy,
                         state_.viewportOrg.x - state_.windowOrg.x * sx,
                         state_.viewportOrg.y - state_.windowOrg.y * sy};
    if (state_.graphicsMode != GraphicsMode::Advanced) {
        return page;
    }
    // The world transform acts on the point first and the page mapping on its result, so the page
    // scales the world's offsets as well.
    const XForm& w = state_.world;
    return Transform{page.a * w.m11 + page.c * w.m12,        page.b * w.m11 + page.d * w.m12,
                     page.a * w.m21 + page.c * w.m22,        page.b * w.m21 + page.d * w.m22,
                     page.a * w.dx + page.c * w.dy + page.e, page.b * w.dx + page.d * w.dy + page.f};
}

PointF Dc::toDevice(double x, double y) const {
    const Transform t = transform();
    return PointF{t.a * x + t.c * y + t.e, t.b * x + t.d * y + t.f};
}

Point Dc::toDevicePixel(std::int32_t x, std::int32_t y) const {
    const PointF p = toDevice(x, y);
    return Point{roundToPixel(p.x), roundToPixel(p.y)};
}

Point Dc::lpToDp(Point logical) const {
    return toDevicePixel(logical.x, logical.y);
}

// Solves the two equations of toDevice for x and y. The division relies on the setters, which
// refuse zero extents and world transforms with a determinant of 0.
Point Dc::dpToLp(Point device) const {
    const Transform t = transform();
    const double determinant = t.a * t.d - t.b * t.c;
    const double x = device.x - t.e;
    const double y = device.y - t.f;
    return Point{roundToPixel((t.d * x - t.c * y) / determinant), roundToPixel((t.a * y - t.b * x) / determinant)};
}

// The two opposite corners are converted but, unlike in deviceBox, not sorted, so on a mirrored
// axis left is greater than right.
Rect Dc::clipBox() const {
    const Rect device = clip();
    const Point topLeft = dpToLp(Point{device.left, device.top});
    const Point bottomRight = dpToLp(Point{device.right, device.bottom});
    return Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// Sorted, so that mirrored axes and swapped arguments still give left <= right and top <= bottom.
// The shape code takes the right and bottom edges as exclusive.
Rect Dc::deviceBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) const {
    const Point a = toDevicePixel(left, top);
    const Point b = toDevicePixel(right, bottom);
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The square root of the area that a logical unit square covers on the device: scales of 4 and 1
// give 2. A pen therefore has one width in all directions, even when the axes are scaled
// differently.
double Dc::deviceScale() const {
    const Transform t = transform();
    return std::sqrt(std::abs(t.a * t.d - t.b * t.c));
}

// A width of 0 or less means one pixel, and so does a width that scales to less: 3 at a scale of
// 0.1 rounds to 0 and is raised to 1. Callers compare the answer with 1 to choose between
// pixel-exact lines and Cairo strokes.
std::int32_t Dc::devicePenWidth() const {
    if (state_.pen.width <= 0) {
        return 1;
    }
    return static_cast<std::int32_t>(std::clamp<double>(std::lround(state_.pen.width * deviceScale()), 1.0, 10000.0));
}

// The answer is the number of saved states, which is also the level that restoreDc takes to come
// back to this one.
int Dc::saveDc() {
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

// Positive levels are those that saveDc answered, negative ones count back from the newest: with
// three saved states, -1 means level 3 and -3 means level 1. Level 0 and levels out of range are
// refused and change nothing.
bool Dc::restoreDc(int level) {
    const int depth = static_cast<int>(saved_.size());
    const int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth) {
        return false;
    }
    state_ = saved_[static_cast<std::size_t>(target - 1)];
    // Drops the restored state along with all newer ones, so the same level cannot be restored
    // twice.
    saved_.resize(static_cast<std::size_t>(target - 1));
    return true;
}

// --- objects and attributes ------------------------------------------------------------------

Pen Dc::selectPen(const Pen& pen) {
    return std::exchange(state_.pen, pen);
}
Brush Dc::selectBrush(const Brush& brush) {
    return std::exchange(state_.brush, brush);
}
Font Dc::selectFont(const Font& font) {
    return std::exchange(state_.font, font);
}
Color Dc::setTextColor(Color color) {
    return std::exchange(state_.textColor, color);
}
Color Dc::setBkColor(Color color) {
    return std::exchange(state_.bkColor, color);
}
BkMode Dc::setBkMode(BkMode mode) {
    return std::exchange(state_.bkMode, mode);
}
Rop2 Dc::setRop2(Rop2 rop) {
    return std::exchange(state_.rop, rop);
}
std::uint32_t Dc::setTextAlign(std::uint32_t align) {
    return std::exchange(state_.textAlign, align);
}

// --- pixels ----------------------------------------------------------------------------------

// Callers note the pixels they plot: a line notes its box once rather than each of its pixels.
void Dc::plot(std::int32_t x, std::int32_t y, Color color, bool invert) {
    // The caller has clipped x and y to the device, as the row access checks no bounds. The XOR
    // leaves the alpha byte alone and turns a pixel back when it is applied twice, so a shape
    // drawn under Rop2::Not has to reach each pixel once.
    if (Bitmap* bitmap = surface_->bitmap()) {
        std::uint32_t& pixel = bitmap->row(y)[x];
        pixel = invert ? pixel ^ 0x00FFFFFFu : pixelOf(color);
    } else {
        surface_->fillSpan(y, x, x, color, invert);
    }
}

void Dc::span(std::int32_t y, std::int32_t x0, std::int32_t x1, Color color, bool invert) {
    // Spans come clipped to the device already.
    changed_ = unite(changed_, {x0, y, x1 + 1, y + 1});
    surface_->fillSpan(y, x0, x1, color, invert);
}

Color Dc::setPixel(std::int32_t x, std::int32_t y, Color color) {
    const Point p = toDevicePixel(x, y);
    if (!clip().contains(p)) {
        return invalidColor;
    }
    touch({p.x, p.y, p.x + 1, p.y + 1});
    // The colour is set as it is, whatever raster operation is selected.
    plot(p.x, p.y, color, false);
    surface_->endSpans();
    return color;
}

// A pixel can be read back only where a bitmap lies behind the surface; otherwise the answer is
// invalidColor, as for a point off the device.
Color Dc::getPixel(std::int32_t x, std::int32_t y) const {
    const Point p = toDevicePixel(x, y);
    const Bitmap* bitmap = surface_->bitmap();
    if (!bitmap || !clip().contains(p)) {
        return invalidColor;
    }
    return colorOf(bitmap->pixel(p.x, p.y));
}

// Fills run by run: a seed is widened to both sides as far as the area goes, the run is painted,
// and the rows above and below it are searched for new seeds. The seeds wait in a vector rather
// than in recursive calls, so a large area does not use up the call stack. Answers false when
// nothing was filled.
bool Dc::extFloodFill(std::int32_t x, std::int32_t y, Color color, FloodFillType type) {
    Bitmap* bitmap = surface_->bitmap();
    const Point start = toDevicePixel(x, y);
    const Rect area = clip();
    if (!bitmap || state_.brush.style == BrushStyle::Null || !area.contains(start)) {
        return false;
    }
    // The alpha byte is masked out here and in the comparison, so only the colour decides.
    const std::uint32_t key = pixelOf(color) & 0x00FFFFFFu;
    auto fillable = [&](std::uint32_t pixel) {
        // Surface fills the pixels that have the given colour; otherwise that colour is the border
        // at which the fill stops.
        return type == FloodFillType::Surface ? (pixel & 0x00FFFFFFu) == key : (pixel & 0x00FFFFFFu) != key;
    };
    if (!fillable(bitmap->pixel(start.x, start.y))) {
        return false;
    }
    // Filled pixels are marked, so that a brush of the area's own colour still ends.
    const auto areaWidth = static_cast<std::size_t>(area.width());
    std::vector<std::uint8_t> done(areaWidth * static_cast<std::size_t>(area.height()), 0);
    auto isDone = [&](std::int32_t px, std::int32_t py) {
        return done[static_cast<std::size_t>(py - area.top) * areaWidth + static_cast<std::size_t>(px - area.left)] !=
               0;
    };
    const std::uint32_t paint = pixelOf(state_.brush.color);
    std::vector<Point> seeds{start};
    while (!seeds.empty()) {
        const Point seed = seeds.back();
        seeds.pop_back();
        std::uint32_t* row = bitmap->row(seed.y);
        // An earlier run may have covered this seed while it waited.
        if (isDone(seed.x, seed.y) || !fillable(row[seed.x])) {
            continue;
        }
        std::int32_t left = seed.x;
        while (left > area.left && !isDone(left - 1, seed.y) && fillable(row[left - 1])) {
            --left;
        }
        std::int32_t right = seed.x;
        while (right + 1 < area.right && !isDone(right + 1, seed.y) && fillable(row[right + 1])) {
            ++right;
        }
        changed_ = unite(changed_, {left, seed.y, right + 1, seed.y + 1});
        for (std::int32_t px = left; px <= right; ++px) {
            row[px] = paint;
            done[static_cast<std::size_t>(seed.y - area.top) * areaWidth + static_cast<std::size_t>(px - area.left)] =
                1;
        }
        for (const std::int32_t ny : {seed.y - 1, seed.y + 1}) {
            if (ny < area.top || ny >= area.bottom) {
                continue;
            }
            const std::uint32_t* next = bitmap->row(ny);
            bool inRun = false;
            for (std::int32_t px = left; px <= right; ++px) {
                const bool open = !isDone(px, ny) && fillable(next[px]);
                // One seed is enough for each open stretch, since it is widened later. Under a run
                // from 2 to 9 with columns 2 to 4 and 7 to 9 open, columns 2 and 7 are pushed.
                if (open && !inRun) {
                    seeds.push_back(Point{px, ny});
                }
                inRun = open;
            }
        }
    }
    return true;
}

// --- lines ---------------------------------------------------------------------------------

void Dc::thinLines(const std::vector<Point>& points, bool closed) {
    const Pen& pen = state_.pen;
    const bool invert = state_.rop == Rop2::Not;
    const Rect area = clip();
    std::vector<bool> on;
    // Spreads the pattern over one flag per pixel: {3, 3} becomes three true and three false. A
    // solid pen leaves `on` empty, which the loop below takes as always drawn.
    for (std::size_t i = 0; const int length : stylePattern(pen)) {
        on.insert(on.end(), static_cast<std::size_t>(length), i++ % 2 == 0);
    }
    const bool opaqueGaps = state_.bkMode == BkMode::Opaque;
    const std::size_t count = points.size();
    if (count > 0) {
        // The box of the corners holds every pixel of the lines between them.
        const auto [left, right] = std::minmax_element(points.begin(), points.end(),
                                                       [](const Point& a, const Point& b) { return a.x < b.x; });
        const auto [top, bottom] = std::minmax_element(points.begin(), points.end(),
                                                       [](const Point& a, const Point& b) { return a.y < b.y; });
        // One past the last pixel, held at INT32_MAX so that adding 1 cannot overflow.
        const auto past = [](std::int32_t last) {
            return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{last} + 1, INT32_MAX));
        };
        touch({left->x, top->y, past(right->x), past(bottom->y)});
    }
    // For an empty list count - 1 wraps to a huge number, which the count >= 2 in the loop
    // condition keeps from being used. A closed figure has one segment more, from the last point
    // back to the first, which the modulo below supplies.
    const std::size_t segments = closed ? count : count - 1;
    // The style runs on along the joined segments, as the pen moves.
    std::int64_t travelled = 0;
    for (std::size_t i = 0; i < segments && count >= 2; ++i) {
        const Point a = points[i];
        const Point b = points[(i + 1) % count];
        // The place in the style moves on by one from pixel to pixel; it is worked out by a
        // division only where the clip skipped pixels, since a division cost more than the pixel.
        std::int64_t nextStep = -1;
        // The index into `on` for the coming pixel, wrapping to 0 at the end of the pattern.
        std::size_t place = 0;
        drawing::forEachLinePixel(a, b, area, [&](std::int32_t x, std::int32_t y, std::int64_t step) {
            bool drawn = true;
            if (!on.empty()) {
                if (step != nextStep) {
                    place = static_cast<std::size_t>((travelled + step) % static_cast<std::int64_t>(on.size()));
                }
                drawn = on[place];
                nextStep = step + 1;
                place = place + 1 == on.size() ? 0 : place + 1;
            }
            if (drawn) {
                plot(x, y, pen.color, invert);
            } else if (opaqueGaps) {
                // Under Rop2::Not plot ignores the colour, so opaque gaps are inverted just as the
                // dashes are.
                plot(x, y, state_.bkColor, invert);
            }
        });
        // The longer side gives the number of pixel steps in the segment. After one of 10 steps, a
        // {3, 3} pattern goes on at place 10 % 6 = 4, inside a gap.
        travelled += std::max(std::llabs(std::int64_t{b.x} - a.x), std::llabs(std::int64_t{b.y} - a.y));
    }
    surface_->endSpans();
}

namespace {

// The device pixels that stroking the current path would reach, a pixel more on each side for the
// rounding of pixel centres.
Rect strokeReach(cairo_t* cr) {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    return deviceReach(cr, x1, y1, x2, y2);
}

// Strokes the path that `path` adds, with the pen's colour and style, on a Cairo context, and
// answers the device pixels it may have changed.
Rect strokeWithPen(cairo_t* cr, const Pen& pen, double width, bool invert, BkMode bkMode, Color bkColor,
                   const std::function<void(cairo_t*)>& path) {
    cairo_new_path(cr);
    path(cr);
    // Width, join and cap are set before strokeReach measures the path, because the extents depend
    // on them.
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Screen pens wider than one pixel draw solid whatever their style; geometric pens keep it.
    const bool thin = width <= 1.0;
    std::vector<double> dashes;
    if (isStyled(pen) && (thin || pen.geometric)) {
        for (const int length : stylePattern(pen)) {
            // Geometric lengths count pen widths, so a Dash pen 4 pixels wide draws 12 pixels and
            // skips 4. A one-pixel screen pen takes its 18 and 6 as pixels.
            dashes.push_back(pen.geometric ? length * width : length);
        }
    }
    // Round caps are for wide solid lines only; on dashes they would reach into the gaps from both
    // ends.
    cairo_set_line_cap(cr, dashes.empty() && !thin ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    // Without dashes, which only leave pixels out.
    const Rect reach = strokeReach(cr);
    if (invert) {
        // The difference with white is 1 minus each colour channel, the same inversion that plot
        // makes with its XOR.
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Opaque gaps are inverted as well, so the whole line is.
        if (bkMode == BkMode::Transparent && !dashes.empty()) {
            cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
        }
        cairo_stroke(cr);
        return reach;
    }
    // The whole line goes down in the background colour first and the dashes are drawn over it.
    // The path must be preserved here, since cairo_stroke would clear it before the second stroke.
    if (!dashes.empty() && bkMode == BkMode::Opaque) {
        setSource(cr, bkColor);
        cairo_stroke_preserve(cr);
    }
    if (!dashes.empty()) {
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    }
    setSource(cr, pen.color);
    cairo_stroke(cr);
    return reach;
}

// The pixels of `area` that an inverting strokeWithPen would touch, one flag a pixel, row by row;
// empty when Cairo cannot make the mask. Drawn the same way, without antialiasing, it covers the
// same pixels.
std::vector<bool> strokeCoverage(const Rect& area, const Pen& pen, double width, BkMode bkMode, Color bkColor,
                                 const std::function<void(cairo_t*)>& path) {
    std::vector<bool> covered;
    if (area.isEmpty()) {
        return covered;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, area.width(), area.height());
    if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
        // Puts the top left corner of `area` on the first pixel of the mask, so the path can keep
        // its device coordinates.
        cairo_surface_set_device_offset(mask, -area.left, -area.top);
        cairo_t* cr = cairo_create(mask);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // The mask starts clear, and the difference operator leaves alpha wherever the stroke
        // goes, so any byte other than 0 means a covered pixel. Inverting is switched on so that
        // the gaps come out as they do in the real stroke.
        strokeWithPen(cr, pen, width, true, bkMode, bkColor, path);
        cairo_destroy(cr);
        // Finishes any pending drawing before the bytes are read directly.
        cairo_surface_flush(mask);
        const unsigned char* data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        covered.resize(static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height()));
        for (std::int32_t y = 0; y < area.height(); ++y) {
            for (std::int32_t x = 0; x < area.width(); ++x) {
                // Rows of the mask are `stride` bytes apart, which may be more than the width,
                // while the flags are packed without gaps.
                covered[static_cast<std::size_t>(y) * area.width() + x] = data[y * stride + x] != 0;
            }
        }
    }
    cairo_surface_destroy(mask);
    return covered;
}

} // namespace

void Dc::wideLines(const std::vector<PointF>& points, bool closed, bool deviceCentres) {
    if (points.size() < 2) {
        return;
    }
    // Whole device positions name the corner of a pixel, so half a pixel is added to run through
    // its centre. Points that are exact positions already come with deviceCentres false.
    const double shift = deviceCentres ? 0.5 : 0.0;
    const double width = devicePenWidth();
    cairo_t* cr = surface_->beginCairo();
    const auto stroke = [&](const std::function<void(cairo_t*)>& path) {
        touch(strokeWithPen(cr, state_.pen, width, state_.rop == Rop2::Not, state_.bkMode, state_.bkColor, path));
    };
    if (!farOut(points)) {
        stroke([&](cairo_t* c) {
            cairo_move_to(c, points[0].x + shift, points[0].y + shift);
            for (std::size_t i = 1; i < points.size(); ++i) {
                cairo_line_to(c, points[i].x + shift, points[i].y + shift);
            }
            if (closed) {
                cairo_close_path(c);
            }
        });
    } else {
        // Cairo's fixed-point coordinates do not reach that far: each segment is cut to the
        // device first, giving up the joins of segments that leave it.
        const Rect area = clip();
        // A stroke reaches half its width to each side, so an end cut this far outside the device
        // does not show its cap.
        const double margin = width + 2.0;
        const std::size_t segments = closed ? points.size() : points.size() - 1;
        // A closed outline also gets the segment from its last point back to its first, through
        // the modulo below.
        for (std::size_t i = 0; i < segments; ++i) {
            PointF a{points[i].x + shift, points[i].y + shift};
            PointF b{points[(i + 1) % points.size()].x + shift, points[(i + 1) % points.size()].y + shift};
            if (clipSegment(a, b, area.left - margin, area.top - margin, area.right + margin, area.bottom + margin)) {
                stroke([&](cairo_t* c) {
                    cairo_move_to(c, a.x, a.y);
                    cairo_line_to(c, b.x, b.y);
                });
            }
        }
    }
    surface_->endCairo();
}

Point Dc::moveTo(std::int32_t x, std::int32_t y) {
    return std::exchange(state_.position, Point{x, y});
}

// The position moves even when a Null pen makes polyline draw nothing, so a chain of calls goes on
// from the right place.
void Dc::lineTo(std::int32_t x, std::int32_t y) {
    const Point from = state_.position;
    state_.position = Point{x, y};
    polyline(std::array<Point, 2>{from, Point{x, y}});
    state_.position = Point{x, y};
}

// Both ways start from points rounded to pixels, so a line keeps its place when the pen grows
// wider. The current position is neither read nor changed.
void Dc::polyline(std::span<const Point> points) {
    if (points.size() < 2 || state_.pen.style == PenStyle::Null) {
        return;
    }
    if (devicePenWidth() <= 1) {
        std::vector<Point> device;
        device.reserve(points.size());
        for (const Point& p : points) {
            device.push_back(toDevicePixel(p.x, p.y));
        }
        thinLines(device, false);
        return;
    }
    std::vector<PointF> device;
    device.reserve(points.size());
    for (const Point& p : points) {
        const Point d = toDevicePixel(p.x, p.y);
        device.push_back(PointF{static_cast<double>(d.x), static_cast<double>(d.y)});
    }
    wideLines(device, false, true);
}

// --- shapes ----------------------------------------------------------------------------------

void Dc::fillArea(const std::vector<PointF>& outline) {
    const bool invert = state_.rop == Rop2::Not;
    // Rows come with their first and last pixel, as span takes them.
    drawing::fillPolygon(outline, clip(), [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        span(y, x0, x1, state_.brush.color, invert);
    });
    surface_->endSpans();
}

// Takes exact device positions, as turned mappings produce them. The fill goes first, so that the
// outline lies over its edge. An arc passes `closed` and `filled` as false and gets its line
// alone.
void Dc::drawPolygonShape(const std::vector<PointF>& outline, bool closed, bool filled) {
    if (outline.size() < 2) {
        return;
    }
    if (filled && closed && state_.brush.style != BrushStyle::Null) {
        fillArea(outline);
    }
    if (state_.pen.style == PenStyle::Null) {
        return;
    }
    if (devicePenWidth() <= 1) {
        std::vector<Point> pixels;
        pixels.reserve(outline.size());
        for (const PointF& p : outline) {
            pixels.push_back(Point{roundToPixel(p.x), roundToPixel(p.y)});
        }
        thinLines(pixels, closed);
    } else {
        wideLines(outline, closed, false);
    }
}

// Rounds the vertices to pixels first, so that the fill and the outline start from the same
// places. Two points are enough for an outline.
void Dc::polygon(std::span<const Point> points) {
    if (points.size() < 2) {
        return;
    }
    std::vector<PointF> device;
    device.reserve(points.size());
    for (const Point& p : points) {
        const Point d = toDevicePixel(p.x, p.y);
        device.push_back(PointF{static_cast<double>(d.x), static_cast<double>(d.y)});
    }
    if (state_.brush.style != BrushStyle::Null) {
        // The vertices name pixels, which the outline runs through; the fill meets it there.
        std::vector<PointF> centres = device;
        for (PointF& p : centres) {
            p.x += 0.5;
            p.y += 0.5;
        }
        fillArea(centres);
    }
    if (state_.pen.style == PenStyle::Null) {
        return;
    }
    if (devicePenWidth() <= 1) {
        std::vector<Point> pixels;
        pixels.reserve(device.size());
        for (const PointF& p : device) {
            // The casts lose nothing, since these values were whole pixels before.
            pixels.push_back(Point{static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)});
        }
        thinLines(pixels, true);
    } else {
        wideLines(device, true, true);
    }
}

// Draws a rectangle, rounded rectangle or ellipse in a box of device pixels that excludes its
// right and bottom edges. A plain one-pixel outline is produced row by row together with the fill,
// a styled one-pixel rectangle goes to thinLines, and other outlines are stroked over the filled
// rows. The corner sizes are the full width and height of the corner ellipse; they play no part
// when `ellipse` is set.
void Dc::drawBoxShape(Rect box, std::int64_t cornerWidth, std::int64_t cornerHeight, bool ellipse) {
    const Pen& pen = state_.pen;
    const bool penNull = pen.style == PenStyle::Null;
    const bool brushOn = state_.brush.style != BrushStyle::Null;
    const bool invert = state_.rop == Rop2::Not;
    // Without a pen the shape is the area inside where the outline would have been drawn, which
    // ends one pixel earlier on the right and at the bottom.
    if (penNull) {
        // A box from 10 to 20 then covers the pixels 10 to 18 instead of 10 to 19. A box one pixel
        // wide or high disappears through the test below.
        --box.right;
        --box.bottom;
    }
    // Device boxes reach from -2^30 to 2^30, whose width does not fit 32 bits.
    const std::int64_t width = std::int64_t{box.right} - box.left;
    const std::int64_t height = std::int64_t{box.bottom} - box.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    // Corners as large as the box already meet in the middle of its sides, so larger ones are cut
    // to that size.
    cornerWidth = std::min(cornerWidth, width);
    cornerHeight = std::min(cornerHeight, height);
    const bool rounded = !ellipse && cornerWidth > 0 && cornerHeight > 0;
    // For a row counted from the top of the box, answers its first and last column counted from
    // the left edge; without curves that is the full width.
    const auto rows = [&](std::int64_t row) {
        if (ellipse) {
            return drawing::ellipseRow(width, height, row);
        }
        if (rounded) {
            return drawing::roundRectRow(width, height, cornerWidth, cornerHeight, row);
        }
        return RowSpan{0, width - 1};
    };
    const Rect area = clip();
    const auto fill = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        span(y, x0, x1, state_.brush.color, invert);
    };
    const auto outline = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) { span(y, x0, x1, pen.color, invert); };
    const auto nothing = [](std::int32_t, std::int32_t, std::int32_t) {};
    const std::int32_t penWidth = penNull ? 0 : devicePenWidth();

    if (!penNull && penWidth <= 1 && !isStyled(pen)) {
        if (brushOn) {
            drawing::forEachShapeRow(box.left, box.top, height, area, rows, fill, outline);
        } else {
            // The rows are the same without a brush, but the inside is handed to a function that
            // draws nothing.
            drawing::forEachShapeRow(box.left, box.top, height, area, rows, nothing, outline);
        }
        surface_->endSpans();
        return;
    }
    if (brushOn) {
        drawing::forEachFilledRow(box.left, box.top, height, area, rows, fill);
        surface_->endSpans();
    }
    if (penNull) {
        return;
    }
    if (!ellipse && !rounded && penWidth <= 1) {
        // The corner pixels are at right - 1 and bottom - 1, as the box excludes its right and
        // bottom edges.
        thinLines({Point{box.left, box.top}, Point{box.right - 1, box.top}, Point{box.right - 1, box.bottom - 1},
                   Point{box.left, box.bottom - 1}},
                  true);
        return;
    }
    // The stroke runs along the centres of the pixels that a one-pixel outline would cover.
    const double left = box.left + 0.5;
    const double top = box.top + 0.5;
    // The distance between the outermost pixel centres: ten pixels have centres from 0.5 to 9.5,
    // which is 9.
    const double w = static_cast<double>(width - 1);
    const double h = static_cast<double>(height - 1);
    // Used only for rounded boxes, where the corner sizes are at least 1 and the radii therefore
    // not negative.
    const double rx = std::min(static_cast<double>(cornerWidth - 1) / 2, w / 2);
    const double ry = std::min(static_cast<double>(cornerHeight - 1) / 2, h / 2);
    const double quarter = twoPi / 4;
    if (farOut({PointF{left, top}, PointF{left + w, top + h}})) {
        std::vector<PointF> outline;
        if (ellipse) {
            appendArcPoints(outline, left + w / 2, top + h / 2, w / 2, h / 2, 0, twoPi, false);
        } else if (rounded) {
            // The quarters run clockwise from the top right corner. The straight sides arise where
            // wideLines connects the end of one quarter with the start of the next.
            appendArcPoints(outline, left + w - rx, top + ry, rx, ry, -quarter, 0, false);
            appendArcPoints(outline, left + w - rx, top + h - ry, rx, ry, 0, quarter, false);
            appendArcPoints(outline, left + rx, top + h - ry, rx, ry, quarter, 2 * quarter, false);
            appendArcPoints(outline, left + rx, top + ry, rx, ry, 2 * quarter, 3 * quarter, false);
        } else {
            outline = {PointF{left, top}, PointF{left + w, top}, PointF{left + w, top + h}, PointF{left, top + h}};
        }
        wideLines(outline, true, false);
        return;
    }
    cairo_t* cr = surface_->beginCairo();
    touch(strokeWithPen(cr, pen, penWidth, invert, state_.bkMode, state_.bkColor, [&](cairo_t* c) {
        if (ellipse) {
            ellipseArc(c, left + w / 2, top + h / 2, w / 2, h / 2, 0, twoPi, false);
            cairo_close_path(c);
        } else if (rounded) {
            // Each arc call first adds a line from the current point to the start of the arc,
            // which draws the straight sides; closing the path adds the last one.
            ellipseArc(c, left + w - rx, top + ry, rx, ry, -quarter, 0, false);
            ellipseArc(c, left + w - rx, top + h - ry, rx, ry, 0, quarter, false);
            ellipseArc(c, left + rx, top + h - ry, rx, ry, quarter, 2 * quarter, false);
            ellipseArc(c, left + rx, top + ry, rx, ry, 2 * quarter, 3 * quarter, false);
            cairo_close_path(c);
        } else {
            cairo_rectangle(c, left, top, w, h);
        }
    }));
    surface_->endCairo();
}

// While the axes stay parallel to the device, the box remains a box and is drawn pixel by pixel or
// along pixel centres. Under a turned mapping its four corners are mapped one by one and drawn as
// a polygon.
void Dc::rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (transform().axisAligned()) {
        drawBoxShape(deviceBox(left, top, right, bottom), 0, 0, false);
        return;
    }
    drawPolygonShape({toDevice(left, top), toDevice(right, top), toDevice(right, bottom), toDevice(left, bottom)}, true,
                     true);
}

void Dc::ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (transform().axisAligned()) {
        drawBoxShape(deviceBox(left, top, right, bottom), 0, 0, true);
        return;
    }
    // The four zeros stand where the start and end points go; with `whole` set they are not read.
    drawPolygonShape(ellipsePoints(left, top, right, bottom, 0, 0, 0, 0, true), true, true);
}

void Dc::roundRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                   std::int32_t cornerWidth, std::int32_t cornerHeight) {
    const Transform t = transform();
    if (t.axisAligned()) {
        // Corner sizes are scaled as lengths, without offset or sign: 8 at a scale of -1.5 gives
        // 12 pixels.
        drawBoxShape(deviceBox(left, top, right, bottom), std::llround(std::abs(cornerWidth * t.a)),
                     std::llround(std::abs(cornerHeight * t.d)), false);
        return;
    }
    // Turned: the outline as a polygon of its four corner quarters, in logical units.
    const double x0 = std::min(left, right);
    const double x1 = std::max(left, right);
    const double y0 = std::min(top, bottom);
    const double y1 = std::max(top, bottom);
    // Half the corner size is its radius, and at most half the side, so that two corners never
    // overlap.
    const double rx = std::min(std::abs(static_cast<double>(cornerWidth)) / 2, (x1 - x0) / 2);
    const double ry = std::min(std::abs(static_cast<double>(cornerHeight)) / 2, (y1 - y0) / 2);
    const std::array<PointF, 4> centres = {PointF{x1 - rx, y0 + ry}, PointF{x1 - rx, y1 - ry}, PointF{x0 + rx, y1 - ry},
                                           PointF{x0 + rx, y0 + ry}};
    constexpr int stepsPerCorner = 16;
    std::vector<PointF> outline;
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= stepsPerCorner; ++i) {
            // Corner 0 starts at minus a quarter turn, towards the smaller y, and each corner goes
            // on a quarter further. The 4 times 17 points thus run round the outline in one
            // direction, in the same order as `centres`.
            const double angle = (corner - 1 + static_cast<double>(i) / stepsPerCorner) * twoPi / 4;
            outline.push_back(
                toDevice(centres[corner].x + rx * std::cos(angle), centres[corner].y + ry * std::sin(angle)));
        }
    }
    drawPolygonShape(outline, true, true);
}

// Follows the ellipse under any mapping, turned or skewed, by mapping its centre and the ends of
// two half-axes. The points run counter-clockwise on the screen from the start direction to the
// end direction, or all the way round when `whole` is set.
std::vector<PointF> Dc::ellipsePoints(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                      std::int32_t xStart, std::int32_t yStart, std::int32_t xEnd, std::int32_t yEnd,
                                      bool whole) const {
    // The ellipse in the box is the image of the unit circle: centre + u cos t + v sin t.
    const double mx = (static_cast<double>(left) + right) / 2;
    const double my = (static_cast<double>(top) + bottom) / 2;
    const PointF centre = toDevice(mx, my);
    const PointF ux = toDevice(mx + (static_cast<double>(right) - left) / 2, my);
    const PointF vy = toDevice(mx, my + (static_cast<double>(bottom) - top) / 2);
    const PointF u{ux.x - centre.x, ux.y - centre.y};
    const PointF v{vy.x - centre.x, vy.y - centre.y};
    const double determinant = u.x * v.y - u.y * v.x;
    // The ellipse is flattened to a line or a point. The empty list makes drawPolygonShape draw
    // nothing.
    if (std::abs(determinant) < 1e-12) {
        return {};
    }
    // Solves p = u cos t + v sin t for the two factors and takes the angle from them. The point
    // need not lie on the ellipse: its distance scales both factors alike and atan2 ignores that.
    const auto parameterOf = [&](std::int32_t x, std::int32_t y) {
        const PointF p = toDevice(x, y);
        const double px = p.x - centre.x;
        const double py = p.y - centre.y;
        return std::atan2((u.x * py - u.y * px) / determinant, (px * v.y - py * v.x) / determinant);
    };
    // Growing t turns counter-clockwise on the screen (y down) when v lies clockwise of u there.
    const double direction = determinant < 0 ? 1.0 : -1.0;
    // With u = (10, 0) and v = (0, 5) the determinant is 50 and `direction` is -1: t falls, and
    // the points go from the right over the top, counter-clockwise on the screen.
    double from = 0.0;
    double sweep = twoPi;
    if (!whole) {
        from = parameterOf(xStart, yStart);
        // The two angles differ by less than two full turns, so adding two turns makes the value
        // positive before fmod brings it below one. From 0 to minus a quarter turn with direction
        // -1 gives a sweep of a quarter.
        sweep = std::fmod(direction * (parameterOf(xEnd, yEnd) - from) + 2 * twoPi, twoPi);
        // Start and end in the same direction mean the whole ellipse and not an empty arc.
        if (sweep < 1e-9) {
            sweep = twoPi;
        }
    }
    const double radius = std::sqrt((u.x * u.x + u.y * u.y + v.x * v.x + v.y * v.y) / 2);
    // Sets about one point for every two pixels of outline: a radius of 50 and a full turn give
    // 157.08, so 158 steps. The limits keep tiny ellipses round and huge ones affordable.
    const int steps = std::clamp(static_cast<int>(std::ceil(radius * sweep / 2)), 8, 2000);
    std::vector<PointF> points;
    points.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double t = from + direction * sweep * i / steps;
        points.push_back(
            PointF{centre.x + u.x * std::cos(t) + v.x * std::sin(t), centre.y + u.y * std::cos(t) + v.y * std::sin(t)});
    }
    // After a full turn the last point repeats the first and is dropped. The exact comparison
    // works because a whole ellipse is given twoPi itself, while fmod stays below it.
    if (sweep == twoPi) {
        points.pop_back();
    }
    return points;
}

// An arc is the outline alone: no radial lines, and the brush is not used.
void Dc::arc(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t xStart,
             std::int32_t yStart, std::int32_t xEnd, std::int32_t yEnd) {
    drawArcShape(left, top, right, bottom, xStart, yStart, xEnd, yEnd, false);
}

void Dc::pie(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t xStart,
             std::int32_t yStart, std::int32_t xEnd, std::int32_t yEnd) {
    drawArcShape(left, top, right, bottom, xStart, yStart, xEnd, yEnd, true);
}

// Draws the part of the ellipse that runs counter-clockwise from the start direction to the end
// direction. Filled rows and plain one-pixel outlines are made for the whole ellipse and cut down
// to the sector pixel by pixel; wide and styled outlines are stroked as a path. For a pie, the
// work lies in keeping radial lines, ring and fill apart, so that inverting does not turn a pixel
// back.
void Dc::drawArcShape(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t xStart,
                      std::int32_t yStart, std::int32_t xEnd, std::int32_t yEnd, bool pie) {
    const Pen& pen = state_.pen;
    const bool penNull = pen.style == PenStyle::Null;
    const bool brushOn = pie && state_.brush.style != BrushStyle::Null;
    if (!pie && penNull) {
        return;
    }
    if (!transform().axisAligned()) {
        std::vector<PointF> outline = ellipsePoints(left, top, right, bottom, xStart, yStart, xEnd, yEnd, false);
        if (pie) {
            // With the centre as the last point, the two sides that meet there are the radial
            // lines.
            outline.push_back(
                toDevice((static_cast<double>(left) + right) / 2, (static_cast<double>(top) + bottom) / 2));
        }
        drawPolygonShape(outline, pie, pie);
        return;
    }

    Rect box = deviceBox(left, top, right, bottom);
    // As in drawBoxShape, a shape without an outline ends one pixel earlier at the right and the
    // bottom.
    if (penNull) {
        --box.right;
        --box.bottom;
    }
    // Device boxes reach from -2^30 to 2^30, whose width does not fit 32 bits.
    const std::int64_t width = std::int64_t{box.right} - box.left;
    const std::int64_t height = std::int64_t{box.bottom} - box.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    const bool invert = state_.rop == Rop2::Not;
    const double cx = box.left + width / 2.0;
    const double cy = box.top + height / 2.0;
    // Directions from the centre to the pixels, y pointing up as the eye sees the screen.
    const auto direction = [&](Point p) {
        // Half a pixel leads to the centre of the pixel. A point exactly in the middle has no
        // direction and is taken as pointing right, so that rimPoint has a length to divide by.
        const double dx = p.x + 0.5 - cx;
        const double dy = cy - (p.y + 0.5);
        return (dx == 0.0 && dy == 0.0) ? PointF{1.0, 0.0} : PointF{dx, dy};
    };
    const PointF s = direction(toDevicePixel(xStart, yStart));
    const PointF e = direction(toDevicePixel(xEnd, yEnd));
    const auto cross = [](PointF a, PointF b) { return a.x * b.y - a.y * b.x; };
    // Positive when the end lies less than half a turn counter-clockwise from the start, negative
    // when it lies more. Zero leaves two cases: the same direction, which means the whole ellipse,
    // and opposite directions, which mean half of it.
    const double turn = cross(s, e);
    const bool whole = turn == 0.0 && s.x * e.x + s.y * e.y > 0.0;
    const auto inSector = [&](std::int32_t x, std::int32_t y) {
        if (whole) {
            return true;
        }
        const PointF p{x + 0.5 - cx, cy - (y + 0.5)};
        // Under half a turn, the sector is what lies both counter-clockwise of s and clockwise of
        // e. For s = (1, 0) and e = (0, 1), the point (1, 1) gives 1 and 1 and is inside.
        if (turn > 0.0) {
            return cross(s, p) >= 0.0 && cross(p, e) >= 0.0;
        }
        // Over half a turn, the test is for the smaller piece left out, from e to s. With s = (0,
        // 1) and e = (1, 0), the point (1, 1) gives 1 and 1 and is outside. Points on the two
        // edges count as inside.
        if (turn < 0.0) {
            return !(cross(e, p) > 0.0 && cross(p, s) > 0.0);
        }
        // Exactly half a turn: the side of the line through s that lies counter-clockwise of it.
        return cross(s, p) >= 0.0;
    };
    // The pixels of a pie's radial lines, sorted by row: the rows leave them out, and they are
    // drawn once afterwards. Both lines start at the centre and may run over the fill and the
    // ring, and an inverting pen would turn a pixel drawn twice back.
    std::vector<Point> radii;
    // The binary search needs `radii` in this order, so it is sorted before the rows are drawn. On
    // the ways that leave it empty, onRadius answers false.
    const auto byRow = [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
    const auto onRadius = [&](std::int32_t x, std::int32_t y) {
        return std::binary_search(radii.begin(), radii.end(), Point{x, y}, byRow);
    };
    // The pixels of a wide or styled outline, when the fill must leave them to the stroke.
    std::vector<bool> stroked;
    const Rect area = clip();
    // `stroked` is either empty or has one flag for each pixel of `area`, so x and y must lie
    // inside the area.
    const auto inStroke = [&](std::int32_t x, std::int32_t y) {
        return !stroked.empty() &&
               stroked[static_cast<std::size_t>(y - area.top) * static_cast<std::size_t>(area.width()) +
                       static_cast<std::size_t>(x - area.left)];
    };
    const auto sectorRuns = [&](Color color) {
        // `color` is copied, because the function that is returned runs after sectorRuns and its
        // parameter are gone. The other names are taken by reference and last as long as this call
        // of drawArcShape.
        return [&, color](std::int32_t y, std::int32_t x0, std::int32_t x1) {
            // -1 means that no run is open, which works because columns on the device are not
            // negative. One row may give several runs, since a sector or a radial line can split
            // it.
            std::int32_t runStart = -1;
            for (std::int32_t x = x0; x <= x1; ++x) {
                if (inSector(x, y) && !onRadius(x, y) && !inStroke(x, y)) {
                    if (runStart < 0) {
                        runStart = x;
                    }
                } else if (runStart >= 0) {
                    span(y, runStart, x - 1, color, invert);
                    runStart = -1;
                }
            }
            // A run that reaches the end of the row has met no pixel to close it.
            if (runStart >= 0) {
                span(y, runStart, x1, color, invert);
            }
        };
    };
    const auto rows = [&](std::int64_t row) { return drawing::ellipseRow(width, height, row); };
    const auto nothing = [](std::int32_t, std::int32_t, std::int32_t) {};
    const std::int32_t penWidth = penNull ? 0 : devicePenWidth();
    // Radii to the centres of the outermost pixels. They are 0 for a box one pixel wide or high,
    // hence the lower limit of 0.5 wherever something is divided by them.
    const double rx = (width - 1) / 2.0;
    const double ry = (height - 1) / 2.0;
    // Where a ray leaves the ellipse through its outline pixels.
    const auto rimPoint = [&](PointF d) {
        // Scales d until it meets the ellipse equation. With radii of 10 and 5, d = (0, 2) gives 1
        // / (2 / 5) = 2.5 and so a point 5 above the centre.
        const double scale = 1.0 / std::sqrt((d.x / std::max(rx, 0.5)) * (d.x / std::max(rx, 0.5)) +
                                             (d.y / std::max(ry, 0.5)) * (d.y / std::max(ry, 0.5)));
        return PointF{cx + d.x * scale, cy - d.y * scale};
    };

    if (!penNull && penWidth <= 1 && !isStyled(pen)) {
        // A whole ellipse has no radial lines, even as a pie.
        if (pie && !whole) {
            const Point middle{static_cast<std::int32_t>(std::floor(cx)), static_cast<std::int32_t>(std::floor(cy))};
            for (const PointF& d : {s, e}) {
                const PointF rim = rimPoint(d);
                const Point end{static_cast<std::int32_t>(std::floor(rim.x)),
                                static_cast<std::int32_t>(std::floor(rim.y))};
                drawing::forEachLinePixel(middle, end, area, [&](std::int32_t x, std::int32_t y, std::int64_t) {
                    radii.push_back({x, y});
                });
            }
            std::sort(radii.begin(), radii.end(), byRow);
            // Both lines share pixels near the centre. Each is kept once, so that an inverting pen
            // does not turn it back.
            radii.erase(std::unique(radii.begin(), radii.end()), radii.end());
        }
        const auto ring = sectorRuns(pen.color);
        if (brushOn) {
            drawing::forEachShapeRow(box.left, box.top, height, area, rows, sectorRuns(state_.brush.color), ring);
        } else {
            drawing::forEachShapeRow(box.left, box.top, height, area, rows, nothing, ring);
        }
        surface_->endSpans();
        // The ring and the fill have left these pixels out, so this is the one time they are
        // drawn.
        for (const Point& p : radii) {
            touch({p.x, p.y, p.x + 1, p.y + 1});
            plot(p.x, p.y, pen.color, invert);
        }
        surface_->endSpans();
        return;
    }
    // Cairo's angles are those of the unit circle that its scaling stretches onto the ellipse.
    const auto parameter = [&](PointF d) { return std::atan2(-d.y / std::max(ry, 0.5), d.x / std::max(rx, 0.5)); };
    // Directions have y pointing up while Cairo's angles grow clockwise, so a start straight up
    // becomes minus a quarter turn.
    const double from = parameter(s);
    // Equal angles would give an empty arc, so the whole ellipse ends a full turn further on.
    const double to = whole ? from - twoPi : parameter(e);
    const bool far = farOut({PointF{static_cast<double>(box.left), static_cast<double>(box.top)},
                             PointF{static_cast<double>(box.right), static_cast<double>(box.bottom)}});
    const auto outlinePath = [&](cairo_t* c) {
        if (pie && !whole) {
            // Starting at the centre makes the arc call add the first radial line, and closing the
            // path adds the second.
            cairo_move_to(c, cx, cy);
        }
        ellipseArc(c, cx, cy, rx, ry, from, to, true);
        if (pie && !whole) {
            cairo_close_path(c);
        }
    };
    // Under an inverting pen the fill and the stroke overlap, and a pixel inverted twice would turn
    // back: the fill leaves out what the stroke covers.
    if (brushOn && invert && !penNull && !far) {
        // Has to come before the fill, whose rows ask inStroke for each pixel. The mask uses the
        // same path and pen as the stroke below. For far shapes it is not made, since their path
        // goes beyond Cairo's coordinates.
        stroked = strokeCoverage(area, pen, penWidth, state_.bkMode, state_.bkColor, outlinePath);
    }
    if (brushOn) {
        drawing::forEachFilledRow(box.left, box.top, height, area, rows, sectorRuns(state_.brush.color));
        surface_->endSpans();
    }
    if (penNull) {
        return;
    }
    if (far) {
        std::vector<PointF> outline;
        if (pie && !whole) {
            // With the centre first, closing the outline draws the second radial line back to it.
            outline.push_back(PointF{cx, cy});
        }
        appendArcPoints(outline, cx, cy, rx, ry, from, to, true);
        wideLines(outline, pie && !whole, false);
        return;
    }
    cairo_t* cr = surface_->beginCairo();
    touch(strokeWithPen(cr, pen, penWidth, invert, state_.bkMode, state_.bkColor, outlinePath));
    surface_->endCairo();
}

// Uses the brush it is given and not the selected one, draws no outline and paints plainly even
// under Rop2::Not. Unlike the shapes above, it keeps its full size, as no pen is involved.
void Dc::fillRect(const Rect& rect, const Brush& brush) {
    if (brush.style == BrushStyle::Null) {
        return;
    }
    if (!transform().axisAligned()) {
        const std::vector<PointF> corners = {toDevice(rect.left, rect.top), toDevice(rect.right, rect.top),
                                             toDevice(rect.right, rect.bottom), toDevice(rect.left, rect.bottom)};
        drawing::fillPolygon(corners, clip(), [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
            span(y, x0, x1, brush.color, false);
        });
        surface_->endSpans();
        return;
    }
    const Rect box = deviceBox(rect.left, rect.top, rect.right, rect.bottom);
    const Rect area = clip();
    // The part of the box on the device. A box that lies wholly outside gives crossed edges, which
    // the test below turns away before anything is marked as changed.
    const Rect visible{std::max(box.left, area.left), std::max(box.top, area.top), std::min(box.right, area.right),
                       std::min(box.bottom, area.bottom)};
    if (!visible.isEmpty()) {
        touch(visible);
        surface_->fillBox(visible, brush.color);
        surface_->endSpans();
    }
}

} // namespace platform
