/*
 * Checks how the FUNCTION and CMP_PORT sections of a module definition become function groups,
 * procedures and elements. walk() parses a string and runs the section reader alone, so that the
 * lists it made can be inspected piece by piece; import() reads a real file, including the checks
 * after the walk, whose messages are then compared. Code texts carry "@@@" markers with the place
 * they came from, so the expected strings fix place, text and line ends together.
 */
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string marker(endOfDefinitionMarker);
const std::string at = "???\tSDL/MODULDEF/MODUL/ID Pump/";

class FunctionImport : public RunTest {
protected:
    void SetUp() override { dir.write("statmach.txt", "###1 template\r\n"); }

    // Only the walk of the section: what the reader made.
    ModulDef& walk(const std::string& body) {
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
        const auto parsed =
            parser.parse("<MODEL><MODULDEF><MODUL ID=\"Pump\">" + body + "</MODUL></MODULDEF></MODEL>", "modul.xml");
        EXPECT_TRUE(parsed.root);
        importer->importSections(parsed.root);
        // Back at the root: every section has to take back the path parts it added, or later
        // messages would name a wrong place.
        EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
        return *findModulDef("Pump");
    }

    // The whole import, with the checks at its end.
    void import(const std::string& body) {
        // The module is called "System" here, not "Pump" as in walk(), and the expected places
        // differ accordingly.
        dir.write("modul.xml", "<?xml version=\"1.0\"?><MODEL><MODULDEF><MODUL ID=\"System\">" + body +
                                   "</MODUL></MODULDEF></MODEL>");
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
        ASSERT_EQ(importer->readFile("modul.xml"), 0);
    }

    XmlParser parser;
    std::unique_ptr<ImportXml> importer;
};

// The procedure splits the group's code in two, and each piece gets its own marker in front and a
// line end behind. The procedure's code gets a marker too, with its name, but no added line end.
// Line feeds become "\r\n", "( )" becomes "(void)", and a procedure without a type attribute is
// "PERM".
TEST_F(FunctionImport, GroupCodeAndProceduresKeepTheirOriginMarkers) {
    ModulDef& def = walk(R"~(<FUNCTION DID="7" LANG="C"><![CDATA[int a;
int b;]]><PROC DID="8" NAME="Start" RET="void" ARGS="( )"><![CDATA[{
	go();
}]]><X/></PROC><![CDATA[int c;]]></FUNCTION>)~");
    const FunctionList* group = def.getFirstFunctionList();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->lang, "C");
    EXPECT_EQ(group->owner, &def);
    EXPECT_EQ(group->context, at + "FUNCTION/DID 7/");
    const std::string groupMarker = "@@@" + at + "FUNCTION/DID 7/@@@";
    EXPECT_EQ(group->getCode(), groupMarker + "int a;\r\nint b;\r\n" + groupMarker + "int c;\r\n");
    const Function* start = group->getFirstFunction();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getKind(), Function::cFunction);
    EXPECT_EQ(start->typ, "PERM");
    EXPECT_EQ(start->args, "(void)");
    EXPECT_EQ(start->context, at + "FUNCTION/DID 7/PROC/DID 8/");
    EXPECT_EQ(start->getCode(), "@@@" + at + "FUNCTION/DID 7/PROC/DID 8/NAME Start/@@@{\r\n\tgo();\r\n}");
    EXPECT_EQ(start->getNext(), nullptr);
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

// Text before the marker becomes the declarations, without the "// " leading to the marker and
// with two line ends added: "x;// " gives "x;\r\n\r\n". Only the first marker splits; a second one
// is reported but stays in the code.
TEST_F(FunctionImport, DeclarationsEndAtTheMarkerAndASecondMarkerIsReported) {
    ModulDef& def = walk(R"~(<FUNCTION DID="7" LANG="C"><![CDATA[#define N 1
// )~" + marker + R"~(
int a;]]></FUNCTION><FUNCTION DID="9" LANG="C"><![CDATA[x;// )~" +
                         marker + "y;" + marker + "z;]]></FUNCTION>");
    const FunctionList* first = def.getFirstFunctionList();
    EXPECT_EQ(first->getDeclarations(), "#define N 1\r\n\r\n\r\n");
    EXPECT_EQ(first->getCode(), "@@@" + at + "FUNCTION/DID 7/@@@\r\nint a;\r\n");
    const FunctionList* second = first->getNext();
    EXPECT_EQ(second->getDeclarations(), "x;\r\n\r\n");
    EXPECT_EQ(second->getCode(), "@@@" + at + "FUNCTION/DID 9/@@@y;" + marker + "z;\r\n") << "the text is kept";
    EXPECT_EQ(sentMessages(), std::vector<std::string>{at + "FUNCTION/DID 9/|" + marker + " not allowed"});
}

