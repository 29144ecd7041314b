/*
 * Runs whole starts and ends of a CommonStart against recording fakes and checks the order of
 * their calls, the result of init(), the exit code and the state left behind. A test builds a
 * Start from command line switches, sets the answers of its fakes, calls init() and often end(),
 * then searches the log with inOrder() for sequences and holds() for single lines. Answers must be
 * set before init(); a field changed between init() and end() plays something that happened during
 * the run. Window placement, banner and temporary file name are also checked through free
 * functions.
 */
#include "StartFakes.h"

#include "common/app/start/StartSteps.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Members are built in the order they are declared, so log and settings come before the fakes and
// the state that are given them, and start comes last because it takes the objects above it. The
// fakes refer to log in the same object, so a Start must stay where it was made.
struct Start {
    explicit Start(std::vector<std::string> arguments)
        : line(std::move(arguments)), state(std::make_unique<CLang>("menues.txt", VORLANE_DATA_DIR),
                                            std::make_unique<CLang>(), std::make_unique<CLang>(), settings) {}

    bool init() { return start.initInstance(); }
    int end() { return start.exitInstance(); }

    CallList log;
    MapSettings settings;
    CommandLine line;
    CommonAppState state;
    RecordedCalls calls{log};
    RecordedWindows windows{log};
    FixedGate gate{log};
    CommonStart start{line, state, calls, windows, gate};
};

// The full path of one start and one end with the default answers. Level 9 comes from the missing
// /CUST_VERS, language 2 from VisLanguage in the fake. No placement is stored, so the window gets
// 1024 x 768 in the middle of 1280 x 1024: its top is (1024 - 768) / 2 = 128 and its bottom 128 +
// 768 = 896.
TEST(StartSteps, AVisualisationStartRunsItsStepsInOrder) {
    Start run({"/VIS"});
    EXPECT_TRUE(run.init());
    EXPECT_TRUE(inOrder(run.log,
                        {
                            "piSetPwdLevel 9",
                            "piSetLanguage 2",
                            "piCheckVersion",
                            "instance check",
                            "piLoadSimDLL",
                            "piSetExitFunction",
                            "piSetMenLang",
                            "start window \"Visualisation starting ...\" \"Pump - Visualisation\" shown",
                            "main frame",
                            "piSetQLCallCommon",
                            "piWriteToLogFile der Schalter /VIS ist aktiviert\r\n",
                            "piCmdVISUALIZE",
                            "piWriteToLogFile der Schalter /IMPXML ist aktiviert\r\n",
                            "piCmdIMPORTXML",
                            "piSetCmdPath nopath",
                            "piSetDesktopSize 1280 1024",
                            "piWriteToLogFile Bildschirmaufl\xF6sung: 1280 x 1024\r\n",
                            "piSetSimDllBetriebsart 1",
                            "piInitPlugIn with views",
                            "system set-up serilo.so",
                            "title Pump V1.20 - Visualisation",
                            "panels",
                            "relabel menu",
                            "show at 128-896",
                            "start window gone",
                            "piLateInit",
                            "no-value markers",
                            "timers",
                            "fill no-values",
                            "update",
                            "piPrintLaufzeit open Main Window",
                            "FDCloseQuellanFile",
                        }))
        << testing::PrintToString(run.log);
    EXPECT_EQ(run.state.startMode, StartMode::Visualize);
    EXPECT_EQ(run.state.burstButtonOption, 3);
    EXPECT_EQ(run.state.connectionLibraryName, "serilo.so");
    // The level passwords were read, the defaults stand.
    EXPECT_TRUE(run.state.passwordList.isLoaded());

    EXPECT_EQ(run.end(), 0);
    EXPECT_TRUE(
        inOrder(run.log, {"end window \"Visualisation ending ...\" \"Pump - Visualisation\" shown", "lastLog \n",
                          "FDCloseQuellanFile", "piUninstallApiDll", "piFinishExport", "system set-up gone",
                          "end window gone", "piPrintLaufzeit CCommonApp::ExitInstance()"}))
        << testing::PrintToString(run.log);
    // The end writes nothing the operator did not change: neither the language it started with
    // nor a level key for a password that was not set in the run.
    EXPECT_FALSE(holds(run.log, "ini GENERAL/VisLanguage=2")) << testing::PrintToString(run.log);
    for (int level = 1; level <= 9; ++level) {
        EXPECT_EQ(run.settings.read("Passwort", "Level" + std::to_string(level), "<none>"), "<none>") << level;
    }
}

