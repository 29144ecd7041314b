/*
 * Draws a page through a painter callback into a back buffer, which painting then copies to the
 * window. Mouse clicks change the zoom and the scroll bars move the origin; these, a resize and a
 * new sheet all end in redraw(). From there drawPreview() finds the sheet's place in pixels, and
 * draw() runs the painter twice: once on a scratch bitmap to measure the page, once to draw it. A
 * painter must therefore draw the same thing on both runs.
 */
#include "common/app/dialogs/CPrinterPreview.h"

#include "interfaces/PlugInServices.h"
#include "platform/Dc.h"
#include "platform/ui/WxBitmap.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cstdint>

// Integer steps from 100 give 67, 45, 30, 20, 14 and 10, where it stops. The limit is tested
// before the step, so 11 still becomes 8, but zero is not reached.
void PreviewZoom::shrink() {
    for (int* zoom : {&zoomX, &zoomY}) {
        if (*zoom > 10) {
            *zoom -= *zoom / 3;
        }
    }
}

// Steps from 100 run 133, 177, 236 and on to 989 and then 1318, as the limit is tested before the
// step. Growing does not exactly undo shrinking: 100 shrinks to 67, which grows to 89.
void PreviewZoom::grow() {
    for (int* zoom : {&zoomX, &zoomY}) {
        if (*zoom < 1000) {
            *zoom += *zoom / 3;
        }
    }
}

PreviewScrollResult previewScroll(PreviewScroll kind, bool horizontal, int position, int thumbPosition, int rangeMin,
                                  int rangeMax) {
    // A tenth of the range: 0 to 100 gives pages of 10, while a range shorter than 10 gives 0 and
    // page steps stand still.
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
        // The far ends keep the position and yield just the text to show.
        return {position, horizontal ? "LEFT" : "TOP"};
    case PreviewScroll::ToEnd:
        return {position, horizontal ? "RIGHT" : "BOTTOM"};
    }
    return {position, {}};
}

// Zoom 100 gives a window extent of 400 over 100 pixels, so 4 units a pixel, and a sheet 2100
// units wide takes 525 pixels. A larger zoom value puts more units into each pixel and so shows
// the page smaller.
void setPreviewMapping(platform::Dc& dc, const PreviewZoom& zoom, int scrollX, int scrollY) {
    dc.setMapMode(platform::MapMode::Isotropic);
    // The window extent goes first: the isotropic mapping fits the viewport to it.
    dc.setWindowExt(zoom.zoomX * 400 / 100, zoom.zoomY * 400 / 100);
    dc.setViewportExt(100, 100);
    // One scroll step moves the picture 25 pixels at any zoom, as origin and extent both grow with
    // it: at zoom 100, 100 units at 4 a pixel.
    dc.setWindowOrg(scrollX * zoom.zoomX, -scrollY * zoom.zoomY);
}

