/*
 * Feeds model files to the XML importer and checks what is left behind: return code, failure text,
 * log, lines sent to the modelling tool, and system settings. A test puts its modul.xml into the
 * run's folder and then calls either readFile on an ImportXml of its own or importModelXml, which
 * hands back the failure text or nothing. Settings, error handler and log are reached through free
 * functions, not through the importer, so tests with several imports open a CaseRun between them.
 * The template statmach.txt has to be in the folder before an importer is built, because the
 * constructor already looks for it.
 */
#include "lumeno/import/ImportXml.h"
#include "fundel/Fundel.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/import/ModelCipher.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/PlugInRunTest.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Binary mode keeps CR LF line ends and enciphered bytes as they are on disk. A fixture that
// cannot be opened gives an empty string, so a wrong name shows up only later, as an empty model.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ImportXmlTest : public RunTest {
protected:
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        // Set before a test builds its importer, since the constructor can already send a message.
        errHandler().setSystemLanguage(1);
    }

    // Reads the whole log afresh at each call; a test that wants only what one step added has to
    // remember the size before it. A log that cannot be opened reads as empty, so a check that
    // some text is absent would pass then too.
    std::string log() const {
        std::ifstream in(FDgetLogFilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The model file is there but cannot be read: the import ends with the reason, logged, and
    // nothing of the model is used.
    void expectCannotBeRead(const std::string& reason) {
        ImportXml importer;
        EXPECT_EQ(importer.readFile("modul.xml"), -2);
        // An ASSERT in a helper leaves the helper, not the test. Both callers make this their last
        // step, so nothing runs on after a failure here.
        ASSERT_TRUE(importer.failure().has_value());
        EXPECT_EQ(*importer.failure(),
                  "An error occured during xml parsing: cannot read file \"modul.xml\": " + reason);
        const std::string text = log();
        EXPECT_NE(text.find(*importer.failure() + "\r\n"), std::string::npos);
        // That wording belongs to a file that is absent, which gives -1. A file that exists but
        // cannot be read must not be logged as missing.
        EXPECT_EQ(text.find("nicht gefunden"), std::string::npos);
        EXPECT_EQ(systemSettings().title, "");
    }

    // The labels of the run-time lines in the log buffer, in order.
    static std::vector<std::string> runTimeLabels() {
        std::vector<std::string> labels;
        const std::string buffer = FDgetLogFileBuffer();
        // The marker " Min (" is six characters long, so the label starts at at + 6 and runs up to
        // ")\r\n". If that end were missing, the length would come out huge and substr would take
        // the rest of the buffer.
        for (std::size_t at = buffer.find(" Min ("); at != std::string::npos; at = buffer.find(" Min (", at + 1)) {
            const std::size_t start = at + 6;
            labels.push_back(buffer.substr(start, buffer.find(")\r\n", start) - start));
        }
        return labels;
    }
};

TEST_F(ImportXmlTest, PassesRunInTheirFixedOrderWithSystemdefFirstThoughItStandsLast) {
    dir.write("modul.xml", fixture("import-order/modul.xml"));
    ImportXml importer;
    ASSERT_EQ(importer.readFile("modul.xml"), 0);

    // Ten labels stand against nine pass numbers in the visits below: the last step, the state
    // machines, is timed but visits no section.
    EXPECT_EQ(runTimeLabels(),
              (std::vector<std::string>{"systemdef section importieren", "eprofile sections importieren",
                                        "textdef sections importieren", "typedef sections importieren",
                                        "pictdef sections importieren", "visualdef sections importieren",
                                        "itable sections importieren", "moduldef sections importieren",
                                        "Requirementdef sections importieren", "statemachines importieren"}));

    std::vector<std::string> visits;
    // Each visit becomes "pass tag", with " read" added only if the section was really read, so a
    // section found but passed over would break the comparison. One pass can take several tags, as
    // pass 2 does, and one tag several times, as pass 8 does.
    for (const auto& visit : importer.sectionVisits()) {
        visits.push_back(std::to_string(visit.pass) + " " + visit.tag + (visit.read ? " read" : ""));
    }
    EXPECT_EQ(visits,
              (std::vector<std::string>{"1 SYSTEMDEF read", "2 EPROFILES read", "2 EGROUPS read", "2 EPROFILEDEF read",
                                        "3 TEXTDEF read", "4 DEVICEDEF read", "5 PICTDEF read", "6 VISUALDEF read",
                                        "7 ITABLE read", "8 MODULDEF read", "8 MODULDEF read", "9 REQUIREMENTDEF read"}));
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
    EXPECT_NE(text.find("Unbekanntes Xml-Tag: SETING\r\n"), std::string::npos);
    EXPECT_NE(text.find("Unbekanntes Xml-Tag: #comment\r\n"), std::string::npos);
    // COMMENT elements, text nodes and DEBUG must leave no such line, whereas an XML comment,
    // which arrives as #comment, is logged like any unknown tag.
    EXPECT_EQ(text.find("Unbekanntes Xml-Tag: COMMENT"), std::string::npos);
    EXPECT_EQ(text.find("Unbekanntes Xml-Tag: #text"), std::string::npos);
    EXPECT_EQ(text.find("Unbekanntes Xml-Tag: DEBUG"), std::string::npos);
    EXPECT_EQ(text.find("SYSTEMDFE"), std::string::npos);
    // The fixture sets WL=3, one below the level from which the modelling tool is warned as well.
    EXPECT_TRUE(errHandler().getSentLines().empty());
    EXPECT_EQ(systemSettings().title, "Unknown tags");
    EXPECT_EQ(errHandler().getSourceName(), std::optional<std::string>("system.src"));

    // The same file with warning level 4 also warns the modelling tool, under the tag's place.
    const CaseRun secondRun(lineSink);
    std::string model = fixture("import-unknown/modul.xml");
    // If the fixture ever lost its "WL=3", find would give npos and replace would throw
    // std::out_of_range, so the test cannot quietly run with the old level.
    model.replace(model.find("WL=3"), 4, "WL=4");
    dir.write("modul.xml", model);
    ImportXml second;
    ASSERT_EQ(second.readFile("modul.xml"), 0);
    const auto& lines = errHandler().getSentLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[COMMON.WARN]\tmodul.xml\tSDL/SYSTEMDEF/SETING/\tw: unknown Xml-Tag: SETING\r\n");
    EXPECT_EQ(lines[1], "[COMMON.WARN]\tmodul.xml\tSDL/SYSTEMDEF/#comment/\tw: unknown Xml-Tag: #comment\r\n");
}

TEST_F(ImportXmlTest, AMissingModelFileGivesOneLogLineAndNothingElse) {
    ImportXml importer;
    // The code -1 without a failure text stands for an absent file; -2 comes with one, as in
    // expectCannotBeRead.
    EXPECT_EQ(importer.readFile("modul.xml"), -1);
    const std::string text = log();
    const std::size_t folderLine = text.find("aktuelles Verzeichnis: " + dir.path().string() + "\r\n");
    ASSERT_NE(folderLine, std::string::npos);
    // Searching from folderLine on also fixes the order: the folder is logged first, then the file
    // that was not found in it.
    EXPECT_NE(text.find("Datei \"modul.xml\" nicht gefunden!\r\n", folderLine), std::string::npos);
    EXPECT_TRUE(errHandler().getSentLines().empty());
    EXPECT_FALSE(importer.failure().has_value());
}

TEST_F(ImportXmlTest, ABrokenModelFileIsReportedWithItsLineAndNothingOfItIsUsed) {
    dir.write("modul.xml", fixture("import-broken/modul.xml"));
    const std::optional<std::string> failure = importModelXml();
    ASSERT_TRUE(failure.has_value());
    // With start position 0, rfind can match only at the very beginning, which makes this a prefix
    // test. The column is left open.
    EXPECT_EQ(
        failure->rfind("An error occured during xml parsing: Fatal Error at file \"modul.xml\", line 8, column ", 0),
        0u)
        << *failure;
    EXPECT_NE(log().find("An error occured during xml parsing: Fatal Error at file \"modul.xml\", line 8"),
              std::string::npos);
    // The settings before the break were not applied, and no pass ran.
    EXPECT_EQ(systemSettings().acquisitionRate, 1000);
    // The importer stays reachable through modelImporter() after a failed import, so its visits
    // can still be checked.
    EXPECT_TRUE(modelImporter()->sectionVisits().empty());
    EXPECT_TRUE(runTimeLabels().empty());
}

TEST_F(ImportXmlTest, AnEncipheredModelGivesWhatItsPlainTwinGives) {
    // The values are copied out because the next import works on the same global settings. The
    // defaulted comparison covers every member, so a member added here is compared without further
    // code.
    struct Outcome {
        std::string title, versionText, rootCtrID;
        int32_t acquisitionRate, storeRate;
        int16_t byteOrder, typeSize, binaryAlignment, parUploadLevel, parDownloadLevel;
        uint8_t debugIds;
        std::vector<std::string> defines;
        bool operator==(const Outcome&) const = default;
    };
    const auto importOf = [this](const std::string& bytes) {
        const CaseRun importRun(lineSink);
        dir.write("modul.xml", bytes);
        // This has to be an EXPECT: gtest's ASSERT macros return without a value, which a lambda
        // returning an Outcome does not allow.
        EXPECT_EQ(importModelXml(), std::nullopt);
        const SystemSettings& s = systemSettings();
        // The initialisers follow the order in which Outcome declares its members; the empty
        // braces are defines, filled in the loop below.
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
    // Equality alone would also hold if both imports had applied nothing, so the plain result is
    // pinned to known values. \xFC is the single Latin-1 byte for the umlaut.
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
    // The last byte of the enciphered text belongs to the key, and 0x02 is the lowest bit of it
    // that counts. Flipping it leaves the text as it was but makes the key a different one.
    otherKey.back() ^= 0x02; // the low bit of a key byte is DES parity and counts for nothing
    // Only the bytes before the first zero byte are searched for the declaration, and it need not
    // stand at the start. What follows a zero byte behind a plain text is ignored, garbage
    // included. With the zero byte in front, the declaration is not seen, the file counts as
    // enciphered, and deciphering it fails.
    const Case cases[] = {
        {"mark further down", "<MODEL TITLE=\"T\"><!-- <?xml version= --></MODEL>", nullptr},
        {"zero byte behind the text", model + std::string(1, '\0') + "<<garbage", nullptr},
        {"zero byte before the declaration", std::string(1, '\0') + model, "cannot be deciphered"},
        {"enciphered", *encipherModelText(model, trailer), nullptr},
        {"enciphered, cut short", encipherModelText(model, trailer)->substr(0, 30), "cannot be deciphered"},
        {"under another key", otherKey, "cannot be deciphered"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        dir.write("modul.xml", c.bytes);
        const auto failure = importModelXml();
        if (c.failure) {
            ASSERT_TRUE(failure.has_value()) << c.name;
            EXPECT_EQ(*failure, std::string("An error occured during xml parsing: file \"modul.xml\" ") + c.failure)
                << c.name;
        } else {
            EXPECT_EQ(failure, std::nullopt) << c.name;
        }
        // A failing case follows an imported one, so this also shows that the "T" of the earlier
        // case has not stayed behind.
        EXPECT_EQ(systemSettings().title, c.failure ? "" : "T") << c.name;
    }
}

// The bytes of `text` in UTF-16 or UTF-32, little or big endian.
std::string encoded(std::u16string_view text, int unitSize, bool bigEndian) {
    std::string bytes;
    // Each UTF-16 unit is written by itself. That is right for UTF-32 only while the text has no
    // surrogate pairs, so keep test texts to characters of a single unit.
    for (const char16_t unit : text) {
        for (int i = 0; i < unitSize; ++i) {
            // For four bytes big endian the shifts run 24, 16, 8, 0, so "T" (0x54) becomes 00 00
            // 00 54; little endian they run 0, 8, 16, 24 and give 54 00 00 00.
            const int shift = 8 * (bigEndian ? unitSize - 1 - i : i);
            // A unit has 16 bits, so the bytes from shift 16 upwards are zero.
            bytes.push_back(shift < 16 ? static_cast<char>((unit >> shift) & 0xFF) : '\0');
        }
    }
    return bytes;
}

TEST_F(ImportXmlTest, AFileMarkedAsUnicodeIsReadAsWhatItsMarkSays) {
    // Editors that save a file as Unicode keep the declaration as it was: the mark counts.
    const std::u16string model = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MODEL TITLE=\"K\u00fchlung\"/>";
    const std::u16string undeclared = u"<MODEL TITLE=\"K\u00fchlung\"/>";
    const std::string utf8Bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // In the last case the declaration is wrong on purpose: read as Latin-1, the bytes C3 BC would
    // become two characters instead of one umlaut.
    const Case cases[] = {
        {"UTF-16LE", encoded(u"\uFEFF" + model, 2, false)},
        {"UTF-16BE", encoded(u"\uFEFF" + model, 2, true)},
        {"UTF-16LE without a declaration", encoded(u"\uFEFF" + undeclared, 2, false)},
        {"UTF-8 without a declaration", utf8Bom + "<MODEL TITLE=\"K\xC3\xBChlung\"/>"},
        {"UTF-8 declared as Latin-1",
         utf8Bom + "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MODEL TITLE=\"K\xC3\xBChlung\"/>"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        dir.write("modul.xml", c.bytes);
        EXPECT_EQ(importModelXml(), std::nullopt) << c.name;
        // Whatever the file's encoding, the title is held in Latin-1, with the umlaut as the one
        // byte FC.
        EXPECT_EQ(systemSettings().title, "K\xFChlung") << c.name;
    }
}

TEST_F(ImportXmlTest, AModelFileThatHoldsNoModelEndsTheImportWithWhatItHolds) {
    const std::u16string model = u"<?xml version=\"1.0\"?><MODEL TITLE=\"T\"/>";
    struct Case {
        const char* name;
        std::string bytes;
        const char* failure; // after the common beginning
    };
    // UTF-16 is refused only for want of its mark, UTF-32 with or without one. The UTF-32LE mark,
    // FF FE 00 00, begins with the UTF-16LE mark FF FE, so the longer one must not be taken for
    // the shorter. The entity's 100000 characters are used twice, which would give a title of
    // 200000.
    const Case cases[] = {
        {"empty", "", "file \"modul.xml\" is empty"},
        {"white space alone", " \r\n\t\r\n  ", "file \"modul.xml\" holds no model, only white space"},
        {"UTF-16LE without a mark", encoded(model, 2, false),
         "file \"modul.xml\" holds UTF-16LE text without a byte-order mark"},
        {"UTF-16BE without a mark", encoded(model, 2, true),
         "file \"modul.xml\" holds UTF-16BE text without a byte-order mark"},
        {"UTF-32LE", encoded(u"\uFEFF" + model, 4, false), "file \"modul.xml\" holds UTF-32LE text"},
        {"UTF-32BE without a mark", encoded(model, 4, true), "file \"modul.xml\" holds UTF-32BE text"},
        {"an entity that could expand without bound",
         "<?xml version=\"1.0\"?><!DOCTYPE MODEL [<!ENTITY big \"" + std::string(100000, 'x') +
             "\">]><MODEL TITLE=\"&big;&big;\"/>",
         "Fatal Error at file \"modul.xml\", line 1, column "},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        dir.write("modul.xml", c.bytes);
        const auto failure = importModelXml();
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_EQ(failure->rfind(std::string("An error occured during xml parsing: ") + c.failure, 0), 0u)
            << c.name << ": " << *failure;
        EXPECT_NE(log().find(*failure + "\r\n"), std::string::npos) << c.name;
        EXPECT_EQ(systemSettings().title, "") << c.name;
    }
    // The entity's refusal says which entity and why.
    dir.write("modul.xml", cases[std::size(cases) - 1].bytes);
    const CaseRun lastRun(lineSink);
    // value_or turns an import that wrongly succeeds into an empty text, which fails the check
    // instead of reading an absent value.
    EXPECT_NE(importModelXml().value_or("").find("entity \"big\" refused"), std::string::npos);
}

TEST_F(ImportXmlTest, AFolderNamedLikeTheModelFileEndsTheImportWithTheReason) {
    std::filesystem::create_directory(dir / "modul.xml");
    expectCannotBeRead("Is a directory");
}

TEST_F(ImportXmlTest, AModelFileWithoutReadPermissionEndsTheImportWithTheReason) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, which reads a file whatever its permissions say";
    }
    dir.write("modul.xml", "<?xml version=\"1.0\"?><MODEL TITLE=\"T\"/>");
    // The file has to be written before its permissions are taken away. Its title "T" would show
    // in the settings if the file were read after all.
    std::filesystem::permissions(dir / "modul.xml", std::filesystem::perms::none);
    expectCannotBeRead("Permission denied");
}

TEST_F(ImportXmlTest, GraphRatesAreCheckedOnceTheSectionsAreRead) {
    dir.write("modul.xml",
              "<?xml version=\"1.0\"?><MODEL><SYSTEMDEF><SETTINGS DID=\"1\" Acq=\"TG=50\"/></SYSTEMDEF></MODEL>");
    // No setting in the model touches this value, so the 20 expected below can come only from the
    // check after the sections, which also sends the one line.
    systemSettings().tGraBurst = 0;
    ImportXml importer;
    ASSERT_EQ(importer.readFile("modul.xml"), 0);
    EXPECT_EQ(systemSettings().tGraLimit, 50);
    EXPECT_EQ(systemSettings().tGraBurst, 20);
    ASSERT_EQ(errHandler().getSentLines().size(), 1u);
    // The message is placed at the SETTINGS element with its debug id, although the check runs
    // after the sections have been read.
    EXPECT_NE(errHandler().getSentLines()[0].find("\tSDL/SYSTEMDEF/SETTINGS/DID 1/\t"), std::string::npos);
}

TEST_F(ImportXmlTest, EveryImporterReportsAMissingOrUnusableStateMachineTemplate) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // none: no file
        const char* logLine;              // null: taken
    };
    // The longest template taken has 9999 bytes; one byte more gives the same log line as an empty
    // file.
    const Case cases[] = {
        {"missing", std::nullopt, "MakeConstTxt: couldn't open statmach.txt for Init\r\n"},
        {"empty", std::string(), "MakeConstTxt: couldn't read statmach.txt for Init\r\n"},
        {"too long", std::string(10000, 'x'), "MakeConstTxt: couldn't read statmach.txt for Init\r\n"},
        {"just short enough", std::string(9999, 'x'), nullptr},
    };
    // A tool folder without the template, which would otherwise stand in for a missing one.
    std::filesystem::create_directories(dir / "tool");
    const ScopedVariable noToolTemplate("KSML_SYS", (dir / "tool").c_str());
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        std::filesystem::remove(dir / "statmach.txt");
        if (c.bytes) {
            dir.write("statmach.txt", *c.bytes);
        }
        // The log may already hold text from earlier cases, so only what the constructor adds is
        // compared.
        const std::size_t logBefore = log().size();
        // Building the importer is the whole step under test; no model is read.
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
            EXPECT_EQ(importer.stateMachineTemplate().templateText(), *c.bytes) << c.name;
        }
    }
}

TEST_F(ImportXmlTest, ARootDebugWithoutFileEmptiesTheSourceFileName) {
    // The second DEBUG has no File attribute and must clear the name; otherwise sections after it
    // would still be placed in a.src.
    dir.write("modul.xml", "<?xml version=\"1.0\"?><MODEL><DEBUG File=\"a.src\"/><TEXTDEF/><DEBUG/><TEXTDEF/></MODEL>");
    ImportXml importer;
    ASSERT_EQ(importer.readFile("modul.xml"), 0);
    EXPECT_EQ(importer.sourceFileName, "");
}

} // namespace
