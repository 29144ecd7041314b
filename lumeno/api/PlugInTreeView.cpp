/*
 * Passes the show flag and the model's root to the factory's structure panel; without a run or a
 * factory nothing opens and visibility is false.
 */
#include "interfaces/PlugIn.h"

#include "lumeno/api/PlugInRun.h"
#include "lumeno/run/RunModel.h"

void piOpenTreeView(bool show) {
    if (!PlugInRun::exists() || !PlugInRun::current().factory) {
        return;
    }
    PlugInRun::current().factory->strukturPanel.open(show, runModel().root.get());
}

bool piTreeViewIsVisible() {
    return PlugInRun::exists() && PlugInRun::current().factory &&
           PlugInRun::current().factory->strukturPanel.isVisible();
}
