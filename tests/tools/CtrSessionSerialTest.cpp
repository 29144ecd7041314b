// ctr-session on the serial link: the simulated controller on a pseudo-terminal holds the values of
// the serial-link fixture, and the session reads, writes and downloads as a receiving panel does.

#include "support/CtrsimProcess.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SerialLinkSession.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/SerialController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the session program against a simulated serial controller and checks its exit code, its
// printed lines and, after writes, the state the controller was left with. Tests that need a
// controller build one in the test's own process from a handler and serial framing, and pass its
// device path to the session; the length test starts the controller as a separate process instead,
// so that it can load a project of its own. Each run works on a project copied into a temporary
// folder. The text below is what reading the unchanged demo state prints, one tab-separated line
// per element.
const std::string fixtureValues = "1\tTank.Level\t1234\n"
                                  "2\tTank.Full\t1\n"
                                  "3\tPump.On\t1\n"
                                  "4\tPump.Speed\t750\n"
                                  "5\tPump.Strokes\t123456\n"
                                  "6\tPump.Runtime\t8130000\n"
                                  "7\tCtrl.Setpoint\t4500\n"
                                  "8\tCtrl.Gain\t2.5\n"
                                  "9\tCtrl.Limit\t900\n"
                                  "10\tCtrl.Mode\t3\n"
                                  "11\tCtrl.Offset\t-42\n";

} // namespace

TEST(CtrSessionSerial, ReadsTheFixturesValuesAndIsOnline) {
    const TempFolder project;
    copySerialLinkProject(project);
    ctrsim::SerialController model(ctrsim::demoSerialState());
    // Declared after the model, so it is destroyed first and never outlives the model whose
    // handler it was given. Keep this order.
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(),
                                 "--fetch-params", "--read", "--seconds", onlineSeconds});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The whole output is compared, so an extra, missing or reordered line fails the test just as
    // a wrong value does.
    EXPECT_EQ(outcome.out, fixtureValues + "online 1\n");
}

// Runs the same session once per memory format and gives that number to both the simulated state
// and --mf, so that the two sides agree on the byte order. The printed values must be the same
// either way; only the byte positions in the controller's parameter image differ.
TEST(CtrSessionSerial, WritesKeysFunctionsAndParametersInBothByteOrders) {
    for (const int memoryFormat : {0, 1}) {
        SCOPED_TRACE(memoryFormat);
        const TempFolder project;
        copySerialLinkProject(project);
        ctrsim::SerialController model(ctrsim::demoSerialState(memoryFormat));
        ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
        const Outcome outcome = runTool(sessionProgram, {"--project",
                                                         project.path().string(),
                                                         "--device",
                                                         controller.devicePath(),
                                                         "--mf",
                                                         std::to_string(memoryFormat),
                                                         "--fetch-params",
                                                         "--write",
                                                         "7=4321",
                                                         "--write",
                                                         "8=0.75",
                                                         "--write",
                                                         "9=901",
                                                         "--key",
                                                         "300",
                                                         "--cfunc",
                                                         "5",
                                                         "--send-params",
                                                         "--read",
                                                         "--seconds",
                                                         onlineSeconds});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        const std::vector<std::string> out = lines(outcome.out);
        // Eleven values and the online line make 12. The assertion ends the test here if the
        // output is shorter, before the fixed indexes below could run past it. Element n stands at
        // index n - 1, so the value written with 9=901 is found in out[8].
        ASSERT_EQ(out.size(), 12U) << outcome.out;
        EXPECT_EQ(out[6], "7\tCtrl.Setpoint\t4321");
        EXPECT_EQ(out[7], "8\tCtrl.Gain\t0.75");
        EXPECT_EQ(out[8], "9\tCtrl.Limit\t901");
        EXPECT_EQ(out[11], "online 1");
        // Taken after runTool has returned the exit code, when the session is over and has nothing
        // left to send.
        const ctrsim::SerialControllerState state = model.state();
        // Key 300 does not fit in a byte; what reaches the controller is the single code 172, and
        // exactly once.
        EXPECT_EQ(state.keys, (std::vector<uint8_t>{172}));
        EXPECT_EQ(state.cFunctions, (std::vector<uint8_t>{5}));
        // The parameter image went back whole, with the written limit in the controller's order.
        const std::size_t lowByte = memoryFormat == 1 ? 11 : 8;
        const std::size_t secondByte = memoryFormat == 1 ? 10 : 9;
        // 901 is 0x0385, so the low byte is 0x85 (133) and the second byte is 3. Format 0 holds
        // them at offsets 8 and 9, format 1 at 11 and 10, the far end of the same four bytes. The
        // other two bytes are not checked.
        EXPECT_EQ(state.parameters[lowByte], 901 & 0xFF);
        EXPECT_EQ(state.parameters[secondByte], 901 >> 8);
    }
}

TEST(CtrSessionSerial, ThePlainProtocolArrivesAsThreeRecords) {
    const TempFolder project;
    copySerialLinkProject(project);
    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(),
                                 "--protocol", "--seconds", onlineSeconds});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::vector<std::string> out = lines(outcome.out);
    ASSERT_EQ(out.size(), 4U) << outcome.out;
    // The date is packed as year, month and day: 2026 << 16 | 3 << 8 | 7 is 132776711. The time
    // counts milliseconds since midnight, so 03:04:05 is 11045000.
    const std::string date = std::to_string(2026 << 16 | 3 << 8 | 7);
    const int time = 5000 + 4 * 60000 + 3 * 3600000;
    // The second and third records carry the same stamp, one second after the first (11046000), so
    // the stamps alone do not tell those two apart.
    const std::string stamps[] = {date + " " + std::to_string(time), date + " " + std::to_string(time + 1000),
                                  date + " " + std::to_string(time + 1000)};
    for (std::size_t i = 0; i < 3; ++i) {
        // rfind with position 0 matches only at the start of the line, which makes this a prefix
        // test. What follows the stamp in each record is not compared.
        EXPECT_EQ(out[i].rfind("record " + stamps[i] + " ", 0), 0U) << out[i];
    }
    EXPECT_EQ(out[3], "online 1");
}

