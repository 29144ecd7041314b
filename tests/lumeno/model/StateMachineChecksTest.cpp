/*
 * Imports small state machine descriptions and checks what the import reports about them and what
 * model and C code it leaves behind. The helpers assemble the XML as strings, machines inside a
 * section, and the expected places are built from the same DID numbers. One table lists faulty
 * machines with the complete messages each must give. Further tests look at the imported objects,
 * at machines inherited by a derived module, and at the generated C, which is handed to gcc
 * together with declarations for the names it uses.
 */
#include "lumeno/elements/Device.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Function.h"
#include "support/CSyntaxCheck.h"
#include "support/StateMachineImport.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

// The places of the objects of the fixtures below.
const std::string section = "SDL/MODULDEF/MODUL/ID PumpDef/STATEMACHINE/DID 1/";
// Holds only for machines made by machine(), which writes DID 2, inside a section made by
// sectionOf(), which writes DID 1. It is built from section, so it has to stay defined after it.
const std::string m = section + "MACHINE/DID 2/";

// The default attributes make a complete machine; a case that wants a name or TYP missing passes
// its own attributes.
std::string machine(const std::string& body, const std::string& attributes = R"(Name="M" TYP="PERM")") {
    return R"(<MACHINE DID="2" )" + attributes + ">" + body + "</MACHINE>";
}

// Several machines can be passed as one string, simply joined one after the other.
std::string sectionOf(const std::string& machines) {
    return R"(<STATEMACHINE DID="1">)" + machines + "</STATEMACHINE>";
}

// Type 1 marks the initial state. Cases that are about something else start from this state so
// that they do not also report a missing initial state.
const std::string initialA = R"(<STATE DID="3" Name="A" Type="1"/>)";

// The initial state A is one of the count, so the loop starts at 1: manyStates(128) gives A and S1
// to S127. They all carry DID 3 and differ by name alone.
std::string manyStates(int count) {
    std::string states = initialA;
    for (int i = 1; i < count; ++i) {
        states += R"(<STATE DID="3" Name="S)" + std::to_string(i) + R"("/>)";
    }
    return states;
}

class StateMachineChecks : public StateMachineImportTest {};

