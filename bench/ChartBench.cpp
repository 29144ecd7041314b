// The trend chart's share of a view's refresh: ten elements of 6020 recorded points each read back
// from the recording and drawn into a 1280 x 1024 picture, and one live point added to a full
// chart. The recording is a block in memory, as the read channel hands it over.

#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/run/PackedDateTime.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/charts/VisMNumDefs.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/ChartRecording.h"
#include "support/FakeHost.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Together these give 10 x 6020 = 60,200 recorded values behind the chart.
constexpr int channels = 10;
constexpr int points = 6020;
// The year sits above bit 16, the month in the second byte and the day in the lowest: 5 March
// 2024.
constexpr int32_t benchDate = 2024 << 16 | 3 << 8 | 5;

// A float element whose scale is 0 ... 100.
class BenchElement : public Element {
public:
    BenchElement(std::string name, int32_t id) : Element(std::move(name), 4, std::make_unique<Assign>(int16_t{1})) {
        setElementId(id);
    }
    int getElemType() const override { return 1; }
    int16_t getByteSize() const override { return 4; }
    int isSigned() const override { return 1; }
    void getCType(std::string& out) override { out = "float"; }
    // Maps the scale onto 0 ... 1, so 25 gives 0.25. Nothing is clamped: 150 would give 1.5.
    double normalize(double x) override { return x / 100.0; }
    bool fitsStep(int, int16_t) override { return true; }
};

using charttest::BlockChannel;
using charttest::putLittle;

// A run with a recording of `points` records, one every 100 ms, of ten sine curves, and a trend
// chart over the whole of it.
struct ChartRun {
    ChartRun() {
        // The ids run from 1, and the size listed with the host has to agree with getByteSize(), 4
        // bytes for a float.
        for (int c = 0; c < channels; ++c) {
            host.listElement(c + 1, 4);
            elements.push_back(std::make_unique<BenchElement>("e" + std::to_string(c), c + 1));
        }
        // A record is the date, the milliseconds of the day and then one float per element in the
        // order of the ids: 4 + 4 + 10 x 4 = 48 bytes.
        for (int k = 0; k < points; ++k) {
            // Starts at 10:00:00; the last record, k = 6019, falls at 36,601,900 ms, which is
            // 10:10:01.9.
            const int32_t milliseconds = 36'000'000 + k * 100;
            putLittle(channel.block.bytes, &benchDate, 4);
            putLittle(channel.block.bytes, &milliseconds, 4);
            for (int c = 0; c < channels; ++c) {
                // Stays between 10 and 90, inside the element's scale, and c shifts the phase so
                // that the curves differ.
                const float value = 50.0F + 40.0F * static_cast<float>(std::sin(0.01 * k + c));
                putLittle(channel.block.bytes, &value, 4);
            }
        }
        channel.block.count = points;
        systemSettings().tGraLimit = 1000;
        runModel().system = std::make_unique<PlugInSystem>(u"System");
        system = runModel().system.get();
        system->lateInit(&channel);
        system->setRunMode(2);
        const int64_t start = packed2int64(36'000'000, benchDate);
        // One step of 100 ms past the last record, so the span of 602 s takes in all of them.
        const int64_t end = packed2int64(36'000'000 + points * 100, benchDate);
        system->setGraphStart(start);
        system->setGraphEnd(end);
        system->setViewStart(start, true);
        system->setViewWidth(end - start);
        system->setCursorTime(end);
        std::vector<std::string> names;
        std::vector<Element*> bound;
        // Names and pointers are gathered in the same order; the pointers are borrowed, as
        // `elements` keeps the ownership.
        for (const auto& element : elements) {
            names.push_back(element->getName());
            bound.push_back(element.get());
        }
        chart.setDefinition(findVisDef("VMNHisto1"));
        chart.setElements(names, bound);
        chart.sizeWidth = 1100;
        chart.sizeHeight = 850;
        chart.posX = 100;
        chart.posY = -950;
        chart.allocateBuffers();
    }

    // The cast is unchecked and rests on the definition the constructor picks by name; another
    // kind of definition there would make it undefined behaviour.
    VisMNumDefHisto& trend() { return *static_cast<VisMNumDefHisto*>(chart.chartDef()); }

    // The order of the members matters: the two runs exist before the constructor's body reaches
    // for the run model, and the chart, declared last, is destroyed before the elements and the
    // channel.
    FundelRun fundel;
    PlugInRun run;
    FakeHost host;
    BlockChannel channel;
    std::vector<std::unique_ptr<BenchElement>> elements;
    PlugInSystem* system = nullptr;
    VisMNum chart;
};

void RebuildAndDrawTrendChart(benchmark::State& state) {
    ChartRun chartRun;
    platform::BitmapResult image = platform::Bitmap::create(1280, 1024);
    platform::Dc dc(image.bitmap);
    dc.setMapMode(platform::MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    // Equal magnitudes give one pixel per unit, and the minus sign makes y grow upwards.
    dc.setViewportExt(100, -100);
    dc.setWindowOrg(-chartRun.chart.posX, chartRun.chart.posY);
    ViewState view;
    const DrawContext ctx{view, dc};
    for (auto _ : state) {
        // Set anew in each iteration, so that no pass depends on what the previous drawing left in
        // the flag.
        chartRun.chart.rebuild = 1;
        chartRun.trend().drawStatic(ctx, &chartRun.chart);
        chartRun.trend().drawChart(ctx, &chartRun.chart);
        benchmark::DoNotOptimize(chartRun.chart.pointCount);
    }
    state.counters["points"] = chartRun.chart.pointCount;
}
BENCHMARK(RebuildAndDrawTrendChart)->Unit(benchmark::kMillisecond);

void AddLivePoint(benchmark::State& state) {
    ChartRun chartRun;
    // Fills the chart before the timed loop, so only the appending is measured.
    chartRun.trend().rebuildPoints(&chartRun.chart);
    const int32_t full = chartRun.chart.pointCount;
    for (auto _ : state) {
        // Puts the count back so that each append starts from the same full chart, however many
        // iterations run.
        chartRun.chart.pointCount = full;
        chartRun.trend().appendNewPoint(&chartRun.chart);
        benchmark::DoNotOptimize(chartRun.chart.pointCount);
    }
}
BENCHMARK(AddLivePoint)->Unit(benchmark::kMicrosecond);

} // namespace
