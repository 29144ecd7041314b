// The start of the plug-in library by the main program, its hold on the main program's objects,
// and the calls of its stop.

#include "interfaces/PlugInStart.h"
#include "interfaces/PlugInSimulation.h"

#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/api/WindowHost.h"
#include "lumeno/elements/ENumDlg.h"
#include "lumeno/import/Factory.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/HostObjects.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/surface/SurfaceView.h"
#include "support/FakeSurfaceView.h"
#include "support/FakeViewWindow.h"
#include "support/PlugInRunTest.h"
#include "support/ProgramRun.h"
#include "support/TestHostObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A view without a window system, whose window says the colour depth the test gives it.
class DepthView : public FakeSurfaceView {
public:
    // The base gets no real view. The depth goes into the frame, which is all that window() hands
    // out.
    DepthView(Modul* modul, std::string number, int16_t type, int32_t depth)
        : FakeSurfaceView(nullptr), modul_(modul), number_(std::move(number)), type_(type) {
        frame_.depth = depth;
    }
    Modul* getModulPtr() const override { return modul_; }
    std::string getSurfaceLabel() const override { return number_; }
    int16_t getSurfaceType() const override { return type_; }
    // The cast is needed because this const method must return a window that can be changed. The
    // frame is part of the view, so the pointer is valid only as long as the view is.
    ViewWindow* window() const override { return const_cast<Frame*>(&frame_); }

private:
    struct Frame : FakeViewWindow {
        int32_t colourDepth() const override { return depth; }
        int32_t depth = 24;
    } frame_;
    Modul* modul_;
    std::string number_;
    int16_t type_;
};

// The library's entries are plain function pointers, which cannot capture anything, so the counts
// have to live outside the fixture. They keep their values from one test to the next; each test
// sets the ones it reads to 0 first.
int endSimCalls = 0;
int uninstallCalls = 0;
int exitFunctionsHanded = 0;
void countEndSim() {
    ++endSimCalls;
}
void countUninstall() {
    ++uninstallCalls;
}
// Counts that a function was handed over and drops it, so that this entry never calls it.
void countExitFunction(SimExitFunction) {
    ++exitFunctionsHanded;
}
int16_t hostExit() {
    return 0;
}

// Starts the library inside the fixture's run, with host objects that report to the record and
// views that need no window system. A test that opens a further CaseRun calls SetUp() again while
// that run is current, so that the dialog texts and the view hook are in place for it too.
class PlugInStart : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        // "shallow display" stands under WARNING3 so that a test can recognise this one warning
        // among the shown messages by its exact text.
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":ERROR28\r\n%s\r\n:WARNING3\r\nshallow display\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        // Each view the run opens is recorded, with the depth of the test's display.
        openViews().create = [this](const char* title, Modul* modul, const std::string& number, int16_t type) {
            titles.emplace_back(title);
            // This hook runs in the middle of piInitPlugIn, before the view exists. A test can use
            // it to change settings at a point it could not reach from outside the call.
            if (afterImport) {
                afterImport();
            }
            // The fixture owns the view and the run receives only a bare pointer. The list is
            // never cleared, so the views of an ended inner run stay, and a test with several runs
            // has to count from the earlier size.
            made.push_back(std::make_unique<DepthView>(modul, number, type, depth));
            return made.back().get();
        };
    }

    // Passes on the result of piInitPlugIn, where true means failure and false a successful start.
    // The three objects are handed over for good: the run deletes them, so no test may do so.
    bool start() {
        return piInitPlugIn(new TestGetSystem(record), new TestViewCreator(record), new TestIdLists(record));
    }

    HostRecord record;
    std::vector<std::string> titles;
    std::vector<std::unique_ptr<DepthView>> made;
    int32_t depth = 24;
    std::function<void()> afterImport;
};

// The objects are taken over even though the start fails, so the caller must not delete them after
// a failure either. Three objects go in but four are counted, as the set-up made by the first one
// counts as well.
TEST_F(PlugInStart, WithoutARootModuleItFailsOpensNoWindowAndKeepsTheObjects) {
    setModeFlag(MODE_IMPORT_XML | MODE_VISUALIZE);
    EXPECT_TRUE(start()) << "a project without a model has no root module";
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(record.alive, 4) << "the set-up, its maker, the view maker and the id lists";
    EXPECT_NE(hostInterfaces().system, nullptr);
    EXPECT_NE(hostInterfaces().idLists, nullptr);
    EXPECT_NE(openViews().creator, nullptr);
}

