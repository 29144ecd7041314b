#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

const std::string program = std::string(TEST_BIN_DIR) + "/common";

TEST(CommandLine, ConflictingSwitchesWithoutADisplayPrintMessage10028AndEnd1) {
    TempFolder project;
    TempFolder runtime;
    copySampleProject(project.path());
    const ScopedVariable display("DISPLAY", nullptr);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedVariable folder("XDG_RUNTIME_DIR", runtime.path().c_str());
    const ProgramOutcome outcome = runProgram(program, {"/EXPCTR", "/SIM", "/P=" + project.path().string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("/EXPCTR can not be combined with /VIS, /SIM, /PCAPPL, /EXPHTML, /EXPQHTML, /EXPJPG, "
                               "/EXPXML, /EXPJAVA"),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("10028"), std::string::npos) << outcome.err;
    // Nothing of the start ran past the check: no instance lock was taken.
    EXPECT_FALSE(std::filesystem::exists(runtime.path() / "vorlane" / "common.sock"));
}

} // namespace
