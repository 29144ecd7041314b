#pragma once

// Running one of the built programs as it is, without a shell, for the tests of its output: its
// standard output and errors are kept in files outside any project folder. The programs work on
// copies of the sample project, so that their logs stay out of the source tree.

#include "support/TempFolder.h"
#include "support/WaitWithin.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Waits up to `seconds` for the child's end and answers its status; a child still there then is
// killed, so that no test hangs on a program that hangs. `ended` tells whether it ended by itself.
inline int reapWithin(pid_t pid, int seconds, bool* ended = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    bool byItself = false;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            byItself = done == pid;
            break;
        }
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended != nullptr) {
        *ended = byItself;
    }
    return status;
}

struct ProgramOutcome {
    // -1 when the program did not start or did not end by itself.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The argument vector of `arguments` for posix_spawn, ending in a null; valid while they live.
inline std::vector<char*> spawnArguments(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// `input`, when given, is the program's standard input; otherwise it inherits the test's. A program
// still running after `seconds` is killed and reported as not ended by itself. `workingFolder`, when
// given, is the program's current folder; otherwise it inherits the test's.
inline ProgramOutcome runProgram(const std::string& program, const std::vector<std::string>& switches,
                                 const std::optional<std::string>& input = std::nullopt, int seconds = 240,
                                 const std::filesystem::path& workingFolder = {}) {
    const TempFolder outputs;
    const std::string outFile = (outputs / "out").string();
    const std::string errFile = (outputs / "err").string();
    const std::string inFile = (outputs / "in").string();
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    std::vector<char*> argv = spawnArguments(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (input) {
        outputs.write("in", *input);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inFile.c_str(), O_RDONLY, 0);
    }
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProgramOutcome outcome;
    if (spawned != 0) {
        return outcome;
    }
    bool ended = false;
    const int status = reapWithin(pid, seconds, &ended);
    outcome.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = outputs.read("out");
    outcome.err = outputs.read("err");
    return outcome;
}

// Copies the sample project's model, element list, settings and pictures into `folder`.
inline void copySampleProject(const std::filesystem::path& folder) {
    const std::filesystem::path sample = std::filesystem::path(FIXTURES_DIR) / ".." / ".." / "samples" / "demo";
    for (const char* name : {"modul.xml", "config.ini", "statmach.txt", "struct.lst", "canopenconf.txt"}) {
        std::filesystem::copy_file(sample / name, folder / name);
    }
    std::filesystem::copy(sample / "bmp", folder / "bmp");
}
