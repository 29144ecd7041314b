// Connecting: the program goes online with the controller, shows the controller's values and
// fetches its parameters; values written in the program reach the controller, and a write without
// a controller is refused with a message.

#include "journeys/UserDay.h"

namespace {

// The start surface of the sample project: its counter field, and the green square beside it
// that finds the surface on the screen.
const std::string startSurface = "0";
const ScreenArea greenSquare{195, 15, 50, 50};
const ScreenArea counterField{88, 12, 46, 28};

} // namespace

class Connect : public UserDay {
protected:
    // Whether the counter field on the screen equals the surface drawn with `value`, within the
    // time given.
    bool counterShows(const std::string& value, int seconds = 30) {
        const platform::Bitmap expected = drawnSurface(startSurface, {"counter=" + value});
        const ScreenArea fieldAndSquare{counterField.x, counterField.y,
                                        greenSquare.x + greenSquare.width - counterField.x,
                                        greenSquare.y + greenSquare.height - counterField.y};
        return !waitUntilShown(expected, fieldAndSquare, seconds).empty();
    }
    // Where the counter field stands on the screen; empty when the start surface is not shown.
    ScreenArea counterOnScreen() {
        const platform::Bitmap drawn = drawnSurface(startSurface, {});
        const ScreenArea anchor = waitUntilShown(drawn, greenSquare, 30);
        if (anchor.empty()) {
            return {};
        }
        return {anchor.x - greenSquare.x + counterField.x, anchor.y - greenSquare.y + counterField.y,
                counterField.width, counterField.height};
    }
    // Clicks the counter field of the start surface.
    void clickCounter() {
        const ScreenArea field = counterOnScreen();
        ASSERT_FALSE(field.empty()) << "the start surface is not on the screen";
        click(field.centreX(), field.centreY());
    }
};

TEST_F(Connect, TheProgramGoesOnlineShowsTheControllersValuesAndFetchesItsParameters) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    // The acquisition cycle of the sample is half a second: two cycles and the drawing, which a
    // busy machine can stretch to many seconds.
    EXPECT_TRUE(counterShows("42")) << "the counter does not show the controller's 42";

    openMenu("Kommunikation", "Parameter von CTR");
    EXPECT_TRUE(counterShows("42")) << "after the fetch the counter does not show 42";
    EXPECT_TRUE(statusShows(true));
    chord("alt+F4");
}

TEST_F(Connect, TheValueDialogAndAnIncActionWriteToTheController) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_TRUE(counterShows("42"));

    clickCounter();
    ASSERT_TRUE(typeInto("^Z(ä|ae)hler$", "7")) << "no value dialog";
    EXPECT_TRUE(controllerHolds("counter", "7")) << "the typed value did not reach the controller";
    EXPECT_TRUE(counterShows("7"));

    // The start surface's "Zählen" icon answers F8 and adds one.
    key("F8");
    EXPECT_TRUE(controllerHolds("counter", "8")) << "the INC action did not reach the controller";
    EXPECT_TRUE(counterShows("8"));
}

TEST_F(Connect, AWriteWithoutAControllerIsRefusedWithAMessage) {
    startProgram();
    // Without a controller the start tells that it could not open the port, in a box that waits for
    // nobody; the box is one of the windows before the write.
    ASSERT_FALSE(waitForBox({}, 60).empty()) << "the start does not say that the port could not be opened";
    ASSERT_TRUE(statusShows(false, 30)) << "the status bar does not show Offline";
    const ScreenArea field = counterOnScreen();
    ASSERT_FALSE(field.empty()) << "the start surface is not on the screen";
    // Without a controller the field shows no value; it must still show that after the write.
    // The surface comes up with its model's value before the first exchange marks it missing.
    const platform::Bitmap withZero = drawnSurface(startSurface, {"counter=0"});
    ASSERT_TRUE(within(30, [&] { return find(withZero, counterField).empty(); }))
        << "without a controller the field shows a value";
    const platform::Bitmap before = screenshot();
    std::vector<std::string> windows = programWindows();
    click(field.centreX(), field.centreY());
    const std::string valueDialog = waitForOtherWindow(windows);
    ASSERT_FALSE(valueDialog.empty()) << "no value dialog";
    windows.push_back(valueDialog);
    ASSERT_TRUE(typeInto("^Z(ä|ae)hler$", "5")) << "no value dialog";
    // A message says the value was not written, and the field keeps what it showed.
    EXPECT_FALSE(waitForOtherWindow(windows).empty()) << "no message";
    key("Return");
    EXPECT_FALSE(waitUntilShown(before, field).empty()) << "the field changed although nothing was written";
}

