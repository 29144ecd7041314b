/*
 * Checks how a module opens, places, titles, updates and closes the windows of its surfaces.
 * openView, or a relative of it, asks openViews().create for a view; the fixture's maker builds a
 * TestSurfaceView, keeps it in made and returns a plain pointer that the module files under the
 * surface number. From then on the module talks to the view and its Frame, and the tests read
 * placements, titles, counters and the log of the NotingObjects. Mode flag and maker have to be
 * set before a view is opened. Debug views, signal surfaces and emulated displays build on the
 * same path.
 */
#include "interfaces/CLang.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/WindowStateList.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/VisObj.h"
#include "support/FakeViewWindow.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An object of the given rectangle that notes what the opening and the updates ask of it.
class NotingObject : public VisObj {
public:
    // The rectangle defaults to an empty one; tests that check window sizes pass their own. Its y
    // values run downwards as negative numbers, as in {0, 0, 100, -400}.
    NotingObject(std::string name, std::vector<std::string>& log, platform::Rect rect = {})
        : name_(std::move(name)), log_(log), rect_(rect) {}
    platform::Rect getRect(const ViewState&) override { return rect_; }
    int runEnterActions(Modul*) override {
        log_.push_back("enter " + name_);
        return 0;
    }
    void startChart() override { log_.push_back("start " + name_); }
    // The context is null when the view has no picture to draw into, and the log wording shows
    // which case occurred: "chart a" or "chart drawn a".
    void openChart(const DrawContext* ctx) override {
        log_.push_back(std::string(ctx ? "chart drawn " : "chart ") + name_);
    }
    // Draws over the whole picture, which the view's window must then show.
    void update(const DrawContext& ctx) override {
        log_.push_back("update " + name_);
        ctx.dc.fillRect(ctx.dc.clipBox(), platform::Brush::solid(platform::rgb(0, 0, 0)));
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    platform::Rect rect_;
};

// A condition that shows the objects after it while `holds` is true.
class TestCondition : public NotingObject {
public:
    // The flag is kept by reference, so a test can flip it after the object has gone into the
    // surface.
    TestCondition(std::vector<std::string>& log, const bool& holds) : NotingObject("condition", log), holds_(holds) {}
    ConditionRole refreshCondition(Modul*) override { return ConditionRole::opening; }
    bool conditionHolds() const override { return holds_; }
    // Overridden to log nothing, so the condition leaves no line of its own in the update log.
    void update(const DrawContext&) override {}

private:
    const bool& holds_;
};

// A view whose window's client area is its frame less a border of 8 x 30 pixels, or stays as it is
// when `stubborn`.
class TestSurfaceView : public SurfaceView {
public:
    // Without a picture there is no device context either, and backBuffer() returns null.
    TestSurfaceView(Modul* modul, std::string number, int16_t type, bool withPicture)
        : modul_(modul), number_(std::move(number)), type_(type) {
        if (withPicture) {
            picture_ = pixelart::whiteBitmap(8, 8);
            dc_ = std::make_unique<platform::Dc>(picture_);
        }
    }
    CCustomView* customView() override { return nullptr; }
    Modul* getModulPtr() const override { return modul_; }
    std::string getSurfaceLabel() const override { return number_; }
    int16_t getSurfaceType() const override { return type_; }
    ViewState& viewState() override { return state_; }
    const std::vector<VisObjOfSurface>& objectList() const override { return objects_; }
    VisObj* focusedObject() const override { return nullptr; }
    int16_t getFensterbreite(const std::string&, bool) const override { return width; }
    int16_t getFensterhoehe(const std::string&, bool) const override { return height; }
    // The last argument is remembered here as ownExtent; the height setter ignores it, so the
    // width call is the one tests can see it through.
    void setFensterbreite(int16_t value, const std::string&, bool moduleView) override {
        width = value;
        ownExtent = moduleView;
    }
    void setFensterhoehe(int16_t value, const std::string&, bool) override { height = value; }
    int16_t SizeUpdate(int16_t, int16_t) override { return 0; }
    void setButtonPos() override {}
    // Only counts the request and answers it. The view object stays alive in the fixture's made
    // list, so its counters can still be read afterwards.
    bool DestroyWindow() override {
        ++destroyRequests;
        return !refuseDestroy;
    }
    void redraw() override { ++redrawn; }
    platform::Dc* backBuffer() override { return dc_.get(); }
    ViewWindow* window() const override { return const_cast<Frame*>(&frame); }

