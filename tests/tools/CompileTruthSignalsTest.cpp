// The signal flows of a model reach the controller program: each signal surface becomes a function
// of its definition in module.c, called from the task it names, and a virtual definition that a
// flow inlines is checked before its code is taken.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// gcc compiles the generated file against the output folder and the run-time stand-ins.
::testing::AssertionResult compiles(const TempFolder& out, const std::string& name) {
    const Outcome gcc = runTool("/usr/bin/gcc", {"-c", "-std=c99", "-Wall", "-Werror", "-I", out.path().string(), "-I",
                                                 std::string(FIXTURES_DIR) + "/target-runtime", (out / name).string(),
                                                 "-o", (out.path().parent_path() / "signals.o").string()});
    if (gcc.exitCode != 0) {
        return ::testing::AssertionFailure() << name << "\n" << gcc.err << gcc.out;
    }
    return ::testing::AssertionSuccess();
}

// The body of the C function whose head line starts with `head`, from its "{" to the "}" that
// begins a line; empty when there is none.
std::string functionBody(const std::string& code, const std::string& head) {
    const std::size_t at = code.find("\r\n" + head);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t open = code.find("\r\n{", at);
    const std::size_t close = code.find("\r\n}", open);
    return open == std::string::npos || close == std::string::npos ? "" : code.substr(open, close + 3 - open);
}

