#include "Calls.h"

#include "CallHost.h"
#include "interfaces/gid_vec.h"
#include "lumeno/api/HeadlessHost.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/FatalError.h"
#include "tools/ToolRun.h"

#include <iostream>

namespace {

// A quit request is the tool's to act on: it stays in the run (requestedQuitCode) and becomes the
// exit code once the input has been worked through.
class CallsHost : public HeadlessHost {
public:
    void requestQuit(int /*exitCode*/) override {}
};

} // namespace

int runCalls(const std::filesystem::path& /*folder*/, bool simulate, const CallTable& table) {
    // The main program keeps the element list that its id lists are made over.
    const struct_tables elementList;
    CallsHost program;
    const LibraryRun library;
    PlugInRun& run = PlugInRun::current();
    run.setHost(&program);
    setModeFlag(MODE_IMPORT_XML | (simulate ? MODE_SIMULATE : MODE_VISUALIZE));
    run.factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
    run.factory->keepWindowStates = false;
    run.factory->import("modul.xml");
    runCallLines(table, std::cin, std::cout, std::cerr);
    return requestedQuitCode().value_or(0);
}