    // The window is the test's to inspect; the view hands it out from its const getter.
    struct Frame : FakeViewWindow {
        // A placement of {0, 0, 308, 230} gives a client area of 300 x 200. When stubborn, the
        // call is still counted but the client area stays, so a caller that corrects the size
        // until it fits gets no nearer to its goal.
        void setFramePlacement(const platform::Rect& rect) override {
            FakeViewWindow::setFramePlacement(rect);
            ++placed;
            if (!stubborn) {
                client = {rect.right - rect.left - 8, rect.bottom - rect.top - 30};
            }
        }
        bool stubborn = false;
        int placed = 0;
    } frame;
    int16_t width = 0;
    int16_t height = 0;
    bool ownExtent = false;
    int redrawn = 0;
    int destroyRequests = 0;
    bool refuseDestroy = false;

private:
    Modul* modul_;
    std::string number_;
    int16_t type_;
    ViewState state_;
    std::vector<VisObjOfSurface> objects_;
    platform::Bitmap picture_;
    // Declared after picture_, so the context that draws into the picture is destroyed before it.
    std::unique_ptr<platform::Dc> dc_;
};

class ModuleWindowsTest : public RunTest {
protected:
    ModuleWindowsTest() {
        setModeFlag(MODE_VISUALIZE);
        // The module receives a plain pointer; made owns the views. The withPictures flag is read
        // at the moment of the call, so a test sets it before opening a view.
        openViews().create = [this](const char* title, Modul* modul, const std::string& number, int16_t type) {
            titles.emplace_back(title);
            made.push_back(std::make_unique<TestSurfaceView>(modul, number, type, withPictures));
            return made.back().get();
        };
    }
    Surface& addSurface(Modul& modul, int16_t type, const char* number) {
        auto surface = std::make_unique<Surface>(type);
        surface->setAttr("Nr", platform::windows1252ToUtf16(number));
        return *modul.appendSurface(std::move(surface));
    }
    // Pump's surface "0" with one object from (0, 0) to (100, -400).
    Surface& pumpSurface() {
        Surface& surface = addSurface(*pump, Surface::SURFACE_VIS, "0");
        surface.appendVisObj(std::make_unique<NotingObject>("a", log, platform::Rect{0, 0, 100, -400}));
        return surface;
    }
    TestSurfaceView& lastView() { return *made.back(); }

    // The root's display name is its information text.
    Modul root{"Root", u"", u"Anlage", nullptr, nullptr};
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", u"Pumpe", u"", &root, nullptr));
    std::vector<std::string> log;
    std::vector<std::string> titles;
    std::vector<std::unique_ptr<TestSurfaceView>> made;
    bool withPictures = false;
};

TEST_F(ModuleWindowsTest, AViewWithoutSavedSizeIsAsLargeAsItsSurface) {
    pumpSurface();
    // Width and height 0 stand for no saved size, so the extent comes from the object's rectangle:
    // 100 wide and 400 high. The frame is then 20 wider and 50 higher, 120 by 450.
    SurfaceView* view = pump->openView(0, 0, 0, 0, "0");
    ASSERT_EQ(view, &lastView());
    EXPECT_EQ(pump->views.at("0"), view);
    EXPECT_EQ(titles, std::vector<std::string>{"Pumpe: 0"});
    EXPECT_EQ(lastView().width, 100);
    EXPECT_EQ(lastView().height, -400);
    EXPECT_FALSE(lastView().ownExtent);
    EXPECT_EQ(lastView().frame.placement, (platform::Rect{0, 0, 120, 450}));
    // Opened again, the same view comes to the front.
    EXPECT_EQ(pump->openView(5, 5, 10, 10, "0"), view);
    EXPECT_EQ(made.size(), 1U);
    // Two in total, as the first opening raises the window too.
    EXPECT_EQ(lastView().frame.raised, 2);
}

TEST_F(ModuleWindowsTest, PlacesFromTheSavedStateAndTheSurfaceSettings) {
    struct Case {
        int32_t posX, posY, sizeX, sizeY;
        int32_t x, y, width, height;
        platform::Rect placed;
    };
    const int32_t unset = Surface::notSet;
    // The surface's own position replaces the saved one per axis: posX 50 turns 10..310 into
    // 50..350 and leaves y alone. Signs are dropped, so posY -70 gives the top 70. A surface size
    // means the client area, and the frame grows by the 8 x 30 border, 300 x 200 becoming 308 x
    // 230.
    const Case cases[] = {
        {unset, unset, unset, unset, 10, 20, 300, 200, {10, 20, 310, 220}},
        {50, unset, unset, unset, 10, 20, 300, 200, {50, 20, 350, 220}},
        {unset, -70, unset, unset, 10, 20, 300, 200, {10, 70, 310, 270}},
        {unset, unset, 300, -200, 0, 0, 0, 0, {0, 0, 308, 230}},
        {40, 60, 300, 200, 0, 0, 0, 0, {40, 60, 348, 290}},
        // The size the operator gave the window in the last run wins over the surface's own.
        {unset, unset, 300, -200, 10, 20, 511, 200, {10, 20, 521, 220}},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        setModeFlag(MODE_VISUALIZE);
        // The maker is set again after each CaseRun, together with the mode, before the case opens
        // its view.
        openViews().create = [this](const char*, Modul* modul, const std::string& number, int16_t type) {
            made.push_back(std::make_unique<TestSurfaceView>(modul, number, type, false));
            return made.back().get();
        };
        Modul modul("Pump", nullptr);
        Surface& surface = addSurface(modul, Surface::SURFACE_VIS, "0");
        surface.appendVisObj(std::make_unique<NotingObject>("a", log, platform::Rect{0, 0, 100, -400}));
        surface.posX = c.posX;
        surface.posY = c.posY;
        surface.sizeX = c.sizeX;
        surface.sizeY = c.sizeY;
        ASSERT_NE(modul.openView(c.x, c.y, c.width, c.height, "0"), nullptr);
        EXPECT_EQ(lastView().frame.placement, c.placed) << c.posX << " " << c.posY << " " << c.sizeX;
        const platform::Size client = lastView().frame.client;
        // The exact client size is checked just where the surface's size decides, which is when no
        // saved width was given.
        if (c.sizeX != unset && c.width == 0) {
            EXPECT_EQ(client.cx, c.sizeX);
            // A surface height may be stored as -200, while a window's client height is positive.
            EXPECT_EQ(client.cy, std::abs(c.sizeY));
        }
        modul.views.clear();
    }
}

TEST_F(ModuleWindowsTest, TheSizeIsCorrectedAtMostFiveTimes) {
    Surface& surface = pumpSurface();
    surface.sizeX = 300;
    surface.sizeY = -200;
    openViews().create = [this](const char*, Modul* modul, const std::string& number, int16_t type) {
        made.push_back(std::make_unique<TestSurfaceView>(modul, number, type, false));
        // Set before the view is returned, so the very first placement already leaves the client
        // area unchanged.
        made.back()->frame.stubborn = true;
        return made.back().get();
    };
    ASSERT_NE(pump->openView(0, 0, 0, 0, "0"), nullptr);
    // The first placement, five corrections and the final placement.
    EXPECT_EQ(lastView().frame.placed, 7);
}

TEST_F(ModuleWindowsTest, EnterActionsRunWhenAnOperatorOpensASubModulesView) {
    pumpSurface();
    Surface& rootSurface = addSurface(root, Surface::SURFACE_VIS, "0");
    rootSurface.appendVisObj(std::make_unique<NotingObject>("root", log));
    pump->openView(0, 0, 0, 0, "0");
    root.openView(0, 0, 0, 0, "0");
    // Pump's object logs an enter line and the root's doesn't. For each object the chart is
    // started before it is opened.
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "start a", "chart a", "start root", "chart root"}));
}

