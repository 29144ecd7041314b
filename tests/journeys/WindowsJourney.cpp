// The windows: a child window moved by its caption leaves the mouse free for the menus, full screen
// and back restores the frame, and the program ends by its menu and by SIGTERM with a dialog open.

#include "journeys/UserDay.h"

#include <chrono>
#include <thread>

#include <signal.h>

class Windows : public UserDay {};

TEST_F(Windows, AChildWindowMovedByItsCaptionLeavesTheMenusReachable) {
    startController();
    startProgram();
    // A user takes the window once the program shows its values, not while it still reads its model.
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    // The start surface's window comes after the main window.
    ScreenArea caption;
    ASSERT_TRUE(childCaptionMoves(
        [&](const ScreenArea& now) {
            caption = now;
            return !now.empty();
        },
        60))
        << "no child window";
    const int fromX = caption.x + caption.width / 2;
    const int fromY = caption.centreY();
    drag(fromX, fromY, fromX + 80, fromY + 60);
    // The window follows the mouse; on a busy machine the toolkit may fold the last steps of the
    // move into the release, so it is asked to have come at least half the way.
    EXPECT_TRUE(childCaptionMoves([&](const ScreenArea& now) {
        return now.x - caption.x >= 40 && now.x - caption.x <= 82 && now.y - caption.y >= 30 && now.y - caption.y <= 62;
    })) << "the child window did not follow the mouse from " << caption.x << " " << caption.y << " to "
        << childCaption().x << " " << childCaption().y;

    // A click on the menu bar opens the menu: nothing holds the mouse any more.
    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << "the program did not end by Datei > Beenden";
    EXPECT_EQ(programErrors().find("ssert"), std::string::npos) << programErrors();
}

TEST_F(Windows, FullScreenAndBackRestoresTheFrame) {
    startController();
    startProgram();
    // The window manager's border comes after the window shows, and the program then gives the frame
    // its saved outer size again: the place to come back to is the one the frame settles at, the
    // same over a second.
    WindowPlace before = frame();
    EXPECT_TRUE(within(30, [&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const WindowPlace now = frame();
        const bool settled = now == before;
        before = now;
        return settled;
    })) << "the frame does not settle: " << before.text();
    chord("ctrl+alt+Escape");
    // The window manager keeps its own bar at the screen's edge: the frame takes the screen's width and
    // all of its height that the manager leaves.
    EXPECT_TRUE(frameBecomes([](const WindowPlace& now) { return now.width >= 1280 && now.height >= 1000; }))
        << "the frame does not cover the screen: " << frame().text();
    chord("ctrl+alt+Escape");
    EXPECT_TRUE(frameBecomes([&](const WindowPlace& now) { return now == before; }))
        << "before " << before.text() << ", after " << frame().text();
    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 0);
}

TEST_F(Windows, TheMenuEndsTheProgram) {
    startController();
    startProgram();
    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0);
    EXPECT_EQ(programErrors().find("ssert"), std::string::npos) << programErrors();
}

TEST_F(Windows, SigtermEndsTheProgramWithADialogOpen) {
    startController();
    startProgram();
    openMenu("Einstellungen", "Raten...");
    ASSERT_FALSE(waitForWindow(anyLanguage("Raten")).empty()) << "the rates dialog did not open";
    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 0);
    EXPECT_EQ(programErrors().find("ssert"), std::string::npos) << programErrors();
}

// While the start surface's window is maximised, Window › Cascade and Window › Tile each give it its
// place back beside the pump's window.
TEST_F(Windows, TileAndCascadeActWhileAChildIsMaximised) {
    startController();
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_FALSE(openPumpSurface().empty());
    step("the structure panel moved down, off the child windows' captions");
    const std::vector<std::string> panels = programWindows(structurePanelName);
    ASSERT_FALSE(panels.empty());
    const WindowPlace panel = placeOf(panels.front());
    // By the window manager's title bar, just above the panel's inside.
    drag(panel.x + panel.width / 2, panel.y - 8, panel.x + panel.width / 2, panel.y - 8 + 420);
    ASSERT_TRUE(within(30, [&] { return placeOf(panels.front()).y > panel.y + 300; })) << "the panel did not move";
    // A maximised child's caption spans the client area; the main window is wider than 900 pixels.
    constexpr int maximisedWidth = 900;
    for (const auto& [name, line] : {std::pair{"Window > Cascade", 0}, std::pair{"Window > Tile", 1}}) {
        step(std::string("the start surface maximised before ") + name);
        ASSERT_TRUE(doubleClickChildCaptionUntil([](const ScreenArea& now) { return now.width > maximisedWidth; }))
            << "the start surface's window was not maximised: its caption is " << childCaption().width << " wide";
        step(name);
        openMenuLine(4, line);
        EXPECT_TRUE(childCaptionMoves([](const ScreenArea& now) { return !now.empty() && now.width < maximisedWidth; }))
            << name << " left the start surface's window maximised: its caption is " << childCaption().width
            << " wide";
    }
    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}
