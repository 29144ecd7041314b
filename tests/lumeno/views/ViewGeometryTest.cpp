/*
 * Checks how CCustomView sizes, scrolls, opens and ends, with fake windows in place of real ones.
 * The helper open() creates a view for a module's surface; the tests then call its handlers
 * directly and read the outcome from the fake window and the geometry record. That record lies in
 * the view itself for the diagram surfaces of a debug module, and otherwise in the module, where
 * its views share it. Surface heights are negative, while client sizes and scroll positions are
 * positive.
 */
#include "lumeno/views/CCustomView.h"

#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"
#include "support/FakeViewWindow.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Notes what a view's end asks of the first object of its surface.
class EndProbe : public VisObj {
public:
    explicit EndProbe(std::vector<std::string>* calls) : calls_(calls) {}
    void runExitActions(Modul* modul) override { calls_->push_back("exit " + (modul ? modul->getName() : "-")); }
    void resetState() override { calls_->push_back("reset"); }
    void stopChart() override { calls_->push_back("stop"); }
    platform::Rect getRect(const ViewState& /*view*/) override { return rect; }
    platform::Rect rect;

private:
    std::vector<std::string>* calls_;
};

// Within this namespace the name hides the global struct ViewGeometry, so a test writes
// ::ViewGeometry when it means the geometry record.
class ViewGeometry : public RunTest {
protected:
    // A surface of `modul` with that number, of type SURFACE_VIS.
    static Surface& addSurface(Modul& modul, const char16_t* number, int16_t type = Surface::SURFACE_VIS) {
        auto surface = std::make_unique<Surface>(type);
        surface->setAttr("Nr", number);
        return *modul.appendSurface(std::move(surface));
    }

    // A view of the module's surface, created in a fake window as the main program would.
    std::unique_ptr<CCustomView> open(Modul* modul, const std::string& number, FakeViewWindow& window,
                                      int16_t type = Surface::SURFACE_VIS) {
        // The steps keep a fixed order: hand-over, construction, window, OnCreate, then SetModul
        // with the same values again. The view gets the window by pointer, so a test declares the
        // window before the view and thus destroys it after.
        openViews().handOver = {modul, number, type};
        auto view = std::make_unique<CCustomView>();
        view->attachWindow(&window);
        view->OnCreate();
        view->SetModul(modul, number, type);
        return view;
    }

    Modul modul{"Plant", nullptr};
    Modul debug{"Plant_Debug", nullptr};
};

TEST_F(ViewGeometry, AWideSurfaceShowsTheHorizontalBarAndScrollsToHalfItsHiddenPart) {
    addSurface(modul, u"0");
    FakeViewWindow window;
    auto view = open(&modul, "0", window);
    view->setFensterbreite(600, "0", false);
    view->setFensterhoehe(-300, "0", false);

    // 600 against 400 hides 200 units of width, so the horizontal bar appears; the 300 of height
    // fit into 400 and need none.
    EXPECT_EQ(view->SizeUpdate(400, 400), 1);
    EXPECT_TRUE(window.horizontalShown);
    EXPECT_FALSE(window.verticalShown);
    EXPECT_EQ(modul.viewGeometry.clientWidth, 400);
    EXPECT_EQ(modul.viewGeometry.width, 600);

    window.invalidated.clear();
    // The position 50 goes to the module and to the bar, while the offset comes out as half of the
    // hidden 200, that is 100, and the move invalidates the window once.
    view->scrollHorizontal(50);
    EXPECT_EQ(modul.viewGeometry.horPos, 50);
    EXPECT_EQ(window.horizontalPos, 50);
    EXPECT_EQ(modul.viewGeometry.horOffset, (600 - 400) / 2);
    EXPECT_EQ(window.invalidated.size(), 1U);
    EXPECT_TRUE(view->sizePassDone());
}

