/*
 * Sends clicks through handleViewClick to a small module tree and checks who receives them: an
 * object, a field inside a nested module, a menu or a newly opened view. The fake windows share
 * one record, so a test reads menus and opened views from windows.log and redraws from
 * windows.updates. Tests place recording objects first, then call click() and compare inputs, log,
 * updates or message boxes. Surface coordinates grow downwards into negative y, while the log
 * gives menu positions with positive y.
 */
#include "lumeno/fields/VisBinDefs.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/views/ModulClicks.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/views/ViewInputState.h"
#include "support/PlugInRunTest.h"
#include "support/TestHost.h"
#include "tests/lumeno/views/ViewInputSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace viewinputtest;

// "Root" with its window of surface "0" and the module "Inner" under it, which a module icon on
// Root's surface shows.
class ViewClicks : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        rootWindow.all = &windows;
        innerWindow.all = &windows;
        testView.state.iconViews = &rootWindow;
        surface = addSurface(root, Surface::SURFACE_VIS, u"0");
        inner = root.appendChild(std::make_unique<Modul>("Inner", &root));
        innerIcon = addSurface(*inner, Surface::SURFACE_ICON, u"0");
        innerVis = addSurface(*inner, Surface::SURFACE_VIS, u"0");
        // Only Root's window is registered here. innerWindow stays unknown until a test enters it
        // under Inner's key, which lets a test have Inner without a window of its own.
        windows.own[{&root, "0", Surface::SURFACE_VIS}] = &rootWindow;
    }

    // Runs one click as a window would: event 1 is a left press, 2 a right press and 3 a release.
    // A null modul stands for root. The result is handleViewClick's own; in these tests a press
    // outside the objects gives 0, and one that an icon takes but refuses to act on still gives 1.
    int click(platform::Point at, int event, Modul* modul = nullptr, std::string_view surfaceName = "0",
              int16_t type = Surface::SURFACE_VIS) {
        // As the window does when a button goes down.
        if (event == 1 || event == 2) {
            // Presses start with nothing noted, so a field or object left from the click before
            // cannot influence this one. A release skips this and finds the state as the press
            // left it.
            openViews().pressedField = nullptr;
            openViews().pressedObject = nullptr;
        }
        return handleViewClick(modul ? *modul : root, testView.input(), at, event, surfaceName, type, nullptr, {});
    }

    // The log lines that tell a module menu could not open.
    static std::size_t menuLogLines() {
        std::ifstream in(FDgetLogFilePath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string log = text.str();
        // The log is UTF-8.
        const std::string line = "Konnte das Pop-Up Men\xc3\xbc von Modul  nicht \xc3\xb6" "ffnen!";
        // The literal above is split before ffnen because a hex escape swallows every hex digit
        // that follows it, and f is one.
        std::size_t count = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++count;
        }
        return count;
    }

    Modul root{"Root", nullptr};
    Modul* inner = nullptr;
    Surface* surface = nullptr;
    Surface* innerIcon = nullptr;
    Surface* innerVis = nullptr;
    FakeWindow::Shared windows;
    FakeWindow rootWindow{"root"};
    FakeWindow innerWindow{"inner"};
};

TEST_F(ViewClicks, APressReachesTheLastObjectUnderThePointAndTheWindowsAreDrawnAfresh) {
    auto* below = place(*surface, std::make_unique<Recorder>(platform::Rect{0, 0, 50, -50}));
    auto* above = place(*surface, std::make_unique<Recorder>(platform::Rect{10, -10, 40, -40}));
    EXPECT_EQ(click({20, -20}, 1), 1);
    EXPECT_TRUE(below->inputs.empty());
    EXPECT_EQ(above->inputs, (std::vector<Input>{{20, -20, 1}}));
    EXPECT_EQ(windows.updates, 1);
    EXPECT_EQ(activeObjectOf(&root), above);
    // The edges belong to the object; outside nothing is hit and nothing is drawn.
    EXPECT_EQ(click({50, -50}, 1), 1);
    EXPECT_EQ(below->inputs, (std::vector<Input>{{50, -50, 1}}));
    // One unit past the right edge at 50 misses, so the redraw count stays at 2, one for each hit
    // before.
    EXPECT_EQ(click({51, -20}, 1), 0);
    EXPECT_EQ(windows.updates, 2);
}

