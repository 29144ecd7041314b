/*
 * Checks the calls through which the main program asks for and changes the state of a running
 * project. The tests mostly set the state in the run's own objects and read it through the pi
 * functions, or go the other way round. Several answers are used up by being read: a request or a
 * cursor position is reported once and then falls back to its empty value, so the order of the
 * calls matters. The protocol, cursor and burst flags need the run-time object, and burst times
 * come from the simulation library once it is loaded.
 */
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInSimulation.h"

#include "lumeno/api/ElementPath.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/views/ViewInputState.h"
#include "support/FakeSurfaceView.h"
#include "support/SimTrace.h"
#include "ServiceTestModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using RuntimeState = ServiceTest;

TEST_F(RuntimeState, EachPollAnswersItsRequestOnce) {
    // The functions are wrapped because the table mixes lambdas with captures and plain exported
    // functions. The two view requests answer 1 when raised, the mode change answers the requested
    // mode itself, here 3.
    struct Poll {
        const char* name;
        std::function<void()> raise;
        std::function<short()> poll;
        short answer;
    };
    ViewRequests& requests = viewInputState().requests;
    const Poll polls[] = {
        {"linear protocol", [&] { requests.openLinearProtocol = true; }, piOnOpenLinearProt, 1},
        {"task view", [&] { requests.openTaskView = true; }, piOnOpenTaskview, 1},
        {"mode change", [] { requestModusChange(3); }, piTestModusChangeRequest, 3},
    };
    for (const Poll& p : polls) {
        // The poll before the request shows that the later answer really comes from raising it.
        EXPECT_EQ(p.poll(), 0) << p.name;
        p.raise();
        EXPECT_EQ(p.poll(), p.answer) << p.name;
        EXPECT_EQ(p.poll(), 0) << p.name << ": a second poll right after";
    }
}

TEST_F(RuntimeState, TheChartCursorIsReportedOnce) {
    EXPECT_EQ(piGetMultinumCursorid(), 0);
    EXPECT_EQ(piGetMultinumCursorpos(), -1.0);
    FakeSurfaceView view(nullptr);
    // The list holds a bare pointer to a local view, so the view must be taken out again before
    // the test ends.
    openViews().views.push_back(&view);
    EXPECT_EQ(piGetMultinumCursorpos(), -1.0) << "a view whose charts never placed the cursor";
    view.viewState().chartCursorSource = 4;
    view.viewState().chartCursorPosition = 0.25;
    // The identifier and the position are used up separately: reading the identifier twice gives 4
    // and then 0, and the position 0.25 is still there afterwards. Once read, it falls back to
    // -1.0, the answer for no position.
    EXPECT_EQ(piGetMultinumCursorid(), 4);
    EXPECT_EQ(piGetMultinumCursorid(), 0);
    EXPECT_EQ(piGetMultinumCursorpos(), 0.25);
    EXPECT_EQ(piGetMultinumCursorpos(), -1.0) << "no cursor moved since";
    openViews().views.remove(&view);
}

TEST_F(RuntimeState, ForceModeTogglesBack) {
    EXPECT_EQ(piIsForceModeActive(), 0);
    piTogglePseudoDiagflag();
    EXPECT_EQ(piIsForceModeActive(), 1);
    piTogglePseudoDiagflag();
    EXPECT_EQ(piIsForceModeActive(), 0);
    // From 2 the toggle leads to active. Simply negating a nonzero value would give off instead.
    systemSettings().forceMode = 2;
    piTogglePseudoDiagflag();
    EXPECT_EQ(piIsForceModeActive(), 1);
}

// A protocol state of 2 is returned as it is. With state 0 the burst flag decides, which turns the
// answer into 1.
TEST_F(RuntimeState, TheRunTimeObjectsFlags) {
    PlugInSystem& system = *plugInSystem();
    piSetProtokollState(2);
    EXPECT_EQ(piIsProtokollRunning(), 2);
    piSetProtokollState(0);
    system.setBurstMode(true);
    EXPECT_EQ(piIsProtokollRunning(), 1) << "below 1 the burst flag answers";

    EXPECT_EQ(piIsCursorModeActive(), 0);
    piToggleCursorMode();
    EXPECT_EQ(piIsCursorModeActive(), 1);

    piSetVMNumUpdateall(true);
    EXPECT_TRUE(piGetVMNumUpdateall());
    piSetVMNumUpdateall(false);
    EXPECT_FALSE(piGetVMNumUpdateall());

    piSetOnlineStatus(1);
    EXPECT_TRUE(system.isOnline());
    piSetPreviewOpen(1);
    EXPECT_TRUE(system.isPreviewOpen());
    EXPECT_FALSE(piIsRecorderInit()) << "no engine handle yet";
    // These two calls have no result to compare here; the test only requires that they return.
    piSetBurstMode(1);
    piSetRecordingActive(1);
}