TEST_F(Connect, TheDialogOfAValueOutsideItsRangeStartsFromTheControllersNumberAndWritesNoLimit) {
    // The counter's High is 1000.
    startController({"counter=5396"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    const ScreenArea field = counterOnScreen();
    ASSERT_FALSE(field.empty()) << "the start surface is not on the screen";
    // Marked out of range: the field's alarm colours, red behind the number. The limit 1000 itself
    // lies inside the range and would show without them.
    const auto alarmPixels = [&] {
        const platform::Bitmap shot = screenshot();
        int count = 0;
        for (int y = field.y; y < field.y + field.height; ++y) {
            for (int x = field.x; x < field.x + field.width; ++x) {
                count += (shot.pixel(x, y) & 0xFFFFFFU) == 0xFF0000U;
            }
        }
        return count;
    };
    ASSERT_TRUE(within(30, [&] { return alarmPixels() > field.width * field.height / 4; }))
        << "the field does not show the controller's value as out of range";

    step("value dialog of 5396");
    std::vector<std::string> windows = programWindows();
    clickCounter();
    const std::string valueDialog = waitForOtherWindow(windows);
    ASSERT_FALSE(valueDialog.empty()) << "no value dialog";
    windows.push_back(valueDialog);
    // OK on what the dialog shows: the controller's 5396 is out of range and is refused with a
    // message; the limit 1000 is never written. The message stands whole on the screen, its title
    // bar below the main window's menu bar.
    const std::vector<ScreenArea> titles = menuTitles();
    ASSERT_FALSE(titles.empty()) << "no menu bar";
    const int barBottom = titles.front().y + titles.front().height;
    key("Return");
    const std::string rangeBox = waitForOtherWindow(windows);
    ASSERT_FALSE(rangeBox.empty()) << "OK on the controller's value was not refused";
    const WindowPlace box = placeOf(rangeBox);
    const platform::Bitmap shot = screenshot();
    // The window manager's title bar stands above the box's inside.
    constexpr int caption = 15;
    EXPECT_GE(box.y - caption, barBottom) << "the box at " << box.text() << " covers the menu bar ending at "
                                          << barBottom;
    EXPECT_TRUE(box.x >= 0 && box.x + box.width <= shot.width() && box.y + box.height <= shot.height())
        << "the box at " << box.text() << " leaves the screen";
    key("Return");
    // The dialog stays open for a value the operator types himself.
    chord("ctrl+a");
    ASSERT_TRUE(typeInto("^Z(ä|ae)hler$", "7")) << "the value dialog did not stay open";
    EXPECT_TRUE(controllerHolds("counter", "7")) << "the typed value did not reach the controller";
    EXPECT_EQ(controllerSays().find("value counter=1000\n"), std::string::npos) << "the dialog wrote the limit";
}

TEST_F(Connect, ATypedValueBetweenTwoStepsGoesAsTheNearestAndTheOperatorIsTold) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_TRUE(counterShows("42"));

    // The counter takes whole numbers: 7.4 lies nearest to 7, not to the 8 above it.
    std::vector<std::string> windows = programWindows();
    clickCounter();
    const std::string valueDialog = waitForOtherWindow(windows);
    ASSERT_FALSE(valueDialog.empty()) << "no value dialog";
    windows.push_back(valueDialog);
    ASSERT_TRUE(typeInto("^Z(ä|ae)hler$", "7.4")) << "no value dialog";
    EXPECT_TRUE(controllerHolds("counter", "7")) << "the typed value did not reach the controller as 7";
    EXPECT_FALSE(waitForOtherWindow(windows).empty()) << "no word that the value sent is not the one typed";
    key("Return");
    EXPECT_EQ(controllerSays().find("value counter=8\n"), std::string::npos) << "7.4 went up to 8";
}
