// The project's simulation library: its loading and binding, and the calls the main program makes
// into it through the plug-in.

#include "interfaces/PlugInSimulation.h"

#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/SurfaceView.h"
#include "platform/Codec.h"
#include "platform/Dc.h"

#include <array>
#include <filesystem>
#include <string>

namespace {

constexpr int16_t simulationCode = -100;
constexpr int32_t fatalRuntimeMessage = 10028;
// What a name of a task may take in the simulation's answer, its terminating zero included.
constexpr int32_t taskNameCapacity = 256;

// The library is the project's own, by absolute path: a library of that name in the working folder
// or on the loader's path is never taken instead.
std::filesystem::path simulationLibraryPath() {
    std::filesystem::path found = FDresolveFile("sim.so", false);
    return found.empty() ? FDgetProjectFolder() / "sim.so" : found;
}

// Views draw the simulation's share over their pictures while its SimDraw is bound.
void bindSimDraw() {
    const SimDrawFn simDraw = simEntries().SimDraw;
    if (!simDraw) {
        openViews().simDraw = nullptr;
        return;
    }
    openViews().simDraw = [simDraw](platform::Dc& dc) { dc.drawWithCairo([simDraw](cairo_t* cr) { simDraw(cr); }); };
}

int32_t transfer(SimImageFn entry, char* image) {
    if (entry) {
        entry(image);
    }
    return 0;
}

} // namespace

namespace {

// `required`: a library that is not there ends the process; otherwise the run goes without the
// library's part.
void loadSimulationLibrary(bool required) {
    if (FDhasArgumentStartingWith("/EXPCTR")) {
        return;
    }
    const std::filesystem::path path = simulationLibraryPath();
    std::error_code absent;
    if (!required && !std::filesystem::exists(path, absent)) {
        errHandler().send(ErrHandler::Severity::Log,
                          "piLoadSimDLL: no simulation library " + path.string() + ", the run goes without it\r\n");
        return;
    }
    platform::DynamicLibrary& library = systemSettings().simDll;
    errHandler().send(ErrHandler::Severity::Log, "piLoadSimDLL: " + path.string() + "\r\n");
    if (!library.load(path.string())) {
        errHandler().send(ErrHandler::Severity::Log, "piLoadSimDLL: " + library.error() + "\r\n");
        // The library is a shared object that the simulation project builds; the reason the loader
        // gives (missing, wrong architecture, a missing dependency) is what helps.
        reportFatalError(simulationCode,
                         "Unable to load the simulation library.\n" +
                             platform::utf8ToWindows1252(library.loadFailures()) +
                             "\nPlease check that the project folder holds sim.so, built from the simulation "
                             "project for this system.",
                         "", true);
        return;
    }
    const std::string missing =
        bindSimEntries(simLibrary(), [&library](const char* name) { return library.symbol(name); });
    bindSimDraw();
    if (missing.empty()) {
        return;
    }
    const std::string text = "unable to find sim.DLL functions " + missing + " ";
    // The library is the place of what it lacks, not the model, which the run has not read yet.
    const std::string place = platform::utf8ToWindows1252(path.string());
    const ErrHandler::PlaceScope atLibrary(errHandler(), place);
    if (!isExportMode()) {
        showRuntimeMessage(fatalRuntimeMessage, platform::windows1252ToUtf16(text), {}, 0);
    }
    reportFatalError(simulationCode, text, place, false);
}

} // namespace

void piLoadSimDLL() {
    loadSimulationLibrary(true);
}

void piLoadSimDLLIfPresent() {
    loadSimulationLibrary(false);
}

void* piGetSimDllInst() {
    return systemSettings().simDll.handle();
}

int32_t piSendParamData(char* image) {
    return transfer(simEntries().sendParamData, image);
}

int32_t piSendSysParamData(char* image) {
    return transfer(simEntries().sendSystemData, image);
}

int32_t piSendProcData(char* image) {
    return transfer(simEntries().sendProcData, image);
}

int32_t piGetProcData(char* image) {
    return transfer(simEntries().getProcData, image);
}

int32_t piGetParamData(char* image) {
    return transfer(simEntries().getParamData, image);
}

void piSysmem2com() {
    const SimVoidFn sysmem2com = simEntries().SimSysmem2com;
    if (sysmem2com && isSimulationMode()) {
        sysmem2com();
    }
}

void piSetSimDllBetriebsart(int16_t mode) {
    const SimSetModeFn setMode = simEntries().setMode;
    if (setMode && !hasMode(MODE_EXPORT_CTR)) {
        setMode(static_cast<uint16_t>(mode));
    }
}

void piMinMaxReset() {
    if (const SimVoidFn reset = simEntries().SimMinMaxReset) {
        reset();
    }
}

int16_t piGetActTaskState(int16_t task, int16_t* first, int16_t* second, int16_t* third, int16_t* fourth,
                          std::string& name) {
    name.clear();
    const SimGetActTaskStateFn getState = simEntries().SimGetActTaskState;
    if (!getState) {
        return 0;
    }
    std::array<char, taskNameCapacity> buffer{};
    const int16_t result = getState(task, first, second, third, fourth, buffer.data(), taskNameCapacity);
    // A library that wrote no zero within its capacity still gives no more than the buffer.
    buffer.back() = '\0';
    name = buffer.data();
    return result;
}

void piExecCFunc(uint8_t function) {
    if (const SimExecCFuncFn exec = simEntries().SimExecCFunc) {
        exec(function);
    }
}

void piGetKaliStd(int16_t kind, const char* element, int16_t* first, int16_t* second, int16_t* third, int16_t* fourth) {
    if (const SimGetKaliStdFn get = simEntries().SimGetKaliStd) {
        get(kind, element, first, second, third, fourth);
    }
}

void piGetPhysAct(int16_t kind, const char* element, int32_t* value) {
    if (const SimGetPhysWertFn get = simEntries().SimGetPhysWert) {
        get(kind, element, value);
    }
}

int16_t piGetKaliData(int16_t kind, const char* element, uint8_t* data) {
    const SimGetKaliDataFn get = simEntries().SimGetKaliData;
    return get ? get(kind, element, data) : int16_t{0};
}

void piSetKaliData(int16_t kind, const char* element, uint8_t* data) {
    if (const SimSetKaliDataFn set = simEntries().SimSetKaliData) {
        set(kind, element, data);
    }
}
