// ctr-session writing to a controller that never acknowledges the parameter pieces: the write fails
// and what is read afterwards is the controller's value or no value, never the value written.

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
