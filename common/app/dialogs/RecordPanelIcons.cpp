#include "common/app/dialogs/RecordPanelIcons.h"

#include "platform/Dc.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace recordpanel {

namespace {

constexpr platform::Color ink = platform::rgb(32, 32, 32);
constexpr platform::Color live = platform::rgb(0, 140, 40);
constexpr platform::Color recording = platform::rgb(210, 20, 20);
constexpr platform::Color burst = platform::rgb(240, 140, 0);
constexpr platform::Color chartLine = platform::rgb(30, 80, 200);
constexpr platform::Color idleCursor = platform::rgb(150, 150, 150);

// The shapes of one picture, each filled and outlined in its colour, on the 16 x 16 grid.
class Sketch {
public:
    explicit Sketch(platform::Bitmap& target) : dc_(target) {}

    void shape(platform::Color color, std::initializer_list<platform::Point> points) {
        use(color);
        const std::vector<platform::Point> corners(points);
        dc_.polygon(corners);
    }
    // A triangle whose tip is at x, pointing left (`direction` -1) or right (1), 10 high.
    void arrowHead(platform::Color color, int x, int direction, int width = 5) {
        shape(color, {{x, 8}, {x - direction * width, 3}, {x - direction * width, 13}});
    }
    void box(platform::Color color, int left, int top, int right, int bottom) {
        use(color);
        dc_.rectangle(left, top, right, bottom);
    }
    void dot(platform::Color color, int left, int top, int right, int bottom) {
        use(color);
        dc_.ellipse(left, top, right, bottom);
    }
    void line(platform::Color color, int width, std::initializer_list<platform::Point> points) {
        dc_.selectPen(platform::Pen::solid(color, width));
        const std::vector<platform::Point> through(points);
        dc_.polyline(through);
    }
    void outline(platform::Color color, int left, int top, int right, int bottom) {
        dc_.selectPen(platform::Pen::solid(color, 1));
        dc_.selectBrush(platform::Brush::null());
        dc_.rectangle(left, top, right, bottom);
    }

private:
    void use(platform::Color color) {
        dc_.selectPen(platform::Pen::solid(color, 1));
        dc_.selectBrush(platform::Brush::solid(color));
    }

    platform::Dc dc_;
};

// A player's sign pointing right (1) or left (-1), mirrored about the middle for left.
int mirrored(int x, int direction) {
    return direction > 0 ? x : iconSize - 1 - x;
}

void toEnd(Sketch& s, int direction) {
    s.arrowHead(ink, mirrored(11, direction), direction, 7);
    const int bar = mirrored(12, direction);
    s.box(ink, std::min(bar, bar + direction), 3, std::max(bar, bar + direction) + 1, 14);
}

// `count` heads side by side, the first tip at the end the sign points to.
void heads(Sketch& s, int direction, int count) {
    const int width = count == 3 ? 4 : 5;
    for (int i = 0; i < count; ++i) {
        s.arrowHead(ink, mirrored((count == 1 ? 11 : 13) - i * width, direction), direction, width);
    }
}

void run(Sketch& s, int direction) {
    s.line(ink, 2, {{mirrored(1, direction), 8}, {mirrored(9, direction), 8}});
    s.arrowHead(ink, mirrored(14, direction), direction, 6);
}

void chart(Sketch& s, platform::Color cursor) {
    s.line(ink, 1, {{1, 1}, {1, 14}, {15, 14}});
    s.line(chartLine, 1, {{2, 11}, {5, 6}, {8, 9}, {11, 3}, {14, 7}});
    s.line(cursor, 2, {{9, 1}, {9, 14}});
}

} // namespace

platform::Bitmap icon(int resource) {
    platform::BitmapResult made = platform::Bitmap::create(iconSize, iconSize);
    if (!made.ok()) {
        return {};
    }
    platform::Bitmap& picture = made.bitmap;
    std::fill(picture.data(), picture.data() + iconSize * iconSize, 0u);
    Sketch s(picture);
    switch (resource) {
    case 141: // the first record
        toEnd(s, -1);
        break;
    case 147: // the last record
        toEnd(s, 1);
        break;
    case 142: // back and forward by the large step
        heads(s, -1, 3);
        break;
    case 146:
        heads(s, 1, 3);
        break;
    case 173: // by the middle step
        heads(s, -1, 2);
        break;
    case 174:
        heads(s, 1, 2);
        break;
    case 175: // by the small step
        heads(s, -1, 1);
        break;
    case 176:
        heads(s, 1, 1);
        break;
    case 144: // stop
        s.box(ink, 4, 4, 12, 12);
        break;
    case 143: // run backward and forward
        run(s, -1);
        break;
    case 145:
        run(s, 1);
        break;
    case 158: // playback: a player's screen
        s.outline(ink, 1, 2, 15, 14);
        s.arrowHead(ink, 11, 1, 5);
        break;
    case 157: // live values: a mast with its waves
        s.line(live, 2, {{8, 6}, {8, 15}});
        s.dot(live, 6, 3, 11, 8);
        s.line(live, 1, {{4, 1}, {2, 5}, {4, 9}});
        s.line(live, 1, {{12, 1}, {14, 5}, {12, 9}});
        break;
    case 164: // recording
        s.dot(recording, 2, 2, 15, 15);
        break;
    case 180: // burst
        s.shape(burst, {{10, 0}, {3, 9}, {8, 9}, {5, 16}, {13, 6}, {8, 6}});
        break;
    case 178: // chart cursor mode off and on
        chart(s, idleCursor);
        break;
    case 179:
        chart(s, recording);
        break;
    default:
        return {};
    }
    return std::move(picture);
}

} // namespace recordpanel
