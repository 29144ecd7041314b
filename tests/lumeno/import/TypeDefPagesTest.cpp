/*
 * Checks the HTML pages that writeTypeDefsPages() puts into the documentation folder, and the
 * functions that find and document a module's elements by assign type. The page tests fill the
 * model's lists of templates, pictures and display definitions, call the writer and compare the
 * UTF-16 text read back from disk. The element tests build a small module tree whose elements
 * record each request for a documentation row, so that order, form and location can be compared as
 * plain strings. The project folder has to be set before the pages are written, as the tests look
 * for the pages in its sibling doc and for the log inside it.
 */
#include "lumeno/import/TypeDefPages.h"
#include "fundel/Fundel.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/model/AssignTypeDocs.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/shapes/VisPict.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A project folder "proj" with the documentation folder "doc" beside it, inside the test's folder.
class TypeDefPages : public RunTest {
protected:
    // gtest builds the fixture anew for each test, so both folders and the project setting are in
    // place before a test body runs.
    TypeDefPages() {
        std::filesystem::create_directories(dir / "proj");
        std::filesystem::create_directories(dir / "doc");
        FDsetProjectFolder(dir / "proj");
    }

    // The name is given through the reference that appendDevice() returns, after the device has
    // joined the chain. The order of the calls is therefore the chain order that the tests expect
    // in the tables.
    template <typename Kind> void addTemplate(const std::string& id) {
        auto device = std::make_unique<Kind>();
        appendDevice(std::move(device)).renameCopy(id);
    }

    // The page's text after its byte-order mark; the mark is checked on the way.
    std::u16string page(const std::string& name) const {
        const std::string bytes = dir.read("doc/" + name);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << name;
        // The minimum keeps substr() from throwing when fewer than two bytes were read: the start
        // then equals the size, the text comes out empty, and the comparison above has already
        // reported the page by name.
        return platform::decodeUtf16Le(bytes.substr(std::min<std::size_t>(2, bytes.size())));
    }
};

// Builds one table row as the page holds it, line breaks included. The name goes in as it is, so a
// caller has to pass the HTML-escaped form of a name with special characters.
std::u16string row(std::u16string_view name) {
    return u"\r\n<tr> <td>" + std::u16string(name) + u"\r\n </td> </tr>";
}

// The expected texts put their own line break after this tag, because on the pages the tag itself
// follows the preceding text directly.
const std::u16string table = u"<table border=2 cellspacing=0 width=100% bordercolor=black>";

// Compares the whole page, so that a change anywhere around the five tables shows. An empty table
// keeps its heading, followed by two line breaks: one ends the heading, the other precedes the
// closing tag, and the rows would stand between them. The last table closes without the br tag
// that separates the others.
TEST_F(TypeDefPages, OnlyEnumTemplatesLeaveTheOtherFourTablesEmpty) {
    addTemplate<DNum>("Speed");
    addTemplate<DNum>("A<B&C");
    writeTypeDefsPages();
    EXPECT_EQ(page("typedefs.htm"), u"\r\n<html> <head> <title>TypeDefs</title> <link rel=stylesheet type=\"text/css\" "
                                    u"href=\"ql_styles.css\"> </head>" +
                                        table + u"\r\n<H1><a name=\"ENUM\">ENUMs </a> </H1>\r\n" + row(u"Speed") +
                                        row(u"A&lt;B&amp;C") + u"\r\n</table><br>" + table +
                                        u"\r\n<H1><a name=\"EBIN\">EBINs </a> </H1>\r\n\r\n</table><br>" + table +
                                        u"\r\n<H1><a name=\"ESTR\">ESTRs </a> </H1>\r\n\r\n</table><br>" + table +
                                        u"\r\n<H1><a name=\"ETIM\">ETIMs </a> </H1>\r\n\r\n</table><br>" + table +
                                        u"\r\n<H1><a name=\"EDAT\">EDATs </a> </H1>\r\n\r\n</table> </html>");
}

// The templates are added in another order than that of the tables, and the two DBin entries are
// kept apart by three others. A pass thus shows both the split by kind and the kept order within a
// kind, OnOff before Mode.
TEST_F(TypeDefPages, EachTemplateStandsInTheTableOfItsKindInChainOrder) {
    addTemplate<DDat>("Day");
    addTemplate<DBin>("OnOff");
    addTemplate<DTim>("Clock");
    addTemplate<DStr>("Label");
    addTemplate<DNum>("Temp");
    addTemplate<DBin>("Mode");
    // A template of no listed kind.
    appendDevice(std::make_unique<Device>()).renameCopy("Plain");
    writeTypeDefsPages();
    const std::u16string text = page("typedefs.htm");
    struct Case {
        std::u16string anchor;
        std::u16string rows;
    };
    const std::vector<Case> cases = {{u"ENUM", row(u"Temp")},
                                     {u"EBIN", row(u"OnOff") + row(u"Mode")},
                                     {u"ESTR", row(u"Label")},
                                     {u"ETIM", row(u"Clock")},
                                     {u"EDAT", row(u"Day")}};
    for (const Case& c : cases) {
        const std::u16string heading = u"<a name=\"" + c.anchor + u"\">" + c.anchor + u"s </a> </H1>\r\n";
        // Heading, rows and closing tag are searched as one string, so a missing, surplus or
        // misplaced row in that table makes the search fail.
        EXPECT_NE(text.find(heading + c.rows + u"\r\n</table>"), std::u16string::npos)
            << platform::utf16ToUtf8(c.anchor);
    }
    EXPECT_EQ(text.find(u"Plain"), std::u16string::npos);
}