namespace printpage {

platform::Size measure(const Painter& painter) {
    // A quarter of a unit a pixel: 4096 units each way, which no page reaches, in a small picture.
    constexpr int scale = 4;
    constexpr int side = 1024;
    platform::BitmapResult scratch = platform::Bitmap::create(side, side);
    if (!scratch.ok()) {
        return {750, 550};
    }
    platform::Dc dc(scratch.bitmap);
    dc.setMapMode(platform::MapMode::Anisotropic);
    dc.setWindowExt(scale, scale);
    // The negative extent turns y upwards: a point at y = -400 lands on pixel row 100.
    dc.setViewportExt(1, -1);
    // Takes and drops what was recorded so far, so the next call reports what the painter drew.
    dc.takeChanged();
    painter(dc);
    const platform::Rect drawn = dc.takeChanged();
    if (drawn.isEmpty()) {
        return {750, 550};
    }
    // Right and bottom are used instead of width and height, so blank space between the corner and
    // the drawing counts as part of the page. A right edge at pixel 188 gives 752 units.
    return {drawn.right * scale, drawn.bottom * scale};
}

void map(platform::Dc& dc, platform::Size content, const platform::Rect& area) {
    // At least 1, so an empty content cannot produce a zero extent.
    const int width = std::max(content.cx, 1);
    const int height = std::max(content.cy, 1);
    dc.setMapMode(platform::MapMode::Anisotropic);
    dc.setWindowOrg(0, 0);
    dc.setViewportOrg(area.left, area.top);
    // The side that reaches the area's edge first sets the scale for both.
    if (int64_t(area.width()) * height <= int64_t(area.height()) * width) {
        // Content 400 x 200 in an area of 800 x 600 compares 160000 with 240000, so the width
        // decides: 2 pixels a unit, 400 pixels high. The same extent on both axes keeps the
        // proportions.
        dc.setWindowExt(width, width);
        dc.setViewportExt(std::max(area.width(), 1), -std::max(area.width(), 1));
    } else {
        // Content 200 x 400 in that area is limited by its height: 1.5 pixels a unit, 300 pixels
        // wide.
        dc.setWindowExt(height, height);
        dc.setViewportExt(std::max(area.height(), 1), -std::max(area.height(), 1));
    }
}

void draw(platform::Dc& dc, const platform::Rect& area, const Painter& painter) {
    const platform::Size content = measure(painter);
    map(dc, content, area);
    painter(dc);
}

void drawPreview(platform::Dc& dc, const PreviewZoom& zoom, int scrollX, int scrollY, const PaperSheet& sheet,
                 const Painter& painter) {
    // The sheet's corners in device pixels under the preview's mapping; the page is then drawn in
    // pixels, as on paper.
    setPreviewMapping(dc, zoom, scrollX, scrollY);
    // The corners must be converted before the map mode changes below, as the conversion uses the
    // mapping in force.
    const platform::Point corner = dc.lpToDp({0, 0});
    const platform::Point far = dc.lpToDp({sheet.width, sheet.height});
    const platform::Point first = dc.lpToDp({margin, margin});
    const platform::Point last = dc.lpToDp({sheet.width - margin, sheet.height - margin});
    dc.setMapMode(platform::MapMode::Text);
    // Both origins go back to zero, or the scroll offset would shift the pixel coordinates a
    // second time.
    dc.setWindowOrg(0, 0);
    dc.setViewportOrg(0, 0);
    dc.fillRect({corner.x, corner.y, far.x, far.y}, platform::Brush::solid(platform::rgb(255, 255, 255)));
    draw(dc, {first.x, first.y, last.x, last.y}, painter);
}

} // namespace printpage

CPrinterPreview::CPrinterPreview(wxWindow* parent, PagePainter painter)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(600, 800), wxHSCROLL | wxVSCROLL),
      painter_(std::move(painter)) {
    if (!painter_) {
        painter_ = [](platform::Dc& dc) { piPrint(dc, "PrinterPreview"); };
    }
    // Told before the first page is drawn at the end of this constructor; the destructor takes it
    // back.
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
    // Event types get their values at run time, so they cannot be switch labels. Of the events
    // bound, just thumb tracking falls through to Thumb.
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
    // Setting the position moves the bar alone; the page follows through redraw().
    SetScrollPos(orientation, result.position);
    redraw();
}

void CPrinterPreview::setSheet(const PaperSheet& sheet) {
    if (sheet == sheet_) {
        return;
    }
    sheet_ = sheet;
    redraw();
}

void CPrinterPreview::redraw() {
    // The library places this window when it draws another module's page into it, and the size
    // event that follows asks for a page of the new size: that page is drawn once this one is
    // done, as a buffer of another size made now would free the one being drawn into.
    if (drawing_) {
        drawAgain_ = true;
        return;
    }
    bool drawn = false;
    // The library places the window once for each module, so one page more catches up with it.
    for (int round = 0; round < 2 && (round == 0 || drawAgain_); ++round) {
        // Cleared before drawing, so that it records just the requests that arrive during this
        // round.
        drawAgain_ = false;
        drawing_ = true;
        // The drawing call stands left of the ||, or a successful first round would skip the
        // second.
        drawn = platform::drawClientBuffer(*this, buffer_, platform::rgb(160, 160, 160),
                                           [this](platform::Dc& dc) {
                                               printpage::drawPreview(dc, zoom_, GetScrollPos(wxHORIZONTAL),
                                                                      GetScrollPos(wxVERTICAL), sheet_, painter_);
                                           }) ||
                drawn;
        drawing_ = false;
    }
    if (drawn) {
        // False leaves the background unerased before the copy, which avoids flicker.
        Refresh(false);
    }
}
