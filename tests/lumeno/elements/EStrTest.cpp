/*
 * Checks how a string element stores, converts and exchanges its text. Most tests walk a table,
 * build an element with makeStr for each case and compare its buffers or answers. Text enters the
 * value buffer through setText, putText or readFromImage, and updateShownValue copies it on to the
 * shown buffer. setUnicode picks the coding towards the controller: 0 for the code page, 1 for
 * 16-bit characters, 2 for UTF-8. The exchange tests need a FakeHost, which supplies the data
 * block and records the writes.
 */
#include "lumeno/elements/EStr.h"
#include "platform/Codec.h"
#include "tests/lumeno/elements/StringElementTest.h"
#include "tests/support/FakeHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// MaxChar characters and the terminator, as the value buffer holds them.
std::u16string buffer(std::u16string_view text) {
    return std::u16string(text) + u'\0';
}

class EStrElement : public StringElementTest {};

TEST_F(EStrElement, ConstructionFillsBothBuffersWithBlanks) {
    struct Case {
        int32_t maxChar;
        std::u16string defaultText;
        // With no template text the standard text is one blank. A template text is not cut at
        // MaxChar here: the five characters of Pumpe stay whole in an element of three.
        std::u16string stdText;
        std::u16string buffers;
    };
    const Case cases[] = {
        {10, u"", u" ", buffer(u"          ")},
        {3, u"Pumpe", u"Pumpe", buffer(u"   ")},
        // A template without a length has been reported; its elements hold no character.
        {0, u"", u" ", buffer(u"")},
        {-4, u"", u" ", buffer(u"")},
    };
    for (const Case& c : cases) {
        StrShape shape;
        shape.maxChar = c.maxChar;
        shape.defaultText = c.defaultText;
        EStr& e = makeStr(shape);
        EXPECT_EQ(e.getStdValueText(), c.stdText) << c.maxChar;
        EXPECT_EQ(e.getValueBuffer(), c.buffers) << c.maxChar;
        EXPECT_EQ(e.getShownBuffer(), c.buffers) << c.maxChar;
        // One W for each character, without the terminator. For MaxChar 0 or -4 the buffer is the
        // terminator alone, so 1 - 1 = 0 and the mask is empty.
        EXPECT_EQ(e.getInputMask(), std::string(c.buffers.size() - 1, 'W')) << c.maxChar;
    }
}

TEST_F(EStrElement, TheRunKeepsTheLargestMaxChar) {
    EXPECT_EQ(elementState().largestMaxChar, 0);
    // The order matters: 12 has to replace 3, and the 5 that follows must leave 12 in place.
    for (const auto& [maxChar, largest] : {std::pair{3, 3}, {12, 12}, {5, 12}}) {
        makeStr(maxChar);
        EXPECT_EQ(elementState().largestMaxChar, largest) << maxChar;
    }
    CaseRun next(lineSink);
    EXPECT_EQ(elementState().largestMaxChar, 0);
}

