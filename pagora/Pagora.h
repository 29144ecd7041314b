#pragma once

#include "interfaces/Export.h"

// Ends the documentation set that the HTML writer has open, if any.
extern "C" PAGORA_API void html_delete();
