#pragma once

// A project folder's model imported as a visualisation run imports it, without the window states
// of an earlier run.

#include "lumeno/api/PlugInRun.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/plugin/ModeFlags.h"

#include <memory>

inline void importForViewing(PlugInRun& run) {
    setModeFlag(MODE_IMPORT_XML | MODE_VISUALIZE);
    run.factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
    run.factory->keepWindowStates = false;
    run.factory->import("modul.xml");
}
