/*
 * Gives a chart's channel button a wx window: mouse events set the pressed state or go to the
 * linked cGrButton, and a repaint has that button draw its face into a bitmap that is then painted
 * onto the window. The host at the end makes such windows and passes on the call that redraws the
 * parent. The link may be empty, so it is tested before each use.
 */
#include "lumeno/charts/ChartLegendWx.h"

#include "platform/Dc.h"
#include "platform/ui/WxBitmap.h"
#include "platform/ui/WxText.h"

#include <wx/dcclient.h>

CGrButtonWnd::CGrButtonWnd(cGrButton& button, wxWindow* parent, wxWindowID id, const wxString& text, const wxRect& rect,
                           std::function<void()> redrawParent)
    : LinkedControl(button, parent, id, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE),
      redrawParent_(std::move(redrawParent)) {
    SetLabel(text);
    // Every pixel comes from the button's drawing: nothing is erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        platform::paintBitmap(dc, *this, face());
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
        pressed_ = true;
        Refresh();
    });
    // Leaving with the mouse button still down releases the face; otherwise it would stay drawn as
    // pressed when the mouse button comes up elsewhere.
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        pressed_ = false;
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) {
        pressed_ = false;
        Refresh();
        if (cGrButton* button = link()) {
            button->onLeftButtonUp();
        }
    });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) {
        if (cGrButton* button = link()) {
            button->onRightButtonDown(dialogs_);
        }
    });
}

void CGrButtonWnd::setText(std::u16string_view text) {
    SetLabel(platform::toWxString(text));
    Refresh();
}

void CGrButtonWnd::setFont(const platform::Font& /*font*/) {
    Refresh();
}

void CGrButtonWnd::invalidateParent() {
    if (redrawParent_) {
        redrawParent_();
    } else if (wxWindow* parent = GetParent()) {
        parent->Refresh(true);
    }
}

// The button draws only when it is linked and the bitmap is not empty; otherwise the bitmap goes
// back just as it was created.
platform::Bitmap CGrButtonWnd::face() const {
    const wxSize size = GetClientSize();
    platform::BitmapResult made = platform::Bitmap::create(size.x, size.y);
    if (cGrButton* button = link(); button && !made.bitmap.isEmpty()) {
        platform::Dc dc(made.bitmap);
        button->draw(dc, {0, 0, size.x, size.y}, pressed_);
    }
    return std::move(made.bitmap);
}

ChannelButtonWindow* ChannelButtonHostWx::createButton(cGrButton& button, int32_t id, const platform::Rect& rect,
                                                       std::u16string_view text) {
    return new CGrButtonWnd(button, parent_, id, platform::toWxString(text), toWxRect(rect), redrawParent_);
}
