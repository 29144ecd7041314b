/*
 * Turns scroll codes and clicks into new bar positions and call-backs, and works out where a
 * chart's controls lie and what their buttons look like. The scroll arithmetic sits in free
 * functions that take a bar's state and return the result; the links apply it through a setter
 * passed in and then inform the chart. A link holds a plain pointer to its window, and whichever
 * of the two goes first has to tell the other. Scroll bar numbers come from state that belongs to
 * the current run.
 */
#include "lumeno/charts/ChartControls.h"

#include "lumeno/plugin/RunBinding.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/surface/DrawToolkit.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t horizontalRange = 1000;
constexpr int32_t missingCallbackMessage = 10019;

// std::clamp wants low <= high; a page wider than the range leaves only the low end.
int32_t keepWithin(int32_t value, int32_t low, int32_t high) {
    return std::max(low, std::min(value, high));
}

} // namespace

// The position is limited first and the value derived from it. With range 0 to 1000, page 200 and
// position 300, PageDown adds 100 to reach 400; 800 units are scrollable, so the value is 400 *
// 1000 / 800 = 500.
std::optional<HorizontalScrollStep> horizontalScrollStep(const ScrollBarState& bar, int16_t code) {
    // A page of up to 200 moves by half a page, a wider one by a fixed 100, so that a wide page
    // still leaves some of the old view in sight.
    const int32_t pageStep = bar.page <= 200 ? bar.page / 2 : 100;
    int32_t position = 0;
    switch (static_cast<ScrollCode>(code)) {
    // The line codes jump to the ends instead of stepping. LineDown asks for 1000, which the limit
    // below cuts to 1000 minus the page.
    case ScrollCode::LineUp:
        position = 0;
        break;
    case ScrollCode::LineDown:
        position = horizontalRange;
        break;
    case ScrollCode::PageUp:
        position = bar.position - pageStep;
        break;
    case ScrollCode::PageDown:
        position = bar.position + pageStep;
        break;
    case ScrollCode::ThumbTrack:
        position = bar.trackPosition;
        break;
    // ThumbPosition and EndScroll land here, among others, so releasing the thumb causes no
    // further step after the tracking ones.
    default:
        return std::nullopt;
    }
    HorizontalScrollStep step;
    step.position = keepWithin(position, 0, horizontalRange - bar.page);
    const int64_t scrollable = static_cast<int64_t>(bar.maximum) - bar.minimum - bar.page;
    // A page that fills the old range leaves nothing to scroll and would divide by zero. The
    // product is taken in 64 bits so that it cannot overflow before the division.
    step.value = scrollable == 0 ? 0 : static_cast<int32_t>(int64_t{step.position} * 1000 / scrollable);
    return step;
}

// A page step is a tenth of the range, whatever the page size. With range 0 to 100, page 20 and
// position 75, PageDown asks for 85 and gets 80, where the page ends at the maximum.
int32_t verticalScrollPosition(const ScrollBarState& bar, int16_t code, int32_t thumbPosition) {
    const int32_t pageStep = (bar.maximum - bar.minimum) / 10;
    int32_t position = bar.position;
    switch (static_cast<ScrollCode>(code)) {
    case ScrollCode::ThumbTrack:
        position = thumbPosition;
        break;
    case ScrollCode::LineUp:
        position -= 1;
        break;
    case ScrollCode::LineDown:
        position += 1;
        break;
    case ScrollCode::PageUp:
        position -= pageStep;
        break;
    case ScrollCode::PageDown:
        position += pageStep;
        break;
    // The position stays, but still passes the limit below, so one left outside by a changed range
    // or page is pulled back in.
    default:
        break;
    }
    return keepWithin(position, bar.minimum, bar.maximum - bar.page);
}

// --- Links ----------------------------------------------------------------------------------------

