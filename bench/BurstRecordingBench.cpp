// Burst recording through the library connection: a simulated controller on a pseudo-terminal
// sends burst blocks of 1,024 bytes at the pace of a 115,200-baud line, the connection library
// loaded by name reads them, and the value interface turns each into a burst record of the engine
// for 10 s.
//
// payload_share: the block bytes that became records over what the line could carry in the time
// (11,520 bytes a second; a block's 7 bytes of framing allow 0.993). lost_blocks: blocks the
// controller sent that did not become a record. cpu_share: the process's CPU time over the wall
// time, the simulator's thread included, so an upper bound of the connection's and the recording's.

#include "common/link/CDllConnection.h"
#include "common/setup/CommBurstSink.h"
#include "common/values/CCommInterface.h"
#include "fundel/Fundel.h"
#include "interfaces/gid_vec.h"
#include "support/FakeEngine.h"
#include "support/SilentDllHost.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/LibraryBus.h"
#include "tools/ctrsim/PacedBursts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr int baud = 115200;
constexpr std::size_t blockSize = 1024;
constexpr int seconds = 10;

// A folder of its own for the project (a burst group of 256 counters) and the library's settings,
// which name the simulator's device as COM1.
std::filesystem::path makeFolder(const std::string& device) {
    std::string folder = (std::filesystem::temp_directory_path() / "burst-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        return {};
    }
    const std::filesystem::path root(folder);
    std::filesystem::create_directories(root / "vorlane");
    std::ofstream(root / "vorlane" / "cclSerial.ini")
        << "[General]\r\nPort=1\r\nBaudrate=115200\r\n[Devices]\r\nCOM1=" << device << "\r\n";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    std::ofstream list(root / "struct.lst");
    list << "1 CtrID\n32 IOLen\n--------\n";
    for (int i = 0; i < 256; ++i) {
        list << 1 + i << "\tULONG\t4\tM0\tCNT\tB.Counter" << i << "\t1.0000\t" << 4 * i << " B\n";
    }
    return root;
}

struct RecordingCounter : CommApplication {
    int recordPanelMode() override { return 1; }
    int startMode() override { return 1; }
    std::u16string menuText(std::string_view) override { return {}; }
    bool askYesNo(const std::u16string&, const std::u16string&) override { return false; }
    void showText(const std::u16string&) override {}
    void raiseMessage(int32_t) override {}
    void requestQuit() override {}
};

void BurstRecording(benchmark::State& state) {
    const FundelRun fundel;
    ctrsim::LibraryBusState busState = ctrsim::demoBusState();
    busState.controllers.resize(1);
    busState.controllers[0].descriptor = {};
    ctrsim::LibraryBus bus(busState);
    ctrsim::PacedBursts bursts(baud, blockSize);
    ctrsim::Controller controller;
    controller.setHandler(bursts.wrap(bus.handler(), controller));
    const std::filesystem::path folder = makeFolder(controller.devicePath());
    FDsetProjectFolder(folder.string());

    struct_header head;
    head.append(struct_header::List::IOLen, 32);
    head.append(struct_header::List::CtrID, 1);
    SilentDllHost host;
    DllConnectionOptions options;
    options.host = &host;
    options.controllers = head;
    options.acquisitionRateMs = 100;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    std::size_t recorded = 0;
    std::size_t sent = 0;
    {
        const struct_tables tables;
        enginetest::FakeEngine engine;
        CommInterfaceOptions commOptions;
        commOptions.application = std::make_shared<RecordingCounter>();
        CDllConnection connection("Serilo.dll", std::move(options));
        CCommInterface comm(&connection, &engine, commOptions);
        CommBurstSink sink(comm);
        connection.setBurstRecordSink(&sink);
        for (auto _ : state) {
            const std::clock_t cpuStart = std::clock();
            const auto start = std::chrono::steady_clock::now();
            connection.setBurstMode(1);
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            bursts.stop();
            sent = bursts.blocksSent();
            // The blocks on their way are taken before the burst ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            connection.setBurstMode(0);
            wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        }
        // The receive thread holds the sink while a burst lasts: it ends before the sink goes.
        connection.stop();
        recorded = engine.burstRecords.size();
    }
    std::filesystem::remove_all(folder);
    const double capacity = static_cast<double>(baud) / 10.0 * seconds;
    state.counters["payload_share"] = static_cast<double>(recorded * blockSize) / capacity;
    state.counters["lost_blocks"] = static_cast<double>(sent > recorded ? sent - recorded : 0);
    state.counters["cpu_share"] = wallSeconds > 0 ? cpuSeconds / wallSeconds : 0;
    state.counters["blocks"] = static_cast<double>(recorded);
}
BENCHMARK(BurstRecording)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
