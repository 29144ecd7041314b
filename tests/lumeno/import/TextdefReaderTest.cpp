/*
 * Loads TEXTDEF sections through the XML parser and ImportXml::importSections and checks the
 * resulting language texts, the log and the messages. walk() builds a new importer, parses the
 * given sections under a MODEL root and imports them; sections() then flattens the global text
 * store into one line per section, and blockLogLines() picks out the logged steps of the text
 * blocks. The latter starts at the log position that walk() notes, so it is called after a walk.
 */
#include "fundel/Fundel.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class TextDefSection : public RunTest {
protected:
    void SetUp() override { dir.write("statmach.txt", "###1 template\r\n"); }

    void walk(const std::string& sections) {
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
        const auto parsed = parser.parse("<MODEL>" + sections + "</MODEL>", "modul.xml");
        ASSERT_TRUE(parsed.root);
        // Taken after parsing and right before the import, so that blockLogLines() skips what was
        // logged earlier in the run.
        logBefore = FDgetLogFileBuffer().size();
        importer->importSections(parsed.root);
    }

    // One line per section of the store, newest first: name, origin and its texts.
    static std::vector<std::string> sections() {
        std::vector<std::string> out;
        for (const LanguageTexts::Section* s = languageTexts()->head(); s; s = s->next()) {
            // A section without an origin shows a bare @, as in "Pumpe @ a=[Ein][One]". Each
            // translation has its own brackets, so an empty text would still show.
            std::string line = s->name() + " @" + s->origin();
            for (const auto& [key, entry] : s->texts()) {
                line += " " + platform::utf16ToWindows1252(key) + "=";
                for (const LanguageTexts::Translation& t : entry.translations) {
                    line += "[" + platform::utf16ToWindows1252(t.text) + "]";
                }
            }
            out.push_back(line);
        }
        return out;
    }

    // The run-time lines of the walk that belong to the text blocks.
    std::vector<std::string> blockLogLines() const {
        const std::string log = FDgetLogFileBuffer().substr(logBefore);
        std::vector<std::string> out;
        for (std::size_t at = log.find(" Min ("); at != std::string::npos; at = log.find(" Min (", at + 1)) {
            const std::size_t end = log.find(")\r\n", at);
            // The 6 is the length of " Min (": " Min (7)" yields "7", and " Min ()" yields an
            // empty step that is kept as an entry.
            const std::string step = log.substr(at + 6, end - at - 6);
            if (!step.ends_with("importieren")) {
                out.push_back(step);
            }
        }
        return out;
    }

    XmlParser parser;
    std::unique_ptr<ImportXml> importer;
    std::size_t logBefore = 0;
};

TEST_F(TextDefSection, EachCdataBlockIsOneTableClosedByItsOwnBrace) {
    walk(R"(<TEXTDEF Type="Pumpe" DID="7"><![CDATA[ID: GR, UK; a: 5, "Ein", "One";]]><COMMENT/>)"
         R"(<![CDATA[ID: GR; b: 5, "Zwei";]]></TEXTDEF>)");
    // Both blocks carry the section name Pumpe but stay separate tables, the later one first. ID
    // lists two languages in the first block, hence two translations for a, and one in the second.
    const std::vector<std::string> expected{
        "Pumpe @ b=[Zwei]",
        "Pumpe @ a=[Ein][One]",
    };
    EXPECT_EQ(sections(), expected);
    // Three steps per block; the middle one is the DID of the enclosing element, so 7 comes twice.
    const std::vector<std::string> log{
        "textdef string geholt", "7", "textdef string reingeladen",
        "textdef string geholt", "7", "textdef string reingeladen",
    };
    EXPECT_EQ(blockLogLines(), log);
    EXPECT_EQ(sentMessages(), std::vector<std::string>{});
}

