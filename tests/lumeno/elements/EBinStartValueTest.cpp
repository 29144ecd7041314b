/*
 * Checks how a binary element turns start value texts into numbers, into C array initialisers and
 * into its standard value. parseValueText is tested for single texts, buildArrayInitializer and
 * parseStdList for lists, and setStdVal and setToStdVal for what the element then holds, shows or
 * sends. The shapes share four selections with the defines A to D, so an expected number is the
 * position of a define or, in a bit set, the sum of its bits. Where reading fails, the tests also
 * check what the output argument holds, because callers see it too.
 */
#include "tests/lumeno/elements/EBinTest.h"

#include "lumeno/plugin/ErrHandler.h"
#include "platform/Codec.h"
#include "tests/support/CSyntaxCheck.h"
#include "tests/support/FakeHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Put into the output argument before a call. None of the cases expects it as a result, so finding
// it afterwards proves that nothing was written.
constexpr uint32_t untouched = 0xDEADBEEF;

// Four selections A, B, C, D, as a byte or with the given size and sign.
BinShape fourSelections(int16_t byteSize = 1, int16_t isSigned = 0, int16_t arraySize = 1) {
    BinShape shape;
    shape.selections = {u"Aus", u"Hand", u"Auto", u"Test"};
    shape.defines = {"A", "B", "C", "D"};
    shape.byteSize = byteSize;
    shape.isSigned = isSigned;
    shape.arraySize = arraySize;
    return shape;
}

// Eight bits, of which A is bit 0 and C bit 2.
BinShape eightBits(int16_t byteSize = 1, int16_t arraySize = 1) {
    BinShape shape = fourSelections(byteSize, 0, arraySize);
    // The four texts are filled up to eight, but the defines stay at A to D. A is worth 1, B 2, C
    // 4 and D 8, and X in the cases below remains unknown.
    shape.selections.resize(8, u"Bit");
    shape.numSel = -8;
    return shape;
}

class BinaryStartValues : public BinaryElementTest {};

// Converts to Windows-1252 despite its name. For the ASCII text of the generated C both encodings
// have the same bytes.
std::string utf8(const std::u16string& text) {
    return platform::utf16ToWindows1252(text);
}

} // namespace

TEST_F(BinaryStartValues, TextsReadAsNumbersDefinesOrNoValue) {
    struct Case {
        BinShape shape;
        std::u16string text;
        bool ok;
        uint32_t out;
    };
    // With the IS entry, numbers beyond the list of selections are accepted: 0x10 fails for the
    // plain shape and gives 16 here.
    BinShape stateMachine = fourSelections();
    stateMachine.format = u"IS=Machine";
    // Four selections allow 0 to 3, eight bits 0 to 255. Blanks around a text and a leading § are
    // skipped, and a blank text counts as 0. Defines can be joined by | only in a bit set, where
    // A|C is 1 + 4 = 5. NOVALUE stands alone: 255 for an unsigned byte, -32768 as 32 bits for a
    // signed short, 0 for bits.
    const Case cases[] = {
        {fourSelections(), u"3", true, 3},
        {fourSelections(), u"4", false, untouched},
        {fourSelections(), u"0b11", true, 3},
        {fourSelections(), u"0X3", true, 3},
        {fourSelections(), u"0x10", false, untouched},
        {fourSelections(), u"  ", true, 0},
        {fourSelections(), u" C ", true, 2},
        {fourSelections(), u"\u00A7D", true, 3},
        {fourSelections(), u"NOVALUE", true, 255},
        {fourSelections(), u"novalue", true, 255},
        {fourSelections(2, 1), u"NOVALUE", true, static_cast<uint32_t>(-32768)},
        {fourSelections(), u"NOVALUE|1", false, untouched},
        {fourSelections(), u"A|B", false, untouched},
        {fourSelections(), u"12abc", false, untouched},
        {fourSelections(), u"-1", false, untouched},
        // A digit of another script is no decimal digit, whatever its low byte.
        {fourSelections(), u"\u0131", false, untouched},
        {stateMachine, u"0x10", true, 16},
        {stateMachine, u"200", true, 200},
        {eightBits(), u"A|C", true, 5},
        {eightBits(), u" A | \u00A7C ", true, 5},
        {eightBits(), u"C|NOVALUE", false, untouched},
        {eightBits(), u"NOVALUE", true, 0},
        {eightBits(), u"A|X", false, untouched},
        {eightBits(), u"0x100", false, untouched},
        {eightBits(), u"0xFF", true, 255},
    };
    for (const Case& c : cases) {
        EBin& e = makeBin(c.shape);
        uint32_t out = untouched;
        EXPECT_EQ(e.parseValueText(c.text, out), c.ok) << utf8(c.text);
        EXPECT_EQ(out, c.out) << utf8(c.text);
    }
    // The widest bit set, where every pattern of the 32-bit result is a legal value and the upper
    // limit cannot be formed by shifting a 32-bit one by 32.
    BinShape thirtyTwo = bitsShape(32);
    uint32_t all = 0;
    EXPECT_TRUE(makeBin(thirtyTwo).parseValueText(u"0xFFFFFFFF", all));
    EXPECT_EQ(all, 0xFFFFFFFFU);
}

