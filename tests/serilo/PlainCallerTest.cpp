// The connection library as a caller of its own meets it: a C program that loads it, binds its
// functions by name and calls them, nothing before, against the simulated bus as a program.

#include "support/CtrsimProcess.h"
#include "support/ProgramRun.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlainCaller, TalksToTheBusWithoutAnyCallBeforeItsOwn) {
    CtrsimProcess bus({"--bus", "--protocols"});
    ASSERT_FALSE(bus.device().empty()) << bus.errors();
    // The port's device, but no port: the caller opens "0", the port of the settings.
    const TempFolder config;
    config.write("vorlane/cclSerial.ini", "[Devices]\r\nCOM1=" + bus.device() + "\r\n");
    const ScopedVariable home("XDG_CONFIG_HOME", config.path().c_str());

    const ProgramOutcome run = runProgram(TEST_BIN_DIR "/ccl_caller", {TEST_BIN_DIR "/libserilo.so"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // With no window for the port dialog nothing is chosen: the settings file stays without a
    // port, the opening takes port 1 for this run, and the library's message that the dialog did
    // not come, not one about new settings, reaches the caller's standard error: it keeps no log.
    EXPECT_EQ(config.read("vorlane/cclSerial.ini").find("Port="), std::string::npos);
    EXPECT_EQ(run.err.find("The new settings"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Configure serial port: The dialog could not be shown; the settings stay as they were.\n"),
              std::string::npos)
        << run.err;
}

} // namespace
