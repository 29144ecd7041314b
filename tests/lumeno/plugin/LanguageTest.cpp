/*
 * Exercises the language side of the plug-in from code to text. Language codes become numbers, the
 * settings keep lists of those numbers, and the text store translates keys from stacked sections,
 * each filled by one import. The newest section stands in front, so the order of imports decides
 * which text answers. The expectations compare return values, lines sent to the recording sink and
 * the project's log file. Settings, text store and error handler are reached through global
 * accessors, so state builds up within a test.
 */
#include "fundel/Fundel.h"
#include "interfaces/PagoraHtml.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageList.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The model's embedded displays as the text store sees them.
struct DisplayFake : DisplayTextMetrics {
    // Both values start empty, which stands for a model that gives none. The store keeps the
    // address of the fake, so a test can change a value later and the next call works with it.
    std::optional<int16_t> length;
    std::optional<int16_t> width;
    std::optional<int16_t> textLength() const override { return length; }
    std::optional<int16_t> charWidth() const override { return width; }
};

// A run whose project folder "proj" and tool folder "ksml" lie side by side.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        errHandler().setSystemLanguage(1);
        errHandler().setLineSink(lineSink);
    }
    void TearDown() override {
        // The recorded lines are printed for a failed test alone, so passing runs stay quiet.
        if (HasFailure()) {
            lineSink->show();
        }
    }

    // Creates the folder and hands the path on, so that it can stand in a member initializer. The
    // folder then exists before the member that takes the path is built.
    static std::filesystem::path madeFolder(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        return folder;
    }

    LanguageSettings& settings() { return *languageSettings(); }
    LanguageTexts& texts() { return *languageTexts(); }
    std::vector<std::string> lines() const { return errHandler().getSentLines(); }

    // The store replaces the text in place, so this takes a copy and returns it. The result code
    // is dropped. Mark 0 leaves the entry in the list of unused texts; a test that needs the mark
    // calls translate itself.
    std::u16string translated(std::u16string text, int16_t mark = 0) {
        texts().translate(text, mark);
        return text;
    }

    // The order of these members matters. The folder paths are built from dir, so it has to be
    // declared first, and it is destroyed after the members that follow it.
    TempFolder dir;
    const std::filesystem::path toolFolder = madeFolder(dir / "ksml");
    TestProjectFolder project{madeFolder(dir / "proj")};
    PlugInRun run;
    std::shared_ptr<RecordingLineSink> lineSink = std::make_shared<RecordingLineSink>();
};

// --- Language numbers and codes -----------------------------------------------------------------

TEST_F(LanguageTest, CodesAndNumbers) {
    struct Case {
        const char* code;
        int16_t number;   // codeToNumber: the first two characters
        int16_t appended; // addLanguage: the whole code
    };
    // A trailing s asks for the short form, numbered 100 above the long one. "DEs" shows the
    // difference: codeToNumber reads "DE" and gives 1, while addLanguage reads the whole code and
    // gives 101. DE and GR share number 1, and EN shares number 2 with UK.
    const Case cases[] = {
        {"GR", 1, 1},   {"UK", 2, 2},   {"RO", 37, 37}, {"DE", 1, 1},     {"DEs", 1, 101},  {"ENs", 2, 102},
        {"ES", 6, 6},   {"PT", 10, 10}, {"FI", 11, 11}, {"DA", 12, 12},   {"TR", 15, 15},   {"EL", 16, 16},
        {"JA", 17, 17}, {"ZH", 18, 18}, {"CS", 20, 20}, {"JKs", 28, 128}, {"ROs", 37, 137}, {"SL", 21, 21},
    };
    for (const Case& c : cases) {
        // No code in the table has this number, so an output that was left untouched would show.
        int16_t number = -5;
        EXPECT_TRUE(LanguageList::codeToNumber(c.code, number)) << c.code;
        EXPECT_EQ(number, c.number) << c.code;
        LanguageList list;
        EXPECT_EQ(list.addLanguage(c.code), 0) << c.code;
        EXPECT_EQ(list.numberAt(0), c.appended) << c.code;
    }
    EXPECT_TRUE(lines().empty());

    const std::pair<int16_t, const char*> names[] = {{1, "GR"},  {37, "RO"},  {101, "GRs"}, {137, "ROs"},
                                                     {0, "???"}, {38, "???"}, {-1, "???"},  {100, "???"}};
    for (const auto& [number, code] : names) {
        EXPECT_EQ(LanguageList::codeOf(number), code) << number;
    }
    // Lower case and an unknown third character leave the code as it is. "ZHs" becomes "CNs": the
    // two letters are mapped and the s is kept.
    EXPECT_EQ(mapLanguageCode("de"), "de");
    EXPECT_EQ(mapLanguageCode("DEx"), "DEx");
    EXPECT_EQ(mapLanguageCode("ZHs"), "CNs");
}

