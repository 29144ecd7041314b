// The simulation panel and the simulated clock: their rules headless, with the test simulation
// library where the rules call it, and the windows once on the test display.

#include "AppFakes.h"
#include "common/app/sim/CSimPanel.h"
#include "common/app/sim/SimPanelLogic.h"
#include "common/app/sim/SimRTC.h"
#include "platform/DynamicLibrary.h"
#include "support/TempFolder.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/radiobut.h>

#include <cstdlib>
#include <sstream>

namespace {

// Stands in for the running simulation that the panel's logic asks and switches. It keeps its
// state in plain fields, so a test can set the library handle or the single mode directly and
// count the trace switches.
class FakeSimulation : public SimPanelSimulation {
public:
    // Null until a test sets the handle, which is the case of a simulation without a library.
    void* library() override { return handle; }
    void toggleSingleMode() override { singleMode = !singleMode; }
    bool isSingleModeActive() override { return singleMode; }
    void toggleTrace() override { ++traces; }

    void* handle = nullptr;
    bool singleMode = false;
    int traces = 0;
};

// The test simulation library, writing its calls to a trace of the test's own.
class TracedLibrary {
public:
    // The folder member already exists when this body runs, so its path can go into the
    // environment. The variable is set before the library is loaded and thus before any call that
    // is to be traced.
    TracedLibrary() {
        ::setenv("SIMLIB_TRACE", (folder / "trace").c_str(), 1);
        library.load(std::string(TEST_BIN_DIR) + "/sim.so");
    }
    ~TracedLibrary() { ::unsetenv("SIMLIB_TRACE"); }
    std::string trace() const { return folder.read("trace"); }

