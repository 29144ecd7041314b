#pragma once

// The time of day of a record as the program shows and exports it: hours, minutes, seconds and
// the milliseconds, so that records of one second stay apart.

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string formatRecordTime(int32_t milliseconds) {
    const int32_t seconds = milliseconds / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", seconds / 3600, seconds % 3600 / 60, seconds % 60,
                  milliseconds % 1000);
    return text;
}
