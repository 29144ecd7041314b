/*
 * Checks the codec that turns an element's number into little-endian bytes and back, as a
 * ValueLayout of type, size, forced type, decimals and kind prescribes. A number is first scaled
 * to steps, so with one decimal 2.5 is stored as 25. Some byte patterns are markers for no value:
 * decoding them gives no number, and encoding refuses a number that would come out as one. Further
 * tests cover the functions that write a marker on purpose, where the program's own recordings and
 * the controller can need different ones.
 */
#include "interfaces/ElementValueCodec.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// One type at its extremes: what each value's bytes are, and that they read back as the value.
struct TypeCase {
    const char* name;
    ValueLayout layout;
    // Lowest and highest are the outermost numbers that still read back as themselves, so a marker
    // at the edge of a type's range takes that edge away: BYTE ends at 254 because 255 is its
    // marker.
    double lowest;
    double highest;
    std::vector<uint8_t> marker;
};

const std::vector<TypeCase>& typeCases() {
    // An unforced FLOAT is stored as an integer and loses two numbers at its lower end, so it
    // starts at -2147483646, or at -214748364.6 with one decimal. A counter has its second marker
    // elsewhere and starts at -2147483647. The forced FLOAT and DOUBLE hold real floating point
    // numbers, and their marker, 2 to the power of 63, lies inside the range, which is why both
    // ends remain usable.
    static const std::vector<TypeCase> cases{
        {"BYTE", {structByte, 1, 0, 0}, 0.0, 254.0, {0xFF}},
        {"CHAR", {structChar, 1, 0, 0}, -127.0, 127.0, {0x80}},
        {"SHORT", {structShort, 2, 0, 0}, -32767.0, 32767.0, {0x00, 0x80}},
        {"USHORT", {structUShort, 2, 0, 0}, 0.0, 65534.0, {0xFF, 0xFF}},
        {"LONG", {structLong, 4, 0, 0}, -2147483647.0, 2147483647.0, {0, 0, 0, 0x80}},
        {"ULONG", {structULong, 4, 0, 0}, 0.0, 4294967294.0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"FLOAT unforced", {structFloat, 4, 0, 0}, -2147483646.0, 2147483647.0, {0, 0, 0, 0x80}},
        {"FLOAT unforced, 1 decimal", {structFloat, 4, 0, 1}, -214748364.6, 214748364.7, {0, 0, 0, 0x80}},
        {"FLOAT unforced, 2 bytes", {structFloat, 2, 0, 0}, -32766.0, 32767.0, {0x00, 0x80}},
        {"FLOAT unforced, counter", {structFloat, 4, 0, 0, structKindCnt}, -2147483647.0, 2147483647.0,
         {0, 0, 0, 0x80}},
        {"FLOAT forced", {structFloat, 4, forcedTypeFloat, 0}, -FLT_MAX, FLT_MAX, {0x00, 0x00, 0x00, 0x5F}},
        {"DOUBLE", {structDouble, 8, forcedTypeDouble, 0}, -DBL_MAX, DBL_MAX, {0, 0, 0, 0, 0, 0, 0xE0, 0x43}},
        {"DATE", {structDate, 4, 0, 0}, -2147483647.0, 2147483647.0, {0, 0, 0, 0x80}},
        {"TIME", {structTime, 4, 0, 0}, -2147483647.0, 2147483647.0, {0, 0, 0, 0x80}},
    };
    return cases;
}