TEST_F(ViewClicks, ClicksInsideAModuleIconReachTheShownModuleRelativeToTheIcon) {
    auto* field = place(*innerIcon, std::make_unique<RecordingField>(platform::Rect{0, 0, 20, -20}));
    place(*innerVis, std::make_unique<Recorder>(platform::Rect{0, 0, 5, -5}));
    place(*surface, std::make_unique<PlacedIcon<VisIcon>>(platform::Rect{100, -100, 200, -200}, inner,
                                                           platform::Point{100, -100}));
    // The icon's origin (100,-100) is taken off the point: 105 - 100 = 5 and -105 + 100 = -5,
    // which lies in the field's 20 by 20 corner.
    EXPECT_EQ(click({105, -105}, 1), 1);
    EXPECT_EQ(field->inputs, (std::vector<Input>{{5, -5, 1}}));

    EXPECT_EQ(click({110, -115}, 2), 1);
    // The element menu opens in the outer window, where the field is seen.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"root: element menu at 110,115"}));
}

TEST_F(ViewClicks, TheMenuOfAModuleIconOpensWhereTheRightButtonWentDown) {
    // Inner's icon has a field in its corner; the rest of the icon takes the right click as Inner's.
    place(*innerIcon, std::make_unique<RecordingField>(platform::Rect{0, 0, 5, -5}));
    place(*surface, std::make_unique<PlacedIcon<VisIcon>>(platform::Rect{300, -120, 400, -220}, inner,
                                                           platform::Point{300, -120}));
    // (350,-170) is (50,-50) within the icon, beyond its 5 by 5 field, so the click counts for the
    // module and not for an element.
    EXPECT_EQ(click({350, -170}, 2), 1);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"root: menu of Inner at 350,170"}));

    // The same inside a full view that shows the icon's module elsewhere on the surface.
    windows.log.clear();
    Modul outer("Outer", &root);
    Surface* outerVis = addSurface(outer, Surface::SURFACE_VIS, u"0");
    place(*outerVis, std::make_unique<PlacedIcon<VisIcon>>(platform::Rect{300, -120, 400, -220}, inner,
                                                            platform::Point{300, -120}));
    place(*surface, std::make_unique<PlacedIcon<VisFull>>(platform::Rect{500, -500, 1000, -800}, &outer,
                                                           platform::Point{500, -500}));
    // Two origins come off in turn: (850,-670) is (350,-170) in Outer and (50,-50) in Inner's
    // icon. The menu still opens at the point in Root's window, so the log must show 850,670 and
    // neither of the inner values.
    EXPECT_EQ(click({850, -670}, 2), 1);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"root: menu of Inner at 850,670"}));
}

TEST_F(ViewClicks, ALeftClickOnAModuleIconOpensItsModuleOrRefusesWithoutRedrawing) {
    place(*surface, std::make_unique<PlacedIcon<VisIcon>>(platform::Rect{100, -100, 200, -200}, inner,
                                                           platform::Point{100, -100}));
    EXPECT_EQ(click({150, -150}, 1), 1);
    EXPECT_EQ(box.shown.size(), 1U) << "nothing on Inner's surface: 30048";
    EXPECT_TRUE(windows.log.empty());
    EXPECT_EQ(windows.updates, 0);

    place(*innerVis, std::make_unique<Recorder>(platform::Rect{0, 0, 5, -5}));
    EXPECT_EQ(click({150, -150}, 1), 1);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"root: open Inner:0"}));
    EXPECT_EQ(windows.updates, 1);
}

