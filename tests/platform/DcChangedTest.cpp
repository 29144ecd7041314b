/*
 * Checks the box that takeChanged() reports after drawing, against the pixels that really differ.
 * The bitmap is copied before each drawing and compared pixel by pixel afterwards. The report must
 * hold all differences, lie within the device and, where the drawing is known, stay within four
 * pixels of them. Taking the box also empties it, so each test takes it at the points where a new
 * measurement begins.
 */
#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

using namespace platform;

namespace {

constexpr std::int32_t side = 200;
// Deliberately not white: a new Dc fills shapes with a white brush, and on white paper their
// inside would not count as changed.
constexpr Color paper = rgb(250, 250, 240);

Bitmap filled(std::int32_t width, std::int32_t height, Color color) {
    Bitmap bitmap = Bitmap::create(width, height).bitmap;
    // Writes the pixels as one unbroken run of width times height. The cast comes before the
    // multiplication, so the product is not formed in 32 bits.
    std::fill(bitmap.data(), bitmap.data() + static_cast<std::size_t>(width) * height, pixelOf(color));
    return bitmap;
}

// The box around every pixel that differs between the two pictures.
Rect differing(const Bitmap& before, const Bitmap& after) {
    Rect box;
    for (std::int32_t y = 0; y < after.height(); ++y) {
        for (std::int32_t x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                box = unite(box, Rect{x, y, x + 1, y + 1});
            }
        }
    }
    return box;
}

// An empty inner box counts as held by any other, which the case that changes no pixel relies on.
bool holds(const Rect& outer, const Rect& inner) {
    return inner.isEmpty() || (outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
                               outer.bottom >= inner.bottom);
}

