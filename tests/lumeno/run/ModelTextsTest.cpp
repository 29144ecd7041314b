/*
 * Checks how model texts are converted and how text keys missing from the language store are
 * reported. The conversion tests feed tables of input and expected output straight to the
 * functions. The checkRtxt tests use a fixture instead: they import definitions into the store,
 * run the check and compare the lines that reached lineSink.
 */
#include "lumeno/run/ModelTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ModelTexts, String2wstringReadsTheCodePage) {
    EXPECT_EQ(string2wstring(""), u"");
    EXPECT_EQ(string2wstring("A\xE4\xFF"), u"A\u00E4\u00FF");
    // 0x80 is the euro sign, not U+0080.
    EXPECT_EQ(string2wstring(std::string("\x80\0b", 3)), std::u16string(u"\u20AC\0b", 3));
}

TEST(ModelTexts, ReplaceCharCodes) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    // The digits after %# are read as a decimal code up to the first other character, so 176 gives
    // U+00B0. In the last row the number's own low 16 bits would be 0x3FFF; U+FFFF shows that the
    // value is capped before it is cut down.
    const Case cases[] = {
        {u"Temp%#176C", u"Temp\u00B0C"},
        {u"Start%#32now", u"Start now"},
        {u"%#65%#66", u"AB"},
        {u"%#0065x", u"Ax"},
        {u"%#8364", u"\u20AC"},
        {u"%%#65", u"%A"},
        // A replaced character does not start a new code.
        {u"%#37#65", u"%#65"},
        {u"%#", u"%#"},
        {u"abc%#", u"abc%#"},
        {u"%#x1", u"%#x1"},
        {u"%1#2", u"%1#2"},
        {u"#%", u"#%"},
        {u"", u""},
        // Codes beyond 16 bits keep their low 16 bits.
        {u"%#65601", u"A"},
        {u"%#99999999999999", u"\uFFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replaceCharCodes(c.text), c.expected) << platform::utf16ToUtf8(c.text);
    }
}

TEST(ModelTexts, KatakanaReplaceGivesTheTargetFontCodes) {
    struct Case {
        char16_t c;
        char16_t expected;
    };
    const Case cases[] = {
        {0x30A2, 0x07A2},
        {0xFF71, 0x07A2},
        {0x30A0, 0x07A0},
        {0x30FF, 0x07FF},
        {0xFF65, 0x07FB},
        {0xFF67, 0x07A1},
        {0xFF70, 0x07FC},
        {0xFF9D, 0x07F3},
        {0xFF9E, 0x079B},
        {0xFF9F, 0x079C},
        // Neighbours of the two ranges, and the spacing sound marks themselves, stay.
        {0x309B, 0x309B},
        {0x309F, 0x309F},
        {0x3100, 0x3100},
        {0xFF64, 0xFF64},
        {0xFFA0, 0xFFA0},
        {0x0041, 0x0041},
        {0x20AC, 0x20AC},
    };
    // Compared as unsigned so that a failure shows numbers instead of characters.
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<unsigned>(katakanaReplace(c.c)), static_cast<unsigned>(c.expected))
            << std::hex << static_cast<unsigned>(c.c);
    }
}

class CheckRtxtTest : public RunTest {};

// The prefix RTXT_ is found anywhere in the text but must be in capitals; a text without it passes
// even if the store does not know it.
TEST_F(CheckRtxtTest, ReportsKeysThatTheStoreDoesNotKnow) {
    struct Case {
        std::u16string text;
        bool reported;
    };
    const Case cases[] = {
        {u"RTXT_Pumpe", false}, {u"RTXT_Ventil", true},  {u"Ventil", false},
        {u"", false},           {u"rtxt_Ventil", false}, {u"Das RTXT_\u00E4", true},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\nRTXT_Pumpe: 0, \"Pumpe\", \"Pump\";\r\n}", "M", "");
        errHandler().setSystemLanguage(1);
        // Drops whatever the import and the language change may have written, so that the
        // comparison sees just the lines of checkRtxt.
        lineSink->clear();
        checkRtxt(c.text, "SURFACE 0");
        // The line quotes the whole text, not just the key, in Windows-1252.
        const std::vector<std::string> expected =
            c.reported ? std::vector<std::string>{"[COMMON]\tSURFACE 0\tMissing " +
                                                  platform::utf16ToWindows1252(c.text) + " in textdef section\r\n"}
                       : std::vector<std::string>{};
        EXPECT_EQ(lineSink->toolLines, expected) << platform::utf16ToUtf8(c.text);
    }
}

TEST_F(CheckRtxtTest, NothingWithoutAStore) {
    destroyLanguageObjects();
    ASSERT_EQ(languageTexts(), nullptr);
    checkRtxt(u"RTXT_Ventil", "SURFACE 0");
    EXPECT_TRUE(lineSink->toolLines.empty());
}

} // namespace
