// The model import on generated models of 1, 100 and 1000 times the sample project's bulk, with a
// definition name of each module's own or with names that repeat, beside a bare DOM parse of the
// same file by the XML library: the floor of an import that would walk the library's DOM, which
// the import's own lighter document goes below. Two imports are
// measured: the reader's alone (BM_ImportVsBare), and the whole import as a visualisation run and
// lumeno-dump --tree run it (BM_TreeImportVsBare): the factory reads the model and builds the
// module tree with its instances, elements and surfaces. Each runs interleaved with the bare parse
// in one case, so that the load of the machine falls on both alike; each case reports
// the medians of its pairs: the import's time over the bare parse's (import_vs_bare), the same for
// the processor time of each (import_cpu_vs_bare, which holds on a loaded machine where the wall
// times also hold the waits for a processor), both per MiB of the file, and the peak ratio. The
// summary at the end sets each model's cost per MiB beside that of its smallest size, which a
// linear import keeps near 1.
//
// Each also reports, as the counter peak_MiB, the most memory that the import held at once beyond
// what was held before it began; peak_vs_bare is that over the bare parse's, definitions_MiB what
// of its peak the model keeps as its module and element definitions, tree_MiB what the run's model
// keeps besides them (the pictures, and with the tree the module tree), document_MiB what the
// import's own document of the file holds, and buffers_vs_bare its peak without the definitions
// over the bare parse's. The import's document is a few times the file, where the library's DOM is
// many times it; it is held with the definitions until the walk is over and goes before the module
// tree is built, so the peak is the larger of the document or the module tree, with the
// definitions.
// The memory is counted by the operator new that the measuring library puts in, which every C++
// allocation of the process goes through, the XML library's included.

#include "bench/LogOnlySink.h"
#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/import/XmlDocument.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ErrorLineSink.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "tools/modelgen/ImportMeasure.h"
#include "tools/modelgen/ModelGen.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
namespace xc = XERCES_CPP_NAMESPACE;

namespace {

constexpr double mebibyte = 1024.0 * 1024.0;
// The names of the model whose definitions repeat theirs: a plant's definitions copied many times.
constexpr int repeatedNames = 10;
// The sizes of the models, and the one whose cost per MiB the others' are set beside: the
// smallest at which the costs that each import pays once have faded.
constexpr std::array<int, 3> scales{1, 100, 1000};
constexpr int referenceScale = 100;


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

    // `namesRepeatAfter` 0 gives each module a definition name of its own.
    const Project& of(int scale, int namesRepeatAfter) {
        const std::pair key(scale, namesRepeatAfter);
        auto found = projects_.find(key);
        if (found == projects_.end()) {
            const fs::path folder = root_ / ("x" + std::to_string(scale) + "-r" + std::to_string(namesRepeatAfter));
            const std::optional<std::uintmax_t> size =
                writeModelProject(folder, scale, sampleProjectFolder(), namesRepeatAfter);
            if (!size) {
                throw std::runtime_error("cannot make the model project " + folder.string());
            }
            found = projects_.emplace(key, Project{folder, static_cast<double>(*size) / mebibyte}).first;
        }
        return found->second;
    }

private:
    fs::path root_;
    std::map<std::pair<int, int>, Project> projects_;
};

using Clock = std::chrono::steady_clock;

struct Measured {
    double seconds = 0;
    // The processor time of the process meanwhile: on a shared machine the wall time of either
    // side also holds the time it waited for a processor.
    double cpuSeconds = 0;
    std::size_t peak = 0;
};

double cpuSecondsSince(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// What one import kept, measured after it as it is released: the definitions, and the rest of the
// run's model; and what the import's document of the file holds while it lives.
struct Kept {
    std::size_t definitions = 0;
    std::size_t tree = 0;
    std::size_t document = 0;
};

std::size_t documentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    auto parser = std::make_unique<XmlParser>();
    if (!parser->parse(text, file.string()).root) {
        throw std::runtime_error("cannot parse " + file.string());
    }
    return releasedAllocationOf([&parser] { parser.reset(); });
}

// The import as a run of the plug-in does it: read, parse and walk; with `withTree`, as a
// visualisation run does it, the factory's import that builds the module tree after the walk.
// Making the run and ending it are not timed; the document that the run keeps counts while the
// import holds it. The run's log goes to the project's log file, where a user's goes.
Measured importOnce(const fs::path& folder, bool withTree, Kept* kept = nullptr) {
    auto fundel = std::make_unique<FundelRun>();
    FDsetProjectFolder(folder);
    auto run = std::make_unique<PlugInRun>();
    errHandler().setLineSink(std::make_shared<LogOnlySink>());
    std::optional<std::string> failure;
    std::function<void()> work = [&failure] { failure = importModelXml(); };
    if (withTree) {
        // As lumeno-dump sets its run up: no progress shown, no window placement kept.
        setModeFlag(MODE_IMPORT_XML | MODE_VISUALIZE);
        run->factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        run->factory->keepWindowStates = false;
        work = [&failure, &run] {
            if (run->factory->import("modul.xml") != 0 || requestedQuitCode() || !runModel().root) {
                failure = "the module tree was not built";
            }
        };
    }
    Measured measured;
    const std::clock_t cpuStart = std::clock();
    const Clock::time_point start = Clock::now();
    measured.peak = peakAllocationOf(work);
    measured.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    measured.cpuSeconds = cpuSecondsSince(cpuStart);
    if (failure) {
        throw std::runtime_error(*failure);
    }
    if (kept) {
        kept->tree = releasedAllocationOf([] { releaseRunModel(); });
        kept->definitions = releasedAllocationOf([] { modelRoots().definitionList.reset(); });
        kept->document = documentOf(folder / "modul.xml");
    }
    run.reset();
    fundel.reset();
    return measured;
}

