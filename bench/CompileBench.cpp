// The design compilation of the controller export (what lumeno-dump --compile runs: the import as
// the export mode does it, then the target files written into an output folder) beside the same
// import without target files, on generated models of 1, 100 and 1000 times the sample project's
// bulk. The two run in turns on the same model, so that the load of the machine falls on both
// alike; each case reports the median of the compilation's time over the import's
// (compile_vs_import; the goal is at most 3 for the 1000 times model), both medians and the
// compilation's median per megabyte of model file (compile_ms_per_mb; the goal for the 1000 times
// model is within 25 % of the 100 times model's). The sample's pumps keep their parameters in the
// root's image, whose offsets are 16 bits: the 1000 times model outgrows it and reports that as
// its error, so 250 times, which still fits, shows how the time per megabyte holds as models grow.
// BM_BigMethodBody compiles the sample with one method body of 64 KB, 256 KB and 1 MB of element
// references: its compile_ms grows with the body's size, not with its square.
// BM_Growth compiles the sample grown in one shape (modelgen's growth shapes) at a small and a
// large size in turns, and beside them imports the same two models, the linear yardstick:
// growth_vs_input is how much faster than its input the compilation grew (the large time over the
// small one, divided by the large size over the small one; at most 1.5 is the goal), and
// import_growth_vs_input the same for the import. A sub-machine chain is measured where the
// compilation refuses it: the refusal is what must stay quick. Where the generated files
// themselves grow faster than the input (a deep tree writes every element under its full path),
// the files' bytes are the measure: growth_vs_output is how much faster than the bytes written
// the compilation grew (its time per output byte, large over small), beside
// write_growth_vs_output, the same for only writing those bytes again.

