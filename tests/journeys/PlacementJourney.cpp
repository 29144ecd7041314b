// Windows where the operator looks for them: a right click's menu at the pointer, a box or panel
// below the menu bar, a new window beside the others, each window titled with its surface and
// back at its size after a restart; and a run that leaves the settings the operator did not change
// as they were, byte for byte.

#include "journeys/UserDay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// The main surface: its circle finds it on the screen; the tank's module icon stands at its place
// of the model. The tank's debug view is found by its labels.
const std::string mainSurface = "Root/0";
const ScreenArea circle{296, 16, 48, 48};
const ScreenArea tankIcon{300, 120, 30, 40};
const std::string tankDebug = "Root.Tank/debug:0";
const ScreenArea debugLabels{18, 24, 80, 56};

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text(const ScreenArea& area) {
    return std::to_string(area.x) + "," + std::to_string(area.y) + " " + std::to_string(area.width) + "x" +
           std::to_string(area.height);
}

} // namespace

class Placement : public UserDay {
protected:
    // Starts online and answers where the main surface's origin stands on the screen.
    ScreenArea mainSurfaceShown() {
        startController({"counter=42"});
        startProgram();
        EXPECT_TRUE(statusShows(true)) << "the status bar does not show Online";
        return surfaceOrigin();
    }
    ScreenArea surfaceOrigin(int seconds = 30) {
        const ScreenArea found = waitUntilShown(drawnSurface(mainSurface, {"counter=42"}), circle, seconds);
        if (found.empty()) {
            return {};
        }
        return {found.x - circle.x, found.y - circle.y, 1, 1};
    }
    // The lowest line of the main window's menu bar on the screen; -1 when no title was found.
    int menuBarBottom() {
        const std::vector<ScreenArea> titles = menuTitles();
        return titles.empty() ? -1 : titles.front().y + titles.front().height;
    }
    // Whether a window's inside (as xwininfo gives it) leaves room for its caption below the bar.
    static bool belowTheBar(const WindowPlace& window, int barBottom) {
        constexpr int caption = 15;
        return window.y - caption >= barBottom;
    }
    void endByTheMenu() {
        openMenu("Datei", "Beenden");
        EXPECT_EQ(programEnds(), 0) << programErrors();
    }
};

TEST_F(Placement, TheModuleMenuOpensAtThePointerAndItsBoxesBelowTheMenuBar) {
    const ScreenArea origin = mainSurfaceShown();
    ASSERT_FALSE(origin.empty()) << "the main surface is not on the screen";
    const int barBottom = menuBarBottom();
    ASSERT_GT(barBottom, 0) << "no menu bar";

    step("right click on the tank's icon");
    const int pointerX = origin.x + tankIcon.centreX();
    const int pointerY = origin.y + tankIcon.centreY();
    clickButton(pointerX, pointerY, 3, false);
    ASSERT_TRUE(menuOpens()) << "no module menu";
    const std::vector<ScreenArea> menus = openMenuAreas();
    ASSERT_EQ(menus.size(), 1U);
    // The toolkit puts the menu's corner at the pointer, a pixel or two off.
    EXPECT_LE(std::abs(menus.front().x - pointerX), 4) << "pointer " << pointerX << "," << pointerY << ", menu "
                                                       << text(menus.front());
    EXPECT_LE(std::abs(menus.front().y - pointerY), 4) << "pointer " << pointerX << "," << pointerY << ", menu "
                                                       << text(menus.front());

    step("Module information");
    const std::vector<std::string> before = programWindows();
    key("Down");
    key("Return");
    const std::string box = waitForOtherWindow(before, 20);
    ASSERT_FALSE(box.empty()) << "no module information box";
    const WindowPlace boxPlace = placeOf(box);
    EXPECT_TRUE(belowTheBar(boxPlace, barBottom))
        << "the box at " << boxPlace.text() << " covers the menu bar ending at " << barBottom;
    key("Return");
    EXPECT_TRUE(within(20, [&] {
        const std::vector<std::string> now = programWindows();
        return std::find(now.begin(), now.end(), box) == now.end();
    })) << "the box stays";

    step("the record panel");
    const std::string panelName = anyLanguage("RecPanel");
    openMenu("Ansicht", "Aufnahmeleiste");
    ASSERT_FALSE(waitForWindow(panelName, 30).empty()) << "no record panel";
    const std::vector<std::string> panels = programWindows(panelName);
    ASSERT_FALSE(panels.empty());
    const WindowPlace panel = placeOf(panels.front());
    EXPECT_TRUE(belowTheBar(panel, barBottom))
        << "the record panel at " << panel.text() << " covers the menu bar ending at " << barBottom;
    endByTheMenu();
}

