/*
 * Puts numeric elements through their whole path: a NumShape goes into makeNum, setValue stores a
 * number, updateShownValue brings it to the display side, and the getters turn it into numbers or
 * texts. Two values therefore exist side by side: getValue is held to Low and High, while the
 * shown value keeps what lies beyond them. The tests also cover the way back, from a typed text or
 * a format string to a value. Decimals tie the two sides together, since a controller unit is the
 * shown value times ten to the power of dez. Messages and system events land in shared lists that
 * the tests read afterwards.
 */
#include "lumeno/elements/ENum.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two to the power of 63, a power of two and so exact in a double, which is why the tests may
// compare it with EXPECT_EQ.
constexpr double noValue = 9223372036854775808.0;

// The texts of these tests are about a field of six digits with two decimals in bar.
NumShape textShape() {
    // Low and High are left to the defaults of NumShape, 0 and 100, on which many expected texts
    // below depend. A test that needs another range sets it on its own copy.
    NumShape shape;
    shape.digits = 6;
    shape.dez = 2;
    shape.byteSize = 4;
    shape.unit = u"bar";
    return shape;
}

class NumericElements : public NumericElementTest {
protected:
    // The element's shown value set to x.
    ENum& showing(const NumShape& shape, double x) {
        // The order matters: setValue alone does not change what is shown, the refresh takes it
        // over. With High at 10, a value of 10.01 stays 10.01 as the shown value, whereas getValue
        // would be held to the limit.
        ENum& element = makeNum(shape);
        element.setValue(x);
        element.updateShownValue();
        return element;
    }
};

} // namespace

TEST_F(NumericElements, ConstructionTakesTheTemplateAndBuildsItsFormats) {
    NumShape shape = textShape();
    shape.digits = 6;
    shape.dez = 2;
    shape.defaultValue = 12.5;
    ENum& e = makeNum(shape);
    EXPECT_EQ(e.getValue(), 12.5);
    // Nothing is shown before the first refresh: the default is the model's, not the source's.
    EXPECT_EQ(e.getShownValue(), noFloatValue);
    // Without a value the text is a dash at the right of a field as wide as the digits, here five
    // blanks and the dash.
    EXPECT_EQ(e.getShownValueText(0), u"     -");
    EXPECT_EQ(e.getLimitState(), 1);
    EXPECT_EQ(e.getStdValue(), 12.5);
    EXPECT_EQ(e.getElemType(), 1);
    EXPECT_EQ(e.getSizeClass(), 4);
    EXPECT_EQ(e.getScaleDivisions(), 1);
    EXPECT_EQ(e.getValueText(0), u" 12.50");
    EXPECT_EQ(e.getValueText(1), u" 12.50 bar");
    e.updateShownValue();
    // The argument means something else here than in getValueText: there 1 appends the unit, here
    // it fills the field with leading zeros.
    EXPECT_EQ(e.getShownValueText(1), u"012.50");
    EXPECT_EQ(e.getLowText(), "  0.00 bar");
    // The mask has two places per byte and a closing h, so four bytes give eight places and two
    // bytes give four.
    EXPECT_EQ(e.getHexMask(), "88888888h");
    // The hexadecimal text is built from the shown value without its fraction, 12.5 to 12 to C,
    // and not from the 1250 controller units. It is padded to the width of the mask, nine
    // characters.
    EXPECT_EQ(e.getShownValueHexText(0), u"       Ch");

    NumShape twoBytes = textShape();
    twoBytes.byteSize = 2;
    twoBytes.isSigned = 0;
    ENum& shortElement = makeNum(twoBytes);
    EXPECT_EQ(shortElement.getHexMask(), "8888h");

    NumShape dbl = textShape();
    // Type 7 is the double and type 6 the float, as the C type names in the next test show. With
    // no decimals set, such an element writes its numbers with an exponent.
    dbl.forcedType = 7;
    dbl.dez = 0;
    dbl.byteSize = 8;
    dbl.defaultValue = 15.0;
    ENum& doubleElement = makeNum(dbl);
    EXPECT_EQ(doubleElement.getValueText(1), u"1.500000e+01 bar");
    EXPECT_EQ(doubleElement.getRangeText(1), "0.000000e+00 ... 1.000000e+02 bar");
    EXPECT_EQ(doubleElement.getLowText(), "0.000000e+00 bar");

    NumShape fine = textShape();
    fine.dez = 3;
    // A negative step is replaced by one unit of the last decimal, which is 0.001 for three
    // decimals.
    fine.step = -1.0;
    EXPECT_DOUBLE_EQ(makeNum(fine).getStep(), 0.001);
}

