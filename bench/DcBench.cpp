// Drawing a surface-like scene into the back buffer of a 1280 x 1024 view: 300 objects of the
// kinds surfaces hold (framed value fields with texts, bars, lamps, lines, pointers, arrows,
// pictures), in the y-up mapping of a scrolled view, measured against its floor: one plain fill of
// the whole picture, the least any redraw of the view costs. The two are timed in turns in the same
// run, so that the load of the machine weighs on both alike, and the scene is reported as a ratio
// to the fill.

#include "SurfaceScene.h"

#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace platform;
using namespace surfacescene;

namespace {

void BM_PlainFill(benchmark::State& state) {
    Bitmap buffer = Bitmap::create(viewWidth, viewHeight).bitmap;
    Dc dc(buffer);
    mapAsView(dc);
    for (auto _ : state) {
        fillView(dc);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond);

// The time reported is the scene's; each iteration also fills the view once on its own, and the
// counters give the medians of both and the scene's ratio to the fill.
void BM_SurfaceScene(benchmark::State& state) {
    const std::vector<SceneObject> scene = makeScene();
    Bitmap icon = makeIcon();
    Dc picture(icon);
    Bitmap buffer = Bitmap::create(viewWidth, viewHeight).bitmap;
    Dc dc(buffer);
    mapAsView(dc);
    std::vector<double> fills;
    std::vector<double> scenes;
    for (auto _ : state) {
        fills.push_back(secondsOf([&] { fillView(dc); }));
        benchmark::DoNotOptimize(buffer.data());
        scenes.push_back(secondsOf([&] { drawScene(dc, scene, picture); }));
        benchmark::DoNotOptimize(buffer.data());
        state.SetIterationTime(scenes.back());
    }
    state.SetItemsProcessed(state.iterations() * objectCount);
    const double fill = median(fills);
    const double sceneTime = median(scenes);
    state.counters["fill_ms"] = fill * 1e3;
    state.counters["scene_ms"] = sceneTime * 1e3;
    state.counters["ratio_to_fill"] = sceneTime / fill;
}
BENCHMARK(BM_SurfaceScene)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
