// ctr-session through the connection library: ctrsim on a pseudo-terminal stands for two
// controllers on one bus, the library finds it through its own settings file, and the session
// reads both controllers' values as a receiving panel does.

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SerialLinkSession.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/LibraryBus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string busValues = "1\tTank.Level\t215\n"
                              "2\tTank.Full\t1\n"
                              "3\tPump.On\t1\n"
                              "4\tTank.Count\t4711\n"
                              "5\tPump.Hours\t3600\n"
                              "6\tTank.Limit\t1200\n"
                              "7\tTank.Offset\t-5\n"
                              "8\tBoiler.Temp\t642\n"
                              "9\tBoiler.Heater\t1\n"
                              "10\tBoiler.Count\t815\n"
                              "11\tBoiler.Hours\t7200\n"
                              "12\tBoiler.Limit\t450\n";

// The bus project, and the library's settings naming the simulator's device as COM1.
struct BusSession {
    explicit BusSession(const ctrsim::Controller& controller) {
        const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "bus";
        for (const char* name : {"modul.xml", "struct.lst", "statmach.txt"}) {
            std::filesystem::copy_file(fixture / name, project / name);
        }
        config.write("vorlane/cclSerial.ini",
                     "[General]\r\nPort=1\r\nDelayPerByte=50\r\n[Devices]\r\nCOM1=" + controller.devicePath() + "\r\n");
    }
    TempFolder project;
    TempFolder config;
    ScopedVariable configHome{"XDG_CONFIG_HOME", config.path().c_str()};
};

} // namespace

TEST(CtrSessionLibrary, ReadsBothControllersValuesAndTheirParameters) {
    ctrsim::LibraryBus bus(ctrsim::demoBusState());
    ctrsim::Controller controller(bus.handler());
    controller.setAliveHandler(bus.aliveHandler());
    const BusSession session(controller);
    const Outcome outcome = runTool(sessionProgram, {"--project", session.project.path().string(), "--library",
                                                     "--fetch-params", "--read", "--seconds", onlineSeconds});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, busValues + "online 1\n");
    EXPECT_EQ(outcome.err.find("message"), std::string::npos) << outcome.err;
}

TEST(CtrSessionLibrary, RecordsBothControllersThroughTheSetUpAndSavesWhatNcdumpReads) {
    ctrsim::LibraryBus bus(ctrsim::demoBusState());
    ctrsim::Controller controller(bus.handler());
    const BusSession session(controller);
    const TempFolder saved;
    const std::filesystem::path target = saved / "S" / "run.qlf";
    std::filesystem::create_directories(target.parent_path());
    const Outcome outcome =
        runTool(sessionProgram, {"--project", session.project.path().string(), "--library", "--fetch-params", "--read",
                                 "--record", "--seconds", onlineSeconds, "--save", target.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out.substr(0, busValues.size()), busValues);
    EXPECT_NE(outcome.out.find("online 1\nrecording run.qlf "), std::string::npos) << outcome.out;
    const Outcome dump = runTool("/usr/bin/ncdump", {(saved / "S" / "run_m.nc").string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    // Both controllers' counters reached the recording.
    EXPECT_NE(dump.out.find("4711"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("815"), std::string::npos) << dump.out;
}

TEST(CtrSessionLibrary, WritesReachTheControllerWhoseShareHoldsThem) {
    ctrsim::LibraryBus bus(ctrsim::demoBusState());
    ctrsim::Controller controller(bus.handler());
    const BusSession session(controller);
    const Outcome outcome =
        runTool(sessionProgram, {"--project", session.project.path().string(), "--library", "--write", "6=1300",
                                 "--write", "9=0", "--key", "13", "--cfunc", "4", "--seconds", onlineSeconds});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const ctrsim::LibraryBusState state = bus.state();
    // Tank.Limit: command 143 to controller 1 with the writer's name; Boiler.Heater: 138 to 2.
    ASSERT_FALSE(state.controllers[0].writes.empty());
    EXPECT_EQ(state.controllers[0].writes[0].cmd1, 143);
    EXPECT_EQ(state.controllers[0].params[8] | state.controllers[0].params[9] << 8, 1300);
    ASSERT_FALSE(state.controllers[1].writes.empty());
    EXPECT_EQ(state.controllers[1].writes[0].cmd1, 138);
    EXPECT_EQ(state.controllers[1].status[3] & 0x02, 0);
    EXPECT_EQ(state.controllers[0].cFunctions, (std::vector<uint8_t>{4}));
    EXPECT_EQ(state.controllers[1].cFunctions, (std::vector<uint8_t>{4}));
}

TEST(CtrSessionLibrary, ACutOrNoisyLineStillEndsOnline) {
    ctrsim::LibraryBus bus(ctrsim::demoBusState());
    ctrsim::Controller controller(bus.handler());
    controller.addFault({ctrsim::Fault::Kind::Drop, 18, 2});
    controller.addFault({ctrsim::Fault::Kind::Noise, 18, 2});
    controller.addFault({ctrsim::Fault::Kind::Garble, 139, 1});
    const BusSession session(controller);
    // The failing polls' tries and pauses come first: the session stays long enough for a loaded
    // machine to get through them and bring the link up behind them.
    const Outcome outcome = runTool(
        sessionProgram, {"--project", session.project.path().string(), "--library", "--read", "--seconds", "10"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("8\tBoiler.Temp\t642\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("online 1\n"), std::string::npos) << outcome.out;
}

TEST(CtrSessionLibrary, WithoutTheLibrarysPortTheSessionStaysOffline) {
    const TempFolder project;
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "bus";
    for (const char* name : {"modul.xml", "struct.lst", "statmach.txt"}) {
        std::filesystem::copy_file(fixture / name, project / name);
    }
    const TempFolder config;
    config.write("vorlane/cclSerial.ini", "[General]\r\nPort=9\r\n");
    const ScopedVariable configHome("XDG_CONFIG_HOME", config.path().c_str());
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--library", "--read", "--seconds", "0.5"});
    // A session that never reached its controllers has failed, and says so.
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("did not answer within 0.5 s"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.out.find("1\tTank.Level\tnovalue\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("online 0\n"), std::string::npos);
}
