#pragma once

// Threads that end by being asked to. Their owner requests a stop and joins before freeing what
// the thread uses; nothing is ever killed.

#include "platform/Event.h"

#include <functional>
#include <stop_token>
#include <thread>
#include <utility>

namespace platform {

// What the thread's function sees of the stop request: a flag to poll between steps, and a
// manual-reset event that is set with it, to put beside the thread's own events in waitAny so that
// every wait also ends on a stop.
class StopToken {
public:
    bool stopRequested() const noexcept { return token_.stop_requested(); }
    Event& stopEvent() const noexcept { return stopEvent_; }

private:
    friend class Thread;
    StopToken(std::stop_token token, Event& stopEvent) : token_(std::move(token)), stopEvent_(stopEvent) {}

    std::stop_token token_;
    Event& stopEvent_;
};

class Thread {
public:
    Thread() = default;
    // Requests a stop and waits for the function to return.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs `body` on a new thread. False when a thread started earlier has not been joined yet.
    bool start(std::function<void(const StopToken&)> body);

    void requestStop();
    void join();
    bool joinable() const noexcept { return thread_.joinable(); }

private:
    Event stopEvent_{Event::Reset::Manual};
    std::jthread thread_;
};

} // namespace platform
