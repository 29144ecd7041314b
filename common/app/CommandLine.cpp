/*
 * Answers questions about the program's start from the stored arguments: the mode, the path, the
 * recording and whether switches exclude each other. Nothing is parsed ahead; each query searches
 * the list again, comparing case-sensitively by the beginning of an argument. Where a switch is
 * repeated, its first occurrence counts.
 */
#include "common/app/CommandLine.h"

#include <array>
#include <cstdio>

namespace {

constexpr std::string_view recordingSwitch = "/REC_FILE=";

} // namespace

bool isInteractive(StartMode mode) {
    return mode == StartMode::Visualize || mode == StartMode::Simulate || mode == StartMode::PcApplication;
}

CommandLine::CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

CommandLine CommandLine::fromArgv(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // Starts at 1 because argv[0] is the program itself; a null entry becomes an empty argument.
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i] ? argv[i] : "");
    }
    return CommandLine(std::move(arguments));
}

bool CommandLine::has(std::string_view name) const {
    for (const std::string& argument : arguments_) {
        // A prefix is enough, so "/SIM" is also found in "/SIMX"; a new switch must not begin with
        // the name of another.
        if (argument.starts_with(name)) {
            return true;
        }
    }
    return false;
}

std::string CommandLine::switchValue(std::string_view name) const {
    for (const std::string& argument : arguments_) {
        if (argument.starts_with(name)) {
            // The value starts after the argument's first '=': "/P=a=b" gives "a=b", and an
            // argument without '=' gives an empty value.
            const std::size_t equals = argument.find('=');
            return equals == std::string::npos ? std::string() : argument.substr(equals + 1);
        }
    }
    return {};
}

StartMode CommandLine::startMode() const {
    static constexpr std::array<std::pair<std::string_view, StartMode>, 6> order{{
        {"/SIM", StartMode::Simulate},
        {"/EXPHTML", StartMode::ExportHtml},
        {"/EXPCTR", StartMode::ExportCtr},
        {"/EXPJAVA", StartMode::ExportJava},
        {"/PCAPPL", StartMode::PcApplication},
        {"/EXPQHTML", StartMode::ExportQuickHtml},
    }};
    // The table's order decides, not the command line's: "/PCAPPL /SIM" starts as Simulate.
    for (const auto& [name, mode] : order) {
        if (has(name)) {
            return mode;
        }
    }
    return StartMode::Visualize;
}

bool CommandLine::hasConflict() const {
    static constexpr std::array<std::string_view, 8> others{"/VIS",    "/EXPHTML", "/EXPQHTML", "/EXPJPG",
                                                            "/EXPXML", "/EXPJAVA", "/SIM",      "/PCAPPL"};
    // Only combinations with /EXPCTR count as a conflict; other pairs are settled by the order in
    // startMode.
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

std::string CommandLine::commandPath() const {
    const std::string path = has("/P=") ? switchValue("/P=") : std::string();
    // A missing "/P=" and one without a value both give "nopath", so the result is never empty.
    return path.empty() ? "nopath" : path;
}

std::optional<std::string> CommandLine::recordingArgument() const {
    for (const std::string& argument : arguments_) {
        if (argument.starts_with(recordingSwitch)) {
            // Returns the whole argument, switch included; recordingFileName takes the name out of
            // it.
            return argument;
        }
    }
    return std::nullopt;
}

std::string CommandLine::conflictText() {
    char text[160];
    std::snprintf(text, sizeof text, "%s can not be combined with %s, %s, %s, %s, %s, %s, %s, %s", "/EXPCTR", "/VIS",
                  "/SIM", "/PCAPPL", "/EXPHTML", "/EXPQHTML", "/EXPJPG", "/EXPXML", "/EXPJAVA");
    return text;
}

std::optional<std::string> recordingFileName(std::string_view argument) {
    const std::size_t at = argument.find(recordingSwitch);
    // Without the switch the whole text is taken as the name, so a bare file name works too.
    std::string_view name = at == std::string_view::npos ? argument : argument.substr(at + recordingSwitch.size());
    if (name.starts_with('"')) {
        name.remove_prefix(1);
    }
    // Only the spellings ".QLF" and ".qlf" are known, and upper case is looked for first; a name
    // with neither gives no result.
    std::size_t extension = name.find(".QLF");
    if (extension == std::string_view::npos) {
        extension = name.find(".qlf");
    }
    if (extension == std::string_view::npos) {
        return std::nullopt;
    }
    // Cuts right after the four characters of the extension, which drops a closing quote and
    // whatever follows: /REC_FILE="a b.QLF" gives a b.QLF.
    return std::string(name.substr(0, extension + 4));
}
