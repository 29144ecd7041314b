/*
 * Checks the clock that the whole process shares, first with a fake put in its place and then with
 * the system's own ticks and local time. Both the current clock and the TZ variable outlive a
 * test, so every change to them is undone before the test ends.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using platform::FakeClock;
using platform::LocalTime;

namespace {

// Runs the test in a fixed time zone and puts the machine's one back afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // The value is copied into a string, because the pointer from getenv may no longer be
        // valid once setenv has run.
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again, so that the new zone takes effect now.
        tzset();
    }
    ~TimeZone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from being set to an empty text and is
    // restored by unsetting it.
    std::optional<std::string> old_;
};

} // namespace

TEST(ClockReplacement, IsUsedUntilTheSystemClockIsRestored) {
    FakeClock fake;
    fake.ticks = 0xFFFFFFF0u;
    fake.time.year = 2003;
    platform::setClock(&fake);
    EXPECT_EQ(&platform::clock(), &fake);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10.
    fake.advance(0x20);
    EXPECT_EQ(platform::clock().tickCount(), 0x10u) << "ticks wrap around like the 32-bit counter";
    EXPECT_EQ(platform::clock().localTime().year, 2003);

    // Null brings the system clock back. This has to happen before fake goes out of scope, as the
    // shared clock still refers to it.
    platform::setClock(nullptr);
    EXPECT_NE(&platform::clock(), &fake);
    EXPECT_GT(platform::clock().localTime().year, 2003);
}

TEST(ClockSystem, TicksAdvanceAtLeastByTheTimeSlept) {
    platform::Clock& clock = platform::clock();
    const uint32_t before = clock.tickCount();
    platform::sleepMs(25);
    const uint32_t after = clock.tickCount();
    // Subtracting as unsigned 32-bit numbers stays right even if the counter wraps during the
    // sleep.
    EXPECT_GE(static_cast<uint32_t>(after - before), 25u);
}

TEST(ClockSystem, LocalTimeIsTheCurrentMomentInTheLocalZone) {
    using namespace std::chrono;
    // An hour and a half east of UTC, without summer time, so the expected fields are plain sums.
    TimeZone zone("<+0130>-1:30");
    // POSIX counts zone offsets westwards, so the -1:30 in the zone text is plus one and a half
    // hours here.
    const auto offset = hours(1) + minutes(30);

    // Local time has only milliseconds; without rounding down, a reading in the same millisecond
    // could seem to lie before this one.
    const auto before = floor<milliseconds>(system_clock::now());
    const LocalTime local = platform::clock().localTime();
    const auto after = system_clock::now();

    const year_month_day date{year(local.year), month(static_cast<unsigned>(local.month)),
                              day(static_cast<unsigned>(local.day))};
    // Stops on an impossible date, because the conversion to days below is only meaningful for a
    // valid one.
    ASSERT_TRUE(date.ok()) << local.year << "-" << local.month << "-" << local.day;
    const sys_days midnight{date};
    const auto moment = midnight + hours(local.hour) + minutes(local.minute) + seconds(local.second) +
                        milliseconds(local.millisecond) - offset;
    EXPECT_GE(moment, before);
    EXPECT_LE(moment, after);

    EXPECT_EQ(local.dayOfWeek, static_cast<int>(weekday(midnight).c_encoding()));
    // Days are counted from 1, so 1 January gives 0 + 1.
    EXPECT_EQ(local.dayOfYear, (midnight - sys_days{date.year() / January / 1}).count() + 1);
}
