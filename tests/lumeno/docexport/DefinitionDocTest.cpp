// The state-machine part of a definition's module page, and what the simulation library's
// documentation tables are told about definitions, instances and derivations.

#include "lumeno/docexport/DocExport.h"

#include "RecordingDocWriter.h"
#include "interfaces/DomElement.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/DocLanguage.h"
#include "support/StateMachineImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the diagram drawing: it reports a size the test sets and notes the scale in force
// at each draw call, as window width over viewport width.
class SizedDrawer : public DiagramDocDrawer {
public:
    int build(const DomElement&) override { return 3; }
    platform::Size draw(int, platform::Dc& dc) override {
        draws.push_back(std::to_string(dc.windowExt().cx) + "/" + std::to_string(dc.viewportExt().cx));
        return size;
    }
    platform::Size size{400, 300};
    std::vector<std::string> draws;
};

// The parser turns the entities in the attributes back into plain characters, so "<" and "&" must
// be escaped anew for HTML; the CDATA code holds them raw from the start. Run has neither actions
// nor transitions, which covers a state with an empty table.
const std::string machineSection =
    R"(<STATEMACHINE DID="1"><MACHINE DID="2" Name="Main Loop" TYP="PERM" Desc="Runs &lt;the&gt; pump">)"
    R"(<DURING DID="3" Desc="always &amp; ever"><![CDATA[if (a<b)	{	x = 1;}]]></DURING>)"
    R"(<STATE DID="4" Name="Idle" Type="1">)"
    R"(<ENTER DID="5" Desc="enter idle"><![CDATA[y = 0;]]></ENTER>)"
    R"(<TRANSITION DID="6" Desc="go &lt;/table&gt;" NewState="Run" Cond="a&lt;b &amp;&amp; c"/>)"
    R"(</STATE>)"
    R"(<STATE DID="7" Name="Run"/>)"
    R"(</MACHINE></STATEMACHINE>)";

class DefinitionDoc : public StateMachineImportTest {
protected:
    void document() {
        importPump(machineSection);
        ModulDef* def = findModulDef("PumpDef");
        // A failed assertion here only leaves document(); the calling test goes on to its own
        // checks.
        ASSERT_NE(def, nullptr);
        writeStateMachineDoc(*def, writer, drawer);
    }

    RecordingDocWriter writer;
    SizedDrawer drawer;
};

TEST_F(DefinitionDoc, ALargeMachineIsDrawnAtTheScaleThatFitsThePicture) {
    drawer.size = {4000, 1000};
    document();
    // Two draw calls are expected: one at scale 1/1, which yields the size, then the scaled one. A
    // width of 2000 less a border of 10 on both sides leaves 1980 for the 4000 units. The height
    // shrinks alike, 1000 * 1980 / 4000 = 495, and with its borders gives the 515 below.
    EXPECT_EQ(drawer.draws, (std::vector<std::string>{"1/1", "4000/1980"}));
    // The blank in the machine's name does not reach the file name, which the definition's name
    // starts; the picture is cut to what the machine covers and its border of 10 pixels.
    EXPECT_EQ(writer.only({"save", "jpg"}), (std::vector<std::string>{"save ../doc2/jpg/PumpDef_Main_Loop. 2000x515",
                                                                      "jpg PumpDef_Main_Loop 2000x515"}));
}

TEST_F(DefinitionDoc, TablesFollowThePictureWithEscapedTextsCodeAndConditions) {
    document();
    const std::string pre = "<pre style=\"font-family:Fixedsys,Courier; padding:10px;\">";
    // The machine's own actions come first under an empty title, then one table per state. Each
    // tab in the code becomes four blanks, and a transition's entry joins its description, its
    // target state and its condition.
    const std::vector<std::string> expected{
        "title ",
        "section DURING 1",
        "entry always &amp; ever | " + pre + "if (a&lt;b)    {    x = 1;}</pre>",
        "end",
        "title Idle",
        "section ENTER 1",
        "entry enter idle | " + pre + "y = 0;</pre>",
        "section TRANSITION 1",
        "entry (1) go &lt;/table&gt;<br> " + getNumberedText(4) + ": Run | " + pre + "a&lt;b &amp;&amp; c</pre><br>",
        "end",
        "title Run",
        "end",
    };
    EXPECT_EQ(writer.only({"title", "section", "entry", "end"}), expected);
    // The machine's description has to be written before the first table.
    EXPECT_LT(writer.find("page <br><br><br><br><br>Runs &lt;the&gt; pump"), writer.find("title "));
}

TEST_F(DefinitionDoc, TwoTabsBecomeEightBlanks) {
    // A tab is always four blanks, whatever the column: stops at every fourth column would give
    // only seven blanks after the "a".
    EXPECT_EQ(getCodeHtml(u"a\t\tb"), "<pre style=\"font-family:Fixedsys,Courier; padding:10px;\">a        b</pre>");
    EXPECT_EQ(getCodeHtml(u""), "");
}

TEST_F(DefinitionDoc, NothingIsWrittenWithoutThePicture) {
    // Without a drawing surface for the machine the tables are dropped too, not just the picture.
    writer.machineDc.reset();
    document();
    EXPECT_TRUE(writer.calls.empty());
}

// What the simulation library's tables were told, in order.
std::vector<std::string>& announced() {
    // Static, so that the library entries below can reach the log without capturing anything. It
    // therefore also keeps its content from one test to the next, and SetUp has to clear it.
    static std::vector<std::string> calls;
    return calls;
}

