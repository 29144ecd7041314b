// ctrsim as a user starts it: its usage and errors, any project's controller brought online over
// the serial link with the values it was given, the program's writes shown as they arrive, and a
// pulled cable that takes the link offline until it is plugged in again.

#include "support/CtrsimProcess.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "tools/SerialLinkSession.h"
#include "tools/ctrsim/ControllerSim.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string simulator = TEST_BIN_DIR "/ctrsim";

// A copy of the sample project with its struct.lst.
void copyDemo(const TempFolder& folder) {
    copySampleProject(folder.path());
}

// What ctr-session reads of the project over the serial link on `device`, with `extra` switches. The
// session's steps wait for the controller to come online for as long as it stays on the line: a
// busy machine can make the simulator miss its first acknowledge, and the next poll comes only
// after the link's error time.
ProgramOutcome readThrough(const TempFolder& project, const std::string& device,
                           const std::vector<std::string>& extra = {}) {
    std::vector<std::string> switches{"--project", project.path().string(), "--device", device, "--fetch-params"};
    switches.insert(switches.end(), extra.begin(), extra.end());
    switches.insert(switches.end(), {"--read", "--seconds", onlineSeconds});
    return runProgram(sessionProgram, switches);
}

bool holdsLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The bytes the controller on `device` sends back to two polls written one right behind the
// other, each answered with its own mark; all four, or what came within half a minute.
ctrsim::Bytes repliesToTwoPolls(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        return {};
    }
    termios raw{};
    ::tcgetattr(fd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
    ctrsim::Bytes sent;
    for (const uint8_t mark : {uint8_t{1}, uint8_t{2}}) {
        const uint8_t check = static_cast<uint8_t>(ctrsim::acknowledge - (1 + 18 + 0 + mark));
        sent.insert(sent.end(), {1, 18, 0, mark, check});
    }
    ctrsim::Bytes got;
    if (::write(fd, sent.data(), sent.size()) == static_cast<ssize_t>(sent.size())) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (got.size() < 4 && std::chrono::steady_clock::now() < end) {
            pollfd in{fd, POLLIN, 0};
            uint8_t chunk[16];
            if (::poll(&in, 1, 100) > 0) {
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                got.insert(got.end(), chunk, chunk + std::max<ssize_t>(n, 0));
            }
        }
    }
    ::close(fd);
    return got;
}

} // namespace