TEST_F(LanguageTest, UnknownCodesAreReportedAndLogged) {
    // A refused code must leave the caller's number alone, so it starts with a value that would
    // reveal a write.
    int16_t number = 7;
    EXPECT_FALSE(LanguageList::codeToNumber("XYZ", number));
    EXPECT_EQ(number, 7);
    LanguageList list;
    EXPECT_EQ(list.addLanguage("QQs"), 1);
    EXPECT_EQ(list.count(), 0);
    // The two calls report differently. codeToNumber names the two characters it looked at, XY
    // from "XYZ", while addLanguage names the whole code, QQs.
    EXPECT_EQ(lines(), (std::vector<std::string>{"[COMMON]\t???\tSDL/\tUnknown language token XY\r\n",
                                                 "[COMMON]\t???\tSDL/\tUnknown language token QQs\r\n"}));
    const std::string log = dir.read("proj/Common.log");
    EXPECT_NE(log.find("Unbekannte Sprache: XY\r\n"), std::string::npos);
    EXPECT_NE(log.find("Unbekannte Sprache: QQs\r\n"), std::string::npos);
}

TEST_F(LanguageTest, ListCyclesAndRefusesTheFiftyFirstLanguage) {
    LanguageList list;
    list.addLanguage("GR");
    list.addLanguage("UK");
    list.addLanguage("FR");
    std::vector<int16_t> walked;
    for (int i = 0; i < 5; ++i) {
        walked.push_back(list.nextNumber());
    }
    // The walk wraps round to the first entry without an end mark, unlike the walk over the
    // controller languages. A caller has to stop by count.
    EXPECT_EQ(walked, (std::vector<int16_t>{1, 2, 3, 1, 2}));
    // After five steps the next number would be 3, so the 1 that follows proves the reset.
    list.rewind();
    EXPECT_EQ(list.nextNumber(), 1);

    // Two codes in turn fill all the places, which also shows that the list takes duplicates and
    // counts each of them.
    LanguageList full;
    for (std::size_t i = 0; i < LanguageList::capacity; ++i) {
        EXPECT_EQ(full.addLanguage(i % 2 ? "GR" : "UKs"), 0);
    }
    // The return value 1 and the unchanged count of 50 show that the extra language is dropped and
    // overwrites nothing.
    EXPECT_EQ(full.addLanguage("FR"), 1);
    EXPECT_EQ(full.count(), 50);
    EXPECT_EQ(lines(), std::vector<std::string>{"[COMMON]\t???\tSDL/\tZu viele Sprachen (hoechstens 50): FR\r\n"});
}

// --- Settings ---------------------------------------------------------------------------------

TEST_F(LanguageTest, ControllerLanguagesInAscendingNumberThenTheEndMark) {
    // The codes are given in descending order on purpose, since the walk goes by number. After 2
    // comes the end mark -10, and the call after that starts again at 1.
    settings().setCtrLanguages("UK+GR");
    std::vector<int16_t> walked;
    for (int i = 0; i < 5; ++i) {
        walked.push_back(settings().nextCtrLanguage());
    }
    EXPECT_EQ(walked, (std::vector<int16_t>{1, 2, -10, 1, 2}));
    EXPECT_EQ(settings().ctrLanguages().at(2), "UK");

    // Empty parts between plus signs are skipped, and the unknown XX is reported and left out
    // while the codes after it still count.
    settings().setCtrLanguages("++RO+XX+DEs+HE");
    // Language n sits at bit n - 1, 32 to a word. The second call adds to the first: bit 1 of word
    // 0 can only come from the earlier UK, so the word is 1 + 2 = 3. RO is number 37, bit 36,
    // which is bit 4 of word 1.
    EXPECT_EQ(settings().ctrLanguageMaskText(0), "3");
    EXPECT_EQ(settings().ctrLanguageMaskText(1), std::to_string((1u << 4) | (1u << 3)));
    // The map is keyed by number, so DEs takes the place of the GR stored under 1 before.
    EXPECT_EQ(settings().ctrLanguages().at(1), "DEs");
    // Index 5 answers for the visualisation languages, none of which is set here; SettingsListKeys
    // reads 7 from it once three are. Index 6 lies past the end and gives an empty text, not "0".
    EXPECT_EQ(settings().ctrLanguageMaskText(5), "0");
    EXPECT_EQ(settings().ctrLanguageMaskText(6), "");
    EXPECT_EQ(lines(), std::vector<std::string>{"[COMMON]\t???\tSDL/\tUnknown language token XX\r\n"});
}

TEST_F(LanguageTest, NoControllerLanguageIsLogged) {
    // With an empty list the very first call returns the end mark, and it writes the hint to the
    // log as well.
    EXPECT_EQ(settings().nextCtrLanguage(), -10);
    EXPECT_NE(dir.read("proj/Common.log")
                  .find("In der Konfiguration ist keine Sprachnummer angegeben!\r\nBitte verwenden Sie CTRLANGUAGES "
                        "<nummer>\r\n"),
              std::string::npos);
}

