// A surface window made as the program makes it (its view maker over the main frame's child
// windows) gives the trend charts on it their zoom buttons, scroll bars, info button and channel
// buttons, and the channels the zoom they were saved with.

#include "common/app/frame/CChildFrame.h"
#include "common/app/start/HostObjects.h"

#include "interfaces/PlugInServices.h"
#include "lumeno/charts/ChartLegend.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/views/CCustomView.h"
#include "lumeno/views/ViewCommands.h"
#include "platform/ui/MdiClient.h"
#include "support/PlugInRunTest.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/ViewedImport.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace {

class QuietChildFrameHost : public ChildFrameHost {
public:
    std::u16string rootInfo() override { return {}; }
    void childMouseActivated(bool) override {}
    void childActivated() override {}
};

VisMNum* trendChartOf(Modul& modul, const std::string& surfaceName) {
    Surface* surface = modul.findSurface(Surface::SURFACE_VIS, surfaceName);
    for (VisObj* object = surface ? surface->getFirstVisObj() : nullptr; object; object = object->getNext()) {
        if (auto* chart = dynamic_cast<VisMNum*>(object); chart && chart->getDefinitionName() == "VMNHisto1") {
            return chart;
        }
    }
    return nullptr;
}

TEST(ChartViewWiring, TheProgramsSurfaceWindowMakesTheChartsControlsAndChannelButtons) {
    const TempFolder project;
    copySampleProject(project.path());
    const WxSession wx;
    if (!wx.ok()) {
        GTEST_SKIP() << "no display";
    }
    const TestProjectFolder folder(project.path());
    {
        PlugInRun run;
        importForViewing(run);
        ASSERT_NE(runModel().root, nullptr);
        Modul& root = *runModel().root;
        VisMNum* chart = trendChartOf(root, "113");
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->getElementCount(), 2U);
        Element* level = chart->getElement(0);
        ASSERT_NE(level, nullptr);

        // The zooms a former run left with its first channel; the chart reads them as its window opens.
        chart->channels[0].yZoomIndex = 3;
        chart->channels[0].timeZoomLevel = 8;
        ASSERT_TRUE(chart->saveSettings(project.path()));
        chart->channels = {};
        PlugInSystem& system = *plugInSystem();
        system.setZoomLevel(5);
        level->setYZoomIndex(0);

        auto* frame = new wxFrame(nullptr, wxID_ANY, "common", wxPoint(0, 0), wxSize(900, 700));
        auto* client = new platform::MdiClient(frame);
        frame->Show();
        QuietChildFrameHost host;
        // What the program's view maker does for the main frame.
        run.views.creator = std::make_unique<HostViewCreator>([&](const std::u16string& title) -> CCustomView* {
            return &CChildFrame::create(*client, title, host)->view();
        });

        auto* view = dynamic_cast<CCustomView*>(openModulWindow(&root, "113"));
        ASSERT_NE(view, nullptr);
        ViewState& state = view->viewState();
        EXPECT_NE(state.chartControls, nullptr);
        EXPECT_NE(state.channelButtons, nullptr);
        view->drawBuffer({800, 600});

        // MD=600: time and value controls beside the info button, each a window of the view's.
        const ChartControlLink* controls[] = {
            &chart->controls.horizontalBar, &chart->controls.verticalBar, &chart->controls.timeZoomIn,
            &chart->controls.timeZoomOut,   &chart->controls.yZoomIn,     &chart->controls.yZoomOut,
            &chart->controls.info,
        };
        for (const ChartControlLink* control : controls) {
            EXPECT_NE(control->window(), nullptr);
        }
        EXPECT_EQ(chart->controls.timeZoomIn.windowMissing, 0);
        EXPECT_EQ(chart->controls.horizontalBar.windowMissing, 0);
        for (std::size_t i = 0; i < chart->getElementCount(); ++i) {
            const cGrButton& button = chart->legend().buttons[i];
            EXPECT_NE(button.window(), nullptr) << i;
            EXPECT_EQ(button.owner, chart) << i;
            EXPECT_EQ(button.text, chart->getElement(i)->getDesc()) << i;
        }
        EXPECT_TRUE(chart->hasChannelButtons);
        EXPECT_EQ(system.getZoomLevel(), 8);
        EXPECT_EQ(level->getYZoomIndex(), 3);

        // The time bar places the playback cursor where the main program asks for it: a page right of
        // a page of 250 moves 100 of the 750 the thumb can move.
        const ScrollBarState bar{0, 1000, 250, 0, 0};
        chart->controls.horizontalBar.horizontalScroll(bar, static_cast<int16_t>(ScrollCode::PageDown),
                                                       [](const ScrollBarState&) {});
        EXPECT_EQ(piGetMultinumCursorid(), chart->controls.horizontalBar.number());
        EXPECT_DOUBLE_EQ(piGetMultinumCursorpos(), 0.133);

        // The window's end takes the controls' windows with it; the chart keeps their links.
        delete frame;
        EXPECT_EQ(chart->controls.info.window(), nullptr);
        EXPECT_EQ(chart->controls.info.windowMissing, 1);
        EXPECT_EQ(chart->legend().buttons[0].window(), nullptr);
    }
}

} // namespace