TEST_F(PlugInStart, TheRunDeletesTheObjectsItTookWhenItEnds) {
    copySampleProject(dir.path());
    {
        // An inner run is used so that its end comes while the record still exists to be read.
        CaseRun inner(lineSink);
        setModeFlag(MODE_IMPORT_XML | MODE_VISUALIZE);
        // A view that cannot be made is answered with null, and the start still has to succeed.
        openViews().create = [](const char*, Modul*, const std::string&, int16_t) -> SurfaceView* { return nullptr; };
        ASSERT_FALSE(start());
        EXPECT_EQ(record.alive, 4);
    }
    EXPECT_EQ(record.alive, 0);
}

TEST_F(PlugInStart, OpensTheRootSurfaceFirstAndTheStartViewsOnlyOutsideTheExportJobs) {
    copySampleProject(dir.path());
    // The last run left the root's surface "101" open.
    dir.write("Windowstates.ascii", "Modul, SurfaceNr, SurfaceTyp, ModulView: Root, 101, 0, 0\r\n"
                                    "links, oben, rechts, unten, zoom: (10, 20, 310, 220, 100.000000000000000 open)\r\n"
                                    "Version 1");
    // Visualising opens two views here: first "0", the root's own surface, then "101" from the
    // file of window states. The order in the list is the order of opening.
    setModeFlag(MODE_IMPORT_XML | MODE_VISUALIZE);
    ASSERT_FALSE(start());
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->getModulPtr(), runModel().root.get());
    EXPECT_EQ(made[0]->getSurfaceLabel(), "0");
    EXPECT_EQ(made[1]->getSurfaceLabel(), "101");

    // The views of the first run stay while it lives.
    const std::size_t visualised = made.size();
    // The second run reads the same folder with the same window states, but as an export job. Two
    // views were made before, so the list may grow to three at most; "101" opened again would make
    // it four.
    CaseRun exporting(lineSink);
    SetUp();
    setModeFlag(MODE_IMPORT_XML | MODE_EXPORT_CTR);
    ASSERT_FALSE(start());
    EXPECT_LE(made.size() - visualised, 1u) << "at most the root's surface \"0\"";
}

// A program that shows windows hands the run a window host: the run's structure panel and signal
// view then have windows to show, and the headless answers come back when the program takes its
// host away.
TEST_F(PlugInStart, AWindowHostGivesTheStructurePanelAndTheSignalViewTheirWindowsUntilItIsTakenBack) {
    copySampleProject(dir.path());
    WindowHost windows;
    // The host is a local object while the fixture's run outlives this test body, so it has to be
    // taken back before the body ends. It is set ahead of the start, so that the start already
    // finds it.
    piSetHost(&windows);
    setModeFlag(MODE_IMPORT_XML | MODE_VISUALIZE);
    ASSERT_FALSE(start());
    EXPECT_EQ(&lumenoHost(), &windows);
    const CStrukturPanel& panel = PlugInRun::current().factory->strukturPanel;
    EXPECT_TRUE(panel.makeWindow && panel.makeSelect);
    EXPECT_NE(modulWindowState().signalChoice, nullptr);

    piSetHost(nullptr);
    // The comparison is by address because lumenoHost() gives a reference: after the host is taken
    // back there is still one to ask, which answers null for a dialog.
    EXPECT_NE(&lumenoHost(), &windows);
    EXPECT_EQ(modulWindowState().signalChoice, nullptr);
    EXPECT_EQ(lumenoHost().makeNumDialog(), nullptr) << "headless again";
}

TEST_F(PlugInStart, WithoutAWindowHostTheStructurePanelHasNoWindow) {
    copySampleProject(dir.path());
    setModeFlag(MODE_IMPORT_XML | MODE_VISUALIZE);
    ASSERT_FALSE(start());
    const CStrukturPanel& panel = PlugInRun::current().factory->strukturPanel;
    EXPECT_FALSE(panel.makeWindow || panel.makeSelect);
    EXPECT_EQ(modulWindowState().signalChoice, nullptr);
}

