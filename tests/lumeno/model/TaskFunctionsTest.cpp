/*
 * Imports a small model and compares the C text of the task functions generated from it, character
 * by character or by searching for single calls. SetUp writes the model into the test folder and
 * imports it; build() then marks the instances as written, assigns the C names and lets a
 * TaskFunctionSet collect its tasks from the definitions. Tests that change settings or an
 * instance's task list do so between the import and build(), because the text is derived from the
 * state found then. The last test hands the result to a C compiler.
 */
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/TaskFunctionSet.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "support/CSyntaxCheck.h"
#include "support/PlugInRunTest.h"
#include "support/ViewedImport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The raw strings need the ~ delimiter because the text itself contains a parenthesis followed by
// a quote, in ARGS="(void)", which would end a plain raw string early.
std::string proc(const std::string& name, const std::string& typ) {
    return R"~(<PROC DID="1" NAME=")~" + name + R"~(" TYP=")~" + typ +
           R"~(" RET="void" ARGS="(void)"><![CDATA[{}]]></PROC>)~";
}

std::string group(const std::string& procs) {
    return R"~(<FUNCTION DID="2" LANG="C"><![CDATA[int x;]]>)~" + procs + "</FUNCTION>";
}

// The number is the task's index in taskdaten and must match its place in the sorted order. The
// text stops after the head, so the caller adds the calls and the closing brace.
std::string taskHead(const std::string& name, int number) {
    return "\r\nvoid execute" + name + "(void)\r\n{\r\n\t// Function for taskview\r\n\t#ifndef ___CTR___\r\n" +
           "\tprotTaskBehaviour(&taskdaten[" + std::to_string(number) + "],\"" + name + "\");\r\n" +
           "\t#endif // ___CTR___\r\n";
}

class TaskFunctions : public RunTest {
protected:
    void SetUp() override {
        errHandler().setSystemLanguage(1);
        dir.write("statmach.txt", "###1 template\r\n");
        // Pump[2] yields two instances, Pump and Pump2. Doser derives from PumpDef and so brings
        // the pump's methods along under its own instance. Unit differs from the others in its
        // SmType, which decides whether its call is commented out. Unused has no instance, so its
        // task type NEVER must not turn up in the results.
        dir.write("modul.xml", R"~(<?xml version="1.0"?>
<MODEL>
  <MODULDEF>
    <MODUL DID="10" ID="System">
      <SUBMODUL DID="11" Name="Pump[2]" ID="PumpDef" SmType="0"/>
      <SUBMODUL DID="12" Name="Tank" ID="TankDef" SmType="0"/>
      <SUBMODUL DID="13" Name="Unit" ID="UnitDef" SmType="1"/>
      <SUBMODUL DID="14" Name="Doser" ID="DoserDef" SmType="0"/>
    </MODUL>
    <MODUL DID="20" ID="PumpDef">)~" +
                                   group(proc("Start", "PERM") + proc("Init", "INIT") + proc("Help", "local")) + R"~(
    </MODUL>
    <MODUL DID="30" ID="TankDef">)~" +
                                   group(proc("Fill", "PERM")) + R"~(</MODUL>
    <MODUL DID="40" ID="UnitDef">)~" +
                                   group(proc("Tick", "PERM")) + R"~(</MODUL>
    <MODUL DID="50" ID="DoserDef" BASEMODULES="PumpDef">)~" +
                                   group(proc("Dose", "PERM")) + R"~(</MODUL>
    <MODUL DID="60" ID="Unused">)~" +
                                   group(proc("Never", "NEVER")) + R"~(</MODUL>
  </MODULDEF>
