/*
 * Keeps a run's time and date texts behind one mutex: the setter replaces both under one lock,
 * while each getter locks for its own text, so a new pair may arrive between two getter calls.
 */
#include "lumeno/run/RecordTime.h"

#include "lumeno/plugin/RunBinding.h"

namespace {

double copyWithSum(const std::string& text, std::string& out) {
    out = text;
    double sum = 0.0;
    for (char c : text) {
        // Codes from 0x80 up count as negative, 0xE4 as -28, whatever plain char's sign.
        sum += static_cast<signed char>(c);
    }
    return sum;
}

} // namespace

void setActDBTime(std::string_view time, std::string_view date) {
    RecordTexts& t = recordTexts();
    std::lock_guard lock(t.mutex);
    t.time = std::string(time.substr(0, recordTimeLength));
    t.date = std::string(date.substr(0, recordDateLength));
}

double getActDBTime(std::string& time) {
    RecordTexts& t = recordTexts();
    std::lock_guard lock(t.mutex);
    return copyWithSum(t.time, time);
}

double getActDBDate(std::string& date) {
    RecordTexts& t = recordTexts();
    std::lock_guard lock(t.mutex);
    return copyWithSum(t.date, date);
}

RecordTexts& recordTexts() {
    return RunBinding<RecordTexts>::current();
}
