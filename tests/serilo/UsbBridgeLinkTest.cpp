/*
 * Covers the USB side at three levels. The SerialLinkUsb tests run a SerialLink on port 7 against
 * a FakeBridge, which records the calls it gets and returns the codes a test has set. The
 * UsbBridgeConnection tests put a SerialDeviceBridge over pseudo-terminals under the whole
 * library, from the user's pick to the exchanged frames. The last test calls SerialDeviceBridge
 * directly and checks its return codes. Together they fix which failures close the handle, which
 * leave it open and what the caller gets back.
 */
#include "FakeBridge.h"
#include "SeriloTestSupport.h"

#include "platform/UsbSerialBridge.h"
#include "serilo/SerialLink.h"
#include "support/WaitWithin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <deque>
#include <thread>

using ctrsim::Bytes;
using namespace platform;

namespace {

// The link is declared last because its constructor takes the other members: they exist before it
// and are destroyed after it. The device lookup returns an empty path, as these tests open only
// port 7, which goes to the bridge. Unlike ComRig's tests, this keeps the default timing, on which
// the poll count test below depends.
struct UsbRig {
    UsbRig() : texts(folder / "none.txt"), link(timing, bridge, ui, texts, trace, [](int) { return std::string(); }) {}

    TempFolder folder;
    serilo::Timing timing;
    std::shared_ptr<FakeBridge> bridge = std::make_shared<FakeBridge>();
    RecordingUi ui;
    ConnTextTable texts;
    std::string traces;
    serilo::Tracer trace{appendTo(traces), false};
    SerialLink link;
};

} // namespace

TEST(SerialLinkUsb, OpensTheBridgeWithTheSerialValues) {
    UsbRig rig;
    ASSERT_EQ(rig.link.open(7, 0, 19200, 7, 2, 2), 0);
    EXPECT_TRUE(rig.link.isUsb());
    EXPECT_EQ(rig.link.handle(), 41);
    EXPECT_EQ(rig.bridge->baudRates, std::vector<int>{19200});
    // Data bits, parity and stop bits share one word: 7 * 256 + 2 * 16 + 2 = 1826, or 0x722, one
    // hex digit for each value.
    EXPECT_EQ(rig.bridge->lineControls, std::vector<int>{7 * 256 + 2 * 16 + 2});
    EXPECT_EQ(rig.bridge->flowControls, (std::vector<std::vector<int>>{{0, 3, 0, 0, 0, 0}}));
    EXPECT_TRUE(rig.ui.messages.empty());
}

// Packed into one word, a value outside its field would overflow it or change its neighbour.
TEST(SerialLinkUsb, AFormatOutsideItsFieldsIsNotPackedButReportedAsNotSet) {
    struct Case {
        int dataBits, parity, stopBits;
        bool packed;
    };
    // 8388608 * 256 is 2^31, one more than a 32-bit int holds. A parity of 16 would carry into the
    // data bits: 7 * 256 + 16 * 16 = 8 * 256, which reads as eight data bits without parity. The
    // other refused rows lie just outside a range or overflow in the parity or stop bit field.
    const Case cases[] = {
        {8388608, 0, 0, false}, {8, 2147483647, 0, false}, {8, 0, 2147483647, false}, {7, 16, 0, false},
        {4, 0, 0, false},       {9, 0, 0, false},          {8, -1, 0, false},         {8, 0, 3, false},
        {5, 2, 2, true},        {8, 1, 1, true},
    };
    for (const Case& c : cases) {
        UsbRig rig;
        const std::string name =
            std::to_string(c.dataBits) + "/" + std::to_string(c.parity) + "/" + std::to_string(c.stopBits);

        // A format that cannot be set does not fail the opening; the user is told and the port
        // stays usable.
        EXPECT_EQ(rig.link.open(7, 0, 38400, c.dataBits, c.parity, c.stopBits), 0) << name;

        EXPECT_NE(rig.link.handle(), -1) << name;
        if (c.packed) {
            EXPECT_EQ(rig.bridge->lineControls, std::vector<int>{c.dataBits * 256 + c.parity * 16 + c.stopBits})
                << name;
            EXPECT_TRUE(rig.ui.messages.empty()) << name;
        } else {
            EXPECT_TRUE(rig.bridge->lineControls.empty()) << name;
            EXPECT_EQ(rig.ui.messages, (std::vector<std::pair<std::string, std::string>>{
                                           {"Datenformat_falsch", "Open.SI_SetLineControl"}}))
                << name;
        }
        // The steps around it are made as ever.
        EXPECT_EQ(rig.bridge->baudRates, std::vector<int>{38400}) << name;
        EXPECT_EQ(rig.bridge->flowControls.size(), 1u) << name;
    }
}

