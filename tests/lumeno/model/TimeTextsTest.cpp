/*
 * Runs a table of time texts through parseTimeText twice, once for the packed time value and once
 * for milliseconds of the day, and compares both the success flag and the number written.
 */
#include "lumeno/model/TimeTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TimeTexts, TextsGiveTimeValuesAndMillisecondsOfTheDay) {
    struct Case {
        std::string text;
        bool ok;
        // One byte each for hour, minute, second and fraction, from the top: 7:05:09.3 is
        // 0x07050903. As milliseconds it is 25,200,000 + 300,000 + 9,000 + 3 = 25,509,003.
        int32_t timeValue;    // without the milliseconds flag
        int32_t milliseconds; // with it
    };
    const Case cases[] = {
        {"7:05", true, 0x07050000, 25'500'000},
        {"7:05:09.3", true, 0x07050903, 25'509'003},
        {"0:00:01.5", true, 0x00000105, 1005},
        // The fraction is added as it stands, not scaled to milliseconds.
        {"12:00:00.50", true, 0x0C000032, 43'200'050},
        {"23:59:59.99", true, 0x173B3B63, 86'399'099},
        {":30", true, 0x001E0000, 1'800'000},
        {"12:30:", true, 0x0C1E0000, 45'000'000},
        {"12:30:.7", true, 0x0C1E0007, 45'000'007},
        {"novalue", true, -1, -1},
        {"NoValue", true, -1, -1},
        {"NOVALUE", true, -1, -1},
        {"12", false, -1, -1},
        {"12:", false, -1, -1},
        {"24:00", false, -1, -1},
        {"12:60", false, -1, -1},
        {"12:30:60", false, -1, -1},
        {"12:30:15.100", false, -1, -1},
        {"12:30.5", false, -1, -1},
        {"1a:00", false, -1, -1},
        {" 1:00", false, -1, -1},
        {"-1:00", false, -1, -1},
        {"12:30:15.5.1", false, -1, -1},
        {"99999999999:00", false, -1, -1},
        {"", false, -1, -1},
        {"NOVALUE ", false, -1, -1},
    };
    for (const Case& c : cases) {
        // The odd start value shows that a refused text still writes -1. "novalue" writes -1 too,
        // so only the return value tells them apart.
        int32_t result = 12345;
        EXPECT_EQ(parseTimeText(c.text, 0, result), c.ok) << c.text;
        EXPECT_EQ(result, c.timeValue) << c.text;
        result = 12345;
        EXPECT_EQ(parseTimeText(c.text, 1, result), c.ok) << c.text << " (milliseconds)";
        EXPECT_EQ(result, c.milliseconds) << c.text << " (milliseconds)";
    }
}

} // namespace