TEST_F(BinaryStartValues, ArrayInitialisersWriteOneEntryPerItem) {
    struct Case {
        BinShape shape;
        std::u16string text;
        std::u16string initializer;
        bool ok;
        uint32_t last;
    };
    // One value without braces fills the whole array. A list that is too short or has an
    // unreadable item fails, yet keeps the items that could be read: {1, X, 2} leaves the entries
    // 1 and 2, and the last value is 2. The signed four-byte marker is written as 2147483648
    // without a minus sign.
    const Case cases[] = {
        {fourSelections(2, 1, 3), u"{1, C, 0x3}", u"{(short)1, (short)2, (short)3, }", true, 3},
        {fourSelections(2, 1, 3), u" 2 ", u"{(short)2, (short)2, (short)2, }", true, 2},
        {fourSelections(2, 1, 3), u"{1, 2}", u"{(short)1, (short)2, }", false, 2},
        {fourSelections(2, 1, 3), u"{1, X, 2}", u"{(short)1, (short)2, }", false, 2},
        {fourSelections(1, 1, 2), u"NOVALUE", u"{(signed char)-128, (signed char)-128, }", true,
         static_cast<uint32_t>(-128)},
        {fourSelections(4, 0, 2), u"{NOVALUE, D}", u"{(unsigned long)4294967295, (unsigned long)3, }", true, 3},
        {fourSelections(4, 1, 1), u"novalue", u"{(long)2147483648, }", true, 0x80000000U},
        {eightBits(1, 2), u"{A|C, 0b11}", u"{(unsigned char)5, (unsigned char)3, }", true, 3},
    };
    for (const Case& c : cases) {
        EBin& e = makeBin(c.shape);
        // The call replaces the text by the initialiser, so it works on a copy and the case keeps
        // the input for the messages.
        std::u16string text = c.text;
        uint32_t last = untouched;
        EXPECT_EQ(e.buildArrayInitializer(text, last), c.ok) << utf8(c.text);
        EXPECT_EQ(text, c.initializer) << utf8(c.text);
        EXPECT_EQ(last, c.last) << utf8(c.text);
    }
}

TEST_F(BinaryStartValues, InitialisersCompileAsCDeclarations) {
    if (!haveGcc()) {
        GTEST_SKIP() << "no gcc to check the generated C with";
    }
    struct Declaration {
        BinShape shape;
        std::u16string text;
        const char* declarator;
    };
    // Each declarator has to match the size, sign and array size of its shape. The names differ
    // because all declarations go into one source, where a repeated name would be an error of its
    // own.
    const Declaration declarations[] = {
        {fourSelections(2, 1, 3), u"{1, C, 0x3}", "short a[3]"},
        {fourSelections(1, 1, 2), u"NOVALUE", "signed char c[2]"},
        {fourSelections(4, 0, 2), u"{NOVALUE, D}", "unsigned long u[2]"},
        {eightBits(1, 2), u"{A|C, 0b11}", "unsigned char b[2]"},
    };
    std::string source;
    for (const Declaration& d : declarations) {
        EBin& e = makeBin(d.shape);
        std::u16string text = d.text;
        uint32_t last = 0;
        // Stops at the first text that cannot be read, since a partial initialiser could still
        // compile and hide the failure.
        ASSERT_TRUE(e.buildArrayInitializer(text, last)) << d.declarator;
        source += std::string(d.declarator) + " = " + utf8(text) + ";\n";
    }
    EXPECT_TRUE(compilesAsC(dir, source)) << source;
}

