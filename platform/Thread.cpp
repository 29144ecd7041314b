#include "platform/Thread.h"

namespace platform {

Thread::~Thread() {
    requestStop();
    join();
}

bool Thread::start(std::function<void(const StopToken&)> body) {
    if (thread_.joinable()) {
        return false;
    }
    // A thread started again after a stop must not see the old request.
    stopEvent_.reset();
    thread_ = std::jthread([body = std::move(body), &stopEvent = stopEvent_](std::stop_token token) {
        body(StopToken(std::move(token), stopEvent));
    });
    return true;
}

void Thread::requestStop() {
    thread_.request_stop();
    stopEvent_.set();
}

void Thread::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace platform
