#pragma once

#include "interfaces/Export.h"
#include "interfaces/PagoraDisplay.h"

#include <cstdint>

// Ends the documentation set that the HTML writer has open, if any.
extern "C" PAGORA_API void html_delete();

// The colour (0x00BBGGRR) of entry `index` of the loaded 256-colour palette; 0 for 255 and above,
// for negative indices and without a run.
extern "C" PAGORA_API int32_t html_getColor(int16_t index);

// Whether display `number` has drawn since a window last copied it; false for an unknown display.
PAGORA_API bool pagoraDisplayChanged(int16_t number);

// The size of what a window shows of display `number`: its frame times its zoom. False for an
// unknown display.
PAGORA_API bool pagoraDisplayPictureSize(int16_t number, int32_t& width, int32_t& height);
