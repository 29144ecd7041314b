#pragma once

// What a run keeps of the module windows beside the modules' own tables of open views.

#include "lumeno/codegen/EmbDisplay.h"

#include <list>
#include <string>

struct ModulWindowState {
    // Set except while the start windows open: a window opened at the start runs no enter actions.
    bool interactiveOpen = true;
    // The title of the root module's window, which the main program shows as the root
    // information; at most 99 UTF-16 characters.
    std::u16string rootInfo;
    // The modules' copies of the embedded display definitions, the newest first.
    std::list<EmbDisplay> assignedDisplays;
};
// The current run's.
ModulWindowState& modulWindowState();
