/*
 * Turns wx click and scroll events into calls on the chart's link objects, and makes those windows
 * on a view. ChartControlHostWx constructs a control, whose LinkedControl base reports it to the
 * link; from then on user actions go out through the link, while new scroll settings come back
 * through call-backs or setBar. The handlers ask link() first, because detachLink clears it before
 * the window is destroyed.
 */
#include "lumeno/charts/ChartControlsWx.h"

#include "platform/Bitmap.h"
#include "platform/ui/WxBitmap.h"

#include <algorithm>
#include <utility>

// Sizes are held at 0 or more, since wx reads -1 as "default": left 30 and right 10 give x 30 and
// width 0.
wxRect toWxRect(const platform::Rect& rect) {
    return {rect.left, rect.top, std::max(rect.right - rect.left, 0), std::max(rect.bottom - rect.top, 0)};
}

CBmBtn::CBmBtn(BmBtnLink& link, wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
               const wxSize& size, long style)
    : LinkedControl(link, parent, id, bitmap, pos, size, style) {
    // `this->link()` reads the member at click time; a bare `link` would name the constructor's
    // parameter and miss the null check.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (BmBtnLink* button = this->link()) {
            button->click();
        }
    });
}

CBtn::CBtn(BtnLink& link, wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
           const wxSize& size)
    : LinkedControl(link, parent, id, label, pos, size) {
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (BtnLink* button = this->link()) {
            button->click(GetId());
        }
    });
}

CScBar::CScBar(ScBarLink& link, wxWindow* parent, wxWindowID id, long style, const wxPoint& pos, const wxSize& size)
    : LinkedControl(link, parent, id, pos, size, style) {
    const std::pair<wxEventTypeTag<wxScrollEvent>, ScrollCode> codes[] = {
        {wxEVT_SCROLL_LINEUP, ScrollCode::LineUp},
        {wxEVT_SCROLL_LINEDOWN, ScrollCode::LineDown},
        {wxEVT_SCROLL_PAGEUP, ScrollCode::PageUp},
        {wxEVT_SCROLL_PAGEDOWN, ScrollCode::PageDown},
        {wxEVT_SCROLL_THUMBRELEASE, ScrollCode::ThumbPosition},
        {wxEVT_SCROLL_THUMBTRACK, ScrollCode::ThumbTrack},
        {wxEVT_SCROLL_TOP, ScrollCode::Top},
        {wxEVT_SCROLL_BOTTOM, ScrollCode::Bottom},
        {wxEVT_SCROLL_CHANGED, ScrollCode::EndScroll},
    };
    for (const auto& entry : codes) {
        // Copied into the handler, because `codes` and `entry` no longer exist when an event
        // arrives.
        const ScrollCode code = entry.second;
        Bind(entry.first, [this, code](wxScrollEvent& event) { onScroll(event, code); });
    }
}

void CScBar::onScroll(const wxScrollEvent& event, ScrollCode code) {
    ScBarLink* bar = link();
    if (!bar) {
        return;
    }
    ScrollBarState state;
    state.minimum = 0;
    state.maximum = GetRange();
    state.page = GetThumbSize();
    state.position = GetThumbPosition();
    state.trackPosition = event.GetPosition();
    const auto scrollCode = static_cast<int16_t>(code);
    // A vertical bar's call-back takes only a new position; a horizontal bar's takes a whole
    // state, so range and page can change with it.
    if (IsVertical()) {
        bar->verticalScroll(state, scrollCode, event.GetPosition(),
                            [this](int32_t position) { SetThumbPosition(position); });
    } else {
        bar->horizontalScroll(state, scrollCode, [this](const ScrollBarState& next) {
            SetScrollbar(next.position, next.page, next.maximum - next.minimum, next.page);
        });
    }
}

// wx takes a range, not two limits: minimum 0, maximum 500 and page 100 give range 500, with the
// thumb stopping at 400. The page serves as thumb size and as page step. SetScrollbar always wants
// a position, so without `withPosition` the present one is handed back.
void CScBar::setBar(const ScrollBarState& bar, bool withPosition) {
    SetScrollbar(withPosition ? bar.position : GetThumbPosition(), bar.page, bar.maximum - bar.minimum, bar.page);
}

ChartControlWindow* ChartControlHostWx::createBitmapButton(BmBtnLink& link, int32_t id, const platform::Rect& rect,
                                                           ChartPicture picture) {
    const wxRect place = toWxRect(rect);
    // The picture is the whole face, edge included, so the toolkit adds no border of its own.
    const wxBitmap face = platform::toWxBitmap(chartButtonPicture(picture, place.width, place.height));
    // If the conversion gave no valid bitmap, a 1 by 1 one takes its place; the button still gets
    // the full size of `place`.
    return new CBmBtn(link, parent_, id, face.IsOk() ? face : wxBitmap(1, 1), place.GetPosition(), place.GetSize(),
                      wxBORDER_NONE);
}

ScrollBarWindow* ChartControlHostWx::createScrollBar(ScBarLink& link, int32_t id, const platform::Rect& rect,
                                                     bool vertical) {
    const wxRect place = toWxRect(rect);
    return new CScBar(link, parent_, id, vertical ? wxSB_VERTICAL : wxSB_HORIZONTAL, place.GetPosition(),
                      place.GetSize());
}