ChartControlLink::~ChartControlLink() {
    if (window_) {
        ChartControlWindow* window = window_;
        // Cleared before the call, so the link no longer refers to a window that is going away.
        // The window must not answer with windowDestroyed(): the derived part of the link is
        // already gone here, and markWindowMissing() is pure virtual in this class.
        window_ = nullptr;
        window->detachLink();
    }
}

// Only this direction sets the flag; windowCreated() leaves it alone, so resetting it is up to the
// owner.
void ChartControlLink::windowDestroyed() {
    window_ = nullptr;
    markWindowMissing();
}

void showWindowIfCreated(const ChartControlLink& control) {
    if (ChartControlWindow* window = control.window()) {
        window->showWindow(true);
    }
}

void hideWindowIfCreated(const ChartControlLink& control) {
    if (ChartControlWindow* window = control.window()) {
        window->showWindow(false);
    }
}

// The user data is handed back unchanged on each click. Passing a null call-back removes the old
// one, after which a click shows the message.
void BmBtnLink::setCallback(BmBtnCallback callback, void* userData) {
    callback_ = callback;
    userData_ = userData;
}

int BmBtnLink::click() const {
    if (!callback_) {
        showRuntimeMessageNr(missingCallbackMessage);
        return 0;
    }
    return callback_(userData_);
}

void BtnLink::setCallback(BtnCallback callback, void* userData) {
    callback_ = callback;
    userData_ = userData;
}

int BtnLink::click(int value) const {
    if (!callback_) {
        showRuntimeMessageNr(missingCallbackMessage);
        return 0;
    }
    return callback_(userData_, value);
}

// Numbers start at 0 in each run and are not given back when a link is destroyed.
ScBarLink::ScBarLink() : number_(chartControlState().nextScrollBarNumber++) {}

ScrollBarWindow* ScBarLink::barWindow() const {
    // The cast is unchecked, so only a ScrollBarWindow may be registered with this link. Null
    // stays null.
    return static_cast<ScrollBarWindow*>(window());
}

void ScBarLink::setCallback(ScBarCallback callback, void* userData) {
    callback_ = callback;
    userData_ = userData;
}

// The call-back receives the value in thousandths, not the bar's position, whereas the vertical
// one receives the position itself.
void ScBarLink::horizontalScroll(const ScrollBarState& bar, int16_t code,
                                 const std::function<void(const ScrollBarState&)>& setBar) const {
    if (!callback_) {
        return;
    }
    const std::optional<HorizontalScrollStep> step = horizontalScrollStep(bar, code);
    if (!step) {
        return;
    }
    ScrollBarState next = bar;
    next.minimum = 0;
    next.maximum = horizontalRange;
    next.position = step->position;
    next.trackPosition = step->position;
    // The bar is moved before the call-back runs, so a chart that reads it there finds the new
    // position.
    setBar(next);
    callback_(userData_, step->value, code);
}

void ScBarLink::verticalScroll(const ScrollBarState& bar, int16_t code, int32_t thumbPosition,
                               const std::function<void(int32_t)>& setPosition) const {
    if (!callback_) {
        return;
    }
    const int32_t position = verticalScrollPosition(bar, code, thumbPosition);
    setPosition(position);
    callback_(userData_, position, code);
}

// --- Controls on the view --------------------------------------------------------------------------

namespace {

// The button face of the system's classic colours.
constexpr platform::Color buttonFace = platform::rgb(192, 192, 192);
constexpr platform::Color glyphColor = platform::rgb(0, 0, 0);

} // namespace