TEST(CtrSessionSerial, ASilentDeviceStaysOfflineAndReadsNoValues) {
    const TempFolder project;
    copySerialLinkProject(project);
    // The device exists and can be opened, but the handler returns no bytes for any request, so
    // the session has a link and no answers.
    ctrsim::Controller controller([](const ctrsim::Request&) { return ctrsim::Bytes{}; }, ctrsim::Framing::Serial);
    const Outcome outcome = runTool(sessionProgram, {"--project", project.path().string(), "--device",
                                                     controller.devicePath(), "--read", "--seconds", "0.5"});
    // The values are read all the same, but a session that never reached its controller failed.
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_NE(outcome.err.find(controller.devicePath()), std::string::npos) << outcome.err;
    const std::vector<std::string> out = lines(outcome.out);
    ASSERT_EQ(out.size(), 12U);
    EXPECT_EQ(out[0], "1\tTank.Level\tnovalue");
    // The online line is printed in the failed run too, with 0, so the output has the same 12
    // lines as a successful read.
    EXPECT_EQ(out[11], "online 0");
}

TEST(CtrSessionSerial, BadSerialSwitchesAreUsageErrors) {
    const TempFolder project;
    copySerialLinkProject(project);
    // Covers numbers out of range, a write without a value or with a name for its number, a key
    // that is not a number, and a switch whose value is missing because it stands last.
    const std::vector<std::vector<std::string>> cases = {
        {"--style", "3"},   {"--mf", "2"},    {"--seconds", "-1"}, {"--write", "7"},
        {"--write", "x=1"}, {"--key", "abc"}, {"--device"},
    };
    for (const std::vector<std::string>& extra : cases) {
        std::vector<std::string> switches = {"--project", project.path().string()};
        // The bad switch follows a valid project, so the exit code 2 cannot come from a missing or
        // wrong --project.
        switches.insert(switches.end(), extra.begin(), extra.end());
        const Outcome outcome = runTool(sessionProgram, switches);
        EXPECT_EQ(outcome.exitCode, 2) << extra[0];
    }
}

// The controller runs a struct.lst of other lengths than the PC's (its inputs and outputs 24 bytes
// where the PC's list says 32): the session says what came and what the list expects, in each form
// of poll answer.
TEST(CtrSessionSerial, AControllerWhoseAnswersDoNotFitStructLstIsToldTheLengths) {
    // One form of poll answer: the switches that make the controller send it and the session
    // expect it, and the message the session must then print.
    struct Case {
        const char* name;
        std::vector<std::string> controllerSwitches;
        std::vector<std::string> sessionSwitches;
        const char* told;
    };
    // The controller's lengths are 24 + 32 = 56 bytes, the PC's 32 + 32 = 64. The first style
    // sends just these; the short answer adds 4 bytes (60 against 68) and the long one 10 (66
    // against 74, or 138 with the 64 parameter bytes).
    const Case cases[] = {
        {"the long answer",
         {},
         {},
         "the controller's poll answer of 66 data bytes does not fit struct.lst: it announces IOLen 24, FlagLen 32 "
         "and ParamLen 0, struct.lst gives IOLen 32, FlagLen 32 and ParamLen 64 (74 data bytes, 138 with the "
         "parameters)"},
        {"the short answer",
         {"--short-answers"},
         {},
         "the controller's poll answer of 60 data bytes does not fit struct.lst: struct.lst's IOLen 32 and FlagLen "
         "32 make 68 data bytes, and the answer's flag offset is 24 against IOLen 32"},
        {"the first style",
         {"--style", "1"},
         {"--style", "1"},
         "the controller's poll answer of 56 data bytes does not fit struct.lst: struct.lst's IOLen 32 and FlagLen "
         "32 make 64 data bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder project;
        copySerialLinkProject(project);
        const TempFolder controllerProject;
        copySerialLinkProject(controllerProject);
        // Only the controller's copy of the list is changed; the session's project keeps IOLen 32,
        // and that difference is what the test is about.
        ASSERT_TRUE(changeStructListLength(controllerProject, "32 IOLen", 24));
        std::vector<std::string> switches{"--serial", "--project", controllerProject.path().string()};
        switches.insert(switches.end(), c.controllerSwitches.begin(), c.controllerSwitches.end());
        CtrsimProcess controller(switches);
        ASSERT_FALSE(controller.device().empty()) << controller.errors();

        // The 2 seconds given here come back in the expected message as "within 2 s", so the two
        // must be changed together.
        std::vector<std::string> session{
            "--project", project.path().string(), "--device", controller.device(), "--read", "--seconds", "2"};
        session.insert(session.end(), c.sessionSwitches.begin(), c.sessionSwitches.end());
        const Outcome outcome = runTool(sessionProgram, session);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_NE(outcome.err.find("ctr-session: the controller on " + controller.device() +
                                   " did not come online within 2 s: " + c.told + "\n"),
                  std::string::npos)
            << outcome.err;
        // An answer of the wrong length is still an answer, so the session must not also report a
        // silent controller.
        EXPECT_EQ(outcome.err.find("did not answer"), std::string::npos) << outcome.err;
    }
}