TEST(StartSteps, TheEndKeepsTheLanguageTheOperatorChoseInTheRun) {
    Start run({"/VIS"});
    EXPECT_TRUE(run.init());
    // The start set 2 from VisLanguage; 1 now differs from it, so the end has something to write.
    // With 2 unchanged the test above expects no ini line.
    run.calls.language = 1;
    EXPECT_EQ(run.end(), 0);
    EXPECT_TRUE(holds(run.log, "ini GENERAL/VisLanguage=1")) << testing::PrintToString(run.log);
}

TEST(StartSteps, TheSystemSetUpIsMadeOnceThePlugInStartedAndSimulatesInTheSimulatingModes) {
    const struct {
        std::vector<std::string> arguments;
        std::string made;
    } cases[] = {
        {{"/VIS"}, "system set-up serilo.so"},
        {{"/SIM"}, "system set-up simulated serilo.so"},
        {{"/PCAPPL"}, "system set-up simulated serilo.so"},
    };
    for (const auto& c : cases) {
        Start run(c.arguments);
        EXPECT_TRUE(run.init());
        EXPECT_TRUE(inOrder(run.log, {"piInitPlugIn with views", c.made, "panels"}))
            << testing::PrintToString(run.log);
        // inOrder() accepts further lines between and after the listed ones, so a second set-up
        // would pass it; the count catches that.
        EXPECT_EQ(std::count(run.log.begin(), run.log.end(), c.made), 1);
    }
    // A start that failed in the plug-in makes none.
    Start failed({"/VIS"});
    failed.calls.initFails = true;
    EXPECT_FALSE(failed.init());
    EXPECT_FALSE(holds(failed.log, "system set-up serilo.so"));
}

TEST(StartSteps, TheSwitchesSetTheModeWord) {
    // The calls must appear in this order, the absent ones must not appear as whole lines, and
    // keepsRunning is the expected result of init().
    struct Case {
        std::vector<std::string> arguments;
        CallList calls;
        CallList absent;
        bool keepsRunning;
    };
    // /SIM beats /EXPHTML: no export call is made, mode 2 is set and the application goes on.
    // /EXPHTML=EN passes its value on with the mode call, and the blank in /P survives. The XML
    // import is called with /IMPXML and without it. An export does not open a recording, so a
    // missing one gives no message 10001 there.
    const std::vector<Case> cases = {
        {{"/SIM", "/EXPHTML"},
         {"piCmdVISUALIZE", "piCmdSIMULATE", "piCmdIMPORTXML", "piSetSimDllBetriebsart 2"},
         {"piCmdEXPORTHTML"},
         true},
        {{"/EXPHTML=EN", "/P=/home/me/my plant"},
         {"piCmdEXPORTHTML EN", "piCmdIMPORTXML", "piSetCmdPath /home/me/my plant", "piSetSimDllBetriebsart 3"},
         {"relabel menu", "panels"},
         false},
        {{"/EXPCTR", "/IMPXML", "/NO_STATUS"},
         {"piSetDesCompAuto 1", "piCmdNOSTATUS", "piCmdEXPORTCTR", "piCmdIMPORTXML"},
         {"piSetQLCallCommon"},
         false},
        {{"/PCAPPL", "/EXPJPG", "/NO_BREAK"},
         {"piSetDesCompAuto 1", "piCmdVISUALIZE", "piCmdNOEMB", "piCmdEXPORTJPG", "piCmdIMPORTXML"},
         {"piCmdNOSTATUS"},
         true},
        {{"/EXPQHTML", "/REC_FILE=/nowhere/x.qlf"},
         {"piCmdEXPORTQHTML", "piCmdIMPORTXML", "piCmdREC_FILE"},
         {"message 10001 /nowhere/x.qlf"},
         false},
        {{"/EXPJAVA", "/DIS_SYSKEYS"}, {"piCmdEXPORTJAVA", "swallow system keys"}, {}, false},
    };
    for (const Case& c : cases) {
        Start run(c.arguments);
        // An export has nothing left to wait for after init(), so false is its normal result, not
        // a failure.
        EXPECT_EQ(run.init(), c.keepsRunning) << testing::PrintToString(c.arguments);
        EXPECT_TRUE(inOrder(run.log, c.calls)) << testing::PrintToString(run.log);
        for (const std::string& call : c.absent) {
            EXPECT_FALSE(holds(run.log, call)) << call;
        }
        // The exit code, not the result of init(), tells a finished export from a failed start.
        EXPECT_EQ(run.end(), 0);
    }
}

