// A pulled controller: one message tells of the loss, the status shows Offline, the menus stay
// reachable, and the program comes back online by itself when the controller returns.

#include "journeys/UserDay.h"
#include "support/RecordedValues.h"

#include <algorithm>
#include <fstream>
#include <functional>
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

// A field of a view: the element it shows, and its row in the view's surface (the element's name,
// its field and its unit).
struct Field {
    std::string element;
    ScreenArea row;
};

// A view that the last run left open, as lumeno-dump draws it (surface and size), found on the
// screen by a part of its picture that shows the same with and without values, and its fields.
struct View {
    std::string surface;
    std::string size;
    ScreenArea anchor;
    std::vector<Field> fields;
};

// The fields of a debug view: per box of 250 units from its left edge, its elements one a row of
// 20 units, the first ending 40 units down; a row holds the element's name, field and unit.
std::vector<Field> debugFields(const std::vector<std::pair<int, std::vector<std::string>>>& boxes) {
    std::vector<Field> fields;
    for (const auto& [left, elements] : boxes) {
        int bottom = 40;
        for (const std::string& element : elements) {
            fields.push_back({element, {left + 5, bottom - 19, 240, 20}});
            bottom += 20;
        }
    }
    return fields;
}

// The pump's debug view: every field of it, the texts Label and Note too.
const View pumpDebug{pumpDebugView, "800x120", pumpChartsBox,
                     debugFields({{10, {"Faults", "Cycle_2"}},
                                  {270, {"Stat_Run", "Stat_Run_Pumping"}},
                                  {530, {"Mode", "Label", "Flush", "Note"}}})};
// The station's debug view, which shows the elements of the controller that struct.lst does not
// list (Delay, Door, Float, Valve, Inflow, Runs, Site, Opens, Commissioned) beside listed ones.
const View stationDebug{"Root.Station/debug:0",
                        "800x180",
                        {275, 0, 100, 35},
                        debugFields({{10, {"Ready", "Delay"}},
                                     {270, {"Alarm", "Door", "Float", "Horn", "Valve", "Inflow", "Runs"}},
                                     {530, {"Address", "Setpoint", "Site", "Opens", "Commissioned"}}})};
// The tank's debug view, with its curve that struct.lst does not list.
const View tankDebugView{tankDebug, "270x100", {15, 0, 120, 35}, debugFields({{10, {"Level", "Pressure", "Curve"}}})};
// The root's surface 104, found by the level's range, a constant; its PC time (below the level's
// bar) ticks on, which the headless picture does not share.
const View surface104{"Root/104",
                      "400x200",
                      {195, 45, 50, 20},
                      {{"Tank.Level", {10, 3, 60, 20}},
                       {"Tank.Level bar", {10, 40, 120, 25}},
                       {"Pump[1].Mode", {155, 15, 50, 30}},
                       {"Tank.Level->maxRange", {195, 45, 50, 20}},
                       {"level", {10, 75, 220, 30}},
                       {"pump", {290, 95, 40, 30}}}};

// The views open as the last run left them: the pump's debug view over the station's, the tank's
// debug view and surface 104 below them, the start surface aside.
const char* const lastRunsWindows =
    "Modul, SurfaceNr, SurfaceTyp, ModulView: Root, 0, 0, 0\r\n"
    "links, oben, rechts, unten, zoom: (770, 400, 1000, 600, 100.000000000000000 open)\r\n"
    "Modul, SurfaceNr, SurfaceTyp, ModulView: Pump_DebugPum, 0, 0, 1\r\n"
    "links, oben, rechts, unten, zoom: (0, 0, 830, 165, 100.000000000000000 open)\r\n"
    "Modul, SurfaceNr, SurfaceTyp, ModulView: Station_DebugSta, 0, 0, 1\r\n"
    "links, oben, rechts, unten, zoom: (0, 165, 830, 395, 100.000000000000000 open)\r\n"
    "Modul, SurfaceNr, SurfaceTyp, ModulView: Tank_DebugTan, 0, 0, 1\r\n"
    "links, oben, rechts, unten, zoom: (440, 395, 760, 535, 100.000000000000000 open)\r\n"
    "Modul, SurfaceNr, SurfaceTyp, ModulView: Root, 104, 0, 0\r\n"
    "links, oben, rechts, unten, zoom: (0, 395, 430, 640, 100.000000000000000 open)\r\n"
    "Version 1";

// What the controller holds of the listed elements those views show, by struct.lst's names.
const std::vector<std::string> controllerValues{
    "Pump.Faults=5",     "Pump.Mode=2",    "Pump.Flush=1",    "Pump.Label=Ostpumpe", "Pump.Note=Ventil B",
    "Station.Alarm=1",   "Station.Horn=1", "Station.Ready=1", "Station.Setpoint=35", "Tank.Level=44.4",
    "Tank.Pressure=2.5", "level=70",       "pump=1",          "Pump2.Mode=1"};

