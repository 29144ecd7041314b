/*
 * Starts lumeno-dump with posix_spawn, sends its standard output and standard error to two files
 * in a temporary folder, waits for it to end and reads both files back into the outcome. The call
 * blocks for as long as the program runs.
 */
#pragma once

// Runs the dump tool as the program it is, on a project folder, without a shell; its output and
// errors are kept in files outside the project folder.

#include "support/TempFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

struct DumpProgramOutcome {
    // Stays -1 when the program could not be started, and is -1 too when a signal ended it.
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline DumpProgramOutcome runDumpProgram(const std::filesystem::path& project,
                                         const std::vector<std::string>& switches) {
    const std::string program = TEST_BIN_DIR "/lumeno-dump";
    const TempFolder outputs;
    const std::string outFile = (outputs / "out").string();
    const std::string errFile = (outputs / "err").string();
    std::vector<std::string> arguments{program, "--project", project.string()};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    // Holds pointers into the strings of `arguments`, which therefore must not change until the
    // spawn; the list has to end with a null pointer.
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
    DumpProgramOutcome outcome;
    if (spawned != 0) {
        return outcome;
    }
    int status = 0;
    // A signal may interrupt the wait, which is then repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = outputs.read("out");
    outcome.err = outputs.read("err");
    return outcome;
}
