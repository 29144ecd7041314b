/*
 * Feeds small state machine sections through the import of the module definition PumpDef and
 * compares what comes out: the tree of machine objects, the element definitions made from
 * interfaces, the logged messages and the DOM copy kept for diagrams. Each test first calls
 * importPump with its XML and then fetches the results, since the lookups find only what that
 * import has left behind.
 */
#include "lumeno/import/StateMachineReader.h"

#include "lumeno/model/ElementDef.h"
#include "platform/Codec.h"
#include "support/StateMachineImport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A missing attribute reads as "-", which keeps it apart from one that is present but empty.
std::string attributeOf(const DomElement& e, std::u16string_view name) {
    const auto value = e.attribute(name);
    return value ? platform::utf16ToUtf8(*value) : "-";
}

class StateMachineImport : public StateMachineImportTest {
protected:
    static bool logged(const std::string& text) {
        // The log is read afresh on each call. A file that cannot be opened gives empty text and
        // so false, which a check for the absence of a message would accept.
        std::ifstream in(FDgetLogFilePath(), std::ios::binary);
        const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return log.find(text) != std::string::npos;
    }
};

TEST_F(StateMachineImport, MachinesObjectsAndTheirCodeAreReadAsTheModelGivesThem) {
    // The code blocks sit at different places on purpose of comparison: the machine ends up with
    // the last of its own, "second", while state s keeps "own code", its first child, and ignores
    // "late". State t has its block after a transition and stays without code.
    importPump(R"(<STATEMACHINE DID="1"><COMMENT>note</COMMENT>text<![CDATA[skipped]]>)"
               R"(<MACHINE DID="2" Name="M" TYP="PERM" Remanent="7" Desc="d" Info="i"><![CDATA[first]]>)"
               R"(<ENTER DID="3" Name="a"/><STATE DID="4" Name="s" Type="1" BkCol="RED" Event="ev">)"
               R"(<![CDATA[own code]]><TRANSITION DID="5" Cond="c" NewState="s"/><![CDATA[late]]></STATE>)"
               R"(<EXIT DID="6" Name="x"/><ENTER DID="7" Name="b"/><![CDATA[second]]>)"
               R"(<STATE DID="8" Name="t"><TRANSITION DID="9" Cond="c" NewState="s"/><![CDATA[not first]]></STATE>)"
               R"(</MACHINE><COMMENT/></STATEMACHINE>)");
    StateMachineList* section = pumpSections();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->DID, 1);
    EXPECT_EQ(section->owner, findModulDef("PumpDef"));
    // A context is the file name, a tab and the path of tags with their DIDs; nested objects
    // append their own tag and DID to that of their parent.
    EXPECT_EQ(section->context, "modul.xml\tSDL/MODULDEF/MODUL/ID PumpDef/STATEMACHINE/DID 1/");
    StateMachine* m = pumpMachine("M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->section, section);
    EXPECT_EQ(m->TYP, "PERM");
    // The 7 in the XML is stored as 1, not as the number given.
    EXPECT_EQ(m->Remanent, 1);
    EXPECT_EQ(m->Desc, "d");
    EXPECT_EQ(m->code, "second");
    EXPECT_EQ(m->context, "modul.xml\tSDL/MODULDEF/MODUL/ID PumpDef/STATEMACHINE/DID 1/MACHINE/DID 2/");
    // The XML has the order a, s, x, b, t; here both ENTER objects come first, then the states,
    // then the EXIT.
    EXPECT_EQ(childNames(*m), (std::vector<std::string>{"a", "b", "s", "t", "x"}));

    const STMObj* s = m->findObject("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, STMObj::state);
    EXPECT_EQ(s->Type, 1);
    EXPECT_EQ(s->Event, "ev");
    EXPECT_NE(s->BkCol, 0);
    EXPECT_EQ(s->code, "own code");
    EXPECT_EQ(s->context, m->context + "STATE/DID 4/");
    EXPECT_EQ(s->getFirstChild()->context, s->context + "TRANSITION/DID 5/");
    EXPECT_EQ(m->findObject("t")->code, "");
    EXPECT_FALSE(logged("Unbekanntes Xml-Tag"));
}

TEST_F(StateMachineImport, InterfaceElementsBecomeElementsOfTheDefinitionAtAnyDepth) {
    // The tag decides the direction, whatever AssignType says: go carries PAR and deep carries
    // OUT, yet both become IN, and done has no AssignType and becomes OUT. The GROUP around done
    // and the SUBMACHINE around deep must not hide them from the definition.
    importPump(R"(<STATEMACHINE DID="1"><MACHINE DID="2" Name="M" TYP="PERM"><INTERFACE>)"
               R"(<IN DID="3" Name="go" ID="OnOff" AssignType="PAR" FormatString="SV=0"/>)"
               R"(<GROUP><OUT DID="4" Name="done" ID="OnOff" FormatString="SV=0"/></GROUP></INTERFACE>)"
               R"(<STATE DID="5" Name="A" Type="1"/><SUBMACHINE DID="6" Name="P" SubName="R"><INTERFACE>)"
               R"(<IN DID="7" Name="deep" ID="OnOff" AssignType="OUT" FormatString="SV=0"/></INTERFACE></SUBMACHINE>)"
               R"(<FOO DID="8"/></MACHINE><MACHINE DID="9" Name="R" TYP="PERM"><ENTRYPT DID="10" Name="E"/></MACHINE>)"
               R"(</STATEMACHINE>)");
    // These two definitions only translate the texts IN and OUT into the values that assignType
    // holds, so the expectations need no numbers of their own.
    ElementDef in;
    in.setAttrText("AssignType", "IN");
    ElementDef out;
    out.setAttrText("AssignType", "OUT");
    const ModulDef* def = findModulDef("PumpDef");
    for (const auto& [name, type] :
         {std::pair{"go", in.assignType}, {"done", out.assignType}, {"deep", in.assignType}}) {
        const ElementDef* e = def->findElementDef(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->assignType, type) << name;
    }
    EXPECT_TRUE(logged("Unbekanntes Xml-Tag: FOO"));

    // The machine's copy for the diagrams says what the import read.
    StateMachine* m = pumpMachine("M");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->diagram, nullptr);
    const DomElement& copy = *m->diagram;
    EXPECT_EQ(copy.name(), u"MACHINE");
    EXPECT_EQ(attributeOf(copy, u"Name"), "M");
    ASSERT_GE(copy.childCount(), 1u);
    const DomElement& interface = copy.child(0);
    EXPECT_EQ(interface.name(), u"INTERFACE");
    // The copy shows the direction taken from the tag, not the PAR of the XML. It also keeps GROUP
    // as a level, hence the extra child step to reach done.
    EXPECT_EQ(attributeOf(interface.child(0), u"AssignType"), "IN");
    EXPECT_EQ(attributeOf(interface.child(1).child(0), u"AssignType"), "OUT");
}

