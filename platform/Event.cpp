#include "platform/Event.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

// One lock for every event: a wait for several events has to look at all of them and consume one
// in a single step, and the events' work under the lock is only a few instructions.
std::mutex eventLock;

} // namespace

// Each waiting thread sleeps on a condition variable of its own, registered with every event it
// waits for, so that setting an event wakes exactly the threads that care about it.
struct Event::Waiter {
    std::condition_variable wakeUp;
};

Event::Event(Reset reset, bool initiallySet) : autoReset_(reset == Reset::Auto), set_(initiallySet) {}

Event::~Event() = default;

void Event::set() {
    std::lock_guard lock(eventLock);
    set_ = true;
    // Every waiter is woken even for an auto-reset event: the first one to take the lock consumes
    // it and the others find it reset and sleep again.
    for (Waiter* waiter : waiters_) {
        waiter->wakeUp.notify_one();
    }
}

void Event::reset() {
    std::lock_guard lock(eventLock);
    set_ = false;
}

bool Event::wait(uint32_t timeoutMs) {
    Event* const self[] = {this};
    return waitAny(self, timeoutMs) == 0;
}

std::size_t waitAny(std::span<Event* const> events, uint32_t timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(eventLock);

    auto takeFirstSet = [&]() -> std::size_t {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i]->set_) {
                if (events[i]->autoReset_) {
                    events[i]->set_ = false;
                }
                return i;
            }
        }
        return waitTimeout;
    };

    std::size_t index = takeFirstSet();
    if (index != waitTimeout || timeoutMs == 0 || events.empty()) {
        return index;
    }

    Event::Waiter waiter;
    for (Event* event : events) {
        event->waiters_.push_back(&waiter);
    }
    while ((index = takeFirstSet()) == waitTimeout) {
        if (timeoutMs == infinite) {
            waiter.wakeUp.wait(lock);
        } else if (waiter.wakeUp.wait_until(lock, deadline) == std::cv_status::timeout) {
            index = takeFirstSet();
            break;
        }
    }
    for (Event* event : events) {
        auto& list = event->waiters_;
        list.erase(std::find(list.begin(), list.end(), &waiter));
    }
    return index;
}

} // namespace platform
