#pragma once

// What a device context draws on: a bitmap in memory, or a Cairo context (a window being painted,
// a PDF page). Pixel spans go straight into a bitmap's memory and become small filled boxes on a
// Cairo context, so both show the same pixels.

#include "platform/DcTypes.h"

#include <cstdint>
#include <memory>

typedef struct _cairo cairo_t;

namespace platform {
class Bitmap;
}

namespace platform::drawing {

class Surface {
public:
    static std::unique_ptr<Surface> forBitmap(Bitmap& bitmap);
    // `cr` is borrowed; its matrix at this call maps one unit to one device pixel, and its state is
    // put back when the surface goes.
    static std::unique_ptr<Surface> forCairo(cairo_t* cr, std::int32_t width, std::int32_t height);

    virtual ~Surface() = default;

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    // The part of the device that drawing can reach.
    virtual Rect bounds() const = 0;
    // Pixel access, when the surface is a bitmap. Thin lines ask for it at every pixel.
    Bitmap* bitmap() const { return bitmap_; }

    // Columns x0 to x1 of row y, already clipped to bounds(). `invert` inverts the pixels instead.
    virtual void fillSpan(std::int32_t y, std::int32_t x0, std::int32_t x1, Color color, bool invert) = 0;
    // The rows of the box, already clipped to bounds(), as spans of `color`.
    virtual void fillBox(const Rect& box, Color color);
    // Ends a run of spans, so that what follows sees them.
    virtual void endSpans() {}

    // A Cairo context whose matrix maps one unit to one device pixel, with antialiasing off and
    // clipped to bounds(). Pixel writes must wait for endCairo().
    virtual cairo_t* beginCairo() = 0;
    virtual void endCairo() = 0;

protected:
    Surface(std::int32_t width, std::int32_t height, Bitmap* bitmap)
        : width_(width), height_(height), bitmap_(bitmap) {}

private:
    std::int32_t width_;
    std::int32_t height_;
    Bitmap* bitmap_;
};

// The device pixels that a box of the context's user space, (x1, y1) to (x2, y2), can reach when
// Cairo fills or strokes it without antialiasing: the device box around its four corners, a pixel
// more on each side for the rounding of pixel centres.
Rect deviceReach(cairo_t* cr, double x1, double y1, double x2, double y2);

} // namespace platform::drawing
