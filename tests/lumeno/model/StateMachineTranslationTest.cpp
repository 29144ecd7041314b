/*
 * Imports small state machines written as XML into the definition PumpDef and checks what the
 * translation makes of them: function text, selection types, state elements, the place of the
 * machine's own code and the message for a name already taken. A test usually wraps its states
 * with machine(), hands them to importPump and then looks up the results in PumpDef. Function
 * bodies are compared as whole texts with golden files through expectGolden, while the other
 * results are checked value by value. Settings for an import go into sectionsBefore and have to be
 * there before importPump is called.
 */
#include "lumeno/elements/DBin.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "platform/Codec.h"
#include "support/StateMachineImport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path goldenDir = std::filesystem::path(FIXTURES_DIR) / "statemachines" / "golden";

std::string readFile(const std::filesystem::path& path) {
    // Read as binary because the generated text has CR LF line ends, which must match byte for
    // byte. A golden file that does not exist reads as empty, so a new case fails until its file
    // has been written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The function's banner, head line and body as the controller export writes them. With
// VORLANE_UPDATE_GOLDEN set the golden file is written instead (then read by eye before it is kept).
void expectGolden(const Function* f, const std::string& name) {
    // This ASSERT leaves only the helper, not the calling test, so a loop over cases goes on with
    // the next one.
    ASSERT_NE(f, nullptr) << name;
    const std::string text = f->headerComment + "\r\n" + f->ret + " " + f->name + f->args + f->getCode();
    const std::filesystem::path path = goldenDir / (name + ".txt");
    // Any value of the variable switches this on, even an empty one. The temporary stream is
    // closed at the end of its statement, so the comparison below already reads the new text and
    // passes.
    if (std::getenv("VORLANE_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(goldenDir);
        std::ofstream(path, std::ios::binary) << text;
    }
    EXPECT_EQ(text, readFile(path)) << name;
}

std::string machine(const std::string& body) {
    // DID 1 and 2 are used up here, so the bodies number their objects from 3. The line break in
    // Desc is written as character references because an XML parser turns a literal one in an
    // attribute into a space.
    return R"(<STATEMACHINE DID="1"><MACHINE DID="2" Name="M" TYP="PERM" Desc="Zwei&#13;&#10;Zeilen">)" + body +
           "</MACHINE></STATEMACHINE>";
}

class StateMachineTranslation : public StateMachineImportTest {
protected:
    // Needs a finished import, as PumpDef is looked up anew on each call. A name that was not
    // generated gives null, which the callers check.
    const Function* function(const std::string& name) { return findModulDef("PumpDef")->findFunction(name); }
};

TEST_F(StateMachineTranslation, BodiesOfTheEdgeCases) {
    // The golden member is the file name without ".txt", body goes inside the MACHINE element, and
    // settings holds XML for sectionsBefore, empty where the case needs none.
    struct Case {
        const char* golden;
        std::string body;
        const char* settings;
    };
    const Case cases[] = {
        // Two transitions of a state: "if (" and "else if (" in one guarded block; the ones with
        // action code numbered 2 and 3, the other one setting 1; a self-transition enters the
        // state again.
        {"two-transitions",
         R"(<STATE DID="3" Name="A" Type="1" Desc="erster"><ENTER DID="4"><![CDATA[enterA()]]></ENTER>)"
         R"(<TRANSITION DID="5" Cond="x &gt; 1" NewState="B"><![CDATA[toB()]]></TRANSITION>)"
         R"(<TRANSITION DID="6" Cond="y" NewState="A"/><EXIT DID="7"><![CDATA[exitA()]]></EXIT></STATE>)"
         R"(<STATE DID="8" Name="B"><DURING DID="9"><![CDATA[inB()]]></DURING>)"
         R"(<TRANSITION DID="10" Cond="!x" NewState="A"><![CDATA[backToA()]]></TRANSITION></STATE>)",
         ""},
        // Into a choice: each leaving transition gets the incoming condition in front and the
        // incoming action before its own; "else" as the last one is always true.
        {"choice",
         R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond="go" NewState="C">)"
         R"(<![CDATA[started()]]></TRANSITION></STATE><CHOICE DID="5" Name="C">)"
         R"(<TRANSITION DID="6" Cond="ok" NewState="B"><![CDATA[fine()]]></TRANSITION>)"
         R"(<TRANSITION DID="7" Cond=" else" NewState="A"/></CHOICE><STATE DID="8" Name="B"/>)",
         ""},
        // Without the model's TE the condition stands alone.
        {"te-off",
         R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond="go" NewState="B"/></STATE>)"
         R"(<STATE DID="5" Name="B"/>)",
         R"(<SYSTEMDEF><SETTINGS DID="90" Desk="TE=0"/></SYSTEMDEF>)"},
        // The first transition is stopped by a message: the next one still opens the chain.
        {"skipped-first",
         R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond="" NewState="B"/>)"
         R"(<TRANSITION DID="5" Cond="go" NewState="B"/></STATE><STATE DID="6" Name="B"/>)",
         ""},
        // A machine without states still gets its switch, with no case.
        {"no-states", "", ""},
        // Machine-level DURING and transition, into a unit state that resumes its last state and out
        // of a unit state without an initial state, which is entered at its UNDEF entry.
        {"unit-states",
         R"(<DURING DID="3" Desc="immer"><![CDATA[always()]]></DURING>)"
         R"(<TRANSITION DID="4" Cond="reset" NewState="U"/>)"
         R"(<UNITSTATE DID="5" Name="U" Type="1"><STATE DID="6" Name="S" Type="2">)"
         R"(<TRANSITION DID="7" Cond="on" NewState="V"/></STATE><STATE DID="8" Name="T"/></UNITSTATE>)"
         R"(<UNITSTATE DID="9" Name="V"><DURING DID="10"><![CDATA[inV()]]></DURING><STATE DID="11" Name="W"/>)"
         R"(<TRANSITION DID="12" Cond="off" NewState="U"/></UNITSTATE>)",
         ""},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // Assigned in every pass, even when empty, so that the TE=0 of "te-off" is not carried
        // into "skipped-first".
        sectionsBefore = c.settings;
        importPump(machine(c.body));
        expectGolden(function("executeStat_M"), c.golden);
        // The conversion to std::string makes this a comparison of the text; two const char
        // pointers would be compared by address.
        if (std::string(c.golden) == "unit-states") {
            // Its state S goes over to V, which has no initial state and is entered at its UNDEF entry.
            expectGolden(function("executeStat_M_U"), "unit-states-u");
        }
    }
}

