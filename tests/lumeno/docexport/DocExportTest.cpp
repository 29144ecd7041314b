// The HTML documentation export over a small plant, written through a recording writer: the order
// of its steps, which definitions get a page, the sections of a page and the main page's tables.

#include "lumeno/docexport/DocExport.h"

#include "RecordingDocWriter.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/run/RunModel.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Tank has two instances; Empty's instance has no element; VirtDef is virtual and Unused has no
// instance. The signal surfaces of TankDef: one drawn, one that lies above its origin, one higher
// than the picture.
const std::string plant = R"(<?xml version="1.0" encoding="UTF-8"?>
<MODEL>
  <SYSTEMDEF><SETTINGS DID="1" Ctr="BA=2" Desk="DEX=0"/></SYSTEMDEF>
  <DEVICEDEF>
    <ENUM DID="2" ID="TLevel" Dez="1" Digits="5" Low="0" High="100" Alarm1="0 100" Alarm2="0 100"/>
  </DEVICEDEF>
  <MODULDEF>
    <MODUL DID="10" ID="System" Info="Plant">
      <ELEMENT DID="11" Name="Speed" ID="TLevel" AssignType="PAR"/>
      <SUBMODUL DID="12" Name="Tank" ID="TankDef" SmType="0"/>
      <SUBMODUL DID="13" Name="Tank2" ID="TankDef" SmType="0"/>
      <SUBMODUL DID="14" Name="Empty" ID="EmptyDef" SmType="0"/>
      <SUBMODUL DID="15" Name="Ghost" ID="VirtDef" SmType="0"/>
    </MODUL>
    <MODUL DID="20" ID="TankDef" Info="Tank">
      <ELEMENT DID="21" Name="Level" ID="TLevel" AssignType="PAR"/>
      <ELEMENT DID="22" Name="Full" ID="TLevel" AssignType="FLAG"/>
      <ELEMENT DID="23" Name="Ain" ID="TLevel" AssignType="AI" AssignString="AI_1"/>
      <SIGNAL DID="24" Nr="S1">
        <RECT DID="25" PosX="0" PosY="-200" SizeX="200" SizeY="200" PenSize="1" FillMode="0" Color="BLACK"/>
      </SIGNAL>
      <SIGNAL DID="26" Nr="Above">
        <RECT DID="27" PosX="0" PosY="100" SizeX="20" SizeY="20" PenSize="1" FillMode="0" Color="BLACK"/>
      </SIGNAL>
      <SIGNAL DID="28" Nr="Tall">
        <RECT DID="29" PosX="0" PosY="-9000" SizeX="20" SizeY="9000" PenSize="1" FillMode="0" Color="BLACK"/>
      </SIGNAL>
    </MODUL>
    <MODUL DID="30" ID="EmptyDef" Info="Empty" REM="a &lt;b&gt;&#13;&#10;c &amp; d"/>
    <MODUL DID="40" ID="VirtDef" Info="Virtual" VIRT="1"/>
    <MODUL DID="50" ID="Unused" Info="Unused"/>
  </MODULDEF>
</MODEL>
)";

// Gives every test a fresh recorder and an empty factory. A test calls build() with the mode it
// wants, sets the recorder's answers if needed, runs generateDocumentation and then looks through
// writer.calls. The two aliases below let one fixture serve two suite names.
class DocExportTest : public RunTest {
protected:
    // The order counts: the template and modul.xml must be on disk and the mode flag set before
    // the import and CreateSystem run. The XML is read back by its bare name, so the run has to
    // resolve names in the folder that dir writes to. The method returns void because ASSERT_EQ
    // needs that.
    void build(uint16_t mode) {
        dir.write("statmach.txt", "###1 template\r\n");
        setModeFlag(mode);
        dir.write("modul.xml", plant);
        ImportXml importer;
        ASSERT_EQ(importer.readFile("modul.xml"), 0);
        factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        ASSERT_EQ(factory->CreateSystem(u"Plant"), 0);
    }

    // The tests count the texts from 1, getNumberedText from 0: text(24) fetches number 23.
    static std::string text(int n) { return getNumberedText(n - 1); }

    // Held as a member so that what build() created outlives build() and is there while the export
    // runs.
    std::unique_ptr<Factory> factory;
    RecordingDocWriter writer;
};

using DocExport = DocExportTest;
using DocSections = DocExportTest;