TEST_F(ViewGeometry, ScrollingBeyondTheEndsStopsThereOrDoesNothingInBothStorages) {
    debug.isDebugView = 1;
    addSurface(modul, u"0");
    addSurface(debug, u"3");
    // own chooses the debug view, whose position lies in the view, over the plain one, whose
    // position lies in the module. stored is the start, request the wanted position, and barMoved
    // says whether the window's bar must be set.
    struct Case {
        bool own;
        bool horizontal;
        int16_t stored;
        int32_t request;
        int16_t expected;
        bool barMoved;
    };
    // Positions run from 0 to 100. A request of 130 from 40 stops at 100 and moves the bar; from
    // 100 the limited target equals the start, so nothing is done. -5 behaves the same way at 0,
    // and 70 is taken as it is.
    const Case cases[] = {
        {false, false, 0, -5, 0, false},  {false, false, 10, -5, 0, true},  {false, false, 100, 130, 100, false},
        {false, false, 40, 130, 100, true}, {false, true, 0, -5, 0, false},   {false, true, 10, -5, 0, true},
        {false, true, 100, 130, 100, false}, {false, true, 40, 130, 100, true}, {true, false, 0, -5, 0, false},
        {true, false, 10, -5, 0, true},   {true, false, 100, 130, 100, false}, {true, false, 40, 130, 100, true},
        {true, true, 0, -5, 0, false},    {true, true, 10, -5, 0, true},    {true, true, 100, 130, 100, false},
        {true, true, 40, 130, 100, true}, {false, true, 40, 70, 70, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "own " << c.own << " horizontal " << c.horizontal << " from " << c.stored
                                        << " to " << c.request);
        FakeViewWindow window;
        auto view = c.own ? open(&debug, "3", window) : open(&modul, "0", window);
        ASSERT_EQ(view->hasOwnGeometry(), c.own);
        ::ViewGeometry& g = *view->geometry();
        (c.horizontal ? g.horPos : g.vertPos) = c.stored;
        // -1 lies outside 0 to 100, so finding it afterwards shows that the bar was not touched.
        window.horizontalPos = window.verticalPos = -1;
        if (c.horizontal) {
            view->scrollHorizontal(c.request);
        } else {
            view->scrollVertikal(c.request);
        }
        EXPECT_EQ(c.horizontal ? g.horPos : g.vertPos, c.expected);
        EXPECT_EQ(c.horizontal ? window.horizontalPos : window.verticalPos, c.barMoved ? c.expected : -1);
    }
}

TEST_F(ViewGeometry, AWidthOf2000LeavesTheScrollBarsAlone) {
    addSurface(modul, u"0");
    FakeViewWindow window;
    auto view = open(&modul, "0", window);
    // This width switches the size handling off: SizeUpdate gives 0 and leaves even the client
    // size at 0, although 3000 of height would not fit into 100.
    view->setFensterbreite(CCustomView::unmanagedWidth, "0", false);
    view->setFensterhoehe(-3000, "0", false);
    window.scrollBarCalls = 0;
    EXPECT_EQ(view->SizeUpdate(100, 100), 0);
    EXPECT_EQ(window.scrollBarCalls, 0);
    EXPECT_EQ(modul.viewGeometry.clientWidth, 0);
    EXPECT_TRUE(view->sizePassDone());
}

TEST_F(ViewGeometry, AClientAsLargeAsTheSurfaceHasNoOffsetAndASizeDoesNotInvalidate) {
    addSurface(modul, u"0");
    FakeViewWindow window;
    auto view = open(&modul, "0", window);
    view->setFensterbreite(300, "0", false);
    view->setFensterhoehe(-200, "0", false);
    modul.viewGeometry.horPos = 50;
    modul.viewGeometry.horOffset = 77;
    window.invalidated.clear();
    view->OnSize(0, 300, 250);
    EXPECT_EQ(view->calcHorpos(), 0);
    EXPECT_EQ(view->calcVertpos(), 0);
    EXPECT_EQ(modul.viewGeometry.horOffset, 0);
    EXPECT_FALSE(window.horizontalShown);
    EXPECT_FALSE(window.verticalShown);
    EXPECT_TRUE(window.invalidated.empty());
    // The back buffer follows the client area all the same.
    EXPECT_EQ(view->backBufferImage().width(), 300);
    EXPECT_EQ(view->backBufferImage().height(), 250);
}

