// The program's command line: arguments as the shell hands them over (NUL-separated here), the
// switches, the start mode, the path and the recording named in them.

#include "FuzzTarget.h"

#include "common/app/state/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(fuzz::bytesOf(data, size));
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        arguments.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    const CommandLine line(arguments);
    const StartMode mode = line.startMode();
    fuzz::check(mode >= StartMode::Visualize && mode <= StartMode::ExportQuickHtml, "no start mode");
    fuzz::check(!line.commandPath().empty(), "an empty path");
    fuzz::keep(line.hasConflict());
    fuzz::keep(line.switchValue("/EXPHTML").size());
    for (const std::string& argument : arguments) {
        if (const std::optional<std::string> name = recordingFileName(argument)) {
            fuzz::check(name->ends_with(".qlf") || name->ends_with(".QLF"), "a recording name without extension");
        }
    }
    return 0;
}
