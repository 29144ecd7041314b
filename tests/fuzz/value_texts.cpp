// Time, date, colour and assign keyword texts as model attributes write them, in any bytes.

#include "FuzzTarget.h"

#include "lumeno/model/AssignKeywords.h"
#include "lumeno/run/Colours.h"
#include "lumeno/model/DateValue.h"
#include "lumeno/model/TimeTexts.h"

// One text goes to every parser in turn, whichever kind it was meant for. A parser may take or
// refuse it, but the result must fit its packing, and a refused time or date must leave the fixed
// value for none.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::bytesOf(data, size);
    fuzz::FuzzRun run;

    int32_t time = 0;
    if (parseTimeText(text, 0, time)) {
        // Hour, minute, second and a last part up to 99 take one byte each from the top, so the
        // latest value is 0x173B3B63. -1 needs its own test, as its low bytes are 255.
        const bool inDay = time == -1 || ((time >> 24) <= 23 && ((time >> 16) & 0xFF) <= 59 &&
                                          ((time >> 8) & 0xFF) <= 59 && (time & 0xFF) <= 99);
        fuzz::check(inDay, "a time value outside the day");
    } else {
        fuzz::check(time == -1, "a failed time text leaves a value");
    }
    int32_t milliseconds = 0;
    const bool millisecondsOk = parseTimeText(text, 1, milliseconds);
    // A day has 24 * 60 * 60 * 1000 milliseconds, so 86399999 is the last one allowed.
    fuzz::check(millisecondsOk ? milliseconds >= -1 && milliseconds < 86'400'000 : milliseconds == -1,
                "milliseconds outside the day");

    int32_t date = 0;
    if (parseDateText(text, date)) {
        // Month and day count from 0 below the year: 31 December 2000 is 0x07D00B1E.
        const bool calendar = date == 0 || ((date >> 16) >= 100 && (date >> 16) <= 3000 && ((date >> 8) & 0xFF) <= 11 &&
                                            (date & 0xFF) <= 30);
        fuzz::check(calendar, "a date value outside the calendar");
    } else {
        fuzz::check(date == 0, "a failed date text leaves a value");
    }

    fuzz::keep(static_cast<uint64_t>(colorNameToRgb(text)));
    const uint8_t index = colorNameToIndex(text, 0);
    // Only 250 and 251 are refused here.
    fuzz::check(index <= 249 || index >= 252, "a reserved palette index");
    fuzz::keep(rgbToColorName(colorNameToRgb(text)).size());

    const int16_t type = assignTypeFromText(text);
    fuzz::check(type == -105 || (type >= 0 && type <= 31), "an assign type outside the kinds");
    fuzz::keep(getAssignTypeName(type).size());
    return 0;
}
