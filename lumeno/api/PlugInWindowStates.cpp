#include "interfaces/PlugIn.h"

#include "lumeno/api/PlugInRun.h"
#include "lumeno/import/Factory.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/WindowStateList.h"

void piWriteWindowStatesAscii() {
    beginWindowStatesAscii();
    if (piTreeViewIsVisible()) {
        // Its place too, so that it comes back where the operator left it.
        const std::optional<WindowStateRect> place = PlugInRun::current().factory->strukturPanel.place();
        recordViewWindowState(structurePanelStateKey(), place.value_or(WindowStateRect{}));
    }
}

void piCloseWindowStatesAscii() {
    endWindowStatesAscii();
}

void piSetDelWindowStates() {
    systemSettings().deleteWindowStates = 1;
}
