// The desk comes back as it was left: the main window, the structure panel, the record panel and a
// child window stand at the same pixels after each of ten restarts, however the operator had moved
// them.

#include "journeys/UserDay.h"

#include <thread>

namespace {

std::string text(const ScreenArea& area) {
    return std::to_string(area.x) + "," + std::to_string(area.y) + " " + std::to_string(area.width) + "x" +
           std::to_string(area.height);
}

} // namespace

class WindowPlaces : public UserDay {
protected:
    // Where each window stands on the screen (the inside, as the X server has it), and where the
    // pump's surface begins in its child window.
    struct Places {
        WindowPlace main;
        WindowPlace structurePanel;
        WindowPlace recordPanel;
        ScreenArea pump;
        std::string text() const {
            return "main " + main.text() + ", structure panel " + structurePanel.text() + ", record panel " +
                   recordPanel.text() + ", pump " + ::text(pump);
        }
    };

    // The program's first visible window whose name matches; empty for none.
    std::string windowOf(const std::string& pattern) {
        const std::vector<std::string> ids = programWindows(pattern);
        return ids.empty() ? std::string() : ids.front();
    }
    // The places once the windows stand still: the window manager frames and places a window a
    // moment after the program shows it.
    Places stillPlaces() {
        const auto take = [this] {
            Places places;
            places.main = frame();
            places.structurePanel = placeOf(windowOf(structurePanelName));
            places.recordPanel = placeOf(windowOf(anyLanguage("RecPanel")));
            places.pump = waitUntilShown(drawnSurface(pumpSurface, {}), pumpCircle, 30);
            return places;
        };
        Places last = take();
        const bool still = within(60, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const Places now = take();
            const bool same = now.main == last.main && now.structurePanel == last.structurePanel &&
                              now.recordPanel == last.recordPanel && now.pump.x == last.pump.x &&
                              now.pump.y == last.pump.y;
            last = now;
            return same;
        });
        EXPECT_TRUE(still) << "the windows do not stand still: " << last.text();
        return last;
    }
    void endByTheMenu() {
        openMenu("Datei", "Beenden");
        EXPECT_EQ(programEnds(), 0) << programErrors();
    }
};

TEST_F(WindowPlaces, EveryWindowComesBackToThePixelOverTenRestarts) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";

    step("the pump's surface from the structure panel, which then moves down and left");
    ASSERT_FALSE(openPumpSurface().empty());
    const std::string panel = windowOf(structurePanelName);
    const WindowPlace opened = placeOf(panel);
    // By the window manager's title bar, just above the panel's inside.
    drag(opened.x + opened.width / 2, opened.y - 8, opened.x + opened.width / 2 - 120, opened.y - 8 + 140);
    ASSERT_TRUE(within(30, [&] { return placeOf(panel).y > opened.y + 100; }))
        << "the structure panel did not move: " << placeOf(panel).text();
    step("the record panel, moved off the menu bar");
    showRecordPanel();
    const Places left = stillPlaces();
    ASSERT_FALSE(left.pump.empty()) << left.text();
    ASSERT_GT(left.structurePanel.width, 0) << left.text();
    ASSERT_GT(left.recordPanel.width, 0) << left.text();
    endByTheMenu();

    for (int restart = 1; restart <= 10; ++restart) {
        step("restart " + std::to_string(restart));
        startProgram();
        ASSERT_FALSE(waitForWindow(structurePanelName, 30).empty()) << "restart " << restart << ": no structure panel";
        ASSERT_FALSE(waitForWindow(anyLanguage("RecPanel"), 30).empty()) << "restart " << restart << ": no record panel";
        const Places now = stillPlaces();
        EXPECT_EQ(now.main, left.main) << "restart " << restart << ": " << now.text() << "; left: " << left.text();
        EXPECT_EQ(now.structurePanel, left.structurePanel)
            << "restart " << restart << ": " << now.text() << "; left: " << left.text();
        EXPECT_EQ(now.recordPanel, left.recordPanel)
            << "restart " << restart << ": " << now.text() << "; left: " << left.text();
        EXPECT_EQ(text(now.pump), text(left.pump))
            << "restart " << restart << ": " << now.text() << "; left: " << left.text();
        endByTheMenu();
        if (HasFailure()) {
            break;
        }
    }
}
