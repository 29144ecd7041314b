// A day with the fields of the sample's surface 104 that show more than a plain value: the tank
// level's high limit beside the live level, the counter in hexadecimal, a clock of the PC that
// ticks, and a drive output that refuses a write by hand though the force mode is on, since no
// element "Diag" opens it. The surface gets three fields for the day: the counter with HD=1, the
// PC's time and the first pump's drive.

#include "journeys/UserDay.h"
#include "support/ProgramRun.h"

#include <fstream>
#include <regex>

namespace {

const std::string surface104 = "Root/104";

const char* const addedFields =
    "        <ELEM DID=\"1050\" Name=\"counter\" Darstellungsart=\"VNText1\" xpos=\"200\" ypos=\"-130\" "
    "Option=\"HD=1\"/>\n"
    "        <ELEM DID=\"1051\" Name=\"ActTime\" Darstellungsart=\"VNText1\" xpos=\"300\" ypos=\"-160\"/>\n"
    "        <ELEM DID=\"1052\" Name=\"Pump[0].Motor.Drive\" Darstellungsart=\"VNText1\" xpos=\"200\" ypos=\"-190\" "
    "Option=\"MD=1\"/>\n";

// Surface 104 where the last run left it.
const char* const lastRunsWindows = "Modul, SurfaceNr, SurfaceTyp, ModulView: Root, 104, 0, 0\r\n"
                                    "links, oben, rechts, unten, zoom: (0, 0, 460, 300, 100.000000000000000 open)\r\n"
                                    "Version 1";

// Parts of the surface's picture: the high limit's field and the hexadecimal counter (none of them
// a clock, whose time the headless picture does not share), the clock and the drive.
const ScreenArea limitAndCounter{202, 40, 46, 95};
const ScreenArea clockField{295, 140, 75, 25};
const ScreenArea driveField{195, 175, 45, 20};

// A run-time message of the information kind is titled with the project's title; the value
// editor of the drive would be titled otherwise.
const std::string refusalTitle = "^Pumpenstation Demo$";

std::string windowName(const std::string& window) {
    std::string name = runProgram("/usr/bin/xdotool", {"getwindowname", window}, {}, 20).out;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
        name.pop_back();
    }
    return name;
}

// The values the controller holds: the live level lies well below its limit of 100.
const std::vector<std::string> controllerValues{"Tank.Level=44.4", "counter=63"};

} // namespace

class Fields : public UserDay {
protected:
    // The three fields go into surface 104 behind its last field.
    void addFieldsToSurface104() {
        const std::filesystem::path model = project / "modul.xml";
        std::string text = fileText(model);
        const std::size_t last = text.find("<ELEM DID=\"1046\"");
        ASSERT_NE(last, std::string::npos) << "the sample's surface 104 has no field 1046";
        const std::size_t lineEnd = text.find('\n', last);
        text.insert(lineEnd + 1, addedFields);
        std::ofstream(model, std::ios::binary) << text;
        std::ofstream(project / "Windowstates.ascii", std::ios::binary) << lastRunsWindows;
    }

    // Whether the screen shows something else in `area` than `before` did.
    bool changedSince(const platform::Bitmap& before, const ScreenArea& area) {
        const platform::Bitmap now = screenshot();
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                if ((now.pixel(x, y) & 0xFFFFFFU) != (before.pixel(x, y) & 0xFFFFFFU)) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(Fields, TheLimitTheHexCounterATickingClockAndARefusedWrite) {
    addFieldsToSurface104();
    const ScreenArea origin = startOnlineShowing(surface104, controllerValues, limitAndCounter, 60);
    ASSERT_FALSE(origin.empty()) << "surface 104 does not show the level's high limit and the counter in hexadecimal";
    screenshot("surface-104");

    step("the clock ticks");
    const ScreenArea clock{origin.x + clockField.x, origin.y + clockField.y, clockField.width, clockField.height};
    const platform::Bitmap first = screenshot();
    EXPECT_TRUE(within(10, [&] { return changedSince(first, clock); })) << "the clock stands still";
    screenshot("clock-ticked");

    step("force mode on, a click on the drive");
    chord("ctrl+d");
    const std::vector<std::string> before = programWindows();
    click(origin.x + driveField.centreX(), origin.y + driveField.centreY());
    const std::string box = waitForBox(before, 30);
    ASSERT_FALSE(box.empty()) << "the click on the drive brought neither a refusal nor an editor";
    screenshot("refused");
    EXPECT_TRUE(std::regex_match(windowName(box), std::regex(refusalTitle)))
        << "not the refusal but " << windowName(box);
    key("Return");
    EXPECT_TRUE(waitForWindowGone(refusalTitle, 30));

    step("force mode off: the controller is told to leave it");
    chord("ctrl+d");
    EXPECT_TRUE(within(30, [&] { return controllerSays().find("cfunction 37\n") != std::string::npos; }))
        << "the force mode was not on while the drive was clicked";
    // The drive kept its value: the refusal wrote nothing.
    EXPECT_EQ(controllerSays().find("value Pump[0].Motor.Drive="), std::string::npos);
}
