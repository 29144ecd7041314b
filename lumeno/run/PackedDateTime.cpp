/*
 * Converts time stamps between the packed pair and the 64-bit millisecond count, and prints both
 * as text. The packing pair works on day tables and four-year blocks in which every fourth year
 * counts as leap, so each direction must keep the same rule as the other. Printing a stamp's date
 * goes through a separate Gregorian calculation that counts days from 1970. Nothing here keeps
 * state. Input that is no date or time yields 0 or dashes, not an error.
 */
#include "lumeno/run/PackedDateTime.h"

#include "interfaces/PlugInModes.h"

#include "platform/Numbers.h"

namespace {

// Days of the year before each month begins, then the length of the year.
constexpr int32_t monthStart[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                       {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// Three years of 365 days and one of 366.
constexpr int64_t kDaysPerFourYears = 1461;

struct CivilDate {
    int64_t year;
    int month;
    int day;
};

// Full Gregorian calendar, for any day count since 1 January 1970.
CivilDate civilFromDays(int64_t days) {
    days += 719468;
    // Division cuts towards 0, so negative counts are first lowered to round down to their era.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Ten years of 365 days plus the leap days of 1972 and 1976.
constexpr int64_t kDaysFrom1970To1980 = 3652;

std::string dateText(int64_t day, int64_t month, int64_t year, bool longYear) {
    if (longYear) {
        return platform::formatC("%02lld.%02lld.%04lld", static_cast<long long>(day), static_cast<long long>(month),
                                 static_cast<long long>(year));
    }
    return platform::formatC("%02lld.%02lld.%02lld", static_cast<long long>(day), static_cast<long long>(month),
                             static_cast<long long>(year % 100));
}

std::string noDate(bool longYear) {
    return longYear ? "--.--.----" : "--.--.--";
}

} // namespace

int64_t packed2int64(int32_t milliseconds, int32_t packedDate) {
    if (milliseconds < 0 || packedDate <= 0) {
        return 0;
    }
    const int32_t day = packedDate & 0xFF;
    const int32_t month = (packedDate >> 8) & 0xFF;
    // A stamp read from a recording or the controller may hold any bits; the month indexes a table.
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return 0;
    }
    const int64_t y = ((packedDate >> 16) & 0x7FFF) - 1980;
    const int leap = (y & 3) == 0 ? 1 : 0;
    // 1 March 2024 has y = 44 and gives 60 + 0 + 16060 + 11 = 16131 days. The term (y + 3) / 4
    // counts the leap years before this one, so 1980's own leap day first counts there from 1981.
    const int64_t days = monthStart[leap][month - 1] + day - 1 + 365 * y + (y + 3) / 4;
    return days * kMillisecondsPerDay + milliseconds;
}

void int642Packed(int64_t stamp, int32_t& milliseconds, int32_t& packedDate) {
    int64_t days = stamp / kMillisecondsPerDay;
    milliseconds = static_cast<int32_t>(stamp % kMillisecondsPerDay);
    if (days < 366) {
        return;
    }
    // Counting from 1 January 1981 puts the leap year last in each block of four.
    days -= 366;
    int64_t y = 1 + 4 * (days / kDaysPerFourYears);
    days %= kDaysPerFourYears;
    int64_t q = days / 365;
    // The last day of a block, 1460, would give a fifth year. With q held at 3, it stays day 365
    // of the leap year, 31 December.
    if (q > 3) {
        q = 3;
    }
    y += q;
    days -= 365 * q;
    const int leap = y % 4 == 0 ? 1 : 0;
    int month = 1;
    // The table's thirteenth entry, the year's length, ends this loop in December at the latest.
    while (days >= monthStart[leap][month]) {
        ++month;
    }
    const auto day = static_cast<uint32_t>(days - monthStart[leap][month - 1] + 1);
    // Stamps far beyond any real date must not overflow; the year simply wraps in its bits.
    const auto year = static_cast<uint32_t>(1980 + y);
    packedDate = static_cast<int32_t>(year << 16 | static_cast<uint32_t>(month) << 8 | day);
}

std::string formatStampDate(int64_t stamp, bool longYear) {
    const int64_t days = stamp / kMillisecondsPerDay;
    if (days <= 0) {
        return noDate(longYear);
    }
    const CivilDate date = civilFromDays(days + kDaysFrom1970To1980);
    return dateText(date.day, date.month, date.year, longYear);
}

std::string formatStampTime(int64_t stamp, int kind) {
    // A negative remainder, from a stamp before 1980, prints as dashes.
    return formatTimeOfDay(static_cast<int32_t>(stamp % kMillisecondsPerDay), kind);
}

std::string formatPackedDate(int32_t value, bool longYear) {
    if (value <= 0) {
        return noDate(longYear);
    }
    const int32_t year = value >> 16;
    const int32_t month = (value >> 8) & 0xFF;
    const int32_t day = value & 0xFF;
    if (year < 1900 || year > 2999 || month > 11 || day > 30) {
        return noDate(longYear);
    }
    // Month and day count from 0 in this format, unlike in the stamps' packed date.
    return dateText(day + 1, month + 1, year, longYear);
}

std::string formatTimeOfDay(int32_t milliseconds, int kind) {
    std::string text;
    if (milliseconds < 0 || milliseconds >= kMillisecondsPerDay) {
        text = "--:--:--.--";
    } else {
        text = platform::formatC("%02d:%02d:%02d.%02d", milliseconds / 3'600'000, milliseconds % 3'600'000 / 60'000,
                                 milliseconds % 60'000 / 1000, milliseconds % 1000);
    }
    switch (kind) {
    case 0:
        text.resize(5);
        break;
    case 1:
        text.resize(8);
        break;
    case 2:
        text.resize(11);
        break;
    default:
        break;
    }
    return text;
}

int64_t piPacked2int64(int32_t milliseconds, int32_t packedDate) {
    return packed2int64(milliseconds, packedDate);
}

// The caller must set packedDate beforehand, since early stamps leave it untouched.
void piInt642Packed(int64_t stamp, int32_t& milliseconds, int32_t& packedDate) {
    int642Packed(stamp, milliseconds, packedDate);
}