// The whole message list is compared, in order, so an additional or repeated message fails a case
// just as a missing one does.
TEST_F(StateMachineChecks, EachFindingIsReportedOnceAtItsObject) {
    struct Case {
        const char* name;
        std::string machines;
        std::vector<std::string> messages;
    };
    // The message quotes the complete set, so order matters here. A hex escape swallows every hex
    // digit behind it: putting a digit or a letter from a to f right after one would change the
    // character.
    const std::string forbidden = " :?@+-\\#^'\"\xF6\xE4\xFC\x80,.}][{/()&%$\xA7!\xB0><|*\xDF;\xB5";
    // Some cases hold more than their name says. In the unbalanced code the closing signs stand
    // inside a C comment and do not count, so both the brace and the parenthesis are open. The
    // state "m" clashes with machine "M", so case does not matter there. Of the objects named S,
    // both states and the transition are reported, but the outer state "s" is not. The limit is
    // tested from both sides: 128 states are refused and 127, the largest number seven bits hold,
    // are accepted.
    const Case cases[] = {
        {"a sound machine", machine(initialA), {}},
        {"no name", machine(initialA, R"(TYP="PERM")"), {m + "|Missing state machine name"}},
        {"no TYP", machine(initialA, R"(Name="M")"), {m + "|Missing processing type in state machine definition"}},
        {"two initial states",
         machine(initialA + R"(<STATE DID="4" Name="B" Type="1"/>)"),
         {m + "|machine(M) : too many initial states"}},
        {"no initial state", machine(R"(<STATE DID="3" Name="A"/>)"), {m + "|machine(M) : no initial states"}},
        {"unbalanced code",
         machine("<![CDATA[{ ( /* } ) */]]>" + initialA),
         {m + "|Missing closing braces in code", m + "|Missing closing parentheses in code"}},
        {"unbalanced action",
         machine(R"(<STATE DID="3" Name="A" Type="1"><ENTER DID="4"><![CDATA[f())]]></ENTER></STATE>)"),
         {m + "STATE/DID 3/ENTER/DID 4/|Missing opening parentheses in code"}},
        {"concurrent region",
         machine(initialA + R"(<CONCURREGION DID="4"/>)"),
         {m + "CONCURREGION/DID 4/|STATEMACHINE: CONCURREGION not supported"}},
        {"state without name", machine(initialA + R"(<STATE DID="4"/>)"), {m + "STATE/DID 4/|Missing state name"}},
        {"character not allowed",
         machine(R"(<STATE DID="3" Name="A-B" Type="1"/>)"),
         {m + "STATE/DID 3/|State-Machine: (A-B) contains not allowed character (" + forbidden + ") "}},
        {"entry point of a reference with a transition",
         machine(initialA + R"(<SUBMACHINE DID="4" Name="P" SubName="R"><ENTRYPT DID="5" Name="E">)"
                            R"(<TRANSITION DID="6" Cond="1" NewState="A"/></ENTRYPT></SUBMACHINE>)") +
             R"(<MACHINE DID="7" Name="R" TYP="PERM"><ENTRYPT DID="8" Name="E"><TRANSITION DID="9" Cond="1")"
             R"( NewState="B"/></ENTRYPT><STATE DID="10" Name="B"/></MACHINE>)",
         {m + "SUBMACHINE/DID 4/ENTRYPT/DID 5/|EntryPoint(E): transition not allowed"}},
        {"exit point of a machine with a transition",
         machine(initialA) +
             R"(<MACHINE DID="7" Name="R" TYP="PERM"><ENTRYPT DID="8" Name="E"><TRANSITION DID="9" Cond="1")"
             R"( NewState="B"/></ENTRYPT><STATE DID="10" Name="B"/><EXITPT DID="11" Name="X">)"
             R"(<TRANSITION DID="12" Cond="1" NewState="B"/></EXITPT></MACHINE>)",
         {section + "MACHINE/DID 7/EXITPT/DID 11/|ExitPoint(X): transition not allowed"}},
        {"reference to no machine",
         machine(initialA + R"(<SUBMACHINE DID="4" Name="P" SubName="Nope"/>)"),
         {m + "SUBMACHINE/DID 4/|submachine(P) not found"}},
        {"unit state with two initial states",
         machine(R"(<UNITSTATE DID="4" Name="U" Type="1"><STATE DID="5" Name="B" Type="1"/>)"
                 R"(<STATE DID="6" Name="C" Type="1"/></UNITSTATE>)"),
         {m + "UNITSTATE/DID 4/|machine(U) : too many initial states"}},
        {"unit state without initial state",
         machine(R"(<UNITSTATE DID="4" Name="U" Type="1"><STATE DID="5" Name="B"/></UNITSTATE>)"),
         {m + "UNITSTATE/DID 4/|machine(U) : no initial states"}},
        {"history outside a unit state",
         machine(R"(<STATE DID="3" Name="A" Type="2"/>)"),
         {m + "STATE/DID 3/|w: History states may only be used within unitstates"}},
        {"state named like its machine",
         machine(R"(<STATE DID="3" Name="m" Type="1"/>)"),
         {m + "STATE/DID 3/|same name for the state and state machine not allowed: m"}},
        {"one state name in two unit states",
         machine(
             R"(<UNITSTATE DID="4" Name="U" Type="1"><STATE DID="5" Name="S" Type="1"/></UNITSTATE>)"
             R"(<UNITSTATE DID="6" Name="V"><STATE DID="7" Name="S" Type="1">)"
             R"(<TRANSITION DID="8" Name="S" Cond="1" NewState="U"/></STATE></UNITSTATE><STATE DID="9" Name="s"/>)"),
         {m + "UNITSTATE/DID 4/STATE/DID 5/|multiple name of state S",
          m + "UNITSTATE/DID 6/STATE/DID 7/|multiple name of state S",
          m + "UNITSTATE/DID 6/STATE/DID 7/TRANSITION/DID 8/|multiple name of state S"}},
        {"unknown destination",
         machine(R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond="1" NewState="Nowhere"/></STATE>)"),
         {m + "STATE/DID 3/TRANSITION/DID 4/|Unknown destination state Nowhere"}},
        {"else first in a choice",
         machine(R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond="go" NewState="C"/></STATE>)"
                 R"(<CHOICE DID="5" Name="C"><TRANSITION DID="6" Cond="else" NewState="A"/>)"
                 R"(<TRANSITION DID="7" Cond="x" NewState="A"/></CHOICE>)"),
         {m + "CHOICE/DID 5/TRANSITION/DID 6/|CHOICE(C): 'else' at first position not allowed"}},
        {"choice without transition",
         machine(initialA + R"(<CHOICE DID="5" Name="C"/>)"),
         {m + "CHOICE/DID 5/|CHOICE(C) without leaving transition"}},
        // The second machine's type and function clash with the first one's too.
        {"two machines of one name",
         machine(initialA) + machine(initialA),
         {section + "|multiple name of statemachine instance M", m + "|Multiple device SM_PUMPDEF_M",
          m + "|multiple proc executeStat_M"}},
        {"transition without condition",
         machine(R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond=" " NewState="A"/></STATE>)"),
         {m + "STATE/DID 3/TRANSITION/DID 4/|Missing condition in transition"}},
        {"transition without destination",
         machine(R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond="1"/></STATE>)"),
         {m + "STATE/DID 3/TRANSITION/DID 4/|Missing destination state in transition"}},
        {"transition to the machine",
         machine(R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond="1" NewState="M"/></STATE>)"),
         {m + "STATE/DID 3/TRANSITION/DID 4/|Transition goes back to the statemachine"}},
        {"machine without states",
         machine(""),
         {m + "|machine(M) : no initial states", m + "|Missing state in state machine"}},
        {"more states than the flag bit leaves room for",
         machine(manyStates(128)),
         {m + "|machine(M) : more than 127 states"}},
        {"127 states", machine(manyStates(127)), {}},
        {"reference to its own machine",
         machine(initialA + R"(<SUBMACHINE DID="4" Name="P" SubName="M"/>)"),
         {m + "SUBMACHINE/DID 4/|submachine(P) : recursive reference to machine M"}},
    };
    for (const Case& c : cases) {
        // Made anew in each round and declared before the import, so that it spans the whole case.
        // The exact comparison below leaves no room for messages of an earlier case.
        const CaseRun caseRun(lineSink);
        importPump(sectionOf(c.machines));
        EXPECT_EQ(machineMessages(), c.messages) << c.name;
    }
}

