#pragma once

#include "interfaces/WindowPlacement.h"

#include <cstdint>

// The one object of the system-wide settings of a project.
class SystemSettings {
public:
    // Desktop size of this run, set by the main program before the plug-in is initialised.
    int16_t desktopWidth = 0;
    int16_t desktopHeight = 0;
    WindowPlacement windowPlacement;
    // -1 no window-state file was read, 0 it was read on a desktop of this size, 1 on another size.
    int16_t windowStateLoad = -1;
};

SystemSettings& systemSettings();
// Starts the next test with the defaults.
void resetSystemSettingsForTests();