TEST_F(ViewGeometry, ANestedSizePassKeepsTheClientSizeItSaw) {
    addSurface(modul, u"0");
    FakeViewWindow window;
    auto view = open(&modul, "0", window);
    view->setFensterbreite(600, "0", false);
    view->setFensterhoehe(-300, "0", false);
    // Showing the horizontal bar takes 20 pixels of the height, as a window's would.
    window.onScrollBarChange = [&](ViewWindow::Bar bar, bool shown) {
        if (bar == ViewWindow::Bar::Horizontal && shown) {
            view->SizeUpdate(400, 180);
        }
    };
    // 600 over 400 shows the horizontal bar, and the callback then enters SizeUpdate(400, 180)
    // inside this call. The outer pass must keep the 180 and not write its own 200 back; the
    // vertical bar follows because 300 does not fit.
    view->SizeUpdate(400, 200);
    EXPECT_EQ(modul.viewGeometry.clientWidth, 400);
    EXPECT_EQ(modul.viewGeometry.clientHeight, 180);
    EXPECT_TRUE(window.verticalShown);
}

// Where a geometry lives decides what scrolls together. Views 1 and 2 of the debug module carry
// their own; its Energy_Plant view and both views of the plain module use their module's.
TEST_F(ViewGeometry, DiagramViewsOfADebugModuleScrollApartAndViewsOfAModuleTogether) {
    debug.isDebugView = 1;
    addSurface(debug, u"1");
    addSurface(debug, u"2");
    addSurface(debug, u"Energy_Plant");
    addSurface(modul, u"0");
    addSurface(modul, u"101");
    FakeViewWindow w1;
    FakeViewWindow w2;
    FakeViewWindow w3;
    FakeViewWindow w4;
    FakeViewWindow w5;
    auto first = open(&debug, "1", w1);
    auto second = open(&debug, "2", w2);
    auto energy = open(&debug, "Energy_Plant", w3);
    auto main = open(&modul, "0", w4);
    auto other = open(&modul, "101", w5);
    EXPECT_TRUE(first->hasOwnGeometry());
    EXPECT_FALSE(energy->hasOwnGeometry());
    EXPECT_FALSE(main->hasOwnGeometry());

    first->scrollVertikal(30);
    EXPECT_EQ(first->ownGeometry().vertPos, 30);
    EXPECT_EQ(second->ownGeometry().vertPos, 0);
    EXPECT_EQ(debug.viewGeometry.vertPos, 0);

    main->scrollVertikal(30);
    EXPECT_EQ(other->geometry(), main->geometry());
    EXPECT_EQ(other->geometry()->vertPos, 30);

    // A debug module's diagram keeps its extent in the view, its main surface in the module.
    first->setFensterbreite(500, "1", true);
    EXPECT_EQ(first->ownGeometry().width, 500);
    EXPECT_EQ(first->getFensterbreite("1", true), 500);
    energy->setFensterbreite(450, "Energy_Plant", true);
    EXPECT_EQ(debug.viewGeometry.width, 450);
    EXPECT_EQ(energy->currentWidth(), 450);
}

