/*
 * Fills spans and boxes either straight in a bitmap's memory or through a Cairo context. The
 * bitmap kind writes pixels itself and sets up Cairo over the same memory on first need, so
 * beginCairo() and endCairo() keep both views of the pixels in step. The Cairo kind gathers spans
 * of one colour into a path, which is painted by endSpans(); a change of colour or mode,
 * beginCairo() and the destructor call it too.
 */
#include "platform/drawing/Surface.h"

#include "platform/Bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::drawing {

namespace {

void setSourceColor(cairo_t* cr, Color color) {
    cairo_set_source_rgb(cr, redOf(color) / 255.0, greenOf(color) / 255.0, blueOf(color) / 255.0);
}

// Eight pixels a step, which the compiler stores as whole vectors; a plain loop over the row
// stores one pixel a step.
void fillPixels(std::uint32_t* from, std::uint32_t* to, std::uint32_t pixel) {
    for (; to - from >= 8; from += 8) {
        for (int i = 0; i < 8; ++i) {
            from[i] = pixel;
        }
    }
    std::fill(from, to, pixel);
}

class BitmapSurface final : public Surface {
public:
    explicit BitmapSurface(Bitmap& bitmap) : Surface(bitmap.width(), bitmap.height(), &bitmap), bitmap_(bitmap) {}

    ~BitmapSurface() override {
        if (cr_) {
            cairo_destroy(cr_);
            cairo_surface_destroy(surface_);
        }
    }

    Rect bounds() const override { return {0, 0, width(), height()}; }

    void fillSpan(std::int32_t y, std::int32_t x0, std::int32_t x1, Color color, bool invert) override {
        std::uint32_t* row = bitmap_.row(y);
        if (invert) {
            for (std::int32_t x = x0; x <= x1; ++x) {
                row[x] ^= 0x00FFFFFFu;
            }
        } else {
            fillPixels(row + x0, row + x1 + 1, pixelOf(color));
        }
    }

    void fillBox(const Rect& box, Color color) override {
        // Cairo fills a large box several times faster than rows filled one by one, but costs more
        // to set up than a small box takes.
        constexpr std::int64_t fewestPixelsForCairo = 4096;
        // The product is taken in 64 bits so that it cannot overflow. A box of 64 by 63 goes by
        // spans, one of 64 by 64 to Cairo.
        if (std::int64_t{box.width()} * box.height() < fewestPixelsForCairo) {
            Surface::fillBox(box, color);
            return;
        }
        cairo_t* cr = beginCairo();
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        setSourceColor(cr, color);
        cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
        cairo_fill(cr);
        endCairo();
    }

    cairo_t* beginCairo() override {
        if (!cr_) {
            // No pixels are copied: Cairo works on the bitmap's own memory, which must outlive
            // this surface. The stride needs rows that follow each other without padding.
            surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap_.data()),
                                                           CAIRO_FORMAT_ARGB32, width(), height(), width() * 4);
            cr_ = cairo_create(surface_);
            // Set before the first cairo_save(), so the cairo_restore() in endCairo() never undoes
            // it.
            cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        }
        // The pixels may have changed behind Cairo's back since it last drew.
        cairo_surface_mark_dirty(surface_);
        cairo_save(cr_);
        return cr_;
    }

    void endCairo() override {
        cairo_restore(cr_);
        // Brings drawing that Cairo may still hold back into memory before fillSpan() touches the
        // pixels again.
        cairo_surface_flush(surface_);
    }

private:
    Bitmap& bitmap_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

class CairoSurface final : public Surface {
public:
    CairoSurface(cairo_t* cr, std::int32_t width, std::int32_t height) : Surface(width, height, nullptr), cr_(cr) {
        cairo_save(cr_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        // Rounds outward, then cuts to the device: a clip from 10.4 to 50.2 on a width of 40 gives
        // columns 10 up to 40.
        cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
        bounds_ = Rect{static_cast<std::int32_t>(std::max(0.0, std::floor(x1))),
                       static_cast<std::int32_t>(std::max(0.0, std::floor(y1))),
                       static_cast<std::int32_t>(std::min<double>(width, std::ceil(x2))),
                       static_cast<std::int32_t>(std::min<double>(height, std::ceil(y2)))};
    }

    ~CairoSurface() override {
        endSpans();
        cairo_restore(cr_);
    }

    Rect bounds() const override { return bounds_; }

    void fillSpan(std::int32_t y, std::int32_t x0, std::int32_t x1, Color color, bool invert) override {
        if (pending_ && (pendingColor_ != color || pendingInvert_ != invert)) {
            endSpans();
        }
        pending_ = true;
        pendingColor_ = color;
        pendingInvert_ = invert;
        cairo_rectangle(cr_, x0, y, x1 - x0 + 1, 1);
    }

    void endSpans() override {
        if (!pending_) {
            return;
        }
        pending_ = false;
        cairo_save(cr_);
        if (pendingInvert_) {
            // The difference from white complements each channel, 0x20 to 0xDF for example, as the
            // XOR does on a bitmap.
            cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
            cairo_set_source_rgb(cr_, 1, 1, 1);
        } else {
            setSourceColor(cr_, pendingColor_);
        }
        // Filling also clears the path, so the next run starts empty.
        cairo_fill(cr_);
        cairo_restore(cr_);
    }

    cairo_t* beginCairo() override {
        // Unpainted spans would otherwise stay in the path and mix with what the caller draws.
        endSpans();
        cairo_save(cr_);
        return cr_;
    }

    void endCairo() override { cairo_restore(cr_); }

private:
    cairo_t* cr_;
    Rect bounds_;
    bool pending_ = false;
    Color pendingColor_ = 0;
    bool pendingInvert_ = false;
};

} // namespace

void Surface::fillBox(const Rect& box, Color color) {
    for (std::int32_t y = box.top; y < box.bottom; ++y) {
        // Box edges are half open but spans are inclusive: left 2 and right 5 fill columns 2 to 4.
        fillSpan(y, box.left, box.right - 1, color, false);
    }
}

Rect deviceReach(cairo_t* cr, double x1, double y1, double x2, double y2) {
    // All four corners are needed, since under a turned matrix any of them can be outermost.
    double xs[] = {x1, x2, x1, x2};
    double ys[] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
    }
    // Far beyond any device, and still inside 32 bits once widened by the extra pixel.
    constexpr double reach = 1 << 30;
    // Clamped before the conversion, which is undefined for a double out of range. With an
    // identity matrix, (2.5, 3) to (7.2, 9) gives left 1, top 2, right 9, bottom 10.
    const auto pixel = [&](double value) { return static_cast<std::int32_t>(std::clamp(value, -reach, reach)); };
    return {pixel(std::floor(*std::min_element(xs, xs + 4))) - 1, pixel(std::floor(*std::min_element(ys, ys + 4))) - 1,
            pixel(std::ceil(*std::max_element(xs, xs + 4))) + 1, pixel(std::ceil(*std::max_element(ys, ys + 4))) + 1};
}

std::unique_ptr<Surface> Surface::forBitmap(Bitmap& bitmap) {
    return std::make_unique<BitmapSurface>(bitmap);
}

std::unique_ptr<Surface> Surface::forCairo(cairo_t* cr, std::int32_t width, std::int32_t height) {
    return std::make_unique<CairoSurface>(cr, width, height);
}

} // namespace platform::drawing
