// ctr-session's protocol downloads: over the library connection the simulated controller keeps
// three protocols at bus address 0, and the chosen one's records reach the saved recording with
// their own stamps; on the serial link the plain protocol's do.

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SerialLinkSession.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/LibraryBus.h"
#include "tools/ctrsim/ProtocolStore.h"
#include "tools/ctrsim/SerialController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Runs ctr-session against a simulated controller, has it download a protocol and save it, then
// reads the saved data back as text with ncdump. The two tests differ in how the program finds the
// controller: the library test goes through this session's ini file, the serial one passes the
// device path as an argument. The session needs a controller that already exists, since its
// constructor writes that controller's device path into the ini and copies the project's model
// files.
struct ProtocolBusSession {
    explicit ProtocolBusSession(const ctrsim::Controller& controller) {
        const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "bus";
        for (const char* name : {"modul.xml", "struct.lst", "statmach.txt"}) {
            std::filesystem::copy_file(fixture / name, project / name);
        }
        // Port 1 and the COM1 entry together lead to the simulated controller's device; the
        // library test gives no device argument, so this is its only mention of the path.
        config.write("vorlane/cclSerial.ini", "[General]\r\nPort=1\r\nDelayPerByte=50\r\n[Devices]\r\nCOM1=" +
                                                  controller.devicePath() + "\r\n");
    }
    TempFolder project;
    TempFolder config;
    TempFolder saved;
    // Declared after config because members are initialised in order and this one takes config's
    // path; on destruction it goes first, while the folder still exists.
    ScopedVariable configHome{"XDG_CONFIG_HOME", config.path().c_str()};
};

} // namespace

TEST(CtrSessionDownload, TheChosenProtocolsRecordsReachTheSavedRecordingWithTheirStamps) {
    // The bus and the protocol store come before the controller, whose handlers are made from
    // them, so both outlive it.
    ctrsim::LibraryBus bus(ctrsim::demoBusState());
    ctrsim::ProtocolStore protocols(ctrsim::demoProtocols());
    ctrsim::Controller controller(protocols.wrap(bus.handler()));
    controller.setAliveHandler(bus.aliveHandler());
    const ProtocolBusSession session(controller);
    const std::filesystem::path recording = session.saved.path() / "prot.qlf";
    // The rate of 100 matches the steps between the stamps 49531000, 49531100 and 49531200
    // expected below.
    const Outcome outcome =
        runTool(sessionProgram, {"--project", session.project.path().string(), "--library", "--download", "--select",
                                 "0", "--protocol-rate", "100", "--seconds", "5", "--save", recording.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    for (const char* line : {"protocol Protokoll_ID0\n", "protocol Protokoll_ID2\n", "download started\n",
                             "download total 4\n", "download ended\n", "download 5\n"}) {
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << outcome.out;
    }
    EXPECT_EQ(outcome.out.find("protocol Protokoll_ID3"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.err.find("question 30002"), std::string::npos) << outcome.err;

    // The recording is saved as prot.qlf, but the stamps are read from prot_m.nc beside it.
    const Outcome dump =
        runTool("/usr/bin/ncdump", {"-v", "timeline,dateline", (session.saved.path() / "prot_m.nc").string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    // 13:45:30, then three records in the second 13:45:31 a protocol period apart, then 13:45:33;
    // all of 7 March 2008.
    for (const char* stamp : {"49530000", "49531000", "49531100", "49531200", "49533000"}) {
        // Stamps are milliseconds since midnight: 13:45:30 is 49530 seconds, hence 49530000. Each
        // is searched for alone, so their order is not checked.
        EXPECT_NE(dump.out.find(stamp), std::string::npos) << stamp << dump.out;
    }
    // The date packs year, month and day: 0x07D8 is 2008, then 03 and 07. ncdump prints decimal,
    // so 131597063 is sought.
    EXPECT_NE(dump.out.find(std::to_string(0x07D80307)), std::string::npos) << dump.out;
}

TEST(CtrSessionDownload, OnTheSerialLinkThePlainProtocolsRecordsReachTheSavedRecording) {
    const TempFolder project;
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "serial-link";
    for (const char* name : {"modul.xml", "struct.lst", "statmach.txt", "config.ini"}) {
        std::filesystem::copy_file(fixture / name, project / name);
    }
    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    const TempFolder saved;
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(),
                                 "--download", "--seconds", onlineSeconds, "--save", (saved / "plain.qlf").string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    for (const char* line : {"download started\n", "download ended\n", "download 3\n", "recording plain.qlf 3\n"}) {
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << outcome.out;
    }
    EXPECT_NE(outcome.err.find("question 30002"), std::string::npos) << outcome.err;

    const Outcome dump = runTool("/usr/bin/ncdump", {"-v", "timeline,dateline,g5", (saved / "plain_m.nc").string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    // 03:04:05 twice, the second a second on, then 03:04:06; all of 7 March 2026 (0x07EA0307). The
    // inputs' block of each record lands in Pump.Strokes' third byte: 10, 11 and 12 there.
    for (const char* values : {"timeline = 11045000, 11046000, 11046000 ;",
                               "dateline = 132776711, 132776711, 132776711 ;", "g5 = 713280, 778816, 844352 ;"}) {
        // Whole rows are compared here, so order and number of records count too. In g5 the third
        // byte is the value times 65536: 10 * 65536 + 57920 = 713280, and the lower part, 57920,
        // stays the same in all three.
        EXPECT_NE(dump.out.find(values), std::string::npos) << values << dump.out;
    }
}
