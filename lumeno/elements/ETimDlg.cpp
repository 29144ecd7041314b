/*
 * Turns the text of a time or date element into picker state and the picker state back into text.
 * The two parsers accept a text as a whole or answer nullopt, so a half-read value does not reach
 * a dialog. ETimDlg fills its controls in onInit, overwrites them with the default text in
 * onStandard, and reads them in onOk to write the result into value. The hundredths travel through
 * all of this in the year of the PickerTime, so each step that parses a time has to set the year
 * again afterwards, because parseTimeOnly leaves it at 2000.
 */
#include "lumeno/elements/ETimDlg.h"

#include "platform/Clock.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <string>

namespace {

// One or two digits from `at`, ended by `end` or the end of the text; the position after them.
std::optional<int32_t> readField(std::string_view text, std::size_t& at, char end) {
    std::size_t digits = 0;
    int32_t value = 0;
    // Stopping after four digits keeps the value at 9999 or less, so it cannot overflow. A fifth
    // digit then fails the delimiter test below. Fields of three or four digits do pass here; the
    // callers refuse them by the distance that at has moved.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    // The end of the text passes as well as the delimiter, and at stays on the delimiter. Callers
    // therefore test for the end themselves before they step over it.
    if (digits == 0 || (at < text.size() && text[at] != end)) {
        return std::nullopt;
    }
    return value;
}

bool isLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t daysInMonth(int32_t year, int32_t month) {
    constexpr int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// The picker's time before anything is set: now.
PickerTime pickerNow() {
    const platform::LocalTime now = platform::clock().localTime();
    return {now.year, now.month, now.day, now.hour, now.minute, now.second};
}

} // namespace

std::optional<PickerTime> parseTimeOnly(std::string_view text) {
    std::size_t at = 0;
    const auto hour = readField(text, at, ':');
    if (!hour || at >= text.size() || at > 2) {
        return std::nullopt;
    }
    ++at;
    const std::size_t minuteStart = at;
    const auto minute = readField(text, at, ':');
    if (!minute || at - minuteStart > 2) {
        return std::nullopt;
    }
    int32_t second = 0;
    if (at < text.size()) {
        ++at;
        const std::size_t secondStart = at;
        // No printable character matches this end mark, so trailing text such as the ".5" in
        // "1:02:03.5" makes the whole parse fail.
        const auto s = readField(text, at, '\0');
        if (!s || at - secondStart > 2 || at != text.size()) {
            return std::nullopt;
        }
        second = *s;
    }
    // Lower bounds need no test, because readField takes no sign.
    if (*hour > 23 || *minute > 59 || second > 59) {
        return std::nullopt;
    }
    PickerTime time;
    time.hour = *hour;
    time.minute = *minute;
    time.second = second;
    return time;
}

std::optional<PickerTime> parseDateOnly(std::string_view text) {
    std::size_t at = 0;
    const auto day = readField(text, at, '.');
    if (!day || at >= text.size() || at > 2) {
        return std::nullopt;
    }
    ++at;
    const std::size_t monthStart = at;
    const auto month = readField(text, at, '.');
    if (!month || at >= text.size() || at - monthStart > 2) {
        return std::nullopt;
    }
    ++at;
    const std::size_t yearStart = at;
    auto year = readField(text, at, '\0');
    const std::size_t yearDigits = at - yearStart;
    if (!year || at != text.size() || (yearDigits != 2 && yearDigits != 4)) {
        return std::nullopt;
    }
    if (yearDigits == 2) {
        *year += 2000;
    }
    // The month has to be tested before daysInMonth runs, which uses month - 1 as an array index.
    // For 29.2.23 the year is 2023, February has 28 days and the date is refused; 29.2.24 passes.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) {
        return std::nullopt;
    }
    PickerTime date;
    date.year = *year;
    date.month = *month;
    date.day = *day;
    return date;
}

// --- CDateTimeCtrlMs ---------------------------------------------------------------------------

std::string CDateTimeCtrlMs::formatField(int32_t year) const {
    const std::string digits = std::to_string(year);
    // For the year 2045, two typed digits drop "20" and show "45". With one typed digit the year
    // is, say, 2004, three characters go and "4" is left. With none typed the field is empty.
    const std::size_t drop = static_cast<std::size_t>(std::clamp(4 - typedDigits, 0, 4));
    return drop < digits.size() ? digits.substr(drop) : std::string();
}