TEST_F(PlugInStart, TheLibraryReachesTheMainProgramThroughTheHeldObjects) {
    copySampleProject(dir.path());
    setModeFlag(MODE_IMPORT_XML | MODE_VISUALIZE);
    // The maker starts out without a set-up, and the start succeeds all the same. The bare pointer
    // is kept only to change the maker's state later; the library owns it from the next line on.
    auto* getSystem = new TestGetSystem(record, false);
    ASSERT_FALSE(piInitPlugIn(getSystem, new TestViewCreator(record), new TestIdLists(record)));
    EXPECT_EQ(getHostChannel(), nullptr) << "no channel while the main program has no set-up";
    EXPECT_EQ(getHostConnection(), nullptr);
    EXPECT_EQ(getHostPanelMode(), 0);

    // Only the flag changes, without a second start. The answers below differ from those above, so
    // they must be fetched from the held object when asked and not remembered from the start.
    getSystem->ready = true;
    EXPECT_EQ(getHostChannel(), &getSystem->setup->channel);
    EXPECT_EQ(getHostConnection(), &getSystem->setup->connection);
    EXPECT_EQ(getHostPanelMode(), 2);
    // The id list is made and deleted through the same host object, which keeps both ends of its
    // life on the main program's side.
    gid_vec* ids = pluginHost()->createGidVec();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(getGidVecLength(ids), 0);
    pluginHost()->deleteGidVec(ids);

    piSetFlag(3, 4);
    EXPECT_EQ(record.calls, std::vector<std::string>{"flag 3 4"});
    ASSERT_NE(plugInSystem(), nullptr);
    // The run-time object exists before this call; its read channel is checked only after it,
    // against the channel of the set-up that has become ready in the meantime.
    piLateInit();
    EXPECT_EQ(plugInSystem()->getReadChannel(), &getSystem->setup->channel);
}

// Both conditions are needed: depth 16 warns with EH 1 but not with EH 0, and depths 24 and 32 do
// not warn even with EH 1. The exact count also catches a warning repeated for each opened view.
TEST_F(PlugInStart, AShallowDisplayIsWarnedOnceWhenTheModelAsksForTheTest) {
    struct Case {
        int32_t depth;
        int16_t eh;
        std::size_t warnings;
    };
    const Case cases[] = {{16, 1, 1}, {16, 0, 0}, {24, 1, 0}, {32, 1, 0}};
    copySampleProject(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + ", EH " + std::to_string(c.eh));
        CaseRun inner(lineSink);
        SetUp();
        // The message box belongs to the fixture and not to the inner run, so the warning of the
        // first case would otherwise be counted again in the next.
        box.shown.clear();
        depth = c.depth;
        // The setting is changed from within the view hook, since a value set before the start
        // could be replaced when the model is read. The value is copied into the function because
        // the fixture keeps the function beyond this pass of the loop.
        afterImport = [eh = c.eh] { systemSettings().embHmiRequired = eh; };
        setModeFlag(MODE_IMPORT_XML | MODE_VISUALIZE);
        ASSERT_FALSE(start());
        EXPECT_EQ(std::count(box.shown.begin(), box.shown.end(), u"shallow display"),
                  static_cast<std::ptrdiff_t>(c.warnings));
    }
}

// The documentation is generated once in either case, but the message follows only when the
// generator answers 0. An answer of 3 leaves it out.
TEST_F(PlugInStart, TheQuickHtmlJobSaysWhenItsDocumentationIsDone) {
    struct Case {
        int answer;
        bool said;
    };
    copySampleProject(dir.path());
    for (const Case& c : {Case{0, true}, Case{3, false}}) {
        CaseRun inner(lineSink);
        SetUp();
        int runs = 0;
        // The generator is replaced before the start, which calls it. The run counter is captured
        // by reference and must outlive the call, the answer is copied.
        docOutput().generateDocumentation = [&runs, answer = c.answer] {
            ++runs;
            return answer;
        };
        setModeFlag(MODE_IMPORT_XML | MODE_EXPORT_QHTML);
        testing::internal::CaptureStdout();
        start();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(out.find("Common: piInitPlugIn: Doku-Export beendet\r\n") != std::string::npos, c.said) << out;
    }
}

