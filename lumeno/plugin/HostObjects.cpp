/*
 * Answers the library's questions to its host from the objects held for the current run. HeldHost
 * and the free functions at the end both go through the holders: the set-up is fetched anew on
 * each question and may still be missing, and the id lists go through the id-list maker. A missing
 * object gives null, 0 or no action, so callers have to test what they get.
 */
#include "lumeno/plugin/HostObjects.h"

#include "lumeno/plugin/RunBinding.h"

HostInterfaceHolders& hostInterfaces() {
    return RunBinding<HostInterfaceHolders>::current();
}

CSystemSetup* HeldHost::system() const {
    return holders_.system ? holders_.system->getSystem() : nullptr;
}

// Without an id-list maker this answers null and the other two id-list calls do nothing, so a
// caller may run the whole sequence of create, add and delete.
gid_vec* HeldHost::createGidVec() {
    return holders_.idLists ? holders_.idLists->create() : nullptr;
}

void HeldHost::addGidVecId(gid_vec* ids, int32_t elementId) {
    if (holders_.idLists) {
        holders_.idLists->add(ids, elementId);
    }
}

void HeldHost::deleteGidVec(gid_vec* ids) {
    if (holders_.idLists) {
        holders_.idLists->destroy(ids);
    }
}

rw_channel* HeldHost::getHostChannel() {
    CSystemSetup* setup = system();
    return setup ? setup->getReadChannel() : nullptr;
}

CConnection* HeldHost::getHostConnection() {
    CSystemSetup* setup = system();
    return setup ? setup->getConnection() : nullptr;
}

int HeldHost::getHostPanelMode() {
    CSystemSetup* setup = system();
    return setup ? setup->getPanelMode() : 0;
}

ctr_engine* getHostEngine() {
    const HostInterfaceHolders& holders = hostInterfaces();
    CSystemSetup* setup = holders.system ? holders.system->getSystem() : nullptr;
    return setup ? setup->getEngine() : nullptr;
}

int32_t getGidVecLength(gid_vec* ids) {
    const HostInterfaceHolders& holders = hostInterfaces();
    return holders.idLists ? holders.idLists->getLength(ids) : 0;
}
