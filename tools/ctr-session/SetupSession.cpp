#include "SetupSession.h"

#include "LibrarySession.h"
#include "ModelSteps.h"
#include "PanelSession.h"
#include "SerialSession.h"
#include "common/app/start/HostObjects.h"
#include "common/setup/CSystemSetup.h"
#include "common/setup/PlugInAnswers.h"
#include "common/setup/PlugInDllConnectionHost.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInStart.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/HostObjects.h"
#include "lumeno/plugin/SimLibrary.h"
#include "platform/TerminationSignals.h"

#include <iostream>
#include <memory>
#include <string_view>

namespace {

// The session's controller is the one on --device, without it there is none; with --library the
// library connection is the session's, else the program's.
class SessionConnections final : public ProgramConnections {
public:
    explicit SessionConnections(const SessionOptions& options) : options_(options) {}

    std::unique_ptr<CConnection> libraryConnection(const std::string& libraryName, const struct_header& head,
                                                   SetupPlugIn& plugIn, RuntimeMessageSink& messages,
                                                   std::unique_ptr<LibraryHostAnswers> answers) override {
        if (options_.library) {
            return makeLibrarySessionConnection(messages);
        }
        return ProgramConnections::libraryConnection(libraryName, head, plugIn, messages, std::move(answers));
    }
    std::unique_ptr<CConnection> serialConnection(int, const struct_header&, RuntimeMessageSink& messages) override {
        return makeConnection(options_, messages);
    }

private:
    const SessionOptions& options_;
};

void printRecording(SystemSetup& setup) {
    std::cout << "recording " << setup.getRecordingName() << ' ' << setup.getEngineHandle()->getLastRecord() + 1
              << '\n';
}

// The plug-in reaches the set-up through its host objects while the set-up lives, as it does in
// the program after piInitPlugIn: the set-up and the element lists an element's write names
// itself in.
class PlugInSees {
public:
    explicit PlugInSees(SystemSetup& setup) : previousHost_(hostAccess().host) {
        HostInterfaceHolders& holders = hostInterfaces();
        holders.system = std::make_unique<HostSystem>([&setup]() -> CSystemSetup* { return &setup; });
        holders.idLists = std::make_unique<HostGidVec>();
        hostAccess().host = &holders.host;
        piLateInit();
    }
    ~PlugInSees() {
        hostInterfaces().idLists.reset();
        hostInterfaces().system.reset();
        hostAccess().host = previousHost_;
        piLateInit();
    }
    PlugInSees(const PlugInSees&) = delete;
    PlugInSees& operator=(const PlugInSees&) = delete;

private:
    PlugInHost* previousHost_;
};

// The simulation runs the model while the set-up lives, whose images it fills: as in the program,
// whose start ends by starting it and whose main window ends it before the set-up goes.
class SimulationRun {
public:
    explicit SimulationRun(bool simulate) : simulate_(simulate) {
        if (simulate_) {
            if (const SimVoidFn startSim = simEntries().start_sim) {
                startSim();
            }
        }
    }
    ~SimulationRun() {
        if (simulate_) {
            piEndThreads();
        }
    }
    SimulationRun(const SimulationRun&) = delete;
    SimulationRun& operator=(const SimulationRun&) = delete;

private:
    bool simulate_;
};

} // namespace

SwitchResult parseSetupSwitch(int argc, char** argv, int& index, SessionOptions& options) {
    const std::string_view arg = argv[index];
    if (arg == "--sim") {
        options.simulate = true;
        return SwitchResult::Taken;
    }
    if (arg == "--record") {
        options.recordLive = true;
        return SwitchResult::Taken;
    }
    if (arg != "--save" && arg != "--open") {
        return SwitchResult::NotMine;
    }
    if (index + 1 >= argc) {
        return SwitchResult::Error;
    }
    const std::string_view value = argv[++index];
    if (value.empty()) {
        return SwitchResult::Error;
    }
    (arg == "--save" ? options.saveAs : options.openFile) = value;
    return SwitchResult::Taken;
}

