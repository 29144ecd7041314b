/*
 * Turns scroll events of a chart's bars into clamped positions, and passes clicks and scrolls on
 * to the call-backs that were set. A link and its window point at each other, and whichever goes
 * first makes the other clear its pointer. The two scroll functions at the top only calculate; the
 * scroll methods of ScBarLink then move the bar and call back, in that order.
 */
#include "lumeno/vis/ChartControls.h"

#include "lumeno/plugin/RunBinding.h"
#include "lumeno/plugin/RuntimeMessages.h"

#include <algorithm>

namespace {

constexpr int32_t horizontalRange = 1000;
constexpr int32_t missingCallbackMessage = 10019;

// std::clamp wants low <= high; a page wider than the range leaves only the low end.
int32_t keepWithin(int32_t value, int32_t low, int32_t high) {
    return std::max(low, std::min(value, high));
}

} // namespace

std::optional<HorizontalScrollStep> horizontalScrollStep(const ScrollBarState& bar, int16_t code) {
    // A page of up to 200 moves by half a page, a wider one by a fixed 100, so that a wide page
    // still leaves some of the old view in sight.
    const int32_t pageStep = bar.page <= 200 ? bar.page / 2 : 100;
    int32_t position = 0;
    switch (static_cast<ScrollCode>(code)) {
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
    // Codes without a case here, such as EndScroll, give no step, so horizontalScroll neither
    // moves the bar nor calls back.
    default:
        return std::nullopt;
    }
    HorizontalScrollStep step;
    step.position = keepWithin(position, 0, horizontalRange - bar.page);
    // The value is the share of the travel left beside the page, in thousandths: a range of 0 to
    // 1000, page 200 and position 400 give 400 * 1000 / 800 = 500. A page as wide as the range
    // leaves no travel, and the 0 then avoids a division by zero.
    const int64_t scrollable = static_cast<int64_t>(bar.maximum) - bar.minimum - bar.page;
    step.value = scrollable == 0 ? 0 : static_cast<int32_t>(int64_t{step.position} * 1000 / scrollable);
    return step;
}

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
    // Other codes keep the position, but it is still clamped and verticalScroll still calls back.
    default:
        break;
    }
    // The page must fit below the maximum: a range of 0 to 100, page 20 and a thumb at 95 give 80.
    return keepWithin(position, bar.minimum, bar.maximum - bar.page);
}

// --- Links ----------------------------------------------------------------------------------------

ChartControlLink::~ChartControlLink() {
    // The pointer is cleared first, and LinkedControl clears its own in detachLink, so its
    // destructor does not call windowDestroyed on a link that is being destroyed.
    if (window_) {
        ChartControlWindow* window = window_;
        window_ = nullptr;
        window->detachLink();
    }
}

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

ScBarLink::ScBarLink() : number_(chartControlState().nextScrollBarNumber++) {}

void ScBarLink::setCallback(ScBarCallback callback, void* userData) {
    callback_ = callback;
    userData_ = userData;
}

void ScBarLink::horizontalScroll(const ScrollBarState& bar, int16_t code,
                                 const std::function<void(const ScrollBarState&)>& setBar) const {
    if (!callback_) {
        return;
    }
    const std::optional<HorizontalScrollStep> step = horizontalScrollStep(bar, code);
    if (!step) {
        return;
    }
    // The bar gets the fixed range and its new position before the call-back runs; the page is
    // kept from the old state.
    ScrollBarState next = bar;
    next.minimum = 0;
    next.maximum = horizontalRange;
    next.position = step->position;
    next.trackPosition = step->position;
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

ChartControlState& chartControlState() {
    return RunBinding<ChartControlState>::currentPart();
}