TEST_F(EStrElement, StandardValuesBecomeTextAndInitialiser) {
    struct Case {
        const char* what;
        std::u16string defaultText;
        std::u16string format;
        int16_t arraySize;
        std::u16string stdText;
        std::string sv;
        // The number of the message expected, 0 for none: 133 for a text longer than MaxChar, 172
        // for an array of strings.
        int message;
    };
    const Case cases[] = {
        {"no text anywhere", u"", u"", 1, u" ", "{ (QL_char)0 }", 0},
        {"template text", u"Pumpe", u"", 1, u"Pumpe",
         "{(QL_char)'P', (QL_char)'u', (QL_char)'m', (QL_char)'p', "
         "(QL_char)'e', (QL_char)0}",
         0},
        {"quoted SV", u"Pumpe", u"SV=\"Ab, c\"", 1, u"Ab, c",
         "{(QL_char)'A', (QL_char)'b', (QL_char)',', "
         "(QL_char)' ', (QL_char)'c', (QL_char)0}",
         0},
        {"plain SV", u"", u"SV=xy", 1, u"xy", "{(QL_char)'x', (QL_char)'y', (QL_char)0}", 0},
        {"NOVALUE", u"Pumpe", u"SV=NOVALUE", 1, u" ", "{ (QL_char)0 }", 0},
        {"ten characters", u"", u"SV=\"0123456789\"", 1, u"0123456789",
         "{(QL_char)'0', (QL_char)'1', (QL_char)'2', (QL_char)'3', (QL_char)'4', (QL_char)'5', (QL_char)'6', "
         "(QL_char)'7', (QL_char)'8', (QL_char)'9', (QL_char)0}",
         0},
        // Too long: reported, and the element keeps the template's text for both.
        {"eleven characters", u"Pumpe", u"SV=\"0123456789A\"", 1, u"Pumpe",
         "{(QL_char)'P', (QL_char)'u', (QL_char)'m', (QL_char)'p', (QL_char)'e', (QL_char)0}", 133},
        {"eleven characters, no template text", u"", u"SV=\"0123456789A\"", 1, u" ", "{ (QL_char)0 }", 133},
        // Refused, and the data, which hold one string, keep the template's text: the generated
        // initialiser must be C.
        {"array", u"Pumpe", u"SV=xy", 3, u"Pumpe",
         "{(QL_char)'P', (QL_char)'u', (QL_char)'m', (QL_char)'p', (QL_char)'e', (QL_char)0}", 172},
        {"array without SV", u"Pumpe", u"", 3, u"Pumpe",
         "{(QL_char)'P', (QL_char)'u', (QL_char)'m', (QL_char)'p', (QL_char)'e', (QL_char)0}", 172},
    };
    for (const Case& c : cases) {
        // The sink keeps its lines from case to case, so without the clearing an earlier 133 would
        // count as reported in the next case.
        lineSink->clear();
        StrShape shape;
        shape.defaultText = c.defaultText;
        shape.format = c.format;
        shape.arraySize = c.arraySize;
        EStr& e = makeStr(shape);
        e.setStdVal();
        EXPECT_EQ(e.getStdValueText(), c.stdText) << c.what;
        EXPECT_EQ(platform::utf16ToWindows1252(e.getSvText()), c.sv) << c.what;
        EXPECT_EQ(reportedStdVal(133), c.message == 133) << c.what;
        EXPECT_EQ(reportedStdVal(172), c.message == 172) << c.what;
        // The value is not the standard value's business.
        EXPECT_EQ(e.getValueBuffer(), buffer(u"          ")) << c.what;
    }
}

TEST_F(EStrElement, SetTextPadsToHalfOfMaxCharAndCutsAtMaxChar) {
    struct Case {
        int32_t maxChar;
        std::u16string text;
        std::u16string stored;
    };
    // Blanks go up to MaxChar / 2 in whole numbers and zeros fill the rest. For MaxChar 10 the
    // half is 5, so ab gets three blanks and five zeros; for 7 it is 3, so a gets two blanks and
    // four zeros. A text that reaches the half gets no blanks. The explicit counts keep the zeros,
    // at which a plain literal would end.
    const Case cases[] = {
        {10, u"ab", buffer(std::u16string(u"ab   \0\0\0\0\0", 10))},
        {10, u"", buffer(std::u16string(u"     \0\0\0\0\0", 10))},
        {10, u"abcde", buffer(std::u16string(u"abcde\0\0\0\0\0", 10))},
        {10, u"abcdefghij", buffer(u"abcdefghij")},
        {10, u"abcdefghijKLM", buffer(u"abcdefghij")},
        {7, u"a", buffer(std::u16string(u"a  \0\0\0\0", 7))},
        // The text ends at its first zero.
        {10, std::u16string(u"a\0bcdef", 7), buffer(std::u16string(u"a    \0\0\0\0\0", 10))},
        {0, u"abc", buffer(u"")},
    };
    for (const Case& c : cases) {
        EStr& e = makeStr(c.maxChar);
        e.setText(c.text);
        EXPECT_EQ(e.getValueBuffer(), c.stored) << c.maxChar << " «" << utf8Of(c.text) << "»";
    }
}

