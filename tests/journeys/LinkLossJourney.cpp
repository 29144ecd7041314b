// A pulled controller: one message tells of the loss, the status shows Offline, the menus stay
// reachable, and the program comes back online by itself when the controller returns.

#include "journeys/UserDay.h"

#include <signal.h>

class LinkLoss : public UserDay {};

TEST_F(LinkLoss, APulledControllerIsReportedOnceAndTheProgramComesBackOnline) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";

    const std::vector<std::string> before = programWindows();
    pullLine();
    const std::string message = waitForOtherWindow(before, 30);
    ASSERT_FALSE(message.empty()) << "no message about the lost controller";
    EXPECT_TRUE(statusShows(false, 15)) << "the status bar does not show Offline";
    key("Return");
    // The link tries again quietly: no second message while the controller stays away.
    EXPECT_TRUE(waitForOtherWindow(before, 12).empty()) << "the message stays, or a second one came";

    // The menus answer the mouse while the controller is away.
    openMenu("Einstellungen", "Raten...");
    EXPECT_FALSE(waitForWindow(anyLanguage("Raten"), 10).empty()) << "the rates dialog did not open";
    key("Escape");

    plugLine();
    EXPECT_TRUE(statusShows(true, 30)) << "the program did not come back online";
    // The loss was a counted error, which the exit code reports.
    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 1);
}
