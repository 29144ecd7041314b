#pragma once

// Tick counts and the local time, read through a clock that tests can replace, so that time-outs,
// time stamps and dates can be checked without waiting for them.

#include <atomic>
#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 0;  // e.g. 2024
    int month = 0; // 1 = January
    int day = 0;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 0; // 0 = Sunday
    int dayOfYear = 0; // 1 = the first of January
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, never going back; wraps around after 2^32 ms (about
    // 49.7 days), so durations are taken as unsigned differences.
    virtual uint32_t tickCount() = 0;
    virtual LocalTime localTime() = 0;
};

class SystemClock : public Clock {
public:
    uint32_t tickCount() override;
    LocalTime localTime() override;
};

// A clock whose values the test sets.
class FakeClock : public Clock {
public:
    uint32_t tickCount() override { return ticks.load(); }
    LocalTime localTime() override { return time; }
    void advance(uint32_t ms) { ticks += ms; }

    std::atomic<uint32_t> ticks{0};
    LocalTime time;
};

// The clock that the process uses; the system clock unless one was set.
Clock& clock();
// Makes `replacement` the process's clock; nullptr brings the system clock back. The caller keeps
// the clock alive while it is set.
void setClock(Clock* replacement);

// Sleeps for at least `ms` milliseconds; 0 gives the rest of the time slice to other threads.
void sleepMs(uint32_t ms);

} // namespace platform
