/*
 * Checks typed number, time and date texts before conversion and decides when the in-place
 * editor's loop ends. The time and date checks test the characters, then the separators at their
 * fixed places, and last the values, so incomplete entries and the empty text pass. ElemEditLoop
 * keeps the first result it gets: a later key or close does not replace it.
 */
#include "lumeno/elements/ElemEdit.h"

#include <algorithm>
#include <string_view>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal value of the digits from `at`, as far as they go; 0 when `at` lies past the text.
int32_t valueAt(std::string_view text, std::size_t at) {
    int32_t value = 0;
    // The bound stops the reading after at most six significant digits, which rules out an
    // overflow and still exceeds the limits the callers test.
    for (std::size_t i = at; i < text.size() && isDigit(text[i]) && value < 100000; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

bool ElemEdit::isNumber(std::string& text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    // For an empty text find_first_not_of answers npos, which substr would reject with an
    // exception; min turns it into 0.
    const std::string_view rest = std::string_view(text).substr(std::min(text.find_first_not_of(' '), text.size()));
    int points = 0;
    int minus = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '.') {
            ++points;
        } else if (c == '-') {
            ++minus;
            if (i != 0) {
                return false;
            }
        } else if (!isDigit(c)) {
            return false;
        }
    }
    return points <= 1 && minus <= 1;
}

bool ElemEdit::isTime(const std::string& text) {
    if (!std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == ':' || c == '.'; })) {
        return false;
    }
    const std::size_t length = text.size();
    // Each separator is tested as soon as the text is long enough to hold it, so "12:3" passes and
    // "1:30" fails, having a 3 at index 2.
    if ((length >= 3 && text[2] != ':') || (length >= 6 && text[5] != ':') || (length >= 9 && text[8] != '.')) {
        return false;
    }
    const int32_t hours = valueAt(text, 0);
    const int32_t minutes = length < 4 ? 0 : valueAt(text, 3);
    const int32_t seconds = length < 7 ? 0 : valueAt(text, 6);
    const int32_t hundredths = length < 10 ? 0 : valueAt(text, 9);
    return hours < 24 && minutes < 60 && seconds < 60 && hundredths < 100;
}

bool ElemEdit::isDate(const std::string& text) {
    if (!std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == '.'; })) {
        return false;
    }
    const std::size_t length = text.size();
    if ((length >= 3 && text[2] != '.') || (length >= 6 && text[5] != '.')) {
        return false;
    }
    const int32_t day = valueAt(text, 0);
    const int32_t month = length < 4 ? 0 : valueAt(text, 3);
    return day < 32 && month < 13;
}

void ElemEditLoop::keyDown(int key, uint32_t now) {
    if (key == 9 || key == 13) {
        if (!result_) {
            result_ = 1;
        }
        return;
    }
    lastActivity_ = now;
}

bool ElemEditLoop::idle(uint32_t now) const {
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
    // are 32 ms. The comparison turns true at exactly 5000 ms.
    return now - lastActivity_ > ElemEdit::idleLimitMs - 1;
}

void ElemEditLoop::close() {
    if (!result_) {
        result_ = 0;
    }
}