// The same values as lumeno-dump takes them for each view's fields.
std::vector<std::string> shownValues(const View& view) {
    if (view.surface == pumpDebug.surface) {
        return {"Faults=5", "Mode=2", "Flush=1", "Label=Ostpumpe", "Note=Ventil B"};
    }
    if (view.surface == stationDebug.surface) {
        return {"Alarm=1", "Horn=1", "Ready=1", "Setpoint=35"};
    }
    if (view.surface == tankDebugView.surface) {
        return {"Level=44.4", "Pressure=2.5"};
    }
    return {"Tank.Level=44.4", "level=70", "pump=1", "Pump[1].Mode=1"};
}

// Whether the part of the screen shot at `origin` shows what the picture shows in `part`.
bool showsPart(const platform::Bitmap& shot, const ScreenArea& origin, const platform::Bitmap& picture,
               const ScreenArea& part) {
    for (int y = part.y; y < part.y + part.height; ++y) {
        for (int x = part.x; x < part.x + part.width; ++x) {
            const int sx = origin.x + x;
            const int sy = origin.y + y;
            if (sx < 0 || sy < 0 || sx >= shot.width() || sy >= shot.height() ||
                (shot.pixel(sx, sy) & 0xFFFFFFU) != (picture.pixel(x, y) & 0xFFFFFFU)) {
                return false;
            }
        }
    }
    return true;
}

