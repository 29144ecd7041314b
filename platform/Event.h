#pragma once

// Events that threads set and wait for, with the two flavours that callers rely on: a manual-reset
// event stays set until it is reset and releases every waiter; an auto-reset event releases one
// waiter and is reset by releasing it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// A time-out that never ends.
constexpr uint32_t infinite = 0xFFFFFFFF;

// What waitAny returns when the time-out passed before any event was set.
constexpr std::size_t waitTimeout = static_cast<std::size_t>(-1);

class Event {
public:
    enum class Reset { Manual, Auto };

    explicit Event(Reset reset, bool initiallySet = false);
    // No thread may still wait for the event when it goes away.
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();

    // True when the event was set within `timeoutMs`; an auto-reset event is then reset again.
    bool wait(uint32_t timeoutMs = infinite);

private:
    friend std::size_t waitAny(std::span<Event* const> events, uint32_t timeoutMs);
    struct Waiter;

    const bool autoReset_;
    bool set_;
    std::vector<Waiter*> waiters_;
};

// Waits until one of `events` is set and returns the lowest index among the set ones, or
// waitTimeout. Only the returned event is consumed when it is an auto-reset one; the others keep
// their state. An empty list times out at once.
std::size_t waitAny(std::span<Event* const> events, uint32_t timeoutMs = infinite);

} // namespace platform