TEST_F(NumericElements, CTypeConversionsAndTypeLimits) {
    // cast is what castToCType makes of x, and limit is what getTypeLimit returns. The cast
    // ignores dez, but the limit of an integer type is scaled by it: 65535 with two decimals is
    // 655.35.
    struct Case {
        int16_t byteSize;
        int16_t isSigned;
        int16_t forcedType;
        int32_t dez;
        double x;
        double cast;
        double limit;
        const char* cType;
    };
    // Small integers wrap: 300 - 256 = 44 in an unsigned byte, 40000 - 65536 = -25536 in a short.
    // A signed type's limit is its smallest value, an unsigned type's its largest, and these are
    // the same numbers that stand for no value.
    const Case cases[] = {
        {1, 0, -1, 0, 300.0, 44.0, 255.0, "unsigned char"},
        {1, 1, -1, 0, 200.0, -56.0, -128.0, "signed char"},
        {2, 1, -1, 0, 40000.0, -25536.0, -32768.0, "short"},
        {2, 0, -1, 2, -1.0, 65535.0, 655.35, "unsigned short"},
        {4, 1, -1, 1, 3e9, -2147483648.0, -214748364.8, "long"},
        {4, 0, -1, 0, -1.0, 4294967295.0, 4294967295.0, "unsigned long"},
        {4, 0, -1, 0, 1e30, 0.0, 4294967295.0, "unsigned long"},
        // A float's or a double's no value is 2^63: it holds the 32-bit extremes as numbers.
        {4, 1, 6, 0, 0.1, static_cast<double>(0.1F), noValue, "float"},
        {8, 1, 7, 0, 0.1, 0.1, noValue, "double"},
        {8, 1, -1, 0, 1e30, 1e30, -2147483648.0, "?"},
    };
    for (const Case& c : cases) {
        NumShape shape = textShape();
        shape.byteSize = c.byteSize;
        shape.isSigned = c.isSigned;
        shape.forcedType = c.forcedType;
        shape.dez = c.dez;
        ENum& e = makeNum(shape);
        EXPECT_EQ(e.castToCType(c.x), c.cast) << c.cType << ' ' << c.x;
        EXPECT_DOUBLE_EQ(e.getTypeLimit(), c.limit) << c.cType;
        // The question mark is put in first because getCType leaves the string alone when it has
        // no name for the type, as for eight bytes without a forced type.
        std::string cType = "?";
        e.getCType(cType);
        EXPECT_EQ(cType, c.cType);
    }
}

