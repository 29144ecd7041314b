// Reconnecting: a controller that goes away and comes back, and a device that appears only after the
// program started. The status, the values and what brings them back agree at every moment: no old
// value is shown as live, a box of the program stops none of its views, and the program ends at
// SIGTERM whatever box is open.

#include "journeys/UserDay.h"

#include <algorithm>
#include <chrono>
#include <regex>
#include <signal.h>
#include <thread>

namespace {

// The start surface of the sample project: its counter field, and the green square beside it that
// finds the surface on the screen.
const std::string startSurface = "0";
const ScreenArea greenSquare{195, 15, 50, 50};
const ScreenArea counterField{88, 12, 46, 28};
const ScreenArea fieldAndSquare{counterField.x, counterField.y, greenSquare.x + greenSquare.width - counterField.x,
                                greenSquare.y + greenSquare.height - counterField.y};

bool contains(const std::vector<std::string>& windows, const std::string& window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace

class Reconnect : public UserDay {
protected:
    // Waits until `done` holds for a screenshot, and fails the journey (once) when a screenshot
    // shows the status Online while the counter shows `oldValue`.
    bool watchUntil(int seconds, const platform::Bitmap& oldValue,
                    const std::function<bool(const platform::Bitmap&)>& done) {
        bool reported = false;
        return within(seconds, [&] {
            const platform::Bitmap shot = screenshot();
            if (!reported && statusIn(shot, true) && !findIn(shot, oldValue, fieldAndSquare).empty()) {
                reported = true;
                shot.savePng(std::filesystem::current_path() / "old-value-live.png");
                ADD_FAILURE() << "the status says Online while the counter shows the old value (old-value-live.png)";
            }
            return done(shot);
        });
    }
    // Answers a message box: Return once it has the keys, which a click on its text gives it.
    void answer(const std::string& box) {
        for (int i = 0; i < 30 && contains(programWindows(), box); ++i) {
            const WindowPlace place = placeOf(box);
            click(place.x + place.width / 2, place.y + place.height / 3);
            // The box's OK takes Return once it has the keys; on a busy machine the click may reach
            // it before the button holds the focus, and Escape answers an OK box as well.
            key(i % 2 == 0 ? "Return" : "Escape");
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
        ASSERT_FALSE(contains(programWindows(), box)) << "the box does not go";
    }
};

TEST_F(Reconnect, AControllerRestartedWhileItsLossIsStillOnTheScreenNeverShowsAnOldValueAsLive) {
    const platform::Bitmap with42 = drawnSurface(startSurface, {"counter=42"});
    const platform::Bitmap with77 = drawnSurface(startSurface, {"counter=77"});
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_FALSE(waitUntilShown(with42, fieldAndSquare, 10).empty()) << "the counter does not show the controller's 42";

    const std::vector<std::string> before = programWindows();
    stopController();
    const std::string box = waitForOtherWindow(before, 30);
    ASSERT_FALSE(box.empty()) << "no message about the lost controller";
    // The box stops no view: behind it the status turns Offline and the counter loses its value.
    EXPECT_TRUE(watchUntil(30, with42, [&](const platform::Bitmap& shot) {
        return statusIn(shot, false) && findIn(shot, with42, fieldAndSquare).empty();
    })) << "behind the box the views still show the lost controller";

    startController({"counter=77"});
    EXPECT_TRUE(watchUntil(60, with42, [&](const platform::Bitmap& shot) {
        return statusIn(shot, true) && !findIn(shot, with77, fieldAndSquare).empty();
    })) << "behind the box the program does not show the restarted controller's 77 Online";
    EXPECT_TRUE(contains(programWindows(), box)) << "the box went by itself";

    answer(box);
    // Nothing more to do for the values: they stay the controller's.
    EXPECT_TRUE(watchUntil(5, with42, [&](const platform::Bitmap& shot) {
        return statusIn(shot, true) && !findIn(shot, with77, fieldAndSquare).empty();
    })) << "after the box the counter does not show 77 Online";
    EXPECT_TRUE(waitForOtherWindow(before, 5).empty()) << "a second message came";
    sendSignal(SIGTERM);
    // The loss was a counted error, which the exit code reports.
    EXPECT_EQ(programEnds(), 1);
}

TEST_F(Reconnect, AProgramStartedBeforeItsDeviceSaysSoOnceAndConnectsWhenTheDeviceAppears) {
    mapPortToAdapter();
    startRun({});
    waitForMainWindow();
    const std::string box = waitForBox({}, 60);
    ASSERT_FALSE(box.empty()) << "the start does not say that the device is missing";
    answer(box);
    ASSERT_TRUE(statusShows(false, 30)) << "the status bar does not show Offline";
    // Said once: no more messages while the device stays away.
    const std::vector<std::string> known = programWindows();
    EXPECT_TRUE(waitForOtherWindow(known, 20).empty()) << "a second message came while the device was away";

    startController({"counter=42"});
    EXPECT_TRUE(statusShows(true, 30)) << "the program did not connect when the device appeared";
    const platform::Bitmap with42 = drawnSurface(startSurface, {"counter=42"});
    EXPECT_FALSE(waitUntilShown(with42, fieldAndSquare, 15).empty()) << "the counter does not show the controller's 42";

    // A box open at SIGTERM is cancelled: the pulled adapter's message, then the close.
    pullLine();
    ASSERT_FALSE(waitForOtherWindow(known, 30).empty()) << "no message about the pulled adapter";
    const auto asked = std::chrono::steady_clock::now();
    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(40), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(25));
}

TEST_F(Reconnect, ASignalEndsTheProgramWhileItsStartSaysTheDeviceIsMissing) {
    mapPortToAdapter();
    startRun({});
    waitForMainWindow();
    ASSERT_FALSE(waitForBox({}, 60).empty()) << "the start does not say that the device is missing";
    const auto asked = std::chrono::steady_clock::now();
    sendSignal(SIGTERM);
    // A device that is not there is no counted error.
    EXPECT_EQ(programEnds(40), 0) << "the program did not end as its close command ends it";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(25));
}