TEST(StartSteps, ExportModesShowNoWindowAndHaveNoModeTitle) {
    Start run({"/EXPCTR"});
    run.windows.desktop.reset();
    EXPECT_FALSE(run.init());
    EXPECT_TRUE(holds(run.log, "start window \"\" \"Pump - \" hidden"));
    EXPECT_TRUE(holds(run.log, "piSetDesktopSize 800 600"));
    // The log text carries the single byte F6, not UTF-8. The escape ends there because the next
    // letter, s, is no hex digit.
    EXPECT_TRUE(holds(run.log, "piWriteToLogFile Keine Bildschirmaufl\xF6sung ermittelbar. 800 x 600\r\n"));
    EXPECT_FALSE(holds(run.log, "show"));
    EXPECT_EQ(run.end(), 0);
}

// The XML export of the module instances comes from the design compilation alone: /EXPXML, in any
// mode, ends the start with a message that says so, before anything of the run is loaded.
TEST(StartSteps, TheXmlExportSwitchIsRefusedWithWhereTheExportComesFrom) {
    for (const char* mode : {"/EXPHTML", "/EXPJAVA", "/VIS"}) {
        SCOPED_TRACE(mode);
        Start run({mode, "/EXPXML"});
        EXPECT_FALSE(run.init());
        // Asked from a separate CommandLine with the same switches, so the message check follows
        // the wording while the three searches below pin what it has to name.
        const std::optional<std::string> refusal = CommandLine({mode, "/EXPXML"}).refusal();
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->find("instances.xml"), std::string::npos);
        EXPECT_NE(refusal->find("/EXPCTR"), std::string::npos);
        EXPECT_NE(refusal->find("GX=1"), std::string::npos);
        EXPECT_TRUE(holds(run.log, "message 10028 " + *refusal));
        EXPECT_FALSE(holds(run.log, "piLoadSimDLL"));
        EXPECT_FALSE(holds(run.log, "piCmdEXPORTXML"));
        EXPECT_FALSE(holds(run.log, "piInitPlugIn"));
        EXPECT_EQ(run.end(), 1);
    }
}

TEST(StartSteps, ConflictingSwitchesEndWithMessage10028AndExitCode1) {
    // A controller export and a simulation exclude each other, unlike /SIM with /EXPHTML, which
    // simulates. The expected text comes from conflictText(), so a new wording needs no change
    // here.
    Start run({"/EXPCTR", "/SIM"});
    EXPECT_FALSE(run.init());
    EXPECT_TRUE(holds(run.log, "message 10028 " + CommandLine::conflictText()));
    EXPECT_FALSE(holds(run.log, "piLoadSimDLL"));
    EXPECT_FALSE(holds(run.log, "piInitPlugIn with views"));
    EXPECT_EQ(run.end(), 1);
}

// A project that cannot be imported is named before anything of the run is loaded: no simulation
// library is asked for, and nothing is written into the folder at the end.
TEST(StartSteps, AMissingProjectEndsWithItsReasonBeforeTheSimulationLibrary) {
    for (const char* mode : {"/VIS", "/SIM", "/EXPHTML", "/EXPCTR"}) {
        Start run({mode});
        run.calls.projectMissing = "The project folder \"/x\" does not exist.";
        EXPECT_FALSE(run.init()) << mode;
        EXPECT_TRUE(holds(run.log, "message 10028 The project folder \"/x\" does not exist.")) << mode;
        EXPECT_FALSE(holds(run.log, "piLoadSimDLL")) << mode;
        EXPECT_FALSE(holds(run.log, "piLoadSimDLLIfPresent")) << mode;
        EXPECT_FALSE(holds(run.log, "piInitPlugIn with views")) << mode;
        EXPECT_EQ(run.end(), 1) << mode;
        EXPECT_FALSE(holds(run.log, "ini GENERAL/VisLanguage=2")) << mode;
    }
}

