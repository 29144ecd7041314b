// Sends parameter pieces through the connection library to the simulated controller on a
// pseudo-terminal. A pseudo-terminal has no baud rate, so the time is the library's own cost per
// acknowledged piece; the line cost is the bytes that crossed the line per byte of payload.

#include "serilo/ConnectionLibrary.h"
#include "tools/ctrsim/ControllerSim.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int pieces = 1000;
constexpr int pieceLength = 240;
constexpr int parameterPieceCommand = 136;

void SendParameterPieces(benchmark::State& state) {
    ctrsim::Controller controller;
    std::string folderName = (std::filesystem::temp_directory_path() / "serilo-bench-XXXXXX").string();
    if (!::mkdtemp(folderName.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder(folderName);
    // Removed on every way out, the skipped ones included.
    const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> removeFolder(
        &folder, [](const std::filesystem::path* path) { std::filesystem::remove_all(*path); });
    std::ofstream(folder / "cclSerial.ini", std::ios::binary)
        << "[General]\r\nPort=1\r\n[Devices]\r\nCOM1=" << controller.devicePath() << "\r\n";

    serilo::LibraryOptions options;
    options.userSettingsFile = folder / "cclSerial.ini";
    options.textFile = folder / "cclSerial.txt";
    serilo::ConnectionLibrary library(options);
    if (library.openConnection("") != 0) {
        state.SkipWithError("port not opened");
        return;
    }

    std::vector<uint8_t> piece(pieceLength);
    for (int i = 0; i < pieceLength; ++i) {
        piece[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * 5);
    }
    int failed = 0;
    const std::size_t receivedBefore = controller.bytesReceived();
    const std::size_t sentBefore = controller.bytesSent();
    for (auto _ : state) {
        for (int i = 0; i < pieces; ++i) {
            if (library.sendCommand(0, 1, parameterPieceCommand, i & 0xFF, piece.data(), pieceLength) != 0) {
                ++failed;
            }
        }
    }
    const double lineBytes = static_cast<double>(controller.bytesReceived() - receivedBefore) +
                             static_cast<double>(controller.bytesSent() - sentBefore);
    const double payloadBytes = static_cast<double>(state.iterations()) * pieces * pieceLength;
    state.counters["line_bytes_per_payload_byte"] = lineBytes / payloadBytes;
    state.counters["time_per_piece"] =
        benchmark::Counter(pieces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["failed_pieces"] = failed;
    library.closeConnection();
}

} // namespace

BENCHMARK(SendParameterPieces)->Unit(benchmark::kMillisecond)->UseRealTime();
