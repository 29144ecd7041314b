// A view's refresh on the screen: the library's own surface view, in its own window inside a child
// of the client area, showing a generated surface of 1280 x 1024 with 300 objects and a trend chart
// of ten channels, on a real X server (run it on a display of at least 1600 x 1200, for example
// `xvfb-run -a -s '-screen 0 1600x1200x24' build/bin/ViewRefreshBench`, so that the whole view lies
// on the screen). A refresh is the work that asks for it, the update cycle of the run as the
// program runs it (the values taken as shown ones, then the views draw what changed and ask their
// windows to show it), the window's paint, and the wait until the display has carried it out.
// Three refreshes: one number field changes (field_ms), the trend chart gains a point (chart_ms),
// and the whole surface is drawn again (full_ms). Each stands beside its floor, a plain fill of the
// whole back buffer shown through the same window (fill_ms): the four are timed in turns in the
// same run, so that the load of the machine weighs on all alike, and reported as medians and as
// ratios to the fill (*_vs_fill).
//
// `ViewRefreshBench --write-project FOLDER` writes the generated project and ends, for a look at
// the surface ("Refresh" of the root module) with lumeno-view.

#include "SurfaceScene.h"

#include "fundel/Fundel.h"
#include "interfaces/PlugInServices.h"
#include "lumeno/api/ElementPath.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/run/PackedDateTime.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/views/CustomViewWindow.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/WxBitmap.h"
#include "support/IdleRecording.h"
#include "support/ViewedImport.h"
#include "tools/modelgen/ModelGen.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using surfacescene::median;
using surfacescene::objectCount;
using surfacescene::secondsOf;
using surfacescene::viewHeight;
using surfacescene::viewWidth;