// The document goes with the parser, outside the time, as the import's goes with its run.
Measured bareParseOnce(const fs::path& folder) {
    std::shared_ptr<void> document;
    Measured measured;
    const std::clock_t cpuStart = std::clock();
    const Clock::time_point start = Clock::now();
    measured.peak = peakAllocationOf([&] { document = bareDomParse(folder / "modul.xml"); });
    measured.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    measured.cpuSeconds = cpuSecondsSince(cpuStart);
    return measured;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What each case found, by import (with the tree or not), model (names repeating or not) and
// scale, for the summary.
struct Summary {
    struct Found {
        double perMiB = 0;
        double vsBare = 0;
        double cpuVsBare = 0;
        double peakVsBare = 0;
    };
    std::map<std::pair<bool, int>, std::map<int, Found>> found;
};

// Each case first runs both once unmeasured: what the libraries make on first use and keep is no
// case's. Then each iteration times a pair, the bare parse first on even iterations and the import
// first on odd ones; the iteration's time is the import's.
void measureImportVsBare(benchmark::State& state, Projects& projects, Summary& summary, bool withTree) {
    const int scale = static_cast<int>(state.range(0));
    const int namesRepeatAfter = static_cast<int>(state.range(1));
    const Projects::Project& project = projects.of(scale, namesRepeatAfter);
    bareParseOnce(project.folder);
    importOnce(project.folder, withTree);
    std::vector<double> importSeconds;
    std::vector<double> bareSeconds;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    std::size_t importPeak = 0;
    std::size_t barePeak = 0;
    for (auto _ : state) {
        Measured import;
        Measured bare;
        if (importSeconds.size() % 2 == 0) {
            bare = bareParseOnce(project.folder);
            import = importOnce(project.folder, withTree);
        } else {
            import = importOnce(project.folder, withTree);
            bare = bareParseOnce(project.folder);
        }
        state.SetIterationTime(import.seconds);
        importSeconds.push_back(import.seconds);
        bareSeconds.push_back(bare.seconds);
        ratios.push_back(import.seconds / bare.seconds);
        cpuRatios.push_back(import.cpuSeconds / bare.cpuSeconds);
        importPeak = std::max(importPeak, import.peak);
        barePeak = std::max(barePeak, bare.peak);
    }
    Kept kept;
    importOnce(project.folder, withTree, &kept);
    const double importMs = median(importSeconds) * 1000;
    const double bareMs = median(bareSeconds) * 1000;
    state.counters["file_MiB"] = project.fileMiB;
    state.counters["bare_ms"] = bareMs;
    state.counters["import_vs_bare"] = median(ratios);
    state.counters["import_cpu_vs_bare"] = median(cpuRatios);
    state.counters["import_ms_per_MiB"] = importMs / project.fileMiB;
    state.counters["bare_ms_per_MiB"] = bareMs / project.fileMiB;
    state.counters["peak_MiB"] = static_cast<double>(importPeak) / mebibyte;
    state.counters["peak_vs_bare"] = static_cast<double>(importPeak) / static_cast<double>(barePeak);
    state.counters["definitions_MiB"] = static_cast<double>(kept.definitions) / mebibyte;
    state.counters["tree_MiB"] = static_cast<double>(kept.tree) / mebibyte;
    state.counters["document_MiB"] = static_cast<double>(kept.document) / mebibyte;
    state.counters["buffers_vs_bare"] =
        static_cast<double>(importPeak - std::min(importPeak, kept.definitions)) / static_cast<double>(barePeak);
    Summary::Found& found = summary.found[{withTree, namesRepeatAfter}][scale];
    found.perMiB = importMs / project.fileMiB;
    found.vsBare = median(ratios);
    found.cpuVsBare = median(cpuRatios);
    found.peakVsBare = static_cast<double>(importPeak) / static_cast<double>(barePeak);
}

void BM_ImportVsBare(benchmark::State& state, Projects& projects, Summary& summary) {
    measureImportVsBare(state, projects, summary, false);
}

void BM_TreeImportVsBare(benchmark::State& state, Projects& projects, Summary& summary) {
    measureImportVsBare(state, projects, summary, true);
}

void printSummary(const Summary& summary) {
    for (const auto& [kind, byScale] : summary.found) {
        const auto& [withTree, namesRepeatAfter] = kind;
        if (byScale.empty()) {
            continue;
        }
        std::printf("%s, %s names:\n", withTree ? "import with the module tree" : "import",
                    namesRepeatAfter ? "repeated" : "unique");
        const auto reference = byScale.find(referenceScale);
        for (const auto& [scale, found] : byScale) {
            std::printf("  scale %5d: %.2f x bare (processor time %.2f x), peak %.2f x bare, %8.1f ms per MiB", scale,
                        found.vsBare, found.cpuVsBare, found.peakVsBare, found.perMiB);
            if (reference != byScale.end()) {
                std::printf(", %.2f x that of scale %d", found.perMiB / reference->second.perMiB, referenceScale);
            }
            std::printf("\n");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Projects projects;
    Summary summary;
    for (const auto& [name, measure] :
         {std::pair("BM_ImportVsBare", &BM_ImportVsBare), std::pair("BM_TreeImportVsBare", &BM_TreeImportVsBare)}) {
        benchmark::RegisterBenchmark(name, measure, std::ref(projects), std::ref(summary))
            ->ArgNames({"scale", "repeat"})
            ->ArgsProduct({{scales.begin(), scales.end()}, {0, repeatedNames}})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    printSummary(summary);
    benchmark::Shutdown();
    return 0;
}