TEST_F(ViewGeometry, TheWheelScrollsATenthOfItsDeltaAndTheBarsByTwenty) {
    addSurface(modul, u"0");
    FakeViewWindow window;
    auto view = open(&modul, "0", window);
    struct Case {
        int32_t from;
        void (*act)(CCustomView&);
        int32_t expected;
    };
    // The wheel subtracts a tenth of the delta: -120 gives 50 + 12 = 62, and 95 + 12 = 107 stops
    // at 100. Line and page both step by 20, thumbPosition takes the given 12 as the position, and
    // code 8 changes nothing.
    const Case cases[] = {
        {50, [](CCustomView& v) { v.OnMouseWheel(-120); }, 62},
        {95, [](CCustomView& v) { v.OnMouseWheel(-120); }, 100},
        {50, [](CCustomView& v) { v.OnMouseWheel(120); }, 38},
        {50, [](CCustomView& v) { v.OnVScroll(CCustomView::lineUp, 0); }, 30},
        {50, [](CCustomView& v) { v.OnVScroll(CCustomView::pageDown, 0); }, 70},
        {50, [](CCustomView& v) { v.OnVScroll(CCustomView::thumbPosition, 12); }, 12},
        {50, [](CCustomView& v) { v.OnVScroll(8, 12); }, 50},
    };
    for (const Case& c : cases) {
        // The bar and the module's position start from the same value, so the result cannot depend
        // on which of the two a handler reads.
        window.verticalPos = c.from;
        modul.viewGeometry.vertPos = static_cast<int16_t>(c.from);
        c.act(*view);
        EXPECT_EQ(modul.viewGeometry.vertPos, c.expected) << "from " << c.from;
    }
    window.horizontalPos = 50;
    modul.viewGeometry.horPos = 50;
    view->OnHScroll(CCustomView::lineDown, 0);
    EXPECT_EQ(modul.viewGeometry.horPos, 70);
}

TEST_F(ViewGeometry, WithoutAModuleTheGeometryAnswersZero) {
    FakeViewWindow window;
    // A view without a module has no geometry to write to: the setter is ignored, queries give 0,
    // null or a fixed text, and the last two calls only have to return.
    auto view = open(nullptr, "0", window);
    view->setFensterbreite(300, "0", false);
    EXPECT_EQ(view->getFensterbreite("0", false), 0);
    EXPECT_EQ(view->SizeUpdate(100, 100), 0);
    EXPECT_EQ(view->calcHorpos(), 0);
    EXPECT_EQ(view->getSurfacePtr(), nullptr);
    EXPECT_STREQ(view->GetModulDesc(), "unknown module");
    view->scrollVertikal(50);
    view->drawBuffer({10, 10});
}

TEST_F(ViewGeometry, TheMainSurfaceRefusesToEndWhileItsFrameHasNoTitle) {
    addSurface(modul, u"0");
    addSurface(modul, u"1");
    addSurface(modul, u"0", Surface::SIGNAL);
    struct Case {
        const char* number;
        int16_t type;
        const char16_t* title;
        bool ends;
    };
    // Three conditions must meet for a refusal: number 0, type SURFACE_VIS and an empty title.
    // Each further row changes one of them, and the view then ends.
    const Case cases[] = {
        {"0", Surface::SURFACE_VIS, u"", false},
        {"0", Surface::SURFACE_VIS, u"Plant: 0", true},
        {"1", Surface::SURFACE_VIS, u"", true},
        {"0", Surface::SIGNAL, u"", true},
    };
    for (const Case& c : cases) {
        FakeViewWindow window;
        window.title = c.title;
        auto view = open(&modul, c.number, window, c.type);
        EXPECT_EQ(view->DestroyWindow(), c.ends) << c.number << " " << c.type;
        EXPECT_EQ(window.destroyed, c.ends ? 1 : 0);
    }
}

