/*
 * Runs the dump tool on a copy of the sample project and checks how sequence diagrams and
 * activities are listed, together with the functions generated from them. Each test fills its own
 * temporary folder before the first run, then reads the exit code, the reports and the text. Long
 * listings are checked by single lines through expectLines, which leaves their order open; where
 * order matters, the start of the output is compared as one piece.
 */
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Matches whole lines only: the newline put before the text lets its first line match as well, and
// "b" isn't found in "ab\n". A last line without its newline doesn't count.
bool holdsLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Looks up each line on its own, so neither order nor adjacency is checked, and one run reports
// every missing line along with the full output.
void expectLines(const Outcome& outcome, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        EXPECT_TRUE(holdsLine(outcome.out, line)) << line << "\n" << outcome.out;
    }
}

// The pump's cycle: a synchronous and an asynchronous message in an IF, a loop with code, and a
// reference to the second diagram, whose body it takes in; the asynchronous message sets its event.
TEST(LumenoDumpDiagrams, TheSampleShowsItsSequenceDiagramsAndTheirBodies) {
    TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--sequences", "PumpDef"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    // The event listed for Cycle is the one its body sets with PUT; Reset's list is empty, so its
    // line ends right after "events=".
    expectLines(outcome, {
                             "SEQUENCEDIAGRAM Cycle TYP=PERM steps=1,5,2,5,3,7,4,8,6,9 events=Cycle_2",
                             "FUNCTION PumpDef.Cycle kind=5 TYP=PERM RET=void ARGS=(void) inherited=0 overrides=0 "
                             "fptr=0 depth=0 translated=0",
                             "| \tshort round = 0;",
                             "| \t/*Message Asynchron*/",
                             "| \t$Cycle_2<PUT,1>;",
                             "| \treturn ;",
                             "SEQUENCEDIAGRAM Reset TYP=LOCAL steps=4 events=",
                         });
    // Only the end of this line is fixed, so it is searched for directly; holdsLine would need the
    // text in front of it too.
    EXPECT_NE(outcome.out.find("/SEQ_MESSAGE/DID 4912/@@@\t$Info(0);\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("| \t/*REFERENCE : Reset*/"), std::string::npos) << outcome.out;
    // This word must not be left anywhere in the output, neither in the diagram lines nor in the
    // generated bodies.
    EXPECT_EQ(outcome.out.find("PLATZHALTER"), std::string::npos) << outcome.out;

    const Outcome unknown = runDump(sample.path(), {"--sequences", "Nothing"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("\"Nothing\""), std::string::npos) << unknown.err;
}

// The tank's activity: its nodes by level, and the function of labelled blocks it becomes, the
// branch's else flow its exit.
TEST(LumenoDumpDiagrams, TheSampleShowsItsActivityAndItsFunction) {
    TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--activities", "TankDef"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    // Comparing from the first byte fixes the order of the nodes and puts the function's header
    // straight after them. The blanks count: a flow without a name leaves two spaces before
    // "new=", and an empty CODE keeps its trailing one.
    EXPECT_TRUE(outcome.out.starts_with("ACTIVITY Drain TYP=PERM\n"
                                        "  START @Start\n"
                                        "    FLOW  new=Check\n"
                                        "  ACTION Check\n"
                                        "    CODE \n"
                                        "    FLOW  new=Decide\n"
                                        "  BRANCH Decide\n"
                                        "    FLOW  new=Open cond=$Level > 90\n"
                                        "    FLOW  new=End cond=else\n"
                                        "  ACTION Open\n"
                                        "    CODE \n"
                                        "    FLOW  new=End\n"
                                        "  END End\n"
                                        "FUNCTION TankDef.Drain kind=6 TYP=PERM RET=char ARGS=(void) inherited=0 "
                                        "overrides=0 fptr=0 depth=0 translated=0\n"))
        << outcome.out;
    // The rest of the function is checked by its telling lines. A level of 91 jumps to AD_Open,
    // while 90 fails the condition and doesn't take that jump.
    expectLines(outcome, {
                             "|  * Activity: Drain",
                             "| char Drain(void)",
                             "| \tAD_Decide:;",
                             "| \tif ($Level > 90)",
                             "| \t\tgoto AD_Open;",
                             "| \tdrained = 1;",
                             "| \t_END_:;",
                             "| \treturn 0;",
                         });
}

} // namespace