// The link target Daten has to equal the name of the second frame. With a name that no frame
// bears, a browser would open the table in a new window instead of beside the navigation.
TEST_F(TypeDefPages, FramesetAndNavigationPagesLinkTheTables) {
    writeTypeDefsPages();
    const std::u16string frames = page("typedefsFr.htm");
    // A search backwards from position 0 can match only at the start, so the result is 0 exactly
    // when the page begins with this text.
    EXPECT_EQ(frames.rfind(u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\"\r\n"
                           u"\"http://www.w3.org/TR/html4/frameset.dtd\">\r\n<html> <head>",
                           0),
              0U);
    EXPECT_NE(frames.find(u"\r\n<frameset cols=\"250,*\">\r\n<frame src=\"typedefs_verweise.htm\" "
                          u"name=\"Navigation\">\r\n<frame src=\"typedefs.htm\" name=\"Daten\">"),
              std::u16string::npos);
    EXPECT_TRUE(frames.ends_with(u"\r\n</frameset>\r\n</html>"));
    const std::u16string links = page("typedefs_verweise.htm");
    for (const std::u16string kind : {u"ENUM", u"EBIN", u"ESTR", u"ETIM", u"EDAT"}) {
        EXPECT_NE(links.find(u"<a href=\"typedefs.htm#" + kind + u"\" target=\"Daten\">" + kind + u"s</a>"),
                  std::u16string::npos)
            << platform::utf16ToUtf8(kind);
    }
    // The way back in the documentation language, as the dialog table gives it.
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":Zurueck\r\nZur\u00FCck\r\nBack\r\n", true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    // Language 1 picks the first text below the key and 2 the second. The pages have to be written
    // again after each change of language, since page() reads whatever the last call left on disk.
    for (const auto& [language, back] : {std::pair<int16_t, std::u16string>{1, u"Zur\u00FCck"}, {2, u"Back"}}) {
        systemSettings().setDokuLanguage(language);
        writeTypeDefsPages();
        EXPECT_TRUE(page("typedefs_verweise.htm")
                        .ends_with(u"\r\n<hr><p><a href=\"printall.htm\" target=_top>" + back +
                                   u"</a> </p>\r\n</body>\r\n</html>"))
            << language;
    }
}

// The list of pictures holds just the two appended here, so that page is compared whole. The list
// of display definitions has entries before BarGraph, so only the start and the end of its page
// are checked.
TEST_F(TypeDefPages, PicturesAndDisplayDefinitionsAreListedByName) {
    visPictures().append(std::make_unique<VisPict>("Tank", platform::Point{0, 0}, 0));
    visPictures().append(std::make_unique<VisPict>("Valve \"open\"", platform::Point{0, 0}, 0));
    visDefList().append(std::make_unique<VisDef>("BarGraph", int16_t{11}, 1));
    writeTypeDefsPages();
    EXPECT_EQ(page("pictdefs.htm"),
              table + u"\r\n<H1>PictDefs </H1>\r\n" + row(u"Tank") + row(u"Valve &quot;open&quot;") + u"\r\n</table>");
    const std::u16string displays = page("visualdefs.htm");
    // The first name is taken from the list itself and converted from Windows-1252, so the test
    // does not depend on which definition stands first.
    EXPECT_TRUE(displays.starts_with(table + u"\r\n<H1>VisualDefs </H1>\r\n" +
                                     row(platform::windows1252ToUtf16(visDefList().head()->name))));
    EXPECT_TRUE(displays.ends_with(row(u"BarGraph") + u"\r\n</table>"));
}

