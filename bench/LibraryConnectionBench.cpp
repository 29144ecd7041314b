// The library connection against two simulated controllers on one pseudo-terminal, through the
// connection library loaded by name, as the program does.
//
// Polling: each controller holds 2 KB of shares (status, flags, process data), so every poll is
// continued in answers of 240 bytes; the acquisition rate is 100 ms. The simulator answers at the
// pace of a 115,200-baud line (a pseudo-terminal moves bytes at once, which would poll far more
// often than a line lets). The receive thread runs for 10 s. cpu_share is the process's CPU time over the wall time
// (the simulator's thread included, so it is an upper bound of the connection's). payload_share is the continued
// answers' payload over the bytes their exchanges put on the line (requests, acknowledges, answer frames), all at
// 115,200 baud, so the fixed pauses between them are left aside; the frames allow 0.949.

#include "common/link/CDllConnection.h"
#include "support/SilentDllHost.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/LibraryBus.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr int flagShare = 1000;
constexpr int processShare = 1016;

// The library's settings, naming the simulator's device as COM1, in a folder of their own.
std::filesystem::path writeLibrarySettings(const std::string& device) {
    std::string folder = (std::filesystem::temp_directory_path() / "library-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        return {};
    }
    std::filesystem::create_directories(std::filesystem::path(folder) / "vorlane");
    std::ofstream(std::filesystem::path(folder) / "vorlane" / "cclSerial.ini")
        << "[General]\r\nPort=1\r\nBaudrate=115200\r\n[Devices]\r\nCOM1=" << device << "\r\n";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    return folder;
}

void Polling(benchmark::State& state) {
    ctrsim::LibraryBusState busState = ctrsim::demoBusState();
    struct_header head;
    for (std::size_t k = 0; k < busState.controllers.size(); ++k) {
        ctrsim::BusController& controller = busState.controllers[k];
        controller.flags = ctrsim::Bytes(flagShare, static_cast<uint8_t>(k + 1));
        controller.process = ctrsim::Bytes(processShare, 0x22);
        // No display: the bench measures the polls.
        controller.descriptor = {};
        head.append(struct_header::List::ParamLen, static_cast<int>(controller.params.size()));
        head.append(struct_header::List::ProcLen, processShare);
        head.append(struct_header::List::FlagLen, flagShare);
        head.append(struct_header::List::IOLen, static_cast<int>(controller.status.size()));
        head.append(struct_header::List::CtrID, controller.address);
        head.append(struct_header::List::ParamAlignCorr, 0);
        head.append(struct_header::List::ProcAlignCorr, 0);
    }
    ctrsim::LibraryBus bus(busState);
    ctrsim::Controller controller(bus.handler());
    // A request and a full answer frame with its acknowledge, 10 bits a byte.
    controller.setDelay([](const ctrsim::Request& request) {
        return static_cast<int>((request.frame.size() + 1 + 246) * 10 * 1000 / 115200);
    });
    const std::filesystem::path settings = writeLibrarySettings(controller.devicePath());
    SilentDllHost host;
    DllConnectionOptions options;
    options.host = &host;
    options.controllers = head;
    options.acquisitionRateMs = 100;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    uint64_t cycles = 0;
    int online = 0;
    {
        CDllConnection connection("Serilo.dll", std::move(options));
        for (auto _ : state) {
            const std::clock_t cpuStart = std::clock();
            const auto start = std::chrono::steady_clock::now();
            const uint64_t before = connection.cycles();
            std::this_thread::sleep_for(std::chrono::seconds(10));
            cycles += connection.cycles() - before;
            wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        }
        online = connection.getOnlineState();
    }
    std::filesystem::remove_all(settings);
    const ctrsim::LibraryBusState after = bus.state();
    state.counters["cpu_share"] = wallSeconds > 0 ? cpuSeconds / wallSeconds : 0;
    state.counters["payload_share"] = after.continuedLineBytes > 0 ? static_cast<double>(after.continuedPayload) /
                                                                         static_cast<double>(after.continuedLineBytes)
                                                                   : 0;
    state.counters["cycles"] = static_cast<double>(cycles);
    state.counters["online"] = online;
}
BENCHMARK(Polling)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