TEST_F(NumericElements, NoValueFollowsTheCTypeAndIsNeverClamped) {
    // value goes into setValue and expected is what getValue gives back: the number itself, a
    // limit of 0 or 100, or noValue.
    struct Case {
        int16_t byteSize;
        int16_t isSigned;
        int32_t dez;
        int16_t assignType;
        double value;
        double expected;
        int16_t forcedType = -1;
    };
    // The marker is recognised in controller units: -3276.8 with one decimal is -32768, the
    // smallest short. The number is cast to the type first, so 32768 on a short wraps to -32768
    // and is no value too.
    const Case cases[] = {
        {2, 1, 1, 1, -3276.8, noValue},
        {2, 1, 0, 1, 32768.0, noValue},
        {1, 0, 0, 1, 255.0, noValue},
        {1, 1, 0, 1, -128.0, noValue},
        {2, 0, 0, 1, 65535.0, noValue},
        {4, 1, 0, 1, noValue, noValue},
        // The no-value double is no value of an unsigned long: it is clamped to High.
        {4, 0, 0, 1, noValue, 100.0},
        {4, 0, 0, 1, 4294967295.0, noValue},
        // Beyond 32 bits every value is no value of a long; of a short it is not, and passes.
        {4, 1, 0, 1, 4294967295.0, noValue},
        {2, 1, 0, 1, 4294967295.0, 4294967295.0},
        {8, 1, 0, 1, 4294967295.0, 4294967295.0},
        {8, 1, 0, 1, noValue, 100.0},
        {4, 1, 0, 29, -2147483648.0, 0.0},
        {4, 1, 0, 30, noValue, noValue},
        {4, 1, 0, 1, -7.0, 0.0},
        {4, 1, 0, 1, 55.0, 55.0},
        // A float or a double holds the 32-bit extremes as numbers; its no value is 2^63 only.
        {4, 1, 0, 1, -2147483648.0, 0.0, 6},
        {4, 1, 0, 1, 3e9, 100.0, 6},
        {4, 1, 0, 1, noValue, noValue, 6},
        {8, 1, 0, 1, -2147483648.0, 0.0, 7},
        {8, 1, 0, 1, noValue, noValue, 7},
    };
    for (const Case& c : cases) {
        NumShape shape = textShape();
        shape.byteSize = c.byteSize;
        shape.isSigned = c.isSigned;
        shape.dez = c.dez;
        shape.assignType = c.assignType;
        shape.forcedType = c.forcedType;
        // Every integer marker lies outside 0 to 100, so a marker that was clamped by mistake
        // would come back as 0 or 100 and be told apart from noValue.
        shape.low = 0.0;
        shape.high = 100.0;
        ENum& e = makeNum(shape);
        // Before the first refresh nothing is shown, whatever the type.
        EXPECT_EQ(e.getShownValue(), noValue) << c.byteSize << ' ' << c.isSigned << ' ' << c.assignType;
        EXPECT_EQ(e.getShownValueClamped(), noValue);
        e.setValue(c.value);
        EXPECT_EQ(e.getValue(), c.expected) << c.byteSize << ' ' << c.isSigned << ' ' << c.value;
        // A refresh that brings the type's marker shows no value, for a bar too, never a limit.
        e.updateShownValue();
        // Only rows that end without a value are checked after the refresh; the shown value of the
        // others is the subject of the limit state test.
        if (c.expected == noValue) {
            EXPECT_EQ(e.getShownValue(), noValue) << c.byteSize << ' ' << c.isSigned << ' ' << c.value;
            EXPECT_EQ(e.getShownValueClamped(), noValue);
        }
    }

    NumShape shape = textShape();
    ENum& e = makeNum(shape);
    e.setValue(150.0);
    // The history holds the clamped value, 100 for 150, with the newest entry at index 0. An entry
    // not yet written reads 0.
    EXPECT_EQ(e.getHistoryValue(0), 100.0);
    EXPECT_EQ(e.getHistoryValue(7), 0.0);
    e.updateShownValue();
    EXPECT_EQ(e.getShownValueClamped(), 100.0);
    // As a number, 2^63 is far above High, so a plain clamp would draw a full bar. No value has to
    // be tested for before the limits are applied.
    e.setValue(noValue);
    e.updateShownValue();
    EXPECT_EQ(e.getShownValueClamped(), noValue);
}

TEST_F(NumericElements, LimitStatePullsValuesWithinOneStepOntoTheLimit) {
    // The states expected here are 1 for normal, 2 above the alarm band, 3 below it, 6 above High
    // and 7 below Low. State 1 is also the answer when there is no value.
    struct Case {
        double shown;
        int16_t forcedType;
        int state;
        double shownAfter;
    };
    // One step is 0.01 with two decimals. 10.004 is less than that over High and becomes 10.0,
    // while 10.01 is a full step over and stays. 8.004 is pulled onto the upper alarm limit, but
    // 1.996 is not pulled onto the lower one. A float, type 6, is not pulled at all.
    const Case cases[] = {
        // Pulled onto High, and then above the alarm band.
        {10.004, -1, 2, 10.0}, {10.01, -1, 6, 10.01},  {-0.004, -1, 3, 0.0},  {-0.01, -1, 7, -0.01},
        {8.004, -1, 1, 8.0},   {8.5, -1, 2, 8.5},      {1.996, -1, 3, 1.996}, {1.5, -1, 3, 1.5},
        {5.0, -1, 1, 5.0},     {10.004, 6, 6, 10.004},
    };
    for (const Case& c : cases) {
        NumShape shape = textShape();
        shape.dez = 2;
        shape.high = 10.0;
        shape.alarm1Low = 2.0;
        shape.alarm1High = 8.0;
        shape.forcedType = c.forcedType;
        ENum& e = showing(shape, c.shown);
        // The state is asked for before the shown value is compared, so the number checked is the
        // one left once the state has been worked out.
        EXPECT_EQ(e.getLimitState(), c.state) << c.shown;
        EXPECT_DOUBLE_EQ(e.getShownValue(), c.shownAfter) << c.shown;
    }
    NumShape band = textShape();
    band.dez = 2;
    band.high = 10.0;
    // With the alarm limit on High itself, 10.004 ends exactly on both and counts as normal. In
    // the table above the same value was in state 2, because the alarm limit was 8.
    band.alarm1High = 10.0;
    ENum& onLimit = showing(band, 10.004);
    EXPECT_EQ(onLimit.getLimitState(), 1);
    EXPECT_EQ(onLimit.getShownValue(), 10.0);
    EXPECT_EQ(showing(band, 10.01).getLimitState(), 6);

    NumShape shape = textShape();
    shape.byteSize = 2;
    shape.dez = 1;
    // -3276.8 is the short's marker at one decimal, so the state is normal although the number is
    // far below Low.
    EXPECT_EQ(showing(shape, -3276.8).getLimitState(), 1);
}