TEST_F(LanguageTest, SettingsListKeys) {
    EXPECT_EQ(settings().getVisLanguage(), 2);
    // The first code in the list becomes the current language, so FR gives 3 although GR and UK
    // have lower numbers.
    EXPECT_TRUE(settings().applySetting("LV", "FR+GR+UK"));
    EXPECT_EQ(settings().getVisLanguage(), 3);
    EXPECT_TRUE(settings().isVisLanguage(1));
    EXPECT_FALSE(settings().isVisLanguage(4));
    EXPECT_FALSE(settings().isVisLanguage(0));
    // The three languages 1, 2 and 3 set bits 0, 1 and 2: 1 + 2 + 4 = 7.
    EXPECT_EQ(settings().ctrLanguageMaskText(5), "7");
    EXPECT_EQ(settings().visLanguageCount(), 3);

    // SL names the standard language by its internal code and fixes the visualisation language.
    EXPECT_TRUE(settings().applySetting("SL", "DE"));
    EXPECT_EQ(settings().getStdLanguage(), -1);
    EXPECT_FALSE(settings().isLanguageFixed());
    // The s is dropped here: UKs gives the long number 2. The same step moves the visualisation
    // language from 3 to 2 and locks it, which is why the later LV with GR changes nothing.
    EXPECT_TRUE(settings().applySetting("SL", "UKs"));
    EXPECT_EQ(settings().getStdLanguage(), 2);
    EXPECT_EQ(settings().getVisLanguage(), 2);
    EXPECT_TRUE(settings().isLanguageFixed());
    settings().applySetting("LV", "GR");
    EXPECT_EQ(settings().getVisLanguage(), 2);

    // The two keys treat numbers differently: 5 for HT reads back as 1, while 3 for SM reads back
    // as 3.
    settings().applySetting("HT", "5");
    settings().applySetting("SM", "3");
    EXPECT_EQ(settings().getHT(), 1);
    EXPECT_EQ(settings().getSM(), 3);
    settings().applySetting("HT", "0");
    EXPECT_EQ(settings().getHT(), 0);
    // A key that the settings do not know gives false, so the caller can tell it from one that was
    // handled.
    EXPECT_FALSE(settings().applySetting("LL", "GR"));
}

TEST_F(LanguageTest, VisualisationLanguageReachesTablesAndNeighbours) {
    // In the table a line with a colon opens a key, and the lines below it are its texts for
    // languages 1, 2 and 3.
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":OK\r\nJa\r\nYes\r\nOui\r\n", true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    CLang menu;
    CLang mail;
    setHostMenuTexts(&menu);
    setHostMailTexts(&mail);
    // Declaring the host is enough for the calls to reach it; nothing registers it here. It has to
    // stay alive while the language changes.
    struct NeighbourHost : TestHost {
        void setSimulationDocumentationLanguage(int16_t n) override { simulation.push_back(n); }
        std::vector<int16_t> simulation;
    } host;
    const std::vector<int16_t>& simulation = host.simulation;
    // The display library's messages follow the visualisation language; its documentation keeps the
    // documentation language (German dates "03.05.2024").
    const auto libraryMessage = [] {
        char text[32] = "";
        html_getMessText(6, text, sizeof text);
        return std::string(text);
    };
    // A German date has ten characters with a point at index 2. The check looks at the form alone,
    // so it holds on whatever day the test runs.
    const auto germanDocumentationDate = [] {
        std::string date;
        html_getDateText(date);
        return date.size() == 10 && date[2] == '.';
    };

    // One call has to reach every receiver below. The s of FRs is dropped, so they are told 3.
    settings().setVisLanguageByCode("FRs");
    EXPECT_EQ(settings().getVisLanguage(), 3);
    EXPECT_EQ(texts().getLanguage(), 3);
    EXPECT_EQ(dlgTexts().getText("OK"), u"Oui");
    // CLang counts its languages from 0, so number 3 reads back as 2 for menu and mail. The text
    // store and the simulation keep the number itself.
    EXPECT_EQ(menu.getLanguage(), 2);
    EXPECT_EQ(mail.getLanguage(), 2);
    EXPECT_EQ(simulation, std::vector<int16_t>{3});
    // For French the library's message comes in English. The change to language 1 further down
    // proves that the library really follows.
    EXPECT_EQ(libraryMessage(), "Error");
    EXPECT_TRUE(germanDocumentationDate());

    settings().setVisLanguage(1);
    EXPECT_EQ(texts().getLanguage(), 1);
    EXPECT_EQ(libraryMessage(), "Fehler");
    EXPECT_TRUE(germanDocumentationDate());
}

// --- The text store ---------------------------------------------------------------------------

