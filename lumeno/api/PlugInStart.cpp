// The start and the stop of the plug-in library as the main program calls them.

#include "interfaces/PlugInStart.h"

#include "interfaces/PlugIn.h"

#include "fundel/CommandLineSearch.h"
#include "fundel/Fundel.h"
#include "lumeno/api/CompileRun.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/api/WindowHost.h"
#include "lumeno/import/Factory.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/HostObjects.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/plugin/Version.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/WindowStateList.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewWindow.h"
#include "platform/Numbers.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

// The jobs that open no windows but the root's, and keep no window states.
constexpr uint16_t exportJobs = MODE_EXPORT_CTR | MODE_EXPORT_HTML | MODE_EXPORT_QHTML | MODE_EXPORT_XML;
constexpr uint16_t documentationJobs = MODE_EXPORT_HTML | MODE_EXPORT_QHTML;
constexpr uint16_t viewJobs = MODE_VISUALIZE | MODE_NOEMB | MODE_SIMULATE;
constexpr int32_t shallowDisplayMessage = 20003;
constexpr int32_t fullColourDepth = 24;
constexpr int16_t versionFileCode = -38;

// The colour depth is a warning once per start, and only where views are shown: the screen of the
// root's main view is the one the operator works on.
void checkColourDepth(SurfaceView* mainView) {
    if (!hasMode(viewJobs) || systemSettings().embHmiRequired == 0 || !mainView) {
        return;
    }
    ViewWindow* window = mainView->window();
    if (window && window->colourDepth() < fullColourDepth) {
        showRuntimeMessageNr(shallowDisplayMessage);
    }
}

void runDocumentation() {
    const std::function<int()>& generate = docOutput().generateDocumentation;
    if (!generate) {
        errHandler().send(ErrHandler::Severity::Log, "piInitPlugIn: no documentation export in this build\r\n");
        return;
    }
    if (generate() == 0) {
        std::fputs("Common: piInitPlugIn: Doku-Export beendet\r\n", stdout);
        std::fflush(stdout);
        return;
    }
    // The export reported what failed as an error, which the program's exit code counts.
    errHandler().send(ErrHandler::Severity::Log, "piInitPlugIn: Doku-Export fehlgeschlagen\r\n");
}

// The text between the line's first double quote and the next; none without two quotes.
std::optional<std::string> quotedText(const std::string& line) {
    const std::size_t open = line.find('"');
    const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    return line.substr(open + 1, close - open - 1);
}

[[noreturn]] void versionMismatch(const std::string& text) {
    reportFatalError(versionFileCode, text, "", true);
    // reportFatalError ends the process with the flag set; nothing may go on after it.
    std::_Exit(1);
}

} // namespace

void piSetHost(LumenoHost* program) {
    if (!program) {
        // The signal view's choice may be the leaving host's.
        modulWindowState().signalChoice = nullptr;
    }
    PlugInRun::current().setHost(program);
}

bool piInitPlugIn(CGetSystem* system, CCreateView* viewCreator, CGidVec* idListBuilder) {
    PlugInRun& run = PlugInRun::current();
    HostInterfaceHolders& holders = hostInterfaces();
    holders.system.reset(system);
    run.views.creator.reset(viewCreator);
    holders.idLists.reset(idListBuilder);
    // Every question of the library to its host goes through the held objects from here on.
    hostAccess().host = &holders.host;

    run.factory = std::make_unique<Factory>();
    printLaufzeit("Factory aufgebaut");
    if (!run.factory) {
        return true;
    }
    if (auto* windows = dynamic_cast<WindowHost*>(&lumenoHost())) {
        windows->equip(*run.factory);
    }
    if (hasMode(MODE_EXPORT_CTR)) {
        equipCompileRun(*run.factory);
    }
    run.factory->import("modul.i");
    Modul* root = runModel().root.get();
    if (!root) {
        // A project that did not load is left as it was found.
        run.factory->writesProjectFiles = false;
        return true;
    }
    if (!hasMode(exportJobs)) {
        readWindowStatesAscii();
    }
    if (isRunningMode()) {
        errHandler().setOperated(true);
    }
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    SurfaceView* mainView = openModulSurface(root, "0", 0, &x, &y, &width, &height, 0) == 1
                                ? root->openView(x, y, width, height, "0")
                                : root->openView(0, 0, 0, 0, "0");
    if (!hasMode(exportJobs)) {
        root->openStartViews();
        // The structure panel comes back when it was open at the end of the last run.
        const std::optional<WindowStateEntry> panel =
            findWindowStateEntry(windowStateList().fileText, structurePanelStateKey());
        if (panel && panel->open) {
            piOpenTreeView(true);
            if (PlugInRun::current().factory) {
                PlugInRun::current().factory->strukturPanel.moveTo(panel->rect);
            }
        }
    }
    if (hasMode(documentationJobs)) {
        runDocumentation();
    }
    if (hasMode(MODES_SIMULATION)) {
        if (const SimVoidFn startSim = simEntries().start_sim) {
            startSim();
        }
    }
    checkColourDepth(mainView);
    return false;
}

