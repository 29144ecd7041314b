#include "lumeno/model/Function.h"
#include "support/StateMachineImport.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string firstDestination(const STMObj* o) {
    for (const STMObj* c = o ? o->getFirstChild() : nullptr; c; c = c->getNext()) {
        if (c->kind == STMObj::transition) {
            return c->NewState;
        }
    }
    return "-";
}

// R: entered at E into A, A goes on to B, B leaves through the exit point X.
const std::string templateR =
    R"(<MACHINE DID="20" Name="R" TYP="PERM"><ENTRYPT DID="21" Name="E"><TRANSITION DID="22" Cond="1" NewState="A"/>)"
    R"(</ENTRYPT><STATE DID="23" Name="A"><TRANSITION DID="24" Cond="a" NewState="B"/></STATE>)"
    R"(<STATE DID="25" Name="B"><TRANSITION DID="26" Cond="b" NewState="X"/></STATE><EXITPT DID="27" Name="X"/></MACHINE>)";

std::string reference(const std::string& name, int did, const std::string& machine = "R") {
    const std::string d = std::to_string(did);
    return R"(<SUBMACHINE DID=")" + d + R"(" Name=")" + name + R"(" SubName=")" + machine + R"("><ENTRYPT DID=")" + d +
           R"(1" Name="E"/><EXITPT DID=")" + d + R"(2" Name="X"><TRANSITION DID=")" + d +
           R"(3" Cond="1" NewState="Idle"/></EXITPT></SUBMACHINE>)";
}

std::string machineM(const std::string& references) {
    return R"(<MACHINE DID="2" Name="M" TYP="PERM"><STATE DID="3" Name="Idle" Type="1">)"
           R"(<TRANSITION DID="4" Cond="go" NewState="P.E"/></STATE>)" +
           references + "</MACHINE>";
}

// Where the object's first transition leads in the machine: the destination it names, resolved.
const STMObj* firstDestinationIn(StateMachine& m, const STMObj* o) {
    return m.findObject(firstDestination(o));
}

// Every state variable that the definition's functions set or read is an element of the
// definition: a destination that led to the point of a reference would name a state variable of
// the reference's, which the compilation cannot find.
void expectEveryStateVariableIsAnElement(ModulDef& def) {
    const std::regex variable(R"(\$((?:Old)?Stat_\w+))");
    for (const FunctionList* group = def.getFirstFunctionList(); group; group = group->getNext()) {
        for (const Function* f = group->getFirstFunction(); f; f = f->getNext()) {
            const std::string code = f->getCode();
            for (auto it = std::sregex_iterator(code.begin(), code.end(), variable); it != std::sregex_iterator();
                 ++it) {
                EXPECT_NE(def.findElementDef((*it)[1].str()), nullptr) << (*it)[1].str() << " in " << f->name;
            }
        }
    }
}

class Submachine : public StateMachineImportTest {
protected:
    // M enters its reference In at E, whose machine R1 enters its own reference, named by `inner`, to
    // R2 at E; R2 holds one state of 63 characters. Each reference prefixes the names it copies with
    // its own Name and "_", so M gets the state In_<inner>_<R2's state>. `more` and `systemEntries`
    // as for importPump.
    void importChain(const std::string& inner, const std::string& state, const std::string& more = "",
                     const std::string& systemEntries = "") {
        const std::string r1 =
            R"(<MACHINE DID="20" Name="R1" TYP="PERM"><ENTRYPT DID="21" Name="E"><TRANSITION DID="22" Cond="1" )"
            R"(NewState="A"/></ENTRYPT><STATE DID="23" Name="A"><TRANSITION DID="24" Cond="a" NewState=")" +
            inner + R"(.E"/></STATE><SUBMACHINE DID="25" Name=")" + inner +
            R"(" SubName="R2"><ENTRYPT DID="26" Name="E"/></SUBMACHINE></MACHINE>)";
        const std::string r2 = R"(<MACHINE DID="30" Name="R2" TYP="PERM"><ENTRYPT DID="31" Name="E"><TRANSITION )"
                               R"(DID="32" Cond="1" NewState=")" +
                               state + R"("/></ENTRYPT><STATE DID="33" Name=")" + state + R"("/></MACHINE>)";
        const std::string m = R"(<MACHINE DID="2" Name="M" TYP="PERM"><STATE DID="3" Name="Idle" Type="1">)"
                              R"(<TRANSITION DID="4" Cond="go" NewState="In.E"/></STATE>)"
                              R"(<SUBMACHINE DID="5" Name="In" SubName="R1"><ENTRYPT DID="6" Name="E"/></SUBMACHINE>)"
                              R"(</MACHINE>)";
        importPump(R"(<STATEMACHINE DID="1">)" + m + r1 + r2 + "</STATEMACHINE>", more, systemEntries);
    }
};