TEST_F(LanguageTest, LookupPrefersTheWantedFormThenTheOtherThenTheStandardLanguage) {
    // The ID line gives the columns: here 1, 2, 101 and 102. A record is a key, a length limit and
    // one text for each column; with limit 0 nothing is cut. The division sign and an empty string
    // both stand for no translation, and the records mix them so that both are met.
    ASSERT_EQ(texts().importTextDefinitions(u"ID: GR, UK, GRs, UKs;\r\n"
                                            u"Pumpe: 0, \"Pumpe\", \"Pump\", \"Pu\", \"P\";\r\n"
                                            u"Nur lang: 0, \"Nur lang\", \"Long only\", \"\", \"\";\r\n"
                                            u"Nur kurz: 0, \"\u00F7\", \"\u00F7\", \"NK\", \"SO\";\r\n"
                                            u"Deutsch: 0, \"Deutsch\", \"\u00F7\", \"De\", \"\";\r\n"
                                            u"Leer: 0, \"\", \"\", \"\", \"\";\r\n}",
                                            "Modul", "modul.xml"),
              0);
    struct Case {
        int16_t language;
        int16_t standard;
        const char16_t* key;
        const char16_t* text;
    };
    // Take language 2 with standard 1 and the key Deutsch. UK holds the division sign and UKs is
    // empty, so the standard language is asked. Its long text equals the key and counts as none,
    // which leaves the short form "De". When nothing is found, the key itself comes back.
    const Case cases[] = {
        {2, -1, u"Pumpe", u"Pump"},
        {102, -1, u"Pumpe", u"P"},
        {101, -1, u"Pumpe", u"Pu"},
        // A translation that equals the text counts as none: the other form is taken.
        {1, -1, u"Pumpe", u"Pu"},
        {102, -1, u"Nur lang", u"Long only"},
        {2, -1, u"Nur kurz", u"SO"},
        // Neither form: the standard language's forms, with the same rules.
        {2, -1, u"Deutsch", u"Deutsch"},
        {2, 1, u"Deutsch", u"De"},
        {3, -1, u"Pumpe", u"Pumpe"},
        {3, 2, u"Pumpe", u"Pump"},
        {103, 2, u"Pumpe", u"P"},
        {3, 102, u"Pumpe", u"Pumpe"}, // the newest section has fewer than 102 languages
        {3, 5, u"Pumpe", u"Pumpe"},
        {2, -1, u"Leer", u"Leer"},
        {2, -1, u"fehlt", u"fehlt"},
        {2, -1, u"", u""},
    };
    for (const Case& c : cases) {
        // Both values are set for each case, since they are global and would otherwise carry over
        // from the case before.
        texts().setLanguage(c.language);
        settings().setStdLanguage(c.standard);
        EXPECT_EQ(translated(c.key), c.text) << "language " << c.language << " standard " << c.standard;
    }
}

TEST_F(LanguageTest, EmbeddedDisplayWithShortTextsSelectsTheShortForm) {
    // Colons separate the columns as well as commas, and records need no line breaks. There is no
    // UKs column, which the first lookup depends on.
    texts().importTextDefinitions(u"ID:GR:UK:GRs;A: 0, \"Anlage\", \"Plant\", \"Anl\";B: 0, \"Behaelter\";}", "", "");
    DisplayFake display;
    display.length = 1;
    texts().setDisplayMetrics(&display);
    // A text length of 1 turns the wanted 2 into 102. The store has no 102, so A falls back to the
    // long form "Plant". For language 1 the short column exists and "Anl" is found.
    texts().setLanguage(2);
    EXPECT_EQ(texts().getLanguage(), 102);
    EXPECT_EQ(translated(u"A"), u"Plant");
    texts().setLanguage(1);
    EXPECT_EQ(texts().getLanguage(), 101);
    EXPECT_EQ(translated(u"A"), u"Anl");

    // The length works in both directions: 0 takes 101 back to 1, while an empty value leaves the
    // number as it was asked for.
    display.length = 0;
    texts().setLanguage(101);
    EXPECT_EQ(texts().getLanguage(), 1);
    display.length = std::nullopt;
    texts().setLanguage(101);
    EXPECT_EQ(texts().getLanguage(), 101);
    // The import was given an empty name, and the section carries this substitute instead.
    EXPECT_EQ(texts().head()->name(), "Modul?");
}

TEST_F(LanguageTest, NarrowTextsAreTranslatedThroughTheirBytes) {
    texts().importTextDefinitions(u"ID: GR, UK;\r\nT\u00FCr: 0, \"T\u00FCr\", \"Door\";\r\n}", "M", "");
    texts().setLanguage(2);
    // The key is stored as UTF-16, so the byte FC has to become U+00FC before the lookup can
    // match. The literal's hex escape ends before the r, which is not a hex digit.
    std::string text = "T\xFCr";
    EXPECT_EQ(texts().translate(text), -1);
    EXPECT_EQ(text, "Door");
}

