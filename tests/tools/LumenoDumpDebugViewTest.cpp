// --debug-view lists what a module's debug view shows: the columns of its surface "0" and its energy
// surface.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The sample's Station: a flag and a timer, digital inputs and outputs, an analog input and a
// counter, a system parameter and parameters in the columns Globals, IO and Param; the energy
// surface shows the module's total and sum of its group, both bound.
TEST(LumenoDumpDebugView, TheStationsColumnsAndEnergySurface) {
    const TempFolder project;
    copySample(project);
    // Ends a variable's row on surface "0": the tab before the last field, that field and the
    // newline. Frames and plain texts carry "-" in the same place.
    const std::string value = "\tVNText1 MD=7 PD=-100,0 NC=13 DL=15 SN=1\n";
    // The energy surface's variables end the same way but without SN=1, so the two endings can't
    // be shared.
    const std::string energy = "\tVNText1 MD=7 PD=-100,0 NC=13 DL=15\n";
    // The short name and the full path must give the same listing, byte for byte. Its rows spell
    // out Root.Station whichever name was asked for.
    for (const char* name : {"Station", "Root.Station"}) {
        const Outcome dumped = runDump(project.path(), {"--debug-view", name});
        // A failed run leaves the test here, before its output is compared and before the next
        // name is tried.
        ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
        EXPECT_TRUE(nothingReported(dumped)) << dumped.toolLines.front();
        // The whole output is compared, so row order counts too: surface "0" lists a column's
        // frame and title before its entries, the energy surface after them. Fields three to six
        // are x, y, width and height. Variables sit 20 apart, a heading 6 below the variable
        // before it, and the frame ends 10 below the last one. In Globals, Ready is at -40, Timer:
        // at -46, Delay at -60 and the frame at -70; its height of 60 brings the top to -10. The
        // next column starts at 10 + 250 + 10 = 270.
        EXPECT_EQ(dumped.out, "0\t2\t10\t-70\t250\t60\tBLACK\t-\n"
                              "0\t5\t20\t-3\t-\t-\tGlobals\t-\n"
                              "0\t5\t20\t-26\t-\t-\tFlag:\t-\n"
                              "0\t11\t150\t-40\t-\t-\tRoot.Station.Ready" + value +
                              "0\t5\t20\t-46\t-\t-\tTimer:\t-\n"
                              "0\t11\t150\t-60\t-\t-\tRoot.Station.Delay" + value +
                              "0\t2\t270\t-170\t250\t160\tBLACK\t-\n"
                              "0\t5\t280\t-3\t-\t-\tIO\t-\n"
                              "0\t5\t280\t-26\t-\t-\tDI:\t-\n"
                              "0\t11\t410\t-40\t-\t-\tRoot.Station.Alarm" + value +
                              "0\t11\t410\t-60\t-\t-\tRoot.Station.Door" + value +
                              "0\t11\t410\t-80\t-\t-\tRoot.Station.Float" + value +
                              "0\t5\t280\t-86\t-\t-\tDO:\t-\n"
                              "0\t11\t410\t-100\t-\t-\tRoot.Station.Horn" + value +
                              "0\t11\t410\t-120\t-\t-\tRoot.Station.Valve" + value +
                              "0\t5\t280\t-126\t-\t-\tAI:\t-\n"
                              "0\t11\t410\t-140\t-\t-\tRoot.Station.Inflow" + value +
                              "0\t5\t280\t-146\t-\t-\tCNT:\t-\n"
                              "0\t11\t410\t-160\t-\t-\tRoot.Station.Runs" + value +
                              "0\t2\t530\t-130\t250\t120\tBLACK\t-\n"
                              "0\t5\t540\t-3\t-\t-\tParam\t-\n"
                              "0\t5\t540\t-26\t-\t-\tSys:\t-\n"
                              "0\t11\t670\t-40\t-\t-\tRoot.Station.Address" + value +
                              "0\t5\t540\t-46\t-\t-\tPar:\t-\n"
                              "0\t11\t670\t-60\t-\t-\tRoot.Station.Setpoint" + value +
                              "0\t11\t670\t-80\t-\t-\tRoot.Station.Site" + value +
                              "0\t11\t670\t-100\t-\t-\tRoot.Station.Opens" + value +
                              "0\t11\t670\t-120\t-\t-\tRoot.Station.Commissioned" + value +
                              "Energy_DebugStation\t5\t20\t-26\t-\t-\tCO:\t-\n"
                              "Energy_DebugStation\t11\t150\t-40\t-\t-\tRoot.Station.Energy_Overall_Foerderung" +
                              energy +
                              "Energy_DebugStation\t11\t150\t-60\t-\t-\tRoot.Station.Energy_Sum_Foerderung" + energy +
                              "Energy_DebugStation\t2\t10\t-70\t250\t60\tBLACK\t-\n"
                              "Energy_DebugStation\t5\t20\t-3\t-\t-\tFoerderung\t-\n")
            << name;
    }
}

// A well-formed request for a module that can't be found gives exit code 1 and an error that
// quotes the name as it was typed. Both checks are EXPECTs, so a wrong code doesn't hide a wrong
// message.
TEST(LumenoDumpDebugView, AnUnknownModuleEndsWithCode1) {
    const TempFolder project;
    copySample(project);
    const Outcome dumped = runDump(project.path(), {"--debug-view", "Nowhere"});
    EXPECT_EQ(dumped.exitCode, 1);
    EXPECT_NE(dumped.err.find("\"Nowhere\""), std::string::npos) << dumped.err;
}

} // namespace