TEST_F(ViewClicks, ARightClickThatNothingTakesOpensTheModuleMenu) {
    struct Case {
        const char* name;
        uint8_t debugView;
        const char* surfaceName;
        bool numbered;
        bool own;
        std::vector<std::string> log;
        bool logged;
    };
    // A debug module's numbered view is preferred even when its own window exists, and the own
    // window serves when there is none. Surface 0 of a debug module gets neither menu nor log
    // line, while an ordinary module without a window gets the log line.
    const Case cases[] = {
        {"own window", 0, "0", false, true, {"inner: menu of Inner at 7,8"}, false},
        {"no window", 0, "0", false, false, {}, true},
        {"numbered view", 1, "3", true, true, {"numbered: menu of Inner at 7,8"}, false},
        {"debug module without its numbered view", 1, "3", false, true, {"inner: menu of Inner at 7,8"}, false},
        {"debug module's surface 0", 1, "0", true, false, {}, false},
    };
    for (const Case& c : cases) {
        // The numbered window of the pass before is already destroyed, so its entry must go before
        // anything looks it up.
        windows.own.clear();
        windows.numbered.clear();
        windows.log.clear();
        FakeWindow numbered{"numbered"};
        numbered.all = &windows;
        inner->isDebugView = c.debugView;
        if (c.numbered) {
            windows.numbered[{inner, 3}] = &numbered;
        }
        if (c.own) {
            windows.own[{inner, c.surfaceName, Surface::SURFACE_VIS}] = &innerWindow;
        }
        const std::size_t before = menuLogLines();
        EXPECT_EQ(click({7, -8}, 2, inner, c.surfaceName), 0) << c.name;
        EXPECT_EQ(windows.log, c.log) << c.name;
        EXPECT_EQ(menuLogLines() - before, c.logged ? 1U : 0U) << c.name;
    }
}

TEST_F(ViewClicks, APressOnAnObjectThatCannotBeOperatedIsRefused) {
    auto* field = place(*surface, std::make_unique<RecordingField>(platform::Rect{0, 0, 20, -20}, 0));
    struct Case {
        bool online;
        int32_t editMode;
        int16_t dme;
        int event;
        std::vector<std::u16string> shown;
    };
    struct OnlineHost : TestHost {
        bool isOnline() override { return online; }
        bool online = false;
    } host;
    // Offline the table names message 30034, online 30035. With dmeOption 1 a field of editMode 0
    // is refused silently, but editMode 1 brings the message back. Event 3 shows no message, and
    // the field gets no input in any case.
    const Case cases[] = {
        {false, 0, 0, 1, {u"30034"}}, {true, 0, 0, 1, {u"30035"}}, {false, 0, 1, 1, {}},
        {false, 1, 1, 1, {u"30034"}}, {false, 0, 0, 3, {}},
    };
    for (const Case& c : cases) {
        box.shown.clear();
        host.online = c.online;
        field->editMode = c.editMode;
        systemSettings().dmeOption = static_cast<uint8_t>(c.dme);
        click({5, -5}, c.event);
        EXPECT_EQ(box.shown.size(), c.shown.size()) << c.online << c.editMode << c.dme << c.event;
        EXPECT_TRUE(field->inputs.empty());
    }
}

TEST_F(ViewClicks, TheReleaseGoesToTheObjectThatTookThePress) {
    auto* first = place(*surface, std::make_unique<Recorder>(platform::Rect{0, 0, 20, -20}));
    auto* second = place(*surface, std::make_unique<Recorder>(platform::Rect{30, 0, 50, -20}));
    click({5, -5}, 1);
    // The point lies inside second, yet first gets the release because it took the press; the
    // release reaches it with the point unchanged.
    click({35, -5}, 3);
    EXPECT_EQ(first->inputs, (std::vector<Input>{{5, -5, 1}, {35, -5, 3}}));
    EXPECT_TRUE(second->inputs.empty());
    EXPECT_EQ(viewInputState().awaitingRelease, nullptr);
}