TEST(ElementValueCodec, EveryTypeGivesBackEachValueAtItsExtremes) {
    for (const TypeCase& type : typeCases()) {
        SCOPED_TRACE(type.name);
        std::vector<double> values{type.lowest, type.highest, 0.0};
        // In a signed type -1 has all bits set, the pattern that is the marker of the unsigned
        // types, and it must still read as a number.
        if (type.lowest < 0.0) {
            values.push_back(-1.0);
        }
        for (double value : values) {
            SCOPED_TRACE(value);
            const EncodedValue bytes = encodeElementValue(type.layout, value);
            ASSERT_TRUE(bytes);
            ASSERT_EQ(bytes.width, type.layout.size);
            const std::optional<double> back = decodeElementValue(type.layout, bytes.span());
            ASSERT_TRUE(back.has_value());
            EXPECT_DOUBLE_EQ(*back, value);
        }
        // A value the controller did not send is no value: never 0 and never a limit.
        const EncodedValue marker = encodeElementValue(type.layout, elementNoValue);
        ASSERT_TRUE(marker);
        EXPECT_EQ(std::vector<uint8_t>(marker.span().begin(), marker.span().end()), type.marker);
        EXPECT_TRUE(holdsNoValueMarker(type.layout, marker.span()));
        EXPECT_FALSE(decodeElementValue(type.layout, marker.span()).has_value());
    }
}

