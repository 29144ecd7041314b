// The library's own run: made by the main program's piStartLibrary, before its mode calls,
// and ended in its fixed order by piStopLibrary, before the program unloads the library. Nothing
// is made when the library is loaded. lumeno-dump calls the same pair; the tests make runs of
// their own besides.

#include "interfaces/PlugIn.h"
#include "lumeno/api/PlugInRun.h"

#include <memory>
#include <mutex>
#include <utility>

namespace {

std::mutex libraryRunMutex;
// Owned; null until piStartLibrary and after piStopLibrary. A plain pointer, so that neither the
// load nor the unload of the library runs any code: a run that the program never stopped is not
// ended at exit, after the program's basic-functions run is gone.
PlugInRun* libraryRun = nullptr; // under libraryRunMutex

} // namespace

extern "C" {

int piStartLibrary(void) {
    const std::lock_guard lock(libraryRunMutex);
    if (libraryRun) {
        return -1;
    }
    libraryRun = new PlugInRun;
    return 0;
}

int piStopLibrary(void) {
    const std::lock_guard lock(libraryRunMutex);
    const std::unique_ptr<PlugInRun> ending(std::exchange(libraryRun, nullptr));
    if (!ending) {
        return -1;
    }
    // The end writes files of its own (the window states, the unused texts); one it could not
    // write is a failure of the run that the program's exit must show.
    const int before = ending->errors.getErrorCount();
    ending->end();
    return ending->errors.getErrorCount() > before ? 1 : 0;
}

} // extern "C"