TEST_F(ModuleWindowsTest, ChartsLoadAndDrawOnceIntoTheViewsPicture) {
    withPictures = true;
    pumpSurface().appendVisObj(std::make_unique<NotingObject>("chart", log));
    pump->openView(0, 0, 0, 0, "0");
    // Start and open run object by object, not in two passes. An enter line is expected for a
    // alone, although both objects would log one.
    EXPECT_EQ(log,
              (std::vector<std::string>{"enter a", "start a", "chart drawn a", "start chart", "chart drawn chart"}));
}

TEST_F(ModuleWindowsTest, StartViewsOpenAsTheLastRunLeftThemAndRunNoEnterActions) {
    pumpSurface();
    Surface& closed = addSurface(*pump, Surface::SURFACE_VIS, "1");
    closed.appendVisObj(std::make_unique<NotingObject>("closed", log));
    Surface& automatic = addSurface(*pump, Surface::SURFACE_VIS, "2");
    automatic.appendVisObj(std::make_unique<NotingObject>("auto", log));
    // Surface "2" has no entry in the file, so its autoOpen is what opens it.
    automatic.autoOpen = true;
    // The file says surface "0" was open and "1" closed, so two views are expected: "0" at its
    // saved place, then "2".
    dir.write("Windowstates.ascii",
              "Modul, SurfaceNr, SurfaceTyp, ModulView: Pump, 0, 0, 0\r\n"
              "links, oben, rechts, unten, zoom: (10, 20, 310, 220, 100.000000000000000 open)\r\n"
              "Modul, SurfaceNr, SurfaceTyp, ModulView: Pump, 1, 0, 0\r\n"
              "links, oben, rechts, unten, zoom: (0, 0, 50, 50, 100.000000000000000 closed)\r\nVersion 1");
    readWindowStatesAscii();
    root.openStartViews();
    ASSERT_EQ(made.size(), 2U);
    EXPECT_EQ(made[0]->getSurfaceLabel(), "0");
    EXPECT_EQ(made[0]->frame.placement, (platform::Rect{10, 20, 310, 220}));
    EXPECT_EQ(made[1]->getSurfaceLabel(), "2");
    // Opening the start views must leave this flag set, whatever it was during the opening.
    EXPECT_TRUE(modulWindowState().interactiveOpen);
    for (const std::string& line : log) {
        // rfind with position 0 tests the start of the line, so no line may begin with "enter".
        EXPECT_EQ(line.rfind("enter", 0), std::string::npos) << line;
    }
}

// The run's maker builds a pending debug view once, on first use: a debug module "Debug" + name
// with surface "0". Only a module the factory left pending gets one.
class DebugViewsOnDemand : public ModuleWindowsTest {
protected:
    DebugViewsOnDemand() {
        // Counts its calls and hands the new module to modul.debugView, which owns it. The debug
        // module gets modul as its parent, and isDebugView is set before the surface is added.
        modulWindowState().debugViewMaker = [this](Modul& modul) {
            ++built;
            auto debug = std::make_unique<Modul>("Debug" + modul.getName(), &modul);
            debug->isDebugView = 1;
            addSurface(*debug, Surface::SURFACE_VIS, "0").appendVisObj(std::make_unique<NotingObject>("debug", log));
            modul.debugView = std::move(debug);
        };
    }
    // The C name of the debug module the maker gives `modul`, as its window states are keyed.
    static std::string debugCName(Modul& modul) {
        // The probe repeats the name, parent and flag the maker uses; if one side changes, the key
        // in the window state file may no longer fit the module.
        Modul probe("Debug" + modul.getName(), &modul);
        probe.isDebugView = 1;
        return probe.getCName();
    }
    int built = 0;
};

