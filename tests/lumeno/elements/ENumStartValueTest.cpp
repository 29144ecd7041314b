/*
 * Checks how start values written as text become numbers and C initialisers. parseValueText reads
 * one value, buildArrayInitializer replaces the text of an array by a C initialiser, and
 * parseStdList gives the first value of such a text and checks the count. Where gcc is present,
 * generated initialisers are also compiled, and for floats and doubles the stored bits are
 * compared with the numbers that went in.
 */
#include "lumeno/elements/ENum.h"
#include "platform/Codec.h"
#include "tests/lumeno/elements/NumericElementTest.h"
#include "tests/support/CSyntaxCheck.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Signed 2 bytes with one decimal: "short" in C.
NumShape shortDez1(int16_t arraySize) {
    NumShape shape;
    shape.dez = 1;
    shape.arraySize = arraySize;
    return shape;
}

// The cases pair type 6 with 4 bytes for a C float and type 7 with 8 bytes for a double; nothing
// here checks the pairing.
NumShape forced(int16_t forcedType, int16_t byteSize, int16_t arraySize) {
    NumShape shape;
    shape.forcedType = forcedType;
    shape.byteSize = byteSize;
    shape.arraySize = arraySize;
    return shape;
}

NumShape unsignedLong(int16_t arraySize) {
    NumShape shape;
    shape.byteSize = 4;
    shape.isSigned = 0;
    shape.arraySize = arraySize;
    return shape;
}

// The bytes are Windows-1252. The expected initialisers are plain ASCII, which is the same in that
// encoding; a § in a message becomes the single byte 0xA7.
std::string utf8(const std::u16string& text) {
    return platform::utf16ToWindows1252(text);
}

} // namespace

class ENumStartValue : public NumericElementTest {};

TEST_F(ENumStartValue, ValueTextsReadEveryForm) {
    struct Case {
        const char* element;
        NumShape shape;
        std::u16string text;
        bool ok;
        double value;
    };
    const NumShape plain = shortDez1(1);
    const NumShape floatElement = forced(6, 4, 1);
    // A plain number is taken as it stands, and a leading § scales it by Dez: §1.25 with Dez 1
    // gives 12.5. The no-value word gives -32768 / 10 = -3276.8 for the short. A lower-case e
    // starts an exponent, a capital E is refused. On the float a § fails, though 1.5 is still
    // delivered.
    const Case cases[] = {
        {"short Dez 1", plain, u"", true, 0},
        {"short Dez 1", plain, u"   ", true, 0},
        {"short Dez 1", plain, u" 12 ", true, 12},
        {"short Dez 1", plain, u"0x10", true, 16},
        {"short Dez 1", plain, u"0XfF", true, 255},
        {"short Dez 1", plain, u"0b101", true, 5},
        {"short Dez 1", plain, u"0B11", true, 3},
        {"short Dez 1", plain, u"\u00A72", true, 20},
        {"short Dez 1", plain, u"\u00A71.25", true, 12.5},
        // The comma is a decimal separator as the point is; a text of more than one number is none.
        {"short Dez 1", plain, u"1,5", true, 1.5},
        {"short Dez 1", plain, u"-0,25e1", true, -2.5},
        {"short Dez 1", plain, u"1,5,7", false, 0},
        {"short Dez 1", plain, u"1.5,7", false, 0},
        {"short Dez 1", plain, u"1,,5", false, 0},
        {"short Dez 1", plain, u"1.2.3", false, 0},
        {"short Dez 1", plain, u"1-2", false, 0},
        {"short Dez 1", plain, u"1 5", false, 0},
        {"short Dez 1", plain, u"-", false, 0},
        {"short Dez 1", plain, u"-2.5e+1", true, -25},
        {"short Dez 1", plain, u"abc", false, 0},
        {"short Dez 1", plain, u"12a", false, 0},
        {"short Dez 1", plain, u"1E5", false, 0},
        {"short Dez 1", plain, u"1\u00B2", false, 0},
        {"short Dez 1", plain, u"novalue", true, -3276.8},
        {"short Dez 1", plain, u"NOVALUE", true, -3276.8},
        {"unsigned long", unsignedLong(1), u"NoValue", true, 4294967295.0},
        {"float", floatElement, u"0.1", true, 0.1},
        {"float", floatElement, u"\u00A71.5", false, 1.5},
    };
    for (const Case& c : cases) {
        ENum& e = makeNum(c.shape);
        // No row expects -1, so a call that leaves out untouched fails, also for texts that are
        // refused.
        double out = -1.0;
        EXPECT_EQ(e.parseValueText(c.text, out), c.ok) << c.element << " «" << utf8(c.text) << "»";
        EXPECT_DOUBLE_EQ(out, c.value) << c.element << " «" << utf8(c.text) << "»";
    }
}