// The exports that run no simulation go without a simulation library the project does not have;
// the modes with windows need it.
TEST(StartSteps, OnlyTheModesWithWindowsRequireTheSimulationLibrary) {
    struct Case {
        std::vector<std::string> arguments;
        const char* call;
    };
    // /SIM with /EXPHTML counts as a mode with windows, because the simulation wins there and
    // needs the library.
    const std::vector<Case> cases = {
        {{"/VIS"}, "piLoadSimDLL"},          {{"/SIM"}, "piLoadSimDLL"},
        {{"/PCAPPL"}, "piLoadSimDLL"},       {{"/SIM", "/EXPHTML"}, "piLoadSimDLL"},
        {{"/EXPHTML"}, "piLoadSimDLLIfPresent"}, {{"/EXPQHTML=EN"}, "piLoadSimDLLIfPresent"},
        {{"/EXPJAVA"}, "piLoadSimDLLIfPresent"}, {{"/EXPCTR"}, "piLoadSimDLLIfPresent"},
    };
    for (const Case& c : cases) {
        Start run(c.arguments);
        run.init();
        EXPECT_TRUE(holds(run.log, c.call)) << testing::PrintToString(c.arguments);
    }
}

TEST(StartSteps, TheExitCodeSaysWhetherTheStartRanThroughWithoutErrors) {
    // Exit code 0 needs both a start that ran through and an error count of 0. One model error
    // gives 1 although the start went through, and a missing main window gives 1 although no error
    // was counted.
    struct Case {
        const char* name;
        int32_t errors;
        bool initFails;
        bool frameMade;
        int code;
    };
    for (const Case& c :
         {Case{"clean", 0, false, true, 0}, Case{"a model error", 1, false, true, 1},
          Case{"the plug-in did not start", 0, true, true, 1}, Case{"no main window", 0, false, false, 1}}) {
        // With an export init() returns false in every case here, so only the exit code can tell
        // them apart.
        Start run({"/EXPHTML"});
        run.calls.errors = c.errors;
        run.calls.initFails = c.initFails;
        run.windows.frameMade = c.frameMade;
        run.init();
        EXPECT_EQ(run.end(), c.code) << c.name;
        // Message 10004 belongs to the failed plug-in alone; the missing window and the model
        // error do not give it.
        EXPECT_EQ(holds(run.log, "message 10004"), c.initFails) << c.name;
    }
}

// A box of the plug-in's start runs its own loop; a termination signal cancels it and closes the
// main window there. The rest of the start has no window to go to and ends, with the exit work.
TEST(StartSteps, AMainWindowClosedDuringThePlugInsStartEndsTheStart) {
    Start run({"/VIS"});
    // The flag is set from the beginning, but the start acts on it only after the plug-in came up,
    // so the plug-in line is still in the log.
    run.windows.frameClosedDuringStart = true;
    EXPECT_FALSE(run.init());
    EXPECT_TRUE(holds(run.log, "piInitPlugIn with views"));
    for (const char* later : {"panels", "relabel menu", "timers", "update"}) {
        EXPECT_FALSE(holds(run.log, later)) << later;
    }
    EXPECT_NE(run.end(), 0);
}

TEST(StartSteps, CustomerVersionKeepsLevel0AndSkipsTheVersionCheck) {
    Start run({"/CUST_VERS"});
    run.calls.toolFolderCleared = false;
    run.init();
    EXPECT_FALSE(holds(run.log, "piSetPwdLevel 9"));
    EXPECT_FALSE(holds(run.log, "piCheckVersion"));
    EXPECT_TRUE(holds(run.log, "log \r\nKonnte KSML_SYS fuer Kundenversion nicht zuruecksetzen"));

    Start development({"/VIS"});
    development.init();
    EXPECT_TRUE(
        inOrder(development.log, {"piSetPwdLevel 9", "log Zugangsstufe 9 ohne Anmeldung (Start ohne /CUST_VERS)\r\n"}));
}

