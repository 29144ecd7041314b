// The main program's controller side without windows: the project imported by the plug-in library
// as the program imports it, the value interface over the connection of a run without controller,
// and views of what they hold on standard output. Used by tests and by hand; never installed.

#include "RecordingSession.h"
#include "SessionApplication.h"
#include "TablesView.h"
#include "common/CCommInterface.h"
#include "common/PlugInCommAnswers.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInModes.h"
#include "interfaces/struct_list.h"
#include "lumeno/api/HeadlessHost.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/run/FatalError.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "tools/ToolRun.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>

namespace {

void usage() {
    std::cerr << "usage: ctr-session --project <folder> [--tables] [--record-dir <folder> [--acq <ms>] [--store <ms>]\n"
                 "                   [--event <id>=<text>]... [--seconds <s>]]\n"
                 "  --project  the project folder: its modul.xml is imported as the program imports it, and\n"
                 "             its struct.lst gives the elements exchanged with the controller\n"
                 "  --tables   the value interface's tables over the connection of a run without controller,\n"
                 "             TAB-separated: \"value\" id, area class, type, kind, size and address per element\n"
                 "             in id order; \"message\" id, type, kind, size and address per message element;\n"
                 "             \"list\" io, recorded, analog and burst, each with its ids in struct.lst order;\n"
                 "             \"connection\" its kind and online state\n"
                 "  --record-dir  records as the program does: the exchange engine's temporary recording\n"
                 "             (temporary.qlf and its three .nc files) in that folder, which is made when\n"
                 "             missing and kept; a parameter record, then a measurement record per store\n"
                 "             period; prints \"recording <index file>\" and \"records\" with the numbers of\n"
                 "             parameter, measurement and event records\n"
                 "  --acq      the acquisition period in ms (default 1000)\n"
                 "  --store    the store period in ms (default 999)\n"
                 "  --event    writes the text into the event element of that id half way through\n"
                 "  --seconds  how long to record (default 3)\n"
                 "Every run-time message goes to standard error as \"message <n>: <text>\".\n"
                 "exit code: 0 done; 1 the project has no modul.xml or struct.lst, or its import ended the run;\n"
                 "2 a usage error or no project folder\n";
}


// A whole number of 1 to 30000, or for the seconds a decimal number above 0.
bool isPositiveNumber(std::string_view text) {
    const double value = text.find_first_not_of("0123456789.") == std::string_view::npos ? platform::atofC(text) : 0;
    return value > 0 && value <= 30000;
}

// The tool is the host of its run: a fatal error's quit request stays in the run for main to see.
class SessionHost : public HeadlessHost {
public:
    void requestQuit(int /*exitCode*/) override {}
};

} // namespace

int main(int argc, char** argv) {
    // First thing: everything after it may log.
    const FundelRun fundel;
    std::filesystem::path project;
    bool tables = false;
    RecordingRequest recording;
    std::pair<int32_t, std::string> event;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--project" && i + 1 < argc) {
            project = argv[++i];
        } else if (arg == "--tables") {
            tables = true;
        } else if (arg == "--record-dir" && i + 1 < argc) {
            recording.folder = argv[++i];
        } else if ((arg == "--acq" || arg == "--store" || arg == "--seconds") && i + 1 < argc &&
                   isPositiveNumber(argv[i + 1])) {
            const std::string_view value = argv[++i];
            if (arg == "--seconds") {
                recording.seconds = platform::atofC(value);
            } else {
                (arg == "--acq" ? recording.acquisitionMs : recording.storeMs) = platform::atoiC(value);
            }
        } else if (arg == "--event" && i + 1 < argc && parseEventArgument(argv[i + 1], event)) {
            recording.events.push_back(event);
            ++i;
        } else {
            usage();
            return 2;
        }
    }
    if (project.empty()) {
        usage();
        return 2;
    }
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
    SessionHost host;
    const LibraryRun library;
    PlugInRun& run = PlugInRun::current();
    run.setHost(&host);
    // The switches of a visualisation run, as the program gives them before the import.
    piCmdVISUALIZE();
    piCmdIMPORTXML();
    run.factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
    // A run without windows keeps no window states.
    run.factory->keepWindowStates = false;
    run.factory->import("modul.xml");
    if (requestedQuitCode()) {
        return 1;
    }

    auto application = std::make_shared<SessionApplication>(platform::toOsPath(FDgetenv("KSML_SYS")));
    CommInterfaceOptions options = defaultCommInterfaceOptions(application);
    const StructListMessageSink printMessage = [](const std::string& text, const std::string&, int16_t number,
                                                  int16_t) { printSessionMessage(number, text); };
    options.sink = printMessage;
    // The connection of a run without controller: never online.
    CConnection connection;
    const CCommInterface comm(&connection, nullptr, std::move(options));
    if (tables) {
        printTables(comm);
    }
    if (!recording.folder.empty()) {
        CommInterfaceOptions recordingOptions = defaultCommInterfaceOptions(application);
        recordingOptions.sink = printMessage;
        return recordSession(connection, std::move(recordingOptions), recording);
    }
    return 0;
}
