// The binding of the project's simulation library: loaded from the project folder by absolute path,
// its names bound in table order, and every call made only through a bound entry point.

#include "interfaces/PlugInSimulation.h"
#include "interfaces/PlugInStart.h"

#include "fundel/Fundel.h"
#include "lumeno/elements/Element.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/surface/SurfaceView.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PixelArt.h"
#include "support/PlugInRunTest.h"
#include "support/SimTrace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

class SimBinding : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    SimTrace trace;
};

TEST_F(SimBinding, TheEntryPointsAreBoundInTableOrder) {
    std::vector<std::string> asked;
    SimLibrary library;
    const std::string missing = bindSimEntries(library, [&asked](const char* name) -> void* {
        asked.emplace_back(name);
        // Every name but two is there.
        return asked.back() == "simReset" || asked.back() == "html_sim" ? nullptr : &asked;
    });
    ASSERT_EQ(asked.size(), 51u);
    EXPECT_EQ(asked.front(), "SetString");
    EXPECT_EQ(asked[8], "setPasswort");
    EXPECT_EQ(asked[25], "start_sim");
    EXPECT_EQ(asked[47], "html_sim");
    EXPECT_EQ(asked.back(), "simReset");
    EXPECT_EQ(missing, "html_sim,simReset,");
    EXPECT_NE(library.entries.start_sim, nullptr);
    EXPECT_EQ(library.entries.simReset, nullptr);
}

TEST_F(SimBinding, ALibraryThatLacksNamesIsToldTwiceAndEndsTheRun) {
    setModeFlag(MODE_SIMULATE);
    placeSimulationLibrary(dir.path(), "sim-partial");
    piLoadSimDLL();
    const std::u16string text = u"unable to find sim.DLL functions html_sim,simReset, ";
    EXPECT_EQ(box.shown, (std::vector<std::u16string>{text, text}));
    EXPECT_EQ(requestedQuitCode(), 1);
    EXPECT_NE(piGetSimDllInst(), nullptr);
    EXPECT_NE(simEntries().start_sim, nullptr) << "the names there stay bound until the run ends";
    EXPECT_EQ(simEntries().simReset, nullptr);
    EXPECT_NE(dir.read("Common.log").find("piLoadSimDLL: " + (dir.path() / "sim.so").string()), std::string::npos)
        << "the path is logged";
}

// The library is the place of what it lacks in the lines of the box and of the run's end; the
// model, not read yet, is named nowhere.
TEST_F(SimBinding, WhatALibraryLacksIsReportedAtTheLibrarysFile) {
    setModeFlag(MODE_SIMULATE);
    placeSimulationLibrary(dir.path(), "sim-partial");
    piLoadSimDLL();
    const std::string place = "\t" + (dir.path() / "sim.so").string() + "\t";
    std::size_t atLibrary = 0;
    for (const std::string& line : lineSink->toolLines) {
        EXPECT_EQ(line.find("???"), std::string::npos) << line;
        atLibrary += line.find("unable to find sim.DLL functions") != std::string::npos &&
                     line.find(place) != std::string::npos;
    }
    EXPECT_GE(atLibrary, 1U) << "no line names the library";
}

TEST_F(SimBinding, InAnExportJobTheMissingNamesGoToTheErrorHandlerOnly) {
    setModeFlag(MODE_EXPORT_HTML);
    placeSimulationLibrary(dir.path(), "sim-partial");
    piLoadSimDLL();
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(requestedQuitCode(), 1);
    EXPECT_TRUE(reported(ErrHandler::freeText, "unable to find sim.DLL functions html_sim,simReset, "));
}

TEST_F(SimBinding, ADesignCompilationLoadsNoLibrary) {
    placeSimulationLibrary(dir.path(), "sim");
    const std::string folder = "/P=" + dir.path().string();
    const char* argv[] = {"common", folder.c_str(), "/EXPCTR"};
    FDinit(3, argv);
    piLoadSimDLL();
    EXPECT_EQ(piGetSimDllInst(), nullptr);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_FALSE(requestedQuitCode().has_value());
}

