#pragma once

// A small window manager (openbox) on the display that DISPLAY names, for as long as the object
// lives: with it, windows get frames, moves and stacking are the manager's, and a program that
// keeps the pointer after a drag shuts the manager's menus out as it does for a user.

#include "support/ProgramRun.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class OwnWindowManager {
public:
    OwnWindowManager() {
        if (!std::filesystem::exists(manager)) {
            return;
        }
        std::vector<std::string> arguments{manager};
        std::vector<char*> argv = spawnArguments(arguments);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, manager, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The manager announces itself on the root window once it manages the screen; counted by
        // the clock, with room for a busy machine.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pid_ > 0 && !ready_ && std::chrono::steady_clock::now() < end) {
            const ProgramOutcome check = runProgram("/usr/bin/xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, {}, 20);
            ready_ = check.out.find("window id") != std::string::npos;
            if (!ready_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    ~OwnWindowManager() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            reapWithin(pid_, 10);
        }
    }
    OwnWindowManager(const OwnWindowManager&) = delete;
    OwnWindowManager& operator=(const OwnWindowManager&) = delete;

    bool ready() const { return ready_; }

private:
    static constexpr const char* manager = "/usr/bin/openbox";
    pid_t pid_ = 0;
    bool ready_ = false;
};