TEST_F(DebugViewsOnDemand, APendingDebugViewIsBuiltOnceOnFirstUse) {
    // Root is not pending, so asking gives null and must not call the maker, as built is 1 at the
    // end.
    EXPECT_EQ(root.getDebugView(), nullptr);
    pump->debugViewPending = 1;
    EXPECT_EQ(pump->debugView, nullptr);
    Modul* debug = pump->getDebugView();
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->getName(), "DebugPump");
    EXPECT_EQ(pump->getDebugView(), debug);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(pump->debugViewPending, 0);
    // Without a maker a pending view stays unbuilt.
    modulWindowState().debugViewMaker = nullptr;
    root.debugViewPending = 1;
    EXPECT_EQ(root.getDebugView(), nullptr);
}

TEST_F(DebugViewsOnDemand, StartViewsBuildTheDebugViewsOnlyWhenADebugWindowWasPlaced) {
    pumpSurface();
    struct Case {
        const char* what;
        std::string file;
        bool stored;
        bool builds;
    };
    // Only the debug window of the file is open.
    const std::string pumpView = "Modul, SurfaceNr, SurfaceTyp, ModulView: Pump, 0, 0, 0\r\n"
                                 "links, oben, rechts, unten, zoom: (10, 20, 310, 220, 100.000000000000000 closed)\r\n";
    const std::string debugView = "Modul, SurfaceNr, SurfaceTyp, ModulView: " + debugCName(*pump) +
                                  ", 0, 0, 1\r\n"
                                  "links, oben, rechts, unten, zoom: (5, 5, 105, 105, 100.000000000000000 open)\r\n";
    // The mere presence of a debug window state decides. A state for a module window is not
    // enough, and one stored in this run counts without a file, even for another module such as
    // "Elsewhere".
    const Case cases[] = {
        {"no file", "", false, false},
        {"only module windows", pumpView + "Version 1", false, false},
        {"a debug window in the file", pumpView + debugView + "Version 1", false, true},
        {"a debug window placed in this run", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without states, debug module or views, and with Pump pending again;
        // otherwise what one case built would hide what the next should build.
        windowStateList().head.reset();
        pump->debugView.reset();
        made.clear();
        built = 0;
        pump->debugViewPending = 1;
        windowStateList().fileText = c.file;
        if (c.stored) {
            // The last member of the key, 1, marks the state as one of a debug window.
            storeWindowState({"Elsewhere", "0", Surface::SURFACE_VIS, 1}, {}, 0);
        }
        EXPECT_EQ(hasDebugViewStates(), c.builds);
        root.openStartViews();
        EXPECT_EQ(built, c.builds ? 1 : 0);
        ASSERT_EQ(pump->debugView != nullptr, c.builds);
        // Without the debug entry nothing is open in the file, so no window may appear even where
        // the debug view was built.
        if (c.file.find(debugView) == std::string::npos) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        // The debug window left open opens again where it stood.
        ASSERT_EQ(made.size(), 1U);
        EXPECT_EQ(made[0]->getModulPtr(), pump->debugView.get());
        EXPECT_EQ(made[0]->frame.placement, (platform::Rect{5, 5, 105, 105}));
    }
}

TEST_F(ModuleWindowsTest, NoViewIsMadeInTheControllerAndPictureExports) {
    pumpSurface();
    // In both modes openView returns null without having called the maker.
    for (uint16_t mode : {MODE_EXPORT_CTR, MODE_EXPORT_JPG}) {
        CaseRun caseRun(lineSink);
        setModeFlag(mode);
        openViews().create = [this](const char*, Modul* modul, const std::string& number, int16_t type) {
            made.push_back(std::make_unique<TestSurfaceView>(modul, number, type, false));
            return made.back().get();
        };
        EXPECT_EQ(pump->openView(0, 0, 0, 0, "0"), nullptr) << mode;
        EXPECT_TRUE(made.empty()) << mode;
    }
}

TEST_F(ModuleWindowsTest, NumberedViewsOneToTen) {
    dir.write("menues.txt", platform::encodeUtf16Le(u":ModulDebug\r\nModul-Debug\r\nModule debug\r\n", true));
    CLang menu("menues.txt", dir.path());
    setHostMenuTexts(&menu);
    // This local hides the fixture's made list, which is why the list is reached through
    // this->made below.
    auto made = std::make_unique<Modul>("Debug", pump);
    Modul& debug = *made;
    pump->debugView = std::move(made);
    debug.isDebugView = 1;
    for (const char* number : {"0", "1", "10", "11"}) {
        addSurface(debug, Surface::SURFACE_VIS, number).appendVisObj(std::make_unique<NotingObject>(number, log));
    }
    // Only 1 to 10 are numbered views: "0" and "11" open nothing, and asking for "1" twice creates
    // one window. View n sits in slot n - 1, so "10" is numberedViews[9].
    for (const char* number : {"0", "1", "10", "11", "1"}) {
        debug.openNumberedView(0, 0, 0, 0, number);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Modul-Debug: Pumpe1", "Modul-Debug: Pumpe10"}));
    EXPECT_NE(debug.numberedViews[0], nullptr);
    EXPECT_NE(debug.numberedViews[9], nullptr);
    EXPECT_TRUE(this->made.front()->ownExtent);
    debug.forgetView(debug.numberedViews[9]);
    EXPECT_EQ(debug.numberedViews[9], nullptr);
    // The menu texts are a local object, so the host is detached from them before they go.
    setHostMenuTexts(nullptr);
}

// A module without a description still names its windows: the debug view's title never ends in
// "Module debug: " with nothing behind it.
TEST_F(ModuleWindowsTest, TheDebugViewOfAModuleWithoutDescriptionIsNamedByItsPath) {
    dir.write("menues.txt", platform::encodeUtf16Le(u":ModulDebug\r\nModul-Debug\r\nModule debug\r\n", true));
    CLang menu("menues.txt", dir.path());
    // Selects the second text below the key, "Module debug"; the test above, without this call,
    // gets the first.
    menu.setLanguage(2);
    setHostMenuTexts(&menu);
    // The description is empty but the information text is not; the expected titles use the name
    // Tank, not that text.
    Modul* tank = root.appendChild(std::make_unique<Modul>("Tank", u"", u"Behälter", &root, nullptr));
    addSurface(*tank, Surface::SURFACE_VIS, "0").appendVisObj(std::make_unique<NotingObject>("t", log));
    auto made = std::make_unique<Modul>("Debug", tank);
    Modul& debug = *made;
    tank->debugView = std::move(made);
    debug.isDebugView = 1;
    addSurface(debug, Surface::SURFACE_VIS, "0").appendVisObj(std::make_unique<NotingObject>("d", log));
    tank->openView(0, 0, 0, 0, "0");
    debug.openView(0, 0, 0, 0, "0");
    EXPECT_EQ(titles, (std::vector<std::string>{"Tank: 0", "Module debug: Tank"}));
    setHostMenuTexts(nullptr);
}

TEST_F(ModuleWindowsTest, ASignalSurfaceIsChosenThroughThePanelsOrReportedOnce) {
    for (const char* number : {"S1", "S2"}) {
        addSurface(*pump, Surface::SIGNAL, number).appendVisObj(std::make_unique<NotingObject>(number, log));
    }
    // No number is given and no choice is installed, so no view opens. The second call repeats the
    // failure to show that the warning is written once.
    EXPECT_EQ(pump->openSignalView(0, 0, 0, 0, ""), nullptr);
    EXPECT_EQ(pump->openSignalView(0, 0, 0, 0, ""), nullptr);
    const auto warnings =
        std::count_if(lineSink->toolLines.begin(), lineSink->toolLines.end(), [](const std::string& l) {
            return l.find("signal surface could not be chosen") != std::string::npos;
        });
    EXPECT_EQ(warnings, 1);
    struct Second : SurfaceChoice {
        std::string choose(const std::string& key, const std::vector<Entry>& entries) override {
            asked = key;
            // Picks the second entry; at() throws if fewer than two were offered.
            return entries.at(1).name;
        }
        std::string asked;
    } choice;
    modulWindowState().signalChoice = &choice;
    SurfaceView* view = pump->openSignalView(0, 0, 0, 0, "");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(choice.asked, "SigSelect");
    EXPECT_EQ(view->getSurfaceLabel(), "S2");
    EXPECT_EQ(pump->signalViews.at("S2"), view);
    // The choice is a local object, so the pointer to it is taken back before the test ends.
    modulWindowState().signalChoice = nullptr;
}

// The choice lists each signal surface as the structure panel lists the visualisation surfaces:
// "$DM" stands for the module's description in the visualisation language, and the whole text is
// then translated through the model's texts.
TEST_F(ModuleWindowsTest, TheSignalChoiceShowsDescriptionsInTheVisualisationLanguage) {
    constexpr int16_t english = 2;
    ASSERT_EQ(languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\n"
                                                     u"Pumpe: 0, \"Pumpe\", \"Pump\";\r\n"
                                                     u"Pump curves: 0, \"Pumpenkurven\", \"Curves of the pump\";\r\n}",
                                                     "Modul", "modul.xml"),
              0);
    languageSettings()->setVisLanguage(english);
    languageTexts()->setLanguage(english);
    // For "S1", $DM becomes Pump, giving "Pump curves", and that whole text is then a key of its
    // own, translated to "Curves of the pump". In "S2" both marks are replaced and the result has
    // no entry, so it stays "Pump: Pump".
    const struct {
        const char* number;
        std::u16string description;
    } surfaces[] = {{"S1", u"$DM curves"}, {"S2", u"$DM: $DM"}, {"S3", u"Plain"}};
    for (const auto& s : surfaces) {
        Surface& surface = addSurface(*pump, Surface::SIGNAL, s.number);
        surface.setAttr("Desc", s.description);
        surface.appendVisObj(std::make_unique<NotingObject>(s.number, log));
    }
    struct Listing : SurfaceChoice {
        std::string choose(const std::string&, const std::vector<Entry>& offered) override {
            entries = offered;
            // Returns an empty name, as this test needs just the offered entries, copied so they
            // can be read after the call.
            return {};
        }
        std::vector<Entry> entries;
    } choice;
    modulWindowState().signalChoice = &choice;
    pump->openSignalView(0, 0, 0, 0, "");
    modulWindowState().signalChoice = nullptr;
    std::vector<std::u16string> shown;
    for (const SurfaceChoice::Entry& entry : choice.entries) {
        shown.push_back(platform::windows1252ToUtf16(entry.name) + u" " + entry.description);
    }
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"S1 Curves of the pump", u"S2 Pump: Pump", u"S3 Plain"}));
}