TEST_F(NumericElements, ScaleFractionsAndStepFit) {
    NumShape shape = textShape();
    // The second pair of alarm limits serves as the scale here: 15 lies at (15 - 10) / (20 - 10) =
    // 0.5. 25 would give 1.5 and is held to 1, and no value gives 0 rather than a full scale.
    shape.alarm2Low = 10.0;
    shape.alarm2High = 20.0;
    shape.dez = 1;
    ENum& e = makeNum(shape);
    EXPECT_EQ(e.normalize(15.0), 0.5);
    EXPECT_EQ(e.normalize(25.0), 1.0);
    EXPECT_EQ(e.normalize(noValue), 0.0);
    // The reverse of normalize: 10 + 0.25 * 10 = 12.5, padded to the six digits.
    EXPECT_EQ(e.getTextAtFraction(0.25, 0), "  12.5");
    // 50 controller units are 5.0: twice in the range of 10, three times not.
    EXPECT_TRUE(e.fitsStep(2, 50));
    EXPECT_FALSE(e.fitsStep(3, 50));

    NumShape flat = textShape();
    // A scale of no width would mean a division by zero, so the fraction is defined as 0.
    flat.alarm2Low = 5.0;
    flat.alarm2High = 5.0;
    EXPECT_EQ(makeNum(flat).normalize(7.0), 0.0);

    e.setYZoomIndex(3);
    EXPECT_EQ(e.isYZoomChanged(), 1);
    // Setting the index it already has is not a change, and the flag reads 0 afterwards.
    e.setYZoomIndex(3);
    EXPECT_EQ(e.isYZoomChanged(), 0);
    e.setYOffset(0.5F);
    EXPECT_EQ(e.isYOffsetChanged(), 1);
    EXPECT_EQ(e.getYOffset(), 0.5);
}

TEST_F(NumericElements, SystemEventsQueueOnChangesOfTheSysEventElement) {
    NumShape shape = textShape();
    shape.name = "SysEvent";
    shape.dez = 2;
    shape.unit = u"kW";
    ENum& e = makeNum(shape);
    // Of these four calls two queue an event: 3.0 gives kind 5 and the return to 0 gives kind 6.
    // The repeated 3.0 is no change, and the last number is a signed long's marker for no value,
    // which queues nothing.
    e.setValue(3.0);
    e.setValue(3.0);
    e.setValue(0.0);
    e.setValue(-2147483648.0);
    const std::vector<SystemEvent>& events = systemSettings().eventList;
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, 5);
    // The event's text has three lines: the description, the value with the element's own decimals
    // but without padding, and the unit.
    EXPECT_EQ(events[0].text, e.getDesc() + u"\n3.00\nkW");
    EXPECT_EQ(events[1].kind, 6);

    NumShape other = textShape();
    // One letter more than the name that queues events. The whole name has to match, not just its
    // beginning, so the count stays at two.
    other.name = "SysEvents";
    makeNum(other).setValue(4.0);
    EXPECT_EQ(systemSettings().eventList.size(), 2U);
}

