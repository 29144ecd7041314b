/*
 * Imports small XML models with sequence diagrams and checks what becomes of their steps, from the
 * objects the reader makes to the C text of the PERM task function. The SequenceImport tests walk
 * the sections of a parsed string and look at diagrams, steps, event elements and context paths.
 * The SequenceProject tests write a complete modul.xml, import it either for viewing, with the
 * module tree, or as the controller export does, and then look at generated task code or at the
 * messages sent. Generated code depends on order: import first, then give the event elements their
 * C access, then call permTask().
 */
#include "lumeno/elements/Element.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/SeqDiagram.h"
#include "lumeno/model/TaskFunctionSet.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/ViewedImport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string at = "???\tSDL/MODULDEF/MODUL/ID Pump/FUNCTION/DID 7/";

// Whether the run's log file holds the text.
bool logged(const std::string& text) {
    // Opened in binary so the log is searched byte for byte. If the file cannot be opened, the
    // text read is empty and a search for any real text gives false.
    std::ifstream in(FDgetLogFilePath(), std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return log.find(text) != std::string::npos;
}

class SequenceImport : public RunTest {
protected:
    void SetUp() override {
        errHandler().setSystemLanguage(1);
        dir.write("statmach.txt", "###1 template\r\n");
    }

    // Only the walk of the section: what the reader made.
    ModulDef& walk(const std::string& function) {
        // The fixture owns the importer, so it lives until the test ends; a second walk in one
        // test would replace it.
        importer = std::make_unique<ImportXml>();
        // The module name Pump and the DID 7 recur in the path constant `at`; change them
        // together.
        const auto parsed = parser.parse("<MODEL><MODULDEF><MODUL ID=\"Pump\"><FUNCTION DID=\"7\" LANG=\"C\">" +
                                             function + "</FUNCTION></MODUL></MODULDEF></MODEL>",
                                         "modul.xml");
        // An ASSERT cannot be used here, because it needs a function that returns void.
        EXPECT_TRUE(parsed.root);
        importer->importSections(parsed.root);
        // After the walk the context must be back at its root. A section that left its part of the
        // path behind would put wrong places into later messages.
        EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
        return *findModulDef("Pump");
    }

    // The function list holds other kinds of functions as well, so the cast picks out the diagrams
    // and keeps their order. The pointers are borrowed from the module definition.
    static std::vector<SeqDiagram*> diagrams(const ModulDef& def) {
        std::vector<SeqDiagram*> found;
        for (Function* f = def.getFirstFunctionList()->getFirstFunction(); f; f = f->getNext()) {
            if (auto* d = dynamic_cast<SeqDiagram*>(f)) {
                found.push_back(d);
            }
        }
        return found;
    }

    XmlParser parser;
    std::unique_ptr<ImportXml> importer;
};

// The number in an event name counts the synchronous messages too: Start has Type 0 and gets no
// event but uses up number 1, so Stop becomes Cycle_2 and Reset Cycle_3. Counting starts again in
// the next diagram, which gives Other_1.
TEST_F(SequenceImport, AsynchronousMessagesGetEventElementsNumberedByEveryMessage) {
    const ModulDef& def = walk(R"~(<SEQUENCEDIAGRAM DID="9" Name="Cycle" Type="PERM" Args="( )" Ret="int" Desc="d"
        X1="1" X2="2" Y1="3" Y2="4">
      <SEQ_MESSAGE DID="10" dt="5" Name="Start" Type="0" Args="(void)"/>
      <SEQ_MESSAGE DID="11" Name="Stop" Type="1"/>
      <SEQ_MESSAGE DID="12" Name="Reset" Type="1" Args="(1)"/>
    </SEQUENCEDIAGRAM>
    <SEQUENCEDIAGRAM DID="13" Name="Other"><SEQ_MESSAGE DID="14" Name="Go" Type="1"/></SEQUENCEDIAGRAM>)~");
    const std::vector<SeqDiagram*> found = diagrams(def);
    ASSERT_EQ(found.size(), 2u);
    const SeqDiagram& cycle = *found[0];
    EXPECT_EQ(cycle.getKind(), Function::sequenceDiagram);
    EXPECT_EQ(cycle.typ, "PERM");
    EXPECT_EQ(cycle.args, "( )") << "the diagram keeps its Args as given";
    EXPECT_EQ(cycle.ret, "int");
    EXPECT_EQ(cycle.desc, "d");
    EXPECT_EQ(cycle.did, 9);
    EXPECT_EQ(cycle.x2, 2);
    EXPECT_EQ(cycle.y2, 4);
    // The diagram's own place ends at its DID, while the places of its steps below also carry NAME
    // Cycle.
    EXPECT_EQ(cycle.context, at + "SEQUENCEDIAGRAM/DID 9/");
    EXPECT_EQ(cycle.owningGroup, def.getFirstFunctionList());
    EXPECT_EQ(cycle.getNumber(), 3);
    std::vector<std::string> events;
    std::vector<std::string> contexts;
    for (const SeqdiagrObj* s = cycle.getFirstStep(); s; s = s->getNext()) {
        // The cast is unchecked and holds because this diagram contains nothing but SEQ_MESSAGE
        // steps.
        events.push_back(static_cast<const SeqMESSAGE*>(s)->eventName);
        contexts.push_back(s->context);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"", "Cycle_2", "Cycle_3"}));
    EXPECT_EQ(contexts[0], at + "SEQUENCEDIAGRAM/DID 9/NAME Cycle/SEQ_MESSAGE/DID 10/");
    EXPECT_EQ(cycle.getFirstStep()->getDt(), 5);

    std::vector<std::string> elements;
    for (const ElementDef* e = def.getFirstElementDef(); e; e = e->next.get()) {
        // Flattened into one text per element, so that a mismatch prints the complete row and
        // extra or missing elements show as well.
        elements.push_back(e->name + " " + e->deviceName + " " + e->assignString + " " +
                           std::to_string(e->getByteSize()) + " " + std::to_string(e->isSigned()) + " " +
                           std::to_string(e->assignType) + " " + e->contextPath);
    }
    // An event element's place stops at the SEQ_MESSAGE tag, without the DID that the step's own
    // context has.
    const std::string place = at + "SEQUENCEDIAGRAM/DID 9/NAME Cycle/SEQ_MESSAGE/";
    EXPECT_EQ(elements, (std::vector<std::string>{
                            "Cycle_2 DEin CTR 1 0 29 " + place,
                            "Cycle_3 DEin CTR 1 0 29 " + place,
                            "Other_1 DEin CTR 1 0 29 " + at + "SEQUENCEDIAGRAM/DID 13/NAME Other/SEQ_MESSAGE/",
                        }));
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

