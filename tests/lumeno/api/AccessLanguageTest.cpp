/*
 * Checks the services that answer a plug-in's questions about operator levels, languages and
 * texts, each through its free function. Levels come from a configured list or are compared with
 * the operator's current level. Setting a language reaches both the language settings and the
 * dialog text table, which count differently, 2 in the one being 1 in the other. The services must
 * also answer once the language objects have been destroyed.
 */
#include "interfaces/PlugInServices.h"

#include "interfaces/CLang.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"
#include "ServiceTestModel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using AccessLanguage = ServiceTest;

TEST_F(AccessLanguage, MenuItemsHaveTheirConfiguredLevels) {
    struct Case {
        const char* id;
        short level;
    };
    // PM=C8:7;F1:2;?2:4
    for (const Case& c : {Case{"c8", 7}, Case{"C8", 7}, Case{"F1", 2}, Case{"f1", 2}, Case{"?2", 4}, Case{"F2", -1},
                          Case{"C9", -1}, Case{"X1", -1}, Case{"?3", -1}, Case{"C0", -1}, Case{"", -1}, Case{"C", -1},
                          Case{"A3", -1}, Case{"W2", -1}}) {
        // Letter case does not matter, so "c8" and "C8" both find C8:7. An id without an entry, an
        // incomplete one and an empty one give -1.
        EXPECT_EQ(piGetPwdLevelMenuItem(c.id), c.level) << c.id;
    }
    EXPECT_EQ(piGetPwdLevelMenuItem(nullptr), -1);
}

TEST_F(AccessLanguage, ParameterTransferLevels) {
    // PL=3x: a letter gives no level.
    EXPECT_EQ(piGetParUploadPwdLevel(), 3);
    // Each of the two characters is a level of its own: the 3 is the upload level, the x the
    // download level.
    EXPECT_EQ(piGetParDownloadPwdLevel(), -1);
}

TEST_F(AccessLanguage, TheLevelIsTestedAgainstTheOperatorsLevel) {
    EXPECT_EQ(piGetPwdLevel(), 0);
    struct Case {
        short level;
        short asked;
        short result;
    };
    // The answer is 1 when the operator's level is at least the one asked for: 5 against 5 passes,
    // 5 against 6 does not. An asked level of -1, which is what an item without an entry gets
    // above, passes too.
    for (const Case& c : {Case{0, 0, 1}, Case{0, 1, 0}, Case{5, 5, 1}, Case{5, 6, 0}, Case{10, 0, 1}, Case{3, -1, 1}}) {
        piSetPwdLevel(c.level);
        EXPECT_EQ(piGetPwdLevel(), c.level);
        EXPECT_EQ(piTestPwdLevel(c.asked), c.result) << c.level << " " << c.asked;
    }
}

TEST_F(AccessLanguage, SettingALanguageFixesItUnlessMinusOne) {
    LanguageSettings& settings = *languageSettings();
    const int16_t configured = settings.getVisLanguage();
    // Minus one is accepted, yet it neither fixes the language nor changes the configured one.
    EXPECT_TRUE(piSetLanguage(-1));
    EXPECT_FALSE(settings.isLanguageFixed());
    EXPECT_EQ(piGetLanguage(), configured);

    EXPECT_TRUE(piSetLanguage(2));
    EXPECT_TRUE(settings.isLanguageFixed());
    EXPECT_EQ(piGetLanguage(), 2);
    EXPECT_EQ(dlgTexts().getLanguage(), 1) << "the table counts its languages from 0";
}

TEST_F(AccessLanguage, ANameBecomesTheCodesOfTheLanguagesItNames) {
    // "English" names English (UK) and English (US): "UKUS", whose first code counts.
    piSetVisLanguage("English");
    EXPECT_EQ(piGetLanguage(), 2);
    piSetVisLanguage("Deutsch");
    EXPECT_EQ(piGetLanguage(), 1);
    // A code is accepted as well as a name.
    piSetVisLanguage("US");
    EXPECT_EQ(piGetLanguage(), 7);
    // Null changes nothing, so the 7 set just before remains.
    piSetVisLanguage(nullptr);
    EXPECT_EQ(piGetLanguage(), 7);
}

TEST_F(AccessLanguage, TheLanguagesOfTheLanguageFileByTheirNames) {
    languageTexts()->importTextDefinitions(u"ID: UK, GR;\r\nA: 0, \"a\", \"b\";\r\n}", "M", "");
    languageSettings()->setVisLanguages("GR+UK");
    languageSettings()->setVisLanguage(2);
    std::u16string names;
    EXPECT_EQ(piGetSpecTxt(names), 2);
    // Each name is followed by a comma, the last one too.
    EXPECT_EQ(names, u"Deutsch,English (UK),");
    EXPECT_EQ(piGetLanguageNum(), 2);
}

TEST_F(AccessLanguage, WithoutLanguageSettings) {
    destroyLanguageObjects();
    // Filled beforehand to show that the call empties the string when it has no names to give.
    std::u16string names = u"old";
    EXPECT_EQ(piGetSpecTxt(names), 1);
    EXPECT_EQ(names, u"");
    EXPECT_EQ(piGetLanguage(), 1);
    EXPECT_EQ(piGetLanguageNum(), 0);
    // Even without settings the number still reaches the dialog texts.
    EXPECT_TRUE(piSetLanguage(2));
    EXPECT_EQ(dlgTexts().getLanguage(), 1) << "the table counts its languages from 0";
    piSetVisLanguage("UK");
}

TEST_F(AccessLanguage, TextsAndCharacters) {
    EXPECT_EQ(pi_c2w("A\xE4\x80\x96"), std::u16string(u"A\u00E4\u20AC\u2013")) << "Windows-1252";
    EXPECT_EQ(pi_c2w(nullptr), u"");
    EXPECT_EQ(piKatakanaReplace('A'), 'A');
    // The character moves down by 0x2900, here from 0x30A2 to 0x07A2, while the plain letter above
    // stays as it is.
    EXPECT_EQ(piKatakanaReplace(static_cast<short>(0x30A2)), static_cast<short>(0x30A2 - 0x2900));
    EXPECT_EQ(piLanguageText("plain"), "plain");
    dlgTexts().setLanguage(1);
    EXPECT_EQ(piGetDlgText("Datum"), u"Datum");
    EXPECT_EQ(piGetDlgText("LINPROT_ABWEICHUNG_IN"), u"Abweichung in");

    CLang menu;
    piSetMenLang(&menu);
    EXPECT_EQ(hostMenuTexts(), &menu);
    piSetMailLang(&menu);
    EXPECT_EQ(hostMailTexts(), &menu);
    // Both pointers refer to the local menu object, so they must be cleared before it goes out of
    // scope.
    piSetMenLang(nullptr);
    piSetMailLang(nullptr);
}

} // namespace
