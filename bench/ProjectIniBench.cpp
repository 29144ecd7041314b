// The settings reads of a run against the size of its config.ini: the rates and a hundred further
// keys read through the run's accessor, as a start of the program and lumeno-dump read them, from
// files of 1 KB and 5 MB. The yardstick is one reading of a key straight from the file, which
// reads and parses the whole file once: linear in the file. A run reads its file once, so its
// reads cost about one reading of the file, at every size.
//
// Reports, per size, the medians `reads_ms` and `one_read_ms` and their ratio `reads_vs_one_read`,
// and `growth`: how much faster the reads grow from 1 KB to 5 MB than the yardstick does.
//
// ConfigIniLargeFile reads files of 5 MB and 50 MB of short lines, each its own key, through the
// index a run keeps, and reports per size the median `read_ms` and `held_per_byte`, the bytes the
// index and text hold on the heap per byte of the file (the goal: at most 4), and `growth`, the
// large read's time over the small one's divided by ten.
//
// ConfigIniLargeWrite writes two keys at the end of the same files (the last key a new value, and a
// new key after it) and reports per size the median `write_ms` and `write_peak_per_byte`, the most
// the writes held on the heap at once per byte of the file (the goal: at most 4).

#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/run/ProjectIni.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/ProfileFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// The heap that operator new hands out, counted so that a benchmark can see the most held at once.
namespace heap {
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};
} // namespace heap

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) {
        throw std::bad_alloc();
    }
    const std::size_t now = heap::inUse += ::malloc_usable_size(block);
    std::size_t seen = heap::peak.load();
    while (now > seen && !heap::peak.compare_exchange_weak(seen, now)) {
    }
    return block;
}

// The blocks come from malloc above; gcc sees only this function's free and takes it for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* pointer) noexcept {
    if (pointer) {
        heap::inUse -= ::malloc_usable_size(pointer);
        std::free(pointer);
    }
}
#pragma GCC diagnostic pop

void operator delete(void* pointer, std::size_t) noexcept {
    operator delete(pointer);
}