TEST_F(TextDefSection, TheNearestPrecedingElementNamesTheSource) {
    struct Case {
        std::string model;
        std::string section;
        std::optional<std::string> sourceName;
    };
    // Origin and source name can differ: DEBUG with a File gives both, a SYSTEMDEF in between
    // leaves no source name but keeps the origin a.xml, and PICTDEF gives a source name without
    // becoming the origin.
    const std::vector<Case> cases{
        {"<DEBUG File=\"texte.xml\"/>\n  <TEXTDEF Type=\"M\"><![CDATA[ID: GR; k: 5, \"x\";]]></TEXTDEF>",
         "M @texte.xml k=[x]", "texte.xml"},
        {"<DEBUG File=\"a.xml\"/><SYSTEMDEF/>\n<TEXTDEF Type=\"M\"><![CDATA[ID: GR; k: 5, \"x\";]]></TEXTDEF>",
         "M @a.xml k=[x]", std::nullopt},
        {"<PICTDEF File=\"bilder.xml\"/><TEXTDEF Type=\"M\"><![CDATA[ID: GR; k: 5, \"x\";]]></TEXTDEF>", "M @ k=[x]",
         "bilder.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const CaseRun caseRun(lineSink);
        walk(c.model);
        EXPECT_EQ(sections(), std::vector<std::string>{c.section});
        EXPECT_EQ(errHandler().getSourceName(), c.sourceName);
    }
}

TEST_F(TextDefSection, CharacterCodesBecomeTheirCharacters) {
    struct Case {
        std::string text;
        std::string stored;
    };
    // The decimal number after %# is a character code, 65 for A, and ends at the first character
    // that is no digit, so two codes may follow each other directly. Without a digit the text
    // stays as written.
    const std::vector<Case> cases{
        {"%#65", "A"},
        {"x%#65%#66y", "xABy"},
        {"%#", "%#"},
        {"%#x", "%#x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CaseRun caseRun(lineSink);
        walk("<TEXTDEF Type=\"M\"><![CDATA[ID: GR; k: 9, \"" + c.text + "\";]]></TEXTDEF>");
        EXPECT_EQ(sections(), std::vector<std::string>{"M @ k=[" + c.stored + "]"});
    }
}

TEST_F(TextDefSection, BadInput) {
    struct Case {
        std::string model;
        std::vector<std::string> sections;
        // An empty list means no step was logged; a list holding "" means one was logged with
        // empty text, as for a missing DID.
        std::vector<std::string> log;
        std::vector<std::string> messages;
    };
    // Type and DID are both missing in the last case, the one that expects a message.
    const std::vector<Case> cases{
        // Without a block there is nothing to load and nothing to log.
        {R"(<TEXTDEF Type="M" DID="3"><COMMENT/>text</TEXTDEF>)", {}, {}, {}},
        // An empty name is the store's to fill in; the debug id stands in for it.
        {R"(<TEXTDEF Type="" DID="4"><![CDATA[ID: GR; k: 5, "x";]]></TEXTDEF>)",
         {"Modul? @ k=[x]"},
         {"textdef string geholt", "4", "textdef string reingeladen"},
         {}},
        // A name takes the place of a debug id, so a missing one is not reported.
        {R"(<TEXTDEF Type="M"><![CDATA[ID: GR; k: 5, "x";]]></TEXTDEF>)",
         {"M @ k=[x]"},
         {"textdef string geholt", "", "textdef string reingeladen"},
         {}},
        {R"(<TEXTDEF><![CDATA[ID: GR; k: 5, "x";]]></TEXTDEF>)",
         {"Modul? @ k=[x]"},
         {"textdef string geholt", "", "textdef string reingeladen"},
         {"???\tSDL/TEXTDEF/|please reset Debug-IDs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const CaseRun caseRun(lineSink);
        walk(c.model);
        EXPECT_EQ(sections(), c.sections);
        EXPECT_EQ(blockLogLines(), c.log);
        EXPECT_EQ(sentMessages(), c.messages);
    }
}

} // namespace