TEST_F(DocExport, StepsFollowInTheirOrder) {
    build(MODE_EXPORT_HTML);
    // The recorder answers false by default; the expected list needs the "sim 0" step.
    writer.simulated = true;
    ASSERT_EQ(generateDocumentation(writer, nullptr), 0);
    // TankDef has two instances but one page. The pages follow the definitions' order in the XML,
    // all table pages come after the last module page, and "delete" is the recorder's line for
    // finish(), which has to be last. The picture size equals that of the recorder's signal
    // bitmap.
    const std::vector<std::string> expected{
        "export 1",
        "type 0",
        "pictures 2000x2000",
        "open Modul_System.htm System",
        "close",
        "open Modul_TankDef.htm TankDef",
        "close",
        "open Modul_EmptyDef.htm EmptyDef",
        "close",
        "openass Tab_Par.htm",
        "closeass",
        "openass Tab_AEin.htm",
        "closeass",
        "writepar",
        "sim 0",
        "delete",
    };
    // Whole first words are compared, so "close" does not bring in "closeass". Page texts,
    // contents entries and saved pictures are left out, and changes to them do not touch this
    // test.
    EXPECT_EQ(writer.only(
                  {"export", "type", "pictures", "open", "close", "openass", "closeass", "writepar", "sim", "delete"}),
              expected);
}

TEST_F(DocExport, VirtualAndInstancelessDefinitionsGetNoPage) {
    build(MODE_EXPORT_QHTML);
    ASSERT_EQ(generateDocumentation(writer, nullptr), 0);
    // System has an instance of VirtDef, named Ghost, so there it is the VIRT mark that keeps the
    // page away. No SUBMODUL names Unused.
    for (const char* page : {"open Modul_VirtDef.htm", "open Modul_Unused.htm"}) {
        EXPECT_EQ(writer.find(page), writer.calls.size()) << page;
    }
}

TEST_F(DocExport, ThePageOfAnInstanceWithoutElementsSaysSoAfterItsTables) {
    build(MODE_EXPORT_QHTML);
    ASSERT_EQ(generateDocumentation(writer, nullptr), 0);
    const std::size_t open = writer.find("open Modul_EmptyDef.htm");
    const std::size_t intern = writer.find("ass <h3><font color=\"green\">Intern", open);
    const std::size_t none = writer.find("ass " + text(24) + "\n", open);
    const std::size_t machines = writer.find("write <h3 class=\"newpage\"><br>", open);
    // A call that was not found has the position calls.size(), the largest there is, so a missing
    // Intern heading or a missing text fails these comparisons too.
    EXPECT_LT(intern, none);
    EXPECT_LT(none, machines);
    // A page with rows does not say it.
    const std::size_t tank = writer.find("open Modul_TankDef.htm");
    // The search runs on past TankDef's page and may meet the text on a later one, or end at
    // calls.size(). A position before the page's close is what would mean that this page says it.
    EXPECT_GT(writer.find("ass " + text(24) + "\n", tank), writer.find("close", tank));
}

TEST_F(DocExport, TheRemarkIsTextWhoseLinesKeepTheirBreaks) {
    build(MODE_EXPORT_QHTML);
    ASSERT_EQ(generateDocumentation(writer, nullptr), 0);
    const std::size_t open = writer.find("open Modul_EmptyDef.htm");
    // The XML attribute decodes to "a <b>", CR LF, "c & d". The page must escape the markup
    // characters again and put a <br> after the line break. The break is given as character
    // references in the plant because an XML parser turns a literal one in an attribute into
    // blanks.
    EXPECT_LT(writer.find("ass a &lt;b&gt;\r\n<br>c &amp; d", open), writer.find("close", open));
}

TEST_F(DocExport, TheQuickExportNeverCallsTheSimulatedDisplay) {
    build(MODE_EXPORT_QHTML);
    // A display is on offer, so a record without "sim" shows that the mode left it out, not that
    // there was none.
    writer.simulated = true;
    ASSERT_EQ(generateDocumentation(writer, nullptr), 0);
    EXPECT_EQ(writer.find("sim"), writer.calls.size());
    // The quick mode announces itself with 0, the full export with 1, and does so before any other
    // call.
    EXPECT_EQ(writer.calls.front(), "export 0");
}

TEST_F(DocExport, APageThatDoesNotOpenEndsTheWriterAndTheExportFails) {
    build(MODE_EXPORT_HTML);
    // TankDef is the second page: System is already written when the failure comes, and EmptyDef
    // would be next.
    writer.failingPages = {"Modul_TankDef.htm"};
    EXPECT_EQ(generateDocumentation(writer, nullptr), -1);
    ASSERT_FALSE(writer.calls.empty());
    // finish() must run on the failing path as well, as the last call, while the remaining pages
    // and the collected texts are dropped.
    EXPECT_EQ(writer.calls.back(), "delete");
    EXPECT_EQ(writer.find("open Modul_EmptyDef.htm"), writer.calls.size());
    EXPECT_EQ(writer.find("writepar"), writer.calls.size());
}