TEST(SerialLinkUsb, ReportsEachFailedSetUpStepAndStaysOpen) {
    UsbRig rig;
    // All three steps fail at once, so the messages below also show that one failure does not skip
    // the steps after it, and in which order they are made.
    rig.bridge->baudCode = bridgeInvalidParameter;
    rig.bridge->lineCode = bridgeInvalidParameter;
    rig.bridge->flowCode = bridgeInvalidParameter;
    EXPECT_EQ(rig.link.open(7, 0, 38400, 8, 0, 0), 0);
    EXPECT_EQ(rig.ui.messages, (std::vector<std::pair<std::string, std::string>>{
                                   {"Baudrate_falsch", "Open.SI_Baudrate"},
                                   {"Datenformat_falsch", "Open.SI_SetLineControl"},
                                   {"Flusskontrolle_falsch", "Open.SI_SetFlowControl"},
                               }));
    EXPECT_NE(rig.link.handle(), -1);
}

TEST(SerialLinkUsb, ABridgeThatDoesNotOpenLeavesThePortClosed) {
    UsbRig rig;
    // In contrast to a failed set-up step, a failed open leaves no handle to work with, so the
    // result is -1.
    rig.bridge->openCode = bridgeDeviceFailed;
    EXPECT_EQ(rig.link.open(7, 0, 38400, 8, 0, 0), -1);
    EXPECT_EQ(rig.link.handle(), -1);
}

TEST(SerialLinkUsb, ReadsGiveTheCountOrTheFailure) {
    // checkCode is what the look at the receive queue returns and readCode what the read itself
    // returns, so a row can fail at either call. closes tells whether the link has given up its
    // handle afterwards.
    struct Case {
        const char* name;
        std::deque<Bytes> arriving;
        bool overrun;
        int checkCode;
        int readCode;
        int result;
        bool closes;
    };
    // A failed device, an invalid handle and a receive error close the link. Too few bytes, an
    // overrun and an empty queue leave it open, so the caller can go on with the same handle. Two
    // bytes out of three give linkTimeout and not the count 2, unlike a COM port, which returns
    // what it got.
    const Case cases[] = {
        {"all at once", {{1, 2, 3}}, false, bridgeSuccess, bridgeSuccess, 3, false},
        {"in pieces", {{1}, {}, {2, 3}}, false, bridgeSuccess, bridgeSuccess, 3, false},
        {"too few", {{1, 2}}, false, bridgeSuccess, bridgeSuccess, serilo::linkTimeout, false},
        {"overrun", {{1, 2, 3}}, true, bridgeSuccess, bridgeSuccess, serilo::linkDriverError, false},
        {"device failed", {}, false, bridgeDeviceFailed, bridgeSuccess, serilo::linkDriverError, true},
        {"invalid handle", {}, false, bridgeInvalidHandle, bridgeSuccess, serilo::linkDriverError, true},
        {"receive error", {{1}}, false, bridgeSuccess, bridgeReadError, serilo::linkDriverError, true},
        {"no receive data", {{1}}, false, bridgeSuccess, bridgeRxQueueEmpty, serilo::linkDriverError, false},
    };
    for (const Case& c : cases) {
        UsbRig rig;
        rig.timing.bridgePollInterval = 1;
        ASSERT_EQ(rig.link.open(7, 0, 38400, 8, 0, 0), 0);
        // Drops whatever the opening recorded, so that the comparison below sees just the flushes
        // of the read.
        rig.bridge->flushes.clear();
        rig.bridge->arriving = c.arriving;
        rig.bridge->overrun = c.overrun;
        rig.bridge->checkCode = c.checkCode;
        rig.bridge->readCode = c.readCode;
        uint8_t buffer[3] = {};

        EXPECT_EQ(rig.link.read(buffer, 3, 20), c.result) << c.name;

        if (c.result == 3) {
            EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{1, 2, 3})) << c.name;
        }
        EXPECT_EQ(rig.link.handle() == -1, c.closes) << c.name;
        if (c.overrun) {
            // Only the receive side is flushed.
            EXPECT_EQ(rig.bridge->flushes, (std::vector<std::pair<bool, bool>>{{false, true}}));
        }
    }
}

