/*
 * Exercises the selection template from its attributes to its output: the entry tables sized by
 * NumSel, the refusal or replacement of bad entry texts, the #define lines, the self-checks, and
 * the widths and columns of the shown texts. The templates join the device chain of the current
 * run, so a test can read them through their own getters or call an operation on the head of the
 * chain for all of them. Faults show up as collected messages, which the tests compare in full, so
 * an additional message fails a test just as a missing one does. Table-driven tests open a CaseRun
 * per row because both chain and messages have to start afresh for each row's expectation.
 */
#include "lumeno/elements/DBin.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Numbers.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DBinTest : public RunTest {};

// The texts of the sent messages, without their places.
std::vector<std::string> sentTexts() {
    std::vector<std::string> texts;
    for (const std::string& message : sentMessages()) {
        // A message without a bar is kept whole: rfind then gives npos, and npos + 1 wraps round
        // to 0.
        texts.push_back(message.substr(message.rfind('|') + 1));
    }
    return texts;
}

// A selection template of the given entries, each "SelTxt" and "Define" alike.
DBin* binWith(const char* id, int32_t numSel, const std::vector<std::u16string>& entries) {
    // The order of the calls matters. The expected count and the ID precede NumSel, because NumSel
    // is compared with that count and the correction message names the ID. The entries come last,
    // because an entry set before NumSel is refused. The template belongs to the device chain, so
    // the caller must not delete it.
    DBin* d = newDBin();
    d->setContext("c");
    d->setExpectedEntryCount(static_cast<int32_t>(entries.size()));
    d->setAttr("ID", id);
    d->setAttr("NumSel", std::to_string(numSel));
    for (std::size_t n = 0; n < entries.size(); ++n) {
        d->setEntryAttr("SelTxt", entries[n], static_cast<int16_t>(n));
        d->setEntryAttr("Define", entries[n], static_cast<int16_t>(n));
    }
    return d;
}

std::vector<std::u16string> numbered(int count) {
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(u"E" + platform::windows1252ToUtf16(std::to_string(i)));
    }
    return names;
}

TEST_F(DBinTest, ANumSelThatDiffersFromTheEntryCountIsCorrectedWithItsText) {
    struct Case {
        int32_t expected;
        const char* numSel;
        int32_t result;
        bool reported;
    };
    // The comparison uses the magnitude of NumSel: -4 fits four entries and keeps its sign, while
    // -3 does not fit and becomes plain 4, losing the sign. An expected count of -1 switches the
    // comparison off, so 7 stands. An expected count of 0 is a real count and corrects 2 to 0.
    const Case cases[] = {
        {4, "3", 4, true},  {4, "-4", -4, false}, {4, "4", 4, false},
        {4, "-3", 4, true}, {-1, "7", 7, false},  {0, "2", 0, true},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        DBin* d = newDBin();
        d->setExpectedEntryCount(c.expected);
        d->setAttr("ID", "Mode");
        d->setAttr("NumSel", c.numSel);
        EXPECT_EQ(d->getNumSel(), c.result) << c.numSel;
        // The sign tells the kind of selection, so the tables have as many places as its absolute
        // value: four for -4.
        EXPECT_EQ(d->entryCount(), static_cast<std::size_t>(std::abs(c.result))) << c.numSel;
        EXPECT_EQ(sentTexts(),
                  c.reported ? std::vector<std::string>{"DBin (Mode) : NumSel is wrong "} : std::vector<std::string>{})
            << c.numSel;
    }
}

TEST_F(DBinTest, AnEntryTheTablesDoNotHoldIsRefusedAndStoresNothing) {
    struct Case {
        const char* name;
        const char* numSel; // null: never set
        int16_t entry;
        bool stored;
    };
    // An entry has to lie below the magnitude of NumSel and below 250 as well. "5" holds entries 0
    // to 4 and "-3" holds 0 to 2, while "300" still ends at entry 249.
    const Case cases[] = {
        {"before NumSel", nullptr, 0, false},   {"last entry", "5", 4, true},    {"at NumSel", "5", 5, false},
        {"far beyond NumSel", "5", 200, false}, {"negative", "5", -1, false},    {"multiselective", "-3", 2, true},
        {"beyond 249", "300", 250, false},      {"entry 249", "300", 249, true},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        DBin* d = newDBin();
        d->setContext("c");
        // Without NumSel there is no place for an entry yet, so even entry 0 is refused.
        if (c.numSel) {
            d->setAttr("NumSel", c.numSel);
        }
        d->setEntryAttr("SelTxt", u"Text", c.entry);
        d->setEntryAttr("Define", u"TEXT", c.entry);
        EXPECT_EQ(d->getSelTxt(c.entry), c.stored ? u"Text" : u"") << c.name;
        EXPECT_EQ(d->getDefine(c.entry), c.stored ? "TEXT" : "") << c.name;
        // SelTxt and Define are both refused in the rows that store nothing, yet a single message
        // is expected for the two calls.
        EXPECT_EQ(sentMessages(),
                  c.stored ? std::vector<std::string>{}
                           : std::vector<std::string>{"c|The number of selection entries is limited to 60 entries"})
            << c.name;
    }
}

