// lumeno-dump --calls: the main program's start, the calls of standard input and the stop, on a
// copy of the sample project with the test build of the simulation library.

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs lumeno-dump --calls on a fresh copy of the sample project and checks its exit code, its
// output and the simulation library's trace. Each test gets its own folders, feeds call lines
// through standard input and compares what comes back. A test that needs the library places it
// first, because the copied sample is prepared before the test body runs.
class LumenoDumpCalls : public ::testing::Test {
protected:
    LumenoDumpCalls() { copySample(project); }

    // The copy takes the fixed name sim.so whichever variant is chosen. copy_file without options
    // throws if the target exists, so a test can place one variant only.
    void placeLibrary(const std::string& variant) const {
        std::filesystem::copy_file(std::filesystem::path(TEST_BIN_DIR) / (variant + ".so"), project / "sim.so");
    }

    TempFolder project;
    // Must stay declared before trace, whose initialiser builds its path from this folder; members
    // are destroyed in reverse, so the variable goes before the folder.
    TempFolder traceFolder;
    ScopedVariable trace{"SIMLIB_TRACE", (traceFolder / "trace").c_str()};
};

TEST_F(LumenoDumpCalls, StepsACsvSequencePrintingClocksAndValues) {
    placeLibrary("sim");
    // Both rows at time 0 take effect in the first step. The step lines expected below give the
    // next row's time in thousandths: 0,1 gives 100 and 0,2 gives 200. The row behind the first
    // EndSequence must not be applied, so stepValue ends as 2, not 7.
    project.write("steps.csv", "0;stepValue;1.5\n0;stepText;eins\n0,1;stepValue;2\n0,2;x;0;EndSequence\n"
                               "0;stepValue;7;EndSequence\n");
    const std::string input = "piOpenSequence " + (project / "steps.csv").string() +
                              "\n"
                              "piDoNextStep 0\nvalue stepValue\nvalue stepText\n"
                              "piDoNextStep 0\nvalue stepValue\n"
                              "piDoNextStep 0\npiDoNextStep 0\nvalue stepValue\n"
                              "piGetSteps\npiIsSingleModeActive\n";
    const Outcome run = runDumpWithInput(project.path(), {"--calls", "--sim"}, input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "piOpenSequence -> -\n"
                       "channel cycle\nchannel step 100\npiDoNextStep -> -\n"
                       "stepValue=1.5\nstepText=eins   \n"
                       "channel cycle\nchannel step 200\npiDoNextStep -> -\n"
                       "stepValue=2\n"
                       "channel cycle\nchannel step 0\npiDoNextStep -> -\n"
                       "channel cycle\nchannel step -1\npiDoNextStep -> -\n"
                       "stepValue=2\n"
                       "piGetSteps -> - 1 10 100 1\n"
                       "piIsSingleModeActive -> 0\n");
    const std::string calls = traceFolder.read("trace");
    // Four piDoNextStep calls are made, but only two single steps may reach the library.
    EXPECT_EQ(occurrences(calls, "simDoSingleStep"), 2u);
    EXPECT_NE(calls.find("start_sim\n"), std::string::npos);
    EXPECT_TRUE(calls.ends_with("end_sim\nSim_UninstallApiDll\n")) << calls;
}

TEST_F(LumenoDumpCalls, ALineThatCannotBeCalledIsSaidAndTheNextOneIsRead) {
    // "piSetFlag 1" fails on the word count, while "piSetFlag a b" has the right count and fails
    // on the integer.
    const Outcome run = runDumpWithInput(project.path(), {"--calls"},
                                         "nothing 1\npiSetFlag 1\npiSetFlag a b\n\"open\nvalue none\n"
                                         "piGetCommonVersion\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "piGetCommonVersion -> 4.6\n");
    for (const char* said : {"input line 1: no export nothing", "input line 2: piSetFlag: takes 2 words, not 1",
                             "input line 3: piSetFlag: word 1 \"a\" is no integer",
                             "input line 4: a quote is not closed", "value none: no such element"}) {
        EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;
    }
}

TEST_F(LumenoDumpCalls, TheExitCodeIsTheQuitCodeTheRunAskedFor) {
    // Unlike a bad input line, which leaves the exit code 0, missing library functions make it 1.
    placeLibrary("sim-partial");
    const Outcome run = runDumpWithInput(project.path(), {"--calls", "--sim"}, "piGetCommonVersion\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "piGetCommonVersion -> 4.6\n") << "the calls go on until the input ends";
    EXPECT_NE(run.err.find("unable to find sim.DLL functions html_sim,simReset, "), std::string::npos) << run.err;
}

TEST_F(LumenoDumpCalls, GoesWithTheProjectAndSimAlone) {
    // The first list names its type because the element type cannot be deduced from the bare
    // braces after it.
    for (const std::vector<std::string>& switches :
         {std::vector<std::string>{"--sim"}, {"--calls", "--tree"}, {"--calls", "--sim", "--summary"}}) {
        EXPECT_EQ(runDumpWithInput(project.path(), switches, "").exitCode, 2);
    }
}

} // namespace