std::string text(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Every way of drawing reports a box that holds each pixel it changed and stays near them, so that a
// window showing only that box shows all of the change and not the whole device.
TEST(DcChanged, HoldsEveryChangedPixelOfEachPrimitive) {
    Bitmap picture = filled(20, 10, rgb(10, 200, 30));
    Dc pictureDc(picture);
    const Font italic{"Liberation Serif", -28, 0, 400, true, true, false};
    const Font turned{"Liberation Sans", -20, 450, 700, false, false, false};
    const struct {
        const char* name;
        // Only the pixels that this function changes are measured. A case may add a second
        // function that sets the scene beforehand; the others get one that does nothing, so it can
        // be called without a check.
        std::function<void(Dc&)> draw;
        // What the picture holds before.
        std::function<void(Dc&)> prepare = [](Dc&) {};
    } cases[] = {
        {"thin line", [](Dc& dc) { dc.moveTo(20, 30), dc.lineTo(90, 61); }},
        {"wide line", [](Dc& dc) { dc.selectPen(Pen::solid(rgb(0, 0, 255), 9)), dc.moveTo(40, 40), dc.lineTo(120, 90); }},
        {"dashed wide line",
         [](Dc& dc) {
             dc.selectPen(Pen{PenStyle::Dash, 5, rgb(0, 0, 0), true});
             dc.moveTo(30, 150);
             dc.lineTo(170, 20);
         }},
        {"inverting wide line",
         [](Dc& dc) { dc.setRop2(Rop2::Not), dc.selectPen(Pen::solid(0, 4)), dc.moveTo(10, 10), dc.lineTo(60, 20); }},
        {"filled rectangle", [](Dc& dc) { dc.selectBrush(Brush::solid(rgb(255, 0, 0))), dc.rectangle(30, 40, 150, 160); }},
        {"large fill", [](Dc& dc) { dc.fillRect({5, 7, 190, 180}, Brush::solid(rgb(1, 2, 3))); }},
        {"ellipse with wide pen",
         [](Dc& dc) { dc.selectPen(Pen::solid(rgb(0, 90, 0), 6)), dc.ellipse(50, 60, 140, 110); }},
        {"round rectangle", [](Dc& dc) { dc.roundRect(20, 20, 80, 70, 20, 20); }},
        {"pie", [](Dc& dc) { dc.selectPen(Pen::solid(0, 3)), dc.pie(60, 60, 160, 160, 160, 110, 110, 60); }},
        {"thin arc", [](Dc& dc) { dc.arc(10, 100, 90, 190, 90, 140, 10, 140); }},
        {"polygon", [](Dc& dc) {
             const std::array<Point, 4> points{Point{100, 10}, Point{190, 80}, Point{120, 190}, Point{60, 90}};
             dc.polygon(points);
         }},
        {"pixel", [](Dc& dc) { dc.setPixel(77, 88, rgb(0, 0, 0)); }},
        {"flood fill",
         [](Dc& dc) {
             // The fill starts inside the prepared outline and spreads over pixels of the paper's
             // colour, so the outline stops it and the change stays a small part of the device.
             dc.selectBrush(Brush::solid(rgb(0, 0, 200)));
             dc.extFloodFill(50, 50, paper, FloodFillType::Surface);
         },
         [](Dc& dc) {
             // Without a brush only the outline is drawn and the inside keeps the paper's colour,
             // which the fill looks for.
             dc.selectBrush(Brush::null());
             dc.rectangle(40, 40, 90, 70);
         }},
        {"text", [](Dc& dc) { dc.textOut(30, 40, std::string_view("Value 12.5")); }},
        {"italic underlined text twice",
         [&italic](Dc& dc) {
             // Slanted letters can reach beyond their advance width, so a box made from the widths
             // alone could miss pixels at the ends.
             dc.selectFont(italic);
             // The second time the line's pixels are kept and drawn straight into the picture.
             for (int i = 0; i < 3; ++i) {
                 dc.textOut(20, 120, std::string_view("fjWy"));
             }
         }},
        {"turned text", [&turned](Dc& dc) { dc.selectFont(turned), dc.textOut(60, 150, std::string_view("Turned")); }},
        {"text in a box",
         [](Dc& dc) {
             Rect box{10, 60, 120, 90};
             dc.drawText(std::string_view("boxed text that is cut"), box, drawtext::singleLine);
         }},
        {"mapped text",
         [](Dc& dc) {
             // The report is in device pixels whatever the mapping: with y up and the origin at
             // 150, the logical point (40, 20) lies at device (40, 130).
             dc.setMapMode(MapMode::Isotropic);
             dc.setWindowExt(100, 100);
             dc.setViewportExt(100, -100);
             dc.setWindowOrg(0, 150);
             dc.textOut(40, 20, std::string_view("Up"));
         }},
        {"picture", [&pictureDc](Dc& dc) { dc.bitBlt(130, 170, 20, 10, pictureDc, 0, 0); }},
        {"stretched picture", [&pictureDc](Dc& dc) { dc.stretchBlt(10, 10, 60, 50, pictureDc, 0, 0, 20, 10); }},
        {"drawn by outside code",
         [](Dc& dc) {
             // Draws nothing, yet a box may still be reported, because the context cannot tell
             // which pixels a callback touches.
             dc.drawWithCairo([](cairo_t*) {});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap = filled(side, side, paper);
        Dc dc(bitmap);
        c.prepare(dc);
        // Throws away what the preparation reported. The order matters: prepare, take, copy, draw;
        // otherwise the outline of the flood fill case would be part of the measurement.
        dc.takeChanged();
        // Has to be a copy with pixels of its own, or the later comparison would find no
        // difference.
        const Bitmap before = bitmap;
        EXPECT_TRUE(dc.takeChanged().isEmpty());
        c.draw(dc);
        const Rect reported = dc.takeChanged();
        const Rect changed = differing(before, bitmap);
        EXPECT_TRUE(holds(reported, changed)) << "reported " << text(reported) << ", changed " << text(changed);
        EXPECT_TRUE(holds(Rect{0, 0, side, side}, reported)) << text(reported);
        // The callback changes no pixel, so there is no box to measure nearness from; for this
        // case only the device's edges limit the report.
        if (std::string(c.name) != "drawn by outside code") {
            EXPECT_FALSE(changed.isEmpty());
            // A few pixels of rounding around what changed, nothing like the whole device.
            const Rect near{changed.left - 4, changed.top - 4, changed.right + 4, changed.bottom + 4};
            EXPECT_TRUE(holds(near, reported)) << "reported " << text(reported) << ", changed " << text(changed);
        }
        // The take above must have emptied the box, or the next window update would include old
        // changes.
        EXPECT_TRUE(dc.takeChanged().isEmpty());
    }
}

TEST(DcChanged, GathersSeveralDrawingsAndStartsAfreshWhenTaken) {
    Bitmap bitmap = filled(side, side, paper);
    Dc dc(bitmap);
    dc.fillRect({10, 10, 20, 20}, Brush::solid(rgb(0, 0, 0)));
    dc.fillRect({100, 150, 110, 160}, Brush::solid(rgb(0, 0, 0)));
    // Two separate fills give one box around both, including the untouched space between them:
    // left and top come from the first, right and bottom from the second.
    EXPECT_EQ(dc.takeChanged(), (Rect{10, 10, 110, 160}));
    // Only the part from 0 to 5 on each axis lies on the device, so the negative coordinates must
    // not appear in the report.
    dc.fillRect({-50, -50, 5, 5}, Brush::solid(rgb(0, 0, 0)));
    EXPECT_EQ(dc.takeChanged(), (Rect{0, 0, 5, 5})) << "only the device's own pixels";
    // Both drawings miss the device entirely, one past its lower right corner and one far to its
    // left; the report must be empty and not a box clipped to an edge.
    dc.fillRect({300, 300, 400, 400}, Brush::solid(rgb(0, 0, 0)));
    dc.textOut(-500, 20, std::string_view("gone"));
    EXPECT_TRUE(dc.takeChanged().isEmpty()) << "drawing beyond the device changes nothing";
}

} // namespace
