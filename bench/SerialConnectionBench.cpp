// The serial connection against the simulated controller on a pseudo-terminal.
//
// SendParameterImage: 9,600 bytes of parameters in pieces of command 136, without pauses between
// frames. A pseudo-terminal moves bytes at once, so the time measured is the PC's own; the line
// time is what the bytes that crossed (frames and acknowledges) take at 115,200 baud, 10 bits a
// byte. payload_share is the payload's line time over line time plus PC time.
//
// Polling: the reader thread polls with the settings' default pauses for 10 s; cpu_share is the
// process's CPU time over the wall time (the simulator's thread included, so it is an upper
// bound of the connection's).

#include "common/link/CSerialConnection.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/SerialController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

constexpr int payloadBytes = 9600;
constexpr double bitsPerByte = 10.0;
constexpr double baud = 115200.0;

SerialConnectionOptions optionsFor(const ctrsim::Controller& controller) {
    SerialConnectionOptions options;
    options.devicePath = [path = controller.devicePath()](int) { return path; };
    return options;
}

void SendParameterImage(benchmark::State& state) {
    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    SerialConnectionOptions options = optionsFor(controller);
    options.readerThread = false;
    options.timing.errorTime = 0;
    options.timing.responseTime = 0;
    options.timing.ctrResponseTime = 0;
    options.timing.delayBetweenRequests = 0;
    CSerialConnection connection(1, std::move(options));
    connection.pollCycle(false);
    if (connection.getOnlineState() != 1) {
        state.SkipWithError("the simulated controller did not answer the poll");
        return;
    }
    uint8_t* image = connection.memoryImage(CConnection::parameterArea);
    image[0] = payloadBytes & 0xFF;
    image[1] = payloadBytes >> 8;

    double pcSeconds = 0;
    double lineBytes = 0;
    int failed = 0;
    for (auto _ : state) {
        // What the simulator keeps of each request would otherwise grow with the iterations.
        state.PauseTiming();
        controller.clearRequests();
        model.change([](ctrsim::SerialControllerState& s) { s.parameterPieces.clear(); });
        state.ResumeTiming();
        const std::size_t before = controller.bytesReceived() + controller.bytesSent();
        const auto start = std::chrono::steady_clock::now();
        failed += connection.sendParameters() != 0 ? 1 : 0;
        pcSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lineBytes += static_cast<double>(controller.bytesReceived() + controller.bytesSent() - before);
    }
    const double iterations = static_cast<double>(state.iterations());
    const double lineSeconds = lineBytes / iterations * bitsPerByte / baud;
    const double payloadSeconds = payloadBytes * bitsPerByte / baud;
    state.counters["payload_share"] = payloadSeconds / (lineSeconds + pcSeconds / iterations);
    state.counters["pc_ms"] = pcSeconds / iterations * 1000.0;
    state.counters["failed"] = failed;
}
BENCHMARK(SendParameterImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void Polling(benchmark::State& state) {
    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    CSerialConnection connection(1, optionsFor(controller));
    double cpuSeconds = 0;
    double wallSeconds = 0;
    uint64_t cycles = 0;
    for (auto _ : state) {
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        const uint64_t cyclesBefore = connection.pollCycles();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        cycles += connection.pollCycles() - cyclesBefore;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    }
    state.counters["cpu_share"] = cpuSeconds / wallSeconds;
    state.counters["polls"] = static_cast<double>(cycles);
    state.counters["online"] = connection.getOnlineState();
}
BENCHMARK(Polling)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
