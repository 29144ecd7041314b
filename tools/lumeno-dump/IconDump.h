#pragma once

// What the module tree's icons show: the icon surfaces of the modules, and per module icon, full
// view, signal icon and embedded display the module, surface or display it shows and where.

#include <cstdint>
#include <string>
#include <string_view>

class Modul;

// Prints, module by module in pre-order, the module's icon and signal-icon surfaces, then the icon
// objects on each of its surfaces in chain order.
void printIcons(Modul& modul);

// How the dump names a surface beside its module: a visualisation surface by its name, any other
// kind as "<KIND>:<name>" (the kind's keyword without "SURFACE_"), since names repeat across kinds.
std::string surfaceLabel(int16_t type, std::string_view name);