TEST(SerialLinkUsb, AReadThatGetsNothingLooksAtTheQueueOncePerPollInterval) {
    struct Case {
        unsigned timeout;
        int checks;
    };
    // The looks are 5 ms apart with the default timing: 315 / 5 = 63 and 10 / 5 = 2. A time-out
    // below one interval, even 0, still gets one look, so bytes already waiting are not missed.
    const Case cases[] = {{315, 63}, {4, 1}, {0, 1}, {10, 2}};
    for (const Case& c : cases) {
        UsbRig rig;
        ASSERT_EQ(rig.link.open(7, 0, 38400, 8, 0, 0), 0);
        uint8_t byte = 0;
        EXPECT_EQ(rig.link.read(&byte, 1, c.timeout), serilo::linkTimeout) << c.timeout;
        EXPECT_EQ(rig.bridge->checks, c.checks) << c.timeout;
    }
}

TEST(SerialLinkUsb, AWriteErrorClosesTheBridgeAndTheNextWriteReopensIt) {
    UsbRig rig;
    ASSERT_EQ(rig.link.open(7, 2, 9600, 8, 1, 0), 0);
    // One code for one write: the first write fails, and the second finds the bridge working
    // again.
    rig.bridge->writeCodes = {bridgeWriteError};
    const uint8_t frame[] = {1, 2, 3};

    // The failed frame is not sent again by the link itself; the caller gets -1 and has to write
    // once more.
    EXPECT_EQ(rig.link.write(frame, 3, 100), -1);
    EXPECT_EQ(rig.link.handle(), -1);
    EXPECT_EQ(rig.bridge->closed, std::vector<int>{41});

    EXPECT_EQ(rig.link.write(frame, 3, 100), 3);
    // The link has kept the values of its first opening and repeats them in full: device 2, 9600
    // baud and 8 * 256 + 1 * 16 = 2064 for the format. The new handle, 42, shows that it is a
    // second opening and not the old one continued.
    EXPECT_EQ(rig.bridge->opened, (std::vector<int>{2, 2}));
    EXPECT_EQ(rig.bridge->baudRates, (std::vector<int>{9600, 9600}));
    EXPECT_EQ(rig.bridge->lineControls, (std::vector<int>{8 * 256 + 16, 8 * 256 + 16}));
    EXPECT_EQ(rig.link.handle(), 42);
}

TEST(SerialLinkUsb, AWriteSetsItsTimeOutAndKeepsTheReadTimeOut) {
    UsbRig rig;
    ASSERT_EQ(rig.link.open(7, 0, 38400, 8, 0, 0), 0);
    // The bridge sets both time-outs in one call, so a write has to hand back the current read
    // value with its own. 77 stands out if it gets lost.
    rig.bridge->readTimeout = 77;
    const uint8_t byte = 5;
    EXPECT_EQ(rig.link.write(&byte, 1, 100), 1);
    EXPECT_EQ(rig.bridge->readTimeout, 77u);
    EXPECT_EQ(rig.bridge->writeTimeout, 100u);
}

TEST(SerialLinkUsb, ListsAtMostFourBridges) {
    UsbRig rig;
    rig.bridge->serials = {"S1", "S2", "S3", "S4", "S5"};
    std::array<std::string, 4> list;
    // The list has four places; the fifth bridge is left out and not counted.
    EXPECT_EQ(rig.link.listUsbDevices(list), 4);
    EXPECT_EQ(list, (std::array<std::string, 4>{"S1", "S2", "S3", "S4"}));
}

