// The model import on generated models of 1, 100 and 1000 times the sample project's bulk, beside
// a bare DOM parse of the same file by the XML library. Each reports its time and, as the counter
// peak_MiB, the most memory that it held at once beyond what was held before it began; the
// import's peak_vs_bare is its peak over the bare parse's, definitions_MiB what of its peak the
// model keeps as its module and element definitions, and buffers_vs_bare its peak without those
// over the bare parse's: what the import holds beyond the document and the model. The memory is counted by the operator
// new that the measuring library puts in, which every C++ allocation of the process goes through,
// the XML library's included.

#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/ModulDef.h"
#include "tools/modelgen/ImportMeasure.h"
#include "tools/modelgen/ModelGen.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
namespace xc = XERCES_CPP_NAMESPACE;

namespace {

constexpr double mebibyte = 1024.0 * 1024.0;

// A project folder for each scale, made on first use and removed with the benchmark program's
// projects, which main owns.
class Projects {
public:
    Projects() : root_(fs::temp_directory_path() / ("import-bench-" + std::to_string(std::random_device{}()))) {
        // The XML library's platform stays up for the whole program, so that no case pays for it.
        xc::XMLPlatformUtils::Initialize();
    }
    ~Projects() {
        std::error_code error;
        fs::remove_all(root_, error);
        xc::XMLPlatformUtils::Terminate();
    }

    struct Project {
        fs::path folder;
        double fileMiB = 0;
    };

    const Project& of(int scale) {
        auto found = projects_.find(scale);
        if (found == projects_.end()) {
            const fs::path folder = root_ / ("x" + std::to_string(scale));
            const std::optional<std::uintmax_t> size = writeModelProject(folder, scale);
            if (!size) {
                throw std::runtime_error("cannot make the model project " + folder.string());
            }
            found = projects_.emplace(scale, Project{folder, static_cast<double>(*size) / mebibyte}).first;
        }
        return found->second;
    }

private:
    fs::path root_;
    std::map<int, Project> projects_;
};

// The import as a run of the plug-in does it: read, parse and walk. Making the run and ending it
// are not timed; the document that the run keeps counts while the import holds it.
std::size_t importOnce(const fs::path& folder, benchmark::State* state, std::size_t* definitions = nullptr) {
    auto fundel = std::make_unique<FundelRun>();
    FDsetProjectFolder(folder);
    auto run = std::make_unique<PlugInRun>();
    std::optional<std::string> failure;
    if (state) {
        state->ResumeTiming();
    }
    const std::size_t peak = peakAllocationOf([&failure] { failure = importModelXml(); });
    if (state) {
        state->PauseTiming();
        if (failure) {
            state->SkipWithError(failure->c_str());
        }
    }
    if (definitions) {
        *definitions = releasedAllocationOf([] { modelRoots().definitionList.reset(); });
    }
    run.reset();
    fundel.reset();
    return peak;
}

// The document goes with the parser, outside the time, as the import's goes with its run.
std::size_t bareParseOnce(const fs::path& folder, benchmark::State* state) {
    std::shared_ptr<void> document;
    if (state) {
        state->ResumeTiming();
    }
    const std::size_t peak = peakAllocationOf([&] { document = bareDomParse(folder / "modul.xml"); });
    if (state) {
        state->PauseTiming();
    }
    return peak;
}

// Each case first runs once untimed: what the libraries make on first use and keep is no case's.
template <class Once> std::size_t measure(benchmark::State& state, Projects& projects, const Once& once) {
    const Projects::Project& project = projects.of(static_cast<int>(state.range(0)));
    once(project.folder, nullptr);
    std::size_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        peak = std::max(peak, once(project.folder, &state));
        state.ResumeTiming();
    }
    state.counters["file_MiB"] = project.fileMiB;
    state.counters["peak_MiB"] = static_cast<double>(peak) / mebibyte;
    return peak;
}

void BM_BareDomParse(benchmark::State& state, Projects& projects) {
    measure(state, projects, bareParseOnce);
}

void BM_Import(benchmark::State& state, Projects& projects) {
    const std::size_t peak = measure(
        state, projects, [](const fs::path& folder, benchmark::State* timed) { return importOnce(folder, timed); });
    const fs::path& folder = projects.of(static_cast<int>(state.range(0))).folder;
    const std::size_t barePeak = bareParseOnce(folder, nullptr);
    std::size_t definitions = 0;
    importOnce(folder, nullptr, &definitions);
    state.counters["peak_vs_bare"] = static_cast<double>(peak) / static_cast<double>(barePeak);
    state.counters["definitions_MiB"] = static_cast<double>(definitions) / mebibyte;
    state.counters["buffers_vs_bare"] =
        static_cast<double>(peak - std::min(peak, definitions)) / static_cast<double>(barePeak);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Projects projects;
    for (auto* bench : {benchmark::RegisterBenchmark("BM_BareDomParse", BM_BareDomParse, std::ref(projects)),
                        benchmark::RegisterBenchmark("BM_Import", BM_Import, std::ref(projects))}) {
        bench->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