TEST_F(FunctionImport, ProceduresWithoutCodeAndUnknownChildren) {
    ModulDef& def = walk(R"~(<FUNCTION DID="7" LANG="C"><PROC DID="8" NAME="Empty"/><UNKNOWN/></FUNCTION>)~");
    // Without code there is no origin marker either; the text stays empty.
    EXPECT_EQ(def.getFirstFunctionList()->getFirstFunction()->getCode(), "");
    EXPECT_EQ(def.getFirstFunctionList()->getCode(), "");
    EXPECT_NE(dir.read("Common.log").find("Unbekanntes Xml-Tag: UNKNOWN"), std::string::npos);
}

// Elements of a port are marked as procedure elements and keep file order across both ports. Only
// port 5 has procedures, so it alone makes a group, with language C although the section names
// none.
TEST_F(FunctionImport, ComponentPortsMarkTheirElementsAndGroupTheirProcedures) {
    ModulDef& def = walk(R"~(<CMP_PORT DID="5"><ELEMENT DID="51" Name="In"/><PROC DID="52" NAME="Get" RET="short" )~"
                         R"~(ARGS="(void)"><![CDATA[{ return 1; }]]></PROC><ELEMENT DID="53" Name="Out"/>)~"
                         R"~(<PROC DID="54" NAME="Put" RET="void" ARGS="(short v)"/></CMP_PORT>)~"
                         R"~(<CMP_PORT DID="6"><ELEMENT DID="61" Name="Only"/></CMP_PORT>)~");
    std::vector<std::string> elements;
    for (const ElementDef* e = def.getFirstElementDef(); e; e = e->next.get()) {
        elements.push_back(e->name + (e->isProcElement() ? " port " : " ") + e->contextPath);
    }
    EXPECT_EQ(elements, (std::vector<std::string>{"In port " + at + "CMP_PORT/DID 5/ELEMENT/DID 51/",
                                                  "Out port " + at + "CMP_PORT/DID 5/ELEMENT/DID 53/",
                                                  "Only port " + at + "CMP_PORT/DID 6/ELEMENT/DID 61/"}));
    const FunctionList* port = def.getFirstFunctionList();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->getNext(), nullptr) << "a port without procedures makes no group";
    EXPECT_EQ(port->lang, "C");
    EXPECT_EQ(port->context, at + "CMP_PORT/DID 5/");
    // The port has no code of its own, so the group's text is the bare marker, whereas a FUNCTION
    // group without code has an empty one.
    EXPECT_EQ(port->getCode(), "@@@" + at + "CMP_PORT/DID 5/@@@");
    EXPECT_EQ(port->getFirstFunction()->name, "Get");
    EXPECT_EQ(port->getFirstFunction()->getNext()->name, "Put");
    EXPECT_EQ(port->getFirstFunction()->getCode(), "@@@" + at + "CMP_PORT/DID 5/PROC/DID 52/NAME Get/@@@{ return 1; }");
}

// Both procedures named "Start" are reported, each at its own place, so the first has to be looked
// at again once the second is known.
TEST_F(FunctionImport, BadGroupsAndProceduresAreReportedWithTheirPlace) {
    import(R"~(<FUNCTION DID="7"><![CDATA[int a;]]><PROC DID="8" NAME="Start" RET="void" ARGS="(void)">)~"
           R"~(<![CDATA[{}]]></PROC></FUNCTION><FUNCTION DID="9" LANG="C"><PROC DID="10" NAME="Start"/></FUNCTION>)~");
    const std::string system = "modul.xml\tSDL/MODULDEF/MODUL/ID System/";
    const std::vector<std::string> lines = sentMessages();
    // The lines are searched, not compared as a list, so their order and further messages do not
    // matter.
    const auto holds = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(holds(system + "FUNCTION/DID 7/|" + errHandler().formatMessage(23, "functiondef")))
        << testing::PrintToString(lines);
    EXPECT_TRUE(holds(system + "FUNCTION/DID 9/|" + errHandler().formatMessage(41, "System")));
    const std::string second = system + "FUNCTION/DID 9/PROC/DID 10/|";
    EXPECT_TRUE(holds(system + "FUNCTION/DID 7/PROC/DID 8/|multiple proc Start"));
    EXPECT_TRUE(holds(second + "multiple proc Start"));
    // The second procedure has a name but no RET, no ARGS and no code, and each of these five
    // messages has to appear at its place.
    for (const int number : {44, 45, 46, 47, 48}) {
        EXPECT_TRUE(holds(second + errHandler().formatMessage(number, "Function"))) << number;
    }
}

} // namespace
