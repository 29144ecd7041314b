/*
 * Checks the conversion between a date packed into an integer with a time in milliseconds, and a
 * 64-bit stamp that counts milliseconds from 1 January 1980. The first group goes from packed
 * values to stamps and back, including the exported wrappers. The second group checks the texts
 * made from stamps, element dates and times of day. Expected stamps are mostly written as a day
 * number times kMillisecondsPerDay plus a time, where 1 January 1980 is day 0.
 */
#include "lumeno/run/PackedDateTime.h"
#include "interfaces/PlugInModes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace {

using namespace std::chrono;

// Year from bit 16 up, month in bits 8 to 15, day in the low byte, with month and day counted from
// 1. The shifts bind tighter than the ors, so no parentheses are needed.
int32_t packedOf(int year, int month, int day) {
    return year << 16 | month << 8 | day;
}

// Takes the day count from the chrono calendar, so the expected values do not depend on the
// arithmetic under test. 1 January 1981 gives 366, as 1980 is a leap year.
int64_t dayNumber(const year_month_day& date) {
    return (sys_days{date} - sys_days{1980y / January / 1}).count();
}

// Starts in 1981 because int642Packed sets no date for earlier stamps. The asserts stop at the
// first mismatch, since the loops make over 170,000 round trips.
TEST(PackedDateTime, EveryDayFrom1981To2099RoundTrips) {
    const int32_t times[] = {0, 1, 45'296'050, 86'399'999};
    for (sys_days day = 1981y / January / 1; day <= sys_days{2099y / December / 31}; day += days{1}) {
        const year_month_day date{day};
        const int32_t packed = packedOf(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
        for (const int32_t ms : times) {
            const int64_t stamp = packed2int64(ms, packed);
            ASSERT_EQ(stamp, dayNumber(date) * kMillisecondsPerDay + ms) << packed;
            // Neither a valid time nor a valid date, so an output that was not written shows up.
            int32_t backMs = -7;
            int32_t backDate = -7;
            int642Packed(stamp, backMs, backDate);
            ASSERT_EQ(backDate, packed) << stamp;
            ASSERT_EQ(backMs, ms) << stamp;
        }
    }
}

TEST(PackedDateTime, ConversionEdgeValues) {
    struct Case {
        int32_t ms;
        int32_t date;
        int64_t stamp;
    };
    // Stamp 0 is both the first day of 1980 and the answer to invalid input, so a caller cannot
    // tell them apart by the result. Day 1520 is 1461 days for 1980 to 1983 plus 59 for January
    // and the first 28 days of February.
    const Case cases[] = {
        {0, packedOf(1980, 1, 1), 0},
        {0, packedOf(1981, 1, 1), 31'622'400'000},
        {-1, packedOf(1990, 5, 5), 0},
        {1000, 0, 0},
        {1000, -5, 0},
        {0, packedOf(1984, 2, 29), 1520 * kMillisecondsPerDay},
        {0, packedOf(1984, 12, 31), 1826 * kMillisecondsPerDay},
        {0, packedOf(1985, 1, 1), 1827 * kMillisecondsPerDay},
        // A time of a day or more carries into the following days.
        {86'400'000 + 5, packedOf(1984, 12, 31), 1827 * kMillisecondsPerDay + 5},
        // Fields that name no month or day give the invalid-input result.
        {0, packedOf(1990, 0, 1), 0},
        {0, packedOf(1990, 13, 1), 0},
        {0, packedOf(1990, 255, 1), 0},
        {0, packedOf(1990, 1, 0), 0},
        {0, packedOf(1990, 1, 32), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packed2int64(c.ms, c.date), c.stamp) << c.ms << " " << std::hex << c.date;
    }
    // Literal numbers tie down the bit layout apart from the helper: 1984 * 65536 + 12 * 256 + 31
    // is 130026527.
    EXPECT_EQ(packedOf(1984, 12, 31), 130'026'527);
    EXPECT_EQ(packedOf(1985, 1, 1), 130'089'217);
    EXPECT_EQ(packed2int64(PackedDateTime{12, packedOf(1981, 1, 1)}), 31'622'400'012);
}

TEST(PackedDateTime, DayNumbersTurnBackIntoTheirDates) {
    struct Case {
        int64_t day;
        int32_t date;
    };
    const Case cases[] = {{366, packedOf(1981, 1, 1)},    {1520, packedOf(1984, 2, 29)}, {1826, packedOf(1984, 12, 31)},
                          {1827, packedOf(1985, 1, 1)},   {7305, packedOf(2000, 1, 1)},  {7364, packedOf(2000, 2, 29)},
                          {43829, packedOf(2099, 12, 31)}};
    for (const Case& c : cases) {
        for (const int64_t ms : {int64_t{0}, int64_t{12'345'678}, int64_t{86'399'999}}) {
            int32_t outMs = 0;
            int32_t outDate = 0;
            int642Packed(c.day * kMillisecondsPerDay + ms, outMs, outDate);
            EXPECT_EQ(outDate, c.date) << c.day;
            EXPECT_EQ(outMs, ms);
        }
    }
}

// The first date written is day 366; day 365 is still 31 December 1980. The time is written in any
// case, and it keeps the sign of a negative stamp, as the C++ remainder does: -1 gives -1, not the
// last millisecond of the day before.
TEST(PackedDateTime, StampsBefore1981LeaveTheDateAsItWas) {
    struct Case {
        int64_t stamp;
        int32_t ms;
    };
    const Case cases[] = {{0, 0},
                          {365 * kMillisecondsPerDay + 86'399'999, 86'399'999},
                          {100 * kMillisecondsPerDay + 42, 42},
                          {-1, -1},
                          {-kMillisecondsPerDay - 5, -5}};
    for (const Case& c : cases) {
        int32_t ms = 77;
        int32_t date = 12345;
        int642Packed(c.stamp, ms, date);
        EXPECT_EQ(date, 12345) << c.stamp;
        EXPECT_EQ(ms, c.ms) << c.stamp;
    }
}

// The largest stamp holds about 106.8 billion days, more than 32 bits can count. Just the time is
// compared; the date has no defined expectation here.
TEST(PackedDateTime, StampsFarBeyondAnyDateDoNotTrap) {
    int32_t ms = 0;
    int32_t date = 0;
    int642Packed(INT64_MAX, ms, date);
    EXPECT_EQ(ms, INT64_MAX % kMillisecondsPerDay);
}

TEST(PackedDateTime, ExportsGiveTheSameArithmetic) {
    EXPECT_EQ(piPacked2int64(5, packedOf(1985, 1, 1)), 1827 * kMillisecondsPerDay + 5);
    EXPECT_EQ(piPacked2int64(-1, packedOf(1985, 1, 1)), 0);
    int32_t ms = 0;
    int32_t date = 0;
    piInt642Packed(1520 * kMillisecondsPerDay + 99, ms, date);
    EXPECT_EQ(date, packedOf(1984, 2, 29));
    EXPECT_EQ(ms, 99);
}

// A stamp within day 0 or before it counts as no date and gives dashes, so 2 January 1980 is the
// earliest date shown. That is well before 1981, where int642Packed begins to write dates.
TEST(PackedDateTimeText, StampDates) {
    struct Case {
        int64_t stamp;
        const char* longYear;
        const char* shortYear;
    };
    const Case cases[] = {
        {0, "--.--.----", "--.--.--"},
        {kMillisecondsPerDay - 1, "--.--.----", "--.--.--"},
        {-5 * kMillisecondsPerDay, "--.--.----", "--.--.--"},
        {kMillisecondsPerDay, "02.01.1980", "02.01.80"},
        {1520 * kMillisecondsPerDay + 3, "29.02.1984", "29.02.84"},
        {7305 * kMillisecondsPerDay, "01.01.2000", "01.01.00"},
        {43829 * kMillisecondsPerDay, "31.12.2099", "31.12.99"},
        // After 2099 the full calendar applies: 2100 has no 29 February.
        {43888 * kMillisecondsPerDay, "28.02.2100", "28.02.00"},
        {43889 * kMillisecondsPerDay, "01.03.2100", "01.03.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatStampDate(c.stamp, true), c.longYear) << c.stamp;
        EXPECT_EQ(formatStampDate(c.stamp, false), c.shortYear) << c.stamp;
    }
}

// Element dates count month and day from 0, unlike packedOf: 11 and 30 mean 31 December. Years
// from 1900 to 2999 are shown; month index 12 or day index 31 gives dashes.
TEST(PackedDateTimeText, ElementDateValues) {
    struct Case {
        int32_t value;
        const char* longYear;
        const char* shortYear;
    };
    const Case cases[] = {
        {0, "--.--.----", "--.--.--"},
        {-1, "--.--.----", "--.--.--"},
        {2000 * 65536, "01.01.2000", "01.01.00"},
        {2024 << 16 | 11 << 8 | 30, "31.12.2024", "31.12.24"},
        {1900 << 16 | 1 << 8 | 27, "28.02.1900", "28.02.00"},
        {2999 << 16, "01.01.2999", "01.01.99"},
        {1899 << 16, "--.--.----", "--.--.--"},
        {3000 << 16, "--.--.----", "--.--.--"},
        {2024 << 16 | 12 << 8, "--.--.----", "--.--.--"},
        {2024 << 16 | 31, "--.--.----", "--.--.--"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatPackedDate(c.value, true), c.longYear) << std::hex << c.value;
        EXPECT_EQ(formatPackedDate(c.value, false), c.shortYear) << std::hex << c.value;
    }
}

// The kind picks the length: 0 ends at the minutes, 1 at the seconds, 2 and 3 add digits after a
// point. Kinds outside this range, here -1 and 7, act like 2. A time below 0 or of a full day or
// more gives dashes in the same layout.
TEST(PackedDateTimeText, TimesOfDayByKind) {
    struct Case {
        int32_t ms;
        int kind;
        const char* text;
    };
    const Case cases[] = {
        {86'399'999, 2, "23:59:59.99"},  {86'399'999, 1, "23:59:59"},    {86'399'999, 0, "23:59"},
        {86'399'999, 3, "23:59:59.999"}, {45'296'050, 2, "12:34:56.50"}, {45'296'005, 3, "12:34:56.05"},
        {45'296'005, 2, "12:34:56.05"},  {0, 2, "00:00:00.00"},          {0, -1, "00:00:00.00"},
        {86'400'000, 0, "--:--"},        {86'400'000, 1, "--:--:--"},    {-1, 2, "--:--:--.--"},
        {-1, 7, "--:--:--.--"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatTimeOfDay(c.ms, c.kind), c.text) << c.ms << " kind " << c.kind;
    }
}

// Whole days are dropped before formatting. A negative stamp leaves a negative time and so gives
// dashes, while a stamp within day 0 still shows its time although it has no date.
TEST(PackedDateTimeText, StampTimesUseTheTimeOfTheirDay) {
    EXPECT_EQ(formatStampTime(1827 * kMillisecondsPerDay + 45'296'050, 2), "12:34:56.50");
    EXPECT_EQ(formatStampTime(kMillisecondsPerDay - 1, 1), "23:59:59");
    EXPECT_EQ(formatStampTime(-1000, 1), "--:--:--");
}

} // namespace
