// The operator's texts of the value editors: the in-place field's checks of a number, a time and a
// date, and the strict time and date readers of the time and date dialogs, in any bytes.

#include "FuzzTarget.h"

#include "lumeno/elements/ETimDlg.h"
#include "lumeno/elements/ElemEdit.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

// Compares with the ASCII range itself, so a byte above 127, negative where char is signed, is
// simply no digit.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::bytesOf(data, size);

    std::string number(bytes);
    if (ElemEdit::isNumber(number)) {
        // Leading blanks are allowed and skipped. A text of blanks alone gives npos, which substr
        // would throw on; the minimum turns it into the length, so rest is empty and passes the
        // checks below.
        const std::string_view rest =
            std::string_view(number).substr(std::min(number.find_first_not_of(' '), number.size()));
        fuzz::check(std::count(rest.begin(), rest.end(), '.') <= 1, "a number with two points");
        // The search begins at index 1, so "-5" passes while "5-" and "--5" fail.
        fuzz::check(rest.find('-', 1) == std::string_view::npos, "a minus sign after the first place");
        fuzz::check(std::all_of(rest.begin(), rest.end(), [](char c) { return isDigit(c) || c == '.' || c == '-'; }),
                    "a number with other characters");
        fuzz::check(number.empty() || number.back() != ' ', "a number that keeps its trailing blanks");
    }
    // Copied from the input again, so nothing done to number above reaches these two checks.
    const std::string text(bytes);
    fuzz::keep(static_cast<uint64_t>(ElemEdit::isTime(text)) + static_cast<uint64_t>(ElemEdit::isDate(text)));

    if (const auto time = parseTimeOnly(bytes)) {
        fuzz::check(time->hour >= 0 && time->hour <= 23 && time->minute >= 0 && time->minute <= 59 &&
                        time->second >= 0 && time->second <= 59,
                    "a time outside the day");
        // Writing pads each part to two digits: 7, 5 and 9 become "07:05:09", which must parse to
        // the same three values.
        const auto again = parseTimeOnly(platform::formatC("%02d:%02d:%02d", time->hour, time->minute, time->second));
        fuzz::check(again && again->hour == time->hour && again->minute == time->minute &&
                        again->second == time->second,
                    "a time that does not read back as written");
    }
    if (const auto date = parseDateOnly(bytes)) {
        // The day is held to 31 in every month, so this check alone would let 31.02. through.
        fuzz::check(date->month >= 1 && date->month <= 12 && date->day >= 1 && date->day <= 31,
                    "a date outside the calendar");
        fuzz::check(date->year >= 0 && date->year <= 9999, "a year of more than four digits");
        // The range check above keeps the year within the four digits written here; year 5 becomes
        // "0005".
        const auto again = parseDateOnly(platform::formatC("%02d.%02d.%04d", date->day, date->month, date->year));
        fuzz::check(again && again->day == date->day && again->month == date->month && again->year == date->year,
                    "a date that does not read back as written");
    }
    return 0;
}
