// An acknowledge is one byte that names no request: ctr-session reports a write or a parameter
// set done only when the controller confirmed it in a way no other request can. The controller is
// ctrsim on a pseudo-terminal; it answers its requests in turn and reads no request while it holds
// a reply back, so its fault rules fix the order of the late replies whatever the machine's load.
// The serial-link fixture's tries take about 0.63 s each (ErrorTime 200 ms).

#include "support/CtrsimProcess.h"
#include "support/TempFolder.h"
#include "tools/SerialLinkSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the session and the controller said of one run.
struct SessionRun {
    Outcome outcome;
    std::vector<std::string> limit;
    std::vector<std::string> setpoint;
    std::vector<std::string> out;
};

// ctrsim with the fixture's values and `faults`, and ctr-session with `steps` and --read.
SessionRun runWithFaults(const std::vector<std::string>& faults, const std::vector<std::string>& steps) {
    const TempFolder project;
    copySerialLinkProject(project);
    std::vector<std::string> simSwitches{"--serial",           "--project", project.path().string(), "--value",
                                         "Ctrl.Setpoint=4500", "--value",   "Ctrl.Limit=900"};
    for (const std::string& fault : faults) {
        simSwitches.insert(simSwitches.end(), {"--fault", fault});
    }
    CtrsimProcess controller(simSwitches);
    SessionRun run;
    if (controller.device().empty() || !controller.waitForLinesStartingWith("parameter image ")) {
        ADD_FAILURE() << "ctrsim did not start: " << controller.errors();
        return run;
    }
    std::vector<std::string> switches{"--project", project.path().string(), "--device", controller.device()};
    switches.insert(switches.end(), steps.begin(), steps.end());
    switches.insert(switches.end(), {"--read", "--seconds", "8"});
    run.outcome = runTool(sessionProgram, switches);
    controller.stop();
    run.limit = controller.linesStartingWith("value Ctrl.Limit=");
    run.setpoint = controller.linesStartingWith("value Ctrl.Setpoint=");
    run.out = lines(run.outcome.out);
    return run;
}

// The line of --read for element `id`, or nothing.
std::string shown(const SessionRun& run, int id) {
    const std::string start = std::to_string(id) + "\t";
    for (const std::string& line : run.out) {
        if (line.compare(0, start.size(), start) == 0) {
            return line;
        }
    }
    return {};
}

} // namespace

// The parameter set's piece is acknowledged 1.5 s late, after the link tried it again; the
// controller answers the second try at once, 0.2 ms behind the first. Flag writes never arrive.
// The second acknowledge must not confirm the flag write.
TEST(LinkTruth, ALateSecondAcknowledgeOfAPieceNeverConfirmsTheNextWrite) {
    for (const char* late : {"1500", "1100", "1900"}) {
        SCOPED_TRACE(std::string("piece acknowledged ") + late + " ms late");
        const SessionRun run = runWithFaults({std::string("late-ack:136:1:0:") + late, "ignore:137:1000000"},
                                             {"--fetch-params", "--write", "9=7", "--write", "7=1"});
        EXPECT_EQ(run.outcome.exitCode, 1) << run.outcome.err;
        EXPECT_NE(run.outcome.err.find("ctr-session: --write answered -1: "), std::string::npos) << run.outcome.err;
        // The piece's late acknowledge answers its own first try: the parameter write is done.
        EXPECT_EQ(run.outcome.err.find("--write answered -254"), std::string::npos) << run.outcome.err;
        // The piece arrived and the flag write did not: the controller's image says so.
        EXPECT_EQ(run.limit, (std::vector<std::string>{"900", "7"}));
        EXPECT_EQ(run.setpoint, std::vector<std::string>{"4500"});
        EXPECT_TRUE(shown(run, 7) == "7\tCtrl.Setpoint\t4500" || shown(run, 7) == "7\tCtrl.Setpoint\tnovalue")
            << shown(run, 7);
    }
}

// Every parameter piece is lost; the flag write's first try is acknowledged 1.5 s late and its
// second later still, while the parameter piece waits for its acknowledge.
TEST(LinkTruth, ALateAcknowledgeOfAFlagWritesSecondTryNeverConfirmsAPiece) {
    // The second acknowledge comes 1.5 s plus this late: into the waits of the piece's tries for
    // their acknowledge, or into the pauses between them. Without a fetch first, the parameter
    // write fetches the parameters between the two writes.
    struct Case {
        bool fetchFirst;
        const char* second;
    };
    for (const Case& c :
         {Case{false, "1700"}, Case{true, "1700"}, Case{true, "50"}, Case{true, "100"}, Case{true, "300"}}) {
        SCOPED_TRACE(std::string("flag write acknowledged 1500 and ") + c.second + " ms late" +
                     (c.fetchFirst ? ", after a fetch" : ""));
        std::vector<std::string> steps{"--write", "7=1", "--write", "9=7"};
        if (c.fetchFirst) {
            steps.insert(steps.begin(), "--fetch-params");
        }
        const SessionRun run = runWithFaults(
            {"ignore:136:1000000", "late-ack:137:1:0:1500", std::string("late-ack:137:1:0:") + c.second}, steps);
        EXPECT_EQ(run.outcome.exitCode, 1) << run.outcome.err;
        EXPECT_NE(run.outcome.err.find("ctr-session: --write answered -254: "), std::string::npos) << run.outcome.err;
        EXPECT_EQ(run.limit, std::vector<std::string>{"900"});
        EXPECT_EQ(run.setpoint, (std::vector<std::string>{"4500", "1"}));
        EXPECT_TRUE(shown(run, 9) == "9\tCtrl.Limit\t900" || shown(run, 9) == "9\tCtrl.Limit\tnovalue")
            << shown(run, 9);
    }
}

// A flag write whose two tries are acknowledged late, then a parameter set (Ctrl.Limit 1234, saved
// from another controller) whose pieces are lost: the late acknowledges must not report the set
// sent.
TEST(LinkTruth, LateAcknowledgesOfFlagWritesNeverReportAParameterSetSent) {
    const TempFolder saved;
    copySerialLinkProject(saved);
    const std::filesystem::path set = saved / "set.xml";
    {
        CtrsimProcess other({"--serial", "--project", saved.path().string(), "--value", "Ctrl.Limit=1234"});
        ASSERT_FALSE(other.device().empty()) << other.errors();
        const Outcome outcome =
            runTool(sessionProgram, {"--project", saved.path().string(), "--device", other.device(), "--fetch-params",
                                     "--save-params", set.string(), "--seconds", onlineSeconds});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    }
    for (const char* second : {"1700", "800", "1400", "2000"}) {
        SCOPED_TRACE(std::string("flag write acknowledged 1500 and ") + second + " ms late");
        const SessionRun run =
            runWithFaults({"ignore:136:1000000", "late-ack:137:1:0:1500", std::string("late-ack:137:1:0:") + second},
                          {"--fetch-params", "--load-params", set.string(), "--write", "7=1", "--send-params"});
        EXPECT_EQ(run.outcome.exitCode, 1) << run.outcome.err;
        EXPECT_NE(run.outcome.err.find("ctr-session: --send-params answered -254: "), std::string::npos)
            << run.outcome.err;
        EXPECT_EQ(run.limit, std::vector<std::string>{"900"});
        EXPECT_EQ(run.setpoint, (std::vector<std::string>{"4500", "1"}));
    }
}
