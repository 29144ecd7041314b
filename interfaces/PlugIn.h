#pragma once

// The functions that the plug-in library offers the main program.

#include "interfaces/Export.h"
#include "interfaces/WindowPlacement.h"

#include <string>
#include <string_view>

// The library's own run: piStartLibrary makes it (the main program calls it first, before the mode
// calls), piStopLibrary ends it (last, before the library is unloaded). Loading the library makes
// nothing; every call that needs the run fails while none is started. Each answers 0; a second
// start while a run lives, and a stop without a started run, change nothing and answer -1. A stop
// answers 1 when the run's end reported an error (a file of the project it could not write).
extern "C" {
LUMENO_API int piStartLibrary(void);
LUMENO_API int piStopLibrary(void);
}

// Project settings file.
LUMENO_API std::string piGetProjectIniString(const char* section, const char* key, const char* defaultValue);
LUMENO_API void piWriteProjectIniString(std::u16string_view section, std::u16string_view key,
                                        std::u16string_view value);

// Main window placement and the desktop it was stored on.
LUMENO_API void piSetDesktopSize(short width, short height);
LUMENO_API void piSetWindowPlacement(const WindowPlacement* placement);
LUMENO_API void piGetWindowPlacement(WindowPlacement* placement);
LUMENO_API short piIsWindowPlacementLoaded();

// The window states of the surface windows ("Windowstates.ascii"). The main program calls
// piWriteWindowStatesAscii when its main frame closes, before its child windows are destroyed (each
// view then writes its state), and piCloseWindowStatesAscii after them. piSetDelWindowStates asks
// for both window-state files to be deleted at the end of the run.
LUMENO_API void piWriteWindowStatesAscii();
LUMENO_API void piCloseWindowStatesAscii();
LUMENO_API void piSetDelWindowStates();

// The structure panel of the module tree: true makes its window when none exists and shows it,
// false destroys it; nothing without a run's factory. Whether its window exists.
LUMENO_API void piOpenTreeView(bool show);
LUMENO_API bool piTreeViewIsVisible();
