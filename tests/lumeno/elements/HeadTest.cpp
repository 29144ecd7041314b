/*
 * Checks how a Head keeps a name, a description and an info text and translates them through the
 * language store. Building one selects the visualisation language in the store and keeps that
 * translation; later getters use the selected language while the store exists. Descriptions and
 * infos may be keys or plain texts, given by value or as pointers to strings held elsewhere. The
 * selection is shared by all heads, so the tests also check which calls change it.
 */
#include "lumeno/elements/Head.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The two numbers follow the order of the columns in the ID line that SetUp imports, counted from
// 1.
constexpr int16_t german = 1;
constexpr int16_t english = 2;

// A run whose language store knows a module name and the keys of its texts in German and English.
class HeadTest : public RunTest {
protected:
    // A failed import ends the test before its body runs. The keys with a number at the end serve
    // the variants; RTXT_X_1 translates to its bare suffix on purpose, for the case that counts as
    // no translation.
    void SetUp() override {
        ASSERT_EQ(texts().importTextDefinitions(u"ID: GR, UK;\r\n"
                                                u"Pumpe: 0, \"Pumpe\", \"Pump\";\r\n"
                                                u"RTXT_D: 0, \"Beschreibung\", \"Description\";\r\n"
                                                u"RTXT_I: 0, \"Hinweis\", \"Hint\";\r\n"
                                                u"RTXT_D_3: 0, \"Dritte\", \"Third\";\r\n"
                                                u"RTXT_I_2: 0, \"Zweite\", \"Second\";\r\n"
                                                u"RTXT_X_1: 0, \"_1\", \"_1\";\r\n}",
                                                "Modul", "modul.xml"),
                  0);
    }

    // Dereferences the current store, so it must not be called after destroyLanguageObjects.
    static LanguageTexts& texts() { return *languageTexts(); }
};

// English is selected beforehand, so finding German afterwards proves that the constructor changed
// the selection. The name stays the key; the display name is translated.
TEST_F(HeadTest, ConstructionTranslatesIntoTheVisualisationLanguage) {
    languageSettings()->setVisLanguage(german);
    texts().setLanguage(english);
    const Head head("Pumpe", u"RTXT_D", u"RTXT_I");
    EXPECT_EQ(texts().getLanguage(), german);
    EXPECT_EQ(head.getName(), "Pumpe");
    EXPECT_EQ(head.getDisplayName(), "Pumpe");
    EXPECT_EQ(head.getRawDesc(), u"RTXT_D");
    EXPECT_EQ(head.getRawInfo(), u"RTXT_I");

    languageSettings()->setVisLanguage(english);
    // From here on this local hides the constant of the same name.
    const Head english("Pumpe", u"Plain", u"");
    EXPECT_EQ(english.getDisplayName(), "Pump");
    EXPECT_EQ(english.getName(), "Pumpe");
}

// Motor is no key of the store, which does not hinder the translation of its two texts. The
// getters with Lang leave their language selected, while the copies put the earlier one back.
TEST_F(HeadTest, TextsInTheSelectedOrAGivenLanguage) {
    Head head("Motor", u"RTXT_D", u"RTXT_I");
    texts().setLanguage(german);
    EXPECT_EQ(head.getDesc(), u"Beschreibung");
    EXPECT_EQ(head.getInfo(), u"Hinweis");

    // Asking for a language selects it.
    EXPECT_EQ(head.getDescLang(english), u"Description");
    EXPECT_EQ(texts().getLanguage(), english);
    std::u16string info;
    head.getInfoLang(info, german);
    EXPECT_EQ(info, u"Hinweis");
    EXPECT_EQ(texts().getLanguage(), german);

    // A copy leaves the selection alone.
    EXPECT_EQ(head.copyDesc(english), u"Description");
    EXPECT_EQ(head.copyInfo(english), u"Hint");
    EXPECT_EQ(texts().getLanguage(), german);
    EXPECT_EQ(head.getDesc(), u"Beschreibung");
}

