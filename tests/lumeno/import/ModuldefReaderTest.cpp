/*
 * Runs MODULDEF sections through the importer and checks the definitions, entries, surfaces and
 * elements they produce, found again through modulDefList and findModulDef. There are two ways in:
 * walk stops once the sections are read, so definitions are seen as the reader left them, while
 * import takes a file through readFile and so includes the later steps that prune, bind and count.
 * Small helpers flatten the linked lists into strings, which lets one comparison cover content and
 * order. Tests that go through a table of cases open a CaseRun for each, because the definitions
 * are reached through free functions and not through the importer.
 */
#include "lumeno/import/ModuldefReader.h"

#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class ModuldefReaderTest : public RunTest {
protected:
    // Without the template, building the importer would send a message of its own, and the tests
    // that expect no messages would fail.
    void SetUp() override { dir.write("statmach.txt", "###1 template\r\n"); }

    // Only the walk: what the section reader made, before the steps after it.
    void walk(const std::string& moduldef, const std::string& rootAttributes = "",
              const std::string& sectionsBefore = "") {
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
        // rootAttributes is joined straight to the tag name, so a caller has to begin it with a
        // blank, as in R"( Ctr="EH=0")".
        const auto parsed = parser.parse("<MODEL" + rootAttributes + ">" + sectionsBefore + "<MODULDEF>" + moduldef +
                                             "</MODULDEF></MODEL>",
                                         "modul.xml");
        ASSERT_TRUE(parsed.root);
        importer->importSections(parsed.root);
    }

    // The whole import of a model file.
    void import(const std::string& moduldef) {
        dir.write("modul.xml", "<?xml version=\"1.0\"?><MODEL><MODULDEF>" + moduldef + "</MODULDEF></MODEL>");
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
        ASSERT_EQ(importer->readFile("modul.xml"), 0);
    }

    XmlParser parser;
    std::unique_ptr<ImportXml> importer;
};

// The size and the index are both shown because an expanded array keeps its full size on the first
// entry only.
std::vector<std::string> entries(const ModulDef& def) {
    std::vector<std::string> out;
    for (const SubModulDef* e = def.getFirstSubModul(); e; e = e->getNext()) {
        out.push_back(e->getName() + " " + e->getId() + " size=" + std::to_string(e->getArraySize()) +
                      " index=" + std::to_string(e->getInstanceIndex()) + " " + e->getContext());
    }
    return out;
}

// Follows the list from its first surface, which is the one read last, so the lines come out in
// reverse file order.
std::vector<std::string> surfaces(const ModulDef& def) {
    std::vector<std::string> out;
    for (const Surface* s = def.getFirstSurface(); s; s = s->getNext()) {
        out.push_back(s->getTypeName() + " " + s->getName() + " " + std::to_string(s->backgroundColour) + "/" +
                      std::to_string(s->foregroundColour) + " " + s->getContext());
    }
    return out;
}

std::vector<std::string> definitionNames() {
    std::vector<std::string> out;
    for (const ModulDef* d = modulDefList(); d; d = d->getNext()) {
        out.push_back(d->getName());
    }
    return out;
}