TEST_F(NumericElements, ValueTextsShowDashesMarkersAndDecimalCommas) {
    NumShape kg = textShape();
    kg.digits = 5;
    kg.dez = 0;
    kg.unit = u"kg";
    kg.byteSize = 2;
    kg.low = -10.0;
    EXPECT_EQ(showing(kg, -32768.0).getValueText(1), u"    - kg");
    // With no digits there is no field for the dash either, and only the blank and the unit
    // remain.
    kg.digits = 0;
    EXPECT_EQ(showing(kg, -32768.0).getValueText(1), u" kg");

    NumShape four = textShape();
    four.digits = 4;
    four.dez = 0;
    four.low = 0.0;
    four.high = 100.0;
    // Outside Low ... High the controller's value shows behind a mark, never a limit or a row of
    // filler characters in its place.
    EXPECT_EQ(showing(four, 150.0).getValueText(0), u"\u2191150");
    EXPECT_EQ(showing(four, 150.0).getValueText(1), u"\u2191150 bar");
    // The mark takes a place inside the field, so blank, arrow and -1 fill the four digits. A
    // longer number is not cut: 5396 with its mark takes five places.
    EXPECT_EQ(showing(four, -1.0).getShownValueText(0), u" \u2193-1");
    EXPECT_EQ(showing(four, 5396.0).getShownValueText(0), u"\u21915396");
    // Asking for leading zeros changes nothing when mark and number already overrun the field.
    EXPECT_EQ(showing(four, 5396.0).getShownValueText(1), u"\u21915396");
    // 150 is 96 in hexadecimal. The mark stands directly before the first hex digit, and the whole
    // text keeps the nine places of a four-byte value.
    EXPECT_EQ(showing(four, 150.0).getShownValueHexText(0), u"     \u219196h");

    NumShape plain = textShape();
    plain.digits = 6;
    plain.dez = 2;
    // The comma needs both conditions, language 1 and the setting at 1. The checks below take away
    // one at a time, and each time the point comes back.
    languageSettings()->setVisLanguage(1);
    systemSettings().langDecimalPoint = 1;
    EXPECT_EQ(showing(plain, 12.5).getValueText(0), u" 12,50");
    EXPECT_EQ(showing(plain, 150.25).getValueText(0), u"\u2191150,25");
    languageSettings()->setVisLanguage(2);
    EXPECT_EQ(showing(plain, 12.5).getValueText(0), u" 12.50");
    languageSettings()->setVisLanguage(1);
    // This also restores the point for the texts further down, since the setting is shared and not
    // part of the element.
    systemSettings().langDecimalPoint = 0;
    EXPECT_EQ(showing(plain, 12.5).getValueText(0), u" 12.50");

    NumShape flt = textShape();
    flt.forcedType = 6;
    flt.dez = 0;
    EXPECT_EQ(showing(flt, 12.5).getShownValueText(0), u"1.250000e+01");
    EXPECT_EQ(showing(flt, 12.5).getShownValueText(1), u"1.250000e+01");

    // Controller units are scaled down first.
    ENum& scaled = makeNum(plain);
    EXPECT_EQ(scaled.formatValue(1250.0, 1, 0, 1), u" 12.50 bar");
}

TEST_F(NumericElements, HexTexts) {
    struct Case {
        int16_t byteSize;
        int16_t isSigned;
        int32_t digits;
        double low;
        double high;
        double shown;
        int leadingZeros;
        std::u16string expected;
    };
    // The width follows the byte size and not the digits: four places and h for two bytes, eight
    // and h for four. Negative numbers appear as the type's bit pattern, so -5 in one byte is 256
    // - 5 = 251, FB. The first row uses 65534 because 65535 would mean no value, and High is 70000
    // so that no range mark appears.
    const Case cases[] = {
        {2, 0, 5, 0.0, 70000.0, 65534.0, 0, u"FFFEh"},
        {2, 0, 5, 0.0, 70000.0, 10.0, 1, u"000Ah"},
        {2, 0, 5, 0.0, 70000.0, 10.0, 0, u"   Ah"},
        {1, 1, 4, -100.0, 100.0, -5.0, 0, u"FBh"},
        {4, 1, 4, -100.0, 100.0, -5.0, 0, u"FFFFFFFBh"},
        {4, 0, 4, 0.0, 5e9, 4000000000.0, 0, u"EE6B2800h"},
        // No value: a dash at the right of a field one wider for a negative range.
        {2, 1, 4, -10.0, 100.0, -32768.0, 0, u"    -"},
        {2, 1, 4, 0.0, 100.0, -32768.0, 0, u"   -"},
    };
    for (const Case& c : cases) {
        NumShape shape = textShape();
        shape.byteSize = c.byteSize;
        shape.isSigned = c.isSigned;
        shape.digits = c.digits;
        shape.dez = 0;
        shape.low = c.low;
        shape.high = c.high;
        EXPECT_EQ(showing(shape, c.shown).getShownValueHexText(c.leadingZeros), c.expected) << c.shown;
    }
}

