// A pulled controller: one message tells of the loss, the status shows Offline, the menus stay
// reachable, and the program comes back online by itself when the controller returns.

#include "journeys/UserDay.h"
#include "support/RecordedValues.h"

#include <algorithm>
#include <set>
#include <signal.h>
#include <sstream>

namespace {

bool contains(const std::vector<std::string>& windows, const std::string& window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The main surface, found by its circle; the tank's module icon on it.
const std::string mainSurface = "Root/0";
const ScreenArea circle{296, 16, 48, 48};
const ScreenArea tankIcon{300, 120, 30, 40};
// The tank's debug view: the fields of its level and pressure with their units.
const std::string tankDebug = "Root.Tank/debug:0";
const ScreenArea tankFields{144, 22, 75, 40};
// The pump's debug view drawn wide enough for all its boxes: the box of its inputs (Faults) and
// the rows of its parameters Mode and Flush.
const std::string pumpDebugSize = "800x120";
const ScreenArea pumpInputs{10, 8, 250, 62};
const ScreenArea pumpMode{530, 8, 250, 24};
const ScreenArea pumpFlush{530, 62, 250, 20};
// The record panel's Rec button in its Receiving row, from its inside's upper left corner.
const ScreenArea recordButton{48, 178, 30, 30};
// The record panel's count of the records taken.
const ScreenArea receivedCount{8, 216, 100, 22};

std::vector<std::string> recorded(const std::filesystem::path& file, const std::string& variable) {
    return ncdumpValues(runProgram("/usr/bin/ncdump", {"-v", variable, file.string()}, {}, 20).out, variable);
}

} // namespace

class LinkLoss : public UserDay {
protected:
    // Pulls the cable, waits for Offline and answers the one message about the loss.
    void pullTheCable() {
        step("pull the cable");
        const std::vector<std::string> before = programWindows();
        pullLine();
        ASSERT_TRUE(statusShows(false, 60)) << "the status bar does not show Offline";
        answerTheMessage(waitForOtherWindow(before, 30));
    }
    // Answers the message about the lost line, which takes Return once it has the keys.
    void answerTheMessage(const std::string& message) {
        for (int i = 0; i < 10 && contains(programWindows(), message); ++i) {
            const WindowPlace place = placeOf(message);
            click(place.x + place.width / 2, place.y + place.height / 3);
            key("Return");
            within(5, [&] { return !contains(programWindows(), message); });
        }
    }
};

TEST_F(LinkLoss, APulledControllerIsReportedOnceAndTheProgramComesBackOnline) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";

