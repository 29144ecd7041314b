#pragma once

// The windows of a chart's buttons and scroll bars. Each binds its wx control to the link that the
// chart keeps (lumeno/vis/ChartControls.h): a window is made on the view that shows the chart, its
// parent owns it, and when it goes (with the view or by itself) it tells the link, which then
// marks the window missing. The owner clears that mark when it has made the window.

#include "lumeno/vis/ChartControls.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/scrolbar.h>

#include <utility>

// What the windows share: the link they report to, and showing and going on the link's word.
template <typename Control, typename Link> class LinkedControl : public Control, public ChartControlWindow {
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
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
};

class CBtn : public LinkedControl<wxButton, BtnLink> {
public:
    // A click hands the button's id to the call-back.
    CBtn(BtnLink& link, wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
         const wxSize& size = wxDefaultSize);
};

class CScBar : public LinkedControl<wxScrollBar, ScBarLink> {
public:
    // `style` is wxSB_HORIZONTAL or wxSB_VERTICAL.
    CScBar(ScBarLink& link, wxWindow* parent, wxWindowID id, long style, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxDefaultSize);

private:
    void onScroll(const wxScrollEvent& event, ScrollCode code);
};
