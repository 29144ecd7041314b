/*
 * Builds a repeatable list of random objects and paints it with the drawing calls of a Dc. Object
 * positions have y running from 0 at the top of the view down to -viewHeight, so mapAsView has to
 * be applied to the target Dc before fillView or drawScene. drawScene copies its pictures from a
 * second Dc, which the caller prepares with makeIcon's bitmap. secondsOf times one piece of work,
 * and median condenses many such times into one.
 */
#pragma once

// The surface-like scene of the drawing benchmark: 300 objects of the kinds surfaces hold (framed
// value fields with texts, bars, lamps, lines, pointers, arrows, pictures) on a 1280 x 1024 view
// in the y-up mapping of a scrolled view; its size and object count, and the timing helpers, are
// the view's refresh benchmark's too.

#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace surfacescene {

using namespace platform;

inline constexpr int viewWidth = 1280;
inline constexpr int viewHeight = 1024;
inline constexpr int objectCount = 300;

// kind picks the case in drawScene, and y is stored already negated. Each case reads size in its
// own way, as a height, a diameter, a length or an angle.
struct SceneObject {
    int kind;
    int x;
    int y;
    int size;
    Color color;
    std::string label;
};

inline std::vector<SceneObject> makeScene() {
    // The fixed seed repeats the same scene on each run, so timings stay comparable. An added or
    // reordered draw changes the objects that follow.
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> kind(0, 7);
    // Leaves room for the 100 units of a value field; a pipe, up to 4 * 80 = 320 long, may still
    // cross the right edge.
    std::uniform_int_distribution<int> x(0, viewWidth - 120);
    std::uniform_int_distribution<int> y(60, viewHeight);
    std::uniform_int_distribution<int> size(12, 80);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<SceneObject> scene;
    for (int i = 0; i < objectCount; ++i) {
        char label[32];
        // The literal is split because \xB0C would be read as one hex escape. For i = 12 the label
        // is "Sensor 12: 84.2 °C", from 12 * 7 % 100 and 12 % 10.
        std::snprintf(label, sizeof label,
                      "Sensor %d: %d.%d \xB0"
                      "C",
                      i, i * 7 % 100, i % 10);
        scene.push_back(
            SceneObject{kind(random), x(random), -y(random), size(random),
                        rgb(static_cast<std::uint8_t>(channel(random)), static_cast<std::uint8_t>(channel(random)),
                            static_cast<std::uint8_t>(channel(random))),
                        label});
    }
    return scene;
}

// Expects t above b with y up, so t + 1 lies just outside the top edge. Grey top and left against
// white bottom and right make the box look sunken; the caller's pen is put back at the end.
inline void sunkenFrame(Dc& dc, int l, int t, int r, int b) {
    const Pen previous = dc.selectPen(Pen::solid(rgb(127, 127, 127), 1));
    dc.moveTo(l - 1, t + 1);
    dc.lineTo(r + 1, t + 1);
    dc.moveTo(l - 1, t + 1);
    dc.lineTo(l - 1, b - 1);
    dc.selectPen(Pen::solid(rgb(255, 255, 255), 1));
    dc.moveTo(r, b);
    dc.lineTo(l - 2, b);
    dc.moveTo(r, b);
    dc.lineTo(r, t + 2);
    dc.selectPen(previous);
}

// The 32 x 32 picture that the scene's pictures show.
inline Bitmap makeIcon() {
    Bitmap icon = Bitmap::create(32, 32).bitmap;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // x * 8 and y * 8 reach at most 248, so neither spills into the neighbouring byte.
            icon.setPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>((x * 8) << 16 | (y * 8) << 8 | 128));
        }
    }
    return icon;
}

inline void fillView(Dc& dc) {
    dc.fillRect(Rect{0, 0, viewWidth, -viewHeight}, Brush::solid(rgb(212, 208, 200)));
}