// The import warns about the history type here, as the table above shows, and then carries on with
// the state turned into an initial one. That is why no message about a missing initial state comes
// with the warning.
TEST_F(StateMachineChecks, AHistoryStateOutsideAUnitStateIsAnOrdinaryInitialState) {
    importPump(sectionOf(machine(R"(<STATE DID="3" Name="A" Type="2"/>)")));
    ASSERT_NE(pumpMachine("M"), nullptr);
    EXPECT_EQ(pumpMachine("M")->getFirstChild()->Type, STMObj::initialType);
}

// The attribute is 5, but the model holds 1, so it is kept as a plain yes or no. State B, two
// levels down, has no such attribute and receives it from the machine.
TEST_F(StateMachineChecks, RemanenceSpreadsFromTheMachineToItsStateElements) {
    importPump(
        sectionOf(machine(R"(<UNITSTATE DID="4" Name="U" Type="1"><STATE DID="5" Name="B" Type="1"/></UNITSTATE>)",
                          R"(Name="M" TYP="PERM" Remanent="5")")));
    ASSERT_NE(pumpMachine("M"), nullptr);
    EXPECT_EQ(pumpMachine("M")->Remanent, 1);
    EXPECT_EQ(pumpMachine("M")->getFirstChild()->getFirstChild()->Remanent, 1);
    // The element belonging to unit state U must carry the property as well, not just the objects
    // of the tree.
    const ElementDef* inner = findModulDef("PumpDef")->findElementDef("OldStat_M_U");
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->isRtDyn());
}

