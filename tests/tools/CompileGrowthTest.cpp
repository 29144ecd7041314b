// Models grown past what a plant of the sample's kind holds (tools/modelgen --grow) still compile,
// or are refused with the reason, before the work that would only be thrown away: a definition
// with hundreds of sub-modules sums their energy in generated C that gcc takes without a warning,
// and a chain of sub-machines that would give a machine more than 127 states is refused by its
// count.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

namespace fs = std::filesystem;

Outcome growSample(const fs::path& project, const std::string& shape, int count) {
    return runTool(TEST_BIN_DIR "/modelgen",
                   {"--grow", shape, "--count", std::to_string(count), "--out", project.string()});
}

TEST(CompileGrowth, AnyCountOfSubModulesSumsItsEnergyInCThatGccTakes) {
    for (const int count : {40, 400}) {
        SCOPED_TRACE(count);
        const TempFolder work;
        const fs::path project = work / "project";
        const Outcome made = growSample(project, "instances", count);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const TempFolder out;
        const Outcome compiled = runDump(project, {"--compile", out.path().string()});
        EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
        for (const std::string& line : compiled.toolLines) {
            EXPECT_EQ(line.find("Energy_Sum"), std::string::npos) << line;
        }
        // More parts than one equation holds are summed in partial sums that the root's sum adds up.
        const std::string structList = out.read("struct.lst");
        EXPECT_NE(structList.find("\tRoot.Energy_Sum_Foerderung_1\t"), std::string::npos);
        EXPECT_NE(structList.find("\tRoot.Energy_Sum_Foerderung\t"), std::string::npos);
        for (const char* name : {"module.c", "source.c", "project.tio"}) {
            const std::string command = "gcc -fsyntax-only -std=c99 -Wall -Werror -x c -I '" + out.path().string() +
                                        "' -I '" FIXTURES_DIR "/target-runtime' '" + (out / name).string() + "' 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << name;
        }
    }
}

TEST(CompileGrowth, ASubMachineChainThatWouldHoldTooManyStatesIsRefusedByItsCount) {
    const TempFolder work;
    const fs::path project = work / "project";
    // Each machine of the chain would take in the two states of every machine after it.
    const Outcome made = growSample(project, "submachine-chain", 400);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const TempFolder out;
    const Outcome compiled = runDump(project, {"--compile", out.path().string()});
    EXPECT_NE(compiled.exitCode, 0);
    const auto refused = [&](const std::string& machine) {
        return std::any_of(compiled.toolLines.begin(), compiled.toolLines.end(), [&](const std::string& line) {
            return line.find("machine(" + machine + ") : more than 127 states") != std::string::npos;
        });
    };
    // 400 machines of two states: Chain336 is the last to take in more than 127.
    EXPECT_TRUE(refused("Chain0"));
    EXPECT_TRUE(refused("Chain336"));
    EXPECT_FALSE(refused("Chain337"));
}

} // namespace