std::string fixtureModel() {
    std::ifstream in(std::string(FIXTURES_DIR) + "/signal-flow/modul.xml", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample's pump sets its motor's speed from its mode: the flow is PumpDef's signal function in
// module.c, made once, declared in module.h, called for each pump from the task the surface names
// (PERM by default), and the view of the dump shows the same one function.
TEST(CompileTruth, TheSamplesSignalFlowSetsTheMotorSpeedFromTheModeInEveryPermCycle) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string code = out.read("module.c");
    const std::string head = "void CModulPumpDef_executeSignalFlow_PERM(QL_CONST struct S_ModulPumpDef QL_MROM *_pMod)";
    EXPECT_EQ(occurrences(code, head), 1u);
    const std::string flow = functionBody(code, head);
    EXPECT_EQ(occurrences(flow, "(*(_pMod->pMotor->Speed)) = (*(_pMod->Mode));\r\n"), 1u) << flow;
    EXPECT_NE(code.find(" *  Signalfunction module: PumpDef\r\n *\r\n * Pumpe\r\n"), std::string::npos);
    EXPECT_EQ(occurrences(out.read("module.h"), head + ";"), 1u);

    const std::string perm = functionBody(code, "void executePERM(void)");
    for (const char* pump : {"Pump", "Pump2"}) {
        EXPECT_EQ(occurrences(perm, "\tCModulPumpDef_executeSignalFlow_PERM(&" + std::string(pump) + ");\r\n"), 1u)
            << pump << perm;
    }
    // The motor's own signal surface holds no connection; its function is called for the motors
    // of the pumps, and for no module of the instance that stands for a base definition, which the
    // sources do not hold.
    for (const char* motor : {"Pump_Motor", "Pump2_Motor"}) {
        EXPECT_EQ(occurrences(perm, "\tCModulMotorDef_executeSignalDrive_PERM(&" + std::string(motor) + ");\r\n"), 1u)
            << motor << perm;
    }
    EXPECT_EQ(occurrences(perm, "(&V_"), 0u) << perm;
    EXPECT_TRUE(compiles(out, "module.c"));

    const Outcome view = runDump(sample.path(), {"--signals", "PumpDef"});
    ASSERT_EQ(view.exitCode, 0) << view.err;
    EXPECT_EQ(occurrences(view.out, "void executeSignalFlow(void)\n"), 1u) << view.out;
    EXPECT_EQ(occurrences(view.out, "$Motor.Speed = $Mode;\n"), 1u) << view.out;
}

// A virtual gain inlined in the plant's flow: its method's code takes the connected ends in place
// of its own elements, its line comment becomes a block comment, and the flow is the plant's task
// function's call.
TEST(CompileTruth, AVirtualModulesCodeIsInlinedIntoTheFlowThatUsesIt) {
    const TempFolder project;
    project.write("modul.xml", fixtureModel());
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_EQ(run.toolLines, std::vector<std::string>{});

    const std::string code = out.read("module.c");
    const std::string flow = functionBody(code, "void CModulSystem_executeSignalLoop_PERM(void)");
    EXPECT_NE(flow.find("\t * Signalicon (virtual): Gain\r\n\t * Verstaerkung\r\n"), std::string::npos) << flow;
    EXPECT_EQ(occurrences(flow, "\t((*PARORG).Valve_Pos) = ((*PARORG).Setp) * 2; /* doubled*/"), 1u) << flow;
    EXPECT_EQ(occurrences(functionBody(code, "void executePERM(void)"), "\tCModulSystem_executeSignalLoop_PERM();\r\n"),
              1u);
    // The virtual definition's own method is code for the flows only.
    EXPECT_EQ(occurrences(code, "Calc"), 0u);
    EXPECT_TRUE(compiles(out, "module.c"));
}

// What a virtual definition may not hold is reported with its place, and the compilation fails.
TEST(CompileTruth, AVirtualDefinitionHoldingWhatItMayNotIsReportedWithItsPlace) {
    struct Case {
        const char* label;
        std::string from; // the fixture's text, replaced by `to`
        std::string to;
        const char* place;
        const char* text;
    };
    const std::string mark = "<!-- virtual contents -->";
    const std::string gain = "SDL/MODULDEF/MODUL/ID GainDef/";
    const Case cases[] = {
        {"an element that is neither IN nor OUT", mark,
         R"(<ELEMENT DID="26" Name="Gain" ID="TLevel" AssignType="PAR" FormatString="SV=0"/>)", "ELEMENT/DID 26/",
         "Nur Assign Type IN oder OUT in virutellen Modulen erlaubt"},
        {"a second method", "</PROC>",
         R"x(</PROC><PROC DID="26" NAME="Reset" TYP="SIGNAL" RET="void" ARGS="(void)"><![CDATA[{ }]]></PROC>)x", "",
         "Nur ein PROC-Objekt in virtuellen Modulen erlaubt"},
        {"its one method run by a task", R"(NAME="Calc" TYP="SIGNAL")", R"(NAME="Calc" TYP="PERM")",
         "FUNCTION/DID 24/PROC/DID 25/", "Nur Abarbeitungstyp SIGNAL in virtuellen Modulen erlaubt"},
        {"a state machine", mark,
         R"(<STATEMACHINE DID="26"><MACHINE DID="27" Name="Hold" TYP="SIGNAL">)"
         R"(<STATE DID="28" Name="Idle" Type="1"/></MACHINE></STATEMACHINE>)",
         "", "Keine Statemachines in virtuellen Modulen erlaubt"},
        {"an activity", mark,
         R"(<ACTIVITYCHARTS DID="26"><ACTIVITY DID="27" Name="Pass" TYP="SIGNAL">)"
         R"(<START DID="28" x="20" y="10" xe="40" ye="30"><FLOW DID="29" NewState="Done"/></START>)"
         R"(<END DID="30" Name="Done" x="40" y="190" xe="60" ye="210"/></ACTIVITY></ACTIVITYCHARTS>)",
         "", "Keine Activitycharts in virtuellen Modulen erlaubt"},
    };
    const std::string model = fixtureModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string changed = model;
        const std::size_t at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, c.from.size(), c.to);
        const TempFolder project;
        project.write("modul.xml", changed);
        const TempFolder out;
        const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.toolLines, std::vector<std::string>{"[COMMON]\tmodul.xml\t" + gain + c.place + "\t" + c.text});
        EXPECT_NE(out.read("Common.log").find(gain + c.place + "\t" + c.text), std::string::npos);
    }
}

} // namespace
