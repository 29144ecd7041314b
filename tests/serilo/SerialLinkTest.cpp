/*
 * Exercises SerialLink on COM ports, with a pseudo-terminal as the device, and then the mapping of
 * a COM port to a device through the settings file. The link tests build a ComRig, open a link
 * whose device lookup returns the simulator's path, and move bytes directly, without the request
 * protocol. The last test goes through a whole Rig and its library instead. Return codes, recorded
 * messages and traces tell a refused opening from a working one.
 */
#include "SeriloTestSupport.h"

#include "serilo/SerialLink.h"
#include "support/WaitWithin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

using ctrsim::Bytes;

namespace {

// Holds what a SerialLink is built from. The order of the members matters: texts is built from
// folder, and trace writes into traces, so each must come after the one it uses. The controller's
// handler replies with nothing, so a link receives just what a test sends explicitly.
struct ComRig {
    ComRig() : texts(folder / "none.txt") {}

    TempFolder folder;
    ctrsim::Controller controller{[](const ctrsim::Request&) { return Bytes{}; }};
    RecordingUi ui;
    ConnTextTable texts;
    std::string traces;
    serilo::Tracer trace{appendTo(traces), false};
};

} // namespace

TEST(SerialLinkCom, AReadThatGetsNothingEndsWithZeroBytes) {
    ComRig rig;
    serilo::Timing timing = fastTiming();
    SerialLink link(timing, nullptr, rig.ui, rig.texts, rig.trace, [&](int) { return rig.controller.devicePath(); });
    ASSERT_EQ(link.open(1, 0, 38400, 8, 0, 0), 0);
    uint8_t byte = 0;
    // Running out of time is no error on a COM port: the result is the count so far, here 0. The
    // USB side reports serilo::linkTimeout instead.
    EXPECT_EQ(link.read(&byte, 1, 315), 0);
}

TEST(SerialLinkCom, ReadsWhatArrivedAndStopsAtThePause) {
    ComRig rig;
    serilo::Timing timing = fastTiming();
    SerialLink link(timing, nullptr, rig.ui, rig.texts, rig.trace, [&](int) { return rig.controller.devicePath(); });
    ASSERT_EQ(link.open(3, 0, 9600, 7, 2, 2), 0);
    rig.controller.send({1, 2, 3});
    uint8_t buffer[10] = {};
    // Ten bytes are asked for and three come, so the read has to end at the pause and return the
    // short count.
    EXPECT_EQ(link.read(buffer, 10, 0), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{1, 2, 3}));

    const uint8_t out[] = {9, 8, 7, 6};
    EXPECT_EQ(link.write(out, 4, 100), 4);
    // The result of the wait is not needed: if the bytes stay away, the next line fails and shows
    // how many came.
    holdsWithin(
        peerAnswersSeconds, [&] { return rig.controller.bytesReceived() >= 4; }, std::chrono::milliseconds(10));
    EXPECT_EQ(rig.controller.bytesReceived(), 4u);
}

TEST(SerialLinkCom, CloseFromAnotherThreadEndsAWaitingRead) {
    ComRig rig;
    serilo::Timing timing = fastTiming();
    // Long enough that only the close can end the read.
    timing.comConstant = 20000;
    timing.comReadInterval = 20000;
    SerialLink link(timing, nullptr, rig.ui, rig.texts, rig.trace, [&](int) { return rig.controller.devicePath(); });
    ASSERT_EQ(link.open(1, 0, 38400, 8, 0, 0), 0);

    // Stays 0 until the reader has stored its thread id, so the wait below cannot look up a thread
    // that has not started.
    std::atomic<pid_t> reading{0};
    int result = 1;
    std::thread reader([&] {
        uint8_t byte = 0;
        reading = ::gettid();
        result = link.read(&byte, 1, 315);
    });
    // Closing before the reader sleeps would not test a waiting read. This must not be an ASSERT:
    // returning with the thread still joinable would end the whole process.
    EXPECT_TRUE(holdsWithin(
        peerAnswersSeconds, [&] { return reading != 0 && threadSleeps(reading); }, std::chrono::milliseconds(5)));
    link.close();
    reader.join();

    // The reader wrote result without a lock; the join above makes it readable here.
    EXPECT_EQ(result, serilo::linkStopped);
    EXPECT_EQ(link.handle(), -1);
    uint8_t byte = 0;
    EXPECT_EQ(link.read(&byte, 1, 10), -1);
    // The next opening clears the stop.
    ASSERT_EQ(link.open(1, 0, 38400, 8, 0, 0), 0);
    rig.controller.send({0x42});
    EXPECT_EQ(link.read(&byte, 1, 10), 1);
    EXPECT_EQ(byte, 0x42);
}

