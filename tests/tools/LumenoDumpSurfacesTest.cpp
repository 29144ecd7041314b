// --render names a surface by module instance and kind, and draws it with that instance's elements.

#include "platform/Bitmap.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const platform::Color background = platform::rgb(0xE0, 0xE0, 0xE0);
const platform::Color black = platform::rgb(0, 0, 0);
const platform::Color cyan = platform::rgb(0, 255, 255);
const platform::Color red = platform::rgb(255, 0, 0);
const platform::Color green = platform::rgb(0, 255, 0);
const platform::Color white = platform::rgb(255, 255, 255);

struct Probe {
    int x;
    int y;
    platform::Color colour;
};

// The tank's visualisation surface "0" is a cyan block and its icon surface "0" a black frame: two
// surfaces of one name. The pumps' surface "Pump" shows each instance's own "Flush" as a lamp,
// red for 0 and green for 1, empty before a value came; a --set names that instance's elements.
TEST(LumenoDumpSurfaces, ASurfaceIsDrawnWithItsModuleInstancesElements) {
    struct Case {
        std::vector<std::string> switches;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {{"--render", "Root.Tank/0"}, {{15, 20, cyan}, {0, 20, cyan}, {60, 20, background}}},
        {{"--render", "Root.Tank/ICON:0"}, {{15, 20, background}, {0, 20, black}, {60, 20, background}}},
        // Without a value the lamp shows only its empty picture, neither state.
        {{"--render", "Root.Pump/Pump"}, {{110, 30, white}}},
        {{"--render", "Root.Pump2/Pump"}, {{110, 30, white}}},
        {{"--render", "Root.Pump2/Pump", "--set", "Flush=1"}, {{110, 30, green}}},
        {{"--render", "Root.Pump/Pump", "--set", "Flush=1"}, {{110, 30, green}}},
        {{"--render", "Root.Doser/Pump", "--set", "Flush=0"}, {{110, 30, red}}},
        // The tank's own element, which no field shows.
        {{"--render", "Root.Tank/0", "--set", "Level=30"}, {{15, 20, cyan}}},
    };
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& s : c.switches) {
            name += s + ' ';
        }
        SCOPED_TRACE(name);
        const std::filesystem::path png = out / "surface.png";
        std::filesystem::remove(png);
        std::vector<std::string> switches = c.switches;
        switches.insert(switches.end(), {"--png", png.string(), "--size", "200x120"});
        const Outcome outcome = runDump(sample.path(), switches);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
        const platform::BitmapResult image = platform::Bitmap::load(png);
        ASSERT_TRUE(image.ok()) << image.error;
        for (const Probe& p : c.probes) {
            EXPECT_EQ(platform::colorOf(image.bitmap.pixel(p.x, p.y)), p.colour) << p.x << "," << p.y;
        }
    }
}

// What the reference names and is missing is named; nothing is drawn.
TEST(LumenoDumpSurfaces, AnUnknownModuleOrSurfaceIsNamedAndNothingIsDrawn) {
    struct Case {
        std::vector<std::string> switches;
        const char* named;
    };
    const Case cases[] = {
        {{"--render", "Root.Nothing/0"}, "\"Root.Nothing\""},
        {{"--render", "Root.Tank/ICON:9"}, "SURFACE_ICON \"9\""},
        {{"--render", "Root.Tank/CTR:0"}, "SURFACE_CTR \"0\""},
        {{"--render", "Root.Tank/Pump"}, "SURFACE_VIS \"Pump\""},
        {{"--render", "ICON:0"}, "Root has no SURFACE_ICON \"0\""},
        {{"--render", "Pump"}, "Root has no SURFACE_VIS \"Pump\""},
        // The root's element is not the tank's.
        {{"--render", "Root.Tank/0", "--set", "level=30"}, "\"level\""},
    };
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches[1]);
        std::vector<std::string> switches = c.switches;
        switches.insert(switches.end(), {"--png", (out / "surface.png").string()});
        const Outcome outcome = runDump(sample.path(), switches);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(out / "surface.png"));
    }
}

} // namespace

// The first paint, before any source answered: a value the program holds itself (a local value
// and a constant, each with its standard value) is drawn as its own value, as if it had been set;
// a value of the controller that struct.lst does not list (the station's Door) as none; the PC's
// time as a time, not as the no value the door's field shows.
TEST(LumenoDumpSurfaces, TheFirstPaintShowsTheProgramsOwnValuesAndNoneOfTheControllers) {
    const TempFolder sample;
    copySample(sample);
    std::string xml = sample.read("modul.xml");
    const std::string station = "<MODUL ID=\"StationDef\" Info=\"Station\">";
    const std::size_t at = xml.find(station);
    ASSERT_NE(at, std::string::npos);
    xml.insert(at + station.size(),
               "<ELEMENT DID=\"79001\" Name=\"Alm\" ID=\"TCounter\" AssignType=\"LOCAL\" FormatString=\"SV=5\""
               " Desc=\"Alarmgrenze\"/>"
               "<SURFACE_VIS DID=\"79010\" Nr=\"First\" BKCOL=\"FFFFFF\">"
               "<ELEM DID=\"79011\" Name=\"Alm\" Darstellungsart=\"VNText1\" xpos=\"10\" ypos=\"-10\"/>"
               "<ELEM DID=\"79012\" Name=\"MaxPumps\" Darstellungsart=\"VNText1\" xpos=\"10\" ypos=\"-40\"/>"
               "<ELEM DID=\"79013\" Name=\"Door\" Darstellungsart=\"VNText1\" xpos=\"10\" ypos=\"-70\"/>"
               "<ELEM DID=\"79014\" Name=\"PC_SYSTIME\" Darstellungsart=\"VNText1\" xpos=\"10\" ypos=\"-100\"/>"
               "</SURFACE_VIS>");
    sample.write("modul.xml", xml);
    const TempFolder out;
    auto render = [&](const std::string& name, const std::vector<std::string>& values) {
        const std::filesystem::path png = out.path() / (name + ".png");
        std::vector<std::string> switches{"--render", "Root.Station/First", "--png", png.string(), "--size", "200x130"};
        for (const std::string& value : values) {
            switches.insert(switches.end(), {"--set", value});
        }
        const Outcome outcome = runDump(sample.path(), switches);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        platform::BitmapResult image = platform::Bitmap::load(png);
        EXPECT_TRUE(image.ok()) << image.error;
        return std::move(image.bitmap);
    };
    const platform::Bitmap first = render("first", {});
    const platform::Bitmap set = render("set", {"Alm=5", "MaxPumps=2", "Door=0"});
    ASSERT_EQ(first.width(), 200);
    ASSERT_EQ(set.width(), 200);
    // Row `row` of the fields (30 pixels each from the top) in `a` against row `other` in `b`.
    auto sameRows = [](const platform::Bitmap& a, int row, const platform::Bitmap& b, int other) {
        for (int y = 5; y < 30; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (a.pixel(x, row * 30 + y) != b.pixel(x, other * 30 + y)) {
                    return false;
                }
            }
        }
        return true;
    };
    EXPECT_TRUE(sameRows(first, 0, set, 0)) << "the local value is not drawn as its standard value";
    EXPECT_TRUE(sameRows(first, 1, set, 1)) << "the constant is not drawn as its standard value";
    EXPECT_FALSE(sameRows(first, 2, set, 2)) << "the door, which the controller never sent, is drawn as a value";
    EXPECT_FALSE(sameRows(first, 3, first, 2)) << "the PC's time is drawn as no value";
}
