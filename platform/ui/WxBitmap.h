#pragma once

// Pictures drawn by the system's own device context, handed to the window toolkit: the windows
// show what the headless drawing made.

#include "platform/Bitmap.h"

#include <wx/bitmap.h>

namespace platform {

// The same pixels with their alpha; an empty bitmap gives an invalid wxBitmap.
wxBitmap toWxBitmap(const Bitmap& bitmap);

} // namespace platform