TEST_F(DocExport, FilesTheWriterCouldNotWriteFailTheExport) {
    build(MODE_EXPORT_HTML);
    // finish() returns this count after all steps have run. The export turns it into -1 and does
    // not hand the count on.
    writer.failedFiles = 2;
    EXPECT_EQ(generateDocumentation(writer, nullptr), -1);
    EXPECT_EQ(writer.calls.back(), "delete");
}

TEST_F(DocSections, TheContentsListEveryTablePageOnceAndNoTableOfAModulePage) {
    build(MODE_EXPORT_QHTML);
    ASSERT_EQ(generateDocumentation(writer, nullptr), 0);
    std::set<std::string> listed;
    for (const std::string& call : writer.only({"contents"})) {
        EXPECT_EQ(call.find("Tab_Flags.htm"), std::string::npos) << call;
        EXPECT_EQ(call.find("Tab_Rtc.htm"), std::string::npos) << call;
        EXPECT_TRUE(listed.insert(call).second) << "listed twice: " << call;
    }
    // Without this check the loops around it would pass on a record that has no contents entry at
    // all.
    EXPECT_LT(writer.find("contents Tab_Par.htm"), writer.calls.size());
    // Each entry goes with the table page that is written right after it.
    for (std::size_t at = writer.find("contents"); at < writer.calls.size(); at = writer.find("contents", at + 1)) {
        // Has to be an ASSERT: the next line reads the call after the entry, which must exist.
        ASSERT_LT(at + 1, writer.calls.size());
        EXPECT_EQ(writer.calls[at + 1].substr(0, 8), "openass ") << writer.calls[at];
    }
    // The flag table is still on the module page, under its own heading.
    const std::size_t tank = writer.find("open Modul_TankDef.htm");
    // Full in TankDef is the plant's FLAG element, so a flag table does exist; it just gets no
    // contents entry.
    EXPECT_LT(writer.find("ass <h4>Flag</h4> \n", tank), writer.find("close", tank));
}

TEST_F(DocSections, TheMainTablesShowADefinitionOnceUnderItsFirstInstance) {
    build(MODE_EXPORT_QHTML);
    ASSERT_EQ(generateDocumentation(writer, nullptr), 0);
    const std::size_t open = writer.find("openass Tab_Par.htm");
    const std::size_t close = writer.find("closeass", open);
    std::vector<std::string> locations;
    // Looks at the calls between opening and closing the parameter page. A location is what
    // follows the five characters "Loc: " up to the end of its table cell.
    for (std::size_t i = open; i < close; ++i) {
        const std::size_t at = writer.calls[i].find("Loc: ");
        if (at != std::string::npos) {
            const std::string rest = writer.calls[i].substr(at + 5);
            locations.push_back(rest.substr(0, rest.find("</td>")));
        }
    }
    // The plant has two PAR elements. Speed belongs to System and is found at Root. Level belongs
    // to TankDef and is listed under its first instance, Root.Tank; Tank2 gets no row of its own
    // and shows in the suffix alone.
    EXPECT_EQ(locations, (std::vector<std::string>{"Root", "Root.Tank (und weitere Instanzen)"}));
}

