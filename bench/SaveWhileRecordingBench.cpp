// Saving a recording of 50 MB while recording goes on, as the database export of the data-storage
// settings does: the set-up puts the recording's files in place on a thread of its own (moved
// within one file system, else copied) while the engine appends to the other temporary set. A writer thread appends as fast as it can, as the recording
// thread does.
//
// append_ratio is the median over five saves of the writer's appends per second from the save's
// start to its copy's end over its appends per second with no save running, taken just before the
// save and just after its copy (their mean), so that the machine's load of the moment weighs on
// both sides; the recorder's own cost
// over bare netCDF calls is RecorderBench's. lost_records counts records missing from the saved
// recordings or from the new live sets afterwards (0 expected); copy_ms is the median time from a save's
// start to its copy's end, save_call_ms the part of it that the save's call itself takes;
// longest_wait_ms the median over the saves of the longest time between two appends that the
// engine took, from a save's start to its copy's end: how long the writer stood still.

#include "common/CommFakes.h"
#include "common/SetupFakes.h"
#include "support/TempFolder.h"

#include "common/setup/CSystemSetup.h"
#include "fundel/Fundel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr std::uintmax_t recordingBytes = 50ULL * 1024 * 1024;
constexpr int saves = 5;
constexpr std::chrono::milliseconds comparisonWindow{300};
// Records of about 1 kB: four texts of 250 bytes and four numbers, all measured values.
constexpr int textCount = 4;
constexpr int numberCount = 4;

using Clock = std::chrono::steady_clock;

std::string structList() {
    std::ostringstream list;
    list << "100 ParamLen\n32 IOLen\n16 FlagLen\n1 CtrID\n----------------------------------------\n"
         << "000001\tSHORT\t2\tP0\tPAR\tPlant.Setpoint\t1.0000\t8\n";
    int id = 2;
    int offset = 0;
    for (int i = 0; i < textCount; ++i, ++id, offset += 250) {
        list << "00000" << id << "\tSTRING\t250\tM0\tAI\tPlant.Text" << i << "\t1.0000\t" << offset << "\n";
    }
    for (int i = 0; i < numberCount; ++i, ++id, offset += 4) {
        list << "00000" << id << "\tFLOAT\t4\tM0\tAI\tPlant.Value" << i << "\t1.0000\t" << offset << "\n";
    }
    return list.str();
}

