#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

namespace {

std::atomic<Clock*> currentClock{nullptr};

// Built on first use, so that code running before main can already read the time.
Clock& systemClock() {
    static SystemClock instance;
    return instance;
}

} // namespace

uint32_t SystemClock::tickCount() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    // Keeping only the low 32 bits gives the wrap-around that callers' unsigned differences expect.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

LocalTime SystemClock::localTime() {
    using namespace std::chrono;
    const auto now = time_point_cast<milliseconds>(system_clock::now());
    const auto wholeSeconds = floor<seconds>(now);
    const std::time_t asTimeT = system_clock::to_time_t(wholeSeconds);
    std::tm parts{};
    localtime_r(&asTimeT, &parts);

    LocalTime time;
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec;
    time.millisecond = static_cast<int>((now - wholeSeconds).count());
    time.dayOfWeek = parts.tm_wday;
    time.dayOfYear = parts.tm_yday + 1;
    return time;
}

Clock& clock() {
    Clock* current = currentClock.load();
    return current ? *current : systemClock();
}

void setClock(Clock* replacement) {
    currentClock.store(replacement);
}

void sleepMs(uint32_t ms) {
    if (ms == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

} // namespace platform