TEST_F(ModuleWindowsTest, UpdatesRunSubModulesFirst) {
    withPictures = true;
    Modul* valve = root.appendChild(std::make_unique<Modul>("Valve", u"Ventil", u"", &root, nullptr));
    Modul* inner = pump->appendChild(std::make_unique<Modul>("Inner", u"Innen", u"", pump, nullptr));
    // The opening order differs from the expected update order, so the log can't match merely
    // because views were opened that way.
    for (Modul* modul : {&root, pump, valve, inner}) {
        addSurface(*modul, Surface::SURFACE_VIS, "0")
            .appendVisObj(std::make_unique<NotingObject>(modul->getName(), log));
        modul->openView(0, 0, 0, 0, "0");
    }
    log.clear();
    root.updateViews();
    // Children come in the order they were appended, each with its own children before it, and the
    // parent last.
    EXPECT_EQ(log, (std::vector<std::string>{"update Inner", "update Pump", "update Valve", "update Root"}));
    // Nothing appeared or vanished: each view shows its updated picture.
    for (const auto& view : made) {
        // Updating draws into the view's picture, and one invalidation per view then brings it to
        // the screen; redraw() is not used.
        EXPECT_EQ(view->redrawn, 0);
        EXPECT_EQ(view->frame.invalidated.size(), 1U);
    }
}

