#pragma once

#include "interfaces/Export.h"
#include "interfaces/PagoraDisplay.h"

#include <cstdint>

namespace platform {
class Dc;
}

// The colour (0x00BBGGRR) of entry `index` of the loaded 256-colour palette; 0 for 255 and above,
// for negative indices and without a run.
extern "C" PAGORA_API int32_t html_getColor(int16_t index);

// Whether display `number` has drawn since a window last copied it; false for an unknown display.
PAGORA_API bool pagoraDisplayChanged(int16_t number);

// The size of what a window shows of display `number`: its frame times its zoom. False for an
// unknown display.
PAGORA_API bool pagoraDisplayPictureSize(int16_t number, int32_t& width, int32_t& height);

// Writes what a display page shows of display `number` (its frame with the oversize rows) as
// `name` + "png" in the documentation folders; false, with the reason logged, when nothing was
// written or no such display exists.
extern "C" PAGORA_API bool pagoraSaveDisplayPicture(int16_t number, const char* name);

// The documentation bitmaps. make_ makes the picture, white, unless it exists (the first size
// stays; the view is not used); get_ gives its context, null before; save_ writes its top-left
// width x height as name + "png" (false, logged, when nothing was written). The signal picture's
// context is set to one unit one pixel with the y axis pointing up at every make_signaldoku.
extern "C" PAGORA_API void make_smdoku(void* view, int16_t width, int16_t height);
extern "C" PAGORA_API platform::Dc* get_smdoku();
extern "C" PAGORA_API bool save_smdoku(const char* name, int16_t width, int16_t height);
extern "C" PAGORA_API void make_signaldoku(void* view, int16_t width, int16_t height);
extern "C" PAGORA_API platform::Dc* get_signaldoku();
extern "C" PAGORA_API bool save_signaldoku(const char* name, int16_t width, int16_t height);
// No display-overview picture is made, so these do nothing.
extern "C" PAGORA_API void save_DispOverview(const char* name, int16_t, int16_t);
extern "C" PAGORA_API void html_disp2overview(int16_t x, int16_t y);