TEST_F(SimBinding, OnlyTheProjectFoldersLibraryIsLoaded) {
    // A library in the working folder is never taken instead of the project's missing one.
    const TempFolder working;
    placeSimulationLibrary(working.path(), "sim");
    EXPECT_EXIT(
        {
            if (::chdir(working.path().c_str()) == 0) {
                piLoadSimDLL();
            }
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(piGetSimDllInst(), nullptr);
}

// An export that runs no simulation goes on without a library the project does not have; one
// that is there but incomplete still ends the run.
TEST_F(SimBinding, AnExportGoesWithoutAMissingLibraryButNotWithABrokenOne) {
    setModeFlag(MODE_EXPORT_HTML);
    piLoadSimDLLIfPresent();
    EXPECT_EQ(piGetSimDllInst(), nullptr);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_FALSE(requestedQuitCode().has_value());
    EXPECT_NE(dir.read("Common.log").find("no simulation library " + (dir.path() / "sim.so").string()),
              std::string::npos);

    placeSimulationLibrary(dir.path(), "sim-partial");
    piLoadSimDLLIfPresent();
    EXPECT_EQ(requestedQuitCode(), 1);
    EXPECT_TRUE(reported(ErrHandler::freeText, "unable to find sim.DLL functions html_sim,simReset, "));
}

// A library that cannot be loaded ends the process with what the loader said about the path it
// tried, not with advice for another system.
TEST_F(SimBinding, ALibraryThatDoesNotLoadNamesItsPath) {
    dir.write("sim.so", "not a library");
    EXPECT_EXIT(
        {
            // The box of a run without windows shows the message on standard error.
            setRuntimeMessageBox(nullptr);
            piLoadSimDLL();
        },
        testing::ExitedWithCode(1),
        "Unable to load the simulation library\\.\n/.*/sim\\.so: .*the project folder holds sim\\.so");
}

TEST_F(SimBinding, TheForwardsCallOnlyBoundEntriesAndAnswerZero) {
    std::vector<char> image(16);
    setModeFlag(MODE_VISUALIZE);
    EXPECT_EQ(piSendParamData(image.data()), 0);
    std::string name = "kept";
    EXPECT_EQ(piGetActTaskState(1, nullptr, nullptr, nullptr, nullptr, name), 0);
    EXPECT_EQ(name, "");

    placeSimulationLibrary(dir.path(), "sim");
    piLoadSimDLL();
    ASSERT_TRUE(box.shown.empty());
    EXPECT_EQ(piSendParamData(image.data()), 0);
    EXPECT_EQ(piGetProcData(image.data()), 0);
    piSysmem2com();
    EXPECT_EQ(trace.count("SimSysmem2com"), 0u) << "not in pure visualisation";
    int16_t values[4] = {};
    EXPECT_EQ(piGetActTaskState(2, &values[0], &values[1], &values[2], &values[3], name), 2);
    EXPECT_EQ(name, "Task2");
    EXPECT_EQ(values[3], 24);
    piSetSimDllBetriebsart(7);

    CaseRun simulating(lineSink);
    setModeFlag(MODE_SIMULATE);
    placeSimulationLibrary(dir.path(), "sim");
    piLoadSimDLL();
    piSysmem2com();
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"sendParamData ptr", "getProcData ptr",
                                                       "SimGetActTaskState 2 256", "setMode 7", "SimSysmem2com"}));
}

TEST_F(SimBinding, BindingHandsTheLibraryTheLevelTheLanguageAndTheViewsPictures) {
    setModeFlag(MODE_SIMULATE);
    placeSimulationLibrary(dir.path(), "sim");
    piLoadSimDLL();
    setAccessLevel(5);
    passDocumentationLanguageToSimulation(2);
    EXPECT_EQ(simulationDiagnosisMode(), 0);
    ASSERT_TRUE(openViews().simDraw);
    platform::Bitmap picture = pixelart::whiteBitmap(4, 4);
    platform::Dc dc(picture);
    openViews().simDraw(dc);
    EXPECT_EQ(trace.lines(),
              (std::vector<std::string>{"setPasswort 5", "SimSetDokuLang 2", "isDiagModus", "SimDraw ptr"}));
}

} // namespace
