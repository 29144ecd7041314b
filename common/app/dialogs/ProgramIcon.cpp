/*
 * Paints the icon pixel by pixel, giving each pixel one of three colours with no blending at the
 * edges. The pixel's centre is tested first against the rounded tile and then against the two
 * strokes of the mark. All lengths grow with the size asked, so the proportions stay the same.
 */
#include "common/app/dialogs/ProgramIcon.h"

#include <algorithm>
#include <cmath>

namespace {

// Alpha is in the top byte, followed by red, green and blue.
constexpr std::uint32_t tile = 0xFF1F4E8CU;
constexpr std::uint32_t mark = 0xFFFFFFFFU;
constexpr std::uint32_t clear = 0x00000000U;

// Distance of (x, y) from the segment (ax, ay)-(bx, by).
double distanceToSegment(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    // Where the nearest point of the line falls outside the segment, the clamp takes the nearer
    // end, which rounds the stroke's ends. The two ends must differ, or this divides by zero.
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

} // namespace

platform::Bitmap programIcon(int size) {
    platform::BitmapResult made = platform::Bitmap::create(size, size);
    if (!made.ok()) {
        return {};
    }
    platform::Bitmap& icon = made.bitmap;
    // Drawn on a grid of 32 and scaled to the size asked.
    const double unit = size / 32.0;
    // For size 64 the unit is 2, so the radius is 12 and the stroke reaches 4.4 pixels to either
    // side of its line.
    const double radius = 6 * unit;
    const double stroke = 2.2 * unit;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            // The tile's rounded corners: outside the corner circles is clear.
            const double cx = std::clamp(px, radius, size - radius);
            const double cy = std::clamp(py, radius, size - radius);
            // At size 32 the centre of pixel (0, 0) is clamped to (6, 6), about 7.8 away and
            // beyond the radius of 6, so it is clear. Pixel (0, 16) is 5.5 away and belongs to the
            // tile.
            if (std::hypot(px - cx, py - cy) > radius) {
                icon.setPixel(x, y, clear);
                continue;
            }
            const bool onMark = distanceToSegment(px, py, 8 * unit, 8 * unit, 16 * unit, 25 * unit) <= stroke ||
                                distanceToSegment(px, py, 24 * unit, 8 * unit, 16 * unit, 25 * unit) <= stroke;
            icon.setPixel(x, y, onMark ? mark : tile);
        }
    }
    // The name is a reference into `made`, so without the move the bitmap would be copied.
    return std::move(icon);
}
