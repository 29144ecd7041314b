// --debug-surfaces lists a module's debug surfaces and the state elements that their pictures
// follow; --diagrams draws a definition's diagrams and lists their layout; --render draws a debug
// surface with the states its --set values name framed in red.

#include "platform/Bitmap.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int redPixels(const platform::Bitmap& picture) {
    int count = 0;
    for (int32_t y = 0; y < picture.height(); ++y) {
        for (int32_t x = 0; x < picture.width(); ++x) {
            count += (picture.pixel(x, y) & 0xFFFFFFU) == 0xFF0000U ? 1 : 0;
        }
    }
    return count;
}

// The sample's pumps have one state machine (FaultHandling is a template for its reference) and
// no activity; their state elements of the machine and of its unit state follow picture 1.
TEST(LumenoDumpDebugSurfaces, ThePumpsDebugSurfacesAndBindings) {
    const TempFolder project;
    copySample(project);
    const Outcome dumped = runDump(project.path(), {"--debug-surfaces", "Root.Pump"});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    EXPECT_TRUE(nothingReported(dumped)) << dumped.toolLines.front();
    const std::size_t first = dumped.out.find('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(dumped.out.substr(0, 14), "0\tSURFACE_VIS\t");
    EXPECT_EQ(dumped.out.substr(first + 1), "1\tSURFACE_VIS\t31\n"
                                            "1\tSURFACE_ICON\t4\n"
                                            "Energy_DebugPump\tSURFACE_VIS\t5,11,11,5,11,2,5\n"
                                            "BIND\tStat_Run\t1\n"
                                            "BIND\tStat_Run_Pumping\t1\n");
    // The tank's activity gets its surfaces too, but binds no element.
    const Outcome tank = runDump(project.path(), {"--debug-surfaces", "Tank"});
    ASSERT_EQ(tank.exitCode, 0) << tank.err;
    EXPECT_NE(tank.out.find("\n1\tSURFACE_VIS\t39\n1\tSURFACE_ICON\t4\n"), std::string::npos) << tank.out;
    EXPECT_EQ(tank.out.find("BIND"), std::string::npos) << tank.out;
}

TEST(LumenoDumpDebugSurfaces, TheTanksActivityIsDrawnAndListed) {
    const TempFolder project;
    copySample(project);
    const TempFolder pictures;
    const Outcome dumped =
        runDump(project.path(), {"--diagrams", "TankDef", "--png", pictures.path().string(), "--hit", "30,140"});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    // The stored places stretched until each action's text block fits, clear of the title; the
    // start's flow drawn, the else flow led around Open.
    EXPECT_EQ(
        dumped.out,
        "DIAGRAM Drain handle=0x80000001 size=221x461\n"
        "ACTION Check id=4 rect=20,127,183,191\n"
        "ACTION Open id=9 rect=20,319,183,383\n"
        "BRANCH Decide id=6 rect=82,234,122,274\n"
        "START Start id=2 rect=49,50,74,75\n"
        "END End id=11 rect=90,434,115,459\n"
        "FLOW from=Start to=Check label=80,104,80,115 path=64,75;97,127 desc=\n"
        "FLOW from=Check to=Decide label=110,207,110,218 path=111,191;102,234 desc=\n"
        "FLOW from=Decide to=Open label=49,285,103,307 path=102,274;111,319 desc=\n"
        "FLOW from=Decide to=End label=198,339,221,361 path=122,254;134,254;195,254;195,446;127,446;115,446 desc=\n"
        "FLOW from=Open to=End label=111,403,111,414 path=111,383;105,434 desc=\n"
        "HIT ACTION Check\n");
    const platform::BitmapResult drawn = platform::Bitmap::load(pictures.path() / "Drain.png");
    ASSERT_TRUE(drawn.ok()) << drawn.error;
    EXPECT_EQ(drawn.bitmap.width(), 2100);
    EXPECT_EQ(drawn.bitmap.height(), 2100);
    EXPECT_EQ(redPixels(drawn.bitmap), 0);

    const Outcome marked = runDump(
        project.path(), {"--diagrams", "TankDef", "--png", pictures.path().string(), "--active", "Open,Decide"});
    ASSERT_EQ(marked.exitCode, 0) << marked.err;
    const platform::BitmapResult framed = platform::Bitmap::load(pictures.path() / "Drain.png");
    ASSERT_TRUE(framed.ok()) << framed.error;
    EXPECT_GT(redPixels(framed.bitmap), 2 * 100);
}

TEST(LumenoDumpDebugSurfaces, ADebugPictureFramesTheStatesItsElementsName) {
    const TempFolder project;
    copySample(project);
    const TempFolder pictures;
    const auto render = [&](const std::string& file, const std::vector<std::string>& sets) {
        std::vector<std::string> switches = {
            "--render", "Root.Pump/debug:1", "--png", (pictures.path() / file).string(), "--size", "400x400"};
        for (const std::string& set : sets) {
            switches.insert(switches.end(), {"--set", set});
        }
        const Outcome dumped = runDump(project.path(), switches);
        EXPECT_EQ(dumped.exitCode, 0) << dumped.err;
        const platform::BitmapResult drawn = platform::Bitmap::load(pictures.path() / file);
        EXPECT_TRUE(drawn.ok()) << drawn.error;
        return drawn.ok() ? redPixels(drawn.bitmap) : -1;
    };
    // The state elements start with the flag of a state just entered, which names no state.
    EXPECT_EQ(render("start.png", {}), 0);
    EXPECT_GT(render("idle.png", {"Stat_Run=Idle"}), 2 * 100);
    EXPECT_GT(render("pumping.png", {"Stat_Run=Pumping"}), render("idle.png", {"Stat_Run=Idle"}));
}

TEST(LumenoDumpDebugSurfaces, BadRequestsEndWithAnError) {
    const TempFolder project;
    copySample(project);
    const TempFolder pictures;
    struct Case {
        std::vector<std::string> switches;
        int exitCode;
    };
    const Case cases[] = {
        {{"--diagrams", "TankDef"}, 2},
        {{"--diagrams", "TankDef", "--png", pictures.path().string(), "--render", "0"}, 2},
        {{"--active", "Idle"}, 2},
        {{"--diagrams", "NoSuchDef", "--png", pictures.path().string()}, 1},
        {{"--debug-surfaces", "Nowhere"}, 1},
        {{"--render", "Root.Pump/debug:9", "--png", (pictures.path() / "x.png").string()}, 1},
    };
    for (const Case& c : cases) {
        const Outcome dumped = runDump(project.path(), c.switches);
        EXPECT_EQ(dumped.exitCode, c.exitCode) << c.switches.front() << " " << dumped.err;
    }
}

} // namespace