TEST_F(ENumStartValue, ArrayTextsBecomeCInitialisers) {
    struct Case {
        const char* element;
        NumShape shape;
        std::u16string text;
        std::u16string initializer;
        bool ok;
        double last;
    };
    // One bare value fills the whole array, while a braced list must have exactly arraySize
    // entries; a wrong count returns false but still writes what was read. An unreadable entry is
    // dropped from a list, whereas a lone unreadable text fills the array with 0. The last number
    // read is delivered even if it is too large for the type: 99999999999 comes back although the
    // initialiser holds just 1.
    const Case cases[] = {
        {"short Dez 1 [3]", shortDez1(3), u"{1, \u00A72, 0x10}", u"{(short)1, (short)20, (short)16, }", true, 16},
        {"short Dez 1 [3]", shortDez1(3), u"  {1,2,3}  ", u"{(short)1, (short)2, (short)3, }", true, 3},
        {"short Dez 1 [3]", shortDez1(3), u"5", u"{(short)5, (short)5, (short)5, }", true, 5},
        {"short Dez 1 [3]", shortDez1(3), u"{1, 2}", u"{(short)1, (short)2, }", false, 2},
        {"short Dez 1 [3]", shortDez1(3), u"{1, 2, 3, 4}", u"{(short)1, (short)2, (short)3, (short)4, }", false, 4},
        {"short Dez 1 [3]", shortDez1(3), u"{1, abc, 3}", u"{(short)1, (short)3, }", false, 3},
        {"short Dez 1 [3]", shortDez1(3), u"abc", u"{(short)0, (short)0, (short)0, }", false, 0},
        // A number no C constant of the type can give is no entry.
        {"short Dez 1 [3]", shortDez1(3), u"{1e999, 1, 99999999999}", u"{(short)1, }", false, 99999999999},
        // The no-value word marks the entry with the type's extreme, in the controller's units.
        {"short Dez 1 [3]", shortDez1(3), u"{NOVALUE, 1, \u00A7NOVALUE}", u"{(short)-32768, (short)1, (short)-32768, }",
         true, -3276.8},
        {"float [2]", forced(6, 4, 2), u"0.1",
         u"{(float)(float)(1.0000000000000001e-01), (float)(float)(1.0000000000000001e-01), }", true, 0.1},
        {"double [2]", forced(7, 8, 2), u"{2.5, -1e3}",
         u"{(double)2.5000000000000000e+00, (double)-1.0000000000000000e+03, }", true, -1000},
        {"unsigned long [2]", unsignedLong(2), u"novalue", u"{(unsigned long)4294967295, (unsigned long)4294967295, }",
         true, 4294967295.0},
    };
    for (const Case& c : cases) {
        ENum& e = makeNum(c.shape);
        // buildArrayInitializer overwrites its text, so it gets a copy and the table keeps the
        // input for the messages.
        std::u16string text = c.text;
        double last = -1.0;
        EXPECT_EQ(e.buildArrayInitializer(text, last), c.ok) << c.element << " «" << utf8(c.text) << "»";
        EXPECT_EQ(utf8(text), utf8(c.initializer)) << c.element << " «" << utf8(c.text) << "»";
        EXPECT_DOUBLE_EQ(last, c.last) << c.element << " «" << utf8(c.text) << "»";
    }
}

TEST_F(ENumStartValue, InitialisersCompileAsCDeclarations) {
    if (!haveGcc()) {
        GTEST_SKIP() << "no gcc to check the generated C with";
    }
    struct Declaration {
        NumShape shape;
        std::u16string text;
        const char* declarator;
    };
    // Type and length of each declarator must match its shape, or gcc would judge the wrong
    // declaration.
    const Declaration declarations[] = {
        {shortDez1(3), u"{1, \u00A72, 0x10}", "short a[3]"},
        {forced(6, 4, 2), u"0.1", "float f[2]"},
        {forced(7, 8, 2), u"{2.5, -1e3}", "double d[2]"},
        {unsignedLong(2), u"novalue", "unsigned long u[2]"},
    };
    std::string source;
    for (const Declaration& d : declarations) {
        ENum& e = makeNum(d.shape);
        std::u16string text = d.text;
        double last = 0.0;
        ASSERT_TRUE(e.buildArrayInitializer(text, last)) << d.declarator;
        source += std::string(d.declarator) + " = " + utf8(text) + ";\n";
    }
    EXPECT_TRUE(compilesAsC(dir, source)) << source;
}

