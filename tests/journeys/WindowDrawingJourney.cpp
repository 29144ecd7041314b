// The windows draw right: a child window maximised, tiled, maximised again and a debug view
// opened over an older child each show their own drawing and nothing of a neighbour; the main
// window comes back at the size it was closed with; the design compilation's progress window shows
// its step readable while the compilation runs.

#include "journeys/UserDay.h"

#include <algorithm>
#include <fstream>
#include <thread>

namespace {

// The pump's flush and faults as the controller starts with them: a value the controller owns is drawn only as
// it was sent.
const std::vector<std::string> pumpHeld{"Flush=0"};
const std::vector<std::string> pumpDebugHeld{"Faults=0", "Flush=0"};

// The start surface: its green square finds it on the screen.
const std::string startSurface = "0";
const ScreenArea greenSquare{195, 15, 50, 50};
// Its blue circle, right of where the pump's window covers it.
const ScreenArea blueCircle{298, 18, 44, 44};
uint32_t rgb(uint32_t pixel) {
    return pixel & 0xFFFFFFU;
}

} // namespace

class WindowDrawing : public UserDay {
protected:
    // The pixels of `part` of the picture that the screen shows otherwise where the picture's
    // corner stands at `corner`; parts off the screen count as different.
    int differences(const platform::Bitmap& picture, const ScreenArea& part, int cornerX, int cornerY) {
        const platform::Bitmap shot = screenshot();
        int count = 0;
        differing_ = {};
        for (int y = part.y; y < part.y + part.height; ++y) {
            for (int x = part.x; x < part.x + part.width; ++x) {
                const int sx = cornerX + x;
                const int sy = cornerY + y;
                const bool other = x >= picture.width() || y >= picture.height() || sx < 0 || sy < 0 ||
                                   sx >= shot.width() || sy >= shot.height() ||
                                   rgb(shot.pixel(sx, sy)) != rgb(picture.pixel(x, y));
                if (other) {
                    if (count++ == 0) {
                        differing_ = {x, y, 1, 1};
                    }
                    const int right = std::max(differing_.x + differing_.width, x + 1);
                    const int bottom = std::max(differing_.y + differing_.height, y + 1);
                    differing_.x = std::min(differing_.x, x);
                    differing_.y = std::min(differing_.y, y);
                    differing_.width = right - differing_.x;
                    differing_.height = bottom - differing_.y;
                }
            }
        }
        return count;
    }
    // Where the last comparison found differences, in the picture.
    ScreenArea differing_;

    // Whether the surface drawn at `size` shows on the screen whole in the part `shown` (from the
    // surface's corner), found by its part `anchor`: nothing of another window lies over it.
    bool showsOnlyItself(const std::string& surface, const std::vector<std::string>& values, const std::string& size,
                         const ScreenArea& anchor, const ScreenArea& shown, const std::string& stage) {
        step(stage);
        const platform::Bitmap drawn = drawnSurface(surface, values, size);
        const ScreenArea found = waitUntilShown(drawn, anchor, 15);
        if (found.empty()) {
            screenshot(stage);
            ADD_FAILURE() << stage << ": " << surface << " is not on the screen";
            return false;
        }
        // The picture drawn at its own size may be smaller than the part asked for.
        const ScreenArea compared{shown.x, shown.y, std::min(shown.width, drawn.width() - shown.x),
                                  std::min(shown.height, drawn.height() - shown.y)};
        const int cornerX = found.x - anchor.x;
        const int cornerY = found.y - anchor.y;
        int different = 0;
        // The window draws by its timer: what it shows comes to match within moments.
        const bool same = within(peerAnswersSeconds, [&] {
            different = differences(drawn, compared, cornerX, cornerY);
            return different == 0;
        });
        if (!same) {
            screenshot(stage);
            ADD_FAILURE() << stage << ": " << different << " pixels of " << surface << " at " << cornerX << ","
                          << cornerY << " show something else, within " << differing_.x << "," << differing_.y << " "
                          << differing_.width << "x" << differing_.height;
        }
        return same;
    }
};

