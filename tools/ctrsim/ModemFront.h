#pragma once

// A telephone modem in front of the simulated controller, on the same pseudo-terminal: in command
// mode it takes AT command lines (echoed while echo is on) and answers them as a modem does
// ("OK", "CONNECT 9600" ...); once connected it passes every byte to the controller and the
// controller's replies back, until "+++" after a pause takes it back to command mode. Tests script
// its answer to dialling and ring it; it keeps every command line it was given.

#include "tools/ctrsim/ControllerSim.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ctrsim {

class ModemFront {
public:
    struct Options {
        // What a dial command gets: "CONNECT 9600", or "NO CARRIER", "BUSY", "ERROR" ...
        std::string dialAnswer = "CONNECT 9600";
        // "OK" to "+++" only this long after it, and the line released by then: 0 answers at once
        // and keeps the line.
        int escapeOkDelayMs = 0;
    };

    explicit ModemFront(Options options);
    ModemFront() : ModemFront(Options{}) {}
    ~ModemFront();
    ModemFront(const ModemFront&) = delete;
    ModemFront& operator=(const ModemFront&) = delete;

    // Where the modem's own texts go (the controller's line).
    void setWriter(std::function<void(const Bytes&)> writer);
    // Bytes from the program: answers command lines, and gives back what goes on to the
    // controller while connected.
    Bytes receive(const Bytes& bytes);

    // A call comes in: "RING" to the program; "ATA" then connects.
    void ring();
    bool online() const { return online_; }
    // Every command line (without its CR), and the escapes as "+++".
    std::vector<std::string> commands() const;
    // Waits up to `timeoutMs` for a command line that begins with `start`; false when none came.
    bool waitForCommand(const std::string& start, int timeoutMs) const;

private:
    void say(const std::string& text);
    void command(const std::string& line);

    Options options_;
    std::function<void(const Bytes&)> writer_;
    std::atomic<bool> online_{false};
    bool echo_ = true;
    std::string line_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> commands_;
    std::chrono::steady_clock::time_point lastData_{};
    std::thread escape_;
    std::atomic<bool> closing_{false};
};

// The controller behind the modem: it acknowledges every right frame; command 40 is answered with
// `identification`, command 18 with an empty answer.
Handler modemController(std::string identification);

} // namespace ctrsim