TEST_F(NumericElements, RangeStandardValueAndDocumentationTexts) {
    NumShape shape = textShape();
    shape.digits = 6;
    shape.dez = 2;
    shape.high = 10.0;
    shape.defaultValue = 2.5;
    ENum& e = makeNum(shape);
    EXPECT_EQ(e.getRangeText(1), "  0.00 ...  10.00 bar");
    EXPECT_EQ(e.getRangeText(0), "  0.00 ...  10.00");
    EXPECT_EQ(e.getHighText(), " 10.00 bar");
    EXPECT_EQ(e.getStdValueText(), u"  2.50 bar");
    EXPECT_EQ(e.getStdValueDocText(), "  2.50 bar");
    // The documentation shows no number for an element that starts without a value.
    shape.format = u"SV=NOVALUE";
    // The first element is used again after this one is made, so makeNum has to keep earlier
    // elements alive and in place.
    ENum& withoutValue = makeNum(shape);
    withoutValue.setStdVal();
    EXPECT_EQ(withoutValue.getStdValueDocText(), "NOVALUE");
    EXPECT_EQ(e.getValueInfoText(), "  2.50 bar");
    EXPECT_EQ(e.getUnit(1), u"[bar]");
    EXPECT_EQ(e.getUnitLang(0, 2), u"bar");
    EXPECT_EQ(e.getSummary(), "bar\t6 Digits, 2 Dezimalen");
    // Mask and edit masks grow with the digits: one character per digit here, and in the two edit
    // masks one leading byte followed by one byte per digit.
    EXPECT_EQ(e.getInputMask(), "888888");
    EXPECT_EQ(e.getEditMaskA(), "\xFF\xAF\xAF\xAF\xAF\xAF\xAF");
    EXPECT_EQ(e.getEditMaskB(), "\xFF\xAD\xAD\xAD\xAD\xAD\xAD");

    NumShape none = textShape();
    none.byteSize = 2;
    none.dez = 0;
    // Low is below -32768 so that the default lies inside the range and carries no mark. The
    // number is still a short's marker, and the text says so in brackets after the unit.
    none.low = -40000.0;
    none.defaultValue = -32768.0;
    ENum& noStd = makeNum(none);
    EXPECT_EQ(noStd.getStdValueText(), u"-32768 bar (NOVALUE)");
    EXPECT_EQ(noStd.getValueInfoText(), "-32768 bar (NOVALUE)");

    // A unit with a percent sign is text, not part of a format.
    NumShape percent = textShape();
    percent.unit = u"%d%s";
    EXPECT_EQ(makeNum(percent).formatWithUnit(12.5), " 12.50 %d%s");

    NumShape flt = textShape();
    flt.forcedType = 6;
    // Without a digit count a float still needs room for input and gets sixteen places instead of
    // an empty mask.
    flt.digits = 0;
    EXPECT_EQ(makeNum(flt).getInputMask(), std::string(16, '8'));
}

// Every raw value a calibration point can hold, shown as the element shows it (behind the range
// marks for most of them), reads back as itself.
TEST_F(NumericElements, EveryRawValueComesBackFromItsText) {
    struct Type {
        int16_t byteSize;
        int16_t isSigned;
        std::pair<int16_t, int16_t> limits;
    };
    // The limits leave out each type's marker: -32768, -128 and 255. An unsigned short stops at
    // 32767 because a raw point is held in a signed 16-bit number.
    const Type types[] = {{2, 1, {-32767, 32767}}, {2, 0, {0, 32767}}, {1, 1, {-127, 127}}, {1, 0, {0, 254}}};
    for (const Type& type : types) {
        for (int32_t dez = 0; dez <= 4; ++dez) {
            NumShape shape;
            shape.dez = dez;
            shape.byteSize = type.byteSize;
            shape.isSigned = type.isSigned;
            // A range this narrow puts nearly every value outside, so the reading back has to cope
            // with the arrows as well as with plain numbers.
            shape.low = -1.0;
            shape.high = 1.0;
            ENum& e = makeNum(shape);
            ASSERT_EQ(e.rawPointLimits(), type.limits) << type.byteSize << " bytes, Dez " << dez;
            // The counter must be wider than 16 bits. An int16_t could not go past 32767, so the
            // condition would hold forever.
            for (int32_t raw = type.limits.first; raw <= type.limits.second; ++raw) {
                const std::u16string text = e.formatValue(raw, 0, 0, 1);
                const ValueEntry entry = e.textToRaw(text);
                if (!entry.taken() || entry.value != raw) {
                    ADD_FAILURE() << raw << " at Dez " << dez << " shown as \"" << platform::utf16ToUtf8(text)
                                  << "\" reads back as " << entry.value;
                    // One failure per type and decimal count is enough; otherwise a single fault
                    // could print tens of thousands of lines.
                    break;
                }
            }
        }
    }
}