// A second start loads nothing and waits for nobody: a recording goes to the running instance
// whatever folder the start was made in (the running instance decides what to make of it), and a
// refusal is said on standard error, not in a box.
TEST(StartSteps, ASecondInstanceEndsWithoutTheExitWork) {
    struct Case {
        InstanceGate::Outcome outcome;
        bool message;
        std::optional<std::string> projectMissing;
    };
    // Combined with each outcome to show that the gate comes first: a start that is handed over or
    // refused does not name the project's problem.
    const std::string noModel = "The project folder \"/home\" holds no modul.xml.";
    for (const Case& c :
         {Case{InstanceGate::Outcome::HandedOver, false, {}}, Case{InstanceGate::Outcome::Refused, true, {}},
          Case{InstanceGate::Outcome::HandedOver, false, noModel},
          Case{InstanceGate::Outcome::Refused, true, noModel}}) {
        Start run({"/REC_FILE=x.qlf"});
        run.gate.outcome = c.outcome;
        run.calls.projectMissing = c.projectMissing;
        EXPECT_FALSE(run.init());
        EXPECT_EQ(holds(run.log, "message 30003"), c.message);
        if (c.message) {
            // The switch to standard error has to come before the message, or the message would
            // still go to a box.
            EXPECT_TRUE(inOrder(run.log, {"instance check", "messages on standard error", "message 30003"}));
        }
        EXPECT_FALSE(holds(run.log, "message 10028 " + noModel));
        EXPECT_FALSE(holds(run.log, "piLoadSimDLL"));
        EXPECT_FALSE(holds(run.log, "piSetExitFunction"));
        EXPECT_EQ(run.end(), 1);
        // The exit function was not set and no simulation library was loaded, so the end has
        // nothing to undo and nothing to save.
        EXPECT_FALSE(holds(run.log, "piUninstallApiDll"));
        EXPECT_EQ(run.settings.writes, 0);
    }
}

TEST(StartSteps, ShowVersionsShowsTheBoxAndKeepsRunningUntilItCloses) {
    // The box takes the place of the main frame even with a mode switch beside it, and true keeps
    // the application running while the box is open.
    Start run({"/SHOWVERS", "/SIM"});
    EXPECT_TRUE(run.init());
    EXPECT_TRUE(holds(run.log, "version box"));
    EXPECT_FALSE(holds(run.log, "main frame"));
}

// Recordings that earlier ends kept are named once the main window shows, after a recording of
// the command line was opened; a run without windows names none.
TEST(StartSteps, TheInteractiveStartNamesTheKeptRecordings) {
    for (const char* mode : {"/VIS", "/SIM", "/PCAPPL"}) {
        Start run({mode});
        EXPECT_TRUE(run.init());
        EXPECT_TRUE(inOrder(run.log, {"timers", "update", "name kept recordings", "FDCloseQuellanFile"}))
            << mode << ": " << testing::PrintToString(run.log);
    }
    Start run({"/EXPCTR"});
    run.init();
    EXPECT_FALSE(holds(run.log, "name kept recordings")) << testing::PrintToString(run.log);
}

TEST(StartSteps, ARecordingOfTheCommandLineIsOpenedInTheInteractiveModes) {
    TempFolder folder;
    folder.write("run.qlf", "x");
    const std::string name = (folder.path() / "run.qlf").string();
    struct Case {
        std::string argument;
        CallList calls;
    };
    // The quotes around the name are taken off before it is dispatched. A missing recording is
    // named by its path in message 10001, while run.nc, with another ending, gives 30022 and the
    // whole argument.
    const std::vector<Case> cases = {
        {"/REC_FILE=\"" + name + "\"", {"piOpenGrSurface", "dispatch 5 " + name, "dispatch 17  "}},
        {"/REC_FILE=" + folder.path().string() + "/missing.qlf",
         {"message 10001 " + folder.path().string() + "/missing.qlf"}},
        {"/REC_FILE=run.nc", {"message 30022 /REC_FILE=run.nc"}},
    };
    for (const Case& c : cases) {
        Start run({"/SIM", c.argument});
        // A recording that cannot be opened does not stop the start: init() is true in every case
        // here.
        EXPECT_TRUE(run.init());
        EXPECT_TRUE(inOrder(run.log, c.calls)) << testing::PrintToString(run.log);

        // The same name handed over by a second start.
        run.log.clear();
        run.start.openRecordingFromCommandLine({"/VIS", c.argument});
        CallList handed = c.calls;
        // The running instance has to give the same lines, without piOpenGrSurface being required,
        // and raise its window after them, even when the recording only led to a message. In the
        // cases without that line, remove() finds nothing and erase() gets an empty range.
        handed.erase(std::remove(handed.begin(), handed.end(), "piOpenGrSurface"), handed.end());
        handed.push_back("raise");
        EXPECT_TRUE(inOrder(run.log, handed)) << testing::PrintToString(run.log);
    }
}