</MODEL>
)~");
        importForViewing(run);
        ASSERT_NE(runModel().root, nullptr);
    }

    // The task functions as the export builds them once every instance was written.
    // `unwritten` names a definition none of whose instances was written.
    TaskFunctionSet build(const TaskFunctionSet::Environment& environment = {}, const std::string& unwritten = "") {
        // Marking comes first, since a definition without a marked instance is left out of the
        // calls. The C names are assigned before buildFrom, as the expected texts contain them.
        ModulDef* definitions = modulDefList();
        for (ModulDef* def = definitions; def; def = def->getNext()) {
            for (Modul* instance : def->getRegisteredInstances()) {
                if (def->getName() != unwritten) {
                    def->markInstanceGenerated(instance);
                }
            }
        }
        definitions->assignFunctionCNames();
        TaskFunctionSet tasks;
        tasks.buildFrom(definitions, environment);
        return tasks;
    }

    static Modul* instance(const std::string& name) { return runModel().root->findModulByPath(name); }
};

TEST_F(TaskFunctions, NamesInByteOrderNumberedFromZeroWithoutTheLocalOnes) {
    const TaskFunctionSet tasks = build();
    // Byte order puts capitals before small letters, so "local" comes last. It is among the names
    // but gets no declaration, while PARAMUPD appears although no method in the model has that
    // type.
    EXPECT_EQ(tasks.names(), (std::set<std::string>{"INIT", "PARAMUPD", "PERM", "local"}));
    EXPECT_EQ(tasks.declarations(),
              "\r\n\r\nvoid executeINIT(void);\r\nvoid executePARAMUPD(void);\r\nvoid executePERM(void);");
}

TEST_F(TaskFunctions, EveryInstanceCallsItsTaskWithItsArgument) {
    const TaskFunctionSet tasks = build();
    // An inherited method expects a pointer to the base, so the doser's instance is cast to
    // CModulPumpDef for it. Its own method comes before the inherited one. PARAMUPD has no calls
    // but is still written as an empty function, and the tank's method is called without an
    // argument.
    const std::string expected =
        "\r\n" + taskHead("INIT", 0) + "\t#ifdef RTC_ON\r\n\t#endif // RTC_ON\r\n" +
        "\tCModulPumpDef_Init_INIT(&Pump);\r\n\tCModulPumpDef_Init_INIT(&Pump2);\r\n" +
        "\tCModulPumpDef_Init_INIT((CModulPumpDef*)&Doser);\r\n}\r\n" + taskHead("PARAMUPD", 1) + "}\r\n" +
        taskHead("PERM", 2) + "\tCModulPumpDef_Start_PERM(&Pump);\r\n\tCModulPumpDef_Start_PERM(&Pump2);\r\n" +
        "\tCModulTankDef_Fill_PERM();\r\n/*\tCModulUnitDef_Tick_PERM();*/\r\n" +
        "\tCModulDoserDef_Dose_PERM(&Doser);\r\n\tCModulPumpDef_Start_PERM((CModulPumpDef*)&Doser);\r\n}\r\n";
    EXPECT_EQ(tasks.definitions(), expected);
    EXPECT_TRUE(tasks.taskCallMade);
}