TEST_F(SequenceImport, CodeTextsKeepTheirMarkersAndTheLastLeadingCodeWins) {
    // The diagram has two texts of its own, one before the steps and one after them; the second
    // replaces the first instead of being added to it. The two unknown tags sit at different
    // depths, which decides whether they are reported.
    const ModulDef& def = walk("<SEQUENCEDIAGRAM DID=\"9\" Name=\"Code\"><![CDATA[first;]]>"
                               "<SEQ_CODE DID=\"10\"><![CDATA[a;\nb;]]></SEQ_CODE>"
                               "<SEQ_IF DID=\"11\" Expr=\"x\"><STRAY/></SEQ_IF>"
                               "<![CDATA[int s;\nint t;]]><UNKNOWN/></SEQUENCEDIAGRAM>");
    const SeqDiagram& d = *diagrams(def).at(0);
    const std::string own = at + "SEQUENCEDIAGRAM/DID 9/NAME Code/";
    EXPECT_EQ(d.ownCode, "int s;\r\nint t;");
    // Behind the placeholder the diagram's place stands twice, each time enclosed in @@@, so six
    // signs meet in the middle. The diagram's own code does not appear here, only in ownCode.
    EXPECT_EQ(d.getCode(), std::string(sequencePlaceholder) + "@@@" + own + "@@@@@@" + own + "@@@");
    const auto* code = static_cast<const SeqCODE*>(d.getFirstStep());
    ASSERT_EQ(code->getKind(), SeqdiagrObj::codeStep);
    // The step's text starts with its place between markers; then its lines follow, indented by
    // two tabs and with the single line feed turned into CR LF.
    EXPECT_EQ(code->codeText, "@@@" + own + "SEQ_CODE/@@@\t\ta;\r\n\t\tb;");
    const auto* condition = static_cast<const SeqIF*>(code->getNext());
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->expr, "x");
    // The list ends here: neither STRAY nor UNKNOWN has produced a step.
    EXPECT_EQ(condition->getNext(), nullptr);
    EXPECT_TRUE(logged("Unbekanntes Xml-Tag: UNKNOWN"));
    // The tag inside SEQ_IF is passed over silently; the one directly below the diagram is logged.
    EXPECT_FALSE(logged("Unbekanntes Xml-Tag: STRAY"));
}

class SequenceProject : public RunTest {
protected:
    void SetUp() override {
        errHandler().setSystemLanguage(1);
        dir.write("statmach.txt", "###1 template\r\n");
    }

