/*
 * Keeps the burst graph's length in the system object: the library is asked only while the stored
 * length is not positive, and only a positive answer is stored.
 */
#include "lumeno/model/BurstGraph.h"

#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/SimLibrary.h"

int64_t fetchBurstGraphTime(PlugInSystem& system) {
    if (system.getBurstGraphTime() <= 0) {
        if (const SimGetTimeFn ask = simEntries().SimGetBurstGraTime) {
            const int64_t time = ask();
            if (time > 0) {
                system.setBurstGraphTime(time);
                system.setInitialZoom();
            }
        }
    }
    return system.getBurstGraphTime();
}
