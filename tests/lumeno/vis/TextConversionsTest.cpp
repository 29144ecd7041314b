/*
 * Checks how character codes and bytes in a text become UTF-16 characters, and when a missing text
 * key is reported through the error handler.
 */
#include "lumeno/vis/TextConversions.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TextConversions, CharacterCodesBecomeTheirCharacters) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    // A mark without digits stays as it stands. A code is cut to 16 bits: 65536 is 0x10000, so a
    // character 0 is expected, and the x after it is kept.
    const Case cases[] = {
        {u"%#176C", u"\u00B0C"},
        {u"a%#65%#66b", u"aABb"},
        {u"%#", u"%#"},
        {u"%#x", u"%#x"},
        {u"100%", u"100%"},
        {u"%#8364", u"\u20AC"},
        {u"%#65536x", std::u16string(1, u'\0') + u"x"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replaceCharCodes(c.text), c.expected) << testing::PrintToString(c.text);
    }
    EXPECT_EQ(string2wstring("\x80\xFF"), u"\u0080\u00FF");
}

class CheckRtxtTest : public RunTest {};

TEST_F(CheckRtxtTest, OnlyUnknownTextKeysOfLoadedTextsAreReported) {
    errHandler().setSystemLanguage(1);
    checkRtxt(u"RTXT_A", "c");
    EXPECT_TRUE(sentMessages().empty());

    ASSERT_EQ(languageTexts()->importTextDefinitions(u"ID: GR;\r\nRTXT_A: 0, \"a\";\r\n}", "M", ""), 0);
    checkRtxt(u"RTXT_A", "c");
    checkRtxt(u"plain", "c");
    checkRtxt(u"RTXT_B", "c");
    // One message for three calls: RTXT_A was imported, and plain is passed over although no such
    // key was loaded.
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{"c|Missing RTXT_B in textdef section"}));
}

} // namespace