const char* setupUsage() {
    return "  --sim             run against the project's simulation library (sim.so in the project folder)\n"
           "                    through the system set-up, as the program's simulation mode does; the\n"
           "                    library runs from the set-up (start_sim) to the session's end (end_sim)\n"
           "  --record          record into the set-up's temporary recording for --seconds (a private\n"
           "                    folder under $TMPDIR, removed at the end)\n"
           "  --save FILE.qlf   at the end, save the recording under FILE.qlf and its three .nc files;\n"
           "                    prints \"recording <name> <measurement records>\"\n"
           "  --open FILE.qlf   first, open a saved recording; prints \"recording <name> <measurement\n"
           "                    records>\" (\"---\" and 0 when it holds none); SIGTERM or SIGINT while it\n"
           "                    opens ends the session with 1 and leaves no part of a copy\n";
}

bool wantsSetup(const SessionOptions& options) {
    return options.simulate || options.recordLive || !options.saveAs.empty() || !options.openFile.empty() ||
           !options.panelActions.empty() || hasModelSteps(options);
}

int runSetupSession(const SessionOptions& options, SessionApplication& application, CommInterfaceOptions commOptions,
                    const SetupSteps& afterFetch) {
    // Writes reach the controller, or the simulation, as from a receiving record panel.
    application.setPanelMode(options.simulate || !options.device.empty() || options.library ? 1 : 0);
    SystemSetupOptions setupOptions;
    setupOptions.startMode = options.simulate ? 2 : 1;
    // As the program's: a simulation is sent parameter files that a visualisation only records.
    application.setStartMode(setupOptions.startMode);
    // The value interface's answers serve the set-up too, with the session's replacements.
    setupOptions.plugIn = std::dynamic_pointer_cast<SetupPlugIn>(commOptions.plugIn);
    if (!setupOptions.plugIn) {
        setupOptions.plugIn = std::make_shared<PlugInAnswers>();
    }
    setupOptions.comm = std::move(commOptions);
    setupOptions.connections = std::make_shared<SessionConnections>(options);
    SystemSetup setup(options.simulate, piGetComDllName(), std::move(setupOptions));
    setup.setPanelModeSource([&application] { return static_cast<uint8_t>(application.recordPanelMode()); });
    setup.setNovalMarkers();
    setup.getEngine()->fillNoValues();
    setup.applyRates();
    setup.getEngine()->setAcquisitionPeriod(static_cast<int16_t>(options.acquisitionMs));
    setup.getEngine()->setStorePeriod(options.storeMs);
    const PlugInSees plugInSees(setup);
    const SimulationRun simulationRun(options.simulate);

    int result = 0;
    if (!options.openFile.empty()) {
        // A recording of gigabytes takes its time: a termination signal meanwhile stops the opening,
        // and the session ends as at its end, so that no part of a copy stays behind.
        platform::catchTerminationSignals();
        setup.openRecording(options.openFile.string().c_str());
        platform::releaseTerminationSignals();
        if (platform::terminationRequested()) {
            std::cerr << "ctr-session: ended by a signal while opening the recording\n";
            return 1;
        }
        printRecording(setup);
        if (std::string_view(setup.getRecordingName()) == "---") {
            result = 1;
        }
    }
    ctr_engine_handle* handle = setup.getEngineHandle();
    if (options.recordLive) {
        setup.getEngine()->writeParameterRecord();
        handle->startRecording();
    }
    const auto steps = [&]() {
        return afterFetch ? afterFetch(*setup.getConnection(), *setup.getCommInterface(), *handle) : 0;
    };
    const int stepsResult =
        !options.panelActions.empty()
            ? (connectionFailed(*setup.getConnection()) ? 1 : runPanelSession(options, application, setup))
            : runSerialSession(options, *setup.getConnection(), *setup.getCommInterface(), steps);
    if (stepsResult != 0) {
        result = 1;
    }
    if (platform::terminationRequested()) {
        // Asked to end: as at the program's end by a signal, nothing more is saved.
        return 1;
    }
    if (options.recordLive) {
        handle->stopRecording();
    }
    if (!options.saveAs.empty()) {
        const int saved = setup.saveRecording(options.saveAs.string());
        if (saved != 0) {
            std::cerr << "ctr-session: the save answered " << saved << '\n';
            result = 1;
        }
        printRecording(setup);
    }
    return result;
}
