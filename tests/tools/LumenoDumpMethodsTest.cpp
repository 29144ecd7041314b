#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool holdsLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The sample's methods as the import leaves them: the pump's C group with its declarations, the
// doser's own Stop overriding the pump's, the tank's statement-language method translated to C and
// the motor's component port.
TEST(LumenoDumpMethods, TheSampleShowsItsGroupsAndMethods) {
    TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--methods"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    const std::vector<std::string> lines = {
        "GROUP PumpDef 1 LANG=C level=0",
        "< #define PUMP_MAX_STARTS 10",
        "= static short pumpStarts;",
        "FUNCTION PumpDef.Start kind=3 TYP=PERM RET=void ARGS=(void) inherited=0 overrides=0 fptr=0 depth=0 "
        "translated=0",
        "FUNCTION PumpDef.Stop kind=3 TYP=LOCAL RET=void ARGS=(void) inherited=0 overrides=0 fptr=1 depth=0 "
        "translated=0",
        "FUNCTION PumpDef.Info kind=3 TYP=PUBLIC RET=short ARGS=(short which) inherited=0 overrides=0 fptr=0 depth=0 "
        "translated=0",
        "|  * Function / Method: PumpDef",
        "| short Info(short which)",
        "GROUP MotorDef 1 LANG=C level=0",
        "FUNCTION MotorDef.SetSpeed kind=3 TYP=LOCAL RET=void ARGS=(short speed) inherited=0 overrides=0 fptr=0 "
        "depth=0 translated=0",
        "GROUP DoserDef 1 LANG=C level=1",
        "FUNCTION DoserDef.Start kind=3 TYP=PERM RET=void ARGS=(void) inherited=1 overrides=0 fptr=0 depth=1 "
        "translated=0",
        "FUNCTION DoserDef.Stop kind=3 TYP=LOCAL RET=void ARGS=(void) inherited=1 overrides=1 fptr=1 depth=1 "
        "translated=0",
        "GROUP TankDef 1 LANG=C level=0",
        "FUNCTION TankDef.Drain kind=6 TYP=PERM RET=char ARGS=(void) inherited=0 overrides=0 fptr=0 depth=0 "
        "translated=0",
        "GROUP TankDef 2 LANG=ST level=0",
        "FUNCTION TankDef.Clamp kind=3 TYP=PERM RET=void ARGS=(void) inherited=0 overrides=0 fptr=0 depth=0 "
        "translated=1",
        "|     if ($Level > limit)",
        "|         $Level = limit;",
    };
    for (const std::string& line : lines) {
        EXPECT_TRUE(holdsLine(outcome.out, line)) << line << "\n" << outcome.out;
    }
    EXPECT_EQ(outcome.out.find('\r'), std::string::npos);
}

// Every instance calls the methods of its task: the two pumps with their own data, the tank alone,
// the doser (independent, its controller of its own) only in a comment, through the pump's code.
TEST(LumenoDumpMethods, TheSampleBuildsItsTaskFunctions) {
    TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--task-functions"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.starts_with("\n\nvoid executeINIT(void);\nvoid executePARAMUPD(void);\n"
                                        "void executePERM(void);\n"))
        << outcome.out;
    EXPECT_NE(outcome.out.find("\nvoid executePERM(void)\n{\n\t// Function for taskview\n\t#ifndef ___CTR___\n"
                               "\tprotTaskBehaviour(&taskdaten[2],\"PERM\");\n\t#endif // ___CTR___\n"
                               "\tCModulPumpDef_Start_PERM(&Pump);\n\tCModulPumpDef_Start_PERM(&Pump2);\n"
                               "\tCModulPumpDef_Cycle_PERM(&Pump);\n\tCModulPumpDef_Cycle_PERM(&Pump2);\n"),
              std::string::npos)
        << outcome.out;
    // The cycle's asynchronous message: the pump's Stop called for every instance whose event is set;
    // the state machine's function after the pump's own methods.
    EXPECT_NE(outcome.out.find("\tCModulPumpDef_Cycle_PERM(&Pump2);\n\tif (QLEvtGetByte(&"), std::string::npos)
        << outcome.out;
    // The signal flows after the methods of their definitions: the pumps' flow, the motors' own,
    // the doser's copy of the pump's flow in a comment like its other calls.
    EXPECT_NE(outcome.out.find(") == 1) \n\t\tCModulPumpDef_Stop(&Pump2);\n\n"
                               "\tCModulPumpDef_executeStat_Run_PERM(&Pump);\n"
                               "\tCModulPumpDef_executeStat_Run_PERM(&Pump2);\n"
                               "\tCModulPumpDef_executeSignalFlow_PERM(&Pump);\n"
                               "\tCModulPumpDef_executeSignalFlow_PERM(&Pump2);\n"
                               "\tCModulMotorDef_executeSignalDrive_PERM(&Pump_Motor);\n"
                               "\tCModulMotorDef_executeSignalDrive_PERM(&Pump2_Motor);\n"
                               "/*\tCModulMotorDef_executeSignalDrive_PERM(&Doser_Motor);*/\n"
                               "/*\tCModulPumpDef_Start_PERM((CModulPumpDef*)&Doser);*/\n"
                               "/*\tCModulPumpDef_Cycle_PERM((CModulPumpDef*)&Doser);*/\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("/*\tCModulPumpDef_executeStat_Run_PERM((CModulPumpDef*)&Doser);*/\n"
                               "/*\tCModulDoserDef_executeSignalFlow_PERM(&Doser);*/\n"
                               "\tCModulTankDef_Drain_PERM();\n\tCModulTankDef_Clamp_PERM();\n}\n"),
              std::string::npos)
        << outcome.out;
}

// The pump's page: its public method in the table under the first pump's name, and its three
// methods' code with the markup characters escaped.
TEST(LumenoDumpMethods, TheSampleDocumentsItsMethods) {
    TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--method-doc", "PumpDef"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.starts_with(
        "<tr> \n<td width=\"50%\" rowspan=2>short <font color=\"red\">Info</font> (short which)<br>Root.Pump (Info)"
        "</td> \n<td>Anzahl der Starts (which = 0) oder ob die Pumpe l\xC3\xA4uft</td></tr> \n"
        "<tr><td>(short which)</td></tr> \nPERM <font color=\"red\">Start</font><br>\r\n"))
        << outcome.out;
    EXPECT_NE(outcome.out.find("<pre>void Start(void)\r\n{\r\n    if (pumpRuns($Mode, $Faults) &amp;&amp; pumpStarts &lt; "
                               "PUMP_MAX_STARTS)\r\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("@@@"), std::string::npos) << outcome.out;

    const Outcome unknown = runDump(sample.path(), {"--method-doc", "Nothing"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("\"Nothing\""), std::string::npos) << unknown.err;
}

} // namespace