// The rows give top above bottom with y upwards, and the conversion turns that into pixels with y
// downwards. With origin (-80, 300), TimeZoomIn becomes left 80, top 336, right 102, bottom 358.
std::vector<ChartControlPlace> chartControlPlaces(const platform::Point& windowOrigin, int32_t plotWidth,
                                                  int32_t plotHeight, int32_t modeBits) {
    struct Row {
        ChartControlKind kind;
        int32_t id;
        int32_t left, top, right, bottom;
        int32_t bit; // 0: always there
    };
    // Chart coordinates: x to the right, y upwards from the chart's origin.
    const Row rows[] = {
        {ChartControlKind::HorizontalBar, 12, 60, -38, plotWidth, -56, chartTimeControlsBit},
        {ChartControlKind::TimeZoomIn, 316, 0, -36, 22, -58, chartTimeControlsBit},
        {ChartControlKind::TimeZoomOut, 317, 28, -36, 50, -58, chartTimeControlsBit},
        {ChartControlKind::VerticalBar, 13, -68, plotHeight - 6, -50, -6, chartValueControlsBit},
        {ChartControlKind::YZoomIn, 314, -72, -10, -50, -32, chartValueControlsBit},
        {ChartControlKind::YZoomOut, 315, -72, -36, -50, -58, chartValueControlsBit},
        {ChartControlKind::Info, 318, -28, -36, -6, -58, 0},
    };
    std::vector<ChartControlPlace> places;
    for (const Row& row : rows) {
        if (row.bit != 0 && (modeBits & row.bit) == 0) {
            continue;
        }
        places.push_back({row.kind, row.id,
                          platform::Rect{row.left - windowOrigin.x, windowOrigin.y - row.top,
                                         row.right - windowOrigin.x, windowOrigin.y - row.bottom}});
    }
    return places;
}

platform::Bitmap chartButtonPicture(ChartPicture picture, int32_t width, int32_t height) {
    platform::BitmapResult made = platform::Bitmap::create(width, height);
    if (made.bitmap.isEmpty()) {
        return {};
    }
    platform::Dc dc(made.bitmap);
    dc.fillRect({0, 0, width, height}, platform::Brush::solid(buttonFace));
    const int32_t cx = width / 2;
    const int32_t cy = height / 2;
    // A quarter of the shorter side, but at least 1 so that tiny buttons still show a stroke. A 22
    // by 22 face gives centre 11 and arm 5, so the bar of the plus runs from x 6 to 17.
    const int32_t arm = std::max(std::min(width, height) / 4, 1);
    const platform::Brush glyph = platform::Brush::solid(glyphColor);
    switch (picture) {
    case ChartPicture::ZoomPlus:
        dc.fillRect({cx - arm, cy - 1, cx + arm + 1, cy + 1}, glyph);
        dc.fillRect({cx - 1, cy - arm, cx + 1, cy + arm + 1}, glyph);
        break;
    case ChartPicture::ZoomMinus:
        dc.fillRect({cx - arm, cy - 1, cx + arm + 1, cy + 1}, glyph);
        break;
    case ChartPicture::Info: {
        platform::Font font;
        font.face = "Arial";
        font.height = -(height / 2 + 2);
        font.weight = platform::fontweight::bold;
        dc.selectFont(font);
        dc.setTextColor(glyphColor);
        // Keeps the letter from painting a background box over the button face.
        dc.setBkMode(platform::BkMode::Transparent);
        platform::Rect area{0, 0, width, height};
        dc.drawText(std::string_view("R"), area,
                    platform::drawtext::singleLine | platform::drawtext::center | platform::drawtext::vcenter);
        break;
    }
    }
    // The raised edge is drawn with the views' mapping (y upwards), the lowest row being y 0.
    dc.setMapMode(platform::MapMode::Isotropic);
    // Equal extents with opposite signs keep one unit per pixel and only flip y. The glyph has to
    // be drawn before this, since its coordinates count downwards from the top.
    dc.setWindowExt(100, 100);
    dc.setViewportExt(100, -100);
    dc.setViewportOrg(0, height - 1);
    // The frame reaches two pixels left and above its rectangle and one right and below.
    draw3DFrame(dc, 2, 1, width - 4, height - 4, 0);
    // The bitmap is a member of a local, which a return would copy rather than move without the
    // explicit std::move.
    return std::move(made.bitmap);
}

ChartControlState& chartControlState() {
    return RunBinding<ChartControlState>::current();
}