// The three machines of the base cover the three outcomes. M is defined again without unit state U
// and is refused, N is defined again with the same shape and accepted, and O exists in the base
// alone and is taken over.
TEST_F(StateMachineChecks, ADerivedMachineOfAnotherShapeCannotOverrideItsBase) {
    const std::string derived =
        R"(<MODUL ID="DoserDef" BASEMODULES="PumpDef"><STATEMACHINE DID="50">)"
        R"(<MACHINE DID="51" Name="M" TYP="PERM"><STATE DID="52" Name="A" Type="1"/>)"
        R"(</MACHINE><MACHINE DID="53" Name="N" TYP="PERM"><UNITSTATE DID="54" Name="U" )"
        R"(Type="1"><STATE DID="55" Name="B" Type="1"/></UNITSTATE></MACHINE></STATEMACHINE></MODUL>)";
    importPump(
        sectionOf(machine(R"(<UNITSTATE DID="4" Name="U" Type="1"><STATE DID="5" Name="B" Type="1"/></UNITSTATE>)") +
                  R"(<MACHINE DID="6" Name="N" TYP="PERM"><UNITSTATE DID="7" Name="U" Type="1">)"
                  R"(<STATE DID="8" Name="B" Type="1"/></UNITSTATE></MACHINE>)" +
                  R"(<MACHINE DID="9" Name="O" TYP="PERM"><STATE DID="10" Name="A" Type="1"/></MACHINE>)"),
        derived, R"(<SUBMODUL DID="10" Name="Doser" ID="DoserDef" SmType="0"/>)");
    const std::vector<std::string> messages = machineMessages();
    // Unlike in the table, only this one message is counted; others may stand in the list without
    // failing the test.
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "SDL/MODULDEF/MODUL/ID DoserDef/STATEMACHINE/DID 50/MACHINE/DID 51/|Statemachine(M): "
                         "overwriting not possible"),
              1)
        << testing::PrintToString(messages);
    ModulDef* doser = findModulDef("DoserDef");
    ASSERT_NE(doser, nullptr);
    // The derived module's own sections are searched here, so finding O in them shows that the
    // base's machine was added to them.
    StateMachineList* sections = doser->getFirstStateMachineList();
    ASSERT_NE(sections, nullptr);
    ASSERT_NE(sections->findMachine("N"), nullptr);
    EXPECT_EQ(sections->findMachine("N")->inherited, 1);
    ASSERT_NE(sections->findMachine("O"), nullptr);
    EXPECT_EQ(sections->findMachine("O")->inherited, 1);
    // The inherited machine has to point to the section of the derived module, not to that of the
    // base it came from.
    EXPECT_EQ(sections->findMachine("O")->section, sections);
    // The refused machine stays in the list, but without the mark of an inherited one.
    EXPECT_EQ(sections->findMachine("M")->inherited, 0);
}

