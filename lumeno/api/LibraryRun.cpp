// The library's own run: made by the main program's piStartLibrary, before its mode calls,
// and ended in its fixed order by piStopLibrary, before the program unloads the library. Nothing
// is made when the library is loaded. lumeno-dump calls the same pair; the tests make runs of
// their own besides.

#include "interfaces/PlugIn.h"
#include "lumeno/api/PlugInRun.h"

#include <memory>
#include <mutex>

namespace {

std::mutex libraryRunMutex;
// Null until piStartLibrary; constant-initialised.
constinit std::unique_ptr<PlugInRun> libraryRun;

} // namespace

extern "C" {

int piStartLibrary(void) {
    const std::lock_guard lock(libraryRunMutex);
    if (libraryRun) {
        return -1;
    }
    libraryRun = std::make_unique<PlugInRun>();
    return 0;
}

int piStopLibrary(void) {
    std::unique_ptr<PlugInRun> ending;
    {
        const std::lock_guard lock(libraryRunMutex);
        if (!libraryRun) {
            return -1;
        }
        ending = std::move(libraryRun);
    }
    ending.reset();
    return 0;
}

} // extern "C"