TEST_F(DBinTest, EntryTextsLongerThan127CharactersBecomeError) {
    struct Case {
        const char* attribute;
        std::u16string value;
        std::u16string selTxt;
        std::string define;
        bool reported;
    };
    const std::u16string longest(127, u'x');
    const std::u16string tooLong(128, u'x');
    // Character codes count as the one character they become.
    const std::u16string coded = std::u16string(120, u'x') + u"%#65%#66%#67";
    // 127 characters are the most that fit; one more replaces the whole text by "error" instead of
    // cutting it. The coded text has 120 + 3 * 4 = 132 characters as written but 123 once decoded,
    // so it passes. A Define keeps its codes as written, which is why "A%#66" comes back
    // unchanged.
    const Case cases[] = {
        {"SelTxt", longest, longest, "", false},
        {"SelTxt", tooLong, u"error", "", true},
        {"SelTxt", coded, std::u16string(120, u'x') + u"ABC", "", false},
        {"Define", tooLong, u"", "error", true},
        {"Define", u"A%#66", u"", "A%#66", false},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        DBin* d = newDBin();
        d->setAttr("NumSel", "1");
        // One attribute is set per row, so the getter of the other one has to answer with an empty
        // text.
        d->setEntryAttr(c.attribute, c.value, 0);
        EXPECT_EQ(d->getSelTxt(0), c.selTxt) << c.attribute;
        EXPECT_EQ(d->getShownSelTxt(0), c.selTxt) << c.attribute;
        EXPECT_EQ(d->getDefine(0), c.define) << c.attribute;
        EXPECT_EQ(sentTexts(), c.reported ? std::vector<std::string>{"The text of the selection has to be shorter than "
                                                                     "128 characters"}
                                          : std::vector<std::string>{})
            << c.attribute;
    }
}

