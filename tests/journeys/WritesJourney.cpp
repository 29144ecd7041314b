// Writes from the operator's desk reach the controller as what the operator asked, or are refused
// with a word: a text parameter typed into its dialog and confirmed with Return, a value dialog
// that starts from no value, a number typed with a decimal comma on a German desk, an INC key
// pressed quickly again and again, and a write while a recording plays back.

#include "journeys/UserDay.h"

#include <algorithm>
#include <fstream>

namespace {

// The start surface: its counter field, and the green square beside it that finds the surface.
const std::string startSurface = "0";
const ScreenArea greenSquare{195, 15, 50, 50};
const ScreenArea counterField{88, 12, 46, 28};
// The main surface, found by its circle; the tank's module icon on it; the tank's debug view, found
// by the labels left of its fields.
const std::string mainSurface = "Root/0";
const ScreenArea circle{296, 16, 48, 48};
const ScreenArea tankIcon{300, 120, 30, 40};
const std::string tankDebug = "Root.Tank/debug:0";
// The record panel's Play button, from its inside's upper left corner.
const ScreenArea playButton{8, 25, 30, 30};

// Where two drawings of one surface differ: the place of the field whose value they set apart.
ScreenArea differing(const platform::Bitmap& a, const platform::Bitmap& b) {
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if ((a.pixel(x, y) & 0xFFFFFFU) != (b.pixel(x, y) & 0xFFFFFFU)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? ScreenArea{} : ScreenArea{left, top, right - left + 1, bottom - top + 1};
}

} // namespace

class Writes : public UserDay {
protected:
    // Where the start surface's counter field stands on the screen; empty when it is not shown.
    ScreenArea counterOnScreen() {
        const ScreenArea anchor = waitUntilShown(drawnSurface(startSurface, {}), greenSquare, 30);
        if (anchor.empty()) {
            return {};
        }
        return {anchor.x - greenSquare.x + counterField.x, anchor.y - greenSquare.y + counterField.y,
                counterField.width, counterField.height};
    }
    // Whether the counter field and the square beside it show the surface drawn with `value`.
    bool counterShows(const std::string& value, int seconds = 30) {
        const platform::Bitmap expected = drawnSurface(startSurface, {"counter=" + value});
        const ScreenArea fieldAndSquare{counterField.x, counterField.y,
                                        greenSquare.x + greenSquare.width - counterField.x,
                                        greenSquare.y + greenSquare.height - counterField.y};
        return !waitUntilShown(expected, fieldAndSquare, seconds).empty();
    }
    // Opens the tank's debug view from its module icon on the main surface; false when it failed.
    bool openTankDebugView() {
        const ScreenArea found = waitUntilShown(drawnSurface(mainSurface, {"counter=0"}), circle, 30);
        return !found.empty() && chooseFromMenuOf({found.x - circle.x, found.y - circle.y, 1, 1}, tankIcon, 2);
    }
    // The values the controller reported for `name`, in order.
    std::vector<std::string> reportsOf(const std::string& name) {
        std::vector<std::string> reports;
        const std::string said = controllerSays();
        const std::string head = "\nvalue " + name + "=";
        for (std::size_t at = said.find(head); at != std::string::npos; at = said.find(head, at + 1)) {
            const std::size_t from = at + head.size();
            reports.push_back(said.substr(from, said.find('\n', from) - from));
        }
        return reports;
    }
};

// Label and Note of the pump's debug view: the text typed and confirmed with Return goes to the
// controller as a parameter set, and the field then shows it.
TEST_F(Writes, ATextParameterTypedAndConfirmedWithReturnReachesTheControllerAndShows) {
    startController({"Pump.Label=Ostpumpe", "Pump.Note=Ventil B"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    const ScreenArea view = openPumpDebugView();
    ASSERT_FALSE(view.empty()) << "the pump's debug view is not on the screen";
    // The structure panel stands over the view's parameters: its tool bar button puts it away.
    ASSERT_TRUE(clickIn(mainWindowName, 214, 46));
    ASSERT_TRUE(waitForWindowGone(structurePanelName)) << "the structure panel stays over the debug view";

    struct Case {
        std::string element;
        std::string dialog;
        std::string before;
        std::string typed;
    };
    const Case cases[] = {
        {"Label", "^Bezeichnung$", "Ostpumpe", "Westpumpe"},
        {"Note", "^Hinweis$", "Ventil B", "Ventil C"},
    };
    for (const Case& c : cases) {
        step("the text of " + c.element);
        // The parameters' box stands right of the view's first picture: drawn whole.
        const platform::Bitmap before = drawnSurface(pumpDebugView, {c.element + "=" + c.before}, "900x700");
        const platform::Bitmap after = drawnSurface(pumpDebugView, {c.element + "=" + c.typed}, "900x700");
        const ScreenArea field = differing(before, after);
        ASSERT_FALSE(field.empty()) << c.element << " is not drawn in the debug view";
        ASSERT_FALSE(waitUntilShown(before, field).empty()) << c.element << " does not show the controller's text";
        click(view.x + field.x + 2, view.y + field.centreY());
        ASSERT_FALSE(waitForWindow(c.dialog).empty()) << "no text dialog for " << c.element;
        chord("ctrl+a");
        // typeInto ends with Return: it must confirm, not break the line.
        ASSERT_TRUE(typeInto(c.dialog, c.typed));
        EXPECT_TRUE(controllerHolds("Pump." + c.element, c.typed)) << c.element << " did not reach the controller";
        EXPECT_TRUE(waitForWindowGone(c.dialog)) << "Return did not confirm the text of " << c.element;
        EXPECT_FALSE(waitUntilShown(after, field).empty()) << c.element << " does not show the new text";
        EXPECT_NE(controllerSays().find("parameter header"), std::string::npos) << "no parameter set was sent";
    }
}

// Tank.Pressure holds the controller's no-value marker: its dialog starts with NoValue ticked.
// Unticked, the field is empty and OK on it is refused with a word; a digit typed right after
// unticking lands in the field and is what goes to the controller. No filler 0 is ever written.
TEST_F(Writes, UntickingNoValueLeavesAnEmptyFieldThatOkRefusesAndTakesTheNextDigit) {
    startController({"Tank.Pressure=-21474836.47", "Tank.Level=44.4"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_TRUE(openTankDebugView()) << "no tank debug view from the main surface's tank icon";
    // The level's field finds the view; the pressure's lies where its drawings differ.
    const platform::Bitmap withLevel = drawnSurface(tankDebug, {"Level=44.4", "Pressure=2.5"});
    const ScreenArea level = differing(withLevel, drawnSurface(tankDebug, {"Level=33.3", "Pressure=2.5"}));
    const ScreenArea pressure = differing(withLevel, drawnSurface(tankDebug, {"Level=44.4", "Pressure=3.5"}));
    ASSERT_FALSE(level.empty() || pressure.empty()) << "the tank's debug view draws no level or pressure";
    const ScreenArea levelOnScreen = waitUntilShown(withLevel, level);
    ASSERT_FALSE(levelOnScreen.empty()) << "the tank's debug view does not show the controller's level";
    const int pressureX = levelOnScreen.x - level.x + pressure.x + 2;
    const int pressureY = levelOnScreen.y - level.y + pressure.centreY();
    // The dialog's NoValue box, in the dialog's units of 186 x 92 across its inside.
    // The click has been taken once the box no longer shows its tick.
    const auto untickNoValue = [&](const std::string& dialog) {
        const WindowPlace inside = placeOf(dialog);
        const ScreenArea box{inside.x + inside.width * 130 / 186, inside.y + inside.height * 42 / 92,
                             inside.width * 10 / 186, inside.height * 10 / 92};
        const auto boxPicture = [&] {
            const platform::Bitmap shot = screenshot();
            std::vector<uint32_t> pixels;
            for (int y = box.y; y < box.y + box.height; ++y) {
                for (int x = box.x; x < box.x + box.width; ++x) {
                    pixels.push_back(shot.pixel(x, y));
                }
            }
            return pixels;
        };
        const std::vector<uint32_t> ticked = boxPicture();
        click(inside.x + inside.width * 140 / 186, inside.y + inside.height * 47 / 92);
        return within(20, [&] { return boxPicture() != ticked; });
    };

    step("OK on the empty field");
    std::vector<std::string> windows = programWindows();
    click(pressureX, pressureY);
    const std::string dialog = waitForOtherWindow(windows);
    ASSERT_FALSE(dialog.empty()) << "no value dialog on the pressure";
    windows.push_back(dialog);
    ASSERT_TRUE(untickNoValue(dialog)) << "NoValue does not untick";
    key("Return");
    const std::string refusal = waitForBox(windows);
    EXPECT_FALSE(refusal.empty()) << "OK on the empty field was not refused with a word";
    key("Return");
    ASSERT_TRUE(within(30, [&] {
        const std::vector<std::string> shown = programWindows();
        return std::find(shown.begin(), shown.end(), refusal) == shown.end();
    })) << "the refusal does not go";
    const std::vector<std::string> stillOpen = programWindows();
    EXPECT_NE(std::find(stillOpen.begin(), stillOpen.end(), dialog), stillOpen.end())
        << "the dialog closed on an empty field";
    key("Escape");

    step("a digit right after unticking");
    windows = programWindows();
    click(pressureX, pressureY);
    const std::string again = waitForOtherWindow(windows);
    ASSERT_FALSE(again.empty()) << "no value dialog on the pressure the second time";
    // The digit follows as soon as the box shows its tick gone.
    ASSERT_TRUE(untickNoValue(again)) << "NoValue does not untick the second time";
    type("7");
    key("Return");
    ASSERT_TRUE(within(30, [&] {
        const std::vector<std::string> reports = reportsOf("Tank.Pressure");
        return !reports.empty() && std::stod(reports.back()) == 7.0;
    })) << "the typed 7 did not reach the controller: " << controllerSays();
    for (const std::string& report : reportsOf("Tank.Pressure")) {
        EXPECT_NE(std::stod(report), 0.0) << "a filler 0 was written";
    }
}

// The desk in German with its decimal comma (the model's desk languages and LD=1): 1,5 typed into
// the tank level's value dialog reaches the controller as 1.5, and the field shows 1,5.
TEST_F(Writes, ADecimalCommaTypedOnAGermanDeskIsTheDecimalSeparator) {
    const auto replaceIn = [](const std::filesystem::path& file, const std::string& from, const std::string& to) {
        std::string text = fileText(file);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " not in " << file;
        text.replace(at, from.size(), to);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    };
    replaceIn(project / "config.ini", "VisLanguage=-1", "VisLanguage=1");
    replaceIn(project / "modul.xml", "LC=GR+UK", "LV=UK+GR, LC=GR+UK");
    replaceIn(project / "modul.xml", "DE=0,", "DE=0, LD=1,");
    ASSERT_FALSE(HasFatalFailure());
    drawInDeskLanguage = true;
    startController({"Tank.Level=44.4", "Tank.Pressure=2.5"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_TRUE(openTankDebugView()) << "no tank debug view from the main surface's tank icon";
    const platform::Bitmap before = drawnSurface(tankDebug, {"Level=44.4", "Pressure=2.5"});
    const platform::Bitmap after = drawnSurface(tankDebug, {"Level=1.5", "Pressure=2.5"});
    const ScreenArea level = differing(before, after);
    ASSERT_FALSE(level.empty()) << "the tank's debug view draws no level";
    const ScreenArea levelOnScreen = waitUntilShown(before, level);
    ASSERT_FALSE(levelOnScreen.empty()) << "the tank's debug view does not show the controller's level";

    std::vector<std::string> windows = programWindows();
    click(levelOnScreen.x + 2, levelOnScreen.centreY());
    const std::string dialog = waitForOtherWindow(windows);
    ASSERT_FALSE(dialog.empty()) << "no value dialog on the level";
    chord("ctrl+a");
    type("1,5");
    key("Return");
    EXPECT_TRUE(controllerHolds("Tank.Level", "1.5"))
        << "1,5 did not reach the controller as 1.5: " << controllerSays();
    for (const std::string& report : reportsOf("Tank.Level")) {
        EXPECT_NE(report, "15") << "the comma was dropped";
    }
    EXPECT_TRUE(waitForWindowGone(dialog)) << "the dialog stays";
    EXPECT_FALSE(waitUntilShown(after, level).empty()) << "the level's field does not show 1,5";
}

// Five presses of the start surface's INC key (F8), as quick as the keyboard gives them: five
// increments, each one sent, and the field shows the last.
TEST_F(Writes, EveryF8PressIsOneIncrementHoweverQuick) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_TRUE(counterShows("42"));
    // A write through the dialog gives the surface the keys, as the operator's own click does.
    const ScreenArea field = counterOnScreen();
    ASSERT_FALSE(field.empty()) << "the start surface is not on the screen";
    click(field.centreX(), field.centreY());
    ASSERT_TRUE(typeInto("^Z(ä|ae)hler$", "7")) << "no value dialog";
    ASSERT_TRUE(controllerHolds("counter", "7"));
    ASSERT_TRUE(counterShows("7"));

    for (int press = 0; press < 5; ++press) {
        key("F8");
    }
    EXPECT_TRUE(controllerHolds("counter", "12")) << "five presses did not give five increments: " << controllerSays();
    EXPECT_TRUE(counterShows("12"));
    const std::vector<std::string> reports = reportsOf("counter");
    EXPECT_EQ(std::vector<std::string>(reports.end() - std::min<std::ptrdiff_t>(6, reports.size()), reports.end()),
              (std::vector<std::string>{"7", "8", "9", "10", "11", "12"}))
        << "the increments were not one by one";
}

// In the play-back mode the counter shows a recorded value: a click on it and F8 are refused with a
// word, no dialog offers the recorded value as the current one, and nothing reaches the controller.
TEST_F(Writes, AWriteDuringPlaybackIsRefusedWithAWord) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_TRUE(counterShows("42"));
    showRecordPanel();
    ASSERT_TRUE(clickIn(anyLanguage("RecPanel"), playButton.centreX(), playButton.centreY())) << "no record panel";
    runProgram("/usr/bin/xdotool", {"mousemove", "0", "0"}, {}, 20);
    ASSERT_TRUE(statusShowsNoMark()) << "the program did not go into play-back";

    const ScreenArea field = counterOnScreen();
    ASSERT_FALSE(field.empty()) << "the start surface is not on the screen";
    std::vector<std::string> windows = programWindows();
    click(field.centreX(), field.centreY());
    const std::string refusal = waitForBox(windows);
    ASSERT_FALSE(refusal.empty()) << "the click on the counter was not refused with a word";
    EXPECT_TRUE(waitForWindow("^Z(ä|ae)hler$", 1).empty()) << "a value dialog offers the recorded value";
    key("Return");
    ASSERT_TRUE(within(30, [&] {
        const std::vector<std::string> shown = programWindows();
        return std::find(shown.begin(), shown.end(), refusal) == shown.end();
    })) << "the refusal does not go";

    windows = programWindows();
    key("F8");
    EXPECT_FALSE(waitForBox(windows).empty()) << "F8 during play-back was not refused with a word";
    key("Return");
    EXPECT_EQ(reportsOf("counter"), std::vector<std::string>{"42"}) << "the controller was written during play-back";
}
