#pragma once

// Time stamps of live and recorded process data. They travel as a pair of a time of day and a
// packed date, and are computed with as one 64-bit count of milliseconds since 1 January 1980,
// 00:00, on the plain calendar (no time zone, no daylight saving, no leap seconds).

#include <cstdint>
#include <string>

// Where the pair is stored as one record in a data block, the packed date comes first.
struct PackedDateTime {
    int32_t milliseconds = 0; // since midnight, 0 to 86,399,999
    int32_t date = 0;         // year << 16 | month (1 to 12) << 8 | day (1 to 31)
};

inline constexpr int64_t kMillisecondsPerDay = 86'400'000;

// 0 for negative milliseconds, a date that is not positive, or a month or day outside 1 to 12 and
// 1 to 31. Milliseconds of a day or more carry into the following days.
int64_t packed2int64(int32_t milliseconds, int32_t packedDate);
// The milliseconds of the day are always written (negative for a negative stamp). The date is
// written only from 1 January 1981 on; before that it keeps what the caller put there.
void int642Packed(int64_t stamp, int32_t& milliseconds, int32_t& packedDate);

inline int64_t packed2int64(const PackedDateTime& time) {
    return packed2int64(time.milliseconds, time.date);
}

// The calendar date of a stamp as "dd.mm.yyyy" (long year) or "dd.mm.yy"; dashes in the same
// shape for every stamp before 2 January 1980.
std::string formatStampDate(int64_t stamp, bool longYear);
// The time of day of a stamp, as formatTimeOfDay gives it.
std::string formatStampTime(int64_t stamp, int kind);
// The value of a date element (year << 16 | (month - 1) << 8 | (day - 1)) as "dd.mm.yyyy" or
// "dd.mm.yy"; dashes for values that are no such date.
std::string formatPackedDate(int32_t value, bool longYear);
// Kind 0 "hh:mm", 1 "hh:mm:ss", 2 "hh:mm:ss.ff"; any other kind gives the whole text, whose last
// field is the milliseconds printed with at least two digits. Values outside the day give dashes
// cut to the same length.
std::string formatTimeOfDay(int32_t milliseconds, int kind);
