/*
 * Checks how a time element's texts follow its type, and that a newly set value reaches the shown
 * value only through updateShownValue().
 */
#include "ETimEDatTest.h"

#include "lumeno/model/TimeTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ETimTest : public TimeDateElementTest {};

TEST_F(ETimTest, MasksAndTextsFollowTheTimeType) {
    struct Case {
        int16_t type;
        const char* mask;
        std::u16string text;
        std::u16string noValueText;
    };
    // Digits beyond a type's precision are cut, not rounded: 789 ms reads .78 under type 2, where
    // rounding would give .79. Type 5 prints all three digits although its mask has places for
    // two.
    const Case cases[] = {
        {0, "WW:WW", u"12:34", u"--:--"},
        {1, "WW:WW:WW", u"12:34:56", u"--:--:--"},
        {2, "WW:WW:WW.WW", u"12:34:56.78", u"--:--:--.--"},
        {5, "WW:WW:WW.WW", u"12:34:56.789", u"--:--:--.--"},
    };
    const int32_t ms = makeMillisecondsOfDay(12, 34, 56, 789);
    for (const Case& c : cases) {
        ETim& e = makeTim({.type = c.type});
        EXPECT_EQ(e.getInputMask(), c.mask) << c.type;
        EXPECT_EQ(utf8(e.getValueText(1)), utf8(c.noValueText)) << c.type;
        EXPECT_EQ(utf8(e.getShownValueText(0)), utf8(c.noValueText)) << c.type;
        e.setValue(ms);
        EXPECT_EQ(utf8(e.getValueText(1)), utf8(c.text)) << c.type;
        EXPECT_EQ(utf8(e.getShownValueText(0)), utf8(c.noValueText)) << "shown before the update, type " << c.type;
        e.updateShownValue();
        EXPECT_EQ(utf8(e.getShownValueText(0)), utf8(c.text)) << c.type;
    }
}

TEST_F(ETimTest, AnswersOfAnElementOfFourSignedBytes) {
    ETim& e = makeTim({.type = 1, .defaultText = "10:00"});
    EXPECT_EQ(e.getElemType(), 4);
    EXPECT_EQ(e.getByteSize(), 4);
    EXPECT_EQ(e.isSigned(), 1);
    std::string cType = "x";
    e.getCType(cType);
    EXPECT_EQ(cType, "long");
    EXPECT_EQ(e.getModeText(), "");
    EXPECT_EQ(e.getUnit(1), u"");
    // Construction alone does not apply the template's default of 10:00; both values start at -1,
    // the no-value.
    EXPECT_EQ(e.getValue(), -1.0);
    EXPECT_EQ(e.getShownValue(), -1.0);
    // The fraction is dropped: 3661000 ms is 01:01:01, and rounding would give 3661001.
    e.setValue(3661000.9);
    EXPECT_EQ(e.getValue(), 3661000.0);
    e.updateShownValue();
    EXPECT_EQ(e.getShownValue(), 3661000.0);
    EXPECT_EQ(e.getShownValueClamped(), 3661000.0);
}

} // namespace
