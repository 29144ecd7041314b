#pragma once

// What the import and the design compilation build of the model, kept by the run until the model
// is released. The module definitions, pictures, surfaces and the code writer's lists join here as
// they come to be read, each released at its place in releaseRunModel.

#include "lumeno/model/ElementLinkHooks.h"
#include "lumeno/model/Modul.h"

#include <memory>

struct RunModel {
    // The module tree; null until it is built.
    std::unique_ptr<Modul> root;
    // How element references wait for the rest of the model.
    ElementLinkHooks linkHooks;
    // The longest module C name built so far.
    int16_t longestCName = 0;
};
// The current run's.
RunModel& runModel();

// Releases the model of the current run, in this order: the module tree, the names of the model's
// source files, the embedded displays, the defines. The run's other state stays.
void releaseRunModel();