    // The model import alone, or with `viewed` as a visualisation run imports it, the module tree
    // built.
    void importModel(const std::string& pumpFunctions, bool viewed = true, const std::string& moreSubModules = "") {
        // Pump[2] makes two instances of PumpDef, Pump and Pump2, while TankDef gets a single one.
        // The ENUM defines DEin, the device that the event elements name.
        dir.write("modul.xml", R"~(<?xml version="1.0"?>
<MODEL><DEVICEDEF><ENUM DID="90" ID="DEin" Digits="1" Dez="0" Low="0" High="1" Alarm1="0 1" Alarm2="0 1"/></DEVICEDEF><MODULDEF>
  <MODUL DID="1" ID="System">
    <SUBMODUL DID="2" Name="Pump[2]" ID="PumpDef" SmType="0"/>
    <SUBMODUL DID="3" Name="Tank" ID="TankDef" SmType="0"/>)~" +
                                   moreSubModules + R"~(
  </MODUL>
  <MODUL DID="4" ID="PumpDef"><FUNCTION DID="5" LANG="C"><![CDATA[int x;]]>)~" +
                                   pumpFunctions + R"~(</FUNCTION></MODUL>
  <MODUL DID="6" ID="TankDef"><FUNCTION DID="7" LANG="C"><![CDATA[int y;]]>
    <SEQUENCEDIAGRAM DID="8" Name="Fill" Type="PERM"><SEQ_MESSAGE DID="9" Name="Open" Type="1" Args="(void)"/>
    </SEQUENCEDIAGRAM>
  </FUNCTION></MODUL>
</MODULDEF></MODEL>)~");
        if (viewed) {
            importForViewing(run);
        } else {
            // As the controller export imports: a fatal error is a line for the modelling tool.
            setModeFlag(MODE_IMPORT_XML | MODE_EXPORT_CTR);
            ImportXml importer;
            // If this fails, only importModel() returns; the calling test carries on.
            ASSERT_EQ(importer.readFile("modul.xml"), 0);
        }
    }

    // Builds the task functions from the imported definitions and returns the text from
    // executePERM to the end of the definitions, or an empty string if there is no such task.
    // Marking the instances and assigning the C names come first because buildFrom() uses the
    // definitions as they then stand. It may be called again after an element has changed, as the
    // Doser test does.
    std::string permTask() {
        ModulDef* definitions = modulDefList();
        for (ModulDef* def = definitions; def; def = def->getNext()) {
            for (Modul* instance : def->getRegisteredInstances()) {
                def->markInstanceGenerated(instance);
            }
        }
        definitions->assignFunctionCNames();
        TaskFunctionSet tasks;
        tasks.buildFrom(definitions, {});
        const std::string& text = tasks.definitions();
        const std::size_t start = text.find("void executePERM(void)");
        return start == std::string::npos ? std::string() : text.substr(start);
    }
};

// Both instances are called first, then tested for their events. The message name $Stop leads to
// the function Stop, and its Args "(3)" follow the instance pointer, giving (&Pump,3).
TEST_F(SequenceProject, TheTaskFunctionDispatchesAsynchronousMessagesPerInstance) {
    importModel(R"~(<PROC DID="10" NAME="Stop" TYP="local" RET="void" ARGS="(int a)"><![CDATA[{}]]></PROC>
    <SEQUENCEDIAGRAM DID="11" Name="Cycle" Type="PERM">
      <SEQ_MESSAGE DID="12" Name="$Stop" Type="1" Args="(3)"/>
      <SEQ_MESSAGE DID="13" Name="Absent" Type="1" Args="()"/>
    </SEQUENCEDIAGRAM>
    <SEQUENCEDIAGRAM DID="14" Name="Helper"><SEQ_MESSAGE DID="15" Name="Stop" Type="1" Args="(4)"/>
    </SEQUENCEDIAGRAM>)~");
    ASSERT_NE(runModel().root, nullptr);
    std::vector<std::string> events;
    for (const char* name : {"Pump", "Pump2"}) {
        Modul* pump = runModel().root->findModulByPath(name);
        ASSERT_NE(pump, nullptr);
        Element* element = pump->findOwnElement("Cycle_1");
        ASSERT_NE(element, nullptr) << name;
        // The dispatch line tests the event through this C access, so it has to be set before the
        // task is built; without it the line is left out.
        element->setCVariable(std::string("_") + name + ".Cycle_1");
        events.push_back(element->getCVariable());
    }
    const std::string& event = events[0];
    const std::string& event2 = events[1];
    const std::string task = permTask();
    EXPECT_NE(task.find("\tCModulPumpDef_Cycle_PERM(&Pump);\r\n\tCModulPumpDef_Cycle_PERM(&Pump2);\r\n"
                        "\tif (QLEvtGetByte(&" +
                        event +
                        ") == 1) \r\n\t\tCModulPumpDef_Stop(&Pump,3);\r\n\r\n"
                        "\tif (QLEvtGetByte(&" +
                        event2 + ") == 1) \r\n\t\tCModulPumpDef_Stop(&Pump2,3);\r\n\r\n"),
              std::string::npos)
        << task;
    EXPECT_EQ(task.find("Absent"), std::string::npos) << "no function, no dispatch line: " << task;
    EXPECT_EQ(task.find("Helper"), std::string::npos) << "a LOCAL diagram has no task: " << task;
    // The call for the single Tank passes no argument, while those for the two pumps pass the
    // address of the instance.
    EXPECT_NE(task.find("\tCModulTankDef_Fill_PERM();\r\n"), std::string::npos) << task;
}

