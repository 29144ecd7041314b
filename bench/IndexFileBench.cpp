// The agreed element indices of a controller export, QLI_GLOB.IDX, read and written back as the
// compilation does it: the file read from the folder above the project, its pairs taken, each
// name numbered, and the three index files written, with a warning naming the line of every name
// listed with "???". Files of 20,000 and 200,000 such lines are read in turns; each line's number
// is kept while the file is read, so the large file costs about ten times the small one.
//
// Reports the medians `small_ms` and `large_ms` and `large_vs_small`, their ratio (the goal: at
// most 15 for ten times the lines).

#include "bench/LogOnlySink.h"
#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/plugin/ErrHandler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of its own, removed at the end: the project two levels below, so that the index file
// lies in the folder above it.
struct BenchFolder {
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "IndexFileBench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        path = pattern;
        fs::create_directories(project());
        fs::create_directories(out());
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path project() const { return path / "projects" / "plant"; }
    fs::path out() const { return path / "out"; }
    fs::path path;
};

// An index file of `lines` names, each asking for a new number with "???".
void writeIndexFile(const fs::path& file, long lines) {
    std::string text;
    for (long line = 0; line < lines; ++line) {
        text += "Element_" + std::to_string(line) + "\t???\r\n";
    }
    std::ofstream(file, std::ios::binary) << text;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One reading of the file and writing of the index files, in a run of its own; milliseconds.
double readAndWrite(const BenchFolder& folder, long lines) {
    FundelRun fundel;
    FDsetProjectFolder(folder.project());
    FDsetOutputFolder(folder.out());
    auto run = std::make_unique<PlugInRun>();
    errHandler().setLineSink(std::make_shared<LogOnlySink>());
    const auto start = std::chrono::steady_clock::now();
    ElemIdxRegistry& registry = elemIdxState().registry;
    registry.ReadElementIndizes();
    registry.parseIndexFile();
    // Every listed name is an element of the model, which the export numbers in turn.
    for (long line = 0; line < lines; ++line) {
        registry.setIndex("Element_" + std::to_string(line), static_cast<int32_t>(line % 65535 + 1));
    }
    if (!registry.exportIndexFiles()) {
        throw std::runtime_error("the index files were not written");
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void IndexFileWithPlaceholders(benchmark::State& state) {
    ::setenv("KSML_SYS", "/tool", 1);
    BenchFolder small;
    BenchFolder large;
    constexpr long smallLines = 20000;
    constexpr long largeLines = 200000;
    writeIndexFile(small.project().parent_path() / ElemIdxRegistry::globalFileName, smallLines);
    writeIndexFile(large.project().parent_path() / ElemIdxRegistry::globalFileName, largeLines);
    std::vector<double> smallTimes;
    std::vector<double> largeTimes;
    for (auto _ : state) {
        smallTimes.push_back(readAndWrite(small, smallLines));
        largeTimes.push_back(readAndWrite(large, largeLines));
    }
    state.counters["small_ms"] = median(smallTimes);
    state.counters["large_ms"] = median(largeTimes);
    state.counters["large_vs_small"] = median(largeTimes) / median(smallTimes);
}

} // namespace

BENCHMARK(IndexFileWithPlaceholders)->Iterations(5)->Unit(benchmark::kMillisecond);