TEST_F(Submachine, AReferenceTakesInTheStatesOfItsMachineUnderItsName) {
    importPump(R"(<STATEMACHINE DID="1">)" + machineM(reference("P", 5)) + templateR + "</STATEMACHINE>");
    StateMachine* m = pumpMachine("M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(childNames(*m), (std::vector<std::string>{"Idle", "P", "P_A", "P_B"}));
    EXPECT_EQ(firstDestination(m->findObject("P_A")), "P_B");
    EXPECT_EQ(firstDestination(m->findObject("P_B")), "P.X");
    // The reference's own entry point received the template's entry transition.
    EXPECT_EQ(firstDestination(m->findObject("P")->getFirstChild()), "P_A");
    EXPECT_EQ(m->findObject("P.E"), m->findObject("P_A"));
    EXPECT_EQ(m->findObject("P.X"), m->findObject("Idle"));
    EXPECT_TRUE(machineMessages().empty()) << testing::PrintToString(machineMessages());

    // The template itself is translated only through its references.
    ModulDef* def = findModulDef("PumpDef");
    EXPECT_NE(def->findElementDef("Stat_M"), nullptr);
    EXPECT_EQ(def->findElementDef("Stat_R"), nullptr);
    EXPECT_EQ(def->findFunction("executeStat_R"), nullptr);
    const Function* run = def->findFunction("executeStat_M");
    ASSERT_NE(run, nullptr);
    EXPECT_NE(run->getCode().find("case SM_PUMPDEF_M_P_B:"), std::string::npos);
    EXPECT_NE(run->getCode().find("$Stat_M = SM_PUMPDEF_M_IDLE | 0x80;"), std::string::npos);
}

// R holds a reference Deep whose machine D has an exit point X, as R has, and Deep's X leads on
// to R's X. A transition names the point of its own machine, whatever the machines it holds name
// theirs: A's and W's X lead out of P to Idle, not to a point of a reference taken for a state.
TEST_F(Submachine, AnExitPointNamedLikeOneOfAnInnerReferenceIsTheOwnMachines) {
    const std::string r =
        R"(<MACHINE DID="20" Name="R" TYP="PERM"><ENTRYPT DID="21" Name="E"><TRANSITION DID="22" Cond="1" )"
        R"(NewState="A"/></ENTRYPT><STATE DID="23" Name="A"><TRANSITION DID="24" Cond="a" NewState="X"/>)"
        R"(<TRANSITION DID="28" Cond="d" NewState="Deep.DE"/></STATE>)"
        R"(<SUBMACHINE DID="40" Name="Deep" SubName="D"><ENTRYPT DID="41" Name="DE"/><EXITPT DID="42" Name="X">)"
        R"(<TRANSITION DID="43" Cond="1" NewState="X"/></EXITPT></SUBMACHINE><EXITPT DID="27" Name="X"/></MACHINE>)";
    const std::string d =
        R"(<MACHINE DID="30" Name="D" TYP="PERM"><ENTRYPT DID="31" Name="DE"><TRANSITION DID="32" Cond="1" )"
        R"(NewState="W"/></ENTRYPT><STATE DID="33" Name="W"><TRANSITION DID="34" Cond="w" NewState="X"/></STATE>)"
        R"(<EXITPT DID="35" Name="X"/></MACHINE>)";
    // The order of the machines in the section does not change what the references give.
    for (const std::string& machines : {machineM(reference("P", 5)) + r + d, d + r + machineM(reference("P", 5))}) {
        const CaseRun caseRun(lineSink);
        importPump(R"(<STATEMACHINE DID="1">)" + machines + "</STATEMACHINE>");
        StateMachine* m = pumpMachine("M");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(childNames(*m), (std::vector<std::string>{"Idle", "P", "P_A", "P_Deep", "P_Deep_W"}));
        const STMObj* idle = m->findObject("Idle");
        EXPECT_EQ(firstDestinationIn(*m, m->findObject("P_A")), idle);
        EXPECT_EQ(firstDestinationIn(*m, m->findObject("P_Deep_W")), idle);
        EXPECT_EQ(m->findObject("P_Deep.DE"), m->findObject("P_Deep_W"));
        EXPECT_TRUE(machineMessages().empty()) << testing::PrintToString(machineMessages());
        ModulDef* def = findModulDef("PumpDef");
        const Function* run = def->findFunction("executeStat_M");
        ASSERT_NE(run, nullptr);
        EXPECT_NE(run->getCode().find("$Stat_M = SM_PUMPDEF_M_IDLE | 0x80;"), std::string::npos);
        expectEveryStateVariableIsAnElement(*def);
    }
}

// Two levels of references, every machine's exit point named X: M refers to Mid as Sub, Mid to
// Leaf as Low, and Leaf's unit state U holds the state S that leaves through Leaf's own X or goes
// on to T beside it. Low's X leads on to Mid's own X, and Sub's X to M's Idle.
TEST_F(Submachine, AStateInAUnitStateTwoReferencesDownLeavesThroughItsOwnMachinesExitPoint) {
    const std::string m = R"(<MACHINE DID="2" Name="M" TYP="PERM"><STATE DID="3" Name="Idle" Type="1">)"
                          R"(<TRANSITION DID="4" Cond="go" NewState="Sub.E"/></STATE>)"
                          R"(<SUBMACHINE DID="5" Name="Sub" SubName="Mid"><ENTRYPT DID="6" Name="E"/>)"
                          R"(<EXITPT DID="7" Name="X"><TRANSITION DID="8" Cond="1" NewState="Idle"/></EXITPT>)"
                          R"(</SUBMACHINE></MACHINE>)";
    const std::string mid =
        R"(<MACHINE DID="20" Name="Mid" TYP="PERM"><ENTRYPT DID="21" Name="E"><TRANSITION DID="22" Cond="1" )"
        R"(NewState="A"/></ENTRYPT><STATE DID="23" Name="A"><TRANSITION DID="24" Cond="a" NewState="Low.E"/>)"
        R"(</STATE><SUBMACHINE DID="25" Name="Low" SubName="Leaf"><ENTRYPT DID="26" Name="E"/>)"
        R"(<EXITPT DID="27" Name="X"><TRANSITION DID="28" Cond="1" NewState="X"/></EXITPT></SUBMACHINE>)"
        R"(<EXITPT DID="29" Name="X"/></MACHINE>)";
    const std::string leaf =
        R"(<MACHINE DID="30" Name="Leaf" TYP="PERM"><ENTRYPT DID="31" Name="E"><TRANSITION DID="32" Cond="1" )"
        R"(NewState="U"/></ENTRYPT><UNITSTATE DID="33" Name="U"><STATE DID="34" Name="S" Type="1">)"
        R"(<TRANSITION DID="35" Cond="s" NewState="X"/><TRANSITION DID="37" Cond="t" NewState="T"/></STATE>)"
        R"(<STATE DID="38" Name="T"/></UNITSTATE><EXITPT DID="36" Name="X"/></MACHINE>)";
    importPump(R"(<STATEMACHINE DID="1">)" + m + mid + leaf + "</STATEMACHINE>");
    StateMachine* machine = pumpMachine("M");
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(childNames(*machine), (std::vector<std::string>{"Idle", "Sub", "Sub_A", "Sub_Low", "Sub_Low_U"}));
    const STMObj* s = machine->findObject("S");
    EXPECT_EQ(firstDestinationIn(*machine, s), machine->findObject("Idle"));
    // The states inside the copied unit state keep their Names, and so do the transitions between
    // them.
    ASSERT_NE(s->getFirstChild(), nullptr);
    ASSERT_NE(s->getFirstChild()->getNext(), nullptr);
    EXPECT_EQ(s->getFirstChild()->getNext()->NewState, "T");
    EXPECT_EQ(machine->findObject("T")->getParent(), machine->findObject("Sub_Low_U"));
    EXPECT_TRUE(machineMessages().empty()) << testing::PrintToString(machineMessages());
    ModulDef* def = findModulDef("PumpDef");
    const Function* unit = def->findFunction("executeStat_M_Sub_Low_U");
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(unit->getCode().find("$Stat_M = SM_PUMPDEF_M_IDLE | 0x80;"), std::string::npos) << unit->getCode();
    expectEveryStateVariableIsAnElement(*def);
}

TEST_F(Submachine, TwoReferencesToOneMachineGiveTwoCopies) {
    importPump(R"(<STATEMACHINE DID="1">)" + machineM(reference("P", 5) + reference("Q", 6)) + templateR +
               "</STATEMACHINE>");
    StateMachine* m = pumpMachine("M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(childNames(*m), (std::vector<std::string>{"Idle", "P", "Q", "P_A", "P_B", "Q_A", "Q_B"}));
    EXPECT_EQ(firstDestination(m->findObject("Q_B")), "Q.X");
    EXPECT_NE(m->findObject("P_A"), m->findObject("Q_A"));
}

TEST_F(Submachine, APathThroughANestedReferenceNamesTheStateOfTheDoubleExpansion) {
    // R2 is entered at "start" into C; R refers to it as Q and goes there from its state A.
    const std::string r2 =
        R"(<MACHINE DID="30" Name="R2" TYP="PERM"><ENTRYPT DID="31" Name="start">)"
        R"(<TRANSITION DID="32" Cond="1" NewState="C"/></ENTRYPT><STATE DID="33" Name="C"/></MACHINE>)";
    const std::string r = R"(<MACHINE DID="20" Name="R" TYP="PERM"><ENTRYPT DID="21" Name="E">)"
                          R"(<TRANSITION DID="22" Cond="1" NewState="A"/></ENTRYPT><STATE DID="23" Name="A">)"
                          R"(<TRANSITION DID="24" Cond="a" NewState="Q.start"/></STATE><SUBMACHINE DID="25" Name="Q")"
                          R"( SubName="R2"><ENTRYPT DID="26" Name="start"/></SUBMACHINE></MACHINE>)";
    // The order of the machines in the section does not change what the references give.
    for (const std::string& machines : {machineM(reference("P", 5)) + r + r2, r2 + r + machineM(reference("P", 5))}) {
        const CaseRun caseRun(lineSink);
        importPump(R"(<STATEMACHINE DID="1">)" + machines + "</STATEMACHINE>");
        StateMachine* m = pumpMachine("M");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(childNames(*m), (std::vector<std::string>{"Idle", "P", "P_A", "P_Q", "P_Q_C"}));
        EXPECT_EQ(firstDestination(m->findObject("P_A")), "P_Q_C");
        EXPECT_TRUE(machineMessages().empty()) << testing::PrintToString(machineMessages());
    }
}

TEST_F(Submachine, AReferenceThatLeadsBackIsReportedAndNotExpanded) {
    const std::string p = R"(<MACHINE DID="2" Name="P" TYP="PERM"><STATE DID="3" Name="A" Type="1"/>)"
                          R"(<SUBMACHINE DID="4" Name="ToQ" SubName="Q"/></MACHINE>)";
    const std::string q = R"(<MACHINE DID="5" Name="Q" TYP="PERM"><STATE DID="6" Name="B" Type="1"/>)"
                          R"(<SUBMACHINE DID="7" Name="ToP" SubName="P"/></MACHINE>)";
    // The import runs beside the test: a cycle of references that never ended fails the test at the
    // limit instead of hanging the whole suite.
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::thread importing([&] {
        importPump(R"(<STATEMACHINE DID="1">)" + p + q + "</STATEMACHINE>");
        finished.set_value();
    });
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "two machines that refer to each other were still being imported after 60 s";
        std::_Exit(1);
    }
    importing.join();
    ASSERT_NE(pumpMachine("P"), nullptr);
    EXPECT_EQ(childNames(*pumpMachine("P")), (std::vector<std::string>{"A", "ToQ", "ToQ_B", "ToQ_ToP"}));
    EXPECT_EQ(childNames(*pumpMachine("Q")), (std::vector<std::string>{"B", "ToP", "ToP_A", "ToP_ToQ"}));
    const std::vector<std::string> messages = machineMessages();
    const std::string at = "SDL/MODULDEF/MODUL/ID PumpDef/STATEMACHINE/DID 1/MACHINE/DID ";
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        at + "5/SUBMACHINE/DID 7/|submachine(ToQ_ToP) : recursive reference to machine P"),
              messages.end())
        << testing::PrintToString(messages);
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        at + "2/SUBMACHINE/DID 4/|submachine(ToP_ToQ) : recursive reference to machine Q"),
              messages.end())
        << testing::PrintToString(messages);
}