TEST_F(DocSections, SignalPicturesAreNumberedOverThePagesAndKeptInsideThePicture) {
    build(MODE_EXPORT_QHTML);
    // The counter holds the last number used, so the three pictures become 5, 6 and 7, and it ends
    // at 7.
    docOutput().signalPictureNumber = 4;
    ASSERT_EQ(generateDocumentation(writer, nullptr), 0);
    const std::vector<std::string> pictures = writer.only({"savesignal", "jpg"});
    // TankDef's three signals give two calls each: the picture is saved, then inserted into the
    // page.
    ASSERT_EQ(pictures.size(), 6u) << ::testing::PrintToString(writer.calls);
    for (int k = 0; k < 3; ++k) {
        const std::string number = std::to_string(5 + k);
        // The saved name carries the path and ends in a dot, the inserted one is the bare name.
        // The blank after the number keeps signal5 from matching a longer number.
        EXPECT_EQ(pictures[2 * k].rfind("savesignal ..\\doc2\\jpg\\signal" + number + ". ", 0), 0u) << pictures[2 * k];
        EXPECT_EQ(pictures[2 * k + 1].rfind("jpg signal" + number + " ", 0), 0u) << pictures[2 * k + 1];
    }
    // Each picture is cut to what its surface draws with a margin of 10 all round, wherever that
    // lies (the square above the surface's origin too); the one higher than the picture keeps what
    // the picture holds.
    std::vector<std::pair<int, int>> sizes;
    for (const std::string& call : {pictures[1], pictures[3], pictures[5]}) {
        // The size is the last word of the call. With "jpg signal5 220x220", stoi stops at the x
        // and gives the width, and the part after the x gives the height.
        const std::string size = call.substr(call.rfind(' ') + 1);
        sizes.emplace_back(std::stoi(size), std::stoi(size.substr(size.find('x') + 1)));
    }
    // Sorted by width, then height, so the checks do not depend on the order of the surfaces:
    // about 40x40 for Above, 40x2000 for Tall and 220x220 for S1.
    std::sort(sizes.begin(), sizes.end());
    ASSERT_EQ(sizes.size(), 3u);
    // The squares' sides are 20 and 200 units, give or take a pixel of their frames.
    const auto around = [](int side, int drawn) { return side >= drawn + 18 && side <= drawn + 22; };
    EXPECT_TRUE(around(sizes[0].first, 20) && around(sizes[0].second, 20)) << ::testing::PrintToString(pictures);
    // Tall would need about 9020 in height; it is cut to the 2000 that the bitmap has.
    EXPECT_TRUE(around(sizes[1].first, 20) && sizes[1].second == 2000) << ::testing::PrintToString(pictures);
    EXPECT_TRUE(around(sizes[2].first, 200) && around(sizes[2].second, 200)) << ::testing::PrintToString(pictures);
    EXPECT_NE(writer.find("write Above"), writer.calls.size());
    EXPECT_EQ(docOutput().signalPictureNumber, 7);
}

TEST_F(DocSections, MethodsAreHeadedEvenWithoutFunctions) {
    build(MODE_EXPORT_QHTML);
    ASSERT_EQ(generateDocumentation(writer, nullptr), 0);
    const std::size_t open = writer.find("open Modul_EmptyDef.htm");
    // The heading is given in full because the shorter start that an earlier test searches for
    // matches this one too.
    const std::size_t methods = writer.find("write <h3 class=\"newpage\"><br>Methoden:</h3>\r\n\r\n", open);
    EXPECT_LT(methods, writer.find("close", open));
    // The text has to be the very next call, with nothing between the heading and it.
    EXPECT_EQ(writer.calls[methods + 1], "ass " + text(19) + "\r\n");
}

TEST_F(DocSections, SubModuleLinksNameThePagesOfTheirDefinitions) {
    build(MODE_EXPORT_QHTML);
    ASSERT_EQ(generateDocumentation(writer, nullptr), 0);
    const std::size_t open = writer.find("open Modul_System.htm");
    const std::size_t close = writer.find("close", open);
    EXPECT_LT(writer.find("ass <a href=\"Modul_TankDef.htm\">", open), close);
    EXPECT_LT(writer.find("ass <a href=\"Modul_EmptyDef.htm\">", open), close);
    // Ghost's definition has no page, so System must not link to one. A position beyond the page's
    // close, or none, is right.
    EXPECT_GT(writer.find("ass <a href=\"Modul_VirtDef.htm\">", open), close);
    const std::size_t tank = writer.find("open Modul_TankDef.htm");
    // TankDef has no submodules: two calls after the heading text(17) comes text(18) in place of
    // links.
    EXPECT_EQ(writer.calls[writer.find("write " + text(17), tank) + 2], "ass " + text(18) + "\r\n");
}

class ModulePageFile : public RunTest {};

TEST_F(ModulePageFile, NamesKeepLettersDigitsUnderscoresAndHyphens) {
    struct Case {
        const char* definition;
        const char* file;
    };
    // Each other character becomes one underscore and none are merged or dropped: "../x" turns
    // into "___x", which after "Modul_" makes four underscores in a row. Path separators therefore
    // cannot lead out of the folder, and an empty name still gives a file name.
    for (const Case& c : {Case{"Tank_2-a", "Modul_Tank_2-a.htm"}, Case{"../x", "Modul____x.htm"},
                          Case{"a/b\\c", "Modul_a_b_c.htm"}, Case{"", "Modul_.htm"}}) {
        EXPECT_EQ(modulePageFile(c.definition), c.file) << c.definition;
    }
}

} // namespace