// Each broken machine is reported and still leaves a C group that the target's compiler takes, so
// the sound machine beside it can be built and run.
TEST_F(StateMachineChecks, BrokenMachinesLeaveTheirNeighboursCompilable) {
    if (!haveGcc()) {
        GTEST_SKIP() << "no gcc";
    }
    // Moves between A and B as in_go changes and counts in moved. Both names are used in plain C,
    // so they must match the variables declared at the head of the source below.
    const std::string sound = R"(<MACHINE DID="50" Name="Sound" TYP="PERM"><STATE DID="51" Name="A" Type="1">)"
                              R"(<TRANSITION DID="52" Cond="in_go" NewState="B"><![CDATA[moved++;]]></TRANSITION>)"
                              R"(</STATE><STATE DID="53" Name="B"><TRANSITION DID="54" Cond="!in_go" )"
                              R"(NewState="A"/></STATE></MACHINE>)";
    struct Case {
        const char* name;
        std::string machine;
    };
    // Most of these faults break a jump or leave a machine without a place to start, where
    // generated code could easily name something that is not declared.
    const Case cases[] = {
        {"unknown destination",
         machine(R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond="1" NewState="Nowhere"/></STATE>)")},
        {"transition without condition or destination",
         machine(R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond=" " NewState="A"/>)"
                 R"(<TRANSITION DID="5" Cond="1"/></STATE>)")},
        {"concurrent region", machine(initialA + R"(<CONCURREGION DID="4"/>)")},
        {"no states", machine("")},
        {"else first in a choice",
         machine(R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond="1" NewState="C"/></STATE>)"
                 R"(<CHOICE DID="5" Name="C"><TRANSITION DID="6" Cond="else" NewState="A"/></CHOICE>)")},
        {"unit state without initial state",
         machine(R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond="1" NewState="U"/></STATE>)"
                 R"(<UNITSTATE DID="5" Name="U"><STATE DID="6" Name="B"/></UNITSTATE>)")},
        {"reference to no machine",
         machine(R"(<STATE DID="3" Name="A" Type="1"><TRANSITION DID="4" Cond="1" NewState="P.E"/></STATE>)"
                 R"(<SUBMACHINE DID="5" Name="P" SubName="Nope"><ENTRYPT DID="6" Name="E"/></SUBMACHINE>)")},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // The broken machine comes first, so its trouble would show in whatever is generated after
        // it.
        importPump(sectionOf(c.machine + sound));
        // Makes sure the case really is a broken one; otherwise a clean compile would prove
        // nothing about faulty input.
        EXPECT_FALSE(machineMessages().empty()) << c.name;
        ModulDef* def = findModulDef("PumpDef");
        ASSERT_NE(def, nullptr) << c.name;
        // The sound machine must still have received its function although its neighbour was
        // reported.
        ASSERT_NE(def->findFunction("executeStat_Sound"), nullptr) << c.name;

        // The C as the target's compiler sees it once the user code is translated.
        std::string source = "static int in_go, moved;\n"
                             "static short transEnabled = 1;\n"
                             "static short *FTransEnabled = &transEnabled;\n";
        // The defines have to be in the source before the function bodies, since the preprocessor
        // replaces names only from the define onward.
        deviceList()->writeDefines(&source);
        // Every element of the module becomes an unsigned char variable. That is enough for a
        // syntax check, which needs the names declared and runs nothing.
        for (const ElementDef* e = def->getFirstElementDef(); e; e = e->next.get()) {
            source += "static unsigned char " + e->name + ";\n";
        }
        const FunctionList* group = def->getFirstCFunction();
        ASSERT_NE(group, nullptr) << c.name;
        std::string code = group->getCode();
        // Prototypes go to source and bodies to code. As source is written out first, a function
        // may call another one that is defined later.
        for (const Function* f = group->getFirstFunction(); f; f = f->getNext()) {
            source += "void " + f->name + f->args + ";\n";
            code += "void " + f->name + f->args + f->getCode();
        }
        // A marker such as "@@@I/@@@" is not C. The pattern allows no @ between the two fences, so
        // each match ends at the nearest closing fence and the code between two markers survives.
        code = std::regex_replace(code, std::regex("@@@[^@]*@@@"), "");
        // Dollar signs are dropped and the name kept, so "$Start" becomes "Start".
        code.erase(std::remove(code.begin(), code.end(), '$'), code.end());
        // Errors only: a warning such as an unused variable of a machine without states does not
        // stop the target's build.
        dir.write("machines.c", source + code);
        // With -fsyntax-only gcc writes no output file. The quotes allow blanks in the directory's
        // path, and the redirection puts the diagnostics on standard output.
        const std::string command = "gcc -fsyntax-only -x c '" + (dir.path() / "machines.c").string() + "' 2>&1";
        // The result is 0 only if the command ran and gcc found no error. On a failure the
        // complete source is printed, as the text exists nowhere else in the test's output.
        EXPECT_EQ(std::system(command.c_str()), 0) << c.name << "\n" << source + code;
    }
}

} // namespace
