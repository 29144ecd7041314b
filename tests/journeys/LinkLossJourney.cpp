// A pulled controller: one message tells of the loss, the status shows Offline, the menus stay
// reachable, and the program comes back online by itself when the controller returns.

#include "journeys/UserDay.h"

#include <algorithm>
#include <signal.h>

namespace {

bool contains(const std::vector<std::string>& windows, const std::string& window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace

class LinkLoss : public UserDay {};

TEST_F(LinkLoss, APulledControllerIsReportedOnceAndTheProgramComesBackOnline) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";

    const std::vector<std::string> before = programWindows();
    pullLine();
    const std::string message = waitForOtherWindow(before, 60);
    ASSERT_FALSE(message.empty()) << "no message about the lost controller";
    EXPECT_TRUE(statusShows(false)) << "the status bar does not show Offline";
    // Return answers the message once it has the keys; a click on its text gives them to it.
    for (int i = 0; i < 10 && contains(programWindows(), message); ++i) {
        const WindowPlace place = placeOf(message);
        click(place.x + place.width / 2, place.y + place.height / 3);
        key("Return");
        within(5, [&] { return !contains(programWindows(), message); });
    }
    ASSERT_FALSE(contains(programWindows(), message)) << "the message does not go";
    // The link tries again quietly: no second message while the controller stays away.
    EXPECT_TRUE(waitForOtherWindow(before, 12).empty()) << "a second message came";

    // The menus answer the mouse while the controller is away.
    openMenu("Einstellungen", "Raten...");
    EXPECT_FALSE(waitForWindow(anyLanguage("Raten")).empty()) << "the rates dialog did not open";
    key("Escape");

    plugLine();
    EXPECT_TRUE(statusShows(true, 60)) << "the program did not come back online";
    // The loss was a counted error, which the exit code reports.
    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 1);
}