TEST_F(NumericElements, RawValuesAndResolutions) {
    using Refusal = ValueEntry::Refusal;
    // The last three fields have defaults, so a short row means an accepted text on a signed
    // short.
    struct Case {
        std::u16string text;
        int32_t dez;
        int16_t raw;
        Refusal refusal = Refusal::None;
        int16_t byteSize = 2;
        int16_t isSigned = 1;
    };
    // Accepted texts are scaled by dez: 12.34 with two decimals is 1234. 0.29 is here because 0.29
    // * 100 is slightly below 29 in a double, and cutting it off would give 28. A trailing zero as
    // in 0.290 loses nothing, but 0.295 would need half a unit and is refused. The twenty nines
    // exceed 64 bits and must be refused as out of range, not wrap.
    const Case cases[] = {
        {u"12.34", 2, 1234},
        {u"0.29", 2, 29},
        {u"0.290", 2, 29},
        {u"  - 5", 1, -50},
        // A comma is a decimal separator only on a desk that writes one.
        {u"12,5", 1, 0, Refusal::NotANumber},
        {u"\u2191 500.0", 1, 5000},
        {u"327.67", 2, 32767},
        {u"-327.67", 2, -32767},
        {u"254", 0, 254, Refusal::None, 1, 0},
        {u"-127", 0, -127, Refusal::None, 1, 1},
        {u"0.295", 2, 0, Refusal::TooFine},
        {u"400.00", 2, 0, Refusal::OutOfRange},
        {u"99999999999999999999", 0, 0, Refusal::OutOfRange},
        // The smallest signed and the largest unsigned value stand for no value.
        {u"-327.68", 2, 0, Refusal::OutOfRange},
        {u"255", 0, 0, Refusal::OutOfRange, 1, 0},
        {u"-1", 0, 0, Refusal::OutOfRange, 1, 0},
        {u"-128", 0, 0, Refusal::OutOfRange, 1, 1},
        {u"abc", 1, 0, Refusal::NotANumber},
        {u"", 1, 0, Refusal::NotANumber},
        {u"1.5.5", 1, 0, Refusal::NotANumber},
        {u"1-2", 0, 0, Refusal::NotANumber},
        {u"overflow", 1, 0, Refusal::NotANumber},
    };
    for (const Case& c : cases) {
        NumShape shape = textShape();
        shape.dez = c.dez;
        shape.byteSize = c.byteSize;
        shape.isSigned = c.isSigned;
        const ValueEntry entry = makeNum(shape).textToRaw(c.text);
        EXPECT_EQ(entry.refusal, c.refusal) << platform::utf16ToUtf8(c.text);
        // The value is compared only for accepted texts; for a refused one the reason alone
        // counts.
        if (c.refusal == Refusal::None) {
            EXPECT_EQ(entry.value, c.raw) << platform::utf16ToUtf8(c.text);
        }
    }
    languageSettings()->setVisLanguage(1);
    systemSettings().langDecimalPoint = 1;
    NumShape german = textShape();
    german.dez = 1;
    // Where the comma is in use the point is still accepted, and both give 125. Two separators in
    // one number remain an error.
    EXPECT_EQ(makeNum(german).textToRaw(u"12,5").value, 125);
    EXPECT_EQ(makeNum(german).textToRaw(u"12.5").value, 125);
    EXPECT_EQ(makeNum(german).textToRaw(u"1,2,5").refusal, Refusal::NotANumber);
    systemSettings().langDecimalPoint = 0;
    const std::pair<int32_t, std::string> resolutions[] = {{0, "1.0"}, {1, "0.1"}, {3, "0.001"}, {-1, ""}};
    for (const auto& [dez, expected] : resolutions) {
        NumShape shape = textShape();
        shape.dez = dez;
        // The prefix shows that the resolution is appended to what is already there. A negative
        // decimal count appends nothing.
        std::string out = "R=";
        makeNum(shape).appendResolution(out);
        EXPECT_EQ(out, "R=" + expected) << dez;
    }
}

