/*
 * Checks how CLang reads a text table and answers a key with the line of the chosen language. The
 * fixture writes a table into a temporary folder, builds a CLang from it and points the class's
 * two static hooks, the source of the standard language and the message box, at functions that
 * work on variables of this file. A test steers the fallback through one variable and reads the
 * shown messages from the other. The last test works without the fixture and reads the tables in
 * VORLANE_DATA_DIR.
 */
#include "interfaces/CLang.h"
#include "platform/Codec.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// The hooks are plain functions without a context argument, so what they return and record is kept
// outside the fixture and has to be reset before each test.
int standardLanguage = -1;
int currentStandardLanguage() {
    return standardLanguage;
}

std::vector<std::u16string> shown;
void recordMessage(std::u16string_view text) {
    shown.emplace_back(text);
}

class CLangTest : public ::testing::Test {
protected:
    void SetUp() override {
        standardLanguage = -1;
        shown.clear();
        CLang::setStandardLanguageSource(&currentStandardLanguage);
        CLang::setMessageBox(&recordMessage);
    }
    // The hooks belong to the class and outlive the fixture, so they are taken out again for tests
    // that run later in the same process.
    void TearDown() override {
        CLang::setStandardLanguageSource(nullptr);
        CLang::setMessageBox(nullptr);
    }

    // A table file as the shipped ones are written: UTF-16 little-endian with a byte-order mark.
    CLang table(const std::u16string& text, const std::string& name = "DlgTexte.txt") {
        // The file has to be on disk before the constructor runs, since the tests look at keys and
        // problems straight after it.
        dir.write(name, platform::encodeUtf16Le(text, true));
        return CLang(name, dir.path());
    }

    TempFolder dir;
};

TEST_F(CLangTest, EachLineAfterAKeyIsOneLanguage) {
    CLang t = table(u":Datei\r\nDatei\r\nFile\r\n:Neu\r\nNeu\r\nNew\r\n");
    struct Case {
        int language;
        const char* key;
        std::u16string text;
    };
    // Languages count from 1, and 0 or a negative number is answered like 1. Keys are compared
    // with their letter case, so "datei" finds nothing, and neither an unknown nor an empty key
    // brings up a message.
    const Case cases[] = {
        {1, "Datei", u"Datei"}, {2, "Datei", u"File"}, {1, "Neu", u"Neu"},    {2, "Neu", u"New"},
        {0, "Datei", u"Datei"}, {-5, "Neu", u"Neu"},   {3, "Datei", u"File"}, // standard language -1 means 2
        {1, "datei", u""},      {1, "", u""},          {1, "Fehlt", u""},
    };
    for (const Case& c : cases) {
        t.setLanguage(c.language);
        EXPECT_EQ(t.getText(c.key), c.text) << c.key << " in " << c.language;
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(CLangTest, NoTextFallsBackToTheStandardLanguage) {
    // The second language is an empty line for Leer, a lone blank for Blank, a division sign for
    // Div and no line at all for Nur. Beide has two empty lines, so there is nothing to fall back
    // to.
    CLang t = table(u":Leer\r\nLeer\r\n\r\n:Blank\r\nBlank\r\n \r\n:Div\r\nDiv\r\n\u00F7\r\n:Nur\r\nNur\r\n"
                    u":Beide\r\n\r\n\r\n");
    struct Case {
        int standard;
        const char* key;
        std::u16string text;
    };
    // Standard languages 1 and 101 both lead from the division sign to the first line, while with
    // -1 the sign itself is the answer.
    const Case cases[] = {
        {1, "Leer", u"Leer"},   {1, "Blank", u"Blank"}, {1, "Div", u"Div"}, {1, "Nur", u"Nur"}, {101, "Div", u"Div"},
        {-1, "Div", u"\u00F7"}, {0, "Blank", u"Blank"}, {5, "Blank", u""}, // the blank itself was cut as a trailing one
        {1, "Beide", u""},
    };
    t.setLanguage(2);
    for (const Case& c : cases) {
        standardLanguage = c.standard;
        EXPECT_EQ(t.getText(c.key), c.text) << c.key << " with standard language " << c.standard;
    }
}

TEST_F(CLangTest, BlanksAroundKeysAndTexts) {
    // Blanks before the colon and at the end of a line are cut, but those after the colon belong
    // to the key and those before a text belong to the text: " B" is found and "B" is not. The
    // second "Key A" neither replaces the first nor counts as a key, which leaves three. The line
    // before the first key stays in the list of texts, though no key leads to it.
    CLang t = table(u"vor dem ersten\r\n   :Key A  \r\n  eingerückt   \r\n:Key A\r\nzweiter\r\n: B\r\nb\r\n:Letzter");
    t.setLanguage(1);
    EXPECT_EQ(t.getText("Key A"), u"  eingerückt");
    EXPECT_EQ(t.getText(" B"), u"b");
    EXPECT_EQ(t.getText("B"), u"");
    EXPECT_EQ(t.getText("Letzter"), u"");
    ASSERT_EQ(t.keys().size(), 3u);
    EXPECT_EQ(t.texts().front(), u"vor dem ersten");
}

TEST_F(CLangTest, KeysAreTheCodePagesLetters) {
    // The table mixes bare line feeds with carriage return pairs and ends without a line break,
    // and each line must still count as one language.
    CLang t = table(u":\u00D6ffnen\n\u00D6ffnen\nOpen\n:R\u00FCcksetzen\r\nR\u00FCcksetzen\r\nReset");
    t.setLanguage(2);
    // The key is asked for in Windows-1252, where 0xD6 is the capital O with two dots. The literal
    // is split because the following f would otherwise be read as a further hexadecimal digit.
    EXPECT_EQ(t.getText("\xD6"
                        "ffnen"),
              u"Open");
    EXPECT_EQ(t.getText("R\xFC"
                        "cksetzen"),
              u"Reset");
}

TEST_F(CLangTest, LongLinesStayWhole) {
    // If the 700 characters were cut into pieces, a piece would count as the second language;
    // asking for language 2 first shows that "zwei" still has its place.
    const std::u16string longText(700, u'x');
    CLang t = table(u":Lang\r\n" + longText + u"\r\nzwei\r\n");
    t.setLanguage(2);
    EXPECT_EQ(t.getText("Lang"), u"zwei");
    t.setLanguage(1);
    EXPECT_EQ(t.getText("Lang"), longText);
}

TEST_F(CLangTest, FilesThatAreMissingEmptyOrNotUnicode) {
    struct Case {
        const char* name;
        const char* bytes; // nullptr: no file
        std::size_t size;
        std::u16string message; // after the path
        int quitCode;
    };
    // The size is given apart from the bytes, as a null pointer means no file and an empty string
    // an empty one. A missing table is reported but leaves the quit code at 0; a text without a
    // byte-order mark gives 3. The files with nothing after the mark, or only half a mark, are
    // silent.
    const Case cases[] = {
        {"missing.txt", nullptr, 0, u" is missing!", 0},
        {"nothing.txt", "", 0, u"", 0},
        {"onebyte.txt", "\xFF", 1, u"", 0},
        {"bomonly.txt", "\xFF\xFE", 2, u"", 0},
        {"ansi.txt", ":Datei\r\nDatei\r\n", 15, u"=> the file is not a unicode file", 3},
    };
    for (const Case& c : cases) {
        shown.clear();
        if (c.bytes) {
            dir.write(c.name, std::string(c.bytes, c.size));
        }
        const CLang t(c.name, dir.path());
        EXPECT_TRUE(t.keys().empty()) << c.name;
        EXPECT_EQ(t.getText("Datei"), u"") << c.name;
        EXPECT_EQ(t.quitCode(), c.quitCode) << c.name;
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty()) << c.name;
            EXPECT_TRUE(t.problem().empty()) << c.name;
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.name;
            EXPECT_EQ(shown[0], platform::utf8ToUtf16((dir / c.name).string()) + c.message) << c.name;
            // The program shows the same text once its display is up.
            EXPECT_EQ(t.problem(), shown[0]) << c.name;
        }
    }
}