TEST_F(LanguageTest, LanguageFileFieldsAndLines) {
    // The lines mix the forms a file may have: tabs or commas, two tabs that count as one
    // separator, a missing translation, one text too many, blank lines, a bare line feed and a
    // last line without a break. The byte F7 is the division sign for no translation.
    dir.write("ksml/sprachen.txt", "ID\tDE,EN\r\n"
                                   "Pumpe\t\tPumpe\tPump\r\n"
                                   "Ventil,Ventil\r\n"
                                   "Motor\tMotor\tEngine\tMoteur\r\n"
                                   "\r\n\r\n"
                                   "Kessel\t\xF7\tBoiler\n"
                                   "Letzte\tLetzte\tLast");
    EXPECT_EQ(texts().importLanguageFile("sprachen.txt"), 0);
    // An import does not choose a language. The store stays at 0 until someone calls setLanguage.
    EXPECT_EQ(texts().getLanguage(), 0);
    EXPECT_NE(dir.read("proj/Common.log").find("das Languagefile sprachen.txt wurde importiert\r\n"),
              std::string::npos);
    const LanguageTexts::Section* section = texts().head();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->name(), "sprachen.txt");
    EXPECT_EQ(section->origin(), "");
    // Blank lines leave no entry, so five keys remain.
    EXPECT_EQ(section->texts().size(), 5u);
    EXPECT_EQ(section->texts().count(u"Letzte"), 1u);
    // Motor has three texts for two columns. The surplus one is stored under language 1, and that
    // is why the lookup below finds "Moteur" there.
    EXPECT_EQ(section->texts().at(u"Motor").translations.back().language, 1);
    // The count comes from the ID line, not from the longest record.
    EXPECT_EQ(texts().getLanguageCount(), 2);

    struct Case {
        int16_t language;
        const char16_t* key;
        const char16_t* text;
    };
    const Case cases[] = {
        {2, u"Pumpe", u"Pump"},
        {1, u"Pumpe", u"Pumpe"},
        {2, u"Ventil", u"Ventil"},
        {1, u"Motor", u"Moteur"},
        {2, u"Motor", u"Engine"},
        {1, u"Kessel", u"Kessel"},
        {2, u"Kessel", u"Boiler"},
        // The file ends on this line without a line break; it counts all the same.
        {2, u"Letzte", u"Last"},
    };
    for (const Case& c : cases) {
        texts().setLanguage(c.language);
        EXPECT_EQ(translated(c.key), c.text) << platform::utf16ToUtf8(c.key) << " in " << c.language;
    }
}

TEST_F(LanguageTest, RefusedLanguageFileLeavesAnEmptySectionThatEndsEveryLookup) {
    dir.write("ksml/gut.txt", "ID,GR,UK\nHallo,Hallo,Hello\n");
    // The first line lacks the leading ID, so the file is refused although the rest is well
    // formed.
    dir.write("ksml/schlecht.txt", "GR,UK\nTschuess,Tschuess,Bye\n");
    EXPECT_EQ(texts().importLanguageFile("gut.txt"), 0);
    EXPECT_EQ(texts().importLanguageFile("schlecht.txt"), 1);
    EXPECT_EQ(FDgetLastLogFileMess(), "im Languagefile schlecht.txt fehlt die Sprachauswahlzeile (ID GR UK ...)\r\n");
    // A file that does not exist gives the same result and the same message as one without its
    // language line. Neither tells the two apart.
    EXPECT_EQ(texts().importLanguageFile("fehlt.txt"), 1);
    EXPECT_EQ(FDgetLastLogFileMess(), "im Languagefile fehlt.txt fehlt die Sprachauswahlzeile (ID GR UK ...)\r\n");

    ASSERT_NE(texts().head(), nullptr);
    EXPECT_EQ(texts().head()->name(), "fehlt.txt");
    EXPECT_TRUE(texts().head()->texts().empty());
    // No language line was read, so the section has no list of languages. Code that walks the
    // sections has to expect the null pointer.
    EXPECT_EQ(texts().head()->languages(), nullptr);
    texts().setLanguage(2);
    // gut.txt still holds "Hello", but the lookup meets the empty section in front and gives the
    // key back.
    EXPECT_EQ(translated(u"Hallo"), u"Hallo");
    EXPECT_EQ(texts().contains(u"Hallo"), 0xFFFF);
    EXPECT_EQ(texts().contains(u""), 0xFFFF);

    // A newer section with texts answers again, and a key that an older section behind the empty
    // one holds is still a duplicate.
    texts().importTextDefinitions(u"ID: GR, UK;\r\nHallo: 0, \"Hallo\", \"Hi\";\r\n}", "M", "");
    EXPECT_EQ(translated(u"Hallo"), u"Hi");
    // 1 stands for found and 0xFFFF for not found. The search for Tschuess ends without a hit
    // because its file was refused as a whole.
    EXPECT_EQ(texts().contains(u"Hallo"), 1);
    EXPECT_EQ(texts().contains(u"Tschuess"), 0xFFFF);
    EXPECT_EQ(lines(), std::vector<std::string>{"[COMMON]\t???\tSDL/\tMultiple define Hallo\r\n"});
}

