/*
 * Clears the marks of an export on the templates, frees the run's shared definitions in dependency
 * order and answers the current run's instance.
 */
#include "lumeno/model/ModelRoots.h"

#include "lumeno/plugin/RunBinding.h"

void ModelRoots::resetForRun() {
    if (deviceChain) {
        deviceChain->resetRunMarks();
    }
}

void ModelRoots::release() {
    definitionList.reset();
    definitionIndex.clear();
    deviceChain.reset();
    deviceTail = nullptr;
    energyProfiles.clear();
    energyGroups.clear();
    useCaseDiagrams.clear();
}

ModelRoots& modelRoots() {
    return RunBinding<ModelRoots>::current();
}
