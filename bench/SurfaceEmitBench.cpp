// The design compilation's share of the surfaces: a controller surface of lines, rectangles, texts
// and placed pictures written as records and C lines, for chains of 1000 and 10000 objects. The
// pictures are few and placed often, as models use them, so most placements find their picture
// written already.

#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/shapes/VisLine.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/shapes/VisSize.h"
#include "lumeno/shapes/VisText.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int pictureCount = 8;

std::unique_ptr<VisObj> makeChain(int count) {
    std::unique_ptr<VisObj> head;
    for (int i = count; i-- > 0;) {
        std::unique_ptr<VisObj> object;
        switch (i % 4) {
        case 0:
            object = std::make_unique<VisLine>();
            break;
        case 1:
            object = std::make_unique<VisRect>(i, -i, 20, 10, 1, 1, "BLACK");
            break;
        case 2:
            object = std::make_unique<VisText>(i, -i, "Text " + std::to_string(i % 50), 12, "BLACK");
            break;
        default: {
            auto placed = std::make_unique<VisSize>();
            placed->id = "P" + std::to_string(i % pictureCount);
            placed->bindPicture();
            object = std::move(placed);
            break;
        }
        }
        object->setNext(std::move(head));
        head = std::move(object);
    }
    return head;
}

void EmitControllerSurface(benchmark::State& state) {
    FundelRun fundel;
    PlugInRun run;
    for (int p = 0; p < pictureCount; ++p) {
        auto picture = std::make_unique<VisPict>("P" + std::to_string(p), platform::Point{0, 0}, 0);
        picture->appendObject(std::make_unique<VisRect>(0, -20, 40, 20, 1, 1, "YELLOW"));
        picture->appendObject(std::make_unique<VisLine>());
        runModel().pictures->append(std::move(picture));
    }
    // Two controller languages, as the sample has: every text goes into both tables.
    languageSettings()->setCtrLanguages("GR,UK");
    const std::unique_ptr<VisObj> chain = makeChain(static_cast<int>(state.range(0)));
    chain->markUsed();
    CodeWriter::Format format;
    format.documentation = true;
    // Ten thousand records pass the 16-bit block indices.
    format.longLinks = true;
    for (auto _ : state) {
        state.PauseTiming();
        CodeWriter writer(format);
        writer.setModulPath("Root");
        runModel().pictures->head()->resetBinDataOffset();
        chain->resetBinDataOffset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(emitObjects(writer, *chain));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(EmitControllerSurface)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
