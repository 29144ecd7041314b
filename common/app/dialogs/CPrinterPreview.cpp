#include "common/app/dialogs/CPrinterPreview.h"

#include "interfaces/PlugInServices.h"
#include "platform/Dc.h"
#include "platform/ui/WxBitmap.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

void PreviewZoom::shrink() {
    for (int* zoom : {&zoomX, &zoomY}) {
        if (*zoom > 10) {
            *zoom -= *zoom / 3;
        }
    }
}

void PreviewZoom::grow() {
    for (int* zoom : {&zoomX, &zoomY}) {
        if (*zoom < 1000) {
            *zoom += *zoom / 3;
        }
    }
}

PreviewScrollResult previewScroll(PreviewScroll kind, bool horizontal, int position, int thumbPosition, int rangeMin,
                                  int rangeMax) {
    const int page = (rangeMax - rangeMin) / 10;
    switch (kind) {
    case PreviewScroll::LineBack:
        return {position - 1, {}};
    case PreviewScroll::LineForward:
        return {position + 1, {}};
    case PreviewScroll::PageBack:
        return {position - page, {}};
    case PreviewScroll::PageForward:
        return {position + page, {}};
    case PreviewScroll::Thumb:
        return {thumbPosition, {}};
    case PreviewScroll::ToStart:
        return {position, horizontal ? "LEFT" : "TOP"};
    case PreviewScroll::ToEnd:
        return {position, horizontal ? "RIGHT" : "BOTTOM"};
    }
    return {position, {}};
}

void setPreviewMapping(platform::Dc& dc, const PreviewZoom& zoom, int scrollX, int scrollY) {
    dc.setMapMode(platform::MapMode::Isotropic);
    // The window extent goes first: the isotropic mapping fits the viewport to it.
    dc.setWindowExt(zoom.zoomX * 400 / 100, zoom.zoomY * 400 / 100);
    dc.setViewportExt(100, 100);
    dc.setWindowOrg(scrollX * zoom.zoomX, -scrollY * zoom.zoomY);
}

CPrinterPreview::CPrinterPreview(wxWindow* parent, PagePainter painter)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(600, 800), wxHSCROLL | wxVSCROLL),
      painter_(std::move(painter)) {
    if (!painter_) {
        painter_ = [](platform::Dc& dc) { piPrint(dc, "PrinterPreview"); };
    }
    piSetPreviewOpen(1);
    SetScrollbar(wxHORIZONTAL, 0, 1, scrollRange);
    SetScrollbar(wxVERTICAL, 0, 1, scrollRange);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC screen(this);
        shown_.paint(screen, *this, buffer_);
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        redraw();
        event.Skip();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        zoom_.shrink();
        redraw();
        event.Skip();
    });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& event) {
        zoom_.grow();
        redraw();
        event.Skip();
    });
    const auto scroll = [this](wxScrollWinEvent& event) { onScroll(event, event.GetOrientation() == wxHORIZONTAL); };
    Bind(wxEVT_SCROLLWIN_LINEUP, scroll);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, scroll);
    Bind(wxEVT_SCROLLWIN_PAGEUP, scroll);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, scroll);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, scroll);
    Bind(wxEVT_SCROLLWIN_TOP, scroll);
    Bind(wxEVT_SCROLLWIN_BOTTOM, scroll);
    redraw();
}

CPrinterPreview::~CPrinterPreview() {
    piSetPreviewOpen(0);
}

void CPrinterPreview::onScroll(wxScrollWinEvent& event, bool horizontal) {
    const wxEventType type = event.GetEventType();
    const PreviewScroll kind = type == wxEVT_SCROLLWIN_LINEUP     ? PreviewScroll::LineBack
                               : type == wxEVT_SCROLLWIN_LINEDOWN ? PreviewScroll::LineForward
                               : type == wxEVT_SCROLLWIN_PAGEUP   ? PreviewScroll::PageBack
                               : type == wxEVT_SCROLLWIN_PAGEDOWN ? PreviewScroll::PageForward
                               : type == wxEVT_SCROLLWIN_TOP      ? PreviewScroll::ToStart
                               : type == wxEVT_SCROLLWIN_BOTTOM   ? PreviewScroll::ToEnd
                                                                  : PreviewScroll::Thumb;
    const int orientation = horizontal ? wxHORIZONTAL : wxVERTICAL;
    const PreviewScrollResult result =
        previewScroll(kind, horizontal, GetScrollPos(orientation), event.GetPosition(), 0, GetScrollRange(orientation));
    if (!result.message.empty()) {
        wxMessageDialog(this, result.message, wxEmptyString, wxOK).ShowModal();
    }
    SetScrollPos(orientation, result.position);
    redraw();
}

void CPrinterPreview::redraw() {
    const bool drawn =
        platform::drawClientBuffer(*this, buffer_, platform::rgb(255, 255, 255), [this](platform::Dc& dc) {
            setPreviewMapping(dc, zoom_, GetScrollPos(wxHORIZONTAL), GetScrollPos(wxVERTICAL));
            painter_(dc);
        });
    if (drawn) {
        Refresh(false);
    }
}