TEST_F(Placement, ANewWindowOpensBesideTheOthersBelowTheMenuBar) {
    const ScreenArea start = mainSurfaceShown();
    ASSERT_FALSE(start.empty()) << "the main surface is not on the screen";
    const int barBottom = menuBarBottom();
    ASSERT_GT(barBottom, 0) << "no menu bar";

    step("the tank's debug view from its module menu");
    ASSERT_TRUE(chooseFromMenuOf(start, tankIcon, 2)) << "no module menu on the tank's icon";
    const ScreenArea labels = waitUntilShown(drawnSurface(tankDebug, {}), debugLabels, 30);
    ASSERT_FALSE(labels.empty()) << "the tank's debug view is not on the screen";
    const ScreenArea debug{labels.x - debugLabels.x, labels.y - debugLabels.y, 1, 1};

    step("the pump's surface from the structure panel");
    const ScreenArea pump = openPumpSurface();
    ASSERT_FALSE(pump.empty());
    // Each window's surface begins at a place of its own, below the menu bar.
    for (const auto& [name, place] : {std::pair{"debug view", debug}, std::pair{"pump", pump}}) {
        EXPECT_FALSE(place.x == start.x && place.y == start.y) << name << " opened over the start window at "
                                                               << text(place);
        EXPECT_GT(place.y, barBottom) << name << " at " << text(place);
    }
    EXPECT_FALSE(pump.x == debug.x && pump.y == debug.y) << "the pump opened over the debug view at " << text(pump);
    endByTheMenu();
}

TEST_F(Placement, WindowsComeBackAtTheirSizesAndTheStructurePanelReopens) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    const ScreenArea start = surfaceOrigin();
    ASSERT_FALSE(start.empty()) << "the main surface is not on the screen";
    // The start window is made larger than its surface by its sizing edge, past its lower right
    // corner (the surface is 400 x 300).
    const ScreenArea caption = childCaption();
    drag(start.x + 403, start.y + 303, start.x + 503, start.y + 353);
    EXPECT_TRUE(childCaptionMoves([&](const ScreenArea& now) { return now.width >= caption.width + 50; }))
        << "the start window did not grow from a caption of " << caption.width;
    // The structure panel opens the pump's surface and stays open.
    ASSERT_FALSE(openPumpSurface().empty());
    endByTheMenu();
    const std::filesystem::path states = project / "Windowstates.ascii";
    const std::string first = bytesOf(states);
    ASSERT_NE(first.find(": Pump, Pump, 0, 0"), std::string::npos) << first;
    const std::size_t startState = first.find(": Root, 0, 0, 0");
    ASSERT_NE(startState, std::string::npos) << first;
    // Its frame: left, top, right, bottom, wider than the 408 pixels the surface alone gives it.
    const std::size_t corners = first.find('(', startState);
    ASSERT_NE(corners, std::string::npos) << first;
    int left = 0;
    int top = 0;
    int right = 0;
    ASSERT_EQ(std::sscanf(first.c_str() + corners, "(%d, %d, %d", &left, &top, &right), 3) << first;
    EXPECT_GT(right - left, 450) << "the start window was not made larger: " << first;

    step("the second run");
    startProgram();
    EXPECT_FALSE(waitForWindow(structurePanelName, 30).empty()) << "the structure panel did not come back";
    EXPECT_FALSE(waitUntilShown(drawnSurface(pumpSurface, {}), pumpCircle, 30).empty())
        << "the pump's surface did not come back";
    ASSERT_FALSE(surfaceOrigin().empty()) << "the main surface is not on the screen";
    endByTheMenu();
    // Nothing was moved or sized: each window ended where and as large as it came back.
    EXPECT_EQ(bytesOf(states), first);
}

TEST_F(Placement, ARunLeavesTheSettingsTheOperatorDidNotChangeAsTheyWere) {
    const std::filesystem::path settings = project / "config.ini";
    const std::string before = bytesOf(settings);
    ASSERT_FALSE(before.empty());
    const ScreenArea origin = mainSurfaceShown();
    ASSERT_FALSE(origin.empty()) << "the main surface is not on the screen";
    step("the tank's debug view, then the end");
    ASSERT_TRUE(chooseFromMenuOf(origin, tankIcon, 2)) << "no module menu on the tank's icon";
    EXPECT_FALSE(waitUntilShown(drawnSurface(tankDebug, {}), debugLabels, 30).empty())
        << "the tank's debug view is not on the screen";
    endByTheMenu();
    EXPECT_EQ(bytesOf(settings), before);

    step("the second run saves the parameters");
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    const std::vector<std::string> windows = programWindows();
    openMenu("Kommunikation", "Parameter sichern");
    ASSERT_TRUE(typeIntoNewWindow(windows, (elsewhere / "kept").string())) << "no file dialog";
    ASSERT_TRUE(within(40, [&] {
        return std::filesystem::exists(elsewhere / "kept.xml") || std::filesystem::exists(elsewhere / "kept");
    })) << "the parameters were not saved";
    ASSERT_TRUE(within(20, [&] { return waitForOtherWindow(windows, 0).empty(); })) << "the file dialog stays";
    endByTheMenu();
    // The folder the operator chose is remembered; no folder of another system is.
    const std::string after = bytesOf(settings);
    EXPECT_NE(after.find("PATH=" + elsewhere.path().string()), std::string::npos) << after;
    EXPECT_EQ(after.find("C:\\"), std::string::npos) << after;
}