TEST_F(StateMachineImport, NestingBeyondTheLimitIsRefusedAtItsPlace) {
    // Six levels more than the reader accepts. With the limit of 64 this makes 70 states, U0 to
    // U69, with DIDs 100 to 169.
    const int levels = StateMachineReader::maxNesting + 6;
    std::string nested;
    for (int i = 0; i < levels; ++i) {
        nested +=
            R"(<UNITSTATE DID=")" + std::to_string(100 + i) + R"(" Name="U)" + std::to_string(i) + R"(" Type="1">)";
    }
    nested += R"(<STATE DID="99" Name="Leaf" Type="1"/>)";
    for (int i = 0; i < levels; ++i) {
        nested += "</UNITSTATE>";
    }
    importPump(R"(<STATEMACHINE DID="1"><MACHINE DID="2" Name="M" TYP="PERM">)" + nested + "</MACHINE></STATEMACHINE>");
    const std::vector<std::string> messages = machineMessages();
    const auto refused = std::find_if(messages.begin(), messages.end(), [](const std::string& message) {
        return message.find("|STATEMACHINE: nesting deeper than 64 levels not read") != std::string::npos;
    });
    ASSERT_NE(refused, messages.end()) << testing::PrintToString(messages);
    // DIDs 100 to 163 fill the 64 permitted levels, so 164 is the first one refused. This number
    // and the 64 in the message text are fixed and have to follow a change of maxNesting.
    EXPECT_NE(refused->find("UNITSTATE/DID 164/"), std::string::npos) << *refused;

    StateMachine* m = pumpMachine("M");
    ASSERT_NE(m, nullptr);
    int depth = 0;
    // There is one child per level, so following the first child measures the whole depth. The
    // machine itself is not counted.
    for (const STMObj* o = m->getFirstChild(); o; o = o->getFirstChild()) {
        ++depth;
    }
    EXPECT_EQ(depth, StateMachineReader::maxNesting);
    depth = 0;
    for (const DomElement* e = m->diagram.get(); e->childCount() > 0; e = &e->child(0)) {
        ++depth;
    }
    EXPECT_EQ(depth, StateMachineReader::maxNesting);
}

} // namespace
