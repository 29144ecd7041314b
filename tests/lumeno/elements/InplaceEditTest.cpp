/*
 * Checks the rules for text typed into an in-place field and the loop that decides how such an
 * edit ends. The table tests call the static checks of ElemEdit directly, so no field is shown.
 * The loop gets its clock as plain numbers with each call, so nothing waits; its result stays
 * empty until a key accepts (1) or a close ends it (0).
 */
#include "lumeno/elements/ElemEdit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(InplaceEdit, NumberCheck) {
    struct Case {
        std::string text;
        bool number;
        std::string trimmed;
    } cases[] = {
        {"  -12.5  ", true, "  -12.5"}, {"", true, ""},     {"   ", true, ""},       {"1-2", false, "1-2"},
        {"--1", false, "--1"},         {"1.2.3", false, "1.2.3"}, {"12a", false, "12a"}, {"007", true, "007"},
        {".5", true, ".5"},
    };
    for (Case& c : cases) {
        // The check may rewrite its argument, so it gets a copy: three blanks come back as an
        // empty text, while "  -12.5  " keeps its blanks.
        std::string text = c.text;
        EXPECT_EQ(ElemEdit::isNumber(text), c.number) << '"' << c.text << '"';
        EXPECT_EQ(text, c.trimmed);
    }
}

TEST(InplaceEdit, TimeCheck) {
    struct Case {
        const char* text;
        bool time;
    } cases[] = {
        {"23:59:59.99", true}, {"7", true},   {"12:30", true},       {"00:00:00", true},   {"24:00", false},
        {"12:60", false},      {"12-30", false}, {"12:30:00,5", false}, {"12:30:60", false}, {"12:30:00.100", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ElemEdit::isTime(c.text), c.time) << c.text;
    }
}

TEST(InplaceEdit, DateCheck) {
    struct Case {
        const char* text;
        bool date;
    } cases[] = {
        {"31.12.99", true}, {"00.00", true}, {"24.12.2023", true}, {"32.01.20", false},
        {"1.1.20", false},  {"01.13.20", false}, {"01/01/20", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ElemEdit::isDate(c.text), c.date) << c.text;
    }
}

TEST(InplaceEdit, TabOrEnterAcceptAndOtherKeysRestartTheIdleTime) {
    struct Case {
        int key;
        std::optional<int> result;
    } cases[] = {{9, 1}, {13, 1}, {'a', std::nullopt}};
    for (const Case& c : cases) {
        ElemEditLoop loop(1000);
        loop.keyDown(c.key, 1000);
        EXPECT_EQ(loop.result(), c.result) << c.key;
    }
    ElemEditLoop loop(0);
    EXPECT_FALSE(loop.idle(4999));
    // The field idles out 5000 after the last key: 4999 is too early after a start at 0, and the
    // key at 4000 moves the end to 9000.
    loop.keyDown('x', 4000);
    EXPECT_FALSE(loop.idle(8999));
    EXPECT_TRUE(loop.idle(9000));
    loop.close();
    EXPECT_EQ(loop.result(), 0);
}

TEST(InplaceEdit, ACloseAfterAcceptingEndsNothingMore) {
    ElemEditLoop loop(0);
    loop.keyDown(13, 10);
    // The focus goes when the field is taken down: its close comes late.
    loop.close();
    EXPECT_EQ(loop.result(), 1);
}
