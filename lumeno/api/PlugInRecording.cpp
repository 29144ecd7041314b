/*
 * Hands the host channel to the system object, if one exists.
 */
#include "interfaces/PlugIn.h"

#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/HostAccess.h"

void piLateInit() {
    if (PlugInSystem* system = plugInSystem()) {
        system->lateInit(getHostChannel());
    }
}