namespace {

constexpr int keysRead = 100;

// A project folder of its own, removed at the end.
struct BenchFolder {
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ProjectIniBench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        path = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// A config.ini of about `bytes` bytes: the sections a run reads first, then sections of numbered
// keys, the keys the benchmark asks for among the last of them.
void writeConfig(const std::filesystem::path& file, std::size_t bytes) {
    std::string text = "[General]\r\nPORT=1\r\nPATH=C:\\\r\n[Rates]\r\nDisplayRate=250\r\n";
    for (int section = 0; text.size() < bytes; ++section) {
        text += "[Section" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 100 && text.size() < bytes; ++key) {
            text += "Key" + std::to_string(key) + "=value " + std::to_string(section * 100 + key) + "\r\n";
        }
    }
    text += "[Asked]\r\n";
    for (int key = 0; key < keysRead; ++key) {
        text += "Key" + std::to_string(key) + "=" + std::to_string(key) + "\r\n";
    }
    std::ofstream(file, std::ios::binary) << text;
}

double millisecondsOf(const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Size {
    const char* name;
    std::size_t bytes;
    std::vector<double> reads;
    std::vector<double> oneRead;
};

void ConfigIniReads(benchmark::State& state) {
    FundelRun fundel;
    BenchFolder folder;
    FDsetProjectFolder(folder.path);
    Size sizes[] = {{"1KB", 1024, {}, {}}, {"5MB", 5 * 1024 * 1024, {}, {}}};
    std::size_t answered = 0;
    for (auto _ : state) {
        for (Size& size : sizes) {
            const std::filesystem::path file = folder.path / "config.ini";
            writeConfig(file, size.bytes);
            // Each turn is a run of its own, which has not read the file yet.
            auto run = std::make_unique<PlugInRun>();
            size.reads.push_back(millisecondsOf([&] {
                systemSettings().readRates();
                for (int key = 0; key < keysRead; ++key) {
                    answered += getProjectIniString("Asked", "Key" + std::to_string(key), "").size();
                }
            }));
            run.reset();
            size.oneRead.push_back(
                millisecondsOf([&] { answered += platform::readProfileString(file, "Asked", "Key0", "").size(); }));
        }
    }
    benchmark::DoNotOptimize(answered);
    for (const Size& size : sizes) {
        const double reads = median(size.reads);
        const double oneRead = median(size.oneRead);
        state.counters[std::string(size.name) + "_reads_ms"] = reads;
        state.counters[std::string(size.name) + "_one_read_ms"] = oneRead;
        state.counters[std::string(size.name) + "_reads_vs_one_read"] = reads / oneRead;
    }
    state.counters["growth"] =
        (median(sizes[1].reads) / median(sizes[0].reads)) / (median(sizes[1].oneRead) / median(sizes[0].oneRead));
}

// A config.ini of about `bytes` bytes of short lines, a thousand keys to a section; the number of
// the last key.
long writeShortLines(const std::filesystem::path& file, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 64);
    long lines = 0;
    while (text.size() < bytes) {
        text += lines % 1000 == 0 ? "[s" + std::to_string(lines / 1000) + "]\r\n" : "";
        text += "k" + std::to_string(lines++) + "=v\r\n";
    }
    std::ofstream(file, std::ios::binary) << text;
    return lines - 1;
}

std::size_t heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

void ConfigIniLargeFile(benchmark::State& state) {
    BenchFolder folder;
    struct LargeSize {
        const char* name;
        std::size_t bytes;
        std::filesystem::path file;
        std::u16string lastKey;
        std::u16string lastSection;
        std::vector<double> reads;
        std::vector<double> held;
    };
    LargeSize sizes[] = {{"5MB", 5u << 20, {}, {}, {}, {}, {}}, {"50MB", 50u << 20, {}, {}, {}, {}, {}}};
    for (LargeSize& size : sizes) {
        size.file = folder.path / (std::string(size.name) + ".ini");
        const long last = writeShortLines(size.file, size.bytes);
        const std::string lastKey = "k" + std::to_string(last);
        const std::string lastSection = "s" + std::to_string(last / 1000);
        size.lastKey.assign(lastKey.begin(), lastKey.end());
        size.lastSection.assign(lastSection.begin(), lastSection.end());
    }
    std::size_t answered = 0;
    for (auto _ : state) {
        for (LargeSize& size : sizes) {
            const std::size_t before = heapInUse();
            platform::ProfileFileCache cache;
            size.reads.push_back(millisecondsOf(
                [&] { answered += cache.read(size.file, size.lastSection, size.lastKey, u"-").size(); }));
            const double fileBytes = static_cast<double>(std::filesystem::file_size(size.file));
            size.held.push_back(static_cast<double>(heapInUse() - before) / fileBytes);
        }
    }
    benchmark::DoNotOptimize(answered);
    for (const LargeSize& size : sizes) {
        state.counters[std::string(size.name) + "_read_ms"] = median(size.reads);
        state.counters[std::string(size.name) + "_held_per_byte"] = median(size.held);
    }
    state.counters["growth"] = median(sizes[1].reads) / median(sizes[0].reads) / 10;
}

void ConfigIniLargeWrite(benchmark::State& state) {
    BenchFolder folder;
    struct LargeSize {
        const char* name;
        std::size_t bytes;
        std::vector<double> writes;
        std::vector<double> peaks;
    };
    LargeSize sizes[] = {{"5MB", 5u << 20, {}, {}}, {"50MB", 50u << 20, {}, {}}};
    bool written = true;
    for (auto _ : state) {
        for (LargeSize& size : sizes) {
            const std::filesystem::path file = folder.path / (std::string(size.name) + ".ini");
            const long last = writeShortLines(file, size.bytes);
            const std::string section = "s" + std::to_string(last / 1000);
            const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
            const std::size_t before = heap::inUse.load();
            heap::peak = before;
            size.writes.push_back(millisecondsOf([&] {
                written = platform::writeProfileString(file, section, "k" + std::to_string(last), "w") && written;
                written = platform::writeProfileString(file, section, "k" + std::to_string(last + 1), "w") && written;
            }));
            size.peaks.push_back(static_cast<double>(heap::peak.load() - before) / fileBytes);
        }
    }
    if (!written) {
        state.SkipWithError("a write failed");
        return;
    }
    for (const LargeSize& size : sizes) {
        state.counters[std::string(size.name) + "_write_ms"] = median(size.writes);
        state.counters[std::string(size.name) + "_write_peak_per_byte"] = median(size.peaks);
    }
    state.counters["growth"] = median(sizes[1].writes) / median(sizes[0].writes) / 10;
}

} // namespace

BENCHMARK(ConfigIniReads)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(ConfigIniLargeFile)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(ConfigIniLargeWrite)->Iterations(5)->Unit(benchmark::kMillisecond);
