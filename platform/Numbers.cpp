/*
 * Converts between numbers and text under fixed "C" rules. Formatting goes through vformatC, which
 * switches the calling thread's locale while it runs, or through to_chars, which knows no locale.
 * The forgiving signed parsers share parseSignedPrefix, while the strict ones trim blanks, leave
 * the digits to from_chars and refuse a text it did not read to the end. The UTF-16 overloads cut
 * the text down to its ASCII beginning and call the narrow ones.
 */
#include "platform/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <type_traits>

namespace platform {

namespace {

// Made once and never freed, so that threads still formatting while the program ends are safe.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

// uselocale changes only the calling thread: other threads, and the desktop's own formatting in
// dialogs, keep the process locale.
class ScopedCLocale {
public:
    // uselocale answers the locale that was in force, and the destructor puts that one back, so
    // scopes can nest.
    ScopedCLocale() : previous_(uselocale(cLocale())) {}
    ~ScopedCLocale() { uselocale(previous_); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

bool isBlank(char c) {
    // The range from tab to carriage return takes in line feed, vertical tab and form feed, as
    // isspace does in the "C" locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view skipLeadingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view trimBlanks(std::string_view text) {
    text = skipLeadingBlanks(text);
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Removes a leading sign and tells whether it was a minus.
bool takeSign(std::string_view& text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const bool negative = text.front() == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

// from_chars takes a minus but no plus. False for "+-", which would otherwise pass as a minus.
bool dropPlusSign(std::string_view& text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        return text.empty() || text.front() != '-';
    }
    return true;
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    // Larger than every base, so the callers' digit tests stop at such a character.
    return std::numeric_limits<int>::max();
}

template <typename T> T parseSignedPrefix(std::string_view text) {
    using U = std::make_unsigned_t<T>;
    text = skipLeadingBlanks(text);
    const bool negative = takeSign(text);
    // The magnitude is gathered unsigned because the negative side reaches one further: 2147483647
    // for 32 bits, but 2147483648 after a minus.
    const U limit = static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    U value = 0;
    for (char c : text) {
        const int digit = digitValue(c);
        if (digit >= 10) {
            break;
        }
        // Tells whether value * 10 + digit would pass the limit without computing it. With the
        // limit 2147483647 and value 214748364, a 7 fits (2147483640 / 10 = 214748364), while an 8
        // clamps (2147483639 / 10 = 214748363).
        if (value > (limit - static_cast<U>(digit)) / 10) {
            value = limit;
            break;
        }
        value = static_cast<U>(value * 10 + static_cast<U>(digit));
    }
    // Negating in the unsigned type avoids signed overflow when the magnitude is that of the
    // smallest number.
    return static_cast<T>(negative ? static_cast<U>(U{0} - value) : value);
}

template <typename T> std::string shortestText(T value) {
    // Up to 2^53 every whole number is a double of its own: its digits are the number.
    const bool whole = std::trunc(value) == value && std::fabs(static_cast<double>(value)) < 9007199254740992.0;
    char text[64];
    // Infinity fails the size test and NaN the trunc test, so both take the second form. The fixed
    // form needs at most 16 digits and a sign, which the buffer holds easily.
    const std::to_chars_result written = whole
                                             ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
                                             : std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

std::string asciiPrefix(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) {
        // Ending here, rather than skipping the unit, makes "12é3" read as 12 and not 123.
        if (unit == 0 || unit >= 0x80) {
            break;
        }
        out += static_cast<char>(unit);
    }
    return out;
}

} // namespace

std::string formatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = vformatC(format, args);
    va_end(args);
    return out;
}

std::string roundTripText(double value) {
    return shortestText(value);
}

std::string roundTripFloatText(float value) {
    return shortestText(value);
}

std::string vformatC(const char* format, va_list args) {
    const ScopedCLocale scoped;
    char buffer[256];
    va_list first;
    // vsnprintf uses up its argument list, so the first pass gets a copy and `args` stays fresh
    // for the second.
    va_copy(first, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, first);
    va_end(first);
    if (length < 0) {
        return {};
    }
    // The length leaves out the terminator: 255 characters fit the buffer, 256 do not.
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        return std::string(buffer, static_cast<std::size_t>(length));
    }
    std::string out(static_cast<std::size_t>(length), '\0');
    // The extra byte is the string's own terminator, which vsnprintf overwrites with another zero.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

int32_t atoiC(std::string_view text) {
    return parseSignedPrefix<int32_t>(text);
}

int32_t atolC(std::string_view text) {
    return parseSignedPrefix<int32_t>(text);
}

int64_t atoi64C(std::string_view text) {
    return parseSignedPrefix<int64_t>(text);
}

double atofC(std::string_view text) {
    // strtod_l reads up to a zero byte, which a string_view need not have at its end.
    const std::string terminated(text);
    return strtod_l(terminated.c_str(), nullptr, cLocale());
}

uint32_t strtoulC(std::string_view text, int base) {
    if (base != 0 && (base < 2 || base > 36)) {
        return 0;
    }
    text = skipLeadingBlanks(text);
    const bool negative = takeSign(text);
    // "0x" counts as a prefix only before a hexadecimal digit; otherwise the number is the "0".
    const bool hexPrefix =
        text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && digitValue(text[2]) < 16;
    if ((base == 0 || base == 16) && hexPrefix) {
        text.remove_prefix(2);
        base = 16;
    } else if (base == 0) {
        // A lone "0" is read as octal and still gives 0; "08" stops at the 8.
        base = !text.empty() && text[0] == '0' ? 8 : 10;
    }
    uint64_t value = 0;
    bool overflow = false;
    for (char c : text) {
        const int digit = digitValue(c);
        if (digit >= base) {
            break;
        }
        // This cannot wrap in 64 bits: value is at most 2^32 - 1 here and the base at most 36.
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > std::numeric_limits<uint32_t>::max()) {
            overflow = true;
            value = std::numeric_limits<uint32_t>::max();
        }
    }
    // Tested before the sign, so "-4294967296" gives 0xFFFFFFFF and is not negated.
    if (overflow) {
        return std::numeric_limits<uint32_t>::max();
    }
    const auto result = static_cast<uint32_t>(value);
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

int32_t atoiC(std::u16string_view text) {
    return atoiC(asciiPrefix(text));
}

double projectVersionNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) {
        return 0.0;
    }
    // Only the characters that made the number are searched for a point: "350 v1.2" is 350 and
    // gives 3.5.
    const std::string_view number = text.substr(0, static_cast<std::size_t>(end - text.data()));
    return number.find('.') != std::string_view::npos ? value : std::trunc(value) / 100.0;
}

double atofC(std::u16string_view text) {
    return atofC(asciiPrefix(text));
}

std::optional<int32_t> parseIntStrict(std::string_view text) {
    text = trimBlanks(text);
    if (!dropPlusSign(text)) {
        return std::nullopt;
    }
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // A `ptr` short of the end means something was left over, as in "12x" or "1 2". An empty text
    // already fails with an error code.
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseDoubleStrict(std::string_view text) {
    text = trimBlanks(text);
    if (!dropPlusSign(text)) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan", which isfinite turns away. "0x10" stops after its 0
    // and fails the end test.
    if (ec != std::errc{} || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

int32_t truncateToInt32(double value) {
    // The lower bound lies one below the smallest number because the fraction is dropped:
    // -2147483648.5 becomes -2147483648. NaN fails the comparisons.
    if (value > -2147483649.0 && value < 2147483648.0) {
        return static_cast<int32_t>(value);
    }
    return std::numeric_limits<int32_t>::min();
}

int64_t truncateToInt64(double value) {
    // Doubles of this size have no fractions, so -2^63 itself is the lower bound; 2^63 is already
    // one too many.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
        return static_cast<int64_t>(value);
    }
    return std::numeric_limits<int64_t>::min();
}

} // namespace platform
