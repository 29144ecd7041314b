#include "lumeno/model/Function.h"
#include "support/StateMachineImport.h"

#include <chrono>
#include <cstdlib>
#include <future>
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

class Submachine : public StateMachineImportTest {
protected:
    // M enters its reference In at E, whose machine R1 enters its own reference, named by `inner`, to
    // R2 at E; R2 holds one state of 63 characters. Each reference prefixes the names it copies with
    // its own Name and "_", so M gets the state In_<inner>_<R2's state>.
    void importChain(const std::string& inner, const std::string& state) {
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
        importPump(R"(<STATEMACHINE DID="1">)" + m + r1 + r2 + "</STATEMACHINE>");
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

} // namespace