TEST_F(EStrElement, PutTextWritesToTheControllerAndStoresTheText) {
    FakeHost host;
    host.listElement(42, 11);
    struct Case {
        const char* what;
        int16_t uc;
        int16_t assignType;
        std::u16string text;
        std::vector<uint8_t> written;
        // Counted in characters, not in bytes sent. After eight letters the three bytes of the
        // euro sign would fill all 11 bytes and leave no end, so UTF-8 does not send it, yet it is
        // stored as the ninth character.
        std::u16string stored;
    };
    // The element's length ends what goes to the controller: 11 bytes for 8-bit characters and
    // UTF-8, 22 for 16-bit ones.
    auto ended = [](std::vector<uint8_t> bytes, std::size_t length) {
        bytes.resize(length, 0);
        return bytes;
    };
    const std::vector<uint8_t> none;
    // Each character is one 16-bit unit, but in UTF-8 they take 2 + 3 + 2 = 7 bytes. Windows-1252
    // has no omega, so the code page case uses the first two characters alone.
    const std::u16string greek = u"\u00E4\u20AC\u03A9";
    const std::u16string greekStored = greek + std::u16string(u"  \0\0\0\0\0", 7);
    const Case cases[] = {
        {"parameter", 0, 1, u"ab", ended({'a', 'b'}, 11), std::u16string(u"ab   \0\0\0\0\0", 10)},
        {"code page", 0, 1, u"\u00E4\u20AC", ended({0xE4, 0x80}, 11), std::u16string(u"\u00E4\u20AC   \0\0\0\0\0", 10)},
        {"cut at MaxChar", 0, 1, u"abcdefghijKLM", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0}, u"abcdefghij"},
        {"16-bit characters", 1, 1, greek, ended({0xE4, 0, 0xAC, 0x20, 0xA9, 0x03}, 22), greekStored},
        {"UTF-8", 2, 1, greek, ended({0xC3, 0xA4, 0xE2, 0x82, 0xAC, 0xCE, 0xA9}, 11), greekStored},
        // A character whose bytes would leave no room for the end is not begun.
        {"UTF-8 cut at a whole character", 2, 1, u"abcdefgh\u20AC", ended({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 11),
         std::u16string(u"abcdefgh\u20AC\0", 10)},
        {"local only", 0, 0, u"ab", none, std::u16string(u"ab   \0\0\0\0\0", 10)},
        {"no assign", 0, -1, u"ab", none, u"          "},
    };
    for (const Case& c : cases) {
        setUnicode(c.uc);
        // One host serves the whole table, so earlier writes have to go or the count of 1 below
        // would be wrong.
        host.writes.clear();
        StrShape shape;
        // Type 0 stores the text and sends nothing. With -1 the text is not even stored and the
        // ten blanks of construction remain.
        shape.assignType = c.assignType;
        shape.format = u"EI=\"Txt\"";
        EStr& e = makeStr(shape);
        e.setElementId(42);
        e.putText(c.text);
        EXPECT_EQ(e.getValueBuffer(), buffer(c.stored)) << c.what;
        if (c.written.empty()) {
            EXPECT_TRUE(host.writes.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(host.writes.size(), 1U) << c.what;
        EXPECT_EQ(host.writes[0].name, "Txt") << c.what;
        EXPECT_EQ(host.writes[0].ids, std::vector<int>{42}) << c.what;
        EXPECT_EQ(host.writes[0].values, c.written) << c.what;
    }
    EXPECT_EQ(host.listsMade, host.listsDeleted);
}

TEST_F(EStrElement, ReadFromImageDecodesTheBlockByUC) {
    FakeHost host;
    constexpr int32_t offset = 4;
    struct Case {
        const char* what;
        int16_t uc;
        int32_t maxChar;
        std::vector<uint8_t> bytes;
        std::u16string stored;
    };
    // MaxChar limits the bytes read for UC 0 and 2 and the 16-bit units for UC 1; the result is
    // padded as setText pads it. With MaxChar 8 the euro sign gets three blanks up to the half, 4,
    // then four zeros. Dashes mean no value when they fill the field, so two in a field of four
    // stay text. In the UTF-16 case the dash bytes pair up to 0x2D2D, not to a dash character, and
    // still mean no value.
    const Case cases[] = {
        // 8 bits are the code page's, as putText writes them: 0x80 is the euro sign.
        {"bytes", 0, 6, {'A', 0xE4, 0x80, 0}, std::u16string(u"A\u00E4\u20AC\0\0\0", 6)},
        {"bytes, full", 0, 3, {'A', 'B', 'C', 'D'}, u"ABC"},
        {"UTF-16", 1, 6, {'A', 0, 0xE4, 0, 0xAC, 0x20, 0, 0}, std::u16string(u"A\u00E4\u20AC\0\0\0", 6)},
        {"UTF-16, full", 1, 2, {'A', 0, 'B', 0, 'C', 0}, u"AB"},
        {"UTF-8", 2, 6, {'A', 0xC3, 0xA4, 0xE2, 0x82, 0xAC}, std::u16string(u"A\u00E4\u20AC\0\0\0", 6)},
        {"UTF-8, short", 2, 8, {0xE2, 0x82, 0xAC, 0}, std::u16string(u"\u20AC   \0\0\0\0", 8)},
        // The euro sign's last two bytes lie beyond MaxChar bytes: they are not read.
        {"UTF-8, cut", 2, 4, {'A', 0xC3, 0xA4, 0xE2, 0x82, 0xAC}, std::u16string(u"A\u00E4\uFFFD\0", 4)},
        {"UTF-8, broken", 2, 4, {0xFF, 'b', 0}, std::u16string(u"\uFFFDb\0\0", 4)},
        // The link's text for no value, dashes over the whole field, is no text of the controller's:
        // the field stays as empty as before any value came.
        {"bytes, the link's no value", 0, 4, {'-', '-', '-', '-', 0}, std::u16string(u"  \0\0", 4)},
        {"UTF-16, the link's no value", 1, 4, std::vector<uint8_t>(9, '-'), std::u16string(u"  \0\0", 4)},
        {"UTF-8, the link's no value", 2, 4, {'-', '-', '-', '-', 0}, std::u16string(u"  \0\0", 4)},
        {"dashes of the controller's", 0, 4, {'-', '-', 0}, std::u16string(u"--\0\0", 4)},
    };
    for (const Case& c : cases) {
        setUnicode(c.uc);
        host.setBlockSize(64);
        std::copy(c.bytes.begin(), c.bytes.end(), host.block.begin() + offset);
        EStr& e = makeStr(c.maxChar);
        e.setImageOffset(offset);
        e.setElementId(7);
        e.readFromImage();
        EXPECT_EQ(e.getValueBuffer(), buffer(c.stored)) << c.what;
    }
}

TEST_F(EStrElement, ReadFromImageKeepsTheValueWithoutItsPlaceInTheBlock) {
    FakeHost host;
    host.setBlockSize(16);
    // A read that should not happen would turn the text into x, which differs from both old and
    // the blanks.
    std::fill(host.block.begin(), host.block.end(), 'x');
    struct Case {
        const char* what;
        int16_t uc;
        int16_t assignType;
        int32_t elementId;
        // The block has 16 bytes and MaxChar is 10. From offset 8 even ten bytes would end at 18.
        // From offset 4 ten 8-bit characters would fit, but 16-bit ones need 20 bytes and end at
        // 24, so the check has to follow UC.
        int32_t offset;
        std::u16string expected = u"old  ";
    };
    const Case cases[] = {
        {"no assign", 0, -1, 7, 0},
        {"a local text", 0, 0, 0, 0},
        // The controller's text that struct.lst does not list has no value: it is empty.
        {"no element id", 0, 1, 0, 0, u"     "},
        {"beyond the block", 0, 1, 7, 8},
        {"UTF-16 beyond the block", 1, 1, 7, 4},
        {"UTF-8 beyond the block", 2, 1, 7, 8},
        {"before the block", 0, 1, 7, -1},
    };
    for (const Case& c : cases) {
        setUnicode(c.uc);
        StrShape shape;
        shape.assignType = c.assignType;
        EStr& e = makeStr(shape);
        e.setText(u"old");
        e.setImageOffset(c.offset);
        e.setElementId(c.elementId);
        e.readFromImage();
        EXPECT_EQ(e.getValueText(0), c.expected) << c.what;
    }
}

TEST_F(EStrElement, NumericAnswersAreWeightedCharacterSums) {
    struct Case {
        int32_t maxChar;
        std::u16string text;
        double sum;
    };
    // 300 characters U+FFFF: 65535 times the weights 1..256 and 1..44 overflows 32 bits.
    const double wrapped = static_cast<int32_t>(static_cast<uint32_t>(65535ULL * (32896 + 990)));
    // The character at place i, counted from 0, weighs i mod 256 + 1. With MaxChar 8, AB gets two
    // blanks at places 2 and 3: 65 + 132 + 224 = 421. With MaxChar 4 the text already reaches the
    // half, the rest are zeros and the sum is 197.
    const Case cases[] = {
        {2, u"AB", 65 + 66 * 2},
        {2, u"BA", 66 + 65 * 2},
        // Padding blanks and zeros count by their place.
        {8, u"AB", 65 + 66 * 2 + 32 * (3 + 4)},
        {4, u"AB", 65 + 66 * 2},
        // Places 0 and 256 weigh the same.
        {257, u"b" + std::u16string(256, u'a'), 98 + 97 * 32896},
        {257, std::u16string(256, u'a') + u"b", 98 + 97 * 32896},
        {300, std::u16string(300, u'\uFFFF'), wrapped},
    };
    for (const Case& c : cases) {
        EStr& e = makeStr(c.maxChar);
        // Taken before setText, because the shown buffer holds the blanks of construction until
        // updateShownValue and has to answer with their sum.
        const double blanks = e.getValue();
        e.setText(c.text);
        EXPECT_EQ(e.getValue(), c.sum) << c.maxChar << " «" << utf8Of(c.text) << "»";
        // The shown value is the one last copied for display.
        EXPECT_EQ(e.getShownValue(), blanks) << c.maxChar;
        e.updateShownValue();
        EXPECT_EQ(e.getShownValue(), c.sum) << c.maxChar;
        EXPECT_EQ(e.getShownValueClamped(), c.sum) << c.maxChar;
        EXPECT_EQ(e.getShownBuffer(), e.getValueBuffer()) << c.maxChar;
    }
    EXPECT_EQ(makeStr(4).getValue(), 32 * (1 + 2 + 3 + 4));
}

TEST_F(EStrElement, TextsAndKindAnswers) {
    StrShape shape;
    shape.maxChar = 6;
    shape.format = u"SV=\"Std\"";
    EStr& e = makeStr(shape);
    e.setStdVal();
    e.setText(u"Wert");
    EXPECT_EQ(e.getValueText(1), u"Wert");
    EXPECT_EQ(e.getShownValueText(0), u"      ");
    e.updateShownValue();
    EXPECT_EQ(e.getShownValueText(1), u"Wert");
    EXPECT_EQ(e.getStdValueText(), u"Std");
    EXPECT_EQ(e.getSummary(), "");
    EXPECT_EQ(e.getUnit(1), u"");
    EXPECT_EQ(e.getInputMask(), "WWWWWW");
    // The start value shows that getCType replaces the text it is given and does not append to it.
    std::string cType = "x";
    e.getCType(cType);
    EXPECT_EQ(cType, "char");
    EXPECT_EQ(e.normalize(5.0), noFloatValue);
    EXPECT_EQ(e.getLimitState(), 1);
    EXPECT_EQ(e.isSigned(), 1);
    EXPECT_EQ(e.getSizeClass(), 1);
    EXPECT_EQ(e.getElemType(), 3);
}

TEST_F(EStrElement, ByteSizeFollowsUC) {
    struct Case {
        int16_t uc;
        int16_t bytes;
    };
    const Case cases[] = {{0, 11}, {1, 22}, {2, 11}, {3, 11}};
    // One element serves the whole table, so the size has to come from the UC in force at the
    // call: 10 characters and the terminator make 11, doubled to 22 for UC 1. UC 3 counts like
    // 8-bit characters.
    EStr& e = makeStr(10);
    for (const Case& c : cases) {
        setUnicode(c.uc);
        EXPECT_EQ(e.getByteSize(), c.bytes) << c.uc;
    }
}

TEST_F(EStrElement, TakeFirstCharEmptiesTheValue) {
    struct Case {
        std::u16string text;
        uint8_t first;
    };
    // The character comes back as a Windows-1252 byte: the euro sign is 0x80, and U+0141, which
    // has no place there, becomes a question mark. The empty text answers a blank because setText
    // pads it with 4 / 2 = 2 blanks.
    const Case cases[] = {{u"ABC", 65}, {u"\u20AC", 0x80}, {u"\u0141", '?'}, {u"", ' '}};
    for (const Case& c : cases) {
        EStr& e = makeStr(4);
        e.setText(c.text);
        EXPECT_EQ(e.takeFirstChar(), c.first) << utf8Of(c.text);
        // The call takes one character but drops the whole text, so B and C are gone too and the
        // next call answers 0.
        EXPECT_EQ(e.getValueText(0), u"") << utf8Of(c.text);
        EXPECT_EQ(e.takeFirstChar(), 0) << utf8Of(c.text);
    }
}

} // namespace
