/*
 * Cuts a time text at its colons and the dot, checks the range of each field and joins the fields
 * into one number in either of the two value forms.
 */
#include "lumeno/model/TimeTexts.h"

#include "lumeno/model/ValueTexts.h"

#include <optional>

bool parseTimeText(std::string_view text, int16_t millisecondsFlag, int32_t& result) {
    // Set first, so that every early return leaves -1 behind.
    result = noTimeValue;
    if (isNoValueText(text)) {
        return true;
    }
    const std::size_t hoursEnd = text.find(':');
    if (hoursEnd == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = text.substr(hoursEnd + 1);
    // Without a second colon the minutes take the whole rest, and the empty seconds and fraction
    // read as 0: "12:30" gives 12, 30, 0, 0.
    const std::size_t minutesEnd = rest.find(':');
    const std::string_view minutesField = rest.substr(0, minutesEnd);
    const std::string_view remainder =
        minutesEnd == std::string_view::npos ? std::string_view() : rest.substr(minutesEnd + 1);
    const std::size_t secondsEnd = remainder.find('.');
    const std::string_view secondsField = remainder.substr(0, secondsEnd);
    const std::string_view fractionField =
        secondsEnd == std::string_view::npos ? std::string_view() : remainder.substr(secondsEnd + 1);
    if (minutesField.empty()) {
        return false;
    }
    const std::optional<int32_t> hours = readDigitField(text.substr(0, hoursEnd));
    const std::optional<int32_t> minutes = readDigitField(minutesField);
    const std::optional<int32_t> seconds = readDigitField(secondsField);
    const std::optional<int32_t> fraction = readDigitField(fractionField);
    if (!hours || !minutes || !seconds || !fraction || *hours > 23 || *minutes > 59 || *seconds > 59 ||
        *fraction > 99) {
        return false;
    }
    // "01:02:03.04" becomes 3723004 as milliseconds and 0x01020304 packed.
    result = millisecondsFlag != 0 ? makeMillisecondsOfDay(*hours, *minutes, *seconds, *fraction)
                                   : makeTimeValue(*hours, *minutes, *seconds, *fraction);
    return true;
}
