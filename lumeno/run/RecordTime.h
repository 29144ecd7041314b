#pragma once

// The time and date texts of the recording being shown, for the surface fields and charts that
// show them. The answers' number is the sum of the texts' character codes, by which a field sees
// whether the text changed since it last drew it.

#include <mutex>
#include <string>
#include <string_view>

constexpr std::size_t recordTimeLength = 8;
constexpr std::size_t recordDateLength = 10;

// The texts of a run.
struct RecordTexts {
    std::mutex mutex;
    std::string time;
    std::string date;
};
// The current run's.
RecordTexts& recordTexts();

// Keeps at most 8 characters of the time and 10 of the date.
void setActDBTime(std::string_view time, std::string_view date);

double getActDBTime(std::string& time);
double getActDBDate(std::string& date);