// A table that is there but is no file is named as what it is, never as missing, and is not waited for.
TEST_F(CLangTest, ATableThatIsAPipeOrADeviceIsNamedAsWhatItIs) {
    // Opening a pipe for plain reading waits for a writer, and /dev/zero never comes to an end, so
    // a reader has to learn the kind of file before it reads.
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.txt");
    const std::pair<const char*, std::u16string> cases[] = {
        {"pipe.txt", u" cannot be read: is a named pipe, not a file"},
        {"zero.txt", u" cannot be read: is a device, not a file"},
    };
    for (const auto& [name, message] : cases) {
        shown.clear();
        const CLang t(name, dir.path());
        ASSERT_EQ(shown.size(), 1u) << name;
        EXPECT_EQ(shown[0], platform::utf8ToUtf16((dir / name).string()) + message) << name;
    }
}

TEST_F(CLangTest, FileNameLetterCaseMayDifferOnDisk) {
    dir.write("menues.TXT", platform::encodeUtf16Le(u":Datei\r\nDatei\r\n", true));
    const CLang t("Menues.txt", dir.path());
    EXPECT_EQ(t.getText("Datei"), u"Datei");
}

} // namespace

namespace {

TEST(ShippedTextTables, AreUnicodeTablesWithTwoLanguagesPerKey) {
    struct Case {
        const char* file;
        const char* key;
        std::u16string language1;
        std::u16string language2;
    };
    // Mail.txt and ModemTexte.txt have the same text in both languages here, so equal lines are no
    // error. The doubled backslash stands for a backslash and an n in the table, which getText
    // hands on as two characters.
    const Case cases[] = {
        {"DlgTexte.txt", "Abbrechen", u"Abbrechen", u"Cancel"},
        {"DlgTexte.txt", "KaliDlg_IDC_IDC_GULT_DAUR", u"G\u00FCltigkeits-\\ndauer", u"Validity\\nperiod"},
        {"menues.txt", "Datei", u"Datei", u"File"},
        {"menues.txt", "Neu", u"Neu", u"New"},
        {"Mail.txt", "ProgStart", u"Programmstart", u"Programmstart"},
        {"ModemTexte.txt",
         "R\xFC"
         "ckruf",
         u"R\u00FCckruf", u"R\u00FCckruf"},
    };
    for (const Case& c : cases) {
        CLang table(c.file, VORLANE_DATA_DIR);
        EXPECT_EQ(table.quitCode(), 0) << c.file;
        ASSERT_FALSE(table.keys().empty()) << c.file;
        // With two languages for a key, last is 1 and not 2.
        for (const TextKey& key : table.keys()) {
            EXPECT_EQ(key.last, 1) << c.file << " " << platform::utf16ToUtf8(key.key);
        }
        table.setLanguage(1);
        EXPECT_EQ(table.getText(c.key), c.language1) << c.file << " " << c.key;
        table.setLanguage(2);
        EXPECT_EQ(table.getText(c.key), c.language2) << c.file << " " << c.key;
    }
}

} // namespace