// Node is an independent module; Last follows it.
const std::string derivedPlant = R"(<?xml version="1.0" encoding="UTF-8"?>
<MODEL>
  <SYSTEMDEF><SETTINGS DID="1" Ctr="BA=2CTR_SETTINGS" Desk="DEX=0"/></SYSTEMDEF>
  <MODULDEF>
    <MODUL DID="10" ID="System" Info="Plant">
      <SUBMODUL DID="11" Name="Pump" ID="PumpDef" SmType="0"/>
      <SUBMODUL DID="12" Name="Unit" ID="Derived" SmType="0"/>
      <SUBMODUL DID="13" Name="Node" ID="NodeDef" SmType="1"/>
      <SUBMODUL DID="14" Name="Last" ID="PumpDef" SmType="0"/>
    </MODUL>
    <MODUL DID="50" ID="NodeDef" Info="Node"/>
    <MODUL DID="20" ID="PumpDef" Info="Pump"/>
    <MODUL DID="30" ID="Base" Info="Base"/>
    <MODUL DID="40" ID="Derived" Info="Derived" BASEMODULES="Base">
      <SUBMODUL DID="41" Name="Inner" ID="PumpDef" SmType="0"/>
    </MODUL>
  </MODULDEF>
</MODEL>
)";

class DefinitionAnnouncements : public RunTest {
protected:
    void SetUp() override {
        announced().clear();
        SimDllEntries& entries = simLibrary().entries;
        // The entries are replaced by functions that log one line per call. The first word names
        // the kind of call, and the tests sort and search by it.
        entries.AddDokTabInstanceNr = [](const char* def, uint16_t count) {
            announced().push_back("def " + std::string(def) + " " + std::to_string(count));
        };
        entries.AddModToDef = [](const char* def, const char16_t* path, uint16_t) {
            announced().push_back("mod " + std::string(def) + " " + platform::utf16ToWindows1252(path));
        };
        entries.VererbeDokTab = [](const char* derived, const char* base) {
            announced().push_back("derive " + std::string(derived) + " " + std::string(base));
        };
    }

    // Imports the plant and creates its system in the given mode. ctrSettings is appended to the
    // Ctr attribute, so ", UKE=1" makes it "BA=2, UKE=1" and an empty text leaves "BA=2".
    void build(uint16_t mode, const std::string& ctrSettings = "") {
        dir.write("statmach.txt", "###1 template\r\n");
        setModeFlag(mode);
        std::string model = derivedPlant;
        // 12 is the length of the placeholder CTR_SETTINGS; the two have to change together.
        model.replace(model.find("CTR_SETTINGS"), 12, ctrSettings);
        dir.write("modul.xml", model);
        ImportXml importer;
        ASSERT_EQ(importer.readFile("modul.xml"), 0);
        // Kept in the fixture, so the factory is still there when the test checks the log after
        // build() returns.
        factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        ASSERT_EQ(factory->CreateSystem(u"Plant"), 0);
    }

    static bool announcedCall(const std::string& call) {
        return std::find(announced().begin(), announced().end(), call) != announced().end();
    }

    std::unique_ptr<Factory> factory;
};

TEST_F(DefinitionAnnouncements, TheHtmlExportsAnnounceDerivationsInstancesThenDefinitions) {
    build(MODE_EXPORT_QHTML);
    std::vector<std::string> kinds;
    for (const std::string& call : announced()) {
        const std::string kind = call.substr(0, call.find(' '));
        // Only a change of kind is noted, so a run of equal kinds shrinks to one entry. Exactly
        // three entries then prove that the kinds come in closed blocks and never mix.
        if (kinds.empty() || kinds.back() != kind) {
            kinds.push_back(kind);
        }
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"derive", "mod", "def"})) << ::testing::PrintToString(announced());
    EXPECT_EQ(announced().front(), "derive Derived Base");
    const auto has = [](const std::string& start) {
        return std::any_of(announced().begin(), announced().end(),
                           [&](const std::string& call) { return call.rfind(start, 0) == 0; });
    };
    // Derived is used once, as Unit. Base serves only as a base module and has no instance, yet it
    // is announced with 0.
    EXPECT_TRUE(has("def Derived 1"));
    EXPECT_TRUE(has("def Base 0"));
    // The C name's "_" become "." in the announced path.
    for (const std::string& call : announced()) {
        EXPECT_EQ(call.find('_'), std::string::npos) << call;
    }
    // The three uses are Pump, Inner within Unit, and Last. Last counts here although its path is
    // not announced without UKE.
    EXPECT_TRUE(has("def PumpDef 3"));
    EXPECT_TRUE(has("mod PumpDef Unit.Inner"));
}

TEST_F(DefinitionAnnouncements, WithoutUkeAnIndependentModuleAndThoseAfterItStayOut) {
    build(MODE_EXPORT_QHTML);
    // Node has SmType 1. Last is an ordinary module that stays out only because it follows Node in
    // the same list; Unit, which stands before Node, is still announced.
    EXPECT_FALSE(announcedCall("mod NodeDef Node")) << ::testing::PrintToString(announced());
    EXPECT_FALSE(announcedCall("mod PumpDef Last"));
    EXPECT_TRUE(announcedCall("mod Derived Unit"));
}

TEST_F(DefinitionAnnouncements, WithUkeIndependentModulesAreAnnounced) {
    // The model is the same as before; the added setting alone brings back both Node and Last.
    build(MODE_EXPORT_QHTML, ", UKE=1");
    EXPECT_TRUE(announcedCall("mod NodeDef Node")) << ::testing::PrintToString(announced());
    EXPECT_TRUE(announcedCall("mod PumpDef Last"));
}

TEST_F(DefinitionAnnouncements, OtherModesAnnounceNothing) {
    // The model still holds a derivation and several instances, so the empty log is due to the
    // mode alone.
    build(MODE_EXPORT_CTR);
    EXPECT_TRUE(announced().empty()) << ::testing::PrintToString(announced());
}

} // namespace