// The start values of a forced float and a forced double at their extremes, the smallest
// denormals, 0.1 and no value, written in the model as exact decimal texts: the initialisers give
// gcc (every warning an error) the very numbers, bit for bit as the program's side stores them, no
// value as the marker 2^63.
TEST_F(ENumStartValue, FloatsAndDoublesReachTheCCompilerAsTheModelsNumbers) {
    if (!haveGcc()) {
        GTEST_SKIP() << "no gcc to check the generated C with";
    }
    // A power of two, and thus exact as a float as well as a double.
    const double noValue = 9223372036854775808.0;
    const double floatDenormal = std::numeric_limits<float>::denorm_min();
    const std::vector<double> floats{FLT_MAX, -FLT_MAX, floatDenormal, -floatDenormal, 0.1, noValue};
    const std::vector<double> doubles{DBL_MAX, -DBL_MAX, std::numeric_limits<double>::denorm_min(), 0.1, noValue};
    // Seventeen significant digits are enough to get the same double back, and %g writes the
    // lower-case e that parseValueText accepts. The longest number, -DBL_MAX, takes 24 characters
    // and fits the buffer.
    const auto modelText = [&](const std::vector<double>& values) {
        std::string text;
        for (const double value : values) {
            char number[40];
            std::snprintf(number, sizeof number, "%.17g", value);
            text += (text.empty() ? "{" : ", ") + (value == noValue ? std::string("NOVALUE") : std::string(number));
        }
        return platform::windows1252ToUtf16(text + "}");
    };
    // The shape is a copy whose arraySize becomes the number of values, because a list of another
    // length is refused. The check is not fatal, since gtest's fatal assertions need a function
    // returning void.
    const auto initialiser = [&](NumShape shape, const std::vector<double>& values) {
        shape.arraySize = static_cast<int16_t>(values.size());
        std::u16string text = modelText(values);
        double last = 0.0;
        EXPECT_TRUE(makeNum(shape).buildArrayInitializer(text, last)) << utf8(modelText(values));
        return utf8(text);
    };
    std::string floatBits;
    for (const double value : floats) {
        // Integer constants carry the expected bits, so this side does not depend on how gcc reads
        // decimal fractions. The cast rounds 0.1 to float just as the one in the initialiser does.
        floatBits += std::to_string(std::bit_cast<uint32_t>(static_cast<float>(value))) + "u, ";
    }
    std::string doubleBits;
    for (const double value : doubles) {
        doubleBits += std::to_string(std::bit_cast<uint64_t>(value)) + "ull, ";
    }
    std::string source = "#include <string.h>\n";
    source += "static float f[] = " + initialiser(forced(6, 4, 1), floats) + ";\n";
    source += "static const unsigned int fBits[] = {" + floatBits + "};\n";
    source += "static double d[] = " + initialiser(forced(7, 8, 1), doubles) + ";\n";
    source += "static const unsigned long long dBits[] = {" + doubleBits + "};\n";
    // Exit status 0 means equal. The sizes are compared first and || stops at a difference, so
    // memcmp does not read past the shorter array.
    source += "int main(void) {\n"
              "    return sizeof f != sizeof fBits || sizeof d != sizeof dBits || memcmp(f, fBits, sizeof f) != 0 ||\n"
              "           memcmp(d, dBits, sizeof d) != 0;\n"
              "}\n";
    dir.write("literals.c", source);
    const std::string program = (dir / "literals").string();
    // -Werror turns a warning about a literal into a failed build; the quotes keep a path with
    // spaces in one piece.
    const std::string build =
        "gcc -std=c99 -Wall -Werror -x c '" + (dir / "literals.c").string() + "' -o '" + program + "' 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << source;
    EXPECT_EQ(std::system(("'" + program + "'").c_str()), 0) << source;
}

TEST_F(ENumStartValue, StdListsAnswerTheFirstValueAndCheckTheCount) {
    struct Case {
        std::u16string text;
        bool ok;
        double first;
    };
    // Unlike in buildArrayInitializer, an unreadable first entry is not passed over: {x, 2, 3}
    // gives 0, not 2. {1, 2, y} has three entries and still fails because of the last one. A
    // single 5 stands for the whole array and passes the count.
    const Case cases[] = {
        {u"{1, \u00A72, 0x10}", true, 1}, {u"5", true, 5},          {u"{7, 2}", false, 7}, {u"{1, 2, 3, 4}", false, 1},
        {u"{x, 2, 3}", false, 0},         {u"{1, 2, y}", false, 1}, {u"abc", false, 0},
    };
    for (const Case& c : cases) {
        ENum& e = makeNum(shortDez1(3));
        double first = -1.0;
        EXPECT_EQ(e.parseStdList(c.text, first), c.ok) << "«" << utf8(c.text) << "»";
        EXPECT_DOUBLE_EQ(first, c.first) << "«" << utf8(c.text) << "»";
    }
}