TEST(SerialLinkCom, RefusesPortNumbersOutsideOneToSeven) {
    ComRig rig;
    serilo::Timing timing = fastTiming();
    SerialLink link(timing, nullptr, rig.ui, rig.texts, rig.trace, [&](int) { return rig.controller.devicePath(); });
    for (const int port : {0, 8, -1}) {
        rig.ui.messages.clear();
        EXPECT_EQ(link.open(port, 0, 38400, 8, 0, 0), -1) << port;
        ASSERT_EQ(rig.ui.messages.size(), 1u);
        EXPECT_EQ(rig.ui.messages[0], std::make_pair(std::string("Ungueltige Portnummer"), std::string("Open")));
    }
}

TEST(SerialLinkCom, APortThatIsInUseCannotBeOpened) {
    ComRig rig;
    serilo::Timing timing = fastTiming();
    // Both links get the same path, so the second opening meets a terminal that the first one
    // holds.
    auto device = [&](int) { return rig.controller.devicePath(); };
    SerialLink first(timing, nullptr, rig.ui, rig.texts, rig.trace, device);
    SerialLink second(timing, nullptr, rig.ui, rig.texts, rig.trace, device);
    ASSERT_EQ(first.open(1, 0, 38400, 8, 0, 0), 0);
    EXPECT_EQ(second.open(1, 0, 38400, 8, 0, 0), -1);
    first.close();
    EXPECT_EQ(second.open(1, 0, 38400, 8, 0, 0), 0);
}

TEST(SerialLinkCom, ADeviceThatDoesNotExistCannotBeOpened) {
    ComRig rig;
    serilo::Timing timing = fastTiming();
    SerialLink link(timing, nullptr, rig.ui, rig.texts, rig.trace,
                    [&](int) { return (rig.folder / "ttyNone").string(); });
    EXPECT_EQ(link.open(2, 0, 38400, 8, 0, 0), -1);
    EXPECT_EQ(link.handle(), -1);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // traces begin with "Open: ".
    EXPECT_EQ(rig.traces.rfind("Open: ", 0), 0u);
    const uint8_t byte = 1;
    EXPECT_EQ(link.write(&byte, 1, 100), -1);
}

TEST(OpenConnection, AComPortMappedToAnythingButATerminalIsRefusedAndNamed) {
    struct Case {
        const char* name;
        const char* device; // in the test's folder unless absolute
    };
    const Case cases[] = {
        {"regular file", "COM2.bin"},
        {"character device without termios", "/dev/null"},
        {"folder", "folder"},
    };
    for (const Case& c : cases) {
        Rig rig(ctrsim::standardController(), "Port=2\r\n");
        rig.folder.write("COM2.bin", "unchanged");
        rig.folder.write("folder/COM2.bin", "unchanged");
        const std::string device = c.device[0] == '/' ? c.device : (rig.folder / c.device).string();
        // The Rig's constructor maps only COM1. The settings are written again with COM2 naming
        // the case's device, before openConnection needs them.
        rig.folder.write("user/cclSerial.ini", "[General]\r\nPort=2\r\n[Devices]\r\nCOM2=" + device + "\r\n");

        EXPECT_EQ(rig.library->openConnection(""), -1) << c.name;

        EXPECT_EQ(rig.library->comHandle(), -1) << c.name;
        EXPECT_NE(rig.traces.find("Open: " + device), std::string::npos) << c.name << ": " << rig.traces;
        // The literal is split because a hex escape takes every hex digit that follows: the two
        // letters f would otherwise become part of \xF6.
        EXPECT_NE(rig.traces.find("Konnte ComPort nicht \xF6"
                                  "ffnen!\n"),
                  std::string::npos)
            << c.name;
        EXPECT_EQ(rig.library->sendCommand(0, 1, 18, 0, nullptr, 0), -1) << c.name;
        // Neither the opening nor the command may have put bytes into a file that was mistaken for
        // a port.
        EXPECT_EQ(rig.folder.read("COM2.bin"), "unchanged") << c.name;
    }
}