TEST_F(RuntimeState, WithoutTheRunTimeObjectEverythingIsOff) {
    // The object is removed before anything is called, so each setter has to do without it and
    // each getter has to fall back to 0 or false.
    runModel().system.reset();
    piSetProtokollState(2);
    piToggleCursorMode();
    piSetVMNumUpdateall(true);
    piSetBurstMode(1);
    piSetRecordingActive(1);
    piSetPreviewOpen(1);
    piSetOnlineStatus(1);
    EXPECT_EQ(piIsProtokollRunning(), 0);
    EXPECT_EQ(piIsCursorModeActive(), 0);
    EXPECT_FALSE(piGetVMNumUpdateall());
    EXPECT_FALSE(piIsRecorderInit());
    EXPECT_EQ(piGetBurstTime(), 0);
    EXPECT_EQ(piGetBurstGraTime(), 0);
}

TEST_F(RuntimeState, BurstTimesWithoutASimulation) {
    // The variable holds its own address, a value that is not null and that nobody else would
    // store. An untouched variable can thus be told from one that was set to null.
    void* config = &config;
    piGetBurstConfig(&config);
    EXPECT_EQ(config, &config) << "nothing stores a configuration";
    piGetBurstConfig(nullptr);
    plugInSystem()->setBurstGraphTime(1200);
    EXPECT_EQ(piGetBurstGraTime(), 1200);
    EXPECT_EQ(piGetBurstTime(), 0);
}

// The test library has no burst graph at the first question and one of 4 s after; its burst time
// is 1.5 s. The graph time is asked for only until it came, the burst time every time.
TEST_F(RuntimeState, BurstTimesFromTheSimulationLibrary) {
    // The trace counts the calls that reach the library. The library file has to be in the project
    // folder before it is loaded.
    const SimTrace trace;
    placeSimulationLibrary(dir.path(), "sim");
    piLoadSimDLL();
    ASSERT_NE(piGetSimDllInst(), nullptr);
    EXPECT_EQ(piGetBurstGraTime(), 0);
    EXPECT_EQ(piGetBurstGraTime(), 4000);
    EXPECT_EQ(piGetBurstGraTime(), 4000);
    EXPECT_EQ(trace.count("SimGetBurstGraTime"), 2U);
    EXPECT_EQ(piGetBurstTime(), 1500);
    EXPECT_EQ(piGetBurstTime(), 1500);
    EXPECT_EQ(trace.count("SimGetBurstTime"), 2U);
    void* config = &config;
    piGetBurstConfig(&config);
    EXPECT_EQ(config, nullptr) << "the library stores its configuration, none";
    // The count stays at 1 because the earlier call was the only one passed on; in this mode the
    // function returns without asking the library.
    setModeFlag(MODE_EXPORT_CTR);
    piGetBurstConfig(&config);
    EXPECT_EQ(trace.count("SimGetBurstConfig"), 1U) << "not asked in the design compilation";
}

TEST_F(RuntimeState, TheLinearProtocolAnswersForItsElementOrDashes) {
    // Gathers one full set of answers, so that the same calls can be compared with a chosen
    // element and without one.
    struct Answers {
        std::string name;
        std::string act;
        std::u16string reference;
        short descKind;
        std::u16string description;
        std::u16string unit;
        std::string date;
    };
    const auto answers = [] {
        Answers a;
        a.name = piGetLinProtElemSingInstName();
        a.act = piGetLinearAct();
        a.reference = piGetBezugstext();
        a.descKind = piGetDesctext(a.description);
        a.unit = piGetUnittext();
        a.date = piGetLinearDatum();
        return a;
    };
    dlgTexts().setLanguage(1);
    Element* level = findElementByPath("Pump.Level");
    level->setValue(4.5);
    // The element is set straight into the requests, without a dialog. Its path "Pump.Level" comes
    // back as "Pump_Level", and its value 4.5 as " 4.50", with a leading blank.
    viewInputState().requests.linearProtocolElement = level;
    const Answers chosen = answers();
    EXPECT_EQ(chosen.name, "Pump_Level");
    EXPECT_EQ(chosen.act, " 4.50") << "as the element shows it, in its digits";
    EXPECT_EQ(chosen.reference, u"Abweichung in 10.00 bar");
    EXPECT_EQ(chosen.descKind, 2);
    EXPECT_EQ(chosen.description, u"Pegel");
    EXPECT_EQ(chosen.unit, u"bar");

    viewInputState().requests.linearProtocolElement = findElementByPath("temp");
    std::u16string description;
    EXPECT_EQ(piGetDesctext(description), 1) << "an analog input";

    // With the element cleared, the value, the reference and the date turn into dashes, while the
    // name, the description and the unit become empty. The kind of description is 0 then, after 2
    // for the level and 1 for the analog input.
    piClearElement();
    const Answers none = answers();
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.act, "---");
    EXPECT_EQ(none.reference, u"---");
    EXPECT_EQ(none.descKind, 0);
    EXPECT_EQ(none.description, u"");
    EXPECT_EQ(none.unit, u"");
    EXPECT_EQ(none.date, "---");
    EXPECT_EQ(piGetLinearDaten(0), "");
    // The three texts start out filled, so that the empty result proves that the call cleared them
    // and did not just leave them alone.
    std::string first = "a";
    std::string second = "b";
    std::string third = "c";
    piGetLinearDaten(0, first, second, third);
    EXPECT_EQ(first + second + third, "");
    // No element is chosen at this point, and the four calls only have to return.
    piAddLinearDaten("1", "2");
    piDelLinearDaten();
    piSaveLinearDaten();
    piLoadLinearDaten();
}

} // namespace
