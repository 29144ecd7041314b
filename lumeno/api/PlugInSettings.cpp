/*
 * Gives the main program access to the project's ini entries and to the desktop size and window
 * placement in the run's settings. Placements are copied in both directions, so no pointer of the
 * caller is kept.
 */
#include "interfaces/PlugIn.h"

#include "lumeno/run/ProjectIni.h"
#include "lumeno/run/SystemSettings.h"

std::string piGetProjectIniString(const char* section, const char* key, const char* defaultValue) {
    // Null arguments become empty strings before they are passed on.
    return getProjectIniString(section ? section : "", key ? key : "", defaultValue ? defaultValue : "");
}

void piWriteProjectIniString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    writeProjectIniString(section, key, value);
}

void piSetDesktopSize(short width, short height) {
    systemSettings().desktopWidth = width;
    systemSettings().desktopHeight = height;
}

void piSetWindowPlacement(const WindowPlacement* placement) {
    if (placement) {
        systemSettings().windowPlacement = *placement;
    }
}

void piGetWindowPlacement(WindowPlacement* placement) {
    if (placement) {
        *placement = systemSettings().windowPlacement;
    }
}

short piIsWindowPlacementLoaded() {
    const int16_t load = systemSettings().windowStateLoad;
    // Both 0 and 1 answer yes; any other value, such as 2, answers 0.
    return (load == 0 || load == 1) ? 1 : 0;
}