// The display page must not depend on the pictures: with an empty picture list the picture page is
// a table without rows, yet each display definition still gets its row.
TEST_F(TypeDefPages, AModelWithoutPicturesStillListsEveryDisplayDefinition) {
    visDefList().append(std::make_unique<VisDef>("Gauge", int16_t{13}, 1));
    // The expected number is counted from the list, so the test keeps its meaning when the
    // definitions present at the start change.
    std::size_t definitions = 0;
    for (const VisDef* definition = visDefList().head(); definition; definition = definition->next) {
        ++definitions;
    }
    writeTypeDefsPages();
    EXPECT_EQ(page("pictdefs.htm"), table + u"\r\n<H1>PictDefs </H1>\r\n\r\n</table>");
    const std::u16string displays = page("visualdefs.htm");
    std::size_t rows = 0;
    // Each search starts one character past the last hit, so the loop moves on and counts no row
    // twice.
    for (std::size_t at = displays.find(u"<tr> <td>"); at != std::u16string::npos;
         at = displays.find(u"<tr> <td>", at + 1)) {
        ++rows;
    }
    EXPECT_EQ(rows, definitions);
    // The list must hold more than the appended Gauge; otherwise the equality above would be met
    // by a single row.
    EXPECT_GT(rows, 1U);
    EXPECT_NE(displays.find(row(u"Gauge")), std::u16string::npos);
}

TEST_F(TypeDefPages, APageThatCannotBeWrittenIsLeftOutAndLoggedTheOthersAreWritten) {
    // The old content has no byte-order mark, so page() below reports the file if it was not
    // replaced.
    dir.write("doc/pictdefs.htm", "old");
    // A folder that bears the page's name makes writing that page fail on its own, without any
    // change of access rights, while the pages beside it can still be written.
    std::filesystem::create_directories(dir / "doc" / "typedefs.htm");
    writeTypeDefsPages();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "doc" / "typedefs.htm"));
    EXPECT_EQ(page("typedefsFr.htm").substr(0, 9), u"<!DOCTYPE");
    EXPECT_NE(page("pictdefs.htm"), u"");
    EXPECT_NE(dir.read("proj/Common.log").find("typedefs.htm"), std::string::npos);
}

// The writer must not create the missing folder. It has to return normally and name the page it
// could not write in the log.
TEST_F(TypeDefPages, NoDocumentationFolderWritesNothingAndEndsNormally) {
    // This call deletes a folder only when it is empty, which doc still is before the pages are
    // written.
    std::filesystem::remove(dir / "doc");
    writeTypeDefsPages();
    EXPECT_FALSE(std::filesystem::exists(dir / "doc"));
    EXPECT_NE(dir.read("proj/Common.log").find("visualdefs.htm"), std::string::npos);
}

// An element that keeps which documentation row it was asked for, under which module text.
class RowRecordingElement : public Element {
public:
    // A negative assign type gives an element without any assignment, so that the functions under
    // test also meet a null one. The rows are kept by reference and have to outlive the element.
    RowRecordingElement(std::string name, int16_t assignType, std::vector<std::string>& rows)
        : Element(std::move(name), 2, assignType < 0 ? nullptr : std::make_unique<Assign>(assignType)), rows_(rows) {}
    // The recorded text holds the form, the element and the location, so one comparison of the
    // vector checks which override ran, for which element and in which order.
    void writeHtmlDoc(const std::string& location) override { rows_.push_back("full " + getName() + " @ " + location); }
    void writeHtmlDocShort(const std::string& location) override {
        rows_.push_back("short " + getName() + " @ " + location);
    }

private:
    std::vector<std::string>& rows_;
};

// Root (definition "System") holding the instances Pump1, Pump2 and Pump3 of "Pump", each with a
// parameter, a system element and a type-25 element; Pump1 holds the instance Motor of "Motor".
class TypeDefPagesElementRows : public TypeDefPages {
protected:
    TypeDefPagesElementRows() {
        ModulDef* system = newModulDef("System", "");
        pump = newModulDef("Pump", "");
        ModulDef* motorDef = newModulDef("Motor", "");
        root = std::make_unique<Modul>("Root", u"", u"", nullptr, system);
        for (const char* name : {"Pump1", "Pump2", "Pump3"}) {
            // The three pumps share one definition while Motor has its own. The tests for one row
            // per definition and for the note about further instances rest on this difference.
            Modul* instance = root->appendChild(std::make_unique<Modul>(name, u"", u"", root.get(), pump));
            add(*instance, "Level", 1);
            add(*instance, "Clock", 17);
            add(*instance, "Note", 25);
            add(*instance, "Free", -1);
            pumps.push_back(instance);
        }
        motor = pumps[0]->appendChild(std::make_unique<Modul>("Motor", u"", u"", pumps[0], motorDef));
        add(*motor, "Speed", 1);
    }

    // Hands the same vector to each element, so that rows from different modules end up in one
    // list in the order of writing.
    void add(Modul& module, const std::string& name, int16_t assignType) {
        module.appendElement(std::make_unique<RowRecordingElement>(name, assignType, rows));
    }

