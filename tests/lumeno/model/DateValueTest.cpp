/*
 * Checks that a date text is packed into one integer: the year above bit 16, then a byte each for
 * month and day, both counted from zero. One test feeds a table to the parser, the other tries the
 * packing alone.
 */
#include "lumeno/model/DateValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DateValue, TextsGiveDateValuesWithMonthAndDayFromZero) {
    struct Case {
        std::string text;
        bool ok;
        int32_t value;
    };
    // 31.12.2010 gives 0x07DA (2010), 0x0B (12 - 1) and 0x1E (31 - 1). Two-digit years count from
    // 2000, so 99 gives 0x0833 (2099), while 100 stays 100.
    const Case cases[] = {
        {"1.1.10", true, 0x07DA0000},
        {"31.12.2010", true, 0x07DA0B1E},
        {"01.02.2010", true, 0x07DA0100},
        // The days of the month are not checked.
        {"31.2.2010", true, 0x07DA011E},
        {"1.1.0", true, 0x07D00000},
        {"1.1.99", true, 0x08330000},
        {"1.1.100", true, 0x00640000},
        {"1.1.3000", true, 0x0BB80000},
        {"novalue", true, 0},
        {"NoValue", true, 0},
        {"0.1.2010", false, 0},
        {"32.1.2010", false, 0},
        {"1.0.2010", false, 0},
        {"1.13.2010", false, 0},
        {"1.1.3001", false, 0},
        {"1.1.", false, 0},
        {"1.1.2010.", false, 0},
        {"1.1", false, 0},
        {"1", false, 0},
        {".1.2010", false, 0},
        {"1..2010", false, 0},
        {"1.1.20a0", false, 0},
        {"1. 1.2010", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // The preset 12345 proves that a rejected text sets the result to 0 instead of leaving it.
        int32_t result = 12345;
        EXPECT_EQ(parseDateText(c.text, result), c.ok) << c.text;
        EXPECT_EQ(result, c.value) << c.text;
    }
}

TEST(DateValue, CountsMonthAndDayFromZero) {
    EXPECT_EQ(makeDateValue(2010, 1, 1), 2010 << 16);
    EXPECT_EQ(makeDateValue(2024, 12, 31), 2024 << 16 | 11 << 8 | 30);
}

} // namespace