TEST_F(ViewGeometry, TheRootsTimerRaisesTheViewsOfTopmostSurfaces) {
    Modul root("Root", nullptr);
    addSurface(root, u"0");
    addSurface(modul, u"0").topmost = true;
    addSurface(modul, u"101");
    FakeViewWindow rootWindow;
    FakeViewWindow topWindow;
    FakeViewWindow plainWindow;
    auto rootView = open(&root, "0", rootWindow);
    auto top = open(&modul, "0", topWindow);
    auto plain = open(&modul, "101", plainWindow);
    // Opening Root's view starts one timer, with the values 1 and 200, and the topmost view starts
    // none. The tick in Root's view therefore has to reach the other open views; it raises the one
    // whose surface is marked topmost, not the view that got the tick.
    EXPECT_EQ(rootWindow.timers, (std::vector<std::pair<int32_t, int32_t>>{{1, 200}}));
    EXPECT_TRUE(topWindow.timers.empty());
    rootView->OnTimer(CCustomView::topmostTimer);
    EXPECT_EQ(topWindow.raised, 1);
    EXPECT_EQ(plainWindow.raised, 0);
    EXPECT_EQ(rootWindow.raised, 0);
}

TEST_F(ViewGeometry, AfterADragTheTitlesAreRenewedOnceTheButtonIsUp) {
    auto root = std::make_unique<Modul>("Root", nullptr);
    Modul* child = root->appendChild(std::make_unique<Modul>("Plant", root.get()));
    addSurface(*child, u"0");
    FakeViewWindow window;
    auto view = open(child, "0", window);
    // The titles are renewed through the modules' tables of open views, where opening puts a view.
    child->views["0"] = view.get();
    setModeFlag(MODE_VISUALIZE);
    view->OnMove2(10, 10);
    // While the button is down, beforeMessage keeps viewMoved set and invalidates nothing. The
    // first call after the release clears the flag and invalidates once; the third call finds it
    // cleared and does nothing more.
    window.leftDown = true;
    window.invalidated.clear();
    view->beforeMessage();
    EXPECT_TRUE(openViews().viewMoved);
    EXPECT_TRUE(window.invalidated.empty());
    window.leftDown = false;
    view->beforeMessage();
    EXPECT_FALSE(openViews().viewMoved);
    EXPECT_EQ(window.invalidated.size(), 1U);
    view->beforeMessage();
    EXPECT_EQ(window.invalidated.size(), 1U);
}

TEST_F(ViewGeometry, TheEndRecordsTheStateRunsTheExitActionsAndForgetsTheView) {
    std::vector<std::string> calls;
    Surface& surface = addSurface(modul, u"101");
    surface.appendVisObj(std::make_unique<EndProbe>(&calls));
    FakeViewWindow window;
    window.placement = {10, 20, 310, 220};
    auto view = open(&modul, "101", window);
    modul.views["101"] = view.get();
    std::vector<platform::Rect> recorded;
    openViews().recordWindowState = [&](SurfaceView& ended, const platform::Rect& placement, double zoom) {
        EXPECT_EQ(&ended, view.get());
        EXPECT_EQ(zoom, 100.0);
        recorded.push_back(placement);
    };
    ASSERT_EQ(openViews().views.front(), view.get());

    // The end comes in steps. OnDestroy records the placement and stops the chart, and after
    // OnClose2 the list of open views is empty. Once the view is deleted, the exit actions and the
    // reset have run, in that order, and the module's table has lost its entry.
    view->OnDestroy();
    EXPECT_EQ(recorded.size(), 1U);
    EXPECT_EQ(recorded[0].right, 310);
    EXPECT_EQ(calls, (std::vector<std::string>{"stop"}));
    view->OnClose2();
    EXPECT_TRUE(openViews().views.empty());
    view.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"stop", "exit Plant", "reset"}));
    EXPECT_TRUE(modul.views.empty());
}