    // Members are destroyed in reverse order, so the vector declared here outlives root and the
    // elements that refer to it.
    std::vector<std::string> rows;
    ModulDef* pump = nullptr;
    std::unique_ptr<Modul> root;
    // These pointers, like motor, lead into the tree held by root and are valid only as long as it
    // stands.
    std::vector<Modul*> pumps;
    Modul* motor = nullptr;
};

// Each case offers all four elements of Pump2 and adds up the results, so elements of another type
// have to return 0. Type 3 matches nothing, and -1 must not match the element Free, which has no
// assignment at all.
TEST_F(TypeDefPagesElementRows, TheShortFormServesType25AndTheFullFormEveryOther) {
    struct Case {
        int16_t type;
        int written;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {25, 1, {"short Note @ Loc"}}, {17, 1, {"full Clock @ Loc"}}, {3, 0, {}}, {-1, 0, {}}};
    for (const Case& c : cases) {
        rows.clear();
        int written = 0;
        for (Element* e = pumps[1]->getFirstElement(); e; e = e->getNext()) {
            written += writeElementDocIfAssignType(e, c.type, "Loc");
        }
        EXPECT_EQ(written, c.written) << c.type;
        EXPECT_EQ(rows, c.rows) << c.type;
    }
    EXPECT_EQ(writeElementDocIfAssignType(nullptr, 1, "Loc"), 0);
}

TEST_F(TypeDefPagesElementRows, FindingSearchesOwnElementsThenSubModulesThenSiblings) {
    // Loose becomes a sibling of the pumps. Its Wire is at first the only element of type 9, so a
    // search from Pump1 finds it with a last argument of 1 and gives null with 0. Once Torque
    // hangs in Motor, below Pump1, it is found before Wire.
    Modul* loose = root->appendChild(std::make_unique<Modul>("Loose", root.get()));
    add(*loose, "Wire", 9);
    EXPECT_EQ(findElementWithAssignType(pumps[0], 17, 1)->getName(), "Clock");
    EXPECT_EQ(findElementWithAssignType(pumps[0], 9, 0), nullptr);
    EXPECT_EQ(findElementWithAssignType(pumps[0], 9, 1)->getName(), "Wire");
    add(*motor, "Torque", 9);
    EXPECT_EQ(findElementWithAssignType(pumps[0], 9, 1)->getName(), "Torque");
    // The root has no elements of its own, so with 0 the search ends at once although type 9
    // exists further down. Type 5 is held by no element, so even the wide search gives null.
    EXPECT_EQ(findElementWithAssignType(root.get(), 9, 0), nullptr);
    EXPECT_EQ(findElementWithAssignType(root.get(), 5, 1), nullptr);
}

// The third argument asks for one row per definition: with 1 only Pump1 stands for the shared
// definition, with 0 each of the three pumps gets its row. The result is the number of rows
// written.
TEST_F(TypeDefPagesElementRows, OncePerDefinitionDocumentsOnlyTheFirstInstance) {
    EXPECT_EQ(writeAssignTypeDocs(pumps[0], 25, 1, 1), 1);
    EXPECT_EQ(rows, std::vector<std::string>{"short Note @ Root.Pump1"});
    rows.clear();
    EXPECT_EQ(writeAssignTypeDocs(pumps[0], 25, 0, 1), 3);
    EXPECT_EQ(rows, (std::vector<std::string>{"short Note @ Root.Pump1", "short Note @ Root.Pump2",
                                              "short Note @ Root.Pump3"}));
}

TEST_F(TypeDefPagesElementRows, ParametersAndSystemElementsOfSeveralInstancesSaySo) {
    // Types 1 and 17 add a note to the location, German for "and further instances", when the
    // module's definition has several.
    EXPECT_EQ(writeAssignTypeDocs(pumps[0], 17, 1, 1), 1);
    EXPECT_EQ(rows, std::vector<std::string>{"full Clock @ Root.Pump1 (und weitere Instanzen)"});
    rows.clear();
    // The motor's definition has one instance only.
    EXPECT_EQ(writeAssignTypeDocs(root.get(), 1, 0, 1), 4);
    // The walk goes down before it goes on: Pump1, its sub module Motor, then Pump2 and Pump3.
    // Three rows for Level and one for Speed make the 4 returned.
    EXPECT_EQ(rows, (std::vector<std::string>{"full Level @ Root.Pump1 (und weitere Instanzen)",
                                              "full Speed @ Root.Pump1.Motor",
                                              "full Level @ Root.Pump2 (und weitere Instanzen)",
                                              "full Level @ Root.Pump3 (und weitere Instanzen)"}));
    rows.clear();
    // Type 25 gets no note although the definition has three instances. With 0 as the last
    // argument the walk stays with Pump2 and does not go on to Pump3.
    EXPECT_EQ(writeAssignTypeDocs(pumps[1], 25, 0, 0), 1);
    EXPECT_EQ(rows, std::vector<std::string>{"short Note @ Root.Pump2"});
}

} // namespace
