#include "tools/LumenoDumpRun.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

extern char** environ;

namespace {

const std::string dumpProgram = TEST_BIN_DIR "/lumeno-dump";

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
    const std::filesystem::path sample = std::filesystem::path(FIXTURES_DIR) / ".." / ".." / "samples" / "demo";
    for (const char* name : {"modul.xml", "config.ini", "statmach.txt"}) {
        std::filesystem::copy_file(sample / name, folder / name);
    }
    std::filesystem::copy(sample / "bmp", folder / "bmp");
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

Outcome runTool(const std::string& program, const std::vector<std::string>& switches) {
    const TempFolder outputs;
    const std::string outFile = (outputs / "out").string();
    const std::string errFile = (outputs / "err").string();
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0) {
        return outcome;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = outputs.read("out");
    outcome.err = outputs.read("err");
    separateToolLines(outcome);
    return outcome;
}