bool CDateTimeCtrlMs::keyDown(Key key, int digit, PickerTime& time) {
    int32_t a = time.year % 100;
    switch (key) {
    case Key::Up:
    case Key::NumpadPlus:
        // Up and Down wrap within the hundredths, 99 to 0 and 0 to 99, without a carry into the
        // seconds.
        a = a == 99 ? 0 : a + 1;
        typedDigits = 2;
        break;
    case Key::Down:
    case Key::NumpadMinus:
        a = a == 0 ? 99 : a - 1;
        typedDigits = 2;
        break;
    case Key::NumpadDigit:
        // After two digits the next one starts a new entry. Typing 4, 5, 6 on a complete field
        // gives 4, then 10 * 4 + 5 = 45, then 6.
        if (typedDigits >= 2) {
            typedDigits = 0;
            a = 0;
        }
        if (typedDigits != 0) {
            a = 10 * a;
        }
        a += std::clamp(digit, 0, 9);
        ++typedDigits;
        break;
    case Key::Other:
        return false;
    }
    time.year = 2000 + a;
    return true;
}

void CDateTimeCtrlMs::spin(int steps, PickerTime& time) {
    const Key key = steps < 0 ? Key::Up : Key::Down;
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
        keyDown(key, 0, time);
    }
}

// --- ETimDlg -----------------------------------------------------------------------------------

void ETimDlg::onInit() {
    const valuedialog::Settings settings = valuedialog::settings();
    Controls& c = controls;
    valuedialog::fillCommonControls(c, settings, info, parseTimeOnly(standard).has_value());
    c.picker = pickerNow();
    int32_t year = 2000;
    std::string text = value;
    if (mode == 0) {
        c.pickerFormat = "HH':'mm";
        text += ":00";
    } else if (mode == 2) {
        c.pickerFormat = "HH':'mm':'ss'.'XX";
        if (text.size() >= 2) {
            // The hundredths have to be read before they are cut off: "12:34:56.78" gives the year
            // 2078 and leaves "12:34:56", the form that parseTimeOnly accepts.
            year = 2000 + platform::atoiC(text.substr(text.size() - 2));
        }
        if (text.size() > 8) {
            text.erase(8, 3);
        }
    }
    if (const std::optional<PickerTime> time = parseTimeOnly(text)) {
        c.picker = *time;
        c.picker.year = year;
        c.noValueChecked = false;
        c.pickerEnabled = true;
    } else if (settings.noValueAllowed) {
        c.noValueChecked = true;
        c.pickerEnabled = false;
        if (mode == 2) {
            // The picker still holds the current time here, and its real year would show up as
            // hundredths.
            c.picker.year = 2000;
        }
    }
    c.caption = title;
}

void ETimDlg::onStandard() {
    std::string text = standard;
    int32_t year = 2000;
    // A standard of "12:30" gets its seconds added. One of "12:30:15.25" is split at the point
    // into the year 2025 and "12:30:15".
    if (std::count(text.begin(), text.end(), ':') < 2) {
        text += ":00";
    } else if (const std::size_t point = text.find('.'); point != std::string::npos) {
        year = 2000 + platform::atoiC(text.substr(point + 1));
        text.resize(point);
    }
    if (const std::optional<PickerTime> time = parseTimeOnly(text)) {
        controls.picker = *time;
        controls.picker.year = year;
        // A half-typed entry would otherwise go on hiding one digit of the new hundredths.
        hundredths.resetTyped();
        controls.noValueChecked = false;
        controls.pickerEnabled = true;
    } else {
        controls.noValueChecked = true;
        controls.pickerEnabled = false;
    }
}

void ETimDlg::onOk() {
    const PickerTime& t = controls.picker;
    if (controls.noValueChecked) {
        value = "NOVALUE";
    } else if (mode == 0) {
        value = platform::formatC("%02d:%02d", t.hour, t.minute);
    } else if (mode == 2) {
        value = platform::formatC("%02d:%02d:%02d.%02d", t.hour, t.minute, t.second, t.year % 100);
    } else {
        value = platform::formatC("%02d:%02d:%02d", t.hour, t.minute, t.second);
    }
}
