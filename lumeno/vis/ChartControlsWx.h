#pragma once

// The windows of a chart's buttons and scroll bars. Each binds its wx control to the link that the
// chart keeps (lumeno/vis/ChartControls.h): a window is made on the view that shows the chart, its
// parent owns it, and when it goes (with the view or by itself) it tells the link, which then
// marks the window missing. The owner clears that mark when it has made the window.

#include "lumeno/vis/ChartControls.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/scrolbar.h>

class CBmBtn : public wxBitmapButton, public ChartControlWindow {
public:
    CBmBtn(BmBtnLink& link, wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~CBmBtn() override;

    void showWindow(bool show) override;
    void detachLink() override;

private:
    BmBtnLink* link_;
};

class CBtn : public wxButton, public ChartControlWindow {
public:
    // A click hands the button's id to the call-back.
    CBtn(BtnLink& link, wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
         const wxSize& size = wxDefaultSize);
    ~CBtn() override;

    void showWindow(bool show) override;
    void detachLink() override;

private:
    BtnLink* link_;
};

class CScBar : public wxScrollBar, public ChartControlWindow {
public:
    // `style` is wxSB_HORIZONTAL or wxSB_VERTICAL.
    CScBar(ScBarLink& link, wxWindow* parent, wxWindowID id, long style, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxDefaultSize);
    ~CScBar() override;

    void showWindow(bool show) override;
    void detachLink() override;

private:
    void onScroll(const wxScrollEvent& event, ScrollCode code);

    ScBarLink* link_;
};
