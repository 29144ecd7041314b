#pragma once

// The pictures of the record panel's icon buttons, drawn rather than read from files, so that the
// panel shows them whatever the installation holds: the signs of a player (first, back, stop,
// forward, last, run) in black, live values as a green mast with its waves, recording as a red dot,
// a burst as an orange flash, the chart cursor mode as a small chart whose cursor turns red when the
// mode is on.

#include "platform/Bitmap.h"

namespace recordpanel {

constexpr int iconSize = 16;

// The picture of the icon resource (141 to 147, 157, 158, 164, 173 to 176, 178 to 180) on a
// transparent ground; an empty bitmap for any other number.
platform::Bitmap icon(int resource);

} // namespace recordpanel
