#pragma once

// The functions that the plug-in library offers the main program.

#include "interfaces/Export.h"
#include "interfaces/WindowPlacement.h"

#include <string>
#include <string_view>

// Project settings file.
LUMENO_API std::string piGetProjectIniString(const char* section, const char* key, const char* defaultValue);
LUMENO_API void piWriteProjectIniString(std::u16string_view section, std::u16string_view key,
                                        std::u16string_view value);

// Main window placement and the desktop it was stored on.
LUMENO_API void piSetDesktopSize(short width, short height);
LUMENO_API void piSetWindowPlacement(const WindowPlacement* placement);
LUMENO_API void piGetWindowPlacement(WindowPlacement* placement);
LUMENO_API short piIsWindowPlacementLoaded();