TEST_F(PlugInStart, TheStopCallsReachTheSimulationOnlyWhereTheModeLetsThem) {
    struct Case {
        uint16_t mode;
        int uninstalls;
    };
    // Each case needs a fresh run: the entries bound at the end of the first pass must not be
    // there when the second expects both counters to stay at 0. Ending the simulation goes through
    // in both modes, uninstalling only when visualising.
    for (const Case& c : {Case{MODE_VISUALIZE, 1}, Case{MODE_EXPORT_CTR, 0}}) {
        CaseRun inner(lineSink);
        endSimCalls = 0;
        uninstallCalls = 0;
        setModeFlag(c.mode);
        piEndThreads();
        piUninstallApiDll();
        EXPECT_EQ(endSimCalls + uninstallCalls, 0) << "harmless while nothing is bound";
        simLibrary().entries.end_sim = countEndSim;
        simLibrary().entries.Sim_UninstallApiDll = countUninstall;
        piEndThreads();
        piUninstallApiDll();
        EXPECT_EQ(endSimCalls, 1);
        EXPECT_EQ(uninstallCalls, c.uninstalls);
    }
}

// The decision is taken from the command line given to FDinit, as no mode flag is set here.
// "/EXPCTR=x" keeps the function back just as "/EXPCTR" does, while "/EXPCT", one letter short,
// does not.
TEST_F(PlugInStart, TheExitFunctionStaysWithTheMainProgramInADesignCompilation) {
    struct Case {
        std::vector<std::string> arguments;
        int handed;
    };
    const std::string folder = "/P=" + dir.path().string();
    const Case cases[] = {
        {{"common", folder, "/VIS"}, 1},
        {{"common", folder, "/EXPCTR"}, 0},
        {{"common", "/EXPCTR=x", folder}, 0},
        // The whole command line is searched, not only the arguments' starts.
        {{"common", folder, "/VIS", "x/EXPCTR"}, 0},
        {{"common", folder, "/VIS", "/EXPCT"}, 1},
    };
    simLibrary().entries.SimSetExitFunction = countExitFunction;
    for (const Case& c : cases) {
        // The array only borrows the texts of the case's arguments, which stay in the table for
        // the whole test.
        std::vector<const char*> argv;
        for (const std::string& argument : c.arguments) {
            argv.push_back(argument.c_str());
        }
        FDinit(static_cast<int>(argv.size()), argv.data());
        exitFunctionsHanded = 0;
        piSetExitFunction(hostExit);
        EXPECT_EQ(exitFunctionsHanded, c.handed) << c.arguments.back();
    }
}

// Turns the flag of each wait into a word, so that one list shows how often the wait was reached
// and in which form.
class WaitRecordingProgress : public CompileProgress {
public:
    explicit WaitRecordingProgress(std::vector<std::string>& calls) : calls_(calls) {}
    void open(const std::string&) override {}
    void close() override {}
    void setProcessStep(const std::string&) override {}
    void waitForContinue(bool automaticEnd) override { calls_.push_back(automaticEnd ? "automatic" : "confirm"); }

private:
    std::vector<std::string>& calls_;
};

// The first piFinishExport() of the compiling run waits for a confirmation, as nothing was set
// yet; after piSetDesCompAuto(1) the second passes true, which gives "confirm" and then
// "automatic".
TEST_F(PlugInStart, TheDesignCompilationWaitsForItsConfirmationUnlessItEndsByItself) {
    std::vector<std::string> calls;
    setModeFlag(MODE_VISUALIZE);
    run.factory = std::make_unique<Factory>(std::make_unique<WaitRecordingProgress>(calls));
    piFinishExport();
    EXPECT_TRUE(calls.empty()) << "nothing outside a design compilation";
    // Outside a design compilation this call has to return. If it ended the process, the rest of
    // the test would not run.
    piAbortDesComp();

    CaseRun compiling(lineSink);
    setModeFlag(MODE_EXPORT_CTR);
    compiling.factory = std::make_unique<Factory>(std::make_unique<WaitRecordingProgress>(calls));
    piFinishExport();
    piSetDesCompAuto(1);
    piFinishExport();
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm", "automatic"}));
    // In a design compilation the abort ends the process with code 1, so it is run in a child
    // process. The threadsafe style starts the test program anew for this and repeats the test up
    // to the statement, so the steps above must bear being run twice.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(piAbortDesComp(), testing::ExitedWithCode(1), "");
}

// Uses no fixture, so the version has to be available without a run. The copies check no value;
// they make the test use the copy constructor and the assignment that DllCalculate exports.
TEST(PlugInStartVersion, TheCommonVersionIsTheNumberOfTheVersionText) {
    EXPECT_DOUBLE_EQ(piGetCommonVersion(), 4.6);
    DllCalculate calculation;
    DllCalculate copy(calculation);
    copy = calculation;
}

} // namespace
