// Wrong passwords at the desk: each one is answered while the controller's values go on changing
// on the screen behind the boxes, and the link stays online throughout.

#include "journeys/UserDay.h"

#include <algorithm>

namespace {

// The pixels of an area of a picture, row by row.
std::vector<uint32_t> pixelsOf(const platform::Bitmap& picture, const ScreenArea& area) {
    std::vector<uint32_t> pixels;
    for (int y = area.y; y < area.y + area.height && y < picture.height(); ++y) {
        for (int x = area.x; x < area.x + area.width && x < picture.width(); ++x) {
            pixels.push_back(picture.pixel(x, y) & 0xFFFFFFU);
        }
    }
    return pixels;
}

} // namespace

class Password : public UserDay {
protected:
    // Whether the area of the screen comes to show something other than it shows now.
    bool valuesMoveOn(const ScreenArea& field) {
        const std::vector<uint32_t> now = pixelsOf(screenshot(), field);
        return within(30, [&] { return pixelsOf(screenshot(), field) != now; });
    }
};

TEST_F(Password, FourWrongPasswordsAreAnsweredWhileTheValuesChangeOnAndTheLinkStaysOnline) {
    // The pump's fault flags count on in the controller's status image, which the link polls.
    controllerCounts = "Pump.Faults";
    startController();
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    const ScreenArea field = openPumpDebugView();
    ASSERT_FALSE(field.empty()) << "the pump's debug view is not on the screen";
    ASSERT_TRUE(valuesMoveOn(field)) << "the pump's faults do not count on the screen";

    for (int entry = 1; entry <= 4; ++entry) {
        step("wrong password " + std::to_string(entry));
        const std::vector<std::string> before = programWindows();
        openMenu("Passwort", "Eingabe...");
        ASSERT_TRUE(typeIntoNewWindow(before, "falsch" + std::to_string(entry))) << "no password dialog";
        const std::string box = waitForBox(before);
        ASSERT_FALSE(box.empty()) << "entry " << entry << " was not answered";
        EXPECT_TRUE(valuesMoveOn(field)) << "the pump's faults stood still behind the answer to entry " << entry;
        EXPECT_TRUE(statusShows(true)) << "the link went offline with entry " << entry;
        key("Return");
        ASSERT_TRUE(within(30, [&] {
            const std::vector<std::string> shown = programWindows();
            return std::find(shown.begin(), shown.end(), box) == shown.end();
        })) << "the answer to entry " << entry << " does not go";
    }
    EXPECT_TRUE(valuesMoveOn(field)) << "the pump's faults stand still after the wrong entries";
    EXPECT_TRUE(statusShows(true)) << "the link is not online after the wrong entries";
}