    const std::vector<std::string> before = programWindows();
    pullLine();
    const std::string message = waitForOtherWindow(before, 60);
    ASSERT_FALSE(message.empty()) << "no message about the lost controller";
    EXPECT_TRUE(statusShows(false)) << "the status bar does not show Offline";
    answerTheMessage(message);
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

// The cable pulled while the pump's debug view shows the controller's values: its faults, mode and
// flush selection come to show no value, as the headless driver draws the view before any source
// answered; the faults never as four set bits, the flush selection never as the last one sent.
TEST_F(LinkLoss, APulledCableLeavesThePumpsFaultsModeAndFlushWithoutValue) {
    startController({"Pump.Faults=5", "Pump.Mode=2", "Pump.Flush=1"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_FALSE(openPumpDebugView().empty()) << "the pump's debug view is not on the screen";
    // The structure panel, which opened the view, moves off the view's parameters.
    runProgram("/usr/bin/xdotool", {"search", "--name", structurePanelName, "windowmove", "%@", "800", "600"}, {}, 20);
    const platform::Bitmap live = drawnSurface(pumpDebugView, {"Faults=5", "Mode=2", "Flush=1"}, pumpDebugSize);
    for (const ScreenArea& box : {pumpInputs, pumpMode, pumpFlush}) {
        ASSERT_FALSE(waitUntilShown(live, box, 30).empty())
            << "the box at " << box.x << "," << box.y << " does not show the controller's value";
    }
    screenshot("online");

    pullTheCable();
    ASSERT_FALSE(HasFatalFailure());
    const platform::Bitmap nothing = drawnSurface(pumpDebugView, {}, pumpDebugSize);
    for (const ScreenArea& box : {pumpInputs, pumpMode, pumpFlush}) {
        EXPECT_FALSE(waitUntilShown(nothing, box, 30).empty())
            << "the box at " << box.x << "," << box.y << " shows values the controller did not send";
    }
    screenshot("offline");
    sendSignal(SIGTERM);
    programEnds();
}

// The cable pulled while the tank's debug view shows the controller's level and pressure and a
// recording runs: the fields come to show no value, as the headless driver draws an element
// without value; the records after the pull, and their CSV fields, hold no number but those the
// controller sent (the markers in the recording, empty fields in the CSV).
TEST_F(LinkLoss, APulledCableLeavesNoNumberTheControllerDidNotSendOnScreenInTheRecordingOrItsExport) {
    startController({"Tank.Level=44.4", "Tank.Pressure=2.5", "Pump.Motor.Temp=21.5"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    const ScreenArea found = waitUntilShown(drawnSurface(mainSurface, {"counter=0"}), circle, 30);
    ASSERT_FALSE(found.empty()) << "the main surface is not on the screen";
    const ScreenArea origin{found.x - circle.x, found.y - circle.y, 1, 1};

    step("record");
    showRecordPanel();
    const platform::Bitmap noRecords = pictureIn(anyLanguage("RecPanel"), receivedCount);
    ASSERT_TRUE(clickIn(anyLanguage("RecPanel"), recordButton.centreX(), recordButton.centreY())) << "no record panel";
    runProgram("/usr/bin/xdotool", {"mousemove", "0", "0"}, {}, 20);
    // The records count up: the recording runs before the cable is pulled (a click that the panel
    // did not take would leave the recording to start with a later key).
    ASSERT_TRUE(within(30, [&] { return !samePicture(pictureIn(anyLanguage("RecPanel"), receivedCount), noRecords); }))
        << "no records come in";

    step("the tank's debug view");
    ASSERT_TRUE(chooseFromMenuOf(origin, tankIcon, 2)) << "no module menu on the tank's icon";
    const platform::Bitmap live = drawnSurface(tankDebug, {"Level=44.4", "Pressure=2.5"});
    ASSERT_FALSE(waitUntilShown(live, tankFields, 30).empty()) << "the debug view does not show the controller's level";
    screenshot("online");

    pullTheCable();
    ASSERT_FALSE(HasFatalFailure());
    // The fields leave the controller's numbers, and show neither them nor 0 (a number drawn as
    // the headless driver draws it) while the line stays away.
    const platform::Bitmap zero = drawnSurface(tankDebug, {"Level=0", "Pressure=0"});
    EXPECT_TRUE(within(30, [&] { return find(live, tankFields).empty(); })) << "the debug view keeps the old numbers";
    EXPECT_FALSE(within(5, [&] { return !find(live, tankFields).empty() || !find(zero, tankFields).empty(); }))
        << "the debug view shows numbers the controller did not send";
    screenshot("offline");

    step("stop and save the recording");
    ASSERT_TRUE(clickIn(anyLanguage("RecPanel"), recordButton.centreX(), recordButton.centreY()));
    runProgram("/usr/bin/xdotool", {"mousemove", "0", "0"}, {}, 20);
    const std::filesystem::path saved = elsewhere / "loss.qlf";
    openMenu("Datei", "Speichern unter...");
    ASSERT_TRUE(typeIntoNewWindow(programWindows(), saved.string())) << "no file dialog";
    const std::filesystem::path measured = elsewhere / "loss_m.nc";
    ASSERT_TRUE(within(30, [&] { return !recorded(measured, "g3").empty(); })) << "no recording saved";

    // Each variable holds the controller's raw value or the marker of its type, which ncdump prints
    // signed (a record taken before the first answer reached the engine holds it too); the last
    // records, after the pull, the marker.
    struct Case {
        std::string variable;
        std::set<std::string> controllers;
        std::string marker;
    };
    const Case cases[] = {
        {"g3", {"215"}, "-32768"},     // Pump.Motor.Temp, a FLOAT of two bytes
        {"g4", {"0"}, "-32768"},       // Pump2.Motor.Temp
        {"g6", {"0"}, "-1"},           // Pump.Faults
        {"g13", {"0"}, "-2147483648"}, // StartTime
        {"g14", {"0"}, "-2147483648"}, // ServiceDate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        const std::vector<std::string> values = recorded(measured, c.variable);
        ASSERT_FALSE(values.empty());
        for (const std::string& value : values) {
            EXPECT_TRUE(c.controllers.count(value) == 1 || value == c.marker) << value;
        }
        EXPECT_EQ(values.back(), c.marker);
        EXPECT_TRUE(std::any_of(values.begin(), values.end(), [&](const std::string& value) {
            return c.controllers.count(value) == 1;
        })) << "no record of the controller's value: " << ::testing::PrintToString(values);
    }

    step("export");
    const std::filesystem::path csv = elsewhere / "export.csv";
    const std::string text = exportAscii(csv);
    ASSERT_FALSE(text.empty()) << "no CSV file";
    std::vector<std::string> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        rows.push_back(line);
    }
    ASSERT_GE(rows.size(), 4U) << text;
    const char separator = rows.front().find(';') != std::string::npos ? ';' : ',';
    const std::vector<std::string> heads = cells(rows.front(), separator);
    const std::vector<std::string> last = cells(rows.back(), separator);
    // The measured values of the last record, after the pull, are empty, not 0.0 or a marker's number.
    for (const std::string name : {"Pump.Motor.Temp", "Pump.Faults", "StartTime", "ServiceDate"}) {
        const auto column = std::find(heads.begin(), heads.end(), name);
        ASSERT_NE(column, heads.end()) << "no column " << name << " in " << rows.front();
        const std::size_t at = static_cast<std::size_t>(column - heads.begin());
        EXPECT_TRUE(at >= last.size() || last[at].empty())
            << name << " holds \"" << last[at] << "\" in " << rows.back();
    }
    sendSignal(SIGTERM);
    programEnds();
}