TEST_F(ViewClicks, WhileATurningPictureIsDraggedOtherTurningPicturesAreIgnored) {
    VisDefRot turning;
    auto* dragged = place(*surface, std::make_unique<RecordingField>(platform::Rect{0, 0, 20, -20}));
    auto* other = place(*surface, std::make_unique<RecordingField>(platform::Rect{30, 0, 50, -20}));
    dragged->setDefinition(&turning);
    other->setDefinition(&turning);
    OpenViews& views = openViews();

    // The press only notes the field; the drag binds it and then moves it.
    EXPECT_EQ(click({5, -5}, 1), 0);
    EXPECT_EQ(views.pressedField, dragged);
    EXPECT_TRUE(dragged->inputs.empty());
    // Set by hand to put the view into a drag. With it the same event 1 that was only noted before
    // now reaches the field, and a turning field elsewhere takes nothing.
    views.capturedObject = dragged;
    click({6, -6}, 1);
    EXPECT_EQ(dragged->inputs, (std::vector<Input>{{6, -6, 1}}));
    EXPECT_EQ(click({35, -5}, 1), 0);
    EXPECT_TRUE(other->inputs.empty());
    EXPECT_EQ(dragged->inputs.size(), 1U);
    // Both fields stay on the surface after this test body ends, while turning is a local, so they
    // must let go of it here.
    dragged->setDefinition(nullptr);
    other->setDefinition(nullptr);
}

TEST_F(ViewClicks, AFullViewPassesTheClickToTheModuleItShows) {
    auto* shown = place(*innerVis, std::make_unique<RecordingField>(platform::Rect{0, 0, 20, -20}));
    place(*surface, std::make_unique<PlacedIcon<VisFull>>(platform::Rect{100, -100, 200, -200}, inner,
                                                           platform::Point{100, -100}));
    EXPECT_EQ(click({110, -110}, 1), 1);
    EXPECT_EQ(shown->inputs, (std::vector<Input>{{10, -10, 1}}));
    EXPECT_EQ(click({110, -110}, 2), 1);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"root: element menu at 110,110"}));
}

TEST_F(ViewClicks, ASignalIconOpensTheSignalViewOrPassesThePressToItsField) {
    auto* icon = place(*surface, std::make_unique<PlacedIcon<VisSigIcon>>(platform::Rect{100, -100, 200, -200},
                                                                          inner, platform::Point{100, -100}));
    // The name picks the surfaces of types SIGNAL and SIGICON called S, which are added to Inner
    // further down.
    icon->surfaceName = "S";
    // Without objects on the module's signal surface a press ends there, without a redraw.
    EXPECT_EQ(click({150, -150}, 1), 1);
    EXPECT_TRUE(windows.log.empty());
    EXPECT_EQ(windows.updates, 0);

    Surface* signal = addSurface(*inner, Surface::SIGNAL, u"S");
    place(*signal, std::make_unique<Recorder>(platform::Rect{0, 0, 5, -5}));
    Surface* sigIcon = addSurface(*inner, Surface::SIGICON, u"S");
    auto* noElement = place(*sigIcon, std::make_unique<RecordingField>(platform::Rect{0, 0, 10, -10}));
    // (150,-150) is (50,-50) in the icon, outside the 10 by 10 field, so the signal view opens.
    // The press at (105,-105) below is (5,-5), inside the field, which then answers with a message
    // box instead.
    EXPECT_EQ(click({150, -150}, 1), 1);
    EXPECT_EQ(windows.log, (std::vector<std::string>{"root: signal view Inner:S"}));
    EXPECT_EQ(windows.updates, 1);

    box.shown.clear();
    EXPECT_EQ(click({105, -105}, 1), 1);
    EXPECT_EQ(box.shown.size(), 1U) << "a field without element: 10038";
    EXPECT_TRUE(noElement->inputs.empty());
}

} // namespace