TEST_F(LanguageTest, ContainsOnAStoreWithoutTexts) {
    // A store without a single section answers 0, while a failed import is enough to turn the
    // answer into 0xFFFF. A caller that tests for not found has to know both values.
    EXPECT_EQ(texts().contains(u"x"), 0);
    texts().importLanguageFile("fehlt.txt");
    EXPECT_EQ(texts().contains(u"x"), 0xFFFF);
}

TEST_F(LanguageTest, LanguageFileWithOnlyItsLanguageLine) {
    // The import reports failure because no text follows, yet the two languages of the line have
    // already been taken over.
    dir.write("ksml/leer.txt", "ID\tGR\tUK");
    EXPECT_EQ(texts().importLanguageFile("leer.txt"), 1);
    EXPECT_EQ(texts().getLanguageCount(), 2);
}

TEST_F(LanguageTest, LoadingStopsAtTheFirstFileThatCannotBeRead) {
    dir.write("ksml/a.txt", "ID,GR,UK\nA,A,a\n");
    dir.write("ksml/c.txt", "ID,GR,UK\nC,C,c\n");
    settings().addLanguageFile("a.txt");
    settings().addLanguageFile("b.txt");
    settings().addLanguageFile("c.txt");
    // The files are loaded in the order they were added. b.txt does not exist, so c.txt is not
    // tried, while the sections of a.txt and b.txt stay in the store.
    loadLanguageFiles();
    EXPECT_EQ(texts().getLanguage(), 2);
    EXPECT_NE(texts().findSection("a.txt"), nullptr);
    EXPECT_NE(texts().findSection("b.txt"), nullptr);
    EXPECT_EQ(texts().findSection("c.txt"), nullptr);
    // The empty section of the missing file stands in front of a.txt.
    EXPECT_EQ(translated(u"A"), u"A");
}

TEST_F(LanguageTest, DuplicateKeysAreReportedAndTheLaterEntryWins) {
    // A is repeated once inside M1 and once more by M2, yet a single line is sent.
    texts().importTextDefinitions(u"ID: GR, UK;\r\nA: 0, \"A1\", \"a1\";\r\nA: 0, \"A2\", \"a2\";\r\n}", "M1", "");
    texts().importTextDefinitions(u"ID: GR, UK;\r\nA: 0, \"A3\", \"a3\";\r\n}", "M2", "");
    EXPECT_EQ(lines(), std::vector<std::string>{"[COMMON]\t???\tSDL/\tMultiple define A\r\n"});
    // Inside a section the later record replaces the earlier one, so A2 remains. Across sections
    // both records are kept, and the newer section answers first, which gives a3 below.
    EXPECT_EQ(texts().findSection("M1")->texts().at(u"A").translations[0].text, u"A2");
    texts().setLanguage(2);
    EXPECT_EQ(translated(u"A"), u"a3");
}