TEST_F(DBinTest, DefinesAreNumberedOrOneBitEachWithLAboveSixteenEntries) {
    struct Case {
        int32_t numSel;
        int count;
        std::string lines;
    };
    // Above sixteen entries the L stands on every line, not just on those beyond the sixteenth:
    // entry 0 reads 0x1L and entry 19 reads 0x80000L.
    std::string twenty;
    for (int i = 0; i < 20; ++i) {
        twenty += "#define FLAGS_E" + std::to_string(i) + "\t0x" + platform::formatC("%x", 1u << i) + "L\r\n";
    }
    // Exactly sixteen entries still do without the L; a blank takes its place, up to 0x8000 for
    // entry 15.
    std::string sixteen;
    for (int i = 0; i < 16; ++i) {
        sixteen += "#define FLAGS_E" + std::to_string(i) + "\t0x" + platform::formatC("%x", 1u << i) + " \r\n";
    }
    // A negative NumSel gives entry n the bit 1 << n in hexadecimal, a positive one gives it the
    // plain number n. The expected names also show that the ID is put in front in capitals.
    const Case cases[] = {
        {-4, 4,
         "#define FLAGS_E0\t0x1 \r\n#define FLAGS_E1\t0x2 \r\n#define FLAGS_E2\t0x4 \r\n#define FLAGS_E3\t0x8 \r\n"},
        {-20, 20, twenty},
        {-16, 16, sixteen},
        {5, 5,
         "#define FLAGS_E0\t0\r\n#define FLAGS_E1\t1\r\n#define FLAGS_E2\t2\r\n#define FLAGS_E3\t3\r\n"
         "#define FLAGS_E4\t4\r\n"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        binWith("Flags", c.numSel, numbered(c.count));
        std::string file;
        deviceList()->writeDefines(&file);
        EXPECT_EQ(file, c.lines) << c.numSel;
    }
    // Guards the expectation itself, since it is computed with the same formatting helper and not
    // written out: 1 << 19 has to read 0x80000.
    EXPECT_TRUE(twenty.find("\t0x80000L\r\n") != std::string::npos);
}

TEST_F(DBinTest, DefinesOfEveryTemplateFollowInChainOrderAndEmptyNamesAreLeftOut) {
    binWith("mode", 2, {u"A", u"B"});
    DBin* other = binWith("Other", 3, {u"X", u"", u"Z"});
    // Leaving out an empty name must not renumber the rest: Z is entry 2 and keeps the value 2
    // although entry 1 has no line.
    other->setEntryAttr("Define", u"", 1);
    std::string file;
    deviceList()->writeDefines(&file);
    EXPECT_EQ(file, "#define MODE_A\t0\r\n#define MODE_B\t1\r\n#define OTHER_X\t0\r\n#define OTHER_Z\t2\r\n");
    // Without a target string the call just has to return.
    deviceList()->writeDefines(nullptr);
}

TEST_F(DBinTest, ChecksReportMissingPartsAndDefinesWithSpecialCharacters) {
    struct Case {
        const char* name;
        std::u16string define;
        std::vector<std::string> messages;
    };
    // Letters, digits and the underscore pass. Letters outside ASCII count as special characters
    // too, and the message carries them as single Windows-1252 bytes, hence \xE4 and not a UTF-8
    // pair.
    const Case cases[] = {
        {"plain", u"Ab_9", {}},
        {"blank", u"A B", {"c|EBIN(B) : EB_ENTRY(A B) enthaelt Sonderzeichen"}},
        {"minus", u"A-B", {"c|EBIN(B) : EB_ENTRY(A-B) enthaelt Sonderzeichen"}},
        {"umlaut", u"\u00E4", {"c|EBIN(B) : EB_ENTRY(\xE4) enthaelt Sonderzeichen"}},
        {"micro", u"\u00B5s", {"c|EBIN(B) : EB_ENTRY(\xB5s) enthaelt Sonderzeichen"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        DBin* d = binWith("B", 1, {u"Text"});
        // Overwrites the Define that binWith took from the entry text, so that SelTxt stays filled
        // and the Define alone can cause a message.
        d->setEntryAttr("Define", c.define, 0);
        d->check();
        EXPECT_EQ(sentMessages(), c.messages) << c.name;
    }

    // The second half needs a fresh run as well, because the check below starts at the head of the
    // chain and would otherwise meet the template of the last row.
    const CaseRun caseRun(lineSink);
    errHandler().setSystemLanguage(1);
    // The missing description is a mere warning, marked "w:", so the warning level is set before
    // the check.
    errHandler().setWarningLevel(1);
    DBin* empty = newDBin();
    empty->setContext("c");
    // This template lacks nothing but its SelTxt, so it adds the third message; the first two come
    // from the template without ID and NumSel.
    DBin* untitled = binWith("U", 1, {u"X"});
    untitled->setEntryAttr("SelTxt", u"", 0);
    deviceList()->check();
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{"c|Missing Type ID", "c|Missing EB_ENTRYs in EBIN",
                                                        "c|w: Missing description in EB_ENTRY"}));
}

TEST_F(DBinTest, ShownWidthsFollowTheWidestTranslationAndLeaveTextKeysOut) {
    LanguageTexts& texts = *languageTexts();
    LanguageSettings& settings = *languageSettings();
    ASSERT_EQ(texts.importTextDefinitions(u"ID: GR, UK;\r\nAN: 0, \"Ein\", \"On\";\r\nAUS: 0, \"Aus\", "
                                          u"\"Switched off\";\r\n}",
                                          "M", ""),
              0);
    settings.setVisLanguages("GR+UK");
    settings.setCtrLanguages("GR");
    settings.setVisLanguage(1);

    DBin* d = binWith("S", 3, {u"AN", u"AUS", u"RTXT_missing"});
    // The widest translation decides: "Switched off" has 12 characters against 3 for "Ein" and
    // "Aus".
    EXPECT_EQ(d->computeShownSelWidth(), 12);
    EXPECT_EQ(d->shownWidth, 12);
    // The width covers the translations, but the text is still the written one, filled up with
    // nine blanks to 12.
    EXPECT_EQ(d->getShownSelTxt(1), u"AUS         ");
    // Measuring over several languages must not leave another language chosen than the one set
    // above.
    EXPECT_EQ(texts.getLanguage(), 1);
    // The controller languages are German only.
    EXPECT_EQ(d->computeCtrSelWidth(), 3);

    // A multiple selection is not measured by its widest text: E0 to E7 have two characters each,
    // but the width is 15.
    DBin* flags = binWith("F", -8, numbered(8));
    EXPECT_EQ(flags->computeShownSelWidth(), 15);
}

// A model whose texts know languages, none of them chosen for the visualisation yet, and one
// without any text store: the selections keep their texts as written, padded to the widest.
TEST_F(DBinTest, WithoutAVisualisationLanguageTheWrittenTextsAreShown) {
    DBin* bare = binWith("B", 2, {u"Aus", u"Ein"});
    ASSERT_EQ(bare->computeShownSelWidth(), 3);
    EXPECT_EQ(bare->getShownSelTxt(0), u"Aus");
    EXPECT_EQ(bare->getShownSelTxt(1), u"Ein");

    ASSERT_EQ(languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\nX: 0, \"x\", \"y\";\r\n}", "M", ""), 0);
    DBin* mode = binWith("M", 3, {u"Aus", u"Hand", u"Auto"});
    EXPECT_EQ(mode->computeShownSelWidth(), 4);
    EXPECT_EQ(mode->getShownSelTxt(0), u"Aus ");
    EXPECT_EQ(mode->getShownSelTxt(2), u"Auto");
}

