// The HTML documentation of a project (the import as the full HTML export does it, then every page,
// table and picture) beside its design compilation (the import as the controller export does it,
// then the target files), on generated models of 1, 100 and 1000 times the sample project's bulk.
// The two run in turns on the same model; each case reports the medians of both and of the
// documentation's time over the compilation's (doc_vs_compile; the goal is at most 3 for the 1000
// times model). The 1000 times model outgrows the root's parameter image, whose offsets are 16
// bits, so its compilation reports that as its error; 250 times is the largest grown model that
// still compiles.

#include "bench/GrownProjects.h"
#include "bench/LogOnlySink.h"
#include "fundel/Fundel.h"
#include "lumeno/api/CompileRun.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/docexport/DocExport.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "tools/modelgen/ModelGen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// One run of the import and then the documentation or the target files; making the run and ending
// it are not timed.
double runOnce(const fs::path& project, bool documentation) {
    FundelRun fundel;
    FDsetProjectFolder(project);
    auto run = std::make_unique<PlugInRun>();
    errHandler().setLineSink(std::make_shared<LogOnlySink>());
    setModeFlag(MODE_IMPORT_XML | (documentation ? MODE_EXPORT_HTML : MODE_EXPORT_CTR));
    run->factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
    run->factory->keepWindowStates = false;
    const fs::path out = project.parent_path() / "out";
    if (!documentation) {
        fs::create_directories(out);
        FDsetOutputFolder(out);
        // The whole compilation, as the program's controller export runs it.
        equipCompileRun(*run->factory);
    }
    const Clock::time_point start = Clock::now();
    const int result = run->factory->import("modul.xml");
    const bool written = !documentation || runHtmlDocumentation() == 0;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (result != 0 || !written || requestedQuitCode() || !runModel().root) {
        throw std::runtime_error(documentation ? "the documentation failed" : "the compilation failed");
    }
    run.reset();
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_DocVsCompile(benchmark::State& state, GrownProjects& projects) {
    const fs::path& project = projects.of(static_cast<int>(state.range(0)));
    std::vector<double> compiles;
    std::vector<double> docs;
    std::vector<double> ratios;
    for (auto _ : state) {
        double compile = 0;
        double doc = 0;
        try {
            compile = runOnce(project, false);
            doc = runOnce(project, true);
        } catch (const std::runtime_error& failure) {
            // A model that a run refuses has no time to compare; the other scales still report
            // theirs rather than the whole run ending here.
            state.SkipWithError(failure.what());
            return;
        }
        compiles.push_back(compile);
        docs.push_back(doc);
        ratios.push_back(doc / compile);
        state.SetIterationTime(doc);
    }
    state.counters["compile_ms"] = median(compiles) * 1000;
    state.counters["doc_ms"] = median(docs) * 1000;
    state.counters["doc_vs_compile"] = median(ratios);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    GrownProjects projects("vorlane-doc-bench");
    benchmark::RegisterBenchmark("BM_DocVsCompile", BM_DocVsCompile, std::ref(projects))
        ->ArgName("scale")
        ->Arg(1)
        ->Arg(100)
        ->Arg(250)
        ->Arg(1000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