TEST_F(LanguageTest, TooLongTranslationsAreReportedAndCut) {
    DisplayFake display;
    // Limits with a p are measured with this width: 30p at 6 for each character leaves room for
    // five letters. "abcde" fits with 30, "abcdef" needs 36. Limits without a p count characters.
    display.width = 6;
    texts().setDisplayMetrics(&display);
    // The context becomes part of each message, as "SDL/TEXTDEF/Temperatur (UK)/". It has to be
    // popped again, or later messages would carry it too.
    errHandler().pushContext("TEXTDEF");
    texts().importTextDefinitions(u"ID: GR, UK, JK;\r\n"
                                  u"Drehzahl: 5, \"Drehzahl\", \"Speed\";\r\n"
                                  u"Temperatur: 4, \"Temp\", \"Temperature\";\r\n"
                                  u"Zeilen: 4, \"ab\\ncd\", \"abcd\\nefghi\";\r\n"
                                  u"Steuer: 3, \"a\\bbcd\", \"\\s1abcde\";\r\n"
                                  u"Pixel: 30p, \"abcde\", \"abcdef\", \"\u30A2\u30A2\u30A2\u30A2\u30A2\u30A2\";\r\n"
                                  u"Kana: 30p, \"\u30A2\u30A2\", \"\u30A2\";\r\n"
                                  u"Gleich: 3, \"Gleich\";\r\n}",
                                  "M", "");
    errHandler().popContext();
    // Each line of a text is measured by itself: "ab\ncd" fits a limit of 4, while "efghi" in the
    // second line breaks it. A character that the message cannot hold is shown as a question mark.
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"[COMMON]\t???\tSDL/TEXTDEF/Temperatur (UK)/\tText Temperature too long\r\n",
                                        "[COMMON]\t???\tSDL/TEXTDEF/Zeilen (UK)/\tText abcd\\nefghi too long\r\n",
                                        "[COMMON]\t???\tSDL/TEXTDEF/Steuer (UK)/\tText \\s1abcde too long\r\n",
                                        "[COMMON]\t???\tSDL/TEXTDEF/Pixel (UK)/\tText abcdef too long\r\n",
                                        "[COMMON]\t???\tSDL/TEXTDEF/Pixel (JK)/\tText ?????? too long\r\n",
                                        "[COMMON]\t???\tSDL/TEXTDEF/Kana (GR)/\tText ?? too long\r\n"}));
    const auto& entries = texts().head()->texts();
    // The index is the column of the ID line: 0 for GR, 1 for UK and 2 for JK.
    const auto text = [&](const char16_t* key, std::size_t i) { return entries.at(key).translations.at(i).text; };
    // A translation that is the text itself is cut without a message.
    EXPECT_EQ(text(u"Drehzahl", 0), u"Drehz");
    EXPECT_EQ(text(u"Drehzahl", 1), u"Speed");
    EXPECT_EQ(text(u"Temperatur", 1), u"Temp");
    EXPECT_EQ(text(u"Zeilen", 0), u"ab\\ncd");
    // The text is shortened to its first four characters, which drops the whole second line. In
    // the same way a limit of 3 leaves just "\s1" of the Steuer text.
    EXPECT_EQ(text(u"Zeilen", 1), u"abcd");
    EXPECT_EQ(text(u"Steuer", 0), u"a\\bbcd");
    EXPECT_EQ(text(u"Steuer", 1), u"\\s1");
    EXPECT_EQ(text(u"Pixel", 0), u"abcde");
    // Texts over a limit with a p are reported but kept whole, unlike those over a plain character
    // limit.
    EXPECT_EQ(text(u"Pixel", 1), u"abcdef");
    EXPECT_EQ(text(u"Pixel", 2), u"\u30A2\u30A2\u30A2\u30A2\u30A2\u30A2");
    EXPECT_EQ(text(u"Kana", 0), u"\u30A2\u30A2");
    EXPECT_EQ(text(u"Kana", 1), u"\u30A2");
    EXPECT_EQ(text(u"Gleich", 0), u"Gle");
}

TEST_F(LanguageTest, TextDefinitionBlocksThatEndEarlyOrBreakOff) {
    // 1 means that no record was gained: first because the ID line has no semicolon, then because
    // the block closes straight after it. One usable record is enough for 0, even between broken
    // ones.
    EXPECT_EQ(texts().importTextDefinitions(u"ID: GR, UK", "A", ""), 1);
    EXPECT_EQ(texts().importTextDefinitions(u"ID: GR, UK;\r\n}", "B", ""), 1);
    EXPECT_EQ(texts().importTextDefinitions(u"ID: GR, UK;\r\nKaputt \"x\";\r\nGut: 0, \"G\", \"g\";\r\n"
                                            u"Offen: 0, \"o\r\n}",
                                            "C", ""),
              0);
    // Kaputt has no colon after its key, and the quote of Offen is not closed. Both are reported
    // and left out; reading goes on after the first, so Gut is stored.
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"[COMMON]\t???\tSDL/\tTEXTDEF C: record \"Kaputt \"x\"\" is not complete\r\n",
                                        "[COMMON]\t???\tSDL/\tTEXTDEF C: record \"Offen\" is not complete\r\n"}));
    EXPECT_EQ(texts().head()->texts().size(), 1u);
    texts().setLanguage(2);
    EXPECT_EQ(translated(u"Gut"), u"g");
}

TEST_F(LanguageTest, ModelExportWritesTheRecordsBack) {
    texts().importTextDefinitions(u"ID: GR, UK;\r\nB: 0, \"Be\", \"Bu\";\r\nA: 10, \"Ae\";\r\n}", "M1", "");
    texts().importTextDefinitions(u"ID: UK;\r\nC: 0, \"Cu\";\r\n}", "M2", "");
    // The flags start at zero and are indexed by language number. Marking covers all sections, so
    // GR from M1 is set although the newest section has UK alone.
    LanguageFlags flags{};
    texts().markLanguages(flags);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 1);
    EXPECT_EQ(flags[3], 0);
    std::u16string out;
    texts().writeTextDefinitions(flags, out);
    // The newer section is written first, and the keys inside a section come in sorted order, A
    // before B. A language without a text gets a single space so that the columns stay in place.
    // The limit 10 of A is written as 0.
    EXPECT_EQ(out, u"C: 0, \" \", \"Cu\";\r\nA: 0, \"Ae\", \" \";\r\nB: 0, \"Be\", \"Bu\";\r\n");
    // Both counts look at the newest section, which has one language, not at the two that the
    // export covers.
    EXPECT_EQ(texts().getLanguageCount(), 1);
    EXPECT_EQ(texts().headLanguageCount(), 1);
}