TEST_F(ModuleWindowsTest, AnObjectThatAppearsOrVanishesDrawsTheWholeViewAgain) {
    withPictures = true;
    Surface& surface = pumpSurface();
    bool holds = true;
    surface.appendVisObj(std::make_unique<TestCondition>(log, holds));
    surface.appendVisObj(std::make_unique<NotingObject>("b", log));
    pump->openView(0, 0, 0, 0, "0");
    // The condition is unchanged since the opening, so this update needs no redraw.
    root.updateViews();
    EXPECT_EQ(lastView().redrawn, 0);
    holds = false;
    log.clear();
    root.updateViews();
    // Object b stands after the condition and gets no update while it fails; a, before it, still
    // does.
    EXPECT_EQ(log, std::vector<std::string>{"update a"});
    EXPECT_EQ(lastView().redrawn, 1);
    // The condition hasn't changed again, so the count stays at 1: the change triggers the redraw,
    // not the hidden state.
    root.updateViews();
    EXPECT_EQ(lastView().redrawn, 1);
}

TEST_F(ModuleWindowsTest, TitlesAreRenewed) {
    pumpSurface();
    pump->openView(0, 0, 0, 0, "0");
    // With the option at 1 the title carries the parent's name too, "Anlage.Pumpe" in place of
    // "Pumpe".
    systemSettings().viewOption = 1;
    root.updateViewTitles();
    EXPECT_EQ(lastView().frame.title, u"Anlage.Pumpe: 0");
    EXPECT_EQ(lastView().redrawn, 1);
}

TEST_F(ModuleWindowsTest, TheRootsTitleIsTheRootInformation) {
    addSurface(root, Surface::SURFACE_VIS, "0").appendVisObj(std::make_unique<NotingObject>("root", log));
    root.openView(0, 0, 0, 0, "0");
    // Opening the root's view stores its name without the surface number.
    EXPECT_EQ(modulWindowState().rootInfo, u"Anlage");
}

TEST_F(ModuleWindowsTest, EachSurfacesWindowIsTitledWithItsSurface) {
    addSurface(root, Surface::SURFACE_VIS, "0").appendVisObj(std::make_unique<NotingObject>("root", log));
    addSurface(root, Surface::SURFACE_VIS, "104").appendVisObj(std::make_unique<NotingObject>("report", log));
    root.openView(0, 0, 0, 0, "0");
    root.openView(0, 0, 0, 0, "104");
    EXPECT_EQ(titles, (std::vector<std::string>{"Anlage: 0", "Anlage: 104"}));
    // The root information stays the module's name, whichever surface opened last.
    EXPECT_EQ(modulWindowState().rootInfo, u"Anlage");
    root.updateViewTitles();
    EXPECT_EQ(made[0]->frame.title, u"Anlage: 0");
    EXPECT_EQ(made[1]->frame.title, u"Anlage: 104");
}