TEST_F(SequenceProject, AModuleOnItsOwnControllerKeepsItsDispatchLineCommentedLikeItsCalls) {
    importModel(R"~(<PROC DID="10" NAME="Stop" TYP="local" RET="void" ARGS="()"><![CDATA[{}]]></PROC>
    <SEQUENCEDIAGRAM DID="11" Name="Cycle" Type="PERM"><SEQ_MESSAGE DID="12" Name="Stop" Type="1" Args="()"/>
    </SEQUENCEDIAGRAM>)~",
                true, R"~(<SUBMODUL DID="20" Name="Doser" ID="PumpDef" SmType="1" CtrID="2"/>)~");
    ASSERT_NE(runModel().root, nullptr);
    Modul* doser = runModel().root->findModulByPath("Doser");
    ASSERT_NE(doser, nullptr);
    // SmType 1 with a controller of its own is what makes Doser independent, and that is why its
    // call is generated inside a C comment.
    ASSERT_TRUE(doser->isInIndependent());
    const std::string task = permTask();
    const std::size_t call = task.find("/*\tCModulPumpDef_Cycle_PERM(&Doser);*/");
    ASSERT_NE(call, std::string::npos) << task;
    // The module's event element is not in use, so the code has no access to test it by: no line
    // rather than one that tests nothing.
    EXPECT_EQ(task.find("Stop(&Doser"), std::string::npos) << task;

    // Once the element has its C access, the line is there, and must not reach the compiler.
    Element* event = doser->findOwnElement("Cycle_1");
    ASSERT_NE(event, nullptr);
    event->setCVariable("Doser__Global[0].Cycle_1");
    const std::string reached = permTask();
    const std::size_t reachedCall = reached.find("/*\tCModulPumpDef_Cycle_PERM(&Doser);*/");
    ASSERT_NE(reachedCall, std::string::npos) << reached;
    // Searching from reachedCall on ensures that the match lies behind the call. The comment
    // closes on a line of its own after the call to Stop, so it encloses both lines of the if
    // statement.
    EXPECT_NE(reached.find("/*\tif (QLEvtGetByte(&Doser__Global[0].Cycle_1) == 1) \r\n\t\tCModulPumpDef_Stop(&Doser);"
                           "\r\n*/\r\n",
                           reachedCall),
              std::string::npos)
        << reached;
}

TEST_F(SequenceProject, BrokenReferencesEndTheRunOnlyOnceEveryBodyIsBuilt) {
    // Diagram A refers to itself and is the broken one. B comes after it and shows that building
    // goes on; its empty Ret adds no diagram message.
    importModel(R"~(<SEQUENCEDIAGRAM DID="11" Name="A"><SEQ_REFERENCE DID="12" Name="A"/></SEQUENCEDIAGRAM>
    <SEQUENCEDIAGRAM DID="13" Name="B"><SEQ_RETURN DID="14" Ret=""/></SEQUENCEDIAGRAM>)~",
                false);
    const ModulDef* pump = findModulDef("PumpDef");
    ASSERT_NE(pump, nullptr);
    for (const char* name : {"A", "B"}) {
        const auto* d = dynamic_cast<const SeqDiagram*>(pump->findFunction(name));
        ASSERT_NE(d, nullptr) << name;
        EXPECT_TRUE(d->isBuilt()) << name;
    }
    // The fatal error leaves a request to quit with code 1 instead of stopping at once, which is
    // what lets B be built.
    EXPECT_EQ(requestedQuitCode(), std::optional<int>(1));
    const std::string self = "modul.xml\tSDL/MODULDEF/MODUL/ID PumpDef/FUNCTION/DID 5/SEQUENCEDIAGRAM/DID 11/NAME A/"
                             "SEQ_REFERENCE/DID 12/|SEQUENCEDIAGRAM(A): reference to self (A)";
    std::vector<std::string> diagramLines;
    for (const std::string& line : sentMessages()) {
        // Other lines may have been sent too; the comparison covers those that name a diagram and
        // expects exactly one.
        if (line.find("SEQUENCEDIAGRAM(") != std::string::npos) {
            diagramLines.push_back(line);
        }
    }
    EXPECT_EQ(diagramLines, std::vector<std::string>{self});
}

} // namespace
