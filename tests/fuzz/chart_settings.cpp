// "vmnumsettings" of the project folder: the channel settings of the charts from the last run.

#include "FuzzTarget.h"

#include "lumeno/charts/VisMNum.h"

namespace {

// A chart of no module: its entry's key is "_0".
void makeChart(VisMNum& chart) {
    chart.setElements({"speed", "level"}, {nullptr, nullptr});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzRun run;
    const std::filesystem::path folder = fuzz::projectFolder();
    fuzz::writeFile(folder / VisMNum::settingsFileName, fuzz::bytesOf(data, size));

    VisMNum chart;
    makeChart(chart);
    chart.loadSettings(folder);
    for (std::size_t i = 0; i < chart.getElementCount(); ++i) {
        const ChartChannelSettings& c = chart.channels[i];
        fuzz::check(c.loaded == 0 || c.loaded == 1, "the loaded mark is neither set nor clear");
        fuzz::check(c.show == 0 || c.show == 1, "the show flag was taken as a number");
        fuzz::check(c.autoZoom == 0 || c.autoZoom == 1, "the AutoZoom flag was taken as a number");
        if (c.loaded == 0) {
            fuzz::check(c.fillColor == chart.bkColor && c.curveColor == chart.colorTable[i],
                        "a channel without settings did not take the chart's colours");
        }
    }
    // What was taken is what is saved, and saved it reads back the same.
    if (!chart.saveSettings(folder)) {
        return 0;
    }
    VisMNum again;
    makeChart(again);
    again.loadSettings(folder);
    fuzz::check(again.settingsEntry() == chart.settingsEntry(), "the saved entry does not read back the same");
    return 0;
}