TEST_F(ModuleWindowsTest, AWindowWithoutSavedPlaceKeepsThePlaceItsFrameWasGiven) {
    pumpSurface();
    addSurface(*pump, Surface::SURFACE_VIS, "S").appendVisObj(
        std::make_unique<NotingObject>("b", log, platform::Rect{0, 0, 100, -400}));
    addSurface(*pump, Surface::SIGNAL, "G").appendVisObj(
        std::make_unique<NotingObject>("c", log, platform::Rect{0, 0, 100, -400}));
    // The window area offers each new frame the next place of its cascade.
    openViews().create = [this](const char*, Modul* modul, const std::string& number, int16_t type) {
        made.push_back(std::make_unique<TestSurfaceView>(modul, number, type, false));
        // The nth view made is put at 24 * n, so the expected left edge tells which frame it was.
        // The place is set before the module sees the view.
        const int32_t step = 24 * static_cast<int32_t>(made.size());
        made.back()->frame.placement = {step, step, step + 500, step + 300};
        return made.back().get();
    };
    // With size 0 the passed 200, 200 is ignored: the frame keeps 24, 24 and takes its size from
    // the surface, 24 + 120 = 144 and 24 + 450 = 474.
    ASSERT_NE(pump->openView(200, 200, 0, 0, "0"), nullptr);
    EXPECT_EQ(lastView().frame.placement, (platform::Rect{24, 24, 144, 474}));
    ASSERT_NE(pump->openSignalView(0, 0, 0, 0, "G"), nullptr);
    EXPECT_EQ(lastView().frame.placement, (platform::Rect{48, 48, 168, 498}));
    // A saved place is kept as it was.
    ASSERT_NE(pump->openView(10, 20, 300, 200, "S"), nullptr);
    EXPECT_EQ(lastView().frame.placement, (platform::Rect{10, 20, 310, 220}));
    // A size without a place: at the next place, as large as asked.
    addSurface(*pump, Surface::SURFACE_VIS, "T").appendVisObj(
        std::make_unique<NotingObject>("d", log, platform::Rect{0, 0, 100, -400}));
    // This is the fourth view, so its frame stands at 4 * 24 = 96. nextFramePlace keeps that
    // position while the asked size of 200 still counts, giving 296.
    ASSERT_NE(pump->openView(nextFramePlace, nextFramePlace, 200, 200, "T"), nullptr);
    EXPECT_EQ(lastView().frame.placement, (platform::Rect{96, 96, 296, 296}));
}

TEST_F(ModuleWindowsTest, EmbeddedDisplaysAreNumberedAndHandedDown) {
    EmbDisplay system;
    registerEmbDisplay(system);
    Modul* independent = pump->appendChild(std::make_unique<Modul>("Alone", pump));
    // With smType 1 this module gets no display, although its parent has one. The array does
    // inherit the root's, and one display is registered for the whole tree.
    independent->smType = 1;
    Modul* array = root.appendChild(std::make_unique<Modul>("Array", &root));
    array->arraySize = 3;
    root.assignEmbDisplay();
    ASSERT_NE(root.embDisplay, nullptr);
    EXPECT_EQ(root.embDisplay->number, 0);
    EXPECT_EQ(pump->embDisplay, root.embDisplay);
    EXPECT_EQ(independent->embDisplay, nullptr);
    EXPECT_EQ(array->embDisplay, root.embDisplay);
    EXPECT_EQ(runEmbDisplays().displays.size(), 1U);
}

TEST_F(ModuleWindowsTest, AClosingViewRecordsItsPlace) {
    pumpSurface();
    SurfaceView* view = pump->openView(0, 0, 0, 0, "0");
    // The place given here is stored under module and surface number, and the entry is marked as
    // not open.
    recordSurfaceViewState(*view, {1, 2, 3, 4}, 100.0);
    const WindowState* state = windowStateList().head.get();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->moduleName, "Pump");
    EXPECT_EQ(state->surfaceNumber, "0");
    EXPECT_EQ(state->right, 3);
    EXPECT_EQ(state->open, 0);
}

} // namespace

// In the HTML modes an open view is asked to close and replaced by a new one; if it refuses, the
// old view is kept and returned. In MODE_VISUALIZE it is reused without being asked.
TEST_F(ModuleWindowsTest, TheHtmlExportsMakeAnOpenViewAnew) {
    struct Case {
        uint16_t mode;
        bool refused;
        std::size_t views;
    };
    const Case cases[] = {
        {MODE_VISUALIZE, false, 1},
        {MODE_EXPORT_HTML, false, 2},
        {MODE_EXPORT_QHTML, false, 2},
        {MODE_EXPORT_HTML, true, 1},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        setModeFlag(c.mode);
        made.clear();
        openViews().create = [this](const char*, Modul* modul, const std::string& number, int16_t type) {
            made.push_back(std::make_unique<TestSurfaceView>(modul, number, type, false));
            return made.back().get();
        };
        Modul modul("Pump", nullptr);
        addSurface(modul, Surface::SURFACE_VIS, "0");
        SurfaceView* first = modul.openView(0, 0, 0, 0, "0");
        ASSERT_NE(first, nullptr);
        made.front()->refuseDestroy = c.refused;
        SurfaceView* second = modul.openView(0, 0, 0, 0, "0");
        EXPECT_EQ(made.size(), c.views) << c.mode;
        EXPECT_EQ(second, made.back().get()) << c.mode;
        EXPECT_EQ(modul.views.at("0"), second) << c.mode;
        EXPECT_EQ(made.front()->destroyRequests, c.mode == MODE_VISUALIZE ? 0 : 1) << c.mode;
    }
}

TEST_F(ModuleWindowsTest, AnUnsizeableSurfaceFixesItsFrame) {
    for (const bool sizeable : {true, false}) {
        CaseRun caseRun(lineSink);
        setModeFlag(MODE_VISUALIZE);
        openViews().create = [this](const char*, Modul* modul, const std::string& number, int16_t type) {
            made.push_back(std::make_unique<TestSurfaceView>(modul, number, type, false));
            return made.back().get();
        };
        Modul modul("Pump", nullptr);
        addSurface(modul, Surface::SURFACE_VIS, "0").sizeable = sizeable;
        ASSERT_NE(modul.openView(0, 0, 0, 0, "0"), nullptr);
        // The counter shows the frame is fixed once for an unsizeable surface and left alone
        // otherwise.
        EXPECT_EQ(lastView().frame.sizeFixed, sizeable ? 0 : 1);
    }
}

