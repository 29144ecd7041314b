#include "tools/LumenoDumpRun.h"

#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const std::string dumpProgram = TEST_BIN_DIR "/lumeno-dump";

Outcome outcomeOf(const ProgramOutcome& ran) {
    Outcome outcome;
    outcome.exitCode = ran.exitCode;
    outcome.out = ran.out;
    outcome.err = ran.err;
    separateToolLines(outcome);
    return outcome;
}

} // namespace

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A copy of the sample project, so that the run's log stays out of the source tree.
void copySample(const TempFolder& folder) {
    // With the element list of the design compilation, from which a running mode's elements take
    // their places in the controller's values.
    copySampleProject(folder.path());
}

void editModel(const TempFolder& project, const std::string& from, const std::string& to) {
    std::string model = project.read("modul.xml");
    const std::size_t at = model.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    model.replace(at, from.size(), to);
    project.write("modul.xml", model);
}

// The lines for the modelling tool taken out of standard output.
void separateToolLines(Outcome& outcome) {
    std::string view;
    std::istringstream in(outcome.out);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("[") && line.find("]\t") != std::string::npos) {
            outcome.toolLines.push_back(line);
        } else {
            view += line + '\n';
        }
    }
    outcome.out = view;
}

// The sample imports without a line for the modelling tool.
bool nothingReported(const Outcome& outcome) {
    return outcome.toolLines.empty();
}

// Runs lumeno-dump on the project folder without a shell, its output and errors kept in files
// outside the project folder.
Outcome runDump(const std::filesystem::path& project, const std::vector<std::string>& switches) {
    std::vector<std::string> arguments{"--project", project.string()};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    return runTool(dumpProgram, arguments);
}

Outcome runDumpWithInput(const std::filesystem::path& project, const std::vector<std::string>& switches,
                         const std::string& input) {
    std::vector<std::string> arguments{"--project", project.string()};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    return outcomeOf(runProgram(dumpProgram, arguments, input));
}

Outcome runTool(const std::string& program, const std::vector<std::string>& switches) {
    return runToolIn({}, program, switches);
}

Outcome runToolIn(const std::filesystem::path& folder, const std::string& program,
                  const std::vector<std::string>& switches) {
    return outcomeOf(runProgram(program, switches, std::nullopt, 240, folder));
}

Outcome compileGrownModel(const std::filesystem::path& project, const std::filesystem::path& out) {
    const Outcome made = runTool(TEST_BIN_DIR "/modelgen", {"--scale", "100", "--out", project.string()});
    if (made.exitCode != 0) {
        return made;
    }
    return runDump(project, {"--compile", out.string()});
}

std::string answers(const std::string& text) {
    std::string lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (line.find(" -> ") != std::string::npos) {
            lines += line + '\n';
        }
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::string xpathValue(const std::filesystem::path& file, const std::string& expression) {
    std::string value = runTool("/usr/bin/xmllint", {"--xpath", expression, file.string()}).out;
    // Some versions end the value with a line feed.
    if (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return value;
}