TEST_F(Submachine, ADestinationThatCannotBeFollowedStaysForTheTranslationToReport) {
    const std::string r = R"(<MACHINE DID="20" Name="R" TYP="PERM"><ENTRYPT DID="21" Name="E">)"
                          R"(<TRANSITION DID="22" Cond="1" NewState="A"/></ENTRYPT><STATE DID="23" Name="A">)"
                          R"(<TRANSITION DID="24" Cond="a" NewState="Nobody.start"/></STATE></MACHINE>)";
    importPump(R"(<STATEMACHINE DID="1">)" + machineM(reference("P", 5)) + r + "</STATEMACHINE>");
    StateMachine* m = pumpMachine("M");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(firstDestination(m->findObject("P_A")), "Nobody.start");
    EXPECT_TRUE(holdsMessage(lineSink->toolLines, 81, "Nobody.start"));
}

// A state's name is its selection text, of at most 127 characters: In_<60 L>_<63 B> fits.
TEST_F(Submachine, AStateNameThatTheReferencesMakeAsLongAsASelectionTextIsTranslated) {
    const std::string state(63, 'B');
    const std::string inner(60, 'L');
    importChain(inner, state);
    EXPECT_TRUE(machineMessages().empty()) << testing::PrintToString(machineMessages());
    EXPECT_NE(pumpMachine("M")->findObject("In_" + inner + "_" + state), nullptr);
    EXPECT_NE(findModulDef("PumpDef")->findFunction("executeStat_M"), nullptr);
}

