/*
 * Recognises the word for no value and reads digit fields, without depending on the locale.
 */
#include "lumeno/model/ValueTexts.h"

#include <limits>

bool isNoValueText(std::string_view text) {
    constexpr std::string_view noValue = "NOVALUE";
    if (text.size() != noValue.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (c != noValue[i]) {
            return false;
        }
    }
    return true;
}

std::optional<int32_t> readDigitField(std::string_view field) {
    int64_t value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Capping after every digit keeps the next multiplication by ten well inside 64 bits,
        // however long the field is; further digits leave it at the maximum.
        if (value > std::numeric_limits<int32_t>::max()) {
            value = std::numeric_limits<int32_t>::max();
        }
    }
    return static_cast<int32_t>(value);
}
