#pragma once

// The program's own icon, drawn rather than read from a file, so that it is there whatever the
// project folder holds: a blue tile with a white V.

#include "platform/Bitmap.h"

// A square picture of `size` pixels; the corners outside the tile are transparent.
platform::Bitmap programIcon(int size);
