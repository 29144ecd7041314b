// The library connection as the program makes it: the connection library loaded by name, talking
// over a pseudo-terminal to ctrsim's two controllers.

#include "LibraryRig.h"
#include "PacedBurstLine.h"
#include "SerialRig.h"

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "support/WaitWithin.h"
#include "support/WxSession.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <optional>

namespace {

enum : int32_t { FLOAT = 1, LONG = 6 };
enum : int32_t { PAR = 4, AI = 8, FLAG = 17 };

struct LineRig {
    explicit LineRig(ctrsim::LibraryBusState state = ctrsim::demoBusState()) : bus(std::move(state)) {
        controller.setAliveHandler(bus.aliveHandler());
        config.write("vorlane/cclSerial.ini",
                     "[General]\r\nPort=1\r\n[Devices]\r\nCOM1=" + controller.devicePath() + "\r\n");
        DllConnectionOptions options;
        options.host = &host;
        options.controllers = busHead();
        options.acquisitionRateMs = 40;
        connection = std::make_unique<CDllConnection>(TEST_BIN_DIR "/libserilo.so", std::move(options));
    }

    ctrsim::LibraryBus bus;
    ctrsim::Controller controller{bus.handler()};
    TempFolder config;
    ScopedVariable configHome{"XDG_CONFIG_HOME", config.path().c_str()};
    RecordingDllHost host;
    std::unique_ptr<CDllConnection> connection;
};

} // namespace

TEST(LibraryConnection, OnTheLineBothControllersComeOnlineAndTakeTheirParameterPieces) {
    LineRig rig;
    // Both answered, and the round that brought their answers is over.
    ASSERT_TRUE(eventually(
        [&] { return rig.connection->onlineControllers() == 3 && rig.connection->getOnlineState() == 1; }));
    double value = 0;
    rig.connection->readValue(serialElement(FLOAT, AI, 2, "1000", 0), value);
    EXPECT_EQ(value, 642);
    ASSERT_EQ(rig.connection->readParameters(), 0);
    value = 0;
    rig.connection->readValue(serialElement(FLOAT, PAR, 4, "100", 2), value);
    EXPECT_EQ(value, 450);

    ASSERT_EQ(rig.connection->sendParameters(), 0);
    const ctrsim::LibraryBusState state = rig.bus.state();
    // Each controller's block came back whole: its own head and its data.
    EXPECT_EQ(state.controllers[0].params.size(), 100u);
    EXPECT_EQ(state.controllers[1].params.size(), 80u);
    EXPECT_EQ(state.controllers[1].params[10] | state.controllers[1].params[11] << 8, 450);

    EXPECT_EQ(rig.connection->writeValue(serialElement(LONG, FLAG, 4, "16", 1), 99, "t"), 0);
    EXPECT_TRUE(eventually([&] {
        double count = 0;
        rig.connection->readValue(serialElement(LONG, FLAG, 4, "16", 1), count);
        return count == 99;
    }));
    EXPECT_TRUE(rig.host.messages.empty());
}

TEST(LibraryConnection, OnTheLineTheCompressedDisplayArrivesInBlocks) {
    LineRig rig;
    ASSERT_TRUE(eventually([&] { return rig.connection->onlineControllers() == 3; }));
    rig.connection->setDisplaySource(1);
    ASSERT_TRUE(eventually(
        [&] {
            rig.host.pixels.clear();
            rig.connection->updateDisplay();
            return rig.host.pixels.size() == 64u + 64u + 30u;
        },
        5000));
    EXPECT_EQ(rig.host.texts.front().text.substr(0, 21), "Tank 21.5 l   Pump on");
}

