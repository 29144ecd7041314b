// The main program's controller side without windows: the project imported by the plug-in library
// as the program imports it, the value interface over the connection of a run without controller,
// and views of what they hold on standard output. Used by tests and by hand; never installed.

#include "DownloadSession.h"
#include "LibrarySession.h"
#include "ModelSteps.h"
#include "PanelSession.h"
#include "RecordingSession.h"
#include "SerialSession.h"
#include "SessionApplication.h"
#include "SessionOptions.h"
#include "SetupSession.h"
#include "TablesView.h"
#include "common/setup/PlugInAnswers.h"
#include "common/values/CCommInterface.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInModes.h"
#include "interfaces/PlugInSimulation.h"
#include "interfaces/struct_list.h"
#include "lumeno/api/HeadlessHost.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/run/FatalError.h"
#include "platform/Paths.h"
#include "platform/TerminationSignals.h"
#include "tools/ToolArguments.h"
#include "tools/ToolRun.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>

namespace {

void usage(std::ostream& out) {
    out << "usage: ctr-session --project <folder> [--tables] [serial switches] [recording switches]\n"
                 "  --help     this text\n"
                 "  --project  the project folder: its modul.xml is imported as the program imports it, and\n"
                 "             its struct.lst gives the elements exchanged with the controller\n"
                 "  --tables   the value interface's tables over the connection of a run without controller,\n"
                 "             TAB-separated: \"value\" id, area class, type, kind, size and address per element\n"
                 "             in id order; \"message\" id, type, kind, size and address per message element;\n"
                 "             \"list\" io, recorded, analog and burst, each with its ids in struct.lst order;\n"
                 "             \"connection\" its kind and online state\n"
              << serialUsage() << modelStepsUsage() << libraryUsage() << recordingUsage() << setupUsage() << panelUsage()
              << downloadUsage()
              << "Every run-time message goes to standard error as \"message <n>: <text>\".\n"
                 "exit code: 0 done; 1 the project has no modul.xml or struct.lst, its import ended the run,\n"
                 "the device could not be opened, its controller never came online or a step failed; 2 a\n"
                 "usage error or no project folder\n";
}

// The tool is the host of its run: the file that the operator would choose for saved parameters is
// the one of --save-params.
class SessionHost : public HeadlessHost {
public:
    SessionHost(std::filesystem::path saveParams, TypedAnswers& answers)
        : saveParams_(std::move(saveParams)), answers_(answers) {}
    std::optional<std::filesystem::path> askSaveFileName(const SaveFileRequest& request) override {
        if (saveParams_.empty() || request.filters.empty() || request.filters.front().name != u"Parameter (*.xml)") {
            return std::nullopt;
        }
        return saveParams_;
    }
    // The session's note of a termination signal, taken while it catches them (its record panel):
    // the library's export then stops and leaves no part of its file.
    bool endRequested() override { return platform::terminationRequested(); }
    // The text dialog of an --edit; no other is answered.
    std::unique_ptr<EStrDlg> makeStrDialog() override {
        if (!answers_.text) {
            return HeadlessHost::makeStrDialog();
        }
        return std::make_unique<TypedTextDialog>(*answers_.text);
    }

private:
    std::filesystem::path saveParams_;
    TypedAnswers& answers_;
};

} // namespace

