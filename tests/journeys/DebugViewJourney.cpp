// Watching a state machine live: from the structure panel the user opens the pump's surface, its
// module menu's "Module debug" opens the pump's debug view, and the icon beside the machine's state
// field opens the picture of the machine, where the state the controller reports is framed in red.

#include "journeys/UserDay.h"

#include <fstream>

namespace {

// The pump's debug view as the headless driver draws it (the pump's own surface stays on top of its
// left side): the icon of the machine Run stands beside the state field.
const ScreenArea runIcon{498, 25, 28, 28};
// The machine's picture: the inside of the unit state Pumping by its left border, with its initial
// point and the start of the state Slow, which no transition crosses, finds it (outside the
// states the window's background is its own); Pumping's box stands at the top, the
// state Idle below it (each area a few pixels larger than the box, for its frame).
const std::string machinePicture = "Root.Pump/debug:1";
const ScreenArea pumpingBody{15, 110, 40, 45};
const ScreenArea idleState{104, 346, 84, 44};
const ScreenArea pumpingState{8, 18, 258, 289};

// The controller's build lists the machine's state element in the flag block's free byte.
void listStateElement(const std::filesystem::path& project) {
    std::ofstream(project / "struct.lst", std::ios::app) << "000040\tBYTE\t1\tM0\tFLAG\tPump.Stat_Run\t1.0000\t7\n";
}

} // namespace

class DebugView : public UserDay {
protected:
    // Red pixels of the screen in `area`.
    int redIn(const ScreenArea& area) {
        const platform::Bitmap shot = screenshot();
        int count = 0;
        for (int y = std::max(0, area.y); y < std::min(shot.height(), area.y + area.height); ++y) {
            for (int x = std::max(0, area.x); x < std::min(shot.width(), area.x + area.width); ++x) {
                count += (shot.pixel(x, y) & 0xFFFFFFU) == 0xFF0000U;
            }
        }
        return count;
    }
};

// The controller reports state 1, Idle (the states count from 1 in the order they stand): the
// picture frames Idle's box and leaves the unit state Pumping above it plain.
TEST_F(DebugView, TheStateMachineIconOpensThePictureWithTheControllersStateFramedInRed) {
    listStateElement(project.path());
    startController({"Pump.Stat_Run=1"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";

    const ScreenArea view = openPumpDebugView();
    ASSERT_FALSE(view.empty()) << "the pump's debug view is not on the screen";
    click(view.x + runIcon.centreX(), view.y + runIcon.centreY());

    step("the machine's picture");
    // Drawn whole, as the window shows it: cut to the surface's own height the picture's rows round
    // a pixel apart.
    const platform::Bitmap picture = drawnSurface(machinePicture, {}, "600x700");
    const ScreenArea body = waitUntilShown(picture, pumpingBody);
    ASSERT_FALSE(body.empty()) << "the picture of the machine Run is not on the screen";
    const auto onScreen = [&](const ScreenArea& part) {
        return ScreenArea{body.x - pumpingBody.x + part.x, body.y - pumpingBody.y + part.y, part.width, part.height};
    };
    // A frame round the box, not a few stray pixels.
    EXPECT_TRUE(within(20, [&] { return redIn(onScreen(idleState)) > idleState.width + idleState.height; }))
        << "the state Idle that the controller reports is not framed in red";
    EXPECT_EQ(redIn(onScreen(pumpingState)), 0) << "the state Pumping, which the controller does not report, is framed";
    screenshot("machine");

    // The program ends cleanly with the structure panel still open.
    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
    EXPECT_EQ(programErrors().find("Exception"), std::string::npos) << programErrors();
}