TEST(StartSteps, AStoredPlacementIsMadeUsable) {
    struct Case {
        int top;
        int bottom;
        int desktop;
        int correctedBottom;
    };
    // The expected bottoms work out as follows: 100 to 250 is too low a window and grows to 100 +
    // 400 = 500; 100 to 700 stays; 1100 is cut to 1024 - 100 = 924; 600 to 650 would grow to 1000
    // but is cut to 800 - 100 = 700.
    for (const Case& c :
         {Case{100, 250, 1024, 500}, Case{100, 700, 1024, 700}, Case{300, 1100, 1024, 924}, Case{600, 650, 800, 700}}) {
        WindowPlacement placement;
        placement.normalTop = c.top;
        placement.normalBottom = c.bottom;
        EXPECT_EQ(correctedPlacement(placement, c.desktop).normalBottom, c.correctedBottom) << c.top << "-" << c.bottom;
    }
    Start run({"/VIS"});
    WindowPlacement stored;
    stored.normalLeft = 50;
    stored.normalTop = 100;
    stored.normalRight = 700;
    stored.normalBottom = 250;
    // This placement lies on the fake's 1280 x 1024 desktop, so it is kept and only its bottom
    // moves, from 250 to 500.
    run.calls.placement = stored;
    run.init();
    EXPECT_TRUE(holds(run.log, "show at 100-500"));

    Start maximized({"/VIS", "/MAXIMIZED"});
    maximized.calls.placement = stored;
    maximized.init();
    EXPECT_TRUE(holds(maximized.log, "show maximized"));
}

// The sample project ships a placement of zeros: taken as it stood, the window opened as narrow as
// the toolkit allows, cut through its tool bar, wherever the window manager put it.
TEST(StartSteps, WithoutAPlacementOnTheDesktopTheWindowOpensInTheMiddle) {
    struct Case {
        const char* what;
        std::optional<std::array<int32_t, 4>> stored;
        std::pair<int, int> desktop;
        std::array<int32_t, 4> expected;
    };
    // The replacement is 1024 x 768 in the middle: 128 + 1024 = 1152 and 128 + 768 = 896. A
    // desktop of 800 x 600 is smaller than that and is filled whole. A placement is dropped when
    // it has no width or lies wholly off the desktop, as with left 1500 beyond 1280 or bottom -100
    // above 0; one that is partly off, with left -20, is kept as stored.
    const Case cases[] = {
        {"none stored", std::nullopt, {1280, 1024}, {128, 128, 1152, 896}},
        {"zeros", std::array<int32_t, 4>{0, 0, 0, 0}, {1280, 1024}, {128, 128, 1152, 896}},
        {"no width", std::array<int32_t, 4>{300, 100, 300, 500}, {1280, 1024}, {128, 128, 1152, 896}},
        {"right of the desktop", std::array<int32_t, 4>{1500, 100, 2000, 500}, {1280, 1024}, {128, 128, 1152, 896}},
        {"above the desktop", std::array<int32_t, 4>{100, -600, 600, -100}, {1280, 1024}, {128, 128, 1152, 896}},
        {"a small desktop", std::nullopt, {800, 600}, {0, 0, 800, 600}},
        {"a stored one", std::array<int32_t, 4>{40, 30, 640, 530}, {1280, 1024}, {40, 30, 640, 530}},
        {"a stored one partly off", std::array<int32_t, 4>{-20, 30, 640, 530}, {1280, 1024}, {-20, 30, 640, 530}},
    };
    for (const Case& c : cases) {
        std::optional<WindowPlacement> stored;
        if (c.stored) {
            stored.emplace();
            stored->showCmd = 1;
            stored->normalLeft = (*c.stored)[0];
            stored->normalTop = (*c.stored)[1];
            stored->normalRight = (*c.stored)[2];
            stored->normalBottom = (*c.stored)[3];
        }
        const WindowPlacement placement = startPlacement(stored, c.desktop);
        // The extra parentheses keep the commas of the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::array<int32_t, 4>{placement.normalLeft, placement.normalTop, placement.normalRight,
                                          placement.normalBottom}),
                  c.expected)
            << c.what;
        EXPECT_EQ(placement.showCmd, 1u) << c.what;
    }
    Start zeros({"/VIS"});
    // A default placement still counts as loaded, which is a different case from none stored; the
    // window has to open in the middle all the same.
    zeros.calls.placement = WindowPlacement{};
    zeros.init();
    EXPECT_TRUE(holds(zeros.log, "show at 128-896")) << testing::PrintToString(zeros.log);
}

