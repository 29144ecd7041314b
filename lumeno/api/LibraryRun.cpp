// The run of the shared library: made when the library is loaded, since the main program's mode
// calls come before the start, and ended in its fixed order when the library is unloaded. Built
// into the shared library only; tools and tests that link the library's code make runs of their
// own.

#include "lumeno/api/PlugInRun.h"

#include <memory>

namespace {

const std::unique_ptr<PlugInRun> libraryRun = std::make_unique<PlugInRun>();

} // namespace