TEST_F(TaskFunctions, IndependentModulesAreCalledWithTheSettingAndTaskListsChoose) {
    // This setting turns the commented call of the Unit module into a real one.
    systemSettings().ukeOption = 1;
    // A task list keeps only the calls of the types it names: Pump2 loses its PERM call and keeps
    // INIT. An instance with no list set keeps its calls, as the test before shows.
    instance("Pump2")->ptlEntries = {"INIT"};
    instance("Pump")->ptlEntries = {"PERM", "INIT"};
    const std::string text = build().definitions();
    EXPECT_NE(text.find("\r\n\tCModulUnitDef_Tick_PERM();\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("CModulPumpDef_Start_PERM(&Pump2)"), std::string::npos) << text;
    EXPECT_NE(text.find("CModulPumpDef_Init_INIT(&Pump2)"), std::string::npos) << text;
    EXPECT_NE(text.find("CModulPumpDef_Start_PERM(&Pump)"), std::string::npos) << text;
}

TEST_F(TaskFunctions, OnlyCommentedCallsLeaveTheMarkUnset) {
    for (const char* name : {"Pump", "Pump2", "Tank", "Doser"}) {
        // No method has the type NONE, so these four instances lose their calls. What remains is
        // Unit's call inside a comment, which does not count as a call made.
        instance(name)->ptlEntries = {"NONE"};
    }
    const TaskFunctionSet tasks = build();
    EXPECT_NE(tasks.definitions().find("/*\tCModulUnitDef_Tick_PERM();*/"), std::string::npos);
    EXPECT_FALSE(tasks.taskCallMade);
}

TEST_F(TaskFunctions, ADefinitionWithoutAWrittenInstanceIsLeftOut) {
    // Neither pump instance counts as written, yet the doser is, so the inherited call through the
    // cast must stay.
    const TaskFunctionSet tasks = build({}, "PumpDef");
    EXPECT_EQ(tasks.definitions().find("CModulPumpDef_Start_PERM(&Pump)"), std::string::npos) << tasks.definitions();
    EXPECT_NE(tasks.definitions().find("CModulPumpDef_Start_PERM((CModulPumpDef*)&Doser)"), std::string::npos)
        << "the derived definition's instance calls the inherited method";
    EXPECT_EQ(tasks.names().count("local"), 1u) << "the doser's copy of the pump's methods";
}

TEST_F(TaskFunctions, InitSetsTheClockAndPermCountsTimersWithTheAnalysisOption) {
    TaskFunctionSet::Environment environment;
    environment.rtcDateAccess = "_FLAG.Date";
    environment.rtcTimeAccess = "_FLAG.Time";
    environment.fvs = true;
    // Two rows give one ti_count line each, for indexes 0 and 1.
    environment.timerRows = 2;
    const std::string text = build(environment).definitions();
    EXPECT_NE(text.find("\t#ifdef RTC_ON\r\n\tFSysDate = &(_FLAG.Date);\r\n\tFSysTime = &(_FLAG.Time);\r\n"
                        "\t#endif // RTC_ON\r\n"),
              std::string::npos)
        << text;
    // The search text begins with the last call and ends with the closing brace, so the timer
    // lines must stand exactly between them.
    EXPECT_NE(text.find("(CModulPumpDef*)&Doser);\r\n\t#ifdef ___FVS___\r\n\t#ifdef ENABLE_MANUAL_EDITS\r\n"
                        "\tti_count(&tab_e_tim[0]);\r\n\tti_count(&tab_e_tim[1]);\r\n"
                        "\t#endif // ENABLE_MANUAL_EDITS\r\n\t#endif // ___FVS___\r\n}\r\n"),
              std::string::npos)
        << text;
}

TEST_F(TaskFunctions, TheTaskFunctionsCompile) {
    if (!haveGcc()) {
        GTEST_SKIP() << "no gcc";
    }
    const TaskFunctionSet tasks = build();
    // The stubs declare just what the uncommented code refers to. Unit's function is absent
    // because its call is a comment, so uncommenting it would need a stub here. The base is the
    // doser's first member, which is what makes the cast of its address to the pump's type valid
    // C.
    const std::string stubs = "struct TaskData { int n; };\nstruct TaskData taskdaten[8];\n"
                              "void protTaskBehaviour(struct TaskData *task, const char *name);\n"
                              "typedef struct S_ModulPumpDef { int a; } CModulPumpDef;\n"
                              "typedef struct S_ModulDoserDef { CModulPumpDef base; } CModulDoserDef;\n"
                              "CModulPumpDef Pump, Pump2;\nCModulDoserDef Doser;\n"
                              "void CModulPumpDef_Init_INIT(CModulPumpDef *m);\n"
                              "void CModulPumpDef_Start_PERM(CModulPumpDef *m);\n"
                              "void CModulDoserDef_Dose_PERM(CModulDoserDef *m);\n"
                              "void CModulTankDef_Fill_PERM(void);\n";
    EXPECT_TRUE(compilesAsC(dir, stubs + tasks.declarations() + tasks.definitions())) << tasks.definitions();
}

} // namespace
