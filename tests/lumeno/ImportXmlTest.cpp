/*
 * Imports small model files from a temporary project folder and checks what they leave behind:
 * system settings, defines, the log and the lines sent to the error handler. Some tests read
 * modul.xml with an ImportXml of their own to look at its visits or source name; others go through
 * importModelXml, which hands back a failure as text. Settings, defines and error handler are
 * shared by the whole process, so the fixture resets them around every test, and a test that
 * imports several times has to clear them in between.
 */
#include "lumeno/import/ImportXml.h"
#include "fundel/Fundel.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/import/ModelCipher.h"
#include "lumeno/import/RunTimeLog.h"
#include "lumeno/import/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads in binary mode so that enciphered bytes and CR LF pairs arrive unchanged. A fixture that
// cannot be opened gives an empty string, not an error.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ImportXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests name their files without a folder, so the project folder has to be set before
        // an importer is made.
        FDsetProjectFolder(dir.path());
        // Constructing an ImportXml already looks for this template and reports it when it is
        // missing. A usable one here keeps that report out of the log and out of the sent lines,
        // which several tests expect to be empty.
        dir.write("statmach.txt", "###1 template\r\n");
        // A fresh handler drops the lines sent by an earlier test. It also drops the language, so
        // the language is set after the assignment.
        errHandler() = ErrHandler();
        errHandler().setSystemLanguage(1);
        resetSystemSettingsForTests();
        resetDefinesForTests();
        resetEmbDisplaysForTests();
        resetRunTimeStartForTests();
    }
    void TearDown() override {
        closeModelXml();
        resetEmbDisplaysForTests();
        resetDefinesForTests();
        resetSystemSettingsForTests();
        errHandler() = ErrHandler();
    }

    std::string log() const {
        std::ifstream in(FDgetLogFilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The labels of the run-time lines in the log buffer, in order.
    static std::vector<std::string> runTimeLabels() {
        std::vector<std::string> labels;
        const std::string buffer = FDgetLogFileBuffer();
        // The marker " Min (" is six characters long, so the label starts at `at + 6` and runs up
        // to the next ")" followed by CR LF. A line ending in " Min (systemdef section
        // importieren)" gives "systemdef section importieren". A bracket inside a label does not
        // end it, because the line end is part of what is searched for.
        for (std::size_t at = buffer.find(" Min ("); at != std::string::npos; at = buffer.find(" Min (", at + 1)) {
            const std::size_t start = at + 6;
            labels.push_back(buffer.substr(start, buffer.find(")\r\n", start) - start));
        }
        return labels;
    }

    TempFolder dir;
    FundelRun fundel; // after the folder: its end writes the log buffer there
};

TEST_F(ImportXmlTest, PassesRunInTheirFixedOrderWithSystemdefFirstThoughItStandsLast) {
    dir.write("modul.xml", fixture("import-order/modul.xml"));
    ImportXml importer;
    ASSERT_EQ(importer.readFile("modul.xml"), 0);

    // Ten labels stand against nine numbered passes in the visits below: the state machine step
    // logs its run time but visits no section. DEVICEDEF belongs to the pass labelled "typedef".
    EXPECT_EQ(runTimeLabels(),
              (std::vector<std::string>{"systemdef section importieren", "eprofile sections importieren",
                                        "textdef sections importieren", "typedef sections importieren",
                                        "pictdef sections importieren", "visualdef sections importieren",
                                        "itable sections importieren", "moduldef sections importieren",
                                        "Requirementdef sections importieren", "statemachines importieren"}));

    // A visit becomes pass number, tag and, if the section was read, the word "read". One pass may
    // look for several tags, as pass 2 does, and a tag that occurs twice is visited twice, as
    // MODULDEF is in pass 8.
    std::vector<std::string> visits;
    for (const auto& visit : importer.sectionVisits()) {
        visits.push_back(std::to_string(visit.pass) + " " + visit.tag + (visit.read ? " read" : ""));
    }
    EXPECT_EQ(visits, (std::vector<std::string>{"1 SYSTEMDEF read", "2 EPROFILES", "2 EGROUPS", "2 EPROFILEDEF",
                                                "3 TEXTDEF", "4 DEVICEDEF", "5 PICTDEF", "6 VISUALDEF", "7 ITABLE",
                                                "8 MODULDEF", "8 MODULDEF", "9 REQUIREMENTDEF"}));
    // Root attributes and the settings of the section both count; a misspelt section tag at the
    // root is dropped without a word.
    EXPECT_EQ(systemSettings().title, "Order");
    EXPECT_EQ(systemSettings().acquisitionRate, 250);
    EXPECT_EQ(log().find("SYSTEMDFE"), std::string::npos);
    EXPECT_EQ(importer.sourceFileName, "texts-a.src");
}

TEST_F(ImportXmlTest, UnrecognisedTagsInsideASectionAreLoggedAndFromWarningLevelFourWarned) {
    dir.write("modul.xml", fixture("import-unknown/modul.xml"));
    ImportXml importer;
    ASSERT_EQ(importer.readFile("modul.xml"), 0);
    const std::string text = log();
    // Both kinds of unknown node count: a misspelt element and an XML comment, which shows up as
    // "#comment". The element COMMENT, plain text and DEBUG are known inside a section and stay
    // out of the log.
    EXPECT_NE(text.find("Unbekanntes Xml-Tag: SETING\r\n"), std::string::npos);
    EXPECT_NE(text.find("Unbekanntes Xml-Tag: #comment\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Unbekanntes Xml-Tag: COMMENT"), std::string::npos);
    EXPECT_EQ(text.find("Unbekanntes Xml-Tag: #text"), std::string::npos);
    EXPECT_EQ(text.find("Unbekanntes Xml-Tag: DEBUG"), std::string::npos);
    EXPECT_EQ(text.find("SYSTEMDFE"), std::string::npos);
    // The fixture carries WL=3, so the unknown tags end in the log only and nothing is sent.
    EXPECT_TRUE(errHandler().getSentLines().empty());
    EXPECT_EQ(systemSettings().title, "Unknown tags");
    EXPECT_EQ(errHandler().getSourceName(), std::optional<std::string>("system.src"));

    // The same file with warning level 4 also warns the modelling tool, under the tag's place.
    closeModelXml();
    // The first import left its warning level and title in the shared settings. They are cleared
    // so that the second result rests on the changed file alone.
    resetSystemSettingsForTests();
    errHandler() = ErrHandler();
    std::string model = fixture("import-unknown/modul.xml");
    // Four characters replace four, so the rest of the file stays as it was. The fixture must
    // contain "WL=3"; without it find returns npos and replace throws.
    model.replace(model.find("WL=3"), 4, "WL=4");
    dir.write("modul.xml", model);
    ImportXml second;
    ASSERT_EQ(second.readFile("modul.xml"), 0);
    const auto& lines = errHandler().getSentLines();
    ASSERT_EQ(lines.size(), 2u);
    // The third field is the path of the unknown node itself, not of the section around it, and
    // the lines follow the order of the nodes in the file.
    EXPECT_EQ(lines[0], "[COMMON.WARN]\t???\tSDL/SYSTEMDEF/SETING/\tw: unknown Xml-Tag: SETING\r\n");
    EXPECT_EQ(lines[1], "[COMMON.WARN]\t???\tSDL/SYSTEMDEF/#comment/\tw: unknown Xml-Tag: #comment\r\n");
}

TEST_F(ImportXmlTest, AMissingModelFileGivesOneLogLineAndNothingElse) {
    ImportXml importer;
    // A missing file is told by the return value -1, while failure() stays empty. Callers that
    // look at failure() alone would not notice it.
    EXPECT_EQ(importer.readFile("modul.xml"), -1);
    const std::string text = log();
    // The search for the second line starts where the folder line was found, so the test also
    // fixes their order: first the current folder, then the file not found in it.
    const std::size_t folderLine = text.find("aktuelles Verzeichnis: " + dir.path().string() + "\r\n");
    ASSERT_NE(folderLine, std::string::npos);
    EXPECT_NE(text.find("Datei \"modul.xml\" nicht gefunden!\r\n", folderLine), std::string::npos);
    EXPECT_TRUE(errHandler().getSentLines().empty());
    EXPECT_FALSE(importer.failure().has_value());
}

TEST_F(ImportXmlTest, ABrokenModelFileIsReportedWithItsLineAndNothingOfItIsUsed) {
    dir.write("modul.xml", fixture("import-broken/modul.xml"));
    const std::optional<std::string> failure = importModelXml();
    ASSERT_TRUE(failure.has_value());
    // rfind with position 0 can match only at the start, so this is a prefix test. The column is
    // left open, and the line number is fixed.
    EXPECT_EQ(
        failure->rfind("An error occured during xml parsing: Fatal Error at file \"modul.xml\", line 8, column ", 0),
        0u)
        << *failure;
    EXPECT_NE(log().find("An error occured during xml parsing: Fatal Error at file \"modul.xml\", line 8"),
              std::string::npos);
    // The settings before the break were not applied, and no pass ran.
    EXPECT_EQ(systemSettings().acquisitionRate, 1000);
    // The importer is still reachable after a failed import, which is how its empty list of visits
    // can be checked.
    EXPECT_TRUE(modelImporter()->sectionVisits().empty());
    EXPECT_TRUE(runTimeLabels().empty());
}

TEST_F(ImportXmlTest, AnEncipheredModelGivesWhatItsPlainTwinGives) {
    struct Outcome {
        std::string title, versionText, rootCtrID;
        int32_t acquisitionRate, storeRate;
        int16_t byteOrder, typeSize, binaryAlignment, parUploadLevel, parDownloadLevel;
        uint8_t debugIds;
        std::vector<std::string> defines;
        // The comparison covers the members one by one. A setting added to the struct is therefore
        // compared as soon as importOf fills it too.
        bool operator==(const Outcome&) const = default;
    };
    // Clears model, settings and defines before writing the next file. Otherwise an enciphered
    // import that changed nothing would still show the values of the plain one and count as equal.
    const auto importOf = [this](const std::string& bytes) {
        closeModelXml();
        resetSystemSettingsForTests();
        resetDefinesForTests();
        dir.write("modul.xml", bytes);
        // EXPECT is used because the lambda returns a value; an ASSERT leaves with a plain return
        // and compiles only in functions returning void.
        EXPECT_EQ(importModelXml(), std::nullopt);
        const SystemSettings& s = systemSettings();
        // The values follow the order in which Outcome declares its members. The defines start
        // empty and are filled below as "name=data", for example "PUMPS=26".
        Outcome outcome{s.title,    s.versionText,     s.rootCtrID,      s.acquisitionRate,  s.storeRate, s.byteOrder,
                        s.typeSize, s.binaryAlignment, s.parUploadLevel, s.parDownloadLevel, s.debugIds,  {}};
        for (const Define& define : defineList()) {
            outcome.defines.push_back(define.name + "=" + define.data);
        }
        return outcome;
    };
    const Outcome plain = importOf(fixture("import-cipher/modul.xml"));
    const Outcome enciphered = importOf(fixture("import-cipher/modul.enc"));
    EXPECT_EQ(plain, enciphered);
    // Equality alone would also hold for two empty results, so the values are checked as well. The
    // escape \xFC stops before the "h", which is no hex digit, and gives the single Windows-1252
    // byte for ü.
    EXPECT_EQ(plain.title, "K\xFChlung");
    EXPECT_EQ(plain.acquisitionRate, 250);
    EXPECT_EQ(plain.byteOrder, 2);
    EXPECT_EQ(plain.debugIds, 1);
    EXPECT_EQ(plain.defines, (std::vector<std::string>{"PUMPS=26", "VERS_SOFT=3"}));
}

TEST_F(ImportXmlTest, PlainOrEncipheredIsDecidedBeforeTheFirstZeroByte) {
    const std::string model = "<?xml version=\"1.0\"?><MODEL TITLE=\"T\"/>";
    struct Case {
        const char* name;
        std::string bytes;
        const char* failure; // null: imported
    };
    const std::string trailer(modelTrailerLength, '\x5A');
    std::string otherKey = *encipherModelText(model, trailer);
    // Changing bit 0x02 makes it a different key. Changing bit 0x01 would touch parity only, and
    // the file would still decipher.
    otherKey.back() ^= 0x02; // the low bit of a key byte is DES parity and counts for nothing
    // A declaration mark anywhere before the first zero byte makes the file plain, even inside an
    // XML comment. What follows that zero byte is ignored, so the garbage there does no harm. With
    // the zero byte in front nothing is left to hold the mark, the file is taken as enciphered,
    // and deciphering fails.
    const Case cases[] = {
        {"mark further down", "<MODEL TITLE=\"T\"><!-- <?xml version= --></MODEL>", nullptr},
        {"zero byte behind the text", model + std::string(1, '\0') + "<<garbage", nullptr},
        {"zero byte before the declaration", std::string(1, '\0') + model, "cannot be deciphered"},
        {"enciphered", *encipherModelText(model, trailer), nullptr},
        {"enciphered, cut short", encipherModelText(model, trailer)->substr(0, 30), "cannot be deciphered"},
        {"under another key", otherKey, "cannot be deciphered"},
    };
    for (const Case& c : cases) {
        closeModelXml();
        resetSystemSettingsForTests();
        dir.write("modul.xml", c.bytes);
        const auto failure = importModelXml();
        if (c.failure) {
            ASSERT_TRUE(failure.has_value()) << c.name;
            EXPECT_EQ(*failure, std::string("An error occured during xml parsing: file \"modul.xml\" ") + c.failure)
                << c.name;
        } else {
            EXPECT_EQ(failure, std::nullopt) << c.name;
        }
        // After a failure the title is still the empty one from the reset, so nothing of the
        // rejected file was applied.
        EXPECT_EQ(systemSettings().title, c.failure ? "" : "T") << c.name;
    }
}

TEST_F(ImportXmlTest, GraphRatesAreCheckedOnceTheSectionsAreRead) {
    dir.write("modul.xml",
              "<?xml version=\"1.0\"?><MODEL><SYSTEMDEF><SETTINGS DID=\"1\" Acq=\"TG=50\"/></SYSTEMDEF></MODEL>");
    // The model sets only TG, so this 0 is still there when the rates are checked after reading.
    // The check turns it into 20 and sends one message, placed at the SETTINGS element with its
    // DID, while TG=50 is kept.
    systemSettings().tGraBurst = 0;
    ImportXml importer;
    ASSERT_EQ(importer.readFile("modul.xml"), 0);
    EXPECT_EQ(systemSettings().tGraLimit, 50);
    EXPECT_EQ(systemSettings().tGraBurst, 20);
    ASSERT_EQ(errHandler().getSentLines().size(), 1u);
    EXPECT_NE(errHandler().getSentLines()[0].find("\tSDL/SYSTEMDEF/SETTINGS/DID 1/\t"), std::string::npos);
}

TEST_F(ImportXmlTest, EveryImporterReportsAMissingOrUnusableStateMachineTemplate) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // none: no file
        const char* logLine;              // null: taken
    };
    // The longest template taken has 9999 characters; 10000 are refused with the same log line as
    // an empty file. A file that is not there gets a different log line, but the message sent is
    // the same in the three failing cases.
    const Case cases[] = {
        {"missing", std::nullopt, "MakeConstTxt: couldn't open statmach.txt for Init\r\n"},
        {"empty", std::string(), "MakeConstTxt: couldn't read statmach.txt for Init\r\n"},
        {"too long", std::string(10000, 'x'), "MakeConstTxt: couldn't read statmach.txt for Init\r\n"},
        {"just short enough", std::string(9999, 'x'), nullptr},
    };
    for (const Case& c : cases) {
        errHandler() = ErrHandler();
        errHandler().setSystemLanguage(1);
        // SetUp or the case before has left a template in the folder. Without the removal the case
        // "missing" would find it.
        std::filesystem::remove(dir / "statmach.txt");
        if (c.bytes) {
            dir.write("statmach.txt", *c.bytes);
        }
        // The log file keeps the lines of the earlier cases. Remembering its length lets the test
        // compare only what this case adds.
        const std::size_t logBefore = log().size();
        // No model is read here: the constructor alone loads the template and reports a bad one.
        const ImportXml importer;
        const std::string logged = log().substr(logBefore);
        if (c.logLine) {
            EXPECT_EQ(logged.rfind(c.logLine, 0), 0u) << c.name << ": " << logged;
            EXPECT_EQ(errHandler().getSentLines(),
                      std::vector<std::string>{"[COMMON]\t???\tSDL/\tMissing file statmach.txt\r\n"})
                << c.name;
            EXPECT_FALSE(importer.stateMachineTemplate().isLoaded()) << c.name;
        } else {
            EXPECT_EQ(logged, "") << c.name;
            EXPECT_TRUE(errHandler().getSentLines().empty()) << c.name;
            // Dereferencing is allowed because the one case without a log line does have bytes.
            EXPECT_EQ(importer.stateMachineTemplate().templateText(), *c.bytes) << c.name;
        }
    }
}

TEST_F(ImportXmlTest, ARootDebugWithoutFileEmptiesTheSourceFileName) {
    // The second DEBUG has no File attribute. If that were skipped, "a.src" would still stand
    // after the import; instead the name becomes empty.
    dir.write("modul.xml", "<?xml version=\"1.0\"?><MODEL><DEBUG File=\"a.src\"/><TEXTDEF/><DEBUG/><TEXTDEF/></MODEL>");
    ImportXml importer;
    ASSERT_EQ(importer.readFile("modul.xml"), 0);
    EXPECT_EQ(importer.sourceFileName, "");
}

} // namespace