// The pen, brush, font and text colour selected last stay in dc afterwards.
inline void drawScene(Dc& dc, const std::vector<SceneObject>& scene, Dc& picture) {
    fillView(dc);
    Font courier{"Courier New", -12, 0, 450};
    courier.fixedPitch = true;
    const Font arial{"Arial", -11, 0, fontweight::normal};
    for (const SceneObject& o : scene) {
        const int s = o.size;
        switch (o.kind) {
        case 0: { // value field: sunken frame, filled value box, value text, description
            dc.fillRect(Rect{o.x, o.y + 16, o.x + 100, o.y}, Brush::solid(rgb(255, 255, 255)));
            sunkenFrame(dc, o.x, o.y + 16, o.x + 100, o.y);
            dc.selectFont(courier);
            dc.setBkMode(BkMode::Transparent);
            dc.setTextColor(o.color);
            // Skips the colon and the blank: "Sensor 12: 84.2 °C" gives "84.2 °C" here and "Sensor
            // 12" as the description below. The label must contain a colon.
            dc.textOut(o.x + 2, o.y + 15, std::string_view(o.label).substr(o.label.find(':') + 2));
            dc.selectFont(arial);
            dc.setTextColor(rgb(0, 0, 0));
            dc.textOut(o.x, o.y + 30, std::string_view(o.label).substr(0, o.label.find(':')));
            break;
        }
        case 1: // bar with scale
            dc.selectPen(Pen::solid(o.color, 1));
            dc.selectBrush(Brush::solid(o.color));
            dc.rectangle(o.x, o.y + s, o.x + 20, o.y);
            dc.selectPen(Pen::solid(rgb(0, 0, 0), 1));
            // A bar of height 45 gets ticks at 0, 10, 20, 30 and 40.
            for (int tick = 0; tick <= s; tick += 10) {
                dc.moveTo(o.x + 22, o.y + tick);
                dc.lineTo(o.x + 28, o.y + tick);
            }
            break;
        case 2: // lamp
            dc.selectPen(Pen::solid(rgb(0, 0, 0), 1));
            dc.selectBrush(Brush::solid(o.color));
            dc.ellipse(o.x, o.y + s / 2, o.x + s / 2, o.y);
            break;
        case 3: // line of a pipe drawing, with shadow
            // The shadow goes first, 3 units higher, so that the coloured line covers it where
            // they overlap.
            dc.selectPen(Pen{PenStyle::Solid, 3, rgb(128, 128, 128), true});
            dc.moveTo(o.x, o.y + 3);
            dc.lineTo(o.x + 4 * s, o.y + s + 3);
            dc.selectPen(Pen{PenStyle::Solid, 3, o.color, true});
            dc.moveTo(o.x, o.y);
            dc.lineTo(o.x + 4 * s, o.y + s);
            break;
        case 4: { // pointer instrument
            dc.selectPen(Pen::solid(o.color, 3));
            dc.selectBrush(Brush::solid(rgb(255, 255, 224)));
            dc.ellipse(o.x, o.y + s, o.x + s, o.y);
            // Radians, from 0.6 to 4.0, counted clockwise from pointing left. Size 40 gives 2.0,
            // which puts the tip 8 right of and 18 above the centre; from size 63 on the hand
            // points below it.
            const double angle = o.size * 0.05;
            dc.moveTo(o.x + s / 2, o.y + s / 2);
            dc.lineTo(o.x + s / 2 - static_cast<int>(std::cos(angle) * s / 2),
                      o.y + s / 2 + static_cast<int>(std::sin(angle) * s / 2));
            break;
        }
        case 5: { // arrow and dotted grid line
            dc.selectPen(Pen::solid(rgb(0, 0, 0), 1));
            dc.selectBrush(Brush::solid(o.color));
            const std::array<Point, 3> arrow{Point{o.x, o.y + 6}, Point{o.x + 12, o.y}, Point{o.x, o.y - 6}};
            dc.polygon(arrow);
            dc.selectPen(Pen{PenStyle::Dot, 1, rgb(127, 127, 127), false});
            dc.setBkMode(BkMode::Transparent);
            dc.moveTo(o.x + 14, o.y);
            dc.lineTo(o.x + 14 + 3 * s, o.y);
            break;
        }
        case 6: { // button with centred caption
            dc.selectPen(Pen::solid(rgb(0, 0, 0), 1));
            dc.selectBrush(Brush::solid(rgb(236, 233, 216)));
            dc.roundRect(o.x, o.y + 24, o.x + 90, o.y, 6, 6);
            dc.selectFont(arial);
            dc.setTextColor(rgb(0, 0, 0));
            Rect caption{o.x, o.y + 24, o.x + 90, o.y};
            dc.drawText(std::string_view(o.label).substr(0, o.label.find(':')), caption,
                        drawtext::center | drawtext::vcenter | drawtext::singleLine);
            break;
        }
        // Kind 7 in makeScene's range. The negative height makes the picture extend down from o.y
        // to o.y - 32.
        default: // picture
            dc.stretchBlt(o.x, o.y, 32, -32, picture, 0, 0, 32, 32);
            break;
        }
    }
}

// The back buffer of a scrolled view: y up, as the surfaces map it.
inline void mapAsView(Dc& dc) {
    // Equal extents with the viewport's y negated give one pixel per unit, so y = -60 lands on row
    // 60.
    dc.setMapMode(MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    dc.setViewportExt(100, -100);
    dc.setWindowOrg(0, 0);
}

double secondsOf(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy because nth_element reorders it. The list must not be empty; an even count yields
// the upper middle value, so 1, 2, 3, 4 gives 3.
inline double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace surfacescene
