// The bitmap calls of Dc: plain, stretched, colour-keyed and alpha-blended copies.

#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/drawing/Raster.h"
#include "platform/drawing/Surface.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

using drawing::PointF;

namespace {

// The pixels that an extent covers on one axis: forwards from the corner, or backwards with the
// corner included. Seen as a line, it starts at `corner` and runs `extent` (signed) along the axis.
struct Run {
    // Where the run begins, as a border between pixels and not a pixel index; pixel n lies between
    // borders n and n + 1.
    double corner = 0.0;
    double extent = 0.0;
    // The sign of the extent gives just the direction, so the number of pixels is its magnitude.
    std::int64_t count() const { return static_cast<std::int64_t>(std::abs(extent)); }
};

// Turns two mapped corner coordinates into a run. From 2 to 5 gives corner 2, extent 3: pixels 2,
// 3, 4. From 5 to 2 gives corner 6, extent -3: pixels 5, 4, 3, because the run starts at the far
// border of pixel 5. The subtraction is done in double so that corners far apart do not overflow.
Run runOf(std::int32_t from, std::int32_t to) {
    if (to >= from) {
        return Run{static_cast<double>(from), static_cast<double>(to) - from};
    }
    return Run{static_cast<double>(from) + 1.0, static_cast<double>(to) - from};
}

// The source pixel at fraction u (0 to 1) of a run.
std::int64_t pixelAt(const Run& run, double u) {
    // The nudge keeps centres that fall exactly on a pixel border on one side, whatever rounding
    // the division left.
    return static_cast<std::int64_t>(std::floor(run.corner + u * run.extent + 1e-9));
}

// Puts a premultiplied source pixel over a destination pixel, with rounding in integers. Both
// source colour and source alpha are scaled by the constant alpha. For example, 0x80800000 over
// opaque white at constant alpha 255 gives alpha 128; red becomes 128 + 127 = 255, green 0 + 127 =
// 127.
std::uint32_t blendOver(std::uint32_t source, std::uint32_t destination, std::uint32_t constantAlpha) {
    const std::uint32_t alpha = ((source >> 24) * constantAlpha + 127) / 255;
    std::uint32_t out = 0;
    // The alpha byte (shift 24) goes through the same formula as the colours, so an opaque
    // destination stays opaque.
    for (int shift = 0; shift <= 24; shift += 8) {
        const std::uint32_t s = (((source >> shift) & 0xFF) * constantAlpha + 127) / 255;
        const std::uint32_t d = (((destination >> shift) & 0xFF) * (255 - alpha) + 127) / 255;
        // The cap matters when a source colour exceeds its own alpha: without it the sum would
        // carry into the next channel.
        out |= std::min<std::uint32_t>(255, s + d) << shift;
    }
    return out;
}

} // namespace

bool Dc::bitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Dc& source, std::int32_t sx,
                std::int32_t sy) {
    // The source extent is w by h in the source's logical units, so the copy still scales when the
    // two contexts map units to pixels differently.
    return blit(x, y, w, h, source, sx, sy, w, h, BlitMode::Copy, 0, 255);
}

bool Dc::stretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Dc& source, std::int32_t sx,
                    std::int32_t sy, std::int32_t sw, std::int32_t sh) {
    return blit(x, y, w, h, source, sx, sy, sw, sh, BlitMode::Copy, 0, 255);
}

bool Dc::transparentBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Dc& source, std::int32_t sx,
                        std::int32_t sy, std::int32_t sw, std::int32_t sh, Color transparent) {
    return blit(x, y, w, h, source, sx, sy, sw, sh, BlitMode::ColorKey, transparent, 255);
}

bool Dc::alphaBlend(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Dc& source, std::int32_t sx,
                    std::int32_t sy, std::int32_t sw, std::int32_t sh, std::uint8_t constantAlpha) {
    return blit(x, y, w, h, source, sx, sy, sw, sh, BlitMode::Alpha, 0, constantAlpha);
}