// A late acknowledge holds up the controller, which answers the poll behind it only afterwards; a
// relay that holds a reply passes the poll behind it at once, so that its reply overtakes the
// held one.
TEST(CtrsimProgram, ARelayedLateReplyIsOvertakenByTheReplyToTheNextRequest) {
    struct Case {
        const char* rule;
        ctrsim::Bytes replies;
    };
    const Case cases[] = {
        {"late-ack", {ctrsim::acknowledge, 1, ctrsim::acknowledge, 2}},
        {"late-relay", {ctrsim::acknowledge, 2, ctrsim::acknowledge, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        ctrsim::Controller controller(
            [](const ctrsim::Request& request) {
                return ctrsim::Bytes{ctrsim::acknowledge, request.data.empty() ? uint8_t{0} : request.data[0]};
            },
            ctrsim::Framing::Serial);
        ctrsim::Fault fault{*ctrsim::faultKind(c.rule), 18, 1, 600};
        controller.addFault(fault);
        EXPECT_EQ(repliesToTwoPolls(controller.devicePath()), c.replies);
    }
}

TEST(CtrsimProgram, HelpUsageErrorsAndExitCodes) {
    const TempFolder project;
    copyDemo(project);
    const std::string dir = project.path().string();
    struct Case {
        std::vector<std::string> switches;
        int exitCode;
        std::string out; // a part of standard output
        std::string err; // a part of standard error
    };
    const std::vector<Case> cases{
        {{"--help"}, 0, "usage: ctrsim", ""},
        {{"--x"}, 2, "", "ctrsim: unknown option --x\n"},
        {{"--serial", "--mf"}, 2, "", "ctrsim: --mf needs a value\n"},
        {{"--serial", "--mf", "3"}, 2, "", "ctrsim: bad value for --mf: 3\n"},
        {{"--serial", "--fault", "garble:18:1:0:5"}, 2, "", "ctrsim: bad value for --fault: garble:18:1:0:5\n"},
        {{"--serial", "--fault", "noise:18:1:0:1001"}, 2, "", "ctrsim: bad value for --fault: noise:18:1:0:1001\n"},
        {{"--serial", "--bus"}, 2, "", "exclude each other"},
        {{"--project", dir}, 2, "", "need --serial"},
        {{"--serial", "--value", "counter=1"}, 2, "", "--value needs --project"},
        {{"--serial", "--project", dir + "/none"}, 1, "", "none/struct.lst: no such file"},
        {{"--serial", "--project", dir, "--value", "nothing=1"}, 1, "", "no element nothing in struct.lst"},
        {{"--serial", "--project", dir, "--value", "counter=many"}, 1, "", "value of counter is no number: many"},
        {{"--serial", "--count", "counter"}, 2, "", "--count needs --project"},
        {{"--serial", "--project", dir, "--count", "nothing"}, 1, "", "--count nothing: no element nothing in struct.lst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches.front() + " " + (c.switches.size() > 1 ? c.switches[1] : ""));
        const ProgramOutcome outcome = runProgram(simulator, c.switches);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_NE(outcome.out.find(c.out), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        if (c.exitCode != 0) {
            EXPECT_EQ(outcome.out, "");
        } else {
            EXPECT_EQ(outcome.err, "");
        }
    }
}

TEST(CtrsimProgram, BringsTheDemoOnlineWithTheValuesItWasGiven) {
    const TempFolder project;
    copyDemo(project);
    // An input bit, a scaled 16-bit input, a flag behind the IO block, parameters of three types.
    CtrsimProcess controller({"--serial", "--project", project.path().string(), "--value", "counter=42", "--value",
                              "Station.Alarm=1", "--value", "Pump.Motor.Temp=12.5", "--value", "Station.Ready=1",
                              "--value", "setpoint=3.25", "--value", "Pump.Label=Alpha"});
    ASSERT_FALSE(controller.device().empty()) << controller.errors();
    for (const char* line : {"value counter=42", "value Station.Alarm=1", "value Pump.Motor.Temp=12.5",
                             "value Station.Ready=1", "value setpoint=3.25", "value Pump.Label=Alpha",
                             "value Station.Horn=0", "value level=0"}) {
        EXPECT_TRUE(controller.waitForLine(line)) << line << "\n" << controller.output();
    }
    const ProgramOutcome read = readThrough(project, controller.device());
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_TRUE(holdsLine(read.out, "online 1")) << read.out;
    EXPECT_TRUE(holdsLine(read.out, "18\tcounter\t42")) << read.out;
    EXPECT_TRUE(holdsLine(read.out, "1\tStation.Alarm\t1")) << read.out;
    EXPECT_TRUE(holdsLine(read.out, "12\tStation.Ready\t1")) << read.out;
    EXPECT_EQ(controller.stop(), 0);
}

// A counter of the controller goes on counting from its value, with the cable in or out, and the
// program reads what it counted to.
TEST(CtrsimProgram, ACountedElementGoesUpEverySecond) {
    const TempFolder project;
    copyDemo(project);
    CtrsimProcess controller(
        {"--serial", "--project", project.path().string(), "--value", "counter=42", "--count", "counter"});
    ASSERT_FALSE(controller.device().empty()) << controller.errors();
    EXPECT_TRUE(controller.waitForLine("value counter=43")) << controller.output();
    ASSERT_TRUE(controller.pullCable());
    const std::size_t counted = controller.linesStartingWith("value counter=").size();
    EXPECT_TRUE(controller.waitForLinesStartingWith("value counter=", counted + 2)) << "no count with the cable out";
    ASSERT_TRUE(controller.plugIn());
    const ProgramOutcome read = readThrough(project, controller.device());
    ASSERT_EQ(read.exitCode, 0) << read.err;
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(read.out, shown, std::regex("(^|\n)18\tcounter\t(\\d+)\n"))) << read.out;
    EXPECT_GE(std::stoi(shown[2].str()), 45) << read.out;
    EXPECT_EQ(controller.stop(), 0);
}

TEST(CtrsimProgram, ShowsWhatTheProgramWrote) {
    const TempFolder project;
    copyDemo(project);
    CtrsimProcess controller({"--serial", "--project", project.path().string(), "--value", "counter=42"});
    ASSERT_FALSE(controller.device().empty()) << controller.errors();
    // The counter reaches the controller with the parameters sent; the flag by its own write.
    const ProgramOutcome wrote =
        readThrough(project, controller.device(), {"--write", "18=43", "--write", "12=1", "--send-params"});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.err;
    EXPECT_TRUE(controller.waitForLine("value counter=43")) << controller.output();
    EXPECT_TRUE(controller.waitForLine("value Station.Ready=1")) << controller.output();
    EXPECT_EQ(controller.count("value level=0"), 1U) << "only changes are shown again";
}

TEST(CtrsimProgram, APulledCableTakesTheLinkOfflineUntilItIsPluggedIn) {
    const TempFolder project;
    copyDemo(project);
    CtrsimProcess controller({"--serial", "--project", project.path().string(), "--value", "counter=42"});
    ASSERT_FALSE(controller.device().empty()) << controller.errors();
    ASSERT_TRUE(controller.pullCable());
    const ProgramOutcome pulled = readThrough(project, controller.device());
    EXPECT_TRUE(holdsLine(pulled.out, "online 0")) << pulled.out << pulled.err;
    ASSERT_TRUE(controller.plugIn());
    const ProgramOutcome back = readThrough(project, controller.device());
    EXPECT_TRUE(holdsLine(back.out, "online 1")) << back.out << back.err;
    EXPECT_TRUE(holdsLine(back.out, "18\tcounter\t42")) << back.out;
}

TEST(CtrsimProgram, WithALinkThePulledCableTakesTheDeviceAwayAndPluggingInBringsItBack) {
    const TempFolder project;
    copyDemo(project);
    const std::string link = (project / "ttyUSB0").string();
    CtrsimProcess controller({"--serial", "--project", project.path().string(), "--value", "counter=42", "--link", link});
    ASSERT_EQ(controller.device(), link) << controller.errors();
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(holdsLine(readThrough(project, link).out, "18\tcounter\t42"));

    ASSERT_TRUE(controller.pullCable());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    ASSERT_TRUE(controller.plugIn());
    const ProgramOutcome back = readThrough(project, link);
    EXPECT_TRUE(holdsLine(back.out, "online 1")) << back.out << back.err;
    EXPECT_TRUE(holdsLine(back.out, "18\tcounter\t42")) << back.out;
    EXPECT_EQ(controller.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "the link outlived the simulator";
}
