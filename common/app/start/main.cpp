// The main program: the interactive modes run the start and end steps with windows, the export
// modes (and a command line that cannot start) without opening a display.

#include "common/app/start/CCommonApp.h"
#include "common/app/start/LibraryStartCalls.h"
#include "common/app/start/SingleInstance.h"
#include "common/app/start/StartSteps.h"
#include "common/app/state/CommonAppState.h"
#include "common/app/state/SettingsAccess.h"
#include "fundel/Fundel.h"
#include "interfaces/CLang.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/gid_vec.h"
#include "platform/CrashReporter.h"
#include "platform/TerminationSignals.h"
#include "platform/ui/WxText.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// The tables beside the program: menu, mail and modem texts.
std::unique_ptr<CLang> table(const char* name) {
    return std::make_unique<CLang>(name, FDgetenv("KSML_SYS"));
}

// The tables were read before the toolkit ran, so what was wrong with a file went to standard error
// alone: the operator sees it in a box before the program goes on without the table's texts, or ends.
void showTableProblems(const CommonAppState& state) {
    for (const CLang* table : {state.menuTexts.get(), state.mailTexts.get(), state.modemTexts.get()}) {
        if (!table->problem().empty()) {
            wxMessageBox(platform::toWxString(table->problem()), "Common", wxOK | wxICON_ERROR);
        }
    }
}

// `tableQuit` is the code a text table that is no UTF-16 file ends the program with, after its box.
int runWindows(int argc, char** argv, const CommandLine& line, CommonAppState& state, LibraryStartCalls& calls,
               SingleInstanceGate& gate, int tableQuit) {
    auto* app = new CCommonApp(line, state, calls, gate);
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "Common: no display\n");
        return tableQuit != 0 ? tableQuit : 1;
    }
    showTableProblems(state);
    if (tableQuit != 0) {
        wxEntryCleanup();
        return tableQuit;
    }
    if (app->CallOnInit()) {
        app->OnRun();
        app->OnExit();
    }
    const int code = app->exitCode();
    wxEntryCleanup();
    return code;
}

// A design compilation that a modelling tool starts on a display shows its progress window and
// waits there for the user's word; /NO_BREAK and /NO_STATUS keep it to its console lines.
bool wantsProgressWindow(const CommandLine& line) {
    const char* display = std::getenv("DISPLAY");
    return line.startMode() == StartMode::ExportCtr && !line.has("/NO_BREAK") && !line.has("/NO_STATUS") && display &&
           *display;
}

// The window toolkit for the progress window alone: no main frame, no event loop of its own.
class ProgressWindowToolkit {
public:
    ProgressWindowToolkit(int argc, char** argv) {
        wxApp::SetInstance(new wxApp);
        started_ = wxEntryStart(argc, argv);
        if (started_) {
            piShowProgressWindow(true);
        }
    }
    ~ProgressWindowToolkit() {
        if (started_) {
            piShowProgressWindow(false);
            wxEntryCleanup();
        }
    }
    ProgressWindowToolkit(const ProgressWindowToolkit&) = delete;
    ProgressWindowToolkit& operator=(const ProgressWindowToolkit&) = delete;

private:
    bool started_ = false;
};

} // namespace

int main(int argc, char** argv) {
    platform::installCrashReporter();
    // A command line the program cannot take ends it before anything is logged or loaded.
    const CommandLine line = CommandLine::fromArgv(argc, argv);
    if (line.asksForHelp()) {
        std::fputs(CommandLine::usageText().c_str(), stdout);
        return 0;
    }
    if (const std::optional<std::string> unknown = line.unknownSwitch()) {
        std::fprintf(stderr, "Common: unknown switch %s (common --help lists the switches)\n", unknown->c_str());
        return 2;
    }
    // A window run takes a termination signal as a request to end from its first moment on: one
    // that came before the main loop ran ends the start through the exit work, as a failed start.
    if (isInteractive(line.startMode())) {
        platform::catchTerminationSignals();
    }
    // The basic functions' run comes first and goes last: everything after it logs.
    const FundelRun fundel;
    // The one instance is known before anything is logged: a second start finds the running
    // instance's log and adds to it, never begins it anew.
    SingleInstanceGate gate;
    if (gate.instance().role() == SingleInstance::Role::Second) {
        FDappendToFoundLog();
    }
    FDinit(argc, argv);
    platform::setCrashReportFile(FDgetLogFilePath());
    if (piStartLibrary() != 0) {
        std::fprintf(stderr, "Common: the plug-in library did not start\n");
        return 1;
    }
    int code = 1;
    {
        ProjectSettingsAccess settings;
        CommonAppState state(table("menues.txt"), table("Mail.txt"), table("ModemTexte.txt"), settings);
        // The element list of struct.lst, read when the plug-in first asks for an id list.
        struct_tables elements;
        LibraryStartCalls calls;
        const bool windows = (isInteractive(line.startMode()) || line.has("/SHOWVERS")) && !line.refusal();
        const int tableQuit =
            std::max({state.menuTexts->quitCode(), state.mailTexts->quitCode(), state.modemTexts->quitCode()});
        if (windows) {
            code = runWindows(argc, argv, line, state, calls, gate, tableQuit);
        } else if (tableQuit != 0) {
            // A text table that is no UTF-16 file was reported; the program cannot show its texts.
            code = tableQuit;
        } else {
            // Whoever started a run without windows reads its errors on standard error, beside
            // the lines that a modelling tool reads on standard output.
            piShowErrorsOnStandardError(true);
            std::optional<ProgressWindowToolkit> toolkit;
            if (wantsProgressWindow(line)) {
                toolkit.emplace(argc, argv);
            }
            HeadlessStartWindows none;
            CommonStart start(line, state, calls, none, gate);
            start.initInstance();
            code = start.exitInstance();
        }
    }
    if (piStopLibrary() > 0 && code == 0) {
        code = 1;
    }
    FDCloseQuellanFile();
    return code;
}
