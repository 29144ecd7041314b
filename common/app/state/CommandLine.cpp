/*
 * Answers questions about the program's arguments, which are stored in the order given and not
 * parsed in advance: each query scans them afresh. Almost all switch tests are case-sensitive
 * prefix matches, so "/EXPHTML=en" counts as "/EXPHTML" but "/sim" does not count as "/SIM". main
 * first asks for help and unknown switches, then uses startMode and refusal together to choose
 * between a run with windows and one without. The free function recordingFileName cuts the file
 * name out of what recordingArgument returns.
 */
#include "common/app/state/CommandLine.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Shared by the switch list, recordingArgument and recordingFileName, which uses its length to
// skip the switch, so the three stay in step.
constexpr std::string_view recordingSwitch = "/REC_FILE=";

// Every switch the program looks for; an argument counts as one when it begins with it.
constexpr std::array<std::string_view, 18> knownSwitches{
    "/CUST_VERS", "/SHOWVERS", "/VIS",     "/SIM",      "/EXPHTML",  "/EXPCTR",    "/EXPJAVA",     "/PCAPPL",
    "/EXPQHTML",  "/EXPJPG",   "/EXPXML",  "/IMPXML",   "/NO_BREAK", "/NO_STATUS", recordingSwitch, "/P=",
    "/MAXIMIZED", "/DIS_SYSKEYS",
};

bool isHelpSwitch(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

} // namespace

bool isInteractive(StartMode mode) {
    return mode == StartMode::Visualize || mode == StartMode::Simulate || mode == StartMode::PcApplication;
}

CommandLine::CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

CommandLine CommandLine::fromArgv(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes an empty argument, since a string can't be built from a null
        // pointer. It begins with no switch, so the lookups pass over it.
        arguments.emplace_back(argv[i] ? argv[i] : "");
    }
    return CommandLine(std::move(arguments));
}

bool CommandLine::has(std::string_view name) const {
    for (const std::string& argument : arguments_) {
        if (argument.starts_with(name)) {
            return true;
        }
    }
    return false;
}

// The first matching argument decides, even without a value: "/EXPHTML" followed by "/EXPHTML=en"
// gives an empty text. Only the first "=" splits, so "/P=/a=b" gives "/a=b".
std::string CommandLine::switchValue(std::string_view name) const {
    for (const std::string& argument : arguments_) {
        if (argument.starts_with(name)) {
            const std::size_t equals = argument.find('=');
            return equals == std::string::npos ? std::string() : argument.substr(equals + 1);
        }
    }
    return {};
}

// The table's order decides, not the order on the command line: "/EXPCTR /SIM" gives Simulate.
// /VIS has no row because it is also the fallback, so "/VIS /SIM" simulates too. /EXPJPG and
// /EXPXML choose no mode, and alone they leave Visualize.
StartMode CommandLine::startMode() const {
    static constexpr std::array<std::pair<std::string_view, StartMode>, 6> order{{
        {"/SIM", StartMode::Simulate},
        {"/EXPHTML", StartMode::ExportHtml},
        {"/EXPCTR", StartMode::ExportCtr},
        {"/EXPJAVA", StartMode::ExportJava},
        {"/PCAPPL", StartMode::PcApplication},
        {"/EXPQHTML", StartMode::ExportQuickHtml},
    }};
    for (const auto& [name, mode] : order) {
        if (has(name)) {
            return mode;
        }
    }
    return StartMode::Visualize;
}

// Only /EXPCTR can conflict. "/SIM /EXPHTML" passes here, and startMode settles it as Simulate.
bool CommandLine::hasConflict() const {
    // conflictText names the same eight switches by hand, so a change here needs the same change
    // there.
    static constexpr std::array<std::string_view, 8> others{"/VIS",    "/EXPHTML", "/EXPQHTML", "/EXPJPG",
                                                            "/EXPXML", "/EXPJAVA", "/SIM",      "/PCAPPL"};
    if (!has("/EXPCTR")) {
        return false;
    }
    for (std::string_view other : others) {
        if (has(other)) {
            return true;
        }
    }
    return false;
}

// The first "/P=" counts: an empty one gives "nopath" even if a later one holds a path.
std::string CommandLine::commandPath() const {
    const std::string path = has("/P=") ? switchValue("/P=") : std::string();
    return path.empty() ? "nopath" : path;
}

std::optional<std::string> CommandLine::recordingArgument() const {
    for (const std::string& argument : arguments_) {
        if (argument.starts_with(recordingSwitch)) {
            return argument;
        }
    }
    return std::nullopt;
}

std::string CommandLine::conflictText() {
    // The finished text is about 100 characters long, so it fits; with a longer list snprintf
    // would cut the text at the buffer's end rather than write past it.
    char text[160];
    std::snprintf(text, sizeof text, "%s can not be combined with %s, %s, %s, %s, %s, %s, %s, %s", "/EXPCTR", "/VIS",
                  "/SIM", "/PCAPPL", "/EXPHTML", "/EXPQHTML", "/EXPJPG", "/EXPXML", "/EXPJAVA");
    return text;
}

