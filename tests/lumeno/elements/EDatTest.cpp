/*
 * Checks how date elements turn a packed date into a mask and a text, and how they take over a
 * standard value. A date is packed by makeDateValue, and -1 means no date. setValue and setStdVal
 * change the element's value, while its shown value stays behind until updateShownValue copies it
 * over.
 */
#include "ETimEDatTest.h"

#include "lumeno/model/DateValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class EDatTest : public TimeDateElementTest {};

TEST_F(EDatTest, MasksAndTextsFollowTheMode) {
    struct Case {
        const char* name;
        int16_t type;
        const char* mask;
        int32_t value;
        std::u16string text;
    };
    // The low byte of the type decides the layout: 0 gives a two-digit year, 1 and 7 give four
    // digits, and 0x100 counts as 0. Year 3000 and month 13 can be packed, but their text is the
    // same row of dashes as for -1.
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
    // The default text has no effect on the value until setStdVal reads it as a date.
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
    // A date has no mode, unit or summary to report, so these answers are empty rather than a
    // placeholder.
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
    // U+0130 has the low byte 0x30, the digit 0, so cutting the characters to bytes would turn the
    // second case into the valid date 1.1.2000. They become question marks instead. In the third
    // case the no-break space after the year is enough to keep the text from being a date.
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
        // Reports pile up in the sink, so one left by an earlier case would otherwise satisfy the
        // check for this one.
        lineSink->toolLines.clear();
        EDat& e = makeDat(c.shape);
        e.setStdVal();
        EXPECT_EQ(e.getStdText(), c.stdText) << c.name;
        EXPECT_EQ(e.getStdValueText(), c.shown) << c.name;
        EXPECT_EQ(reportedStdVal(133), c.reported) << c.name;
        // A text that cannot be read as a date leaves the element without a value, while the text
        // itself stays available as the standard text.
        EXPECT_EQ(e.getValue(), -1.0) << c.name;
    }
}

} // namespace