// The record panel's play-back buttons: Play and to the end.
const ScreenArea playButton{8, 25, 30, 30};
const ScreenArea toEndButton{352, 25, 30, 30};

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
    // Presses a button of the record panel; the hand leaves the panel, where the button's tool tip
    // would show over the panel's fields.
    void press(const ScreenArea& control) {
        ASSERT_TRUE(clickIn(anyLanguage("RecPanel"), control.centreX(), control.centreY())) << "no record panel";
        runProgram("/usr/bin/xdotool", {"mousemove", "0", "0"}, {}, 20);
    }
    // Waits until the panel's count of records changed `times` times.
    bool recordsComeIn(int times) {
        for (int i = 0; i < times; ++i) {
            const platform::Bitmap before = pictureIn(anyLanguage("RecPanel"), receivedCount);
            if (!within(40, [&] { return !samePicture(pictureIn(anyLanguage("RecPanel"), receivedCount), before); })) {
                return false;
            }
        }
        return true;
    }
    // A view as lumeno-dump draws it with the controller's values and without any.
    struct Drawn {
        View view;
        platform::Bitmap live;
        platform::Bitmap nothing;
    };
    std::vector<Drawn> draw(const std::vector<View>& views) {
        std::vector<Drawn> drawn;
        for (const View& view : views) {
            drawn.push_back({view, drawnSurface(view.surface, shownValues(view), view.size),
                             drawnSurface(view.surface, {}, view.size)});
        }
        return drawn;
    }
    // The fields that do not show what `picture` of their view shows, "module/element" each, or
    // the view's surface when the view is not on the screen.
    std::vector<std::string> fieldsNotShowing(const std::vector<Drawn>& views,
                                              const std::function<const platform::Bitmap&(const Drawn&)>& picture) {
        std::vector<std::string> wrong;
        const platform::Bitmap shot = screenshot();
        for (const Drawn& drawn : views) {
            const ScreenArea anchor = findIn(shot, picture(drawn), drawn.view.anchor);
            if (anchor.empty()) {
                wrong.push_back(drawn.view.surface);
                continue;
            }
            const ScreenArea origin{anchor.x - drawn.view.anchor.x, anchor.y - drawn.view.anchor.y, 1, 1};
            for (const Field& field : drawn.view.fields) {
                if (!showsPart(shot, origin, picture(drawn), field.row)) {
                    wrong.push_back(drawn.view.surface + " " + field.element);
                }
            }
        }
        return wrong;
    }
    // Waits until every field of the views shows what `picture` shows; those that do not.
    std::vector<std::string>
    waitUntilEveryFieldShows(const std::vector<Drawn>& views,
                             const std::function<const platform::Bitmap&(const Drawn&)>& picture, int seconds = 30) {
        std::vector<std::string> wrong;
        within(seconds, [&] {
            wrong = fieldsNotShowing(views, picture);
            return wrong.empty();
        });
        return wrong;
    }
    // Whether every field of the views comes to show what `picture` shows; a failure names those
    // that do not at that moment (`when`).
    bool everyFieldShows(const std::vector<Drawn>& views,
                         const std::function<const platform::Bitmap&(const Drawn&)>& picture, const std::string& when,
                         int seconds = 30) {
        const std::vector<std::string> wrong = waitUntilEveryFieldShows(views, picture, seconds);
        EXPECT_TRUE(wrong.empty()) << when << ", these fields do not show it: " << ::testing::PrintToString(wrong);
        return wrong.empty();
    }
    // Starts the controller and the program with the views open as the last run left them; the
    // views as drawn, once they show the controller's values (no value where it sends none).
    std::vector<Drawn> startOnlineWithTheViews() {
        std::ofstream(project / "Windowstates.ascii", std::ios::binary) << lastRunsWindows;
        startController(controllerValues);
        startProgram();
        EXPECT_TRUE(statusShows(true)) << "the status bar does not show Online";
        std::vector<Drawn> views = draw({pumpDebug, stationDebug, tankDebugView, surface104});
        everyFieldShows(views, live, "online, the controller's values or no value", 60);
        return views;
    }
    static const platform::Bitmap& live(const Drawn& drawn) { return drawn.live; }
    static const platform::Bitmap& nothing(const Drawn& drawn) { return drawn.nothing; }
    // The elements whose fields the controller's values change: each draws otherwise without value,
    // so that a field the line leaves without value shows it.
    void expectValuesToShow(const std::vector<Drawn>& views) {
        for (const Drawn& drawn : views) {
            for (const std::string& value : shownValues(drawn.view)) {
                const std::string element = value.substr(0, value.find('='));
                const auto field = std::find_if(drawn.view.fields.begin(), drawn.view.fields.end(),
                                                [&](const Field& f) { return f.element == element; });
                ASSERT_NE(field, drawn.view.fields.end()) << element;
                EXPECT_FALSE(showsPart(drawn.live, {}, drawn.nothing, field->row))
                    << drawn.view.surface << " " << element << " draws its value as no value";
            }
        }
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
    press(recordButton);
    // The records count up: the recording runs before the cable is pulled (a click that the panel
    // did not take would leave the recording to start with a later key).
    ASSERT_TRUE(recordsComeIn(1)) << "no records come in";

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
    press(recordButton);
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

// The cable pulled with the views of the last run open: online, the elements of the controller
// that struct.lst does not list show no value (not their standard values) beside the listed ones'
// values; once the line is lost every field of the pump's and the station's debug views, the
// tank's and surface 104 shows no value, as lumeno-dump draws the views before any source
// answered, the pump's texts Label and Note too.
TEST_F(LinkLoss, APulledCableLeavesEveryFieldOfTheControllerWithoutValueAndUnlistedOnesNeverHadOne) {
    const std::vector<Drawn> views = startOnlineWithTheViews();
    expectValuesToShow(views);
    screenshot("online");

    pullTheCable();
    ASSERT_FALSE(HasFatalFailure());
    everyFieldShows(views, nothing, "with the line lost, no value");
    screenshot("offline");
    sendSignal(SIGTERM);
    programEnds();
}

// A recording that the pulled cable interrupts, played back: a record of the controller's values
// shows them in the debug views and on surface 104 (and no value where struct.lst lists none), a
// record after the pull shows no value in every field of them.
TEST_F(LinkLoss, APlayBackShowsNoValueAtTheRecordsAfterAPullAndTheValuesBefore) {
    const std::vector<Drawn> views = startOnlineWithTheViews();
    ASSERT_FALSE(HasFailure());

    step("record, pull the cable while recording");
    showRecordPanel();
    ASSERT_FALSE(HasFatalFailure());
    // The panel goes aside, below the main window's views, where it hides none of them.
    runProgram("/usr/bin/xdotool", {"search", "--name", anyLanguage("RecPanel"), "windowmove", "%@", "860", "775"}, {},
               20);
    // A click before the window manager moved it would miss its button.
    ASSERT_TRUE(within(20, [&] {
        const std::vector<std::string> panels = programWindows(anyLanguage("RecPanel"));
        return !panels.empty() && placeOf(panels.front()).x >= 800;
    })) << "the record panel does not go aside";
    press(recordButton);
    ASSERT_TRUE(recordsComeIn(2)) << "no records come in";
    pullTheCable();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(everyFieldShows(views, nothing, "with the line lost, no value"));
    ASSERT_TRUE(recordsComeIn(2)) << "no records come in after the pull";
    press(recordButton);

    step("play back: the first record, then the last");
    press(playButton);
    everyFieldShows(views, live, "at the first record, the recorded values");
    screenshot("first-record");
    press(toEndButton);
    everyFieldShows(views, nothing, "at the last record, after the pull, no value");
    screenshot("last-record");
    sendSignal(SIGTERM);
    programEnds();
}
