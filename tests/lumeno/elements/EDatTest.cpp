#include "ETimEDatTest.h"

#include "lumeno/model/DateValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class EDatTest : public TimeDateElementTest {};

TEST_F(EDatTest, StandardValuesAreReadIntoTheValue) {
    struct Case {
        const char* name;
        TimeDateShape shape;
        std::u16string sv;
        std::string stdText;
        bool reported;
        int32_t value;
    };
    const int32_t before = makeDateValue(1999, 12, 31);
    const Case cases[] = {
        {"neither template nor SV", {.type = 1}, u"01.01.2000", "01.01.2000", false, makeDateValue(2000, 1, 1)},
        {"the template's text",
         {.type = 1, .defaultText = "24.12.2023"},
         u"24.12.2023",
         "24.12.2023",
         false,
         makeDateValue(2023, 12, 24)},
        {"SV over the template",
         {.type = 1, .defaultText = "24.12.2023", .format = u"SV=7.3.24"},
         u"7.3.24",
         "7.3.24",
         false,
         makeDateValue(2024, 3, 7)},
        {"NOVALUE", {.format = u"SV=novalue"}, u"novalue", "novalue", false, 0},
        {"no such day", {.type = 1, .format = u"SV=32.01.2000"}, u"32.01.2000", "32.01.2000", true, before},
        {"no date at all", {.type = 1, .format = u"SV=today"}, u"today", "today", true, before},
        {"a list for an array",
         {.type = 1, .defaultText = "01.01.2000", .format = u"SV={01.01.2000, 02.01.2000, 03.01.2000}", .arraySize = 3},
         u"{01.01.2000, 02.01.2000, 03.01.2000}",
         "01.01.2000",
         false,
         makeDateValue(2000, 1, 3)},
        {"a list one short",
         {.type = 1, .defaultText = "01.01.2000", .format = u"SV={01.01.2000, 02.01.2000}", .arraySize = 3},
         u"{01.01.2000, 02.01.2000}",
         "01.01.2000",
         true,
         before},
        {"a bad list entry",
         {.type = 1, .defaultText = "01.01.2000", .format = u"SV={01.01.2000, 1.13.2000, 03.01.2000}", .arraySize = 3},
         u"{01.01.2000, 1.13.2000, 03.01.2000}",
         "01.01.2000",
         true,
         before},
    };
    for (const Case& c : cases) {
        lineSink->toolLines.clear();
        EDat& e = makeDat(c.shape);
        e.setValue(before);
        e.setStdVal();
        EXPECT_EQ(utf8(e.getSvText()), utf8(c.sv)) << c.name;
        EXPECT_EQ(e.getStdText(), c.stdText) << c.name;
        EXPECT_EQ(utf8(e.getStdValueText()), c.stdText) << c.name;
        EXPECT_EQ(reported133(), c.reported) << c.name;
        EXPECT_EQ(e.getValue(), c.value) << c.name;
    }
}

TEST_F(EDatTest, MasksAndTextsFollowTheMode) {
    struct Case {
        const char* name;
        int16_t type;
        const char* mask;
        int32_t value;
        std::u16string text;
    };
    const Case cases[] = {
        {"long years", 1, "WW.WW.WWWW", makeDateValue(2024, 3, 7), u"07.03.2024"},
        {"short years", 0, "WW.WW.WW", makeDateValue(2024, 3, 7), u"07.03.24"},
        {"only the low byte of the type counts", 0x100, "WW.WW.WW", makeDateValue(2024, 3, 7), u"07.03.24"},
        {"any other type", 7, "WW.WW.WWWW", makeDateValue(1999, 12, 31), u"31.12.1999"},
        {"no value, long", 1, "WW.WW.WWWW", -1, u"--.--.----"},
        {"no value, short", 0, "WW.WW.WW", -1, u"--.--.--"},
        {"out of the years", 1, "WW.WW.WWWW", makeDateValue(3000, 1, 1), u"--.--.----"},
        {"a thirteenth month", 1, "WW.WW.WWWW", makeDateValue(2024, 13, 1), u"--.--.----"},
    };
    for (const Case& c : cases) {
        EDat& e = makeDat({.type = c.type});
        EXPECT_EQ(e.getInputMask(), c.mask) << c.name;
        e.setValue(c.value);
        EXPECT_EQ(utf8(e.getValueText(0)), utf8(c.text)) << c.name;
        e.updateShownValue();
        EXPECT_EQ(utf8(e.getShownValueText(0)), utf8(c.text)) << c.name;
    }
}

TEST_F(EDatTest, ANewElementShowsNoDateUntilItsShownValueIsUpdated) {
    EDat& e = makeDat({.type = 1, .defaultText = "07.03.2024"});
    EXPECT_EQ(utf8(e.getValueText(0)), "--.--.----");
    e.setStdVal();
    EXPECT_EQ(utf8(e.getValueText(0)), "07.03.2024");
    EXPECT_EQ(utf8(e.getShownValueText(0)), "--.--.----");
    EXPECT_EQ(e.getShownValue(), -1.0);
    e.updateShownValue();
    EXPECT_EQ(utf8(e.getShownValueText(0)), "07.03.2024");
    EXPECT_EQ(e.getShownValueClamped(), makeDateValue(2024, 3, 7));
}

TEST_F(EDatTest, AnswersOfAnElementOfFourSignedBytes) {
    EDat& e = makeDat({.type = 1});
    EXPECT_EQ(e.getElemType(), 5);
    EXPECT_EQ(e.getByteSize(), 4);
    EXPECT_EQ(e.isSigned(), 1);
    std::string cType;
    e.getCType(cType);
    EXPECT_EQ(cType, "long");
    EXPECT_EQ(e.getModeText(), "");
    EXPECT_EQ(e.getUnit(0), u"");
    EXPECT_EQ(e.getSummary(), "");
}

TEST_F(EDatTest, StandardTextsAreEightBitTexts) {
    struct Case {
        const char* name;
        TimeDateShape shape;
        std::string stdText;
        std::u16string shown;
        bool reported;
    };
    const Case cases[] = {
        {"a letter of the code page", {.type = 1, .format = u"SV=\u00E4"}, "\xE4", u"\u00E4", true},
        // Their low bytes would read as the digits 0 to 9.
        {"characters beyond the code page are no digits",
         {.type = 1, .format = u"SV=1.1.2\u0130\u0130\u0130"},
         "1.1.2???",
         u"1.1.2???",
         true},
        {"the template's text", {.type = 1, .defaultText = "1.1.2000\xA0"}, "1.1.2000\xA0", u"1.1.2000\u00A0", true},
    };
    for (const Case& c : cases) {
        lineSink->toolLines.clear();
        EDat& e = makeDat(c.shape);
        e.setStdVal();
        EXPECT_EQ(e.getStdText(), c.stdText) << c.name;
        EXPECT_EQ(e.getStdValueText(), c.shown) << c.name;
        EXPECT_EQ(reported133(), c.reported) << c.name;
        EXPECT_EQ(e.getValue(), -1.0) << c.name;
    }
}

} // namespace