bool Dc::blit(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Dc& source, std::int32_t sx,
              std::int32_t sy, std::int32_t sw, std::int32_t sh, BlitMode mode, Color key, std::uint8_t alpha) {
    // A source without a bitmap cannot be read, and an empty extent covers nothing; both are
    // turned down before the changed box is touched.
    Bitmap* sourceBitmap = source.surface_->bitmap();
    if (!sourceBitmap || sourceBitmap->isEmpty() || w == 0 || h == 0 || sw == 0 || sh == 0) {
        return false;
    }
    // Adds in 64 bits and clamps to the 32-bit range, so a corner near the limit stays there
    // (2147483647 + 10 remains 2147483647) and does not wrap to the opposite side.
    const auto farCorner = [](std::int32_t origin, std::int32_t extent) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{origin} + extent,
                                                                  std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    };
    // The source rectangle goes through the source context's mapping, not this one's. Just two
    // opposite corners are mapped, and the box between them is what gets read; the direction of
    // each run carries any mirroring.
    const Point s0 = source.toDevicePixel(sx, sy);
    const Point s1 = source.toDevicePixel(farCorner(sx, sw), farCorner(sy, sh));
    const Run sourceX = runOf(s0.x, s1.x);
    const Run sourceY = runOf(s0.y, s1.y);
    // A non-zero logical extent can still shrink to zero device pixels. Such a run must stop here,
    // since the extents are divisors in the Cairo matrix below.
    if (sourceX.count() == 0 || sourceY.count() == 0) {
        return false;
    }

    // The destination as a parallelogram: corner d0 and the sides ex (source x) and ey (source y).
    PointF d0;
    PointF ex;
    PointF ey;
    const bool axisAligned = transform().axisAligned();
    if (axisAligned) {
        // Without rotation or shear the corners are taken as whole device pixels, and runOf
        // applies the rule for negative extents. Mirroring on both source and destination cancels
        // out.
        const Point a = toDevicePixel(x, y);
        const Point b = toDevicePixel(farCorner(x, w), farCorner(y, h));
        const Run runX = runOf(a.x, b.x);
        const Run runY = runOf(a.y, b.y);
        d0 = PointF{runX.corner, runY.corner};
        ex = PointF{runX.extent, 0.0};
        ey = PointF{0.0, runY.extent};
    } else {
        // With rotation or shear the corners stay unrounded; three of them fix the parallelogram.
        // The far coordinates are added in double, so they need no clamping.
        d0 = toDevice(x, y);
        const PointF px = toDevice(static_cast<double>(x) + w, y);
        const PointF py = toDevice(x, static_cast<double>(y) + h);
        ex = PointF{px.x - d0.x, px.y - d0.y};
        ey = PointF{py.x - d0.x, py.y - d0.y};
    }
    // The signed area of the destination. Zero means that it has collapsed to a line or a point;
    // it is also the divisor in the pixel loop and would leave the Cairo matrix without an
    // inverse.
    const double determinant = ex.x * ey.y - ex.y * ey.x;
    if (determinant == 0.0) {
        return false;
    }
    // The bounding box of all four corners, cut to the clip, limits the pixels visited. The
    // minimum and maximum are needed because mirroring or rotation can put any corner outermost.
    const double xs[] = {d0.x, d0.x + ex.x, d0.x + ey.x, d0.x + ex.x + ey.x};
    const double ys[] = {d0.y, d0.y + ex.y, d0.y + ey.y, d0.y + ex.y + ey.y};
    const Rect area = clip();
    const auto left = static_cast<std::int32_t>(std::max<double>(area.left, std::floor(*std::min_element(xs, xs + 4))));
    const auto right =
        static_cast<std::int32_t>(std::min<double>(area.right, std::ceil(*std::max_element(xs, xs + 4))));
    const auto top = static_cast<std::int32_t>(std::max<double>(area.top, std::floor(*std::min_element(ys, ys + 4))));
    const auto bottom =
        static_cast<std::int32_t>(std::min<double>(area.bottom, std::ceil(*std::max_element(ys, ys + 4))));
    if (left >= right || top >= bottom) {
        return false;
    }
    // Reports the whole clipped box for both drawing paths below, including pixels that a colour
    // key or the slanted edges later leave alone.
    touch({left, top, right, bottom});

    Bitmap* target = surface_->bitmap();
    if (!target) {
        // A window or page: Cairo maps the picture, picking nearest pixels as well.
        std::vector<std::uint32_t> keyed;
        const auto* pixels = reinterpret_cast<unsigned char*>(sourceBitmap->data());
        // RGB24 makes Cairo ignore the top byte, so a plain copy is opaque whatever that byte
        // holds; ARGB32 reads it as premultiplied alpha.
        cairo_format_t format = mode == BlitMode::Alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
        if (mode == BlitMode::ColorKey) {
            const std::uint32_t keyPixel = pixelOf(key) & 0x00FFFFFFu;
            // Works on a copy so that the source bitmap keeps its pixels. Those matching the key
            // in their low 24 bits become fully transparent, the rest fully opaque: with key
            // 0x00FF00FF, 0x12FF00FF turns into 0 and 0x12345678 into 0xFF345678.
            keyed.assign(sourceBitmap->data(), sourceBitmap->data() + static_cast<std::size_t>(sourceBitmap->width()) *
                                                                          sourceBitmap->height());
            for (std::uint32_t& p : keyed) {
                p = (p & 0x00FFFFFFu) == keyPixel ? 0u : (p | 0xFF000000u);
            }
            pixels = reinterpret_cast<unsigned char*>(keyed.data());
            format = CAIRO_FORMAT_ARGB32;
        }
        // The image borrows the pixel memory, so the bitmap or `keyed` has to outlive it. The
        // stride assumes rows packed at four bytes per pixel.
        cairo_surface_t* image =
            cairo_image_surface_create_for_data(const_cast<unsigned char*>(pixels), format, sourceBitmap->width(),
                                                sourceBitmap->height(), sourceBitmap->width() * 4);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        // Parts of the source rectangle beyond the bitmap paint nothing, as in the pixel loop.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
        // Source pixel space to device: d0 + ex * (px - cx) / extentX + ey * (py - cy) / extentY.
        cairo_matrix_t toDeviceMatrix;
        cairo_matrix_init(&toDeviceMatrix, ex.x / sourceX.extent, ex.y / sourceX.extent, ey.x / sourceY.extent,
                          ey.y / sourceY.extent, 0, 0);
        // Moves the source corner onto d0. With destination corner 10 and extent 20, source corner
        // 2 and extent 10, the scale is 2 and x0 is 10 - 2 * 2 = 6, so source border 2 lands on 10
        // and border 12 on 30.
        toDeviceMatrix.x0 = d0.x - toDeviceMatrix.xx * sourceX.corner - toDeviceMatrix.xy * sourceY.corner;
        toDeviceMatrix.y0 = d0.y - toDeviceMatrix.yx * sourceX.corner - toDeviceMatrix.yy * sourceY.corner;
        // Cairo expects a pattern matrix that leads from the drawing to the pattern, hence the
        // inverse.
        cairo_matrix_invert(&toDeviceMatrix);
        cairo_pattern_set_matrix(pattern, &toDeviceMatrix);
        cairo_t* cr = surface_->beginCairo();
        // The matrix places the whole bitmap; clipping to the parallelogram keeps out the pixels
        // around the requested source rectangle.
        cairo_move_to(cr, d0.x, d0.y);
        cairo_rel_line_to(cr, ex.x, ex.y);
        cairo_rel_line_to(cr, ey.x, ey.y);
        cairo_rel_line_to(cr, -ex.x, -ex.y);
        cairo_close_path(cr);
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, mode == BlitMode::Alpha ? alpha / 255.0 : 1.0);
        surface_->endCairo();
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(image);
        return true;
    }

    // A copy within one bitmap reads from a snapshot, so that overlapping areas come out whole.
    Bitmap snapshot;
    const Bitmap* from = sourceBitmap;
    // Compares bitmaps, not contexts, so two contexts on one bitmap are covered too.
    if (sourceBitmap == target) {
        snapshot = *sourceBitmap;
        from = &snapshot;
    }
    const std::int64_t sourceWidth = from->width();
    const std::int64_t sourceHeight = from->height();
    // Each device pixel takes the source pixel under its centre.
    const auto fractions = [&](double px, double py, double& u, double& v) {
        // Solves (rx, ry) = u * ex + v * ey for the pixel centre. With d0.x = 10, ex = (4, 0) and
        // ey = (0, 2), pixel 11 has rx = 1.5 and u = 1.5 * 2 / 8 = 0.375; a source run of 2 pixels
        // from 0 then gives column 0, and pixel 12 (u = 0.625) gives column 1.
        const double rx = px + 0.5 - d0.x;
        const double ry = py + 0.5 - d0.y;
        u = (rx * ey.y - ry * ey.x) / determinant;
        v = (ex.x * ry - ex.y * rx) / determinant;
    };
    // Called once for each way of putting a pixel, so that the loops do not ask for the way at
    // every pixel.
    const auto copyPixels = [&](const auto& put) {
        // Here u depends on px alone and v on py alone, so the columns are worked out once and
        // reused for every row; -1 marks a column with no source pixel.
        if (axisAligned) {
            std::vector<std::int64_t> columns(static_cast<std::size_t>(right - left));
            for (std::int32_t px = left; px < right; ++px) {
                double u = 0.0;
                double v = 0.0;
                fractions(px, d0.y, u, v);
                const std::int64_t column = pixelAt(sourceX, u);
                columns[static_cast<std::size_t>(px - left)] =
                    (u >= 0.0 && u < 1.0 && column >= 0 && column < sourceWidth) ? column : -1;
            }
            for (std::int32_t py = top; py < bottom; ++py) {
                double u = 0.0;
                double v = 0.0;
                fractions(d0.x, py, u, v);
                const std::int64_t sourceRow = pixelAt(sourceY, v);
                if (v < 0.0 || v >= 1.0 || sourceRow < 0 || sourceRow >= sourceHeight) {
                    continue;
                }
                const std::uint32_t* in = from->row(static_cast<std::int32_t>(sourceRow));
                std::uint32_t* out = target->row(py) + left;
                for (const std::int64_t column : columns) {
                    if (column >= 0) {
                        put(*out, in[column]);
                    }
                    // Advances for skipped columns as well, to keep the output in step with
                    // `columns`.
                    ++out;
                }
            }
            return;
        }
        for (std::int32_t py = top; py < bottom; ++py) {
            std::uint32_t* out = target->row(py);
            for (std::int32_t px = left; px < right; ++px) {
                double u = 0.0;
                double v = 0.0;
                fractions(px, py, u, v);
                // The bounding box is larger than a slanted parallelogram, so each centre is
                // tested. The ranges leave out 1.0, so a centre on the far side is not drawn.
                if (u < 0.0 || u >= 1.0 || v < 0.0 || v >= 1.0) {
                    continue;
                }
                const std::int64_t column = pixelAt(sourceX, u);
                const std::int64_t sourceRow = pixelAt(sourceY, v);
                if (column >= 0 && column < sourceWidth && sourceRow >= 0 && sourceRow < sourceHeight) {
                    put(out[px], from->row(static_cast<std::int32_t>(sourceRow))[column]);
                }
            }
        }
    };
    switch (mode) {
    case BlitMode::Copy:
        copyPixels([](std::uint32_t& destination, std::uint32_t pixel) { destination = pixel; });
        break;
    case BlitMode::ColorKey:
        // The key is converted once, at capture. The top byte plays no part in the comparison but
        // is copied along with a pixel that is kept.
        copyPixels([keyPixel = pixelOf(key) & 0x00FFFFFFu](std::uint32_t& destination, std::uint32_t pixel) {
            if ((pixel & 0x00FFFFFFu) != keyPixel) {
                destination = pixel;
            }
        });
        break;
    case BlitMode::Alpha:
        copyPixels([alpha](std::uint32_t& destination, std::uint32_t pixel) {
            destination = blendOver(pixel, destination, alpha);
        });
        break;
    }
    // True means that the destination box was visible, even if the key or the source bounds left
    // every pixel as it was.
    return true;
}

} // namespace platform
