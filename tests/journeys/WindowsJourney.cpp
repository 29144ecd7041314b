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

// While the pump's window is maximised over the start surface's, Window › Tile, Window › Cascade
// and the window list's start surface each act: the start surface comes to show.
TEST_F(Windows, TileCascadeAndTheWindowListActWhileAChildIsMaximised) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    // The start surface's green square, left of where the structure panel stands.
    const platform::Bitmap start = drawnSurface("0", {"counter=42"});
    const ScreenArea greenSquare{195, 15, 50, 50};
    ASSERT_FALSE(waitUntilShown(start, greenSquare, 30).empty()) << "the start surface is not on the screen";
    ASSERT_FALSE(openPumpSurface().empty());
    const platform::Bitmap pump = drawnSurface(pumpSurface, {});
    const auto maximiseThePump = [&](const std::string& before) {
        step("the pump's window maximised before " + before);
        const ScreenArea circle = waitUntilShown(pump, pumpCircle, 20);
        ASSERT_FALSE(circle.empty()) << "the pump's surface is not on the screen";
        // Its caption stands right above its surface.
        const int x = circle.x - pumpCircle.x + 40;
        const int y = circle.y - pumpCircle.y - 12;
        // Two clicks at a hand's pace, as a user double-clicks.
        click(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        click(x, y);
        const bool covered = within(20, [&] { return find(start, greenSquare).empty(); });
        if (!covered) {
            screenshot("not maximised");
        }
        ASSERT_TRUE(covered) << "the pump's window was not maximised over the start surface's";
    };
    const struct Case {
        const char* name;
        int line;
    } cases[] = {{"Window > Cascade", 0}, {"Window > Tile", 1}, {"the window list's start surface", 2}};
    for (const Case& c : cases) {
        maximiseThePump(c.name);
        if (HasFatalFailure()) {
            return;
        }
        step(c.name);
        openMenuLine(4, c.line);
        const bool shown = !waitUntilShown(start, greenSquare, 20).empty();
        if (!shown) {
            screenshot(c.name);
        }
        EXPECT_TRUE(shown) << c.name << " left the start surface covered";
    }
    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}
