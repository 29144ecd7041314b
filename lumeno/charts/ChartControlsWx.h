#pragma once

// The windows of a chart's buttons and scroll bars. Each binds its wx control to the link that the
// chart keeps (lumeno/charts/ChartControls.h): a window is made on the view that shows the chart, its
// parent owns it, and when it goes (with the view or by itself) it tells the link, which then
// marks the window missing. The owner clears that mark when it has made the window.

#include "lumeno/charts/ChartControls.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/scrolbar.h>

#include <utility>

// A rectangle of the view's pixels as a window's place; an empty or turned rectangle gives no size.
wxRect toWxRect(const platform::Rect& rect);

// What the windows share: the link they report to, and showing, moving and going on the link's
// word. `Window` is the interface that the link knows the window by.
template <typename Control, typename Link, typename Window = ChartControlWindow>
class LinkedControl : public Control, public Window {
public:
    template <typename... Args>
    explicit LinkedControl(Link& link, Args&&... args) : Control(std::forward<Args>(args)...), link_(&link) {
        link.windowCreated(this);
    }
    // The link is told here because every way a child window goes (its own Destroy, its parent's,
    // a plain delete) runs the destructor, while a destroy event would arrive when the derived
    // part of the object is already gone.
    ~LinkedControl() override {
        if (link_) {
            link_->windowDestroyed();
        }
    }

    void showWindow(bool show) override { this->Show(show); }
    void place(const platform::Rect& rect) override {
        this->SetSize(toWxRect(rect));
        this->Refresh();
    }
    void detachLink() override {
        link_ = nullptr;
        this->Destroy();
    }

protected:
    // Null once the link has gone.
    Link* link() const { return link_; }

private:
    Link* link_;
};

class CBmBtn : public LinkedControl<wxBitmapButton, BmBtnLink> {
public:
    CBmBtn(BmBtnLink& link, wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = wxBU_AUTODRAW);
};

class CBtn : public LinkedControl<wxButton, BtnLink> {
public:
    // A click hands the button's id to the call-back.
    CBtn(BtnLink& link, wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
         const wxSize& size = wxDefaultSize);
};

class CScBar : public LinkedControl<wxScrollBar, ScBarLink, ScrollBarWindow> {
public:
    // `style` is wxSB_HORIZONTAL or wxSB_VERTICAL.
    CScBar(ScBarLink& link, wxWindow* parent, wxWindowID id, long style, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxDefaultSize);

    // The bar's range runs from 0, its minimum being 0 in every chart.
    void setBar(const ScrollBarState& bar, bool withPosition) override;

private:
    void onScroll(const wxScrollEvent& event, ScrollCode code);
};

// Makes a chart's controls as children of the view's window `parent`, which owns them.
class ChartControlHostWx : public ChartControlHost {
public:
    explicit ChartControlHostWx(wxWindow* parent) : parent_(parent) {}

    ChartControlWindow* createBitmapButton(BmBtnLink& link, int32_t id, const platform::Rect& rect,
                                           ChartPicture picture) override;
    ScrollBarWindow* createScrollBar(ScBarLink& link, int32_t id, const platform::Rect& rect, bool vertical) override;

private:
    wxWindow* parent_;
};
