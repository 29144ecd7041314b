#pragma once

// The simulated controller started as the program it is, in the background, as a user starts it
// beside the program: its device path, the lines it prints, and its cable pulled and plugged in.

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

class CtrsimProcess {
public:
    // Starts build/bin/ctrsim with `switches` and waits for the device path it prints first;
    // device() stays empty when it printed none.
    explicit CtrsimProcess(const std::vector<std::string>& switches) {
        std::vector<std::string> arguments{TEST_BIN_DIR "/ctrsim"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        std::vector<char*> argv = spawnArguments(arguments);
        const std::string outFile = (outputs_ / "out").string();
        const std::string errFile = (outputs_ / "err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid_, arguments[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ > 0 && waitFor([&] { return output().find('\n') != std::string::npos; })) {
            const std::string out = output();
            device_ = out.substr(0, out.find('\n'));
        }
    }
    ~CtrsimProcess() { stop(); }
    CtrsimProcess(const CtrsimProcess&) = delete;
    CtrsimProcess& operator=(const CtrsimProcess&) = delete;

    const std::string& device() const { return device_; }
    std::string output() const { return outputs_.read("out"); }
    std::string errors() const { return outputs_.read("err"); }

    // True once standard output holds `line` as a whole line, false when it did not come.
    bool waitForLine(const std::string& line) const {
        return waitFor([&] { return ("\n" + output()).find("\n" + line + "\n") != std::string::npos; });
    }
    // The rest of each whole line of standard output that begins with `start`, in their order.
    std::vector<std::string> linesStartingWith(const std::string& start) const {
        std::vector<std::string> found;
        const std::string out = output();
        for (std::size_t at = 0, end = out.find('\n'); end != std::string::npos;
             at = end + 1, end = out.find('\n', at)) {
            if (out.compare(at, start.size(), start) == 0 && end - at >= start.size()) {
                found.push_back(out.substr(at + start.size(), end - at - start.size()));
            }
        }
        return found;
    }
    // True once at least `count` whole lines of standard output begin with `start`, false when
    // they did not come.
    bool waitForLinesStartingWith(const std::string& start, std::size_t count = 1) const {
        return waitFor([&] { return linesStartingWith(start).size() >= count; });
    }
    // How often `line` stands in standard output as a whole line.
    std::size_t count(const std::string& line) const {
        const std::string out = "\n" + output();
        std::size_t found = 0;
        for (std::size_t at = out.find("\n" + line + "\n"); at != std::string::npos;
             at = out.find("\n" + line + "\n", at + 1)) {
            ++found;
        }
        return found;
    }

    // Pulls the cable or plugs it in again, and waits until the simulator says it holds.
    bool pullCable() { return signalAndWait(SIGUSR1, "line down"); }
    bool plugIn() { return signalAndWait(SIGUSR2, "line up"); }

    // Ends it with SIGTERM; its exit code, -1 when it did not end by itself.
    int stop() {
        if (pid_ <= 0) {
            return exitCode_;
        }
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode_;
    }

private:
    template <typename Condition> static bool waitFor(Condition condition) {
        return holdsWithin(peerAnswersSeconds, condition, std::chrono::milliseconds(10));
    }

    bool signalAndWait(int signal, const std::string& line) {
        const std::size_t before = count(line);
        if (pid_ <= 0 || ::kill(pid_, signal) != 0) {
            return false;
        }
        return waitFor([&] { return count(line) > before; });
    }

    TempFolder outputs_;
    pid_t pid_ = -1;
    int exitCode_ = -1;
    std::string device_;
};
