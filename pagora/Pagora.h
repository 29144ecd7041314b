#pragma once

#include "interfaces/Export.h"

#include <cstdint>

// Ends the documentation set that the HTML writer has open, if any.
extern "C" PAGORA_API void html_delete();

// The colour (0x00BBGGRR) of entry `index` of the display palette; 0 for 255 and above and for
// negative indices.
extern "C" PAGORA_API int32_t html_getColor(int16_t index);
