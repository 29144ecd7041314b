#include "interfaces/PlugIn.h"

#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/WindowStateList.h"

void piWriteWindowStatesAscii() {
    beginWindowStatesAscii();
    if (piTreeViewIsVisible()) {
        recordViewWindowState(structurePanelStateKey(), {});
    }
}

void piCloseWindowStatesAscii() {
    endWindowStatesAscii();
}

void piSetDelWindowStates() {
    systemSettings().deleteWindowStates = 1;
}
