#pragma once

// The program's command line: its switches, the start mode they choose, the values some of them
// carry. Each argument is one word of the command line as the shell split it; a switch counts only
// at an argument's start, so a folder such as "/data/SIMULATION" in a path switches nothing, while
// "/SIMX" still counts as "/SIM".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class StartMode : int16_t {
    None = 0,
    Visualize = 1,
    Simulate = 2,
    ExportHtml = 3,
    ExportCtr = 4,
    ExportJava = 5,
    PcApplication = 6,
    ExportQuickHtml = 7,
};

// The modes with windows: visualise, simulate and PC application.
bool isInteractive(StartMode mode);

class CommandLine {
public:
    // The arguments after the program's name.
    explicit CommandLine(std::vector<std::string> arguments);
    static CommandLine fromArgv(int argc, const char* const* argv);

    const std::vector<std::string>& arguments() const { return arguments_; }

    // Whether an argument begins with `name`.
    bool has(std::string_view name) const;
    // The text after the first "=" of the first argument that begins with `name`; empty when there
    // is none or it has no "=".
    std::string switchValue(std::string_view name) const;

    // The first given of /SIM, /EXPHTML, /EXPCTR, /EXPJAVA, /PCAPPL, /EXPQHTML; else Visualize.
    StartMode startMode() const;
    // /EXPCTR with any other start switch, /EXPJPG or /EXPXML.
    bool hasConflict() const;
    // The path after "/P=", "nopath" without one (or with nothing after it).
    std::string commandPath() const;
    // The argument that names a recording: the whole argument from "/REC_FILE=" on.
    std::optional<std::string> recordingArgument() const;

    // The text of message 10028 for a conflict.
    static std::string conflictText();
    // Why the start refuses this command line before anything runs: the conflict's text, or for
    // /EXPXML where the module instances' XML export comes from; none when it may start.
    std::optional<std::string> refusal() const;

    // "--help" or "-h" given: the program prints its usage and ends.
    bool asksForHelp() const;
    // The first argument that stands where a switch would ("/" or "-" first) and begins with none
    // of the program's switches: a mistyped switch, or a path given without "/P=".
    std::optional<std::string> unknownSwitch() const;
    // What `common --help` prints: the switches and the exit codes.
    static std::string usageText();

private:
    std::vector<std::string> arguments_;
};

// The name of the recording index file that an argument "/REC_FILE=<name>" names: after the
// switch, one leading double quote dropped, cut after the first ".QLF" (else ".qlf"), which drops a
// closing quote too. None when neither extension is in it.
std::optional<std::string> recordingFileName(std::string_view argument);
