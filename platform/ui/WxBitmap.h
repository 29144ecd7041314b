#pragma once

// Pictures drawn by the system's own device context, handed to the window toolkit: the windows
// show what the headless drawing made.

#include "platform/Bitmap.h"
#include "platform/DcTypes.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/icon.h>
#include <wx/window.h>

#include <functional>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class Dc;

// Shows a bitmap in a window's paint through the toolkit's own Cairo context, the pixels as they
// lie in memory: nothing is copied or converted on the way, and only the part of the window that
// the paint asks for is drawn. The Cairo surface over the bitmap's memory is kept from paint to
// paint and made again only when the bitmap's memory or size changes. Alpha is not shown: what a
// window shows is opaque, as a headless picture's colours are.
class BitmapOnScreen {
public:
    BitmapOnScreen() = default;
    ~BitmapOnScreen();
    BitmapOnScreen(const BitmapOnScreen&) = delete;
    BitmapOnScreen& operator=(const BitmapOnScreen&) = delete;

    // Copies the part of `bitmap` under the window's update region to the window, the bitmap's
    // corner at the window's (0, 0).
    void paint(wxPaintDC& dc, const wxWindow& window, const Bitmap& bitmap);

private:
    cairo_surface_t* surface_ = nullptr;
    const void* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// The same for a picture that is shown once.
void paintBitmap(wxPaintDC& dc, const wxWindow& window, const Bitmap& bitmap);

// Returns once the display has carried out everything the program sent it, so that a measurement
// holds the display's share of a paint.
void waitForDisplay();

// The same pixels with their alpha; an empty bitmap gives an invalid wxBitmap.
wxBitmap toWxBitmap(const Bitmap& bitmap);

// The icon of an icon file in the size asked (0: the file's first); an invalid icon, without a box
// for the operator, when the file is missing or unreadable.
wxIcon loadIconFile(const std::string& path, int size = 0);

// Sizes `buffer` to the window's client size (a new picture only when the size changed), fills it
// with `background`, and has `draw` draw into it. False, and the buffer as it was, when the window
// has no area or no picture can be made.
bool drawClientBuffer(const wxWindow& window, Bitmap& buffer, Color background, const std::function<void(Dc&)>& draw);

} // namespace platform
