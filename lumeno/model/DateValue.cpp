/*
 * Splits a date text at its first two dots, checks the three fields and packs them into one
 * number.
 */
#include "lumeno/model/DateValue.h"

#include "lumeno/model/ValueTexts.h"

#include <optional>

bool parseDateText(std::string_view text, int32_t& result) {
    // Set first, so that every early return leaves the value of no date.
    result = noDateValue;
    if (isNoValueText(text)) {
        return true;
    }
    const std::size_t dayEnd = text.find('.');
    if (dayEnd == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = text.substr(dayEnd + 1);
    const std::size_t monthEnd = rest.find('.');
    if (monthEnd == std::string_view::npos) {
        return false;
    }
    const std::string_view yearField = rest.substr(monthEnd + 1);
    if (yearField.empty()) {
        return false;
    }
    const std::optional<int32_t> day = readDigitField(text.substr(0, dayEnd));
    const std::optional<int32_t> month = readDigitField(rest.substr(0, monthEnd));
    std::optional<int32_t> year = readDigitField(yearField);
    if (!day || !month || !year || *day < 1 || *day > 31 || *month < 1 || *month > 12 || *year > 3000) {
        return false;
    }
    // "10" becomes 2010 and "99" becomes 2099, while 100 stays as it is.
    if (*year < 100) {
        *year += 2000;
    }
    // "5.3.10" gives 2010 << 16 | 2 << 8 | 4.
    result = makeDateValue(*year, *month, *day);
    return true;
}
