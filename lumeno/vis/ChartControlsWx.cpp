/*
 * Connects wx button and scroll bar events to the links that a chart keeps. Each handler asks for
 * the link at the time of the event and does nothing once it has gone. Button clicks go straight
 * on, while a scroll event first becomes a ScrollBarState and a ScrollCode; the link then sets the
 * wx bar through the function handed to it.
 */
#include "lumeno/vis/ChartControlsWx.h"

#include <utility>

CBmBtn::CBmBtn(BmBtnLink& link, wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
               const wxSize& size)
    : LinkedControl(link, parent, id, bitmap, pos, size) {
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
        // The handler outlives this loop and its table, so it holds its own copy of the code.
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
    // A wx scroll bar starts at 0, so its range serves as the maximum.
    state.minimum = 0;
    state.maximum = GetRange();
    state.page = GetThumbSize();
    state.position = GetThumbPosition();
    state.trackPosition = event.GetPosition();
    const auto scrollCode = static_cast<int16_t>(code);
    if (IsVertical()) {
        bar->verticalScroll(state, scrollCode, event.GetPosition(),
                            [this](int32_t position) { SetThumbPosition(position); });
    } else {
        bar->horizontalScroll(state, scrollCode, [this](const ScrollBarState& next) {
            // wx takes position, thumb size, range and page size in that order; the page serves as
            // both sizes.
            SetScrollbar(next.position, next.page, next.maximum - next.minimum, next.page);
        });
    }
}
