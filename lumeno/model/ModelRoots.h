#pragma once

// The definitions that the model file gives the whole run: the data-type templates, the module
// definitions and the energy groups and profiles. Unlike the module tree they outlive a release of
// the run's model and go only when the run ends, after the settings (the simulation library may
// still reference them until it is unloaded with the settings).

#include "lumeno/codegen/ElementInfo.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/EProfile.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/UseCases.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct ModelRoots {
    ModelRoots() = default;
    ~ModelRoots() { release(); }
    ModelRoots(const ModelRoots&) = delete;
    ModelRoots& operator=(const ModelRoots&) = delete;

    std::unique_ptr<Device> deviceChain; // the data-type templates
    // Where appendDevice last appended, used only while the chain is there: every definition with
    // energy elements adds templates, and walking the chain for each made the import quadratic.
    Device* deviceTail = nullptr;
    // The module definitions in file order.
    std::unique_ptr<ModulDef> definitionList;
    // Its end and its definitions by name, through which newModulDef and findModulDef go.
    DefinitionIndex definitionIndex;
    // The energy groups and profiles of the model by name, in ascending order; a profile refers
    // to its group, so the profiles go first.
    std::map<std::string, ElementInfo> energyGroups;
    std::map<std::string, EProfile> energyProfiles;
    // The requirement planning, in model order; only the use-case listing reads it.
    std::vector<UseCaseDiagram> useCaseDiagrams;

    // Between two target exports: clears the marks that an export leaves on the templates.
    void resetForRun();
    // Frees the definitions before the templates they name, and the profiles before their groups.
    void release();
};
// The current run's.
ModelRoots& modelRoots();