// Maximised, with a newer child opened over it, tiled, and a debug view opened over the older
// windows: each time the screen shows each window's own drawing and nothing of the others, neither
// their frames nor their contents.
TEST_F(WindowDrawing, EachChildShowsItsOwnDrawingWhenMaximisedTiledOrOpenedOverOthers) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    const std::vector<std::string> counter{"counter=42"};
    // The start surface is on the screen first, whole.
    ASSERT_TRUE(showsOnlyItself(startSurface, counter, "", greenSquare, {0, 0, 400, 300}, "the start surface"));

    ASSERT_TRUE(childCaptionMoves([](const ScreenArea& now) { return !now.empty(); }, 20)) << "no child window";
    const ScreenArea before = childCaption();
    // A double click on the caption maximises its window.
    ASSERT_TRUE(doubleClickChildCaptionUntil([&](const ScreenArea& now) { return now.width > before.width + 100; }))
        << "the start surface's window was not maximised";
    const std::string large = "900x560";
    EXPECT_TRUE(showsOnlyItself(startSurface, counter, large, greenSquare, {0, 0, 900, 560}, "maximised"));

    // A newer child over the maximised one shows its own surface whole, and the maximised one
    // around it shows its own drawing.
    const ScreenArea pump = openPumpSurface();
    ASSERT_FALSE(pump.empty()) << "the pump's surface is not on the screen";
    EXPECT_TRUE(showsOnlyItself(pumpSurface, pumpHeld, "", pumpCircle, {0, 0, 150, 150}, "the pump over the maximised"));
    // Left of the structure panel, which stands over the main window's right part.
    EXPECT_TRUE(
        showsOnlyItself(startSurface, counter, large, blueCircle, {300, 0, 380, 560}, "the maximised beside the pump"));

    step("Window > Tile");
    openMenuLine(4, 1);
    // Side by side, the pump's tile shows its own drawing and nothing of the start surface's that lay
    // over it.
    EXPECT_TRUE(showsOnlyItself(pumpSurface, pumpHeld, "", pumpCircle, {0, 0, 150, 150}, "tiled: the pump"));

    // The pump's debug view opened over both.
    const ScreenArea pumpNow = waitUntilShown(drawnSurface(pumpSurface, pumpHeld), pumpCircle, 15);
    ASSERT_FALSE(pumpNow.empty()) << "the pump's surface is not on the screen after the tiling";
    step("the module menu");
    clickButton(pumpNow.x - pumpCircle.x + pumpEmptyPlace.x, pumpNow.y - pumpCircle.y + pumpEmptyPlace.y, 3, false);
    ASSERT_TRUE(menuOpens()) << "no module menu";
    key("Down");
    key("Down");
    key("Return");
    const platform::Bitmap debug = drawnSurface(pumpDebugView, pumpDebugHeld);
    EXPECT_TRUE(showsOnlyItself(pumpDebugView, pumpDebugHeld, "", pumpChartsBox, {0, 0, std::min(debug.width(), 500), 40},
                                "the debug view"));
    screenshot("debug");
    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}

// Closed and started again, the main window has the size it had: the window manager's frame is
// not added to it at each start.
TEST_F(WindowDrawing, TheMainWindowKeepsItsSizeFromStartToStart) {
    startController();
    std::vector<WindowPlace> sizes;
    for (int start = 0; start < 3; ++start) {
        startProgram();
        ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
        // The window stands still once the manager's frame is round it.
        WindowPlace last = frame();
        ASSERT_TRUE(within(15,
                           [&] {
                               std::this_thread::sleep_for(std::chrono::milliseconds(500));
                               const WindowPlace now = frame();
                               const bool still = now == last;
                               last = now;
                               return still;
                           }))
            << "the main window does not stand still: " << last.text();
        sizes.push_back(last);
        if (start > 0) {
            EXPECT_EQ(last.width, sizes.front().width) << "start " << start + 1;
            EXPECT_EQ(last.height, sizes.front().height) << "start " << start + 1;
        }
        openMenu("Datei", "Beenden");
        ASSERT_EQ(programEnds(), 0) << programErrors();
    }
}

// While the compilation runs (here: while its closing copy batch runs, which the compilation waits
// for) its window shows the step in dark letters on its face, not a blank window nor white ones.
TEST_F(WindowDrawing, TheProgressWindowShowsItsStepReadableWhileTheCompilationRuns) {
    const std::filesystem::path started = elsewhere.path() / "started";
    const std::filesystem::path release = elsewhere.path() / "release";
    // The compilation waits at most five seconds for the batch; the batch waits for the journey.
    std::ofstream(project.path() / "o_copy.sh") << ": > '" << started.string() << "'\nfor i in $(seq 1 100); do [ -e '"
                                                << release.string() << "' ] && exit 0; sleep 0.05; done\n";
    startRun({"/EXPCTR"});
    const std::string window = "^Design Compilation \\(Version ";
    ASSERT_TRUE(within(120, [&] { return std::filesystem::exists(started); }))
        << "the compilation did not start its copy batch: " << programErrors();
    ASSERT_FALSE(waitForWindow(window, 5).empty()) << "no progress window";
    // "Process:" at (30, 30) and the step beside it at (100, 30).
    const auto darkIn = [&](const ScreenArea& part) {
        const platform::Bitmap picture = pictureIn(window, part);
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const uint32_t pixel = picture.pixel(x, y);
                dark += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 0x70;
            }
        }
        return dark;
    };
    const bool readable = within(3, [&] { return darkIn({28, 28, 60, 20}) > 10 && darkIn({98, 28, 120, 20}) > 10; });
    screenshot("progress");
    std::ofstream(release) << "\n";
    EXPECT_TRUE(readable) << "the window shows no readable step while the compilation runs";
    ASSERT_FALSE(waitForWindow(window, 60).empty());
    // The end waits for Continue: a click on the window's face, then Return.
    ASSERT_TRUE(clickIn(window, 250, 60));
    key("Return");
    EXPECT_GE(programEnds(60), 0) << programErrors();
}