TEST(LibraryConnection, OnTheLineABurstIsRecordedAndKeptAliveWithLiv) {
    ctrsim::LibraryBusState state = ctrsim::demoBusState();
    state.controllers[0].burstBlocks = {ctrsim::Bytes{'a'}, ctrsim::Bytes{'b', 'c'}};
    LineRig rig(state);
    struct Records : BurstRecordSink {
        int32_t beginBurstRecord() override { return 0; }
        int32_t writeBurstRecord(std::string_view group, std::span<const uint8_t> block) override {
            std::lock_guard lock(mutex);
            blocks.push_back(std::string(group) + std::string(block.begin(), block.end()));
            return 0;
        }
        int32_t endBurstRecord() override { return 0; }
        std::vector<std::string> taken() {
            std::lock_guard lock(mutex);
            return blocks;
        }
        std::mutex mutex;
        std::vector<std::string> blocks;
    } records;
    rig.connection->setBurstRecordSink(&records);
    // Before the first cycle reaches controller 1.
    rig.connection->setBurstMode(1);
    EXPECT_TRUE(eventually([&] { return records.taken() == std::vector<std::string>{"Ba", "Bbc"}; }));
    std::u16string reason;
    EXPECT_FALSE(rig.connection->canClose(reason));
    // A silent round lasts as long as the library's eleven empty reads; the sixth writes "LIV",
    // which the controller answers.
    EXPECT_TRUE(eventually([&] { return rig.bus.state().aliveAnswers >= 1; }, 40000));
    rig.connection->setBurstMode(0);
    EXPECT_TRUE(eventually([&] { return rig.connection->canClose(reason); }));
    EXPECT_EQ(records.taken().size(), 2u);
    EXPECT_TRUE(rig.host.posted.empty());
}

TEST(LibraryConnection, StopEndsABurstUnderWaySoThatItsSinkMayGo) {
    // Counts what reaches the sink and what reaches it after stop returned, which would be a call
    // into a sink that its owner may free by then.
    struct Sink : BurstRecordSink {
        int32_t beginBurstRecord() override {
            ++begins;
            late += gone.load() ? 1 : 0;
            return 0;
        }
        int32_t writeBurstRecord(std::string_view, std::span<const uint8_t>) override {
            ++blocks;
            late += gone.load() ? 1 : 0;
            return 0;
        }
        int32_t endBurstRecord() override {
            ++ends;
            late += gone.load() ? 1 : 0;
            return 0;
        }
        std::atomic<int> begins{0};
        std::atomic<int> blocks{0};
        std::atomic<int> ends{0};
        std::atomic<int> late{0};
        std::atomic<bool> gone{false};
    };
    ctrsim::LibraryBusState state = ctrsim::demoBusState();
    state.controllers.resize(1);
    // Repeated, each time at another point of the blocks, which come every 6 ms.
    for (int round = 0; round < 5; ++round) {
        const PacedBurstLine line(state);
        RecordingDllHost host;
        DllConnectionOptions options;
        options.host = &host;
        options.controllers = busHead({100}, 1);
        options.acquisitionRateMs = 40;
        CDllConnection connection(TEST_BIN_DIR "/libserilo.so", std::move(options));
        Sink sink;
        connection.setBurstRecordSink(&sink);
        connection.setBurstMode(1);
        ASSERT_TRUE(eventually([&] { return sink.blocks.load() >= 3 + round; })) << round;
        connection.stop();
        sink.gone = true;
        // Long enough for several more blocks to arrive, were anything still reading them.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(sink.late.load(), 0) << round;
        EXPECT_EQ(sink.begins.load(), 1) << round;
        EXPECT_EQ(sink.ends.load(), 1) << round;
        EXPECT_EQ(connection.getOnlineState(), 0);
        // A second stop, as the destruction makes it, finds nothing left to stop.
        connection.stop();
    }
}

// The library's own port dialog, as Settings › Interface opens it in the program: a modal window on
// the window thread, inside the library's call. The line is polled while it stands.
TEST(LibraryConnection, OnTheLinePollingGoesOnWhileThePortDialogStands) {
    const WxSession session;
    if (!session.ok()) {
        GTEST_SKIP() << "no display";
    }
    LineRig rig;
    ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 1; }));
    std::optional<std::size_t> atOpen;
    std::size_t whileOpen = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(peerAnswersSeconds);
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* shown = dynamic_cast<wxDialog*>(window); shown && shown->IsModal()) {
                dialog = shown;
            }
        }
        if (!dialog) {
            return;
        }
        const std::size_t now = rig.controller.requestCount();
        if (!atOpen) {
            atOpen = now;
        }
        whileOpen = now - *atOpen;
        // Two rounds over both controllers, or the time a peer has to answer.
        if (whileOpen >= 4 || std::chrono::steady_clock::now() > deadline) {
            timer.Stop();
            dialog->EndModal(wxID_CANCEL);
        }
    });
    timer.Start(20);
    EXPECT_EQ(rig.connection->configure("Port"), 0);
    timer.Stop();
    ASSERT_TRUE(atOpen.has_value()) << "no dialog";
    EXPECT_GE(whileOpen, 4U) << "requests while the dialog stood";
}
