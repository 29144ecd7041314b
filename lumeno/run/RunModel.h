#pragma once

// What the import and the design compilation build of the model, kept by the run until the model
// is released. The module definitions, pictures, surfaces and the code writer's lists join here as
// they come to be read, each released at its place in releaseRunModel.
//
// Every layer reaches the model through this slot, but the parts belong to layers above the run's:
// they are held here through their forward-declared owners. Whatever needs them complete (making
// and destroying them, releaseRunModel) is defined in lumeno/api/RunModelParts.cpp.

#include <cstdint>
#include <memory>
#include <vector>

class Modul;
class ModulList;
class PlugInSystem;
struct SettingsTable;
class VisBitmap;
class VisPict;
class VisPictList;

struct RunModel {
    RunModel();
    ~RunModel();
    RunModel(const RunModel&) = delete;
    RunModel& operator=(const RunModel&) = delete;

    // The module tree; null until it is built.
    std::unique_ptr<Modul> root;
    // The "V_" instances that the module C tables make of base definitions, outside the tree.
    std::vector<std::unique_ptr<Modul>> baseInstances;
    // The two box modules under "Root"; null when the settings name no surface for them.
    Modul* aboutBox = nullptr;
    Modul* vdmBox = nullptr;
    // Created once the definition "System" is found.
    std::unique_ptr<PlugInSystem> system;
    // Every module built in the run; 16 bits, as the log reports it.
    int16_t modulCount = 0;
    // The lists below are made with the model and are never null.
    // The modules that the tree build enters for the controller.
    std::unique_ptr<ModulList> modulList;
    // The targets of the controller export.
    std::unique_ptr<ModulList> targetList;
    // The settings table of the model file, in file order.
    std::unique_ptr<SettingsTable> settingsTable;
    // The picture definitions of the model, in the order they were read.
    std::unique_ptr<VisPictList> pictures;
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