// The bridge layer over serial devices, with two pseudo-terminals as the connected bridges.
TEST(UsbBridgeConnection, ExchangesFramesWithTheBridgeThatTheUserPicks) {
    ctrsim::Controller unpicked([](const ctrsim::Request&) { return Bytes{}; });
    auto devices = std::make_shared<std::vector<BridgeDevice>>();
    // The lambda shares the vector and copies it at each call. That allows the list to be filled
    // further down, once the Rig exists and its controller has a path.
    auto bridge = std::make_shared<SerialDeviceBridge>([devices] { return *devices; });
    Bytes memory(300);
    for (std::size_t i = 0; i < memory.size(); ++i) {
        // Counts down from 255 and wraps: byte 255 is 0 and byte 256 is 255 again. Byte 240, where
        // the second block begins, is 15, so a block in the wrong place shows up.
        memory[i] = static_cast<uint8_t>(255 - i);
    }
    Rig rig(ctrsim::standardController(memory), "Port=7\r\n", bridge);
    *devices = {{unpicked.devicePath(), "FIRST"}, {rig.controller.devicePath(), "SECOND"}};
    // Both selections count from 0: entry 6 is port 7, and serial number 1 is "SECOND".
    rig.ui->answer.portSelection = 6;
    rig.ui->answer.serialNumberSelection = 1;

    ASSERT_TRUE(rig.open());

    ASSERT_EQ(rig.ui->dialogs.size(), 1u);
    EXPECT_EQ(rig.ui->dialogs[0].kind, serilo::ConfigDialogKind::UsbOnly);
    EXPECT_EQ(rig.ui->dialogs[0].serialNumbers, (std::vector<std::string>{"FIRST", "SECOND"}));
    const uint8_t data[] = {1, 2};
    EXPECT_EQ(rig.library->sendCommand(0, 3, 18, 0, data, 2), 0);
    Bytes buffer(300);
    EXPECT_EQ(rig.library->receiveBigAnswer(0, 3, 165, buffer.data(), 300), 300);
    EXPECT_EQ(buffer, memory);
    // One request for the command and two for the big answer, whose 300 bytes come as 240 and 60.
    EXPECT_EQ(rig.controller.requestCount(), 3u);
    EXPECT_EQ(unpicked.requestCount(), 0u);
    EXPECT_NE(rig.library->comHandle(), -1);
    // The pick holds for this opening only.
    EXPECT_EQ(rig.folder.read("user/cclSerial.ini").find("SECOND"), std::string::npos);
    EXPECT_EQ(rig.library->settingsFile().readInt("Port", 0), 7);
}

TEST(UsbBridgeConnection, CloseFromAnotherThreadEndsAWaitingRead) {
    auto devices = std::make_shared<std::vector<BridgeDevice>>();
    auto bridge = std::make_shared<SerialDeviceBridge>([devices] { return *devices; });
    Rig rig([](const ctrsim::Request&) { return Bytes{}; }, "Port=7\r\n", bridge);
    *devices = {{rig.controller.devicePath(), "ONLY"}};
    ASSERT_TRUE(rig.open());
    EXPECT_TRUE(rig.ui->dialogs.empty()); // one bridge: nothing to choose

    std::atomic<pid_t> reading{0};
    int result = 1;
    std::thread reader([&] {
        uint8_t byte = 0;
        reading = ::gettid();
        // Twenty seconds are far more than the test needs, so a prompt end can come only from the
        // close.
        result = rig.library->read(&byte, 1, 20000);
    });
    // The polling read sleeps between its looks at the queue.
    EXPECT_TRUE(holdsWithin(
        peerAnswersSeconds, [&] { return reading != 0 && threadSleeps(reading); }, std::chrono::milliseconds(5)));
    rig.library->closeConnection();
    reader.join();

    // The bridge's handle is gone: the polling read ends with the driver error.
    EXPECT_EQ(result, serilo::linkDriverError);
    EXPECT_EQ(rig.library->comHandle(), -1);
}