// The about and version boxes stand centred on the desktop, 200 lower, and their frames have no
// system menu: only their own close button ends them. Other modules keep theirs.
TEST_F(ModuleWindowsTest, TheBoxModulesWindowsHaveNoSystemMenu) {
    struct Case {
        bool box;
        platform::Rect placed;
    };
    const Case cases[] = {
        {false, {0, 0, 120, 450}},
        // 30 lower for the close button; (1000 - 120) / 2 = 440 to the right.
        {true, {440, 200, 560, 680}},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        setModeFlag(MODE_VISUALIZE);
        systemSettings().desktopWidth = 1000;
        openViews().create = [this](const char*, Modul* modul, const std::string& number, int16_t type) {
            made.push_back(std::make_unique<TestSurfaceView>(modul, number, type, false));
            return made.back().get();
        };
        // Both cases use the same name, so what makes the module a box is the pointer in
        // runModel().aboutBox.
        Modul modul("AboutBox_", nullptr);
        addSurface(modul, Surface::SURFACE_VIS, "0")
            .appendVisObj(std::make_unique<NotingObject>("a", log, platform::Rect{0, 0, 100, -400}));
        runModel().aboutBox = c.box ? &modul : nullptr;
        ASSERT_NE(modul.openView(0, 0, 0, 0, "0"), nullptr);
        EXPECT_EQ(lastView().frame.systemMenu, !c.box);
        EXPECT_EQ(lastView().frame.placement, c.placed) << c.box;
        // The module is local to the loop pass, so the pointer is cleared before it goes.
        runModel().aboutBox = nullptr;
    }
}

// The emulation's side: what it was asked to make, in order.
struct RecordingDisplays : DisplayViews {
    // The label tells which view hosts the display; the full request is kept for a field by field
    // check.
    void make_display(SurfaceView& view, const DisplayRequest& request) override {
        calls.push_back("display " + view.getSurfaceLabel() + " " + std::to_string(request.number));
        requests.push_back(request);
    }
    void make_smdoku(SurfaceView&, int32_t width, int32_t height) override {
        calls.push_back("smdoku " + std::to_string(width) + "x" + std::to_string(height));
    }
    void make_signaldoku(SurfaceView&, int32_t width, int32_t height) override {
        calls.push_back("signaldoku " + std::to_string(width) + "x" + std::to_string(height));
    }
    std::vector<std::string> calls;
    std::vector<DisplayRequest> requests;
};

TEST_F(ModuleWindowsTest, TheFirstViewOfAModuleWithADisplayHostsTheEmulatedDisplay) {
    EmbDisplay display;
    display.number = 3;
    display.sx = 240;
    display.sy = 128;
    display.bitsPerPixel = 4;
    display.fbmPath = "fonts";
    // Pump holds a plain pointer to a local object, which is why it is cleared on the last line.
    pump->embDisplay = &display;
    systemSettings().dtdOption = 1;
    addSurface(*pump, Surface::SURFACE_VIS, "0");
    addSurface(*pump, Surface::SURFACE_VIS, "1");

    // Every run binds the display library's emulation; without any, nothing is made.
    EXPECT_NE(modulWindowState().displays, nullptr);
    // Without an emulation the view opens all the same, becomes the main view and writes no tool
    // line.
    modulWindowState().displays = nullptr;
    pump->openView(0, 0, 0, 0, "0");
    EXPECT_EQ(pump->mainView, pump->views.at("0"));
    EXPECT_TRUE(lineSink->toolLines.empty());
    // Forgets the opened view and the main view, so that the next opening counts as the module's
    // first again.
    pump->views.clear();
    pump->mainView = nullptr;

    RecordingDisplays displays;
    modulWindowState().displays = &displays;
    // Opening "1" before "0" shows that the order of opening picks the host, not the number. The
    // second opening adds no call.
    SurfaceView* host = pump->openView(0, 0, 0, 0, "1");
    pump->openView(0, 0, 0, 0, "0");
    EXPECT_EQ(pump->mainView, host);
    EXPECT_EQ(displays.calls, (std::vector<std::string>{"display 1 3", "smdoku 2000x2000", "signaldoku 2000x2000"}));
    ASSERT_EQ(displays.requests.size(), 1U);
    const DisplayRequest& made = displays.requests.front();
    // Members the test didn't set, such as zoom and bh, are compared with the display's own
    // values.
    EXPECT_EQ(made, (DisplayRequest{3, 240, 128, display.zoom, false, display.expBmp, "fonts", display.bkCol,
                                    display.fgCol, display.bh, 4, 1}));

    // The HTML export draws the display as number 0.
    setModeFlag(MODE_EXPORT_HTML);
    pump->views.clear();
    pump->mainView = nullptr;
    pump->openView(0, 0, 0, 0, "0");
    ASSERT_EQ(displays.requests.size(), 2U);
    EXPECT_EQ(displays.requests.back().number, 0);
    EXPECT_TRUE(displays.requests.back().htmlExport);
    modulWindowState().displays = nullptr;
    pump->embDisplay = nullptr;
}