TEST_F(ViewGeometry, TheAboutBoxGetsItsCloseButtonUnderItsObjects) {
    Modul box("AboutBox_", nullptr);
    std::vector<std::string> calls;
    Surface& surface = addSurface(box, u"0");
    auto first = std::make_unique<EndProbe>(&calls);
    first->rect = {10, -10, 210, -60};
    auto second = std::make_unique<EndProbe>(&calls);
    second->rect = {50, -40, 301, -120};
    surface.appendVisObj(std::move(first));
    surface.appendVisObj(std::move(second));
    FakeViewWindow window;
    auto view = open(&box, "0", window);
    ASSERT_EQ(window.buttons.size(), 2U);
    EXPECT_FALSE(window.buttons[0].enabled);
    EXPECT_TRUE(window.buttons[1].enabled);
    // Right 301, bottom -120 lowered by 30: x = 150 - 60, y = 150.
    EXPECT_EQ(window.buttons[1].rect.left, 90);
    // The button is 120 wide and 25 high: 90 to 210 lies evenly about 150, the half of 301 rounded
    // down, and 150 to 175 runs downwards in window coordinates.
    EXPECT_EQ(window.buttons[1].rect.top, 150);
    EXPECT_EQ(window.buttons[1].rect.right, 210);
    EXPECT_EQ(window.buttons[1].rect.bottom, 175);
    EXPECT_EQ(view->surfaceRect().bottom, -150);
    view->OnCommand(CCustomView::closeButtonCommand);
    EXPECT_EQ(window.closeRequests, 1);
    // The about box records no window state.
    int recorded = 0;
    openViews().recordWindowState = [&](SurfaceView&, const platform::Rect&, double) { ++recorded; };
    view->OnDestroy();
    EXPECT_EQ(recorded, 0);
}

// A diagram whose size a click changes, as a state-machine picture's does when a state opens.
class GrowingDiagram : public VisObj {
public:
    // Counts each call, which lets a test tell whether a click asked for the extent at all. The
    // height is negative like the surface's own.
    void getExtent(int16_t& cx, int16_t& cy) override {
        cx = width;
        cy = height;
        ++asked;
    }
    platform::Rect getRect(const ViewState&) override { return {0, 0, 10, -10}; }
    int16_t width = 300;
    int16_t height = -200;
    int asked = 0;
};

TEST_F(ViewGeometry, AClickInADiagramViewTakesTheDiagramsNewExtent) {
    debug.isDebugView = 1;
    auto* diagram = new GrowingDiagram;
    addSurface(debug, u"3").appendVisObj(std::unique_ptr<VisObj>(diagram));
    addSurface(debug, u"0").appendVisObj(std::make_unique<GrowingDiagram>());
    FakeViewWindow window;
    auto view = open(&debug, "3", window);
    view->setFensterbreite(300, "3", true);
    view->setFensterhoehe(-200, "3", true);
    view->SizeUpdate(400, 300);
    EXPECT_FALSE(window.horizontalShown);

    diagram->width = 800;
    diagram->height = -900;
    // The press asks the diagram once and stores 800 and -900 in the view's own geometry, both
    // beyond the client's 400 and 300.
    view->OnLButtonDown(0, {5, 5});
    EXPECT_EQ(diagram->asked, 1);
    EXPECT_EQ(view->ownGeometry().width, 800);
    EXPECT_EQ(view->ownGeometry().height, -900);
    // The bars follow the larger diagram at once.
    EXPECT_TRUE(window.horizontalShown);
    EXPECT_TRUE(window.verticalShown);
    view->OnLButtonUp(0, {5, 5});
    view->OnRButtonDown(0, {5, 5});
    EXPECT_EQ(diagram->asked, 2);

    // The main surface of a debug module keeps the module's extent: a click asks nothing.
    FakeViewWindow mainWindow;
    auto main = open(&debug, "0", mainWindow);
    // Surface 0 has a GrowingDiagram of its own that would report 300; the module's width has to
    // stay what it was before the press.
    const int16_t before = debug.viewGeometry.width;
    main->OnLButtonDown(0, {5, 5});
    EXPECT_EQ(debug.viewGeometry.width, before);
    EXPECT_EQ(diagram->asked, 2);
}

} // namespace
