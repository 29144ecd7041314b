#include "Calls.h"

#include "CallHost.h"
#include "interfaces/PlugInModes.h"
#include "interfaces/PlugInSimulation.h"
#include "interfaces/PlugInStart.h"
#include "interfaces/gid_vec.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/run/FatalError.h"
#include "tools/ToolRun.h"

#include <iostream>

namespace {

// The main program's mode word for the run.
void modeCalls(bool simulate) {
    piCmdIMPORTXML();
    if (simulate) {
        piCmdSIMULATE();
    } else {
        piCmdVISUALIZE();
    }
}

// As the main program ends: the main window closes, then the program.
void stopCalls() {
    piAbortDesComp();
    piEndThreads();
    piFinishExport();
    piUninstallApiDll();
}

} // namespace

int runCalls(const std::filesystem::path& folder, bool simulate, const CallTable& table) {
    // The main program keeps the element list that its id lists are made over.
    const struct_tables elementList;
    // The run's headless host keeps a quit request in the run (requestedQuitCode); it becomes the
    // exit code once the input has been worked through.
    const LibraryRun library;

    // The main program's start calls, in its order.
    piCheckVersion();
    if (simulate) {
        piLoadSimDLL();
    }
    piSetExitFunction(printHostExit);
    piSetQLCallCommon(nullptr, printHostCommand);
    modeCalls(simulate);
    piSetCmdPath(folder.string().c_str());
    piSetSimDllBetriebsart(0);
    const bool failed = piInitPlugIn(new CallGetSystem(std::cout), new WindowlessViews, new CallIdLists);
    if (PlugInRun::current().factory) {
        // A run without windows has no placement to keep: the project keeps its window states.
        PlugInRun::current().factory->keepWindowStates = false;
    }
    if (failed) {
        std::cerr << "lumeno-dump: piInitPlugIn failed: no module tree in \"" << folder.string() << "\"\n";
    } else {
        piLateInit();
        runCallLines(table, std::cin, std::cout, std::cerr);
    }
    stopCalls();
    std::cout.flush();
    return requestedQuitCode().value_or(failed ? 1 : 0);
}
