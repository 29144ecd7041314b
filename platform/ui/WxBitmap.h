#pragma once

// Pictures drawn by the system's own device context, handed to the window toolkit: the windows
// show what the headless drawing made.

#include "platform/Bitmap.h"
#include "platform/DcTypes.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/window.h>

#include <functional>
#include <string>

namespace platform {

class Dc;

// The same pixels with their alpha; an empty bitmap gives an invalid wxBitmap.
wxBitmap toWxBitmap(const Bitmap& bitmap);

// The icon of an icon file in the size asked (0: the file's first); an invalid icon, without a box
// for the operator, when the file is missing or unreadable.
wxIcon loadIconFile(const std::string& path, int size = 0);

// Makes `buffer` a new picture of the window's client size, filled with `background`, and has
// `draw` draw into it. False, and the buffer as it was, when the window has no area or no picture
// can be made.
bool drawClientBuffer(const wxWindow& window, Bitmap& buffer, Color background, const std::function<void(Dc&)>& draw);

} // namespace platform