int32_t countOf(SystemSetup& setup) {
    return setup.getEngineHandle()->getLastRecord() + 1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Appends measurement records as fast as it can on a thread of its own, as the recording thread
// does, and counts those the engine took.
class Writer {
public:
    explicit Writer(ctr_engine& engine) : engine_(engine) {}
    ~Writer() { stop(); }

    void start() {
        count_.store(0);
        running_.store(true);
        thread_ = std::thread([this] {
            auto last = Clock::now();
            while (running_.load()) {
                // An append refused while no file is open counts as standing still too.
                if (engine_.writeMeasurementRecord() == 0) {
                    continue;
                }
                count_.fetch_add(1);
                const auto now = Clock::now();
                const int64_t wait = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
                if (wait > longestWait_.load()) {
                    longestWait_.store(wait);
                }
                last = now;
            }
        });
    }
    void stop() {
        running_.store(false);
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    int64_t count() const { return count_.load(); }
    // The longest time between two appends since the last call, in milliseconds.
    double takeLongestWait() { return static_cast<double>(longestWait_.exchange(0)) / 1000.0; }

private:
    ctr_engine& engine_;
    std::atomic<bool> running_{false};
    std::atomic<int64_t> count_{0};
    std::atomic<int64_t> longestWait_{0};
    std::thread thread_;
};

// Appends per second over the window.
double rateOver(const Writer& writer, std::chrono::milliseconds window) {
    const int64_t first = writer.count();
    const auto start = Clock::now();
    std::this_thread::sleep_for(window);
    return static_cast<double>(writer.count() - first) / std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SaveWhileRecording(benchmark::State& state) {
    const TempFolder project;
    const TempFolder temporary;
    const TempFolder saved;
    const FundelRun fundel;
    FDsetProjectFolder(project.path());
    std::ofstream(project.path() / "struct.lst") << structList();

    SystemSetupOptions options;
    options.plugIn = std::make_shared<FakeSetupPlugIn>();
    options.comm.plugIn = std::make_shared<FakePlugInAnswers>();
    options.comm.application = std::make_shared<FakeApplication>();
    options.temporaryParent = temporary.path();
    options.connections = std::make_shared<DummySerialLine>();
    SystemSetup setup(false, {}, std::move(options));
    ctr_engine& engine = *setup.getEngine();
    // Recording is on, as during an export, but every record is the writer's: the recording
    // thread's period is longer than the run.
    engine.setStorePeriod(3'600'000);
    setup.getEngineHandle()->startRecording();
    Writer writer(engine);

    for (auto _ : state) {
        std::vector<double> ratios;
        std::vector<double> copyTimes;
        std::vector<double> saveCallTimes;
        std::vector<double> longestWaits;
        double lost = 0;
        double megabytes = 0;
        for (int save = 0; save < saves; ++save) {
            setup.closeRecording();
            writer.start();
            const std::filesystem::path live =
                std::filesystem::path(setup.getTempFolder()) / (setup.temporaryBase() + "_m.nc");
            while (!std::filesystem::exists(live) || std::filesystem::file_size(live) < recordingBytes) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            const double rateBefore = rateOver(writer, comparisonWindow);

            // A result left by an open before is not this save's.
            setup.waitForCopy();
            setup.takeCopyResult();
            const int64_t atStart = writer.count();
            writer.takeLongestWait();
            const auto saveStart = Clock::now();
            setup.setExportWhileRecording(true);
            const std::filesystem::path target = saved.path() / ("rec" + std::to_string(save) + ".qlf");
            if (setup.saveRecording(target.string()) != 0) {
                writer.stop();
                state.SkipWithError("the save failed");
                return;
            }
            const auto saveReturned = Clock::now();
            std::optional<int> copied;
            while (!(copied = setup.takeCopyResult())) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const auto copyEnd = Clock::now();
            longestWaits.push_back(writer.takeLongestWait());
            const double rateDuring = static_cast<double>(writer.count() - atStart) /
                                      std::chrono::duration<double>(copyEnd - saveStart).count();
            const double rateAfter = rateOver(writer, comparisonWindow);
            writer.stop();
            if (*copied != 0) {
                state.SkipWithError("the copy failed");
                return;
            }
            ratios.push_back(rateDuring / ((rateBefore + rateAfter) / 2));
            saveCallTimes.push_back(std::chrono::duration<double, std::milli>(saveReturned - saveStart).count());
            copyTimes.push_back(std::chrono::duration<double, std::milli>(copyEnd - saveStart).count());

            // Every record the engine took is in the saved set or in the new live one.
            const int32_t liveCount = countOf(setup);
            setup.openRecording(target.string().c_str());
            lost += static_cast<double>(writer.count() - countOf(setup) - liveCount);
            megabytes = static_cast<double>(std::filesystem::file_size(saved.path() / ("rec" + std::to_string(save) +
                                                                                        "_m.nc"))) /
                        (1024.0 * 1024.0);
        }
        state.counters["append_ratio"] = median(ratios);
        state.counters["append_ratio_lowest"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["copy_ms"] = median(copyTimes);
        state.counters["save_call_ms"] = median(saveCallTimes);
        state.counters["longest_wait_ms"] = median(longestWaits);
        state.counters["lost_records"] = lost;
        state.counters["recording_mb"] = megabytes;
    }
    setup.getEngineHandle()->stopRecording();
}

} // namespace

BENCHMARK(BM_SaveWhileRecording)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