TEST_F(BinaryStartValues, StdListsAnswerTheFirstValueAndCheckEveryItemAndTheCount) {
    struct Case {
        std::u16string text;
        bool ok;
        uint32_t first;
    };
    // The first value is handed out even if a later item or the count is wrong: {1, 2, 9} fails
    // because of the 9 but still answers 1. It stays untouched only when the first item itself is
    // unreadable. A single 2 stands for all three items.
    const Case cases[] = {
        {u"{1, 2, 3}", true, 1},     {u"{B, C, D}", true, 1},          {u"2", true, 2},
        {u"{3, 1}", false, 3},       {u"{X, 1, 2}", false, untouched}, {u"{1, 2, 9}", false, 1},
        {u"{1, 2, 3, 0}", false, 1},
    };
    for (const Case& c : cases) {
        EBin& e = makeBin(fourSelections(1, 0, 3));
        uint32_t first = untouched;
        EXPECT_EQ(e.parseStdList(c.text, first), c.ok) << utf8(c.text);
        EXPECT_EQ(first, c.first) << utf8(c.text);
    }
}

TEST_F(BinaryStartValues, TheStandardValueComesFromTheTextOrTheTemplate) {
    struct Case {
        BinShape shape;
        std::u16string format;
        double stdValue;
    };
    BinShape fromTemplate = fourSelections();
    fromTemplate.defaultText = u"C";
    // The SV entry wins over the default of the template, C gives way to D, and with neither the
    // value is 0. For an array the first item counts, so {B, C, D} gives 1.
    const Case cases[] = {
        {fromTemplate, u"", 2.0},      {fromTemplate, u"SV=D", 3.0},
        {fourSelections(), u"", 0.0},  {fourSelections(1, 0, 3), u"SV={B, C, D}", 1.0},
        {eightBits(), u"SV=A|C", 5.0},
    };
    for (const Case& c : cases) {
        BinShape shape = c.shape;
        shape.format = c.format;
        EBin& e = makeBin(shape);
        const std::u16string sv = e.getSvText();
        e.setStdVal();
        EXPECT_EQ(e.getStdValue(), c.stdValue) << utf8(c.format);
        EXPECT_EQ(e.getValue(), c.stdValue) << utf8(c.format);
        // The text stays as written: the code generation reads it again.
        EXPECT_EQ(e.getSvText(), sv);
    }
    // None of the cases above may have reported message 133, the one that the next test expects
    // for unreadable texts.
    EXPECT_FALSE(reportedStdVal(133));
}

TEST_F(BinaryStartValues, AnUnreadableStandardValueIsReportedAndChangesNothing) {
    // Three ways to fail: an unknown define, two items for an array of three, and a number beyond
    // the four selections. Only the list needs the array size 3.
    for (const std::u16string format : {u"SV=Unbekannt", u"SV={A, B}", u"SV=7"}) {
        BinShape shape = fourSelections(1, 0, format == u"SV={A, B}" ? 3 : 1);
        shape.format = format;
        EBin& e = makeBin(shape);
        // A value other than 0, so that a reset by the failing setStdVal would show.
        e.setValue(1);
        e.setStdVal();
        EXPECT_EQ(e.getStdValue(), 0.0) << utf8(format);
        EXPECT_EQ(e.getValue(), 1.0) << utf8(format);
    }
    const std::string message = errHandler().formatMessage(133, "setStdVal");
    // Each of the three formats must report exactly once, and the line has to name the place of
    // the element as well as the message.
    EXPECT_EQ(std::count_if(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                            [&](const std::string& line) {
                                return line.find(message) != std::string::npos &&
                                       line.find("MODULDEF/M/") != std::string::npos;
                            }),
              3);
}

TEST_F(BinaryStartValues, SetToStdValPutsTheStandardValue) {
    FakeHost host;
    BinShape shape = fourSelections();
    shape.format = u"SV=C";
    EBin& local = makeBin(shape);
    local.setStdVal();
    // Moves the value away from the standard first; otherwise the 2 below could still come from
    // setStdVal.
    local.setValue(0);
    local.setToStdVal();
    EXPECT_EQ(local.getValue(), 2.0);
    EXPECT_EQ(local.getShownState(), 2);

    shape.assignType = 1;
    shape.elementId = 3;
    EBin& remote = makeBin(shape);
    remote.setStdVal();
    remote.setToStdVal();
    // One write for both calls together: taking over the standard value sends nothing, putting it
    // does.
    ASSERT_EQ(host.writes.size(), 1U);
    EXPECT_EQ(host.writes[0].ids, std::vector<int>{3});
}