TEST_F(StateMachineTranslation, AUnitStateHasAFunctionOfItsOwn) {
    // U has a transition of its own, "stop" to T, beside those of its states S and T, so the
    // golden text shows both levels in the one function.
    importPump(machine(R"(<UNITSTATE DID="5" Name="U" Type="1"><STATE DID="6" Name="S" Type="2">)"
                       R"(<TRANSITION DID="7" Cond="on" NewState="T"><![CDATA[act()]]></TRANSITION></STATE>)"
                       R"(<STATE DID="8" Name="T"><TRANSITION DID="9" Cond="off" NewState="S"/></STATE>)"
                       R"(<TRANSITION DID="10" Cond="stop" NewState="T"/></UNITSTATE>)"));
    expectGolden(function("executeStat_M_U"), "unit-state-function");
}

TEST_F(StateMachineTranslation, TypesElementsAndFunctionsOfEachContainer) {
    importPump(
        machine(R"(<STATE DID="3" Name="A" Type="1"/><UNITSTATE DID="4" Name="U" Desc="innen">)"
                R"(<STATE DID="5" Name="Eins"/><UNITSTATE DID="6" Name="Zwei"><STATE DID="7" Name="X" Type="1"/>)"
                R"(</UNITSTATE><STATE DID="8" Name="Drei" Type="1"/></UNITSTATE>)") +
        R"(<FUNCTION DID="20" LANG="C"><![CDATA[int shared;]]></FUNCTION>)");
    ModulDef* def = findModulDef("PumpDef");

    const auto* type = dynamic_cast<const DBin*>(findDevice("SM_PUMPDEF_M_U"));
    ASSERT_NE(type, nullptr);
    // UNDEF takes entry 0, followed by Eins, Zwei and Drei in document order, which makes 4. X is
    // not counted, since it belongs to the type of the inner unit state Zwei.
    EXPECT_EQ(type->getNumSel(), 4);
    EXPECT_EQ(type->getDefine(0), "UNDEFINED____");
    EXPECT_EQ(type->getSelTxt(0), u"UNDEF");
    // The define is the state's name in capitals, while the selection text keeps its spelling, as
    // "Zwei" does below.
    EXPECT_EQ(type->getDefine(3), "DREI");
    EXPECT_EQ(type->getSelTxt(2), u"Zwei");

    struct Element {
        const char* name;
        const char* type;
        const char* format;
        const char* info;
    };
    // A current state starts as 0x80 plus the entry of its initial state: A is entry 1 of M,
    // giving 128 + 1 = 129, and Drei is entry 3 of U, giving 131. The old state starts at 0, the
    // UNDEF entry.
    const Element elements[] = {
        {"Stat_M", "SM_PUMPDEF_M", "IS=M, SV=129, DL=5", "aktueller Status der Maschine M"},
        {"OldStat_M", "SM_PUMPDEF_M", "IS=M, SV=0, DL=5", "alter Status der Maschine M"},
        {"Stat_M_U", "SM_PUMPDEF_M_U", "IS=M_U, SV=131, DL=5", "aktueller Status der Maschine M_U"},
        {"Stat_M_U_Zwei", "SM_PUMPDEF_M_U_ZWEI", "IS=M_U_Zwei, SV=129, DL=5", "aktueller Status der Maschine M_U_Zwei"},
    };
    ElementDef reference;
    // Setting the attribute on a spare element gives the internal value for "STAT", so the loop
    // can compare it without spelling that value out.
    reference.setAttrText("AssignType", "STAT");
    for (const Element& e : elements) {
        const ElementDef* d = def->findElementDef(e.name);
        ASSERT_NE(d, nullptr) << e.name;
        EXPECT_EQ(d->deviceName, e.type) << e.name;
        EXPECT_EQ(platform::utf16ToUtf8(d->formatString), e.format) << e.name;
        EXPECT_EQ(platform::utf16ToUtf8(d->info), e.info) << e.name;
        EXPECT_EQ(d->assignType, reference.assignType) << e.name;
        EXPECT_EQ(d->writtenAssignString, "CTR") << e.name;
        // One unsigned byte is needed for the start values above, as 129 and 131 lie beyond the
        // 127 of a signed one.
        EXPECT_EQ(d->getByteSize(), 1) << e.name;
        EXPECT_EQ(d->isSigned(), 0) << e.name;
    }
    // Depth first: a unit state's elements come before those of the states after it.
    std::vector<std::string> order;
    for (const ElementDef* d = def->getFirstElementDef(); d; d = d->next.get()) {
        order.push_back(d->name);
    }
    // The whole list is compared, so an additional element would fail the test as well as a wrong
    // order.
    EXPECT_EQ(order, (std::vector<std::string>{"Stat_M", "OldStat_M", "Stat_M_U", "OldStat_M_U", "Stat_M_U_Zwei",
                                               "OldStat_M_U_Zwei"}));

    struct Made {
        const char* name;
        int kind;
        const char* typ;
        const char* args;
    };
    // The machine takes no arguments and keeps the TYP of its XML; the function of a unit state is
    // LOCAL and gets a pointer to the transition ID, at whatever depth the unit state lies.
    const Made functions[] = {
        {"executeStat_M", Function::stateMachine, "PERM", "(void)"},
        {"executeStat_M_U", Function::localStateMachine, "LOCAL", "(short* pTransID)"},
        {"executeStat_M_U_Zwei", Function::localStateMachine, "LOCAL", "(short* pTransID)"},
    };
    for (const Made& m : functions) {
        const Function* f = function(m.name);
        ASSERT_NE(f, nullptr) << m.name;
        EXPECT_EQ(f->getKind(), m.kind) << m.name;
        EXPECT_EQ(f->typ, m.typ) << m.name;
        EXPECT_EQ(f->args, m.args) << m.name;
        EXPECT_EQ(f->ret, "void") << m.name;
        // Adding 12 skips "executeStat_", so "executeStat_M_U" leaves "M_U" and the expected text
        // is "Funktion der SM Stat_M_U".
        EXPECT_EQ(f->desc, std::string("Funktion der SM Stat_") + (m.name + 12)) << m.name;
    }
}

