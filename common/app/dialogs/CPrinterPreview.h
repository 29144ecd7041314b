#pragma once

// The print preview: a window in which the plug-in draws the page the print command would print,
// zoomed by mouse clicks and moved by its scroll bars. PreviewZoom and the scroll rules are its
// arithmetic without the window; the page is drawn by the system's device context into a back
// buffer that painting copies.

#include "platform/Bitmap.h"
#include "platform/ui/WxBitmap.h"

#include <wx/window.h>

#include <functional>
#include <string>

namespace platform {
class Dc;
}

struct PreviewZoom {
    // Percent on each axis.
    int zoomX = 100;
    int zoomY = 100;
    // Left click: each zoom above 10 shrinks by a third of itself.
    void shrink();
    // Right click: each zoom below 1000 grows by a third of itself.
    void grow();
};

enum class PreviewScroll { LineBack, LineForward, PageBack, PageForward, Thumb, ToStart, ToEnd };

struct PreviewScrollResult {
    int position = 0;
    // "TOP", "LEFT", "BOTTOM" or "RIGHT" for the message box that the far ends show; else empty.
    std::string message;
};

// One scroll event on a bar whose range runs from `rangeMin` to `rangeMax`.
PreviewScrollResult previewScroll(PreviewScroll kind, bool horizontal, int position, int thumbPosition, int rangeMin,
                                  int rangeMax);

// The mapping of the page: isotropic, viewport extent 100 x 100, window extent 4 x zoom, origin
// moved by the scroll positions.
void setPreviewMapping(platform::Dc& dc, const PreviewZoom& zoom, int scrollX, int scrollY);

class CPrinterPreview : public wxWindow {
public:
    static constexpr int scrollRange = 100;

    // Draws the page into a context; the plug-in's piPrint by default.
    using PagePainter = std::function<void(platform::Dc&)>;

    // Made as a window of its own; the plug-in is told the preview is open until it closes.
    CPrinterPreview(wxWindow* parent, PagePainter painter = {});
    ~CPrinterPreview() override;

    const PreviewZoom& zoom() const { return zoom_; }
    // What painting copies: the page as last drawn.
    const platform::Bitmap& backBuffer() const { return buffer_; }
    void redraw();

private:
    void onScroll(wxScrollWinEvent& event, bool horizontal);

    PagePainter painter_;
    PreviewZoom zoom_;
    platform::Bitmap buffer_;
    platform::BitmapOnScreen shown_;
};
