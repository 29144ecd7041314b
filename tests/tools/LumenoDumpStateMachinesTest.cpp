/*
 * Checks the --statemachines view of lumeno-dump for the pump's definition, and its failure for a
 * definition that the sample does not have. Each test runs the program on its own copy of the
 * sample. The expected lines are looked up one by one with holdsLine, so their order and further
 * lines of the output stay open.
 */
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Line feeds are put around both the text and the line, so that only a whole line matches, the
// first one included. A last line without a line feed is not found.
bool holdsLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The pump's machine as the import leaves it: the reference to the fault handling expanded into
// the state Fault_Alarm, the template itself untranslated; the state types, elements and functions
// of the machine and of its unit state.
TEST(LumenoDumpStateMachines, TheSampleShowsItsPumpsMachineExpandedAndTranslated) {
    TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--statemachines", "PumpDef"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    const std::vector<std::string> lines = {
        "STATEMACHINE DID=4950",
        "MACHINE Run TYP=PERM",
        "  STATE Idle type=1",
        "    TRANSITION  type=0 new=Check cond=$Mode > 0",
        "  CHOICE Check type=0",
        "    TRANSITION  type=0 new=Fault.In cond=else",
        "  UNITSTATE Pumping type=0",
        "    STATE Slow type=2",
        "    ENTRYPT In type=0",
        "      TRANSITION  type=0 new=Fault_Alarm cond=1",
        "  STATE Fault_Alarm type=0",
        "    TRANSITION  type=0 new=Fault.Out cond=$Faults == 0",
        "TYPE SM_PUMPDEF_RUN entries=4 initial=1",
        "TYPE SM_PUMPDEF_RUN_PUMPING entries=3 initial=1",
        "ELEMENT Stat_Run ID=SM_PUMPDEF_RUN fmt=IS=Run, SV=129, DL=5",
        "ELEMENT OldStat_Run_Pumping ID=SM_PUMPDEF_RUN_PUMPING fmt=IS=Run_Pumping, SV=0, DL=5",
        "FUNCTION PumpDef.executeStat_Run kind=1 TYP=PERM RET=void ARGS=(void) inherited=0 overrides=0 fptr=0 "
        "depth=0 translated=0",
        "FUNCTION PumpDef.executeStat_Run_Pumping kind=4 TYP=LOCAL RET=void ARGS=(short* pTransID) inherited=0 "
        "overrides=0 fptr=0 depth=0 translated=0",
        "| void executeStat_Run_Pumping(short* pTransID)",
        "MACHINE FaultHandling TYP=PERM",
    };
    for (const std::string& line : lines) {
        EXPECT_TRUE(holdsLine(outcome.out, line)) << line << "\n" << outcome.out;
    }
    // The template is listed as a machine, yet no function may be made from it.
    EXPECT_EQ(outcome.out.find("executeStat_FaultHandling"), std::string::npos);
    EXPECT_EQ(outcome.out.find('\r'), std::string::npos);

    // The defines end with CR LF, so the carriage return belongs to the line searched for here,
    // unlike in the view above, which holds none.
    const Outcome defines = runDump(sample.path(), {"--dev-def"});
    EXPECT_TRUE(holdsLine(defines.out, "#define SM_PUMPDEF_RUN_PUMPING_SLOW\t1\r")) << defines.out;
}

TEST(LumenoDumpStateMachines, AnUnknownDefinitionIsNamedAndFails) {
    TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--statemachines", "NoSuchDef"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("no module definition \"NoSuchDef\""), std::string::npos) << outcome.err;
}

} // namespace