TEST_F(StateMachineTranslation, TheMachinesCodeGoesBeforeItsFunctionsIntoTheFirstCGroup) {
    // The C group stands before the machine in the XML and already has code, so the test shows the
    // machine's code being appended to it.
    importPump(R"(<FUNCTION DID="20" LANG="C"><![CDATA[int shared;]]></FUNCTION>)" +
               machine(R"(<![CDATA[static int machineOwn;]]><STATE DID="3" Name="A" Type="1"/>)"));
    const FunctionList* group = findModulDef("PumpDef")->getFirstFunctionList();
    ASSERT_NE(group, nullptr);
    const std::string& code = group->getCode();
    // The machine's code is closed by an empty line, hence the two CR LF in the text searched for.
    EXPECT_LT(code.find("int shared;"), code.find("static int machineOwn;\r\n\r\n"));
    ASSERT_NE(group->getFirstFunction(), nullptr);
    // The generated function is the first in this same group, since the FUNCTION section brought
    // no PROC of its own.
    EXPECT_EQ(group->getFirstFunction()->name, "executeStat_M");
}

TEST_F(StateMachineTranslation, AMethodOfTheBaseUnderTheGeneratedNameIsReported) {
    // The second piece uses the delimiter x because ARGS="(void)" contains a parenthesis followed
    // by a quote, which would end a plain raw string early.
    const std::string base = R"(<MODUL ID="BaseDef"><FUNCTION DID="30" LANG="C"><![CDATA[;]]>)"
                             R"x(<PROC DID="31" NAME="executeStat_M" RET="void" ARGS="(void)"><![CDATA[{}]]></PROC>)x"
                             R"(</FUNCTION></MODUL>)";
    importPump(R"(<STATEMACHINE DID="1"><MACHINE DID="2" Name="M" TYP="PERM"><STATE DID="3" Name="A" )"
               R"(Type="1"/></MACHINE></STATEMACHINE>)",
               base + R"(<MODUL ID="Derived" BASEMODULES="BaseDef"><STATEMACHINE DID="40"><MACHINE DID="41" )"
                      R"(Name="M" TYP="PERM"><STATE DID="42" Name="A" Type="1"/></MACHINE></STATEMACHINE></MODUL>)",
               R"(<SUBMODUL DID="10" Name="D" ID="Derived" SmType="0"/>)");
    const std::vector<std::string> messages = machineMessages();
    // The message is expected at Derived's own machine, DID 41, not at the method of the base, DID
    // 31. Searching the list instead of comparing it lets other messages stand beside this one.
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "SDL/MODULDEF/MODUL/ID Derived/STATEMACHINE/DID 40/MACHINE/DID 41/|Func: executeStat_M exists"),
              messages.end())
        << testing::PrintToString(messages);
}

} // namespace
