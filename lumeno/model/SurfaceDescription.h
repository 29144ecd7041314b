#pragma once

// How a surface is named to the operator wherever it is listed or titled: in the choice of a
// module's surfaces (the structure panel's and the signal view's) and above its picture in the
// documentation.

#include <string>

class Modul;
class Surface;

// The surface's description with every "$DM" standing for the module's description in the
// visualisation language, then translated into that language when the model's text table is
// loaded.
std::u16string shownSurfaceDescription(const Modul& modul, const Surface& surface);