TEST_F(ModuldefReaderTest, ArraysAreExpandedExceptModulePointers) {
    struct Case {
        const char* name;
        std::string submodul;
        std::vector<std::string> entries;
    };
    const std::string at = "???\tSDL/MODULDEF/MODUL/ID System/SUBMODUL/DID 7/";
    // Pump[3] gives three entries: the first keeps the plain name, size 3 and index 0, the others
    // are called Pump2 and Pump3 with size 1 and index 1 and 2. A module pointer stays one entry
    // that carries its size. A size in the name read after ArraySize replaces it, so 2 becomes 3.
    // Size 0 still leaves one entry.
    const Case cases[] = {
        {"Pump[3]",
         R"(<SUBMODUL DID="7" Name="Pump[3]" ID="PumpDef" SmType="0"/>)",
         {"Pump PumpDef size=3 index=0 " + at, "Pump2 PumpDef size=1 index=1 " + at,
          "Pump3 PumpDef size=1 index=2 " + at}},
        {"module pointer",
         R"(<SUBMODUL DID="7" Name="Ptr" ID="PumpDef" SmType="3" ArraySize="3"/>)",
         {"Ptr PumpDef size=3 index=0 " + at}},
        {"Name after ArraySize",
         R"(<SUBMODUL DID="7" ArraySize="2" Name="V[3]" ID="PumpDef" SmType="0"/>)",
         {"V PumpDef size=3 index=0 " + at, "V2 PumpDef size=1 index=1 " + at, "V3 PumpDef size=1 index=2 " + at}},
        {"size 0",
         R"(<SUBMODUL DID="7" Name="Z" ArraySize="0" ID="PumpDef" SmType="0"/>)",
         {"Z PumpDef size=0 index=0 " + at}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // PumpDef stands before System so that the definition the entries name has already been
        // read.
        walk(R"(<MODUL ID="PumpDef"/><MODUL DID="99" ID="System">)" + c.submodul + "</MODUL>");
        ASSERT_NE(findModulDef("System"), nullptr) << c.name;
        EXPECT_EQ(entries(*findModulDef("System")), c.entries) << c.name;
        // The MODUL has a debug id of 99, but its place is given by its ID; the elements below it
        // are placed by DID.
        EXPECT_EQ(findModulDef("System")->getContext(), "???\tSDL/MODULDEF/MODUL/ID System/") << c.name;
        EXPECT_TRUE(sentMessages().empty()) << c.name << testing::PrintToString(sentMessages());
    }
}

TEST_F(ModuldefReaderTest, SurfacesAreKeptNewestFirstAndSignalsDrawBlackOnWhite) {
    walk(
        R"(<MODUL ID="System"><SURFACE_VIS DID="1" Nr="Main"/><COMMENT>x</COMMENT><SURFACE_ICON DID="2" Nr="Icon"/>)"
        R"(<SIGNAL DID="3" Nr="Sig"/><SURFACE_CTR DID="4" Nr="5"/><SIGNAL_ICON DID="5"/><SURFACE_PRINT DID="6" Nr="P"/>)"
        R"(<FUNCTION DID="7"/><STATEMACHINE DID="8"/><ACTIVITYCHARTS DID="9"/><CMP_PORT DID="10"/></MODUL>)");
    const std::string at = "???\tSDL/MODULDEF/MODUL/ID System/";
    // Only the two signal kinds come with colours, 16777215 (0xFFFFFF, white) behind 0 (black).
    // The others stay at the notSet mark.
    const std::string notSet = std::to_string(Surface::notSet);
    // SIGNAL_ICON has no Nr, which gives the name 0, and its type name SIGICON differs from its
    // tag. FUNCTION, STATEMACHINE, ACTIVITYCHARTS and CMP_PORT make no surface.
    EXPECT_EQ(surfaces(*findModulDef("System")),
              (std::vector<std::string>{
                  "SURFACE_PRINT P " + notSet + "/" + notSet + " " + at + "SURFACE_PRINT/DID 6/",
                  "SIGICON 0 16777215/0 " + at + "SIGNAL_ICON/DID 5/",
                  "SURFACE_CTR 5 " + notSet + "/" + notSet + " " + at + "SURFACE_CTR/DID 4/",
                  "SIGNAL Sig 16777215/0 " + at + "SIGNAL/DID 3/",
                  "SURFACE_ICON Icon " + notSet + "/" + notSet + " " + at + "SURFACE_ICON/DID 2/",
                  "SURFACE_VIS Main " + notSet + "/" + notSet + " " + at + "SURFACE_VIS/DID 1/",
              }));
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
    // Back at the root, which shows that each level opened during the walk was closed again. A
    // level left open would put later messages in the wrong place.
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
    // The children that make no surface are still known tags and must not be logged as unknown.
    EXPECT_EQ(dir.read("Common.log").find("Unbekanntes"), std::string::npos);
}

TEST_F(ModuldefReaderTest, ControllerSurfacesNeedTheEmbeddedDisplaySetting) {
    struct Case {
        const char* rootAttributes;
        const char* body;
        std::vector<std::string> kinds;
        uint8_t controllerSurface;
    };
    // Without the attribute, controller surfaces are read. With EH=0 a SURFACE_CTR is dropped
    // without a message and leaves the flag alone. In the second case the SURFACE_VIS comes last,
    // so it stands first in the list and sets the flag back to 0.
    const Case cases[] = {
        {"", R"(<SURFACE_CTR DID="1" Nr="0"/>)", {"SURFACE_CTR"}, 1},
        {"", R"(<SURFACE_CTR DID="1" Nr="0"/><SURFACE_VIS DID="2"/>)", {"SURFACE_VIS", "SURFACE_CTR"}, 0},
        {R"( Ctr="EH=0")", R"(<SURFACE_CTR DID="1" Nr="0"/>)", {}, 0},
        // The flag keeps the value of the last surface read.
        {R"( Ctr="EH=0")", R"(<SURFACE_VIS DID="2"/><SURFACE_CTR Nr="0"/>)", {"SURFACE_VIS"}, 0},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        walk(std::string(R"(<MODUL ID="System">)") + c.body + "</MODUL>", c.rootAttributes);
        std::vector<std::string> kinds;
        for (const Surface* s = findModulDef("System")->getFirstSurface(); s; s = s->getNext()) {
            kinds.push_back(s->getTypeName());
        }
        EXPECT_EQ(kinds, c.kinds) << c.body << c.rootAttributes;
        EXPECT_EQ(importer->controllerSurface, c.controllerSurface) << c.body << c.rootAttributes;
        EXPECT_TRUE(sentMessages().empty()) << c.body << testing::PrintToString(sentMessages());
    }
}

TEST_F(ModuldefReaderTest, OtherChildrenHaveTheirReadersOrAreLogged) {
    // One unknown tag stands directly in the section and one inside the MODUL, since each level
    // has to log its own and then go on reading.
    walk(R"(<DEBUG File="defs.src"/><OTHER/><MODUL ID="System" Info="Root" DID="1">)"
         R"(<EMB_HMI DID="2" SX="240"/><ELEMENT DID="3" Name="Speed"/><STRANGE/></MODUL>)");
    const ModulDef* system = findModulDef("System");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getSourceName(), std::optional<std::string>("defs.src"));
    // front needs an entry to refer to, so an empty list has to end the test here.
    ASSERT_FALSE(embDisplayList().empty());
    EXPECT_EQ(embDisplayList().front().getOwner(), system);
    EXPECT_EQ(embDisplayList().front().sx, 240);
    // The DEBUG in front of the MODUL names the source file for everything after it, down to the
    // children of the definition.
    EXPECT_EQ(embDisplayList().front().context, "defs.src\tSDL/MODULDEF/MODUL/ID System/EMB_HMI/DID 2/");
    const std::string log = dir.read("Common.log");
    EXPECT_NE(log.find("Unbekanntes Xml-Tag: OTHER\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Unbekanntes Xml-Tag: STRANGE\r\n"), std::string::npos) << log;
    EXPECT_EQ(errHandler().getContextPath(), "defs.src\tSDL/");
}