TEST_F(LanguageTest, KeysWithXtxtAreListed) {
    texts().importTextDefinitions(u"ID: GR;\r\nXTXT_1: 0, \"a\";\r\nB: 0, \"b\";\r\nC_XTXT: 0, \"c\";\r\n}", "M", "");
    texts().rewindList();
    // XTXT may stand anywhere in the key, and B is passed over. An empty string marks the end, and
    // the walk has to be rewound before it is used again.
    EXPECT_EQ(texts().nextListEntry(), u"XTXT_1");
    EXPECT_EQ(texts().nextListEntry(), u"C_XTXT");
    EXPECT_EQ(texts().nextListEntry(), u"");
    texts().rewindList();
    EXPECT_EQ(texts().nextListEntry(), u"XTXT_1");
}

TEST_F(LanguageTest, SectionKeysInOrderThenTheEnd) {
    texts().importTextDefinitions(u"ID: GR;\r\nb: 0, \"b\";\r\na: 0, \"a\";\r\n}", "M", "");
    // nextKey moves a position kept in the section, so it cannot be called on the const section
    // that the store hands out.
    auto* section = const_cast<LanguageTexts::Section*>(texts().findSection("M"));
    std::u16string key;
    // The result tells whether the end was reached, so false means that a key was delivered. After
    // the true at the end the walk starts again with the first key.
    EXPECT_FALSE(section->nextKey(key));
    EXPECT_EQ(key, u"a");
    EXPECT_FALSE(section->nextKey(key));
    EXPECT_EQ(key, u"b");
    EXPECT_TRUE(section->nextKey(key));
    EXPECT_FALSE(section->nextKey(key));
    EXPECT_EQ(key, u"a");
}

TEST_F(LanguageTest, VisualisationLanguageCodesOfTheNewestSection) {
    // The old content must go even when there is no section to read codes from.
    std::string codes = "alt";
    EXPECT_EQ(settings().getVisLanguageCodes(codes), 1);
    EXPECT_EQ(codes, "");
    texts().importTextDefinitions(u"ID: UK, GR, FR, GRs;\r\nA: 0, \"a\";\r\n}", "M", "");
    settings().setVisLanguages("GR+UK");
    settings().setVisLanguage(2);
    // A code has to be in the section and in the setting. FR and GRs are missing from the setting
    // and are left out. The result 2 fits UK, the second of the listed codes; with the current
    // language FR, which is not listed, it is 0.
    EXPECT_EQ(settings().getVisLanguageCodes(codes), 2);
    EXPECT_EQ(codes, "GR,UK,");
    settings().setVisLanguage(3);
    EXPECT_EQ(settings().getVisLanguageCodes(codes), 0);
}

TEST_F(LanguageTest, UnusedListNamesTheTextsNoLookupMarked) {
    texts().importTextDefinitions(u"ID: GR, UK;\r\nAlt: 0, \"Alt\", \"Old\";\r\nLeer: 0;\r\n}", "M1", "erste.xml");
    // This adds an empty section between the two filled ones. The list has to pass it without a
    // heading, and the sections behind it must still be reached.
    texts().importLanguageFile("fehlt.txt");
    texts().importTextDefinitions(u"ID: GR, UK;\r\nNeu: 0, \"Neu\", \"New\";\r\nZwei: 0, \"Z\u00E4\", \"Two\";\r\n}",
                                  "M2", "zweite.xml");
    texts().setLanguage(2);
    // translate overwrites its argument, so the key is set anew before the second call. Mark 1
    // takes Zwei off the list, while mark 0 translates Alt and leaves it there.
    std::u16string used = u"Zwei";
    texts().translate(used, 1);
    used = u"Alt";
    texts().translate(used, 0);

    ASSERT_TRUE(texts().writeUnusedList([](std::u16string& out) { out += u"bmp\\pumpe.bmp\r\n"; }));
    const std::string bytes = dir.read("proj/unused.txt");
    // The oldest section comes first, each under its origin. The text beside a key is the one of
    // the first column although language 2 is set, and Leer, which has no text, stands alone. The
    // callback adds just the bitmap lines; the heading is written for it.
    EXPECT_EQ(bytes, platform::encodeUtf16Le(u"\r\nerste.xml\r\nAlt\tAlt\r\nLeer\r\n"
                                             u"\r\nzweite.xml\r\nNeu\tNeu\r\n"
                                             u"\r\nUnused Bitmaps:\r\nbmp\\pumpe.bmp\r\n",
                                             true));
    // The list starts with the byte order mark of little-endian UTF-16, which tells an editor how
    // to read it.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
}

} // namespace
