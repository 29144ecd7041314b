#pragma once

#include "interfaces/Export.h"

// Frees every diagram and viewer the library holds; called before the model's document goes away.
extern "C" STAVIO_API void SMCleanup();
