// The simulation of the project's own model: its library, built from the compilation as the README
// says, runs in the program's simulation mode, and surface 104 shows the tank's level as the
// model's activity makes it: the start value drained, a low level written by hand kept, a high one
// drained again. A library that lacks entry points is refused in a box that Return closes.

#include "journeys/UserDay.h"
#include "support/SimulationLibrary.h"
#include "support/WideTypesModel.h"

#include <signal.h>

#include <algorithm>
#include <fstream>

namespace {

const std::string surface104 = "Root/104";

// Surface 104 where the last run left it.
const char* const lastRunsWindows = "Modul, SurfaceNr, SurfaceTyp, ModulView: Root, 104, 0, 0\r\n"
                                    "links, oben, rechts, unten, zoom: (0, 0, 460, 300, 100.000000000000000 open)\r\n"
                                    "Version 1";

// The level's field and bar on the surface (not its clock, whose time the headless picture does not
// share).
const ScreenArea levelParts{10, 3, 60, 60};
const ScreenArea levelField{20, 8, 30, 12};
// The fields of the wide and the signed parameters.
const ScreenArea wideFields{195, 170, 130, 65};

} // namespace

class Simulation : public UserDay {
protected:
    // Whether the screen comes to show the level's field and bar with `level`, where `origin` says
    // the surface lies.
    bool showsLevel(const std::string& level, int seconds) {
        const platform::Bitmap drawn = drawnSurface(surface104, {"Tank.Level=" + level});
        return within(seconds, [&] {
            const ScreenArea found = find(drawn, levelParts);
            return found.x == origin.x + levelParts.x && found.y == origin.y + levelParts.y;
        });
    }

    // Writes `level` through the level field's value dialog.
    bool writeLevel(const std::string& level) {
        click(origin.x + levelField.centreX(), origin.y + levelField.centreY());
        return typeInto("^F(ü|ue)llstand$", level);
    }

    ScreenArea origin;
};

TEST_F(Simulation, TheTankDrainsOnScreenAsItsModelSays) {
    step("the project's simulation library is built from its compilation");
    const TempFolder out;
    ASSERT_EQ(buildSimulationLibrary(project.path(), out.path()), "");
    std::ofstream(project / "Windowstates.ascii", std::ios::binary) << lastRunsWindows;
    startSimulation();

    step("the level's start value of 50.0 is drained to 9.0");
    const ScreenArea found = waitUntilShown(drawnSurface(surface104, {"Tank.Level=9.0"}), levelParts, 60);
    ASSERT_FALSE(found.empty()) << "surface 104 does not show the drained level";
    origin = {found.x - levelParts.x, found.y - levelParts.y, 1, 1};
    screenshot("drained");

    step("a low level written by hand stays");
    ASSERT_TRUE(writeLevel("4.5")) << "no value dialog on the level";
    EXPECT_TRUE(showsLevel("4.5", 30)) << "the written level does not show";
    screenshot("written");

    step("a high level is drained again");
    ASSERT_TRUE(writeLevel("95")) << "no value dialog on the level";
    EXPECT_TRUE(showsLevel("9.0", 30)) << "the model did not drain the level";
    screenshot("drained-again");

    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 0) << programErrors();
}

// An unsigned long of 3000000000, an unsigned short of 40000 and a signed byte of -5 show as the
// numbers they are, read from the simulation library as their own types.
TEST_F(Simulation, WideAndSignedTypesShowAsTheNumbersTheyAre) {
    step("the model with the wide and the signed parameters, built into its simulation library");
    ASSERT_EQ(addWideTypes(project.path()), "");
    const TempFolder out;
    ASSERT_EQ(buildSimulationLibrary(project.path(), out.path()), "");
    std::ofstream(project / "Windowstates.ascii", std::ios::binary) << lastRunsWindows;
    startSimulation();

    step("surface 104 shows their standard values");
    const ScreenArea found = waitUntilShown(
        drawnSurface(surface104, {"Big32=3000000000", "U16v=40000", "S8=-5"}, "460x300"), wideFields, 60);
    screenshot("wide-types");
    EXPECT_FALSE(found.empty()) << "surface 104 does not show 3000000000, 40000 and -5";

    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 0) << programErrors();
}

TEST_F(Simulation, ALibraryLackingEntryPointsIsRefusedInABoxThatReturnCloses) {
    std::filesystem::copy_file(std::string(TEST_BIN_DIR) + "/sim-partial.so", project / "sim.so",
                               std::filesystem::copy_options::overwrite_existing);
    startRun({"/SIM"});
    // The refusal comes twice, as the message and as the run's end; Return closes each.
    for (int shown = 0; shown < 2; ++shown) {
        step("the refusal's box");
        const std::string box = waitForOtherWindow({}, 60);
        ASSERT_FALSE(box.empty()) << "no refusal; standard error:\n" << programErrors();
        screenshot("refusal");
        key("Return");
        ASSERT_TRUE(within(20, [&] {
            const std::vector<std::string> windows = programWindows();
            return std::find(windows.begin(), windows.end(), box) == windows.end();
        })) << "Return did not close the box";
    }
    EXPECT_EQ(programEnds(), 1) << programErrors();
    // The log names the library as the place of what it lacks.
    const std::string log = fileText(project / "Common.log");
    EXPECT_NE(log.find((project / "sim.so").string() + "\t"), std::string::npos) << log;
    EXPECT_EQ(log.find("???"), std::string::npos) << log;
}