TEST(ElementValueCodec, EachIntegerIsReadByItsOwnTypeNotItsSize) {
    struct Case {
        ValueLayout layout;
        std::vector<uint8_t> bytes;
        double value;
    };
    // The same byte 0xFB is -5 as CHAR and 251 as BYTE. Read as a signed LONG, the bytes of
    // 3000000000 would give -1294967296. With two decimals the SHORT 0xFC18, which is -1000,
    // becomes -10.0.
    const Case cases[] = {
        {{structULong, 4, 0, 0}, {0x00, 0x5E, 0xD0, 0xB2}, 3000000000.0},
        {{structUShort, 2, 0, 0}, {0x40, 0x9C}, 40000.0},
        {{structChar, 1, 0, 0}, {0xFB}, -5.0},
        {{structByte, 1, 0, 0}, {0xFB}, 251.0},
        {{structShort, 2, 0, 2}, {0x18, 0xFC}, -10.0},
        {{structFloat, 4, 0, 1}, {0x19, 0x00, 0x00, 0x00}, 2.5},
        {{structFloat, 2, 0, 1}, {0xE7, 0xFF}, -2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(decodeElementValue(c.layout, c.bytes), c.value);
        const EncodedValue bytes = encodeElementValue(c.layout, c.value);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(std::vector<uint8_t>(bytes.span().begin(), bytes.span().end()), c.bytes);
    }
}

TEST(ElementValueCodec, AValueTheBytesCannotHoldIsRefusedNeverWrapped) {
    struct Case {
        ValueLayout layout;
        double value;
        std::optional<ValueBounds> range;
        ValueRefusal refusal;
    };
    // Cut to one byte, 300 would turn into 44, and -1 into 255, the marker. The value 100.1 would
    // fit a SHORT as 1001 steps, but it exceeds the range passed along with it, which is a refusal
    // of its own kind. A string layout and a NaN have no number to store at all.
    const Case cases[] = {
        {{structByte, 1, 0, 0}, 300.0, std::nullopt, ValueRefusal::outsideType},
        {{structByte, 1, 0, 0}, -1.0, std::nullopt, ValueRefusal::outsideType},
        {{structChar, 1, 0, 0}, 128.0, std::nullopt, ValueRefusal::outsideType},
        {{structUShort, 2, 0, 0}, 65536.0, std::nullopt, ValueRefusal::outsideType},
        {{structULong, 4, 0, 0}, 4294967296.0, std::nullopt, ValueRefusal::outsideType},
        {{structLong, 4, 0, 0}, 99999999999.0, std::nullopt, ValueRefusal::outsideType},
        {{structFloat, 4, 0, 1}, 9999999999.9, std::nullopt, ValueRefusal::outsideType},
        {{structShort, 2, 0, 1}, 100.1, ValueBounds{0.0, 100.0}, ValueRefusal::outsideRange},
        {{structFloat, 4, forcedTypeFloat, 0}, 1e39, std::nullopt, ValueRefusal::outsideType},
        {{structString, 8, 0, 0}, 1.0, std::nullopt, ValueRefusal::noNumber},
        {{structLong, 4, 0, 0}, std::nan(""), std::nullopt, ValueRefusal::noNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(encodeElementValue(c.layout, c.value, c.range).refusal, c.refusal);
    }
    // These bounds span the whole type, with the marker's number 255 or -32768 included, and are
    // printed with the layout's decimals: -32768 becomes -3276.8.
    EXPECT_EQ(boundsText({structByte, 1, 0, 0}, *storedBounds({structByte, 1, 0, 0})), "0 to 255");
    EXPECT_EQ(boundsText({structShort, 2, 0, 1}, *storedBounds({structShort, 2, 0, 1})), "-3276.8 to 3276.7");
}

// The controller's integer (an unforced FLOAT) has two no-value markers, its type's and the
// controller's own; a LONG has only its type's. Each path reads the bytes by this one rule.
TEST(ElementValueCodec, TheControllersIntegerIsNoValueAtEitherMarkerALongOnlyAtItsOwn) {
    struct Case {
        const char* name;
        ValueLayout layout;
        std::vector<uint8_t> bytes;
        std::optional<double> value; // none: no value
    };
    // The kind decides where the second marker of the controller's integer is looked for: in a
    // parameter the whole word must be 0x80000001, in a counter or timer it is enough that the low
    // half is 0x8001.
    const ValueLayout parameter{structFloat, 4, 0, 0, structKindPar};
    const ValueLayout counter{structFloat, 4, 0, 0, structKindCnt};
    const ValueLayout timer{structFloat, 4, 0, 0, structKindTi};
    const ValueLayout input = controllerFloatLayout(8);
    const ValueLayout longLayout{structLong, 4, 0, 0};
    // So 0x00008001 is the number 32769 in a parameter but no value in a counter, and a timer's
    // high half 0x7FFF makes no difference. The other way round, 0x80000001 has the low half
    // 0x0001 and is an ordinary number in a counter. The type's own marker 0x80000000 counts for
    // all of these kinds.
    const Case cases[] = {
        {"parameter, type marker", parameter, {0x00, 0x00, 0x00, 0x80}, std::nullopt},
        {"parameter, controller marker", parameter, {0x01, 0x00, 0x00, 0x80}, std::nullopt},
        {"parameter, lowest", parameter, {0x02, 0x00, 0x00, 0x80}, -2147483646.0},
        {"parameter, low half 0x8001", parameter, {0x01, 0x80, 0x00, 0x00}, 32769.0},
        {"kind unknown, controller marker", {structFloat, 4, 0, 0}, {0x01, 0x00, 0x00, 0x80}, std::nullopt},
        {"counter, low half 0x8001", counter, {0x01, 0x80, 0x00, 0x00}, std::nullopt},
        {"timer, low half 0x8001", timer, {0x01, 0x80, 0xFF, 0x7F}, std::nullopt},
        {"counter, type marker", counter, {0x00, 0x00, 0x00, 0x80}, std::nullopt},
        {"counter, 0x80000001", counter, {0x01, 0x00, 0x00, 0x80}, -2147483647.0},
        {"input, two bytes, controller marker", input, {0x01, 0x80}, std::nullopt},
        {"input, two bytes, type marker", input, {0x00, 0x80}, std::nullopt},
        {"input, two bytes, lowest", input, {0x02, 0x80}, -32766.0},
        {"LONG, 0x80000001", longLayout, {0x01, 0x00, 0x00, 0x80}, -2147483647.0},
        {"LONG, marker", longLayout, {0x00, 0x00, 0x00, 0x80}, std::nullopt},
        {"SHORT, 0x8001", {structShort, 2, 0, 0}, {0x01, 0x80}, -32767.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeElementValue(c.layout, c.bytes), c.value);
        // The two functions have to agree on every pattern: bytes hold a marker exactly when they
        // decode to nothing.
        EXPECT_EQ(holdsNoValueMarker(c.layout, c.bytes), !c.value.has_value());
        if (c.value) {
            const EncodedValue bytes = encodeElementValue(c.layout, *c.value);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(std::vector<uint8_t>(bytes.span().begin(), bytes.span().end()), c.bytes);
        }
    }
    EXPECT_EQ(input.size, 2);
    EXPECT_EQ(controllerFloatLayout(structKindFlag).size, 4);
}

TEST(ElementValueCodec, ANumberWhoseBytesWouldReadAsNoValueIsRefused) {
    struct Case {
        const char* name;
        ValueLayout layout;
        double value;
    };
    // Scaled by ten, -214748364.7 lands on -2147483647, the controller's marker, and -214748364.9
    // falls below what four bytes hold. For a timer -32767 is 0xFFFF8001, whose low half alone
    // makes it a marker.
    const Case cases[] = {
        {"parameter, controller marker", {structFloat, 4, 0, 0, structKindPar}, -2147483647.0},
        {"scaled parameter, controller marker", {structFloat, 4, 0, 1, structKindPar}, -214748364.7},
        {"scaled, below the type", {structFloat, 4, 0, 1}, -214748364.9},
        {"counter, low half 0x8001", {structFloat, 4, 0, 0, structKindCnt}, 32769.0},
        {"timer, low half 0x8001", {structFloat, 4, 0, 0, structKindTi}, -32767.0},
        {"two bytes, controller marker", {structFloat, 2, 0, 0}, -32767.0},
        {"LONG, below its marker", {structLong, 4, 0, 0}, -2147483649.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodeElementValue(c.layout, c.value).refusal, ValueRefusal::outsideType);
        // This second way in takes a number already scaled to steps and must refuse the same
        // cases, otherwise a caller could store a marker by accident.
        EXPECT_EQ(encodeStoredNumber(c.layout, stepsOfValue(c.value, c.layout.decimals)).refusal,
                  ValueRefusal::outsideType);
    }
    // The marker's own number is how the model writes no value: it gives the marker.
    const EncodedValue longMarker = encodeStoredNumber({structLong, 4, 0, 0}, -2147483648.0);
    // Here -2147483648 is accepted, although the encoding refuses -2147483649 just below it: it is
    // the marker's exact number and gives the marker's bytes.
    ASSERT_TRUE(longMarker);
    EXPECT_FALSE(decodeElementValue({structLong, 4, 0, 0}, longMarker.span()).has_value());
    // The messages print the lowest number the bytes hold.
    EXPECT_EQ(boundsText({structLong, 4, 0, 0}, *storedBounds({structLong, 4, 0, 0})),
              "-2147483647 to 2147483647");
    // Both markers are left out of these bounds, so the lower one is -2147483646 steps, shown with
    // one decimal.
    EXPECT_EQ(boundsText({structFloat, 4, 0, 1}, *storedBounds({structFloat, 4, 0, 1})),
              "-214748364.6 to 214748364.7");
    EXPECT_EQ(boundsText({structFloat, 2, 0, 0}, *storedBounds({structFloat, 2, 0, 0})), "-32766 to 32767");
}

// What a writer puts for no value: the type's marker for the program's own images and
// recordings, the controller's for what the controller reads; and which stored numbers are a
// marker (a parameter file keeps no value as one).
TEST(ElementValueCodec, TheControllerGetsItsOwnMarkerTheRecordingsTheTypes) {
    // The parameter has one decimal on purpose: it shows which of the functions below take steps
    // and which take scaled values.
    const ValueLayout parameter{structFloat, 4, 0, 1, structKindPar};
    const ValueLayout counter{structFloat, 4, 0, 0, structKindCnt};
    const ValueLayout input{structFloat, 2, 0, 0, 8};
    auto bytesOf = [](const EncodedValue& encoded) {
        return std::vector<uint8_t>(encoded.span().begin(), encoded.span().end());
    };
    EXPECT_EQ(bytesOf(noValueMarker(parameter)), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x80}));
    EXPECT_EQ(bytesOf(controllerNoValueMarker(parameter)), (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x80}));
    EXPECT_EQ(bytesOf(controllerNoValueMarker(input)), (std::vector<uint8_t>{0x01, 0x80}));
    EXPECT_TRUE(holdsNoValueMarker(counter, controllerNoValueMarker(counter).span()));
    // A LONG has a single marker, so the controller gets the same bytes as a recording.
    EXPECT_EQ(bytesOf(controllerNoValueMarker({structLong, 4, 0, 0})), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x80}));
    EXPECT_EQ(bytesOf(encodeForController(parameter, elementNoValue)), (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x80}));
    // The number of the type's marker is turned into the controller's marker on the way out, so a
    // saved no value does not reach the controller in the recordings' form.
    EXPECT_EQ(bytesOf(encodeForController(parameter, -2147483648.0)), (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x80}));
    // The number is taken as steps and not scaled again: 25.0 gives the byte 25, where scaling by
    // the one decimal would give 250.
    EXPECT_EQ(bytesOf(encodeForController(parameter, 25.0)), (std::vector<uint8_t>{25, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(isNoValueNumber(parameter, -2147483647.0));
    EXPECT_TRUE(isNoValueNumber(parameter, -2147483648.0));
    EXPECT_FALSE(isNoValueNumber(parameter, -2147483646.0));
    EXPECT_FALSE(isNoValueNumber({structLong, 4, 0, 0}, -2147483647.0));
    EXPECT_TRUE(isNoValueNumber({structByte, 1, 0, 0}, 255.0));
    EXPECT_TRUE(isNoValueNumber({structDouble, 8, forcedTypeDouble, 0}, elementNoValue));
    // A number that does not fit the type at all is not a marker either; -40000 is merely too low
    // for a SHORT.
    EXPECT_FALSE(isNoValueNumber({structShort, 2, 0, 0}, -40000.0));
    // A saved marker's number gives back that marker's bytes, either of the controller's integer.
    EXPECT_EQ(bytesOf(noValueMarkerOfNumber(parameter, -2147483648.0)), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x80}));
    EXPECT_EQ(bytesOf(noValueMarkerOfNumber(parameter, -2147483647.0)), (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x80}));
    EXPECT_EQ(bytesOf(noValueMarkerOfNumber(input, -32767.0)), (std::vector<uint8_t>{0x01, 0x80}));
    // For a number that is no marker the result is empty, so a caller can tell an ordinary saved
    // value from a saved no value.
    EXPECT_FALSE(noValueMarkerOfNumber(parameter, -2147483646.0));
    EXPECT_FALSE(noValueMarkerOfNumber({structLong, 4, 0, 0}, -2147483647.0));
}

TEST(ElementValueCodec, ValuesAreRoundedToTheirStepNotCut) {
    // In binary floating point 2.3 times 100 comes out slightly below 230; cutting it would store
    // 229 and read back as 2.29.
    const EncodedValue bytes = encodeElementValue({structShort, 2, 0, 2}, 2.3);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(decodeElementValue({structShort, 2, 0, 2}, bytes.span()), 2.3);
}

TEST(ElementValueCodec, BytesFewerThanTheSizeOrASizeWithoutNumberHoldNone) {
    const std::vector<uint8_t> two{1, 2};
    // Too few bytes, an integer size of three bytes and a type without numbers each end in an
    // empty result instead of a guess from what is there.
    EXPECT_FALSE(decodeElementValue({structLong, 4, 0, 0}, two).has_value());
    EXPECT_FALSE(decodeElementValue({structShort, 3, 0, 0}, std::vector<uint8_t>{1, 2, 3}).has_value());
    EXPECT_FALSE(noValueMarker({structString, 4, 0, 0}));
}

} // namespace
