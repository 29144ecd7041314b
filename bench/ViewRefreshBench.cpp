// A view's refresh on the screen: a 1280 x 1024 window that shows its back buffer as the surface
// views do (the buffer's own pixels, only the parts the window is asked to show), on a real X
// server; run it on a display (xvfb-run). A refresh is the update's drawing into the buffer, the
// window asked to show what the drawing changed, its paint, and the wait until the display has
// carried it out. Three refreshes of the scene of 300 objects: one number field changes
// (field_ms), a trend chart of ten channels gains a point (chart_ms), and the whole surface is
// drawn again (full_ms). Each stands beside its floor, a plain fill of the whole buffer shown the
// same way (fill_ms): the four are timed in turns in the same run, so that the load of the machine
// weighs on all alike, and reported as medians and as ratios to the fill (*_vs_fill).

#include "SurfaceScene.h"

#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/ui/WxBitmap.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/window.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace platform;
using namespace surfacescene;

namespace {

constexpr int refreshes = 200;

// The window of the view: it shows the buffer and nothing else.
class BufferWindow : public wxWindow {
public:
    BufferWindow(wxWindow* parent, const Bitmap& buffer) : wxWindow(parent, wxID_ANY), buffer_(buffer) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            shown_.paint(dc, *this, buffer_);
        });
    }

    // Shows the box of the buffer (all of it without one) and waits until the display shows it.
    void show(const Rect& box) {
        const wxRect area(box.left, box.top, box.width(), box.height());
        Refresh(false, box.isEmpty() ? nullptr : &area);
        Update();
        waitForDisplay();
    }

private:
    const Bitmap& buffer_;
    BitmapOnScreen shown_;
};

// A sweeping trend chart of ten channels in the lower part of the view: each new point draws the
// ten lines from the last point and clears the columns ahead of it.
class TrendChart {
public:
    static constexpr Rect area{100, 600, 1000, 900};

    void addPoint(Dc& dc) {
        const int x = area.left + column_ % area.width();
        if (x == area.left) {
            last_.fill(-1);
        }
        dc.fillRect({x + 1, area.top, std::min(x + 4, static_cast<int>(area.right)), area.bottom},
                    Brush::solid(rgb(255, 255, 255)));
        for (int c = 0; c < channels; ++c) {
            const int y = area.top + area.height() / 2 +
                          static_cast<int>((area.height() / 2 - 5) * std::sin(0.02 * column_ + c * 0.6));
            dc.selectPen(Pen::solid(rgb(static_cast<std::uint8_t>(25 * c), 0, static_cast<std::uint8_t>(255 - 25 * c))));
            if (last_[c] >= 0) {
                dc.moveTo(x - 1, last_[c]);
                dc.lineTo(x, y);
            }
            last_[c] = y;
        }
        ++column_;
    }

private:
    static constexpr int channels = 10;
    std::array<int, channels> last_{};
    int column_ = 0;
};

double timed(BufferWindow& window, Dc& dc, const auto& draw) {
    return secondsOf([&] {
        draw();
        window.show(dc.takeChanged());
    });
}

void BM_ViewRefresh(benchmark::State& state) {
    Bitmap buffer = Bitmap::create(viewWidth, viewHeight).bitmap;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "ViewRefreshBench", wxPoint(0, 0));
    frame->SetClientSize(viewWidth, viewHeight);
    auto* window = new BufferWindow(frame, buffer);
    frame->Show();
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
    }

    const std::vector<SceneObject> scene = makeScene();
    Bitmap icon = makeIcon();
    Dc picture(icon);
    Dc dc(buffer);
    drawScene(dc, scene, picture);
    window->show(dc.takeChanged());
    // The field whose value changes, in the scene's y-up mapping.
    const auto field = std::find_if(scene.begin(), scene.end(), [](const SceneObject& o) { return o.kind == 0; });
    Font courier{"Courier New", -12, 0, 450};
    courier.fixedPitch = true;
    TrendChart chart;
    std::vector<double> fills;
    std::vector<double> fields;
    std::vector<double> charts;
    std::vector<double> fulls;
    int value = 0;
    for (auto _ : state) {
        fills.push_back(timed(*window, dc, [&] {
            const int saved = dc.saveDc();
            mapAsView(dc);
            fillView(dc);
            dc.restoreDc(saved);
        }));
        fulls.push_back(timed(*window, dc, [&] {
            const int saved = dc.saveDc();
            mapAsView(dc);
            drawScene(dc, scene, picture);
            dc.restoreDc(saved);
        }));
        fields.push_back(timed(*window, dc, [&] {
            const int saved = dc.saveDc();
            mapAsView(dc);
            const SceneObject& o = *field;
            dc.fillRect(Rect{o.x, o.y + 16, o.x + 100, o.y}, Brush::solid(rgb(255, 255, 255)));
            sunkenFrame(dc, o.x, o.y + 16, o.x + 100, o.y);
            dc.selectFont(courier);
            dc.setBkMode(BkMode::Transparent);
            dc.setTextColor(o.color);
            ++value;
            char text[32];
            std::snprintf(text, sizeof text, "%d.%d \xB0" "C", value / 10 % 1000, value % 10);
            dc.textOut(o.x + 2, o.y + 15, std::string_view(text));
            dc.restoreDc(saved);
        }));
        charts.push_back(timed(*window, dc, [&] { chart.addPoint(dc); }));
        state.SetIterationTime(fills.back() + fulls.back() + fields.back() + charts.back());
    }
    const double fill = median(fills);
    state.counters["fill_ms"] = fill * 1e3;
    state.counters["field_ms"] = median(fields) * 1e3;
    state.counters["chart_ms"] = median(charts) * 1e3;
    state.counters["full_ms"] = median(fulls) * 1e3;
    state.counters["field_vs_fill"] = median(fields) / fill;
    state.counters["chart_vs_fill"] = median(charts) / fill;
    state.counters["full_vs_fill"] = median(fulls) / fill;
    frame->Destroy();
    wxTheApp->Yield(true);
}
BENCHMARK(BM_ViewRefresh)->Iterations(refreshes)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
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
