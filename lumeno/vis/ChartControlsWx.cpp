#include "lumeno/vis/ChartControlsWx.h"

#include <utility>

namespace {

// The link is told from the destructor because every way a child window goes (its own Destroy,
// its parent's, a plain delete) runs it, and a destroy event would arrive when this class's part
// of the object is already gone.
template <typename Link> void tellLinkWindowGone(Link*& link) {
    if (link) {
        link->windowDestroyed();
        link = nullptr;
    }
}

} // namespace

CBmBtn::CBmBtn(BmBtnLink& link, wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
               const wxSize& size)
    : wxBitmapButton(parent, id, bitmap, pos, size), link_(&link) {
    link.windowCreated(this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (link_) {
            link_->click();
        }
    });
}

CBmBtn::~CBmBtn() {
    tellLinkWindowGone(link_);
}

void CBmBtn::showWindow(bool show) {
    Show(show);
}

void CBmBtn::detachLink() {
    link_ = nullptr;
    Destroy();
}

CBtn::CBtn(BtnLink& link, wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
           const wxSize& size)
    : wxButton(parent, id, label, pos, size), link_(&link) {
    link.windowCreated(this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (link_) {
            link_->click(GetId());
        }
    });
}

CBtn::~CBtn() {
    tellLinkWindowGone(link_);
}

void CBtn::showWindow(bool show) {
    Show(show);
}

void CBtn::detachLink() {
    link_ = nullptr;
    Destroy();
}

CScBar::CScBar(ScBarLink& link, wxWindow* parent, wxWindowID id, long style, const wxPoint& pos, const wxSize& size)
    : wxScrollBar(parent, id, pos, size, style), link_(&link) {
    link.windowCreated(this);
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
    for (const auto& [type, code] : codes) {
        Bind(type, [this, code](wxScrollEvent& event) { onScroll(event, code); });
    }
}

CScBar::~CScBar() {
    tellLinkWindowGone(link_);
}

void CScBar::showWindow(bool show) {
    Show(show);
}

void CScBar::detachLink() {
    link_ = nullptr;
    Destroy();
}

void CScBar::onScroll(const wxScrollEvent& event, ScrollCode code) {
    if (!link_) {
        return;
    }
    ScrollBarState bar;
    bar.minimum = 0;
    bar.maximum = GetRange();
    bar.page = GetThumbSize();
    bar.position = GetThumbPosition();
    bar.trackPosition = event.GetPosition();
    const auto scrollCode = static_cast<int16_t>(code);
    if (IsVertical()) {
        link_->verticalScroll(bar, scrollCode, event.GetPosition(),
                              [this](int32_t position) { SetThumbPosition(position); });
    } else {
        link_->horizontalScroll(bar, scrollCode, [this](const ScrollBarState& next) {
            SetScrollbar(next.position, next.page, next.maximum - next.minimum, next.page);
        });
    }
}