void piLateInit() {
    if (PlugInSystem* system = plugInSystem()) {
        system->lateInit(getHostChannel());
    }
}

void piSetQLCallCommon(void* context, int32_t (*callback)(void* context, int16_t number, char* text)) {
    if (const SimSetQlCallCommonFn setCall = simEntries().SetQlCallCommon) {
        setCall(context, callback);
    }
    HostCallbacks& callbacks = hostInterfaces().callbacks;
    callbacks.command = callback;
    callbacks.commandContext = context;
}

void piSetExitFunction(int16_t (*exitFunction)()) {
    if (FDcommandLineContains("/EXPCTR")) {
        return;
    }
    if (const SimSetExitFunctionFn setExit = simEntries().SimSetExitFunction) {
        setExit(exitFunction);
    }
}

void piSetEvtNofifier(void (*notifier)(int16_t number, bool raised, const char16_t* text)) {
    systemSettings().eventNotifier = notifier;
}

void piEndThreads() {
    if (const SimVoidFn endSim = simEntries().end_sim) {
        endSim();
    }
}

void piUninstallApiDll() {
    if (hasMode(MODE_EXPORT_CTR)) {
        return;
    }
    if (const SimVoidFn uninstall = simEntries().Sim_UninstallApiDll) {
        uninstall();
    }
}

void piFinishExport() {
    PlugInRun& run = PlugInRun::current();
    if (hasMode(MODE_EXPORT_CTR) && run.factory) {
        run.factory->progress().waitForContinue(hostInterfaces().desCompAuto != 0);
    }
}

void piAbortDesComp() {
    PlugInRun& run = PlugInRun::current();
    if (!hasMode(MODE_EXPORT_CTR)) {
        return;
    }
    if (run.factory) {
        run.factory->progress().cancel();
    }
    FDCloseQuellanFile();
    std::_Exit(1);
}

void piSetDesCompAuto(int16_t automatic) {
    hostInterfaces().desCompAuto = automatic;
}

void piCheckVersion() {
    const std::string path = FDgetenv("KSML_SYS") + "/Vorlanevers.txt";
    std::ifstream file(path);
    if (!file) {
        versionMismatch("Did not found VL_lib version file: " + path);
    }
    const std::string version = compilerVersion;
    const std::string revision = compilerRevision;
    std::string line;
    std::getline(file, line);
    const std::string readVersion = quotedText(line).value_or(std::string());
    if (readVersion != version) {
        versionMismatch("Common and vl_lib are not matching.\nCommon-Version: " + version +
                        "\nVL_lib-Version: " + readVersion);
    }
    line.clear();
    std::getline(file, line);
    const std::string readRevision = quotedText(line).value_or(std::string());
    if (readRevision != revision) {
        versionMismatch("Common and vl_lib are not matching.\nCommon-Version: " + version + "." + revision +
                        "\nVL_lib-Version: " + version + "." + readRevision);
    }
}

double piGetCommonVersion() {
    return platform::atofC(compilerVersion);
}

void piSetFlag(int32_t first, int32_t second) {
    const HostInterfaceHolders& holders = hostInterfaces();
    if (CSystemSetup* setup = holders.system ? holders.system->getSystem() : nullptr) {
        setup->setFlag(first, second);
    }
}

DllCalculate::DllCalculate(const DllCalculate& /*other*/) {}

DllCalculate& DllCalculate::operator=(const DllCalculate& /*other*/) {
    return *this;
}

void DllCalculate::calculate(gid_vec& /*inIds*/, char* /*inValues*/, gid_vec& /*outIds*/, char* /*outValues*/) {}
