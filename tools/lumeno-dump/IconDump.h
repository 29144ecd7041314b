#pragma once

// What the module tree's icons show: the icon surfaces of the modules, and per module icon, full
// view, signal icon and embedded display the module, surface or display it shows and where.

class Modul;

// Prints, module by module in pre-order, the module's icon and signal-icon surfaces, then the icon
// objects on each of its surfaces in chain order.
void printIcons(Modul& modul);