TEST(StartSteps, TheEndLeavesTheForceModeWhenTheUserSaysYes) {
    // 6 is yes, 7 is no. The question comes both times; the flag and the controller change only on
    // 6.
    for (int answer : {6, 7}) {
        Start run({"/VIS"});
        run.calls.forceMode = true;
        run.calls.answer = answer;
        run.init();
        run.end();
        EXPECT_TRUE(holds(run.log, "question 30047 262148"));
        EXPECT_EQ(holds(run.log, "piTogglePseudoDiagflag"), answer == 6);
        // The controller is told after the flag is cleared and before its set-up goes.
        EXPECT_EQ(inOrder(run.log, {"piTogglePseudoDiagflag", "controller leaves force mode", "system set-up gone"}),
                  answer == 6);
        EXPECT_EQ(holds(run.log, "controller leaves force mode"), answer == 6);
    }
}

// Nobody answers at an end on a termination signal: the force-mode question is not asked, the
// controller stays as it is, and the log says so.
TEST(StartSteps, AnEndOnATerminationSignalAsksNothingAndLeavesTheForceMode) {
    Start run({"/VIS"});
    run.calls.forceMode = true;
    // With yes prepared, a question asked here would also toggle the flag and show in the log.
    run.calls.answer = 6;
    run.init();
    // Set after init(), as a signal arriving during the run would; the end still takes the system
    // set-up down and returns 0.
    run.state.terminating = true;
    EXPECT_EQ(run.end(), 0);
    EXPECT_FALSE(holds(run.log, "question 30047 262148"));
    EXPECT_FALSE(holds(run.log, "piTogglePseudoDiagflag"));
    EXPECT_FALSE(holds(run.log, "controller leaves force mode"));
    EXPECT_TRUE(holds(run.log, "log Ended on a termination signal: the controller stays in force mode\r\n"));
    EXPECT_TRUE(holds(run.log, "system set-up gone"));
}

TEST(StartSteps, TheBannerIsWrittenInTheCLocale) {
    // The time is fixed, so the whole banner can be compared. Month 3 and day 7 come out as "March
    // 07", with the day filled to two digits, and dayOfWeek 5 goes with Friday.
    platform::LocalTime time;
    time.year = 2008;
    time.month = 3;
    time.day = 7;
    time.dayOfWeek = 5;
    time.hour = 13;
    time.minute = 45;
    time.second = 3;
    EXPECT_EQ(startBanner(time),
              "//generated by Vorlane, VorlaneComp Version 4.6.0s on Friday, March 07, 2008 (13:45:03)\r\n\r\n");
}

TEST(StartSteps, TheTemporaryRecordingsNameIsTheBoundStates) {
    // No state is bound yet, so the name is empty even with the ending asked for. When other tests
    // ran before in the same process, this holds only if a Start unbinds its state as it goes.
    EXPECT_EQ(piGetTemporaryFilename(true), "");
    Start run({"/VIS"});
    EXPECT_EQ(piGetTemporaryFilename(false), "temporary");
    EXPECT_EQ(piGetTemporaryFilename(true), "temporary.qlf");
    // The function reads the state at each call, so a new base name shows at once; true adds the
    // ending .qlf.
    run.state.temporaryRecordingBase = "temporary2";
    EXPECT_EQ(piGetTemporaryFilename(true), "temporary2.qlf");
}

} // namespace