// In_<63 L>_<63 B> is refused once at M, before anything is copied, naming the state; M's
// transition into In.E, which only the expansion would lead somewhere, gives no follow-on error,
// and M is not translated.
TEST_F(Submachine, AStateNameThatTheReferencesMakeLongerThanASelectionTextIsRefusedOnce) {
    const std::string state(63, 'B');
    const std::string inner(63, 'L');
    importChain(inner, state);
    EXPECT_EQ(machineMessages(),
              (std::vector<std::string>{"SDL/MODULDEF/MODUL/ID PumpDef/STATEMACHINE/DID 1/MACHINE/DID 2/|machine(M) "
                                        ": state name In_" +
                                        inner + "_" + state +
                                        " has 130 characters, more than the 127 a selection text holds"}));
    EXPECT_EQ(childNames(*pumpMachine("M")), (std::vector<std::string>{"Idle", "In"}));
    EXPECT_EQ(findModulDef("PumpDef")->findFunction("executeStat_M"), nullptr);
}

// A definition derived from PumpDef takes over its machines, the refused M among them: M stays
// refused there, so its transition into In.E, which only the expansion would lead somewhere, is
// no error of the derived definition either. One fault, one error.
TEST_F(Submachine, AMachineRefusedInTheBaseIsNoFurtherErrorOfTheDerivedDefinition) {
    importChain(std::string(63, 'L'), std::string(63, 'B'), R"(<MODUL ID="DerivedDef" BASEMODULES="PumpDef"></MODUL>)",
                R"(<SUBMODUL DID="10" Name="Derived" ID="DerivedDef" SmType="0"/>)");
    const std::vector<std::string> messages = machineMessages();
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    EXPECT_NE(messages[0].find("machine(M) : state name"), std::string::npos) << messages[0];
    EXPECT_FALSE(reported(81, "In.E"));
    ModulDef* derived = findModulDef("DerivedDef");
    ASSERT_NE(derived, nullptr);
    ASSERT_NE(derived->getFirstStateMachineList(), nullptr);
    const StateMachine* inherited = derived->getFirstStateMachineList()->findMachine("M");
    ASSERT_NE(inherited, nullptr);
    EXPECT_TRUE(inherited->expansionRefused);
}

} // namespace
