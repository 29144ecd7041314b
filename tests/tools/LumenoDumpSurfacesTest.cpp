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

struct Probe {
    int x;
    int y;
    platform::Color colour;
};

// The tank's visualisation surface "0" is a cyan block and its icon surface "0" a black frame: two
// surfaces of one name. The pumps' surface "Pump" shows each instance's own "Flush" as a lamp,
// red for 0 and green for 1; a --set names that instance's elements.
TEST(LumenoDumpSurfaces, ASurfaceIsDrawnWithItsModuleInstancesElements) {
    struct Case {
        std::vector<std::string> switches;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {{"--render", "Root.Tank/0"}, {{15, 20, cyan}, {0, 20, cyan}, {60, 20, background}}},
        {{"--render", "Root.Tank/ICON:0"}, {{15, 20, background}, {0, 20, black}, {60, 20, background}}},
        {{"--render", "Root.Pump/Pump"}, {{110, 30, red}}},
        {{"--render", "Root.Pump2/Pump"}, {{110, 30, red}}},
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
