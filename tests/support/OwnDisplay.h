#pragma once

// An X server of the test's own (Xvfb, 1280 x 1024 at 24 bits a pixel) that the test and every
// program it starts use while the object lives. Tests that send keys or look for windows by name
// would otherwise meet the windows and the focus of other tests that run at the same time on the
// display that xvfb-run provides.

#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class OwnDisplay {
public:
    OwnDisplay() {
        if (!std::filesystem::exists(server)) {
            return;
        }
        int ends[2];
        if (::pipe(ends) != 0) {
            return;
        }
        const std::string announceFd = std::to_string(ends[1]);
        std::vector<std::string> arguments{server,         "-displayfd", announceFd, "-screen", "0",
                                           "1280x1024x24", "-nolisten",  "tcp",      "-noreset"};
        std::vector<char*> argv = spawnArguments(arguments);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        const int spawned = posix_spawn(&pid_, server, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (spawned != 0) {
            pid_ = 0;
            ::close(ends[0]);
            return;
        }
        // The server writes its display number and a line end once it takes clients.
        std::string number;
        pollfd wait{ends[0], POLLIN, 0};
        while (::poll(&wait, 1, peerAnswersSeconds * 1000) > 0) {
            char c = 0;
            if (::read(ends[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        ::close(ends[0]);
        if (number.empty()) {
            return;
        }
        display_.emplace("DISPLAY", (":" + number).c_str());
    }
    ~OwnDisplay() {
        display_.reset();
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            reapWithin(pid_, 10);
        }
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // Whether the server runs and DISPLAY names it.
    bool ready() const { return display_.has_value(); }

private:
    static constexpr const char* server = "/usr/bin/Xvfb";
    pid_t pid_ = 0;
    std::optional<ScopedVariable> display_;
};

// Runs `body` in a process of its own on an X server of its own: for a test that sends keys or
// clicks to the screen, which on the shared display could land in another test's window. The
// toolkit stays tied to the first X server it opens, so the body opens it itself (a WxSession made
// inside it). The test fails when the body failed.
template <typename Body> void runOnOwnDisplay(Body body) {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) {
        GTEST_SKIP() << "no X server";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                const OwnDisplay display;
                if (display.ready()) {
                    body();
                } else {
                    ADD_FAILURE() << "no X server of the test's own";
                }
            }
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