// The conflict is tested first, so "/EXPCTR /EXPXML" gets the conflict's text and the /EXPXML text
// is left for runs without /EXPCTR. For /EXPXML alone startMode says Visualize, and it is this
// answer that keeps main from opening windows.
std::optional<std::string> CommandLine::refusal() const {
    if (hasConflict()) {
        return conflictText();
    }
    if (has("/EXPXML")) {
        // The switch only marks the run as an export; instances.xml needs the design compilation's
        // state (element indices, written assign strings), so no other run can write it. Ending
        // at once says so, where running on would end as if the export had been written.
        return "/EXPXML writes nothing by itself: the design compilation (/EXPCTR) writes the module "
               "instances as instances.xml when the model's controller settings (SETTINGS Ctr=) hold GX=1";
    }
    return std::nullopt;
}

bool CommandLine::asksForHelp() const {
    for (const std::string& argument : arguments_) {
        if (isHelpSwitch(argument)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> CommandLine::unknownSwitch() const {
    for (const std::string& argument : arguments_) {
        // Words with neither sign in front, such as "foo", are passed over without a report. An
        // absolute path such as "/data/project" is not, as its slash makes it look like a switch.
        if (!argument.starts_with('/') && !argument.starts_with('-')) {
            continue;
        }
        // Help switches must match exactly, so "-hx" is unknown, while the others match by prefix
        // and "/SIMX" is known.
        const bool known = isHelpSwitch(argument) ||
                           std::any_of(knownSwitches.begin(), knownSwitches.end(),
                                       [&argument](std::string_view name) { return argument.starts_with(name); });
        if (!known) {
            return argument;
        }
    }
    return std::nullopt;
}

// Written by hand apart from knownSwitches, so a new switch belongs in both. If it is missing from
// the list, unknownSwitch reports it and main ends with code 2.
std::string CommandLine::usageText() {
    return "usage: common [/P=FOLDER] [/VIS | /SIM | /PCAPPL] [switches]\n"
           "       common [/P=FOLDER] /EXPHTML[=LANG] | /EXPQHTML[=LANG] | /EXPJAVA | /EXPCTR [switches]\n"
           "  /P=FOLDER      the project folder, which holds modul.xml (default: the current folder)\n"
           "  /VIS           visualise the controller's values (the default mode)\n"
           "  /SIM           simulate the controller with the project's simulation library sim.so\n"
           "  /PCAPPL        run as a PC application on the simulation library\n"
           "  /EXPHTML[=L]   write the HTML documentation (in language L), then end\n"
           "  /EXPQHTML[=L]  write the quick HTML documentation, then end\n"
           "  /EXPJAVA       write the Java files of the main surface, then end\n"
           "  /EXPCTR        design compilation for the controller, then end; goes with no other mode\n"
           "                 switch, nor with /EXPJPG or /EXPXML\n"
           "  /EXPJPG        the export converts the surface pictures to JPEG\n"
           "  /EXPXML        refused: /EXPCTR writes the module instances as instances.xml when\n"
           "                 the model's controller settings (SETTINGS Ctr=) hold GX=1\n"
           "  /IMPXML        taken and ignored: the model is always read from modul.xml\n"
           "  /NO_BREAK      the design compilation does not wait for the user\n"
           "  /NO_STATUS     the same, and it shows no progress\n"
           "  /REC_FILE=F    open the recording index file F (.qlf) at start, or hand it to the\n"
           "                 program already running\n"
           "  /MAXIMIZED     open the main window maximised\n"
           "  /DIS_SYSKEYS   keep Alt+Tab, Alt+F4, Ctrl+Esc and the Super keys from the desktop\n"
           "  /CUST_VERS     customer version: no access level 9 at start, no version check\n"
           "  /SHOWVERS      show the version box only\n"
           "  --help, -h     this text\n"
           "A switch counts at the start of an argument, so /SIMX counts as /SIM. Without a display an\n"
           "export's messages go to standard error and the log (Common.log in the project folder); lines\n"
           "for the modelling tool go to standard output.\n"
           "exit code: 0 done; 1 the start failed or the run counted errors; 2 an unknown switch\n";
}

// Takes a full "/REC_FILE=" argument or a bare file name, as a missing switch leaves the text
// whole. For example, /REC_FILE="run.qlf" loses the switch and the leading quote, and the cut
// after the extension drops the closing quote, leaving run.qlf.
std::optional<std::string> recordingFileName(std::string_view argument) {
    const std::size_t at = argument.find(recordingSwitch);
    std::string_view name = at == std::string_view::npos ? argument : argument.substr(at + recordingSwitch.size());
    if (name.starts_with('"')) {
        name.remove_prefix(1);
    }
    // ".QLF" is preferred wherever it stands: "a.qlf.QLF" is kept whole, while "a.QLF.qlf" becomes
    // "a.QLF". Mixed case such as ".Qlf" matches neither search and gives no name.
    std::size_t extension = name.find(".QLF");
    if (extension == std::string_view::npos) {
        extension = name.find(".qlf");
    }
    if (extension == std::string_view::npos) {
        return std::nullopt;
    }
    // The 4 is the length of the extension, dot included; it must change if an extension of
    // another length is searched for.
    return std::string(name.substr(0, extension + 4));
}
