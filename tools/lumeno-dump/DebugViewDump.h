#pragma once

// What a module's debug view shows: the objects of its surface "0" and of its energy debug surface.

#include <string_view>

class Modul;

// Prints a TAB-separated line per object of the debug view of the module that `name` names (its
// instance name or its full name as the tree view prints it, the first in pre-order): surface,
// type, x, y, width, height ("-" for an object without a size of its own), text or reference,
// options. False, with a message on standard error, when no module or no debug view is found.
bool printDebugView(Modul& root, std::string_view name);

// Prints the surfaces of the debug module of the module that `name` names, in order, a line each:
// "<name>\t<SURFACE_VIS|SURFACE_ICON>\t<type numbers of its objects joined by ",">"; then per element
// of the module that a diagram's picture follows "BIND\t<element>\t<the picture's surface name>".
// False, with a message on standard error, when no module or no debug view is found.
bool printDebugSurfaces(Modul& root, std::string_view name);
