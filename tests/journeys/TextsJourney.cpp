// What the operator reads: every item of the menus and the module menu's information lead to a
// window whose title says something (never empty, never question marks), and a parameter send whose acknowledgements never came back says that the
// controller may hold all, some or none of the set, never that there was no connection.

#include "journeys/UserDay.h"

#include "common/app/frame/AppCommands.h"
#include "common/app/state/MenuModel.h"
#include "support/ProgramRun.h"

#include <algorithm>
#include <regex>

namespace {

// The main surface, found by its circle; the tank's module icon on it.
const std::string mainSurface = "Root/0";
const ScreenArea circle{296, 16, 48, 48};
const ScreenArea tankIcon{300, 120, 30, 40};

std::string windowName(const std::string& window) {
    std::string name = runProgram("/usr/bin/xdotool", {"getwindowname", window}, {}, 20).out;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
        name.pop_back();
    }
    return name;
}

// A title that says nothing: empty, question marks, or only a number and a colon.
bool saysNothing(const std::string& title) {
    return title.find("???") != std::string::npos || std::regex_match(title, std::regex("[ 0-9:]*"));
}

// The items of the menus as a visualisation run shows them, by their keys of the menu table. Exit
// ends the run, and the full screen and the window arrangement open no window; the print preview is
// walked by its own journey.
std::vector<std::pair<std::string, std::string>> itemsToWalk() {
    Menu layout = childMenu130();
    removeModeItems(layout, StartMode::Visualize);
    const std::vector<TopMenuInfo>& table = menuTable();
    std::vector<std::pair<std::string, std::string>> items;
    for (std::size_t top = 0; top < table.size() && top < layout.tops.size(); ++top) {
        if (table[top].textKey.empty() || table[top].keyword == "WINDOW") {
            continue;
        }
        for (const MenuItem& entry : layout.tops[top].items) {
            const std::optional<MenuCommandInfo> info = menuCommandInfo(entry.command);
            if (entry.command == 0 || !info || info->textKey.empty()) {
                continue;
            }
            if (info->keyword == "F_APPEXIT" || info->keyword == "F_PRINTPREVIEW" || info->keyword == "V_FULLSCREEN") {
                continue;
            }
            items.emplace_back(std::string(table[top].textKey), std::string(info->textKey));
        }
    }
    return items;
}

} // namespace

class Texts : public UserDay {
protected:
    // Closes the window as a user does: Escape, else its close box's keys.
    void closeWindow(const std::string& window) {
        // A dialog that ends is hidden, not destroyed: it counts as closed once it no longer shows.
        const auto shown = [&] {
            const std::vector<std::string> windows = programWindows();
            return std::find(windows.begin(), windows.end(), window) != windows.end();
        };
        for (int tries = 0; tries < 3 && shown(); ++tries) {
            if (tries == 0) {
                key("Escape");
            } else {
                chord("alt+F4");
            }
            within(5, [&] { return !shown(); });
        }
    }
    // Closes every window that came since `known`, newest first.
    void closeNewWindows(const std::vector<std::string>& known) {
        for (int round = 0; round < 4; ++round) {
            const std::string window = waitForOtherWindow(known, 1);
            if (window.empty()) {
                return;
            }
            closeWindow(window);
        }
    }
};

TEST_F(Texts, EveryMenuItemLeadsToAWindowWithATitleThatSaysSomething) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    // The record panel, which may come up by itself, stays where it does not cover the menus.
    showRecordPanel();
    const std::vector<std::string> start = programWindows();

    for (const auto& [top, item] : itemsToWalk()) {
        const std::vector<std::string> before = programWindows();
        openMenu(top, item);
        const std::string window = waitForOtherWindow(before, 6);
        if (window.empty()) {
            // A greyed item leaves its menu open; a toggle opens nothing.
            key("Escape");
            continue;
        }
        const std::string title = windowName(window);
        screenshot("menu-" + item);
        EXPECT_FALSE(saysNothing(title)) << top << " > " << item << " opened a window titled \"" << title << "\"";
        closeNewWindows(before);
    }
    closeNewWindows(start);

    step("the tank's module menu: Module information");
    const ScreenArea found = waitUntilShown(drawnSurface(mainSurface, {"counter=42"}), circle, 20);
    ASSERT_FALSE(found.empty()) << "the main surface is not on the screen";
    const ScreenArea origin{found.x - circle.x, found.y - circle.y, 1, 1};
    const std::vector<std::string> before = programWindows();
    ASSERT_TRUE(chooseFromMenuOf(origin, tankIcon, 1)) << "no module menu on the tank's icon";
    const std::string box = waitForOtherWindow(before, 15);
    ASSERT_FALSE(box.empty()) << "no module information";
    EXPECT_FALSE(saysNothing(windowName(box)));
    screenshot("module-information");
    closeWindow(box);

    // Some items tell of what the sample lacks (a modem, a help file) with a message that counts;
    // the walk asks only for the program's end.
    openMenu("Datei", "Beenden");
    EXPECT_GE(programEnds(), 0) << programErrors();
}

// The controller takes each piece of the set but its acknowledgements never come back, as when the
// cable is pulled during the send: the program says the send was cut short and what the controller
// may hold, fetches its set again, and never says that there was no connection.
TEST_F(Texts, ASendWhoseAcknowledgementsAreLostSaysWhatTheControllerMayHold) {
    controllerFaults = {"drop:136:20"};
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_TRUE(within(60, [&] { return controllerSays().find("parameters read") != std::string::npos; }));
    const std::vector<std::string> windows = programWindows();

    step("Parameter nach CTR");
    openMenu("Kommunikation", "Parameter nach CTR");
    EXPECT_FALSE(waitForOtherWindow(windows, 60).empty()) << "no word after the send";
    screenshot("cut-short");
    key("Return");
    ASSERT_TRUE(within(20, [&] { return waitForOtherWindow(windows, 0).empty(); }));
    EXPECT_TRUE(statusShows(true, 15));
    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();

    // The log holds the word the box showed. The fetch after the send may find the controller
    // answering or not; either word says what the controller may hold.
    EXPECT_TRUE(logShowsDialogText("INFO73") || logShowsDialogText("INFO74"))
        << "the word is not that the send was cut short";
    EXPECT_FALSE(logShowsDialogText("INFO34")) << "the send that went out was called no connection";
    EXPECT_FALSE(logShowsDialogText("INFO72")) << "a send without acknowledgement was called acknowledged";
}
