// ctr-session writing to a controller that never acknowledges the parameter pieces, or that takes
// no writes while a reply it sent twice stands on the line: the write fails and what is read
// afterwards is the controller's value or no value, never the value written.

#include "support/CtrsimProcess.h"
#include "support/TempFolder.h"
#include "tools/SerialLinkSession.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/SerialController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(LinkWrites, AParameterTheControllerDidNotTakeReadsAsItsValueOrAsNoValue) {
    struct Case {
        const char* name;
        std::vector<std::string> switches;
    };
    const Case cases[] = {
        {"a value written", {"--write", "9=1500"}},
        {"the parameters sent", {"--write", "9=1500", "--send-params"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrsim::SerialController model(ctrsim::demoSerialState());
        ctrsim::Controller controller(
            [handler = model.handler()](const ctrsim::Request& request) {
                return request.cmd1 == 136 ? ctrsim::Bytes{} : handler(request);
            },
            ctrsim::Framing::Serial);
        const TempFolder project;
        copySerialLinkProject(project);
        std::vector<std::string> switches{"--project", project.path().string(), "--device", controller.devicePath(),
                                          "--fetch-params"};
        switches.insert(switches.end(), c.switches.begin(), c.switches.end());
        switches.insert(switches.end(), {"--read", "--seconds", "1"});
        const Outcome outcome = runTool(sessionProgram, switches);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_NE(outcome.err.find("answered -254"), std::string::npos) << outcome.err;
        const std::vector<std::string> out = lines(outcome.out);
        ASSERT_EQ(out.size(), 12U) << outcome.out;
        EXPECT_TRUE(out[8] == "9\tCtrl.Limit\t900" || out[8] == "9\tCtrl.Limit\tnovalue") << out[8];
        EXPECT_EQ(out[11], "online 1");
    }
}

// A slow controller acknowledges the parameter fetch's first try late, after the link tried it
// again, and answers both tries: one reply is left on the line. The controller takes no writes of
// the kind written. The write must fail, and neither the controller nor --read may hold the value.
TEST(LinkWrites, AStaleAcknowledgeNeverConfirmsAWriteTheControllerDidNotTake) {
    struct Case {
        const char* name;
        const char* ignored;
        const char* write;
        const char* element;
        // What the controller holds, and --read shows unless it shows no value.
        const char* held;
    };
    const Case cases[] = {
        {"a flag", "ignore:137:1000000", "7=1", "Ctrl.Setpoint", "4500"},
        {"a parameter", "ignore:136:1000000", "9=1", "Ctrl.Limit", "900"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder project;
        copySerialLinkProject(project);
        // The fixture's tries take about 0.63 s each: 1.4 s lands in the third try's wait for its
        // acknowledge, past the wait of the second.
        CtrsimProcess controller({"--serial", "--project", project.path().string(), "--value", "Ctrl.Setpoint=4500",
                                  "--value", "Ctrl.Limit=900", "--fault", "late-ack:153:1:0:1400", "--fault",
                                  c.ignored});
        ASSERT_FALSE(controller.device().empty()) << controller.errors();
        ASSERT_TRUE(controller.waitForLinesStartingWith("parameter image "));
        const std::string before = controller.output();
        const Outcome outcome =
            runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.device(),
                                     "--fetch-params", "--write", c.write, "--read", "--seconds", onlineSeconds});
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_NE(outcome.err.find("ctr-session: --write answered "), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("--fetch-params answered"), std::string::npos) << outcome.err;
        const std::string prefix = std::string("value ") + c.element + "=";
        EXPECT_EQ(controller.linesStartingWith(prefix), std::vector<std::string>{c.held}) << controller.output();
        EXPECT_EQ(controller.linesStartingWith("parameter image ").size(), 1U) << controller.output();
        const std::vector<std::string> out = lines(outcome.out);
        ASSERT_EQ(out.size(), 12U) << outcome.out;
        const std::string id = std::string(c.write).substr(0, 1);
        const std::string shown = out[std::stoul(id) - 1];
        EXPECT_TRUE(shown == id + "\t" + c.element + "\t" + c.held || shown == id + "\t" + c.element + "\tnovalue")
            << shown;
    }
}
