// Wrong passwords at the desk: each one is answered while the controller's values go on changing
// on the screen behind the boxes, and the link stays online throughout. A new password longer than
// the program stores is refused where it is typed, and the old one stays.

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
    // Waits until the window is gone.
    bool gone(const std::string& window) {
        return within(30, [&] {
            const std::vector<std::string> shown = programWindows();
            return std::find(shown.begin(), shown.end(), window) == shown.end();
        });
    }
    // Logs in with `entry` through Password > Log in; the box that answers it, empty when none.
    std::string logIn(const std::string& entry) {
        const std::vector<std::string> before = programWindows();
        openMenu("Passwort", "Eingabe...");
        if (!typeIntoNewWindow(before, entry)) {
            ADD_FAILURE() << "no password dialog";
            return {};
        }
        return waitForBox(before, 10);
    }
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

TEST_F(Password, ANewPasswordTooLongToStoreIsRefusedInTheDialogAndTheOldOneStays) {
    startController();
    startProgram();
    step("log in at level 1 with its default password");
    const std::string welcome = logIn("mipzu1");
    if (!welcome.empty()) {
        key("Return");
        ASSERT_TRUE(gone(welcome));
    }

    step("Password > Change: level 1 gets 40 characters");
    const std::vector<std::string> before = programWindows();
    openMenu("Passwort", "\u00c4ndern...");
    const std::string change = waitForBox(before);
    ASSERT_FALSE(change.empty()) << "no change dialog";
    const std::vector<std::string> withChange = programWindows();
    // The list's first line, level 1, below the dialog's upper border.
    const WindowPlace place = placeOf(change);
    doubleClick(place.x + 40, place.y + 20);
    const std::string entry = waitForOtherWindow(withChange);
    ASSERT_FALSE(entry.empty()) << "a double click on level 1 opened no password entry";
    ASSERT_TRUE(typeIntoNewWindow(withChange, std::string(40, 'q')));
    ASSERT_TRUE(gone(entry)) << "the password entry does not close";
    std::vector<std::string> known = withChange;
    known.push_back(entry);
    const std::string refusal = waitForBox(known);
    ASSERT_FALSE(refusal.empty()) << "the 40-character password was taken without a word";
    key("Return");
    ASSERT_TRUE(gone(refusal)) << "the refusal does not go";
    step("OK closes the change dialog");
    // OK is the right one of the two buttons centred at the dialog's foot, as GTK orders them; a
    // Return would go to the list and open the entry again.
    const WindowPlace dialog = placeOf(change);
    click(dialog.x + dialog.width / 2 + 45, dialog.y + dialog.height - 24);
    ASSERT_TRUE(gone(change)) << "the change dialog does not close";

    step("the 40 characters log nobody in; the old password still does");
    const std::string wrong = logIn(std::string(40, 'q'));
    ASSERT_FALSE(wrong.empty()) << "the 40-character password was stored";
    key("Return");
    ASSERT_TRUE(gone(wrong));
    // Answered as the first login was: a wrong one would bring the refusal where none came.
    const std::string again = logIn("mipzu1");
    EXPECT_EQ(again.empty(), welcome.empty()) << "the old password no longer logs in";
    if (!again.empty()) {
        key("Return");
        ASSERT_TRUE(gone(again));
    }
    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}