// A variant's key is the text, an underscore and the number: RTXT_D with 3 looks up RTXT_D_3. Each
// row builds a Head, which selects the visualisation language again, and the variants must leave
// it so, whatever language they were asked for.
TEST_F(HeadTest, NumberedVariants) {
    texts().setLanguage(german);
    struct Case {
        std::u16string text;
        int16_t language;
        int16_t n;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"RTXT_D", english, 3, u"Third"},
        {u"RTXT_D", german, 3, u"Dritte"},
        {u"RTXT_I", english, 2, u"Second"},
        // A key the store lacks stays the key.
        {u"RTXT_D", english, 4, u"RTXT_D_4"},
        {u"RTXT_D", english, -1, u"RTXT_D_-1"},
        // Plain texts have no variants.
        {u"Plain", english, 3, u""},
        {u"", english, 3, u""},
        // A translation that is only the suffix means none.
        {u"RTXT_X", english, 1, u""},
    };
    for (const Case& c : cases) {
        const Head head("M", c.text, c.text);
        EXPECT_EQ(head.copyDescVariant(c.language, c.n), c.expected) << platform::utf16ToUtf8(c.text) << " " << c.n;
        EXPECT_EQ(head.copyInfoVariant(c.language, c.n), c.expected) << platform::utf16ToUtf8(c.text) << " " << c.n;
    }
    EXPECT_EQ(texts().getLanguage(), languageSettings()->getVisLanguage());
}

TEST_F(HeadTest, WithoutAStoreTheTextsStayAsGiven) {
    // The store goes before the Head is built, so no translation was ever made and the key itself
    // shows. A variant of a key still gets its suffix, and one of a plain text stays empty.
    destroyLanguageObjects();
    Head head("Pumpe", u"RTXT_D", u"Info");
    EXPECT_EQ(head.getDisplayName(), "Pumpe");
    EXPECT_EQ(head.getDesc(), u"RTXT_D");
    EXPECT_EQ(head.getDescLang(english), u"RTXT_D");
    EXPECT_EQ(head.getInfo(), u"Info");
    std::u16string info;
    head.getInfoLang(info, english);
    EXPECT_EQ(info, u"Info");
    EXPECT_EQ(head.copyDesc(english), u"RTXT_D");
    EXPECT_EQ(head.copyDescVariant(english, 3), u"RTXT_D_3");
    EXPECT_EQ(head.copyInfoVariant(english, 3), u"");
}

// An element reads the texts of its definition where the definition keeps them; a change of its
// own leaves the definition's texts alone.
TEST_F(HeadTest, TextsOfADefinitionAreReadWhereTheyStand) {
    languageSettings()->setVisLanguage(german);
    const std::u16string desc = u"RTXT_D";
    const std::u16string info = u"Plain";
    // The Head points at these strings, so they must outlive it; the next two checks compare
    // addresses, not contents.
    Head head("Pumpe", &desc, &info);
    EXPECT_EQ(&head.getRawDesc(), &desc);
    EXPECT_EQ(&head.getRawInfo(), &info);
    EXPECT_EQ(head.getDisplayName(), "Pumpe");
    texts().setLanguage(english);
    EXPECT_EQ(head.getDesc(), u"Description");
    EXPECT_EQ(head.getInfo(), u"Plain");

    // The first change of either text gives the Head copies of both: the info reads the same
    // afterwards but stands at another address.
    head.setDesc(u"Own");
    EXPECT_EQ(head.getRawDesc(), u"Own");
    EXPECT_EQ(head.getDesc(), u"Own");
    EXPECT_EQ(head.getRawInfo(), u"Plain");
    EXPECT_NE(&head.getRawInfo(), &info);
    EXPECT_EQ(desc, u"RTXT_D");
    head.setInfo(u"RTXT_I");
    EXPECT_EQ(head.getInfo(), u"Hint");
    EXPECT_EQ(info, u"Plain");

    // Null pointers are taken as empty texts.
    const Head without("Motor", nullptr, nullptr);
    EXPECT_EQ(without.getRawDesc(), u"");
    EXPECT_EQ(without.getRawInfo(), u"");
}

// Without a store later on, the texts show as translated when the holder was made.
TEST_F(HeadTest, TheConstructionsTranslationOutlivesTheStore) {
    languageSettings()->setVisLanguage(english);
    const std::u16string desc = u"RTXT_D";
    const std::u16string info = u"RTXT_I";
    Head shared("Pumpe", &desc, &info);
    Head own("Pumpe", u"RTXT_D", u"Plain");
    // Both heads were built while the store existed, so they fall back on the English made then
    // and not on the keys. A text set later replaces that translation.
    destroyLanguageObjects();
    EXPECT_EQ(shared.getDesc(), u"Description");
    EXPECT_EQ(shared.getInfo(), u"Hint");
    EXPECT_EQ(own.getDesc(), u"Description");
    EXPECT_EQ(own.getInfo(), u"Plain");
    own.setDesc(u"Changed");
    EXPECT_EQ(own.getDesc(), u"Changed");
}

} // namespace