#include "bench/GrownProjects.h"
#include "bench/LogOnlySink.h"
#include "fundel/Fundel.h"
#include "lumeno/api/CompileRun.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "tools/modelgen/ModelGen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A run of the factory's import as the controller export does it; with `compile` the target files
// are written into `out`. Making the run and ending it are not timed.
double runOnce(const fs::path& project, bool compile, const fs::path& out, bool refusal = false) {
    FundelRun fundel;
    FDsetProjectFolder(project);
    auto run = std::make_unique<PlugInRun>();
    errHandler().setLineSink(std::make_shared<LogOnlySink>());
    setModeFlag(MODE_IMPORT_XML | MODE_EXPORT_CTR);
    run->factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
    run->factory->keepWindowStates = false;
    if (compile) {
        fs::create_directories(out);
        FDsetOutputFolder(out);
        // The whole compilation, as the program's controller export and lumeno-dump --compile run it.
        equipCompileRun(*run->factory);
    }
    const Clock::time_point start = Clock::now();
    const int result = run->factory->import("modul.xml");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool failed = result != 0 || requestedQuitCode() || !runModel().root;
    if (failed != (refusal && compile)) {
        throw std::runtime_error(refusal && compile ? "the compilation did not refuse the model"
                                 : compile          ? "the compilation failed"
                                                    : "the import failed");
    }
    run.reset();
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_CompileVsImport(benchmark::State& state, GrownProjects& projects) {
    const fs::path& project = projects.of(static_cast<int>(state.range(0)));
    const fs::path out = project.parent_path() / "out";
    std::vector<double> imports;
    std::vector<double> compiles;
    std::vector<double> ratios;
    for (auto _ : state) {
        double import = 0;
        double compile = 0;
        // A model that the compilation refuses (its images past the controller's limits) ends this
        // case, not the other scales'.
        try {
            import = runOnce(project, false, out);
            compile = runOnce(project, true, out);
        } catch (const std::runtime_error& failure) {
            state.SkipWithError(failure.what());
            break;
        }
        imports.push_back(import);
        compiles.push_back(compile);
        ratios.push_back(compile / import);
        state.SetIterationTime(compile);
    }
    if (compiles.empty()) {
        return;
    }
    state.counters["import_ms"] = median(imports) * 1000;
    state.counters["compile_ms"] = median(compiles) * 1000;
    state.counters["compile_vs_import"] = median(ratios);
    const double megabytes = static_cast<double>(fs::file_size(project / "modul.xml")) / (1024.0 * 1024.0);
    state.counters["compile_ms_per_mb"] = median(compiles) * 1000 / megabytes;
}

// The sample with the body of PumpDef's method Stop grown to `kilobytes` of lines that each read
// and write an element: the user-code pass translates two references a line, each looking for its
// definition's label before it.
fs::path projectWithBigMethod(int kilobytes) {
    std::string pattern = (fs::temp_directory_path() / "vorlane-compile-bench-method-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("no temporary folder");
    }
    std::ifstream in(sampleProjectFolder() / "modul.xml", std::ios::binary);
    std::string model{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t stop = model.find("NAME=\"Stop\"");
    const std::size_t body = stop == std::string::npos ? stop : model.find("<![CDATA[{", stop);
    if (body == std::string::npos) {
        throw std::runtime_error("the sample has no method Stop");
    }
    constexpr std::string_view line = "\r\n\tif ($Mode > 0) $Flush = 1;";
    std::string lines;
    while (lines.size() < static_cast<std::size_t>(kilobytes) * 1024) {
        lines += line;
    }
    model.insert(body + std::string_view("<![CDATA[{").size(), lines);
    const fs::path folder = fs::path(pattern) / "project";
    if (!writeProject(folder, model)) {
        throw std::runtime_error("the project could not be written");
    }
    return folder;
}

// The compilation of the sample with one big method body, against the import of the same model.
void BM_BigMethodBody(benchmark::State& state) {
    const fs::path project = projectWithBigMethod(static_cast<int>(state.range(0)));
    const fs::path out = project.parent_path() / "out";
    std::vector<double> compiles;
    std::vector<double> imports;
    for (auto _ : state) {
        try {
            imports.push_back(runOnce(project, false, out));
            compiles.push_back(runOnce(project, true, out));
        } catch (const std::runtime_error& failure) {
            state.SkipWithError(failure.what());
            break;
        }
        state.SetIterationTime(compiles.back());
    }
    std::error_code ec;
    fs::remove_all(project.parent_path(), ec);
    if (compiles.empty()) {
        return;
    }
    state.counters["import_ms"] = median(imports) * 1000;
    state.counters["compile_ms"] = median(compiles) * 1000;
}

fs::path grownProject(GrowthShape shape, long n) {
    std::string pattern = (fs::temp_directory_path() / "vorlane-compile-bench-growth-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("no temporary folder");
    }
    std::ifstream in(sampleProjectFolder() / "modul.xml", std::ios::binary);
    const std::string sample{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<std::string> model = generateGrownShape(sample, shape, n);
    const fs::path folder = fs::path(pattern) / "project";
    if (!model || !writeProject(folder, *model)) {
        throw std::runtime_error("the grown project could not be written");
    }
    return folder;
}

// The bytes of the files a compilation wrote into `out`, without its log.
std::vector<std::string> outputFiles(const fs::path& out) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
        if (entry.is_regular_file() && entry.path().filename() != "Common.log") {
            std::ifstream in(entry.path(), std::ios::binary);
            files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return files;
}

// How long writing `files` into files of a fresh folder beside `out` takes: what the output's size
// alone costs.
double writeOnce(const std::vector<std::string>& files, const fs::path& out) {
    const fs::path folder = out.parent_path() / "written";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::ofstream file(folder / std::to_string(i), std::ios::binary);
        file.write(files[i].data(), static_cast<std::streamsize>(files[i].size()));
        if (!file.flush()) {
            throw std::runtime_error("the output could not be written again");
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double byteCount(const std::vector<std::string>& files) {
    double bytes = 0;
    for (const std::string& file : files) {
        bytes += static_cast<double>(file.size());
    }
    return bytes;
}

void BM_Growth(benchmark::State& state, GrowthShape shape, long small, long large) {
    const fs::path projects[2] = {grownProject(shape, small), grownProject(shape, large)};
    const bool refusal = shape == GrowthShape::submachineChain;
    std::vector<double> compiles[2];
    std::vector<double> imports[2];
    std::vector<double> writes[2];
    double outputBytes[2] = {0, 0};
    for (auto _ : state) {
        try {
            for (int i = 0; i < 2; ++i) {
                const fs::path out = projects[i].parent_path() / "out";
                imports[i].push_back(runOnce(projects[i], false, out));
                compiles[i].push_back(runOnce(projects[i], true, out, refusal));
                if (!refusal) {
                    const std::vector<std::string> files = outputFiles(out);
                    outputBytes[i] = byteCount(files);
                    writes[i].push_back(writeOnce(files, out));
                }
            }
        } catch (const std::runtime_error& failure) {
            state.SkipWithError(failure.what());
            break;
        }
        state.SetIterationTime(compiles[1].back());
    }
    std::error_code ec;
    for (const fs::path& project : projects) {
        fs::remove_all(project.parent_path(), ec);
    }
    if (compiles[1].empty()) {
        return;
    }
    const double input = static_cast<double>(large) / static_cast<double>(small);
    state.counters["small_compile_ms"] = median(compiles[0]) * 1000;
    state.counters["large_compile_ms"] = median(compiles[1]) * 1000;
    state.counters["small_import_ms"] = median(imports[0]) * 1000;
    state.counters["large_import_ms"] = median(imports[1]) * 1000;
    state.counters["growth_vs_input"] = median(compiles[1]) / median(compiles[0]) / input;
    state.counters["import_growth_vs_input"] = median(imports[1]) / median(imports[0]) / input;
    if (!refusal) {
        const double output = outputBytes[1] / outputBytes[0];
        state.counters["small_output_bytes"] = outputBytes[0];
        state.counters["large_output_bytes"] = outputBytes[1];
        state.counters["output_growth_vs_input"] = output / input;
        state.counters["growth_vs_output"] = median(compiles[1]) / median(compiles[0]) / output;
        state.counters["write_growth_vs_output"] = median(writes[1]) / median(writes[0]) / output;
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    GrownProjects projects("vorlane-compile-bench");
    benchmark::RegisterBenchmark("BM_CompileVsImport", BM_CompileVsImport, std::ref(projects))
        ->ArgName("scale")
        ->Arg(1)
        ->Arg(100)
        ->Arg(250)
        ->Arg(1000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BigMethodBody", BM_BigMethodBody)
        ->ArgName("kilobytes")
        ->Arg(64)
        ->Arg(256)
        ->Arg(1024)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    struct Growth {
        const char* name;
        GrowthShape shape;
        long small;
        long large;
    };
    const Growth growths[] = {
        {"BM_Growth/instances:1000/20000", GrowthShape::instances, 1000, 20000},
        {"BM_Growth/user_code_bytes:1M/4M", GrowthShape::userCode, 1L << 20, 4L << 20},
        {"BM_Growth/sequence_steps:10000/100000", GrowthShape::sequenceSteps, 10000, 100000},
        {"BM_Growth/tree_depth:300/3000", GrowthShape::treeDepth, 300, 3000},
        {"BM_Growth/submachine_chain:200/400", GrowthShape::submachineChain, 200, 400},
        // User code that gives the translation's runs no place to cut for long stretches.
        {"BM_Growth/table_lines:24000/240000", GrowthShape::tableLines, 24000, 240000},
        {"BM_Growth/comment_bytes:1M/10M", GrowthShape::commentBlocks, 1L << 20, 10L << 20},
        {"BM_Growth/nested_ifs:300/3000", GrowthShape::nestedIfs, 300, 3000},
    };
    for (const Growth& g : growths) {
        benchmark::RegisterBenchmark(g.name, BM_Growth, g.shape, g.small, g.large)
            ->Iterations(3)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