int main(int argc, char** argv) {
    // First thing: everything after it may log.
    const FundelRun fundel;
    SessionOptions options;
    for (int i = 1; i < argc; ++i) {
        if (isHelpOption(argv[i])) {
            usage(std::cout);
            return 0;
        }
        const int at = i;
        SwitchResult result = parseBaseSwitch(argc, argv, i, options);
        if (result == SwitchResult::NotMine) {
            result = parseSerialSwitch(argc, argv, i, options);
        }
        if (result == SwitchResult::NotMine) {
            result = parseModelSwitch(argc, argv, i, options);
        }
        if (result == SwitchResult::NotMine) {
            result = parseLibrarySwitch(argc, argv, i, options);
        }
        if (result == SwitchResult::NotMine) {
            result = parseRecordingSwitch(argc, argv, i, options);
        }
        if (result == SwitchResult::NotMine) {
            result = parseSetupSwitch(argc, argv, i, options);
        }
        if (result == SwitchResult::NotMine) {
            result = parsePanelSwitch(argc, argv, i, options);
        }
        if (result == SwitchResult::NotMine) {
            result = parseDownloadSwitch(argc, argv, i, options);
        }
        if (result == SwitchResult::NotMine) {
            return unknownOption("ctr-session", argv[at]);
        }
        if (result == SwitchResult::Error) {
            badOptionValue("ctr-session", argv[at], at + 1 < argc ? argv[at + 1] : nullptr);
            usage(std::cerr);
            return 2;
        }
    }
    if (options.project.empty() || (options.library && !options.device.empty()) || !checkDownloadSwitches(options)) {
        usage(std::cerr);
        return 2;
    }
    const std::filesystem::path& project = options.project;
    const std::optional<std::filesystem::path> entered = enterProjectFolder("ctr-session", project);
    if (!entered) {
        return 2;
    }
    const std::filesystem::path& folder = *entered;
    if (FDresolveFile("modul.xml", false).empty()) {
        std::cerr << "ctr-session: no modul.xml in \"" << folder.string() << "\"\n";
        return 1;
    }
    if (struct_list::locate("struct.lst").empty()) {
        std::cerr << "ctr-session: no struct.lst in \"" << struct_list::runFolder() << "\"\n";
        return 1;
    }

    // Made before the run, so that it outlives it.
    TypedAnswers answers;
    SessionHost host(options.saveParams, answers);
    const LibraryRun library;
    PlugInRun& run = PlugInRun::current();
    run.setHost(&host);
    // The switches of a visualisation or simulation run, as the program gives them before the
    // import; the simulation library is loaded first.
    if (options.simulate) {
        piLoadSimDLL();
        piCmdSIMULATE();
    } else {
        piCmdVISUALIZE();
    }
    piCmdIMPORTXML();
    run.factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
    // A run without windows keeps no window states.
    run.factory->keepWindowStates = false;
    run.factory->import("modul.xml");
    if (requestedQuitCode()) {
        return 1;
    }

    auto application = std::make_shared<SessionApplication>(platform::toOsPath(FDgetenv("KSML_SYS")));
    CommInterfaceOptions commOptions = defaultCommInterfaceOptions(application);
    commOptions.sink = [](const std::string& text, const std::string&, int16_t number, int16_t) {
        printSessionMessage(number, text);
    };
    SessionProtocolServices protocolServices(options);
    protocolServices.apply(commOptions);
    if (wantsSetup(options)) {
        return runSetupSession(options, *application, std::move(commOptions),
                               [&](CConnection& connection, CCommInterface& comm, ctr_engine_handle& handle) {
                                   return protocolServices.runSteps(connection, comm, &handle) +
                                          runModelSteps(options, answers);
                               });
    }
    // With a device the session is a receiving record panel: writes go to the controller.
    const bool withController = !options.device.empty() || options.library;
    application->setPanelMode(withController ? 1 : 0);
    const std::unique_ptr<CConnection> connection =
        options.library ? makeLibrarySessionConnection(*application) : makeConnection(options, *application);
    protocolServices.attach(*connection);
    if (connectionFailed(*connection)) {
        return 1;
    }
    if (!options.recordDir.empty()) {
        return recordSession(options, *connection, std::move(commOptions));
    }
    CCommInterface comm(connection.get(), nullptr, std::move(commOptions));
    if (options.tables) {
        printTables(comm);
    }
    if (!withController) {
        return protocolServices.runParameterSteps(comm) == 0 ? 0 : 1;
    }
    return runSerialSession(options, *connection, comm,
                            [&] { return protocolServices.runSteps(*connection, comm, nullptr); });
}
