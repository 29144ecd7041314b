/*
 * Checks how a string element turns a start text into a C initialiser for its character array.
 * buildCharInitializer replaces the text it is given with the initialiser, hands back the text to
 * be shown, and returns whether the characters fit the element. The first test compares the
 * results with fixed strings, and the second lets gcc compile such results as declarations.
 */
#include "lumeno/elements/EStr.h"
#include "platform/Codec.h"
#include "tests/lumeno/elements/StringElementTest.h"
#include "tests/support/CSyntaxCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class EStrInitializer : public StringElementTest {};

TEST_F(EStrInitializer, TextsBecomeQLCharInitialisers) {
    // uc selects the encoding: 0 gives one code page byte per character, 1 the 16-bit code, 2 the
    // UTF-8 bytes. fits is the return value, and the initialiser is complete even when it is
    // false.
    struct Case {
        int16_t uc;
        int32_t maxChar;
        std::u16string text;
        std::string initializer;
        std::u16string shownText;
        bool fits;
    };
    // One pair of outer quotes is removed, while a single quote character alone is text. Without
    // quotes, blanks at the ends are dropped. An empty text is shown as one blank, but a pair of
    // quotes with nothing between them as an empty string. Backslash, apostrophe and control
    // characters are written as numbers, so no escape is needed inside the C literal.
    const Case cases[] = {
        {0, 10, u"\"A\\B\"", "{(QL_char)'A', (QL_char)92, (QL_char)'B', (QL_char)0}", u"A\\B", true},
        {0, 10, u"", "{ (QL_char)0 }", u" ", true},
        {0, 10, u"   ", "{ (QL_char)0 }", u" ", true},
        {0, 10, u"NOVALUE", "{ (QL_char)0 }", u" ", true},
        {0, 10, u" noValue ", "{ (QL_char)0 }", u" ", true},
        // Between quotes the word is a text like any other.
        {0, 10, u"\"NOVALUE\"",
         "{(QL_char)'N', (QL_char)'O', (QL_char)'V', (QL_char)'A', (QL_char)'L', (QL_char)'U', (QL_char)'E', "
         "(QL_char)0}",
         u"NOVALUE", true},
        {0, 10, u"\"\"", "{(QL_char)0}", u"", true},
        {0, 10, u"\"", "{(QL_char)'\"', (QL_char)0}", u"\"", true},
        {0, 10, u"  it's  ", "{(QL_char)'i', (QL_char)'t', (QL_char)39, (QL_char)'s', (QL_char)0}", u"it's", true},
        {0, 10, u"\" a \"", "{(QL_char)' ', (QL_char)'a', (QL_char)' ', (QL_char)0}", u" a ", true},
        {0, 10, u"a\nb", "{(QL_char)'a', (QL_char)10, (QL_char)'b', (QL_char)0}", u"a\nb", true},
        // Beyond ASCII: the byte of the code page in 8 bits ('?' for a character it lacks), the
        // character's code in 16 bits, and its UTF-8 bytes when the controller takes UTF-8.
        {0, 10, u"\u00E4\u20AC", "{(QL_char)228, (QL_char)128, (QL_char)0}", u"\u00E4\u20AC", true},
        {0, 10, u"\u0160\u0141", "{(QL_char)138, (QL_char)63, (QL_char)0}", u"\u0160\u0141", true},
        {1, 10, u"\u00E4\u20AC", "{(QL_char)228, (QL_char)8364, (QL_char)0}", u"\u00E4\u20AC", true},
        {2, 10, u"\u00E4\u20AC", "{(QL_char)195, (QL_char)164, (QL_char)226, (QL_char)130, (QL_char)172, (QL_char)0}",
         u"\u00E4\u20AC", true},
        {2, 10, u"a\u00E4", "{(QL_char)'a', (QL_char)195, (QL_char)164, (QL_char)0}", u"a\u00E4", true},
        // Katakana go as the code of the target's fonts.
        {2, 10, u"\uFF71\u30A2", "{(QL_char)222, (QL_char)162, (QL_char)222, (QL_char)162, (QL_char)0}",
         u"\uFF71\u30A2", true},
        // The bytes, not the characters, must fit; the terminator does not count.
        {2, 5, u"\u00E4\u20AC", "{(QL_char)195, (QL_char)164, (QL_char)226, (QL_char)130, (QL_char)172, (QL_char)0}",
         u"\u00E4\u20AC", true},
        {2, 4, u"\u00E4\u20AC", "{(QL_char)195, (QL_char)164, (QL_char)226, (QL_char)130, (QL_char)172, (QL_char)0}",
         u"\u00E4\u20AC", false},
        {0, 2, u"\u00E4\u20AC", "{(QL_char)228, (QL_char)128, (QL_char)0}", u"\u00E4\u20AC", true},
        {0, 10, u"\"Hallo Welt!!\"",
         "{(QL_char)'H', (QL_char)'a', (QL_char)'l', (QL_char)'l', (QL_char)'o', (QL_char)' ', (QL_char)'W', "
         "(QL_char)'e', (QL_char)'l', (QL_char)'t', (QL_char)'!', (QL_char)'!', (QL_char)0}",
         u"Hallo Welt!!", false},
    };
    for (const Case& c : cases) {
        setUnicode(c.uc);
        const EStr& e = makeStr(c.maxChar);
        // A copy is needed because the call overwrites it, and the failure messages still print
        // the input.
        std::u16string text = c.text;
        // Starts with a text that no row expects, so a call that leaves it unset is noticed.
        std::u16string shownText = u"?";
        EXPECT_EQ(e.buildCharInitializer(text, shownText), c.fits) << "UC " << c.uc << " «" << utf8Of(c.text) << "»";
        EXPECT_EQ(platform::utf16ToWindows1252(text), c.initializer) << "UC " << c.uc << " «" << utf8Of(c.text) << "»";
        EXPECT_EQ(shownText, c.shownText) << "UC " << c.uc << " «" << utf8Of(c.text) << "»";
    }
}

TEST_F(EStrInitializer, InitialisersCompileAsCDeclarations) {
    if (!haveGcc()) {
        GTEST_SKIP() << "no gcc to check the generated C with";
    }
    struct Declaration {
        int16_t uc;
        std::u16string text;
    };
    // Only encodings whose units are bytes appear, to match the char type declared below. The last
    // text has exactly ten characters and with its terminator fills the array of eleven.
    const Declaration declarations[] = {
        {0, u"\"A\\B\""},     {0, u"it's \"so\""},   {0, u""},
        {0, u"novalue"},      {0, u"a\tb\nc"},       {0, u"\u00E4\u20AC"},
        {2, u"\u00E4\u20AC"}, {2, u"\"\uFF71'\\\""}, {0, u"\"10 Zeichen\""},
    };
    std::string source = "typedef char QL_char;\n";
    int n = 0;
    for (const Declaration& d : declarations) {
        setUnicode(d.uc);
        const EStr& e = makeStr(10);
        std::u16string text = d.text;
        std::u16string shownText;
        // Stops at the first text that does not fit, since its declaration would have more
        // initialisers than elements.
        ASSERT_TRUE(e.buildCharInitializer(text, shownText)) << utf8Of(d.text);
        // Eleven is the element's ten characters plus the terminator. The running number gives
        // each array its own name, as all declarations go into one source and are compiled
        // together.
        source += "QL_char s" + std::to_string(++n) + "[11] = " + platform::utf16ToWindows1252(text) + ";\n";
    }
    EXPECT_TRUE(compilesAsC(dir, source)) << source;
}

} // namespace