namespace {

constexpr int refreshes = 200;
constexpr int channels = 10;
constexpr int32_t benchDate = 2026 << 16 | 12 << 8 | 14;
constexpr int32_t startMilliseconds = 36'000'000;
// The controller's records come ten times a second.
constexpr int32_t recordPeriod = 100;

std::optional<std::string> generatedModel() {
    std::ifstream in(sampleProjectFolder() / "modul.xml", std::ios::binary);
    const std::string sample{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return addRefreshSurface(sample, viewWidth, viewHeight, objectCount);
}

// A recording that grows by one record at each chart refresh, as the engine's does while the
// program records live values.
class GrowingRecording : public IdleEngineHandle {
public:
    int32_t records = 0;
    int32_t getLastRecord() override { return records - 1; }
    int32_t getRecordTime(int32_t index) override { return startMilliseconds + index * recordPeriod; }
    int32_t getRecordDate(int32_t) override { return benchDate; }
};

class GrowingChannel : public IdleReadChannel {
public:
    explicit GrowingChannel(GrowingRecording& recording) : recording_(recording) {}
    ctr_engine_handle* getHandle() override { return &recording_; }

private:
    GrowingRecording& recording_;
};

// The program's side: each view in a child window of the client area.
class BenchCreator : public CCreateView {
public:
    explicit BenchCreator(platform::MdiClient* client) : client_(client) {}
    CCustomView* createView(const char* title) override {
        platform::MdiChild* frame =
            client_->addChild(platform::windows1252ToUtf16(title), {0, 0, viewWidth, viewHeight});
        auto* window = new CustomViewWindow(frame);
        frame->Layout();
        return &window->view();
    }

private:
    platform::MdiClient* client_;
};

void settle() {
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

// Sizes the child window so that the view's client area is the surface's size; false, said on
// standard error, when the screen cannot show all of it.
bool fitView(CustomViewWindow& window) {
    platform::MdiChild* frame = window.frame();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const wxSize client = window.GetClientSize();
        if (client.x == viewWidth && client.y == viewHeight) {
            break;
        }
        platform::Rect placement = frame->placement();
        placement.right += viewWidth - client.x;
        placement.bottom += viewHeight - client.y;
        frame->setPlacement(placement);
        frame->Layout();
        settle();
    }
    const wxSize client = window.GetClientSize();
    const wxPoint corner = window.ClientToScreen(wxPoint(viewWidth, viewHeight));
    const wxSize screen = wxGetDisplaySize();
    if (client.x != viewWidth || client.y != viewHeight || corner.x > screen.x || corner.y > screen.y) {
        std::cerr << "ViewRefreshBench: the view shows " << client.x << " x " << client.y << " up to (" << corner.x
                  << ", " << corner.y << ") on a screen of " << screen.x << " x " << screen.y << "; it needs "
                  << viewWidth << " x " << viewHeight << " wholly on the screen (a larger screen)\n";
        return false;
    }
    return true;
}

// The generated project, imported as a visualisation run, with its surface open in a window.
class OpenSurface {
public:
    bool open() {
        const std::optional<std::filesystem::path> folder =
            platform::makePrivateFolder(std::filesystem::temp_directory_path(), "ViewRefreshBench-");
        const std::optional<std::string> model = generatedModel();
        if (!folder || !model || !writeProject(*folder, *model)) {
            std::cerr << "ViewRefreshBench: no project in the temporary folder\n";
            return false;
        }
        folder_ = *folder;
        FDsetProjectFolder(folder_);
        run_ = std::make_unique<PlugInRun>();
        importForViewing(*run_);
        root_ = runModel().root.get();
        system_ = plugInSystem();
        if (!root_ || !system_) {
            std::cerr << "ViewRefreshBench: the generated model has no module tree\n";
            return false;
        }
        const wxSize screen = wxGetDisplaySize();
        frame_ = new wxFrame(nullptr, wxID_ANY, "ViewRefreshBench", wxPoint(0, 0), screen);
        client_ = new platform::MdiClient(frame_);
        frame_->Show();
        run_->views.creator = std::make_unique<BenchCreator>(client_);
        view_ = dynamic_cast<CCustomView*>(root_->openView(0, 0, viewWidth, viewHeight, refreshSurfaceName));
        window_ = view_ ? dynamic_cast<CustomViewWindow*>(view_->window()) : nullptr;
        if (!window_) {
            std::cerr << "ViewRefreshBench: the surface's view did not open\n";
            return false;
        }
        settle();
        if (!fitView(*window_)) {
            return false;
        }
        field_ = findElementByPath("field0");
        for (int c = 0; c < channels; ++c) {
            trends_[static_cast<std::size_t>(c)] = findElementByPath(("trend" + std::to_string(c)).c_str());
        }
        if (!field_ || std::find(trends_.begin(), trends_.end(), nullptr) != trends_.end()) {
            std::cerr << "ViewRefreshBench: the surface's elements are missing\n";
            return false;
        }
        // Live values, recorded: the chart gains a point with each record.
        system_->lateInit(&channel_);
        system_->setHostPanelMode(PlugInSystem::liveMode);
        system_->setHostRecording(1);
        system_->setOnline(1);
        addRecord();
        cycle();
        view_->redraw();
        show();
        settle();
        return true;
    }

    ~OpenSurface() {
        if (system_) {
            system_->lateInit(nullptr);
        }
        if (window_) {
            // The view ends with its window, before the run.
            delete window_;
        }
        if (frame_) {
            delete frame_;
        }
        run_.reset();
        if (!folder_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(folder_, error);
        }
    }

    // The update cycle of the program: the values become shown ones, the views draw what changed.
    void cycle() { piUpdateVis(); }

    // Brings what the views asked for to the screen and waits until the display shows it.
    void show() {
        window_->Update();
        platform::waitForDisplay();
    }

    void changeField() {
        field_->setValue(std::fmod(field_->getValue() + 0.7, 100.0));
        cycle();
    }

    void addRecord() {
        const int32_t k = recording_.records++;
        for (int c = 0; c < channels; ++c) {
            trends_[static_cast<std::size_t>(c)]->setValue(50.0 + 40.0 * std::sin(0.05 * k + c * 0.6));
        }
        const int32_t milliseconds = startMilliseconds + k * recordPeriod;
        std::array<uint8_t, 8> stamp{};
        for (int i = 0; i < 4; ++i) {
            stamp[static_cast<std::size_t>(i)] = static_cast<uint8_t>(benchDate >> (8 * i));
            stamp[static_cast<std::size_t>(4 + i)] = static_cast<uint8_t>(milliseconds >> (8 * i));
        }
        system_->noteDataBlock(stamp);
    }

    void addChartPoint() {
        addRecord();
        cycle();
    }

    void redrawAll() { view_->redraw(); }

    // How many pixels of the view `work` changes: a refresh that draws nothing measures nothing.
    int changedPixels(const auto& work) {
        const platform::Bitmap before = view_->backBufferImage();
        work();
        show();
        const platform::Bitmap& after = view_->backBufferImage();
        int changed = 0;
        for (int y = 0; y < viewHeight; ++y) {
            for (int x = 0; x < viewWidth; ++x) {
                changed += before.pixel(x, y) != after.pixel(x, y);
            }
        }
        return changed;
    }

    // The floor: the whole buffer filled with one colour and the whole window shown.
    void fill() {
        platform::Dc& dc = *view_->backBuffer();
        const int saved = dc.saveDc();
        dc.setMapMode(platform::MapMode::Text);
        dc.setWindowOrg(0, 0);
        dc.fillRect({0, 0, viewWidth, viewHeight}, platform::Brush::solid(platform::rgb(212, 208, 200)));
        dc.restoreDc(saved);
        dc.takeChanged();
        window_->invalidate(nullptr);
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<PlugInRun> run_;
    Modul* root_ = nullptr;
    PlugInSystem* system_ = nullptr;
    wxFrame* frame_ = nullptr;
    platform::MdiClient* client_ = nullptr;
    CCustomView* view_ = nullptr;
    CustomViewWindow* window_ = nullptr;
    Element* field_ = nullptr;
    std::array<Element*, channels> trends_{};
    GrowingRecording recording_;
    GrowingChannel channel_{recording_};
};

void BM_ViewRefresh(benchmark::State& state) {
    OpenSurface surface;
    if (!surface.open()) {
        state.SkipWithError("no view of the surface on the screen");
        return;
    }
    const int fieldPixels = surface.changedPixels([&] { surface.changeField(); });
    const int chartPixels = surface.changedPixels([&] { surface.addChartPoint(); });
    if (fieldPixels == 0 || chartPixels == 0) {
        state.SkipWithError("a field's change or the chart's new point drew nothing");
        return;
    }
    const auto timed = [&](const auto& work) {
        return secondsOf([&] {
            work();
            surface.show();
        });
    };
    std::vector<double> fills;
    std::vector<double> fields;
    std::vector<double> charts;
    std::vector<double> fulls;
    for (auto _ : state) {
        fills.push_back(timed([&] { surface.fill(); }));
        fulls.push_back(timed([&] { surface.redrawAll(); }));
        fields.push_back(timed([&] { surface.changeField(); }));
        charts.push_back(timed([&] { surface.addChartPoint(); }));
        state.SetIterationTime(fills.back() + fulls.back() + fields.back() + charts.back());
    }
    const double fill = median(fills);
    state.counters["field_pixels"] = fieldPixels;
    state.counters["chart_pixels"] = chartPixels;
    state.counters["fill_ms"] = fill * 1e3;
    state.counters["field_ms"] = median(fields) * 1e3;
    state.counters["chart_ms"] = median(charts) * 1e3;
    state.counters["full_ms"] = median(fulls) * 1e3;
    state.counters["field_vs_fill"] = median(fields) / fill;
    state.counters["chart_vs_fill"] = median(charts) / fill;
    state.counters["full_vs_fill"] = median(fulls) / fill;
}
BENCHMARK(BM_ViewRefresh)->Iterations(refreshes)->UseManualTime()->Unit(benchmark::kMillisecond);

int writeProjectOnly(const std::filesystem::path& folder) {
    const std::optional<std::string> model = generatedModel();
    if (!model || !writeProject(folder, *model)) {
        std::cerr << "ViewRefreshBench: the project cannot be written to " << folder.string() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--write-project") {
        return writeProjectOnly(argv[2]);
    }
    const FundelRun fundel;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::cerr << "ViewRefreshBench: no display to open the view on (run it under xvfb-run)\n";
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
