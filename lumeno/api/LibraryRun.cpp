// The library's own run: made by the main program's piStartLibrary, before its mode calls,
// and ended in its fixed order by piStopLibrary, before the program unloads the library. Nothing
// is made when the library is loaded. lumeno-dump calls the same pair; the tests make runs of
// their own besides.

#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "lumeno/api/PlugInRun.h"
#include "platform/ExportGuard.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace {

std::mutex libraryRunMutex;
// Owned; null until piStartLibrary and after piStopLibrary. A plain pointer, so that neither the
// load nor the unload of the library runs any code: a run that the program never stopped is not
// ended at exit, after the program's basic-functions run is gone.
PlugInRun* libraryRun = nullptr; // under libraryRunMutex

// The main program may be a C program: a failure to start or end the run is logged, not thrown.
void logLibraryRunFailure(std::string_view why) {
    FDaddToLogFile("Plug-in library run: " + std::string(why) + "\r\n");
}

} // namespace

extern "C" {

int piStartLibrary(void) {
    return platform::guardExport(
        -1,
        [] {
            const std::lock_guard lock(libraryRunMutex);
            if (libraryRun) {
                return -1;
            }
            libraryRun = new PlugInRun;
            return 0;
        },
        logLibraryRunFailure);
}

int piStopLibrary(void) {
    // An end that throws has still ended the run, but not as it should: a failure like an error.
    return platform::guardExport(
        1,
        [] {
            const std::lock_guard lock(libraryRunMutex);
            const std::unique_ptr<PlugInRun> ending(std::exchange(libraryRun, nullptr));
            if (!ending) {
                return -1;
            }
            // The end writes files of its own (the window states, the unused texts); one it could
            // not write is a failure of the run that the program's exit must show.
            const int before = ending->errors.getErrorCount();
            ending->end();
            return ending->errors.getErrorCount() > before ? 1 : 0;
        },
        logLibraryRunFailure);
}

} // extern "C"
