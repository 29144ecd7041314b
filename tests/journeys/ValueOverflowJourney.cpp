// A value wider than its field: the controller reports a motor temperature of 1234.5 where the
// field is made for -20.0 ... 80.0. The field shows its overflow form in the alarm colours, never
// the last digits it has room for, which would read as 234.5. Surface 104 gets the first pump's
// motor temperature as a field for the day.

#include "journeys/UserDay.h"
#include "support/ProgramRun.h"

#include <fstream>

namespace {

const std::string surface104 = "Root/104";

const char* const addedField = "        <ELEM DID=\"1053\" Name=\"Pump[0].Motor.Temp\" Darstellungsart=\"VNText1\" "
                               "xpos=\"200\" ypos=\"-130\" Option=\"MD=1\"/>\n";

// Surface 104 where the last run left it.
const char* const lastRunsWindows = "Modul, SurfaceNr, SurfaceTyp, ModulView: Root, 104, 0, 0\r\n"
                                    "links, oben, rechts, unten, zoom: (0, 0, 460, 300, 100.000000000000000 open)\r\n"
                                    "Version 1";

// The temperature's field with the room left of it that a wide number takes.
const ScreenArea temperatureField{190, 114, 50, 22};

bool sameArea(const platform::Bitmap& a, const platform::Bitmap& b, const ScreenArea& area) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if ((a.pixel(x, y) & 0xFFFFFFU) != (b.pixel(x, y) & 0xFFFFFFU)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

class ValueOverflow : public UserDay {
protected:
    // Surface 104 as the headless driver draws it with the temperature the controller holds, which
    // lies outside the element's range.
    platform::Bitmap drawnHolding(const std::string& temperature) {
        const std::filesystem::path file = elsewhere.path() / ("surface-104-" + temperature + ".png");
        const ProgramOutcome drawn = runProgram(std::string(TEST_BIN_DIR) + "/lumeno-dump",
                                                {"--project", project.path().string(), "--render", surface104, "--png",
                                                 file.string(), "--held", "Pump.Motor.Temp=" + temperature});
        EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
        platform::BitmapResult loaded = platform::Bitmap::load(file);
        EXPECT_TRUE(loaded.ok()) << loaded.error;
        return std::move(loaded.bitmap);
    }

    void addTemperatureToSurface104() {
        const std::filesystem::path model = project / "modul.xml";
        std::string text = fileText(model);
        const std::size_t last = text.find("<ELEM DID=\"1046\"");
        ASSERT_NE(last, std::string::npos) << "the sample's surface 104 has no field 1046";
        const std::size_t lineEnd = text.find('\n', last);
        text.insert(lineEnd + 1, addedField);
        std::ofstream(model, std::ios::binary) << text;
        std::ofstream(project / "Windowstates.ascii", std::ios::binary) << lastRunsWindows;
    }
};

TEST_F(ValueOverflow, AValueWiderThanItsFieldShowsTheOverflowFormNeverFewerDigits) {
    addTemperatureToSurface104();
    // What the field would show cut to its room: the digits of another value.
    const platform::Bitmap cut = drawnHolding("234.5");
    const platform::Bitmap overflow = drawnHolding("1234.5");
    ASSERT_FALSE(sameArea(cut, overflow, temperatureField)) << "1234.5 is drawn as 234.5";

    startController({"Pump.Motor.Temp=1234.5"});
    startProgram();
    EXPECT_TRUE(statusShows(true)) << "the status bar does not show Online";
    const ScreenArea found = waitUntilShown(overflow, temperatureField, 60);
    ASSERT_FALSE(found.empty()) << "the temperature's field does not show the overflow form";
    const ScreenArea origin{found.x - temperatureField.x, found.y - temperatureField.y, 1, 1};
    screenshot("overflow");

    // In the alarm colours of a value above its range: white on red.
    const platform::Bitmap shot = screenshot();
    int red = 0;
    for (int y = temperatureField.y; y < temperatureField.y + temperatureField.height; ++y) {
        for (int x = temperatureField.x; x < temperatureField.x + temperatureField.width; ++x) {
            red += (shot.pixel(origin.x + x, origin.y + y) & 0xFFFFFFU) == 0xFF0000U;
        }
    }
    EXPECT_GT(red, 20) << "the overflow form is not in the alarm colours";

    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}
