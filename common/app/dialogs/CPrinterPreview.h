#pragma once

// The print preview: a window in which the plug-in draws the page the print command would print,
// zoomed by mouse clicks and moved by its scroll bars. PreviewZoom and the scroll rules are its
// arithmetic without the window; the page is drawn by the system's device context into a back
// buffer that painting copies.

#include "common/app/frame/FrameServices.h"
#include "platform/Bitmap.h"
#include "platform/DcTypes.h"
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

// The printed page. A print surface is drawn in its own units with y up from its top left corner;
// on paper the part of it that holds something, from that corner to the far edge of what is drawn,
// is scaled to fill the paper inside its margins, keeping its proportions. The preview shows the
// same page on the sheet the print set-up prints on.
namespace printpage {
using Painter = std::function<void(platform::Dc&)>;
// The margin kept free on each side of the sheet, in tenths of a millimetre.
constexpr int margin = 100;
// What a painter draws: the size, in its units from the surface's corner, of what holds something;
// the print surface's default size (750 x 550) when it draws nothing.
platform::Size measure(const Painter& painter);
// Maps the surface's units onto `area` (device pixels): `content` as large as fits, at the area's
// top left corner, y up.
void map(platform::Dc& dc, platform::Size content, const platform::Rect& area);
// Draws the page into the whole of `area` (device pixels) of the context.
void draw(platform::Dc& dc, const platform::Rect& area, const Painter& painter);
// The preview's picture: `sheet` white in tenths of a millimetre at the preview's zoom and scroll
// positions, the page inside its margins.
void drawPreview(platform::Dc& dc, const PreviewZoom& zoom, int scrollX, int scrollY, const PaperSheet& sheet,
                 const Painter& painter);
} // namespace printpage

class CPrinterPreview : public wxWindow {
public:
    static constexpr int scrollRange = 100;

    // Draws the page into a context; the plug-in's piPrint by default.
    using PagePainter = std::function<void(platform::Dc&)>;

    // Made as a window of its own; the plug-in is told the preview is open until it closes.
    CPrinterPreview(wxWindow* parent, PagePainter painter = {});
    ~CPrinterPreview() override;

    const PreviewZoom& zoom() const { return zoom_; }
    // The sheet the page is shown on; the page is drawn again on a new one.
    void setSheet(const PaperSheet& sheet);
    // What painting copies: the page as last drawn.
    const platform::Bitmap& backBuffer() const { return buffer_; }
    void redraw();

private:
    void onScroll(wxScrollWinEvent& event, bool horizontal);

    PagePainter painter_;
    PreviewZoom zoom_;
    PaperSheet sheet_;
    platform::Bitmap buffer_;
    platform::BitmapOnScreen shown_;
    // A page is being drawn into buffer_; another was asked for meanwhile.
    bool drawing_ = false;
    bool drawAgain_ = false;
};
