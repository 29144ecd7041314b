/*
 * Brings 0xAARRGGBB bitmaps to the toolkit's windows, either converted to a wxBitmap or painted
 * straight from their memory through Cairo. drawClientBuffer fills a buffer of the window's client
 * size, which a BitmapOnScreen can then show; a buffer made anew for another size makes the next
 * paint renew its surface.
 */
#include "platform/ui/WxBitmap.h"

#include "platform/Dc.h"

#include <wx/filefn.h>
#include <wx/graphics.h>
#include <wx/log.h>
#include <wx/region.h>

#include <wx/image.h>
#include <wx/utils.h>

#include <cairo.h>
#ifdef __WXGTK__
#include <X11/Xlib.h>
#endif

#include <cstdint>
#include <cstdlib>

namespace platform {

wxBitmap toWxBitmap(const Bitmap& bitmap) {
    if (bitmap.isEmpty()) {
        return {};
    }
    const int width = bitmap.width();
    const int height = bitmap.height();
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // wxImage takes buffers from malloc and frees them itself.
    auto* rgb = static_cast<unsigned char*>(std::malloc(count * 3));
    auto* alpha = static_cast<unsigned char*>(std::malloc(count));
    // free accepts null, so when one allocation fails the other buffer is still released.
    if (!rgb || !alpha) {
        std::free(rgb);
        std::free(alpha);
        return {};
    }
    const std::uint32_t* pixels = bitmap.data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t argb = pixels[i];
        rgb[3 * i] = static_cast<unsigned char>(argb >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(argb >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(argb);
        alpha[i] = static_cast<unsigned char>(argb >> 24);
    }
    // The image takes over both buffers, so neither is freed here.
    const wxImage image(width, height, rgb, alpha);
    return wxBitmap(image);
}

// Destroying the surface leaves the pixels alone: they belong to the bitmap.
BitmapOnScreen::~BitmapOnScreen() {
    if (surface_) {
        cairo_surface_destroy(surface_);
    }
}

void BitmapOnScreen::paint(wxPaintDC& dc, const wxWindow& window, const Bitmap& bitmap) {
    if (bitmap.isEmpty()) {
        return;
    }
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    auto* cr = graphics ? static_cast<cairo_t*>(graphics->GetNativeContext()) : nullptr;
    if (!cr) {
        // A toolkit that draws without Cairo takes the converted picture.
        dc.DrawBitmap(toWxBitmap(bitmap), 0, 0);
        return;
    }
    // The surface only points at the bitmap's memory, so it is matched by address and size rather
    // than by Bitmap object. That memory must stay valid while the surface is painted from.
    if (!surface_ || pixels_ != bitmap.data() || width_ != bitmap.width() || height_ != bitmap.height()) {
        if (surface_) {
            cairo_surface_destroy(surface_);
        }
        // Cairo's words without alpha are the bitmap's 0xAARRGGBB words with the top byte left
        // unread, in rows of the same length.
        surface_ = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.data())), CAIRO_FORMAT_RGB24,
            bitmap.width(), bitmap.height(), bitmap.width() * 4);
        pixels_ = bitmap.data();
        width_ = bitmap.width();
        height_ = bitmap.height();
    }
    // The pixels changed since the last paint; a copy Cairo may keep of them is stale.
    cairo_surface_mark_dirty(surface_);
    cairo_save(cr);
    // The rectangles join into one path that becomes the clip; cairo_clip also empties the path,
    // so the fill below starts a fresh one.
    for (wxRegionIterator part(window.GetUpdateRegion()); part; ++part) {
        const wxRect rect = part.GetRect();
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    }
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // Filling just the bitmap's rectangle leaves the window beyond it untouched; with the SOURCE
    // operator a wider fill would overwrite it with transparent pixels.
    cairo_rectangle(cr, 0, 0, width_, height_);
    cairo_fill(cr);
    cairo_restore(cr);
}

void paintBitmap(wxPaintDC& dc, const wxWindow& window, const Bitmap& bitmap) {
    // The temporary and its surface are gone before the call returns, so no pointer to the pixels
    // is kept.
    BitmapOnScreen().paint(dc, window, bitmap);
}

void waitForDisplay() {
#ifdef __WXGTK__
    if (_XDisplay* display = wxGetX11Display()) {
        // False leaves the events waiting in the queue; True would discard them.
        XSync(display, False);
    }
#endif
}

bool drawClientBuffer(const wxWindow& window, Bitmap& buffer, Color background, const std::function<void(Dc&)>& draw) {
    const wxSize size = window.GetClientSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0) {
        return false;
    }
    if (buffer.width() != size.GetWidth() || buffer.height() != size.GetHeight()) {
        BitmapResult made = Bitmap::create(size.GetWidth(), size.GetHeight());
        if (!made.ok()) {
            return false;
        }
        buffer = std::move(made.bitmap);
    }
    // Made only once the buffer has its final size, so that it draws on the new memory.
    Dc dc(buffer);
    dc.fillRect({0, 0, size.GetWidth(), size.GetHeight()}, Brush::solid(background));
    draw(dc);
    return true;
}

wxIcon loadIconFile(const std::string& path, int size) {
    const wxString file = wxString::FromUTF8(path);
    if (path.empty() || !wxFileExists(file)) {
        return {};
    }
    // A file the toolkit cannot read would otherwise end in an error box.
    const wxLogNull quiet;
    // `quiet` is a named object so that it lasts through this load; a negative size counts as 0.
    return size > 0 ? wxIcon(file, wxBITMAP_TYPE_ICO, size, size) : wxIcon(file, wxBITMAP_TYPE_ICO);
}

} // namespace platform