TEST_F(NumericElements, StandardValueAndRangesFromTheFormatString) {
    NumShape shape = textShape();
    shape.name = "Value";
    shape.defaultValue = 12.5;
    ENum& fromDefault = makeNum(shape);
    fromDefault.setStdVal();
    EXPECT_EQ(fromDefault.getSvText(), u"12.5");
    EXPECT_EQ(fromDefault.getStdValue(), 12.5);
    EXPECT_EQ(fromDefault.getValue(), 12.5);
    // The template's default keeps its digits, a float's small one too.
    NumShape tiny = textShape();
    tiny.forcedType = 7;
    tiny.byteSize = 8;
    tiny.dez = 0;
    tiny.low = -1.0;
    // In fixed notation with six decimals this number would become zero, so the way through the
    // text has to keep its significant digits.
    tiny.defaultValue = 1.25e-7;
    ENum& fromTinyDefault = makeNum(tiny);
    fromTinyDefault.setStdVal();
    EXPECT_EQ(fromTinyDefault.getStdValue(), 1.25e-7);

    // One entry of each sort: LV and LA are numbers and replace their limits, and HV is a name,
    // kept as $Temp while High stays at 100. HA is neither accepted nor applied, so the alarm
    // limit stays at 90 and a message is sent.
    shape.format = u"SV=7.25,LV=-5,HV=Temp,HA=abc,LA=3";
    shape.alarm1Low = 1.0;
    shape.alarm1High = 90.0;
    ENum& e = makeNum(shape);
    e.setStdVal();
    EXPECT_EQ(e.getStdValue(), 7.25);
    EXPECT_EQ(e.getValue(), 7.25);
    EXPECT_EQ(e.getLow(), -5.0);
    EXPECT_EQ(e.getHigh(), 100.0);
    EXPECT_EQ(e.getHvText(), "$Temp");
    EXPECT_EQ(e.getAlarm1Max(), 90.0);
    EXPECT_EQ(e.getAlarm1Min(), 3.0);
    EXPECT_TRUE(reported("Element(Value): Formatstring: max Alarm is invalid"));
    EXPECT_FALSE(reported("min Alarm"));

    // An unusable SV falls back to the template's default, 12.5, and is reported. HA refuses a
    // reference too, although HV accepts one.
    shape.format = u"SV=abc,HA=$Max";
    shape.name = "Bad";
    ENum& bad = makeNum(shape);
    bad.setStdVal();
    EXPECT_EQ(bad.getStdValue(), 12.5);
    EXPECT_TRUE(reportedStdVal(133));
    // The lines add up over the elements of this test: one from HA=abc and one from HA=$Max.
    EXPECT_EQ(std::count_if(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                            [](const std::string& line) { return line.find("max Alarm") != std::string::npos; }),
              2);

    // Message 133 from the element before is still in the list and would make the next check fail.
    lineSink->toolLines.clear();
    shape.format = u"SV=$Other,LV=$Min";
    ENum& reference = makeNum(shape);
    reference.setStdVal();
    EXPECT_FALSE(reportedStdVal(133));
    EXPECT_EQ(reference.getLvText(), "$Min");
    EXPECT_EQ(reference.getLow(), 0.0);
}

// A hexadecimal or binary start value is the type's bit pattern only where the element shows its
// value unscaled. On an element with decimals it is a shown value like any number, scaled into the
// controller's units and held to the type's own range: 0xCCD on a short of one decimal would be
// 32770, beyond the short, and must not reach the data as -32766.
TEST_F(NumericElements, AHexStartValueOfAScaledElementIsHeldToItsType) {
    // refused means that message 133 was sent; standard is then the default of 0 and otherwise the
    // start value as shown.
    struct Case {
        const char16_t* format;
        int32_t dez;
        int16_t isSigned;
        bool refused;
        double standard;
    };
    // On one decimal, 0x10 is 16 and takes 160 units, which fits. 0xCCD needs 32770 units, too
    // many for a signed short but not for an unsigned one. 0x1999A needs 1048580 units, of which
    // 16 bits would keep only 4. Unscaled, only the width of 16 bits counts, so 0xFFFF passes even
    // on a signed short.
    const Case cases[] = {
        {u"SV=0xCCD", 1, 1, true, 0.0},
        {u"SV=0b1100110011011", 1, 1, true, 0.0},
        {u"SV=0x10", 1, 1, false, 16.0},
        {u"SV=0xCCD", 1, 0, false, 3277.0},
        {u"SV=0x1999A", 1, 0, true, 0.0},
        // Unscaled, a text within the type's bits stays its pattern.
        {u"SV=0xFFFF", 0, 1, false, 65535.0},
        {u"SV=0x10000", 0, 1, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16ToWindows1252(c.format) + " dez " + std::to_string(c.dez));
        // Cleared for each row, or a refusal in an earlier row would count for this one as well.
        lineSink->toolLines.clear();
        NumShape shape;
        shape.dez = c.dez;
        shape.isSigned = c.isSigned;
        shape.byteSize = 2;
        shape.format = c.format;
        ENum& element = makeNum(shape);
        element.setStdVal();
        EXPECT_EQ(reportedStdVal(133), c.refused);
        EXPECT_EQ(element.getStdValue(), c.standard);
    }
}