TEST_F(ModuldefReaderTest, ElementsJoinTheirDefinitionInFileOrderWithTheirContextAndTemplate) {
    const auto selections = [](int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            out += "<EB_ENTRY SelTxt=\"S" + std::to_string(i) + "\"/>";
        }
        return out;
    };
    // The templates cover the different sizes: three selections fit one byte, the twelve of
    // TFaults take an unsigned short, FTYPE 6 gives a float. They are passed to walk as a section
    // of their own ahead of the MODULDEF.
    const std::string devices =
        R"(<DEVICEDEF><ENUM DID="1" ID="TLevel" Dez="1" Low="0" High="100"/><ENUM DID="2" ID="TFlow" FTYPE="6"/>)"
        R"(<EBIN DID="3" ID="TMode" NumSel="3">)" +
        selections(3) + R"(</EBIN><EBIN DID="4" ID="TFaults" NumSel="-12">)" + selections(12) +
        R"(</EBIN><ESTR DID="5" ID="TName" MaxChar="8"/><ETIM DID="6" ID="TTime"/><EDAT DID="7" ID="TDate"/>)"
        "</DEVICEDEF>";
    // The submodule and the surface between the elements must not break the chain of elements, and
    // the element of the other definition must not join it.
    walk(R"(<MODUL ID="Other"><ELEMENT DID="20" Name="Elsewhere" ID="TLevel" AssignType="PAR"/></MODUL>)"
         R"(<MODUL ID="Pump"><ELEMENT DID="10" Name="Level" ID="TLevel" AssignType="PAR" CF="B3P1V1")"
         R"( AssignString="A1"/><SUBMODUL DID="11" Name="M" ID="Other" SmType="0"/>)"
         R"(<ELEMENT DID="12" Name="Flow" ID="TFlow" AssignType="EVA" AssignString="Level*2" Sim="Flow=Level"/>)"
         R"(<SURFACE_VIS DID="13"/><ELEMENT DID="14" Name="Mode" ID="TMode" AssignType="PAR"/>)"
         R"(<ELEMENT DID="15" Name="Faults" ID="TFaults" AssignType="IN" AssignString="DI1"/>)"
         R"(<ELEMENT DID="16" Name="Label" ID="TName" AssignType="PAR"/>)"
         R"(<ELEMENT DID="17" Name="Start" ID="TTime" AssignType="RTC" AssignString="T"/>)"
         R"(<ELEMENT DID="18" Name="Service" ID="TDate" AssignType="RTC" AssignString="D"/>)"
         R"(<ELEMENT DID="19" Name="Temp" ID="TLevel" AssignType="AI"/></MODUL>)",
         "", devices);
    const ModulDef* pump = findModulDef("Pump");
    ASSERT_NE(pump, nullptr);
    // The reader leaves the ComType as written: preparing the assign belongs to the checks.
    const std::string at = "???\tSDL/MODULDEF/MODUL/ID Pump/ELEMENT/DID ";
    // The fields are name, template, assign type, ComType, assign string, simulation, bytes, sign,
    // C type and place. An empty field still brings its blank: Flow has no ComType and shows two
    // blanks after the 3, Mode has no assign string either and shows three after the 1.
    const std::vector<std::string> expected{
        "Level TLevel 1 B3P1V1 A1 - 2 1 short " + at + "10/",
        "Flow TFlow 3  Level*2 Flow=Level 4 1 float " + at + "12/",
        "Mode TMode 1   - 1 0 unsigned char " + at + "14/",
        "Faults TFaults 18  DI1 - 2 0 unsigned short " + at + "15/",
        "Label TName 1   - 4 1 QL_char " + at + "16/",
        "Start TTime 31  T - 4 1 long " + at + "17/",
        "Service TDate 31  D - 4 1 long " + at + "18/",
        "Temp TLevel 8   - 2 1 short " + at + "19/",
    };
    std::vector<std::string> read;
    for (ElementDef* e = pump->getFirstElementDef(); e; e = e->next.get()) {
        // Has to come before size, sign and C type are asked for, as it derives them from the
        // template.
        e->deriveSizeAndSign();
        read.push_back(e->name + " " + e->deviceName + " " + std::to_string(e->assignType) + " " + e->comType + " " +
                       e->assignString + " " + (e->sim.empty() ? "-" : e->sim) + " " +
                       std::to_string(e->getByteSize()) + " " + std::to_string(e->isSigned()) + " " + e->getCType() +
                       " " + e->contextPath);
    }
    EXPECT_EQ(read, expected);
    // Faults is the fourth element in file order, hence three steps from the first.
    EXPECT_EQ(pump->findElementDef("Faults"), pump->getFirstElementDef()->next->next->next.get());
    // The search stays within the one definition: Elsewhere exists, but in Other.
    EXPECT_EQ(pump->findElementDef("Elsewhere"), nullptr);
    ASSERT_NE(findModulDef("Other")->getFirstElementDef(), nullptr);
    EXPECT_EQ(findModulDef("Other")->getFirstElementDef()->next, nullptr);
    EXPECT_FALSE(pump->getFirstElementDef()->isProcElement());
    // The templates are kept short; what they lack is theirs to report.
    for (const std::string& line : sentMessages()) {
        EXPECT_EQ(line.find("MODULDEF"), std::string::npos) << line;
    }
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(ModuldefReaderTest, ARecursiveContainmentEndsTheRunNamingBothDefinitions) {
    struct Case {
        const char* name;
        std::string model;
        std::string message;
    };
    // In the longer loop the entries of P and Q name definitions that are not read yet, so nothing
    // is wrong until R closes the circle. The message therefore names P, which is reached again,
    // and R, which holds the closing entry.
    const Case cases[] = {
        {"itself", R"(<MODUL ID="P"><SUBMODUL DID="1" Name="Me" ID="P" SmType="0"/></MODUL>)",
         "recursiv modul (P <--> P)"},
        {"P, Q, R, P",
         R"(<MODUL ID="P"><SUBMODUL DID="1" Name="Q" ID="Q" SmType="0"/></MODUL>)"
         R"(<MODUL ID="Q"><SUBMODUL DID="2" Name="R" ID="R" SmType="0"/></MODUL>)"
         R"(<MODUL ID="R"><SUBMODUL DID="3" Name="P" ID="P" SmType="0"/></MODUL>)",
         "recursiv modul (P <--> R)"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // The line that reports the fatal message is its entry in the log: the run's own sink writes it.
        errHandler().setLineSink(nullptr);
        setModeFlag(MODE_EXPORT_CTR);
        // EXPECT_EXIT runs the walk in a child process, because it ends with exit(1). What the
        // child changes in memory is lost to the test, so the message is looked up in the log
        // file.
        EXPECT_EXIT(walk(c.model), ::testing::ExitedWithCode(1), "") << c.name;
        const std::string log = dir.read("Common.log");
        EXPECT_NE(log.find(c.message + "\r\n"), std::string::npos) << c.name << ": " << log;
    }
}

TEST_F(ModuldefReaderTest, AnElementNameLongerThanAFieldHoldsEndsTheRunNamingItsPlace) {
    struct Case {
        std::size_t length;
        bool refused;
    };
    // 149 characters are the most that is taken and 150 the first length refused. The very long
    // name shows that the message still quotes it in full.
    const Case cases[] = {{149, false}, {150, true}, {10000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const CaseRun caseRun(lineSink);
        setModeFlag(MODE_EXPORT_CTR);
        const std::string name(c.length, 'n');
        walk(R"(<MODUL ID="System"><ELEMENT DID="77" Name=")" + name + R"(" ID="T" AssignType="PAR"/></MODUL>)");
        // Unlike a recursive containment, this only requests the quit: walk returns, and the test
        // can go on in the same process.
        EXPECT_EQ(requestedQuitCode().has_value(), c.refused);
        bool named = false;
        // Other messages may stand among the lines, so each is searched, and the name and the
        // place have to be in the same one.
        for (const std::string& line : sentMessages()) {
            named = named || (line.find("Elementname \"" + name + "\" is too long") != std::string::npos &&
                              line.find("ELEMENT/DID 77/") != std::string::npos);
        }
        EXPECT_EQ(named, c.refused);
    }
}

TEST_F(ModuldefReaderTest, ALaterDefinitionIsNotYetSearchedAndReadingGoesOn) {
    // Each entry names a definition that follows it. The search for recursion can only follow what
    // has been read, so it must pass over such a name instead of treating it as an error.
    walk(R"(<MODUL ID="A"><SUBMODUL DID="1" Name="B" ID="B" SmType="0"/></MODUL>)"
         R"(<MODUL ID="B"><SUBMODUL DID="2" Name="C" ID="C" SmType="0"/></MODUL><MODUL ID="C"/>)");
    EXPECT_EQ(definitionNames(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ModuldefReaderTest, TheStepsAfterTheWalkPruneBindAndCount) {
    import(
        R"(<MODUL ID="Unused"/>)"
        R"(<MODUL ID="System" BASEMODULES="Base1 Base2"><SUBMODUL DID="1" Name="A[2]" ID="Adef" SmType="0"/></MODUL>)"
        R"(<MODUL ID="Adef"><SUBMODUL DID="2" Name="B[3]" ID="Bdef" SmType="0"/>)"
        R"(<SUBMODUL DID="3" Name="P[4]" ID="Pdef" SmType="3"/></MODUL>)"
        R"(<MODUL ID="Bdef"/><MODUL ID="Pdef"/><MODUL ID="Gone"/><MODUL ID="Base1"/><MODUL ID="Base2"/>)");
    // Unused and Gone are pruned because nothing reaches them from System. Base1 and Base2 have no
    // entry either, but BASEMODULES names them, which keeps them.
    EXPECT_EQ(definitionNames(), (std::vector<std::string>{"System", "Adef", "Bdef", "Pdef", "Base1", "Base2"}));
    // Counts multiply on the way down: System is 1, A[2] makes Adef 2, B[3] within it makes Bdef 2
    // * 3 = 6. The pointers P[4] count with their size too, so Pdef gets 2 * 4 = 8.
    const std::vector<std::pair<std::string, int32_t>> counts{{"System", 1}, {"Adef", 2}, {"Bdef", 6}, {"Pdef", 8}};
    for (const auto& [name, count] : counts) {
        EXPECT_EQ(findModulDef(name)->getInstanceCount(), count) << name;
    }
    EXPECT_EQ(findModulDef("System")->getFirstSubModul()->getDef(), findModulDef("Adef"));
    // Adef, whose array was expanded into two entries, is not single. Pdef is, despite its count
    // of 8, since an array of module pointers stays one entry.
    EXPECT_EQ(findModulDef("Adef")->getSingleInstance(), 0);
    EXPECT_EQ(findModulDef("Pdef")->getSingleInstance(), 1);
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

TEST_F(ModuldefReaderTest, NamesSharedByDefinitionsAreReportedOncePerDefinition) {
    import(R"(<MODUL ID="System"><SUBMODUL DID="1" Name="A" ID="A" SmType="0"/></MODUL>)"
           R"(<MODUL ID="A"/><DEBUG File="b.src"/><MODUL ID="A"/>)");
    // The same line twice would go out once: the source files tell the places apart.
    const std::string at = "\tSDL/MODULDEF/MODUL/ID A/|multiple name of modulDef(A)";
    // The first definition is reported as well as the second, each at its own place.
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{"modul.xml" + at, "b.src" + at}));
}

TEST_F(ModuldefReaderTest, WithoutSystemItsStepsAreLeftOutWithOneMessage) {
    import(R"(<MODUL ID="A"><SUBMODUL DID="1" Name="B[2]" ID="B" SmType="0"/></MODUL><MODUL ID="B"/>)");
    // Without the root there is nothing to prune from, so both definitions stay.
    EXPECT_EQ(definitionNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(findModulDef("B")->getInstanceCount(), 0);
    // -1 and the count of 0 are what a definition holds as long as the steps that need System have
    // not run.
    EXPECT_EQ(findModulDef("B")->getSingleInstance(), -1);
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"modul.xml\tSDL/MODULDEF/|Module System not found"});
}

// A large model whose names repeat: the import keeps the definitions that the root uses, in file
// order, and every lookup finds the first definition of its name, as a walk from the start does.
TEST_F(ModuldefReaderTest, FiveThousandDefinitionsKeepTheirOrderAndTheFirstOfEachNameIsFound) {
    // 5000 is 2 * 1700 + 1600, so D0 to D1599 are each defined three times and D1600 to D1699
    // twice.
    constexpr int count = 5000;
    constexpr int names = 1700;
    // Definition i is named Dn with n = i % names and holds an entry of D(2n + 1) while that is a
    // name; the root holds D1 to D40, so that only some names are used and the rest are pruned.
    const auto nameOf = [](int i) { return "D" + std::to_string(i % names); };
    // D5 holds an entry of D11, for example. From D850 on, 2n + 1 reaches 1700 or more, so those
    // definitions have no entry and every chain ends.
    const auto entryOf = [](int i) {
        const int n = 2 * (i % names) + 1;
        return n < names ? "D" + std::to_string(n) : std::string();
    };
    std::string moduldef = R"(<MODUL ID="System">)";
    for (int n = 1; n <= 40; ++n) {
        moduldef += R"(<SUBMODUL Name="S)" + std::to_string(n) + R"(" ID="D)" + std::to_string(n) + R"(" SmType="0"/>)";
    }
    moduldef += "</MODUL>";
    for (int i = 0; i < count; ++i) {
        // Info carries the position in the file, the only thing that tells definitions of the same
        // name apart.
        moduldef += R"(<MODUL ID=")" + nameOf(i) + R"(" Info=")" + std::to_string(i) + R"(">)";
        if (!entryOf(i).empty()) {
            moduldef += R"(<SUBMODUL Name="E" ID=")" + entryOf(i) + R"(" SmType="0"/>)";
        }
        moduldef += "</MODUL>";
    }
    // What is used, name by name, as the root reaches it.
    std::set<std::string> used;
    std::vector<std::string> reached;
    for (int n = 1; n <= 40; ++n) {
        reached.push_back("D" + std::to_string(n));
    }
    while (!reached.empty()) {
        const std::string name = reached.back();
        reached.pop_back();
        if (used.insert(name).second) {
            for (int i = 0; i < count; ++i) {
                if (nameOf(i) == name && !entryOf(i).empty()) {
                    reached.push_back(entryOf(i));
                }
            }
        }
    }
    std::vector<std::string> expected{"System 0"};
    std::vector<int> kept;
    for (int i = 0; i < count; ++i) {
        // Pruning goes by name: if a name is used, all its definitions are kept, not just the
        // first.
        if (used.count(nameOf(i))) {
            expected.push_back(nameOf(i) + " " + std::to_string(i));
            kept.push_back(i);
        }
    }
    // Guards the test data itself: if nearly nothing or everything were kept, the comparison would
    // say little about pruning.
    ASSERT_GT(kept.size(), 100u);
    ASSERT_LT(kept.size(), static_cast<std::size_t>(count));

    import(moduldef);

    std::vector<std::string> order;
    for (const ModulDef* d = modulDefList(); d; d = d->getNext()) {
        // System has no Info, so a fixed 0 stands in for it, matching the first expected line.
        order.push_back(d->getName() + " " + (d->getName() == "System" ? "0" : d->getInfoText()));
    }
    EXPECT_EQ(order, expected);
    for (int n = 0; n < names; ++n) {
        const std::string name = "D" + std::to_string(n);
        const ModulDef* found = findModulDef(name);
        // Compares the lookup with a plain walk along the list. For a pruned name both have to
        // give null.
        ASSERT_EQ(found, modulDefList()->findInList(name)) << name;
        if (!used.count(name)) {
            EXPECT_EQ(found, nullptr) << name;
            continue;
        }
        ASSERT_NE(found, nullptr) << name;
        // Definition i = n is the first to bear the name Dn, so its text is n; a later one would
        // show n + 1700 or n + 3400.
        EXPECT_EQ(found->getInfoText(), std::to_string(n)) << name;
        if (const SubModulDef* entry = found->getFirstSubModul()) {
            // Entries have to be bound to the first definition of their name, the same one the
            // lookup finds.
            EXPECT_EQ(entry->getDef(), findModulDef(entry->getId())) << name;
        }
    }
}

} // namespace
