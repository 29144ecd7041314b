// A debug view over the restarts: open at the end of a run, it comes back at the next start where
// the operator left it; closed before the end, it stays closed.

#include "journeys/UserDay.h"

#include <fstream>
#include <iterator>
#include <regex>

namespace {

// A child's caption stands right above its surface, this high.
constexpr int captionHeight = 22;
// The pump's debug view is grabbed by its caption right of the pump's own surface, which stays on
// top of the debug view's left side.
constexpr int grabFromLeft = 330;
// Where the operator moves it, from where it opened: a little right, and down until its caption lies
// below the structure panel, which comes back at its place at the next start, before or after the
// debug view, and would hide the caption's buttons.
constexpr int movedRight = 20;
constexpr int belowThePanel = 20;

std::string windowStates(const std::filesystem::path& project) {
    std::ifstream in(project / "Windowstates.ascii", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The debug view's surface 0 in the window-state file (the only debug view of the journey): its
// frame's left, top, right and bottom, and the word "open" or "closed"; empty when the file holds
// no such entry.
struct DebugViewState {
    std::string frame;
    std::string mark;
};
DebugViewState debugViewState(const std::string& states) {
    std::smatch found;
    if (!std::regex_search(
            states, found,
            std::regex(
                R"(ModulView: [^,\r\n]*, 0, 0, 1\r\nlinks[^(]*\((-?\d+, -?\d+, -?\d+, -?\d+), [^)]* (open|closed)\))"))) {
        return {};
    }
    return {found[1], found[2]};
}

} // namespace

class DebugViewPlace : public UserDay {
protected:
    // Where the pump's debug view's surface begins on the screen; empty when it is not there
    // within `seconds`.
    ScreenArea debugViewShown(int seconds = 30) {
        const ScreenArea anchor = waitUntilShown(drawnSurface(pumpDebugView, {}), pumpChartsBox, seconds);
        if (anchor.empty()) {
            return {};
        }
        return {anchor.x - pumpChartsBox.x, anchor.y - pumpChartsBox.y, 1, 1};
    }
    void endByTheMenu() {
        openMenu("Datei", "Beenden");
        EXPECT_EQ(programEnds(), 0) << programErrors();
    }
};

TEST_F(DebugViewPlace, ADebugViewOpenAtTheEndComesBackWhereItWasLeftAndOneClosedStaysClosed) {
    startController({});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    const ScreenArea opened = openPumpDebugView();
    ASSERT_FALSE(opened.empty()) << "the pump's debug view is not on the screen";

    step("the debug view is moved by its caption");
    const std::vector<std::string> panels = searchWindows({"--onlyvisible", "--name", structurePanelName});
    ASSERT_FALSE(panels.empty()) << "the structure panel that opened the pump is gone";
    const WindowPlace panel = placeOf(panels.front());
    const int movedDown = panel.y + panel.height + belowThePanel - (opened.y - captionHeight);
    const int grabX = opened.x + grabFromLeft;
    const int grabY = opened.y - captionHeight / 2;
    drag(grabX, grabY, grabX + movedRight, grabY + movedDown);
    ScreenArea moved;
    ASSERT_TRUE(within(20,
                       [&] {
                           moved = debugViewShown(0);
                           return !moved.empty() && moved.x == opened.x + movedRight && moved.y == opened.y + movedDown;
                       }))
        << "the debug view did not move from " << opened.x << "," << opened.y;
    endByTheMenu();
    const DebugViewState first = debugViewState(windowStates(project.path()));
    EXPECT_EQ(first.mark, "open") << windowStates(project.path());

    step("the second run");
    startProgram();
    const ScreenArea back = debugViewShown();
    ASSERT_FALSE(back.empty()) << "the debug view did not come back";
    EXPECT_EQ(back.x, moved.x);
    EXPECT_EQ(back.y, moved.y);

    step("the debug view is closed by its caption's last button");
    // Right of the grab the caption's blue runs up to its two buttons, the last one closes. The
    // caption is drawn whole once the same end shows in two shots.
    int buttons = 0;
    int width = 0;
    ASSERT_TRUE(within(20, [&] {
        const platform::Bitmap shot = screenshot();
        width = shot.width();
        int end = back.x + grabFromLeft;
        while (end < width && (shot.pixel(end, back.y - captionHeight / 2) & 0xFFFFFFU) == 0x466496U) {
            ++end;
        }
        const bool settled = end == buttons && end < width;
        buttons = end;
        return settled;
    })) << "no caption buttons: the blue ends at " << buttons;
    click(buttons + captionHeight + captionHeight / 2, back.y - captionHeight / 2);
    EXPECT_TRUE(within(20, [&] { return debugViewShown(0).empty(); })) << "the debug view stays";
    endByTheMenu();
    // Closed where and as large as it came back.
    const DebugViewState second = debugViewState(windowStates(project.path()));
    EXPECT_EQ(second.mark, "closed") << windowStates(project.path());
    EXPECT_EQ(second.frame, first.frame) << windowStates(project.path());

    step("the third run");
    startProgram();
    // The start opens the pump's surface and the debug views in one pass: once the pump is there,
    // a debug view to come back would be there too.
    EXPECT_FALSE(waitUntilShown(drawnSurface(pumpSurface, {}), pumpCircle, 30).empty())
        << "the pump's surface did not come back";
    EXPECT_TRUE(debugViewShown(0).empty()) << "the closed debug view came back";
    endByTheMenu();
}