TEST(SerialDeviceBridge, AnswersWithTheBridgesReturnCodes) {
    ctrsim::Controller controller([](const ctrsim::Request&) { return Bytes{}; });
    SerialDeviceBridge bridge([&] { return std::vector<BridgeDevice>{{controller.devicePath(), "SN1"}}; });
    int count = 0;
    ASSERT_EQ(bridge.deviceCount(count), bridgeSuccess);
    EXPECT_EQ(count, 1);
    std::string serial;
    EXPECT_EQ(bridge.serialNumber(0, serial), bridgeSuccess);
    EXPECT_EQ(serial, "SN1");
    // Indexes run from 0 to deviceCount - 1, so with one device 1 is already outside, here and for
    // open.
    EXPECT_EQ(bridge.serialNumber(1, serial), bridgeInvalidParameter);
    int handle = -1;
    EXPECT_EQ(bridge.open(1, handle), bridgeInvalidParameter);
    ASSERT_EQ(bridge.open(0, handle), bridgeSuccess);

    EXPECT_EQ(bridge.setBaudRate(handle, 57600), bridgeSuccess);
    EXPECT_EQ(bridge.setBaudRate(handle, 12345), bridgeInvalidParameter);
    EXPECT_EQ(bridge.setLineControl(handle, 8 * 256 + 2 * 16 + 2), bridgeSuccess);
    EXPECT_EQ(bridge.setLineControl(handle, 8 * 256 + 1), bridgeInvalidParameter); // one and a half stop bits
    EXPECT_EQ(bridge.setFlowControl(handle, 0, 3, 0, 0, 0, false), bridgeSuccess);
    EXPECT_EQ(bridge.setFlowControl(handle, 0, 4, 0, 0, 0, false), bridgeInvalidParameter);

    uint32_t queued = 0;
    uint32_t status = 0;
    // An empty queue is not a failure: the call succeeds and the status tells that nothing is
    // there.
    EXPECT_EQ(bridge.checkRxQueue(handle, queued, status), bridgeSuccess);
    EXPECT_EQ(status, bridgeQueueEmpty);
    controller.send({1, 2, 3});
    // The three bytes may arrive separately, so the queue is looked at until it holds them all.
    holdsWithin(
        peerAnswersSeconds,
        [&] {
            bridge.checkRxQueue(handle, queued, status);
            return queued >= 3;
        },
        std::chrono::milliseconds(5));
    EXPECT_EQ(queued, 3u);
    EXPECT_EQ(status, bridgeQueueReady);
    uint8_t buffer[8] = {};
    int got = 0;
    EXPECT_EQ(bridge.read(handle, buffer, 8, got), bridgeSuccess);
    EXPECT_EQ(Bytes(buffer, buffer + got), (Bytes{1, 2, 3}));

    // The head adds up to 1 + 18 = 19, or 0x13, and 0x13 + 0x97 = 0xAA, so the controller accepts
    // the check byte.
    const uint8_t frame[] = {0, 1, 0, 18, 0, 0x97};
    int written = 0;
    EXPECT_EQ(bridge.setTimeouts(0, 100), bridgeSuccess);
    EXPECT_EQ(bridge.write(handle, frame, 6, written), bridgeSuccess);
    EXPECT_EQ(written, 6);
    EXPECT_TRUE(controller.waitForRequests(1, 5000));
    EXPECT_TRUE(controller.requests()[0].checkOk);

    EXPECT_EQ(bridge.close(handle), bridgeSuccess);
    // The calls in the braces run from left to right before the first comparison. Each uses the
    // closed handle, and the last one shows that closing twice is reported and not ignored.
    for (const int code : {bridge.read(handle, buffer, 1, got), bridge.write(handle, frame, 1, written),
                           bridge.checkRxQueue(handle, queued, status), bridge.flush(handle, true, true),
                           bridge.setBaudRate(handle, 9600), bridge.close(handle)}) {
        EXPECT_EQ(code, bridgeInvalidHandle);
    }
}