TEST_F(DBinTest, ColumnsEndAtBackslashRAndBackslashN) {
    LanguageTexts& texts = *languageTexts();
    LanguageSettings& settings = *languageSettings();
    ASSERT_EQ(texts.importTextDefinitions(u"ID: GR;\r\nX: 0, \"x\";\r\n}", "M", ""), 0);
    settings.setVisLanguages("GR");
    settings.setCtrLanguages("GR");

    // The separators are a written backslash and a letter, not control characters. The first text
    // splits into "ab", "cde" and "f", the second into "abcd" and "xy", so the widest pieces are
    // 4, 3 and 1.
    DBin* d = binWith("C", 2, {u"ab\\rcde\\nf", u"abcd\\nxy"});
    d->computeShownColumns();
    // The shown columns stop at two and leave the "f" out; the controller columns below count it
    // as a third one of width 1.
    EXPECT_EQ(d->columnCount, 2);
    EXPECT_EQ(d->columnWidths[0], 4);
    EXPECT_EQ(d->columnWidths[1], 3);
    EXPECT_EQ(d->columnFlags[0], 1);
    EXPECT_EQ(d->columnLayoutWidth(), 9);

    // The fields are shared by both measurements, so they are cleared to make sure that the
    // results below stem from the second one.
    d->columnCount = 0;
    d->columnWidths.fill(0);
    d->columnFlags.fill(0);
    d->computeCtrColumns();
    EXPECT_EQ(d->columnCount, 3);
    EXPECT_EQ(d->columnWidths[2], 1);

    DBin* plain = binWith("P", 2, {u"abc", u"abcdef"});
    plain->computeShownColumns();
    // Without a separator the whole text is one column, as wide as the longest entry.
    EXPECT_EQ(plain->columnCount, 1);
    EXPECT_EQ(plain->columnWidths[0], 6);
}

TEST_F(DBinTest, SetLanguageTranslatesTheShownDescriptionsOfSingleSelections) {
    LanguageTexts& texts = *languageTexts();
    ASSERT_EQ(texts.importTextDefinitions(u"ID: GR, UK;\r\nD: 0, \"Beschreibung\", \"Description\";\r\n}", "M", ""), 0);
    DBin* single = binWith("S", 1, {u"X"});
    single->setEntryAttr("DescTxt", u"D", 0);
    // NumSel -1 makes this a multiple selection of one entry, which differs from the template
    // above in the sign alone.
    DBin* multi = binWith("M", -1, {u"X"});
    multi->setEntryAttr("DescTxt", u"D", 0);
    // Called on the head, the change reaches the later templates too. UK is the second language of
    // the ID line, hence 2.
    deviceList()->setLanguage(2);
    EXPECT_EQ(single->getShownDescTxt(0), u"Description");
    // The translation goes into the shown text; the written key stays, so that a later change of
    // language can look it up again.
    EXPECT_EQ(single->getDescTxt(0), u"D");
    EXPECT_EQ(multi->getShownDescTxt(0), u"D");
    EXPECT_EQ(single->copyDescTxt(0), u"Description");
    EXPECT_EQ(texts.getLanguage(), 2);
}

} // namespace