    // Declared before the library, so it is destroyed after it: the trace's folder outlives the
    // loaded library.
    TempFolder folder;
    platform::DynamicLibrary library;
};

class SimPanel : public ::testing::Test {
protected:
    MapSettings settings;
    FakeSimulation simulation;
    CLang texts;
    // Has to stay the last member, because it is built from the three above and members are
    // initialised in the order of their declaration.
    SimPanelLogic logic{settings, simulation, texts};
};

TEST_F(SimPanel, IsPlacedFromTheSettingsInsideTheMainWindow) {
    struct Case {
        const char* x;
        const char* y;
        int expectedX;
        int expectedY;
    };
    // Each axis is judged by itself against 800 x 600: 5000 lies beyond the width and falls back
    // to 100 while its 40 stays, and 900 does the same for the height. A value equal to the limit
    // is still kept, as 800 and 600 show.
    const std::vector<Case> cases{
        {nullptr, nullptr, 100, 100}, {"5000", "40", 100, 40}, {"300", "900", 300, 100}, {"800", "600", 800, 600}};
    for (const Case& c : cases) {
        settings.values.clear();
        if (c.x) {
            settings.values["GENERAL/SimPanelx"] = c.x;
            settings.values["GENERAL/SimPanely"] = c.y;
        }
        const SimPanelLogic::Position position = logic.initialPosition(800, 600);
        EXPECT_EQ(position.x, c.expectedX) << (c.x ? c.x : "default");
        EXPECT_EQ(position.y, c.expectedY) << (c.y ? c.y : "default");
    }
}

TEST_F(SimPanel, KeepsItsPlaceFromTheFifthMoveOn) {
    for (int move = 1; move <= 4; ++move) {
        logic.moved(10 * move, 20 * move);
    }
    EXPECT_EQ(settings.writes, 0);
    // The fifth move is the first one stored, and a negative coordinate is written as it is.
    logic.moved(50, -7);
    EXPECT_EQ(settings.values["GENERAL/SimPanelx"], "50");
    EXPECT_EQ(settings.values["GENERAL/SimPanely"], "-7");
    logic.moved(60, 70);
    EXPECT_EQ(settings.values["GENERAL/SimPanelx"], "60");
}

TEST_F(SimPanel, ClosingIsRecordedInTheSettings) {
    logic.closed();
    EXPECT_EQ(settings.values["GENERAL/SimPanel"], "0");
}

TEST_F(SimPanel, SingleModeAndTraceGoToTheSimulation) {
    // The result is the state after the switch, read back from the simulation, which starts with
    // single mode off.
    EXPECT_TRUE(logic.toggleSingleMode());
    EXPECT_FALSE(logic.toggleSingleMode());
    logic.toggleTrace();
    EXPECT_EQ(simulation.traces, 1);
}

TEST_F(SimPanel, TheTimeLapseFactorIsHandedToTheLibraryWhenThereIsOne) {
    // No library is set yet, so this factor goes nowhere; the trace below holds just the four
    // later calls.
    logic.setTimeZoom(5);
    const TracedLibrary traced;
    // Set after the logic was built: the logic asks the simulation for its library again at a
    // later call.
    simulation.handle = traced.library.handle();
    for (const int factor : SimPanelLogic::timeZoomFactors) {
        logic.setTimeZoom(factor);
    }
    EXPECT_EQ(traced.trace(), "setTimeZoom 1\nsetTimeZoom 5\nsetTimeZoom 10\nsetTimeZoom 20\n");
}

TEST(SimClock, PacksDateAndTimeAsTheLibraryTakesThem) {
    SimClock clock;
    clock.setDate({2015, 12, 31});
    clock.setTime({23, 59, 58});
    // The year stands above one byte each for month and day: 2015, 12, 31 are 0x7DF, 0x0C, 0x1F.
    EXPECT_EQ(clock.packedDate(), 0x7DF0C1F);
    // Hour, minute and second fill the upper three bytes, 23, 59, 58 being 0x17, 0x3B, 0x3A, and
    // the lowest byte is zero.
    EXPECT_EQ(clock.packedTime(), 0x173B3A00);
    EXPECT_FALSE(clock.applyTo(nullptr));
    const TracedLibrary traced;
    EXPECT_TRUE(clock.applyTo(traced.library.handle()));
    // The library receives the time first and the date second, and the trace writes both in
    // decimal.
    EXPECT_EQ(traced.trace(), "setSimRTC " + std::to_string(0x173B3A00) + " " + std::to_string(0x7DF0C1F) + "\n");
}

TEST(SimPanelWindows, ThePanelAndTheClockOpenWithTheirControls) {
    const WxSession session;
    if (!session.ok()) {
        GTEST_SKIP() << "no display";
    }
    MapSettings settings;
    settings.values["GENERAL/SimPanelx"] = "5000";
    FakeSimulation simulation;
    const CLang texts;
    SimPanelLogic logic(settings, simulation, texts);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    auto* panel = new CSimPanel(frame, logic, wxSize(640, 480));
    // The stored 5000 exceeds the width of 640 handed to the panel, so the default of 100 applies.
    EXPECT_EQ(panel->GetPosition().x, 100);
    for (const int id : CSimPanel::zoomIds) {
        EXPECT_NE(panel->FindWindow(id), nullptr) << id;
    }
    EXPECT_TRUE(static_cast<wxRadioButton*>(panel->FindWindow(CSimPanel::zoomIds[0]))->GetValue());
    EXPECT_NE(panel->FindWindow(CSimPanel::singleModeId), nullptr);
    EXPECT_NE(panel->FindWindow(CSimPanel::traceId), nullptr);
    simulation.singleMode = true;
    panel->updateSingleModeCheck();

    auto* clock = new SimRTC(frame, texts);
    for (const int id : {SimRTC::dateId, SimRTC::timeId, SimRTC::currentDateId, SimRTC::currentTimeId}) {
        EXPECT_NE(clock->FindWindow(id), nullptr) << id;
    }
    const SimClock chosen = clock->chosen();
    EXPECT_GE(chosen.date().year, 1970);
    clock->Destroy();
    panel->Destroy();
    frame->Destroy();
}

} // namespace
