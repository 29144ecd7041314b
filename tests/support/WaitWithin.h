#pragma once

// Waiting for what a peer (the simulated controller, a session, a program, a library) does, by the
// clock and with a limit that leaves room for a busy machine: another build and test run beside
// this one can hold a peer back for seconds.

#include <chrono>
#include <functional>
#include <thread>

// The seconds a peer may take on a busy machine to print, write or answer what a test asked of it.
constexpr int peerAnswersSeconds = 30;

// Asks `done` every `pause` until it holds or `seconds` passed by the clock, not by the number of
// questions, which take their own time on a busy machine; whether it held.
template <typename Condition>
bool holdsWithin(int seconds, Condition done, std::chrono::milliseconds pause = std::chrono::milliseconds(100)) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
    return true;
}

// True once `condition` holds, false when `limitMs` passed first; asks every two milliseconds, for
// waits on threads of the test's own process that answer quickly when the machine lets them.
inline bool eventually(const std::function<bool()>& condition, int limitMs = peerAnswersSeconds * 1000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}
