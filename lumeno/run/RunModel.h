#pragma once

// What the import and the design compilation build of the model, kept by the run until the model
// is released. The module definitions, pictures, surfaces and the code writer's lists join here as
// they come to be read, each released at its place in releaseRunModel.

#include "lumeno/model/ITable.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulList.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/shapes/VisPict.h"

#include <cstdint>
#include <memory>

class VisBitmap;

struct RunModel {
    // The module tree; null until it is built.
    std::unique_ptr<Modul> root;
    // The two box modules under "Root"; null when the settings name no surface for them.
    Modul* aboutBox = nullptr;
    Modul* vdmBox = nullptr;
    // Created once the definition "System" is found.
    std::unique_ptr<PlugInSystem> system;
    // Every module built in the run; 16 bits, as the log reports it.
    int16_t modulCount = 0;
    // The modules that the tree build enters for the controller.
    ModulList modulList;
    // The targets of the controller export.
    ModulList targetList;
    // The settings table of the model file, in file order.
    SettingsTable settingsTable;
    // The picture definitions of the model, in the order they were read.
    VisPictList pictures;
    // The two internal pictures of the list that state machines and activity charts place as their
    // icons, with their bitmaps; made by the system creation.
    VisPict* internalStateMachinePict = nullptr;
    VisPict* internalActivityChartPict = nullptr;
    VisBitmap* internalStateMachineBitmap = nullptr;
    VisBitmap* internalActivityChartBitmap = nullptr;
    // The longest module C name built so far.
    int16_t longestCName = 0;
};
// The current run's.
RunModel& runModel();

// Releases the model of the current run, in this order: the module tree, the settings table, the run-time system
// object with its pending links, the model's display definitions, the picture definitions, the names of the model's
// source files, the embedded displays, the defines. The run's other state stays.
void releaseRunModel();
