/*
 * Follows a Factory over its life: what its construction resets and reads, which steps import()
 * and CreateSystem() take, and what its destruction logs, deletes and closes. The mode flags
 * decide most of this, so they are set before the Factory is made. A recording progress display
 * and a fake clock let shown steps and run times be compared exactly; the other results are read
 * from the sent lines, the log buffer and the settings. This state is shared by the whole run,
 * which is why loops over modes open a CaseRun per case. The last tests cover the run time line,
 * the record time and the console display on their own.
 */
#include "lumeno/import/Factory.h"
#include "fundel/Fundel.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/Element.h"
#include "lumeno/import/WindowStates.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RecordTime.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Clock.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// Records what the Factory shows, one entry per call.
class RecordingProgress : public CompileProgress {
public:
    // The list is held by reference because the Factory owns the display and destroys it; the
    // "close" sent during that destruction can still be read afterwards. The list has to outlive
    // the Factory.
    explicit RecordingProgress(std::vector<std::string>& calls) : calls_(calls) {}
    void open(const std::string& title) override { calls_.push_back("open " + title); }
    void close() override { calls_.push_back("close"); }
    void setProcessStep(const std::string& step) override { calls_.push_back("step " + step); }

private:
    std::vector<std::string>& calls_;
};

class FactoryTest : public PlugInRunTest {
protected:
    // The base class sets up the run first; only then can its start tick be taken from the fake
    // clock.
    void SetUp() override {
        PlugInRunTest::SetUp();
        platform::setClock(&clock);
        // The run's time counts from the test's clock.
        run.startTick = clock.tickCount();
    }
    void TearDown() override {
        // The clock is a member of this fixture, so the global pointer to it is taken back before
        // the fixture goes.
        platform::setClock(nullptr);
        PlugInRunTest::TearDown();
    }

    // Construction already acts on the mode flags and may open the display, so a test sets its
    // mode before this call.
    std::unique_ptr<Factory> makeFactory() {
        return std::make_unique<Factory>(std::make_unique<RecordingProgress>(calls));
    }

    // Stands still unless a test advances it, hence the "0 ms" in the expected log lines.
    platform::FakeClock clock;
    std::vector<std::string> calls;
};

// MODE_NOSTATUS does not keep a display that is handed in from being opened; the flag silences the
// Factory's own console output, as the test of the headless runs shows.
TEST_F(FactoryTest, OnlyTheControllerExportOpensTheProgressDisplay) {
    struct Case {
        uint16_t mode;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {MODE_EXPORT_CTR, {"open Design Compilation (Version 4.6.0s)", "close"}},
        {MODE_EXPORT_CTR | MODE_NOSTATUS, {"open Design Compilation (Version 4.6.0s)", "close"}},
        {MODE_VISUALIZE, {}},
        {MODE_EXPORT_HTML, {}},
        {MODE_SIMULATE | MODE_VISUALIZE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const CaseRun caseRun(lineSink);
        setModeFlag(c.mode);
        calls.clear();
        // Made and destroyed in one statement, so that both "open" and "close" are in the list
        // when it is compared.
        makeFactory().reset();
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(FactoryTest, ImportRunsItsStepsInOrder) {
    setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    dir.write("config.ini", "[RATES]\r\nAcquisitionRate=250\r\n");
    // The place named by the message about the missing embedded display, checked further down.
    systemSettings().settingsContext = "modul.xml\tSDL/SYSTEMDEF/";
    auto factory = makeFactory();

    // The result 1 comes from the last step alone: the steps before it have run, as the calls, the
    // settings and the log show.
    EXPECT_EQ(factory->import("modul.i"), 1) << "no module definition \"System\" exists to build a tree from";
    EXPECT_EQ(calls, (std::vector<std::string>{"open Design Compilation (Version 4.6.0s)", "step xml-Import ...",
                                               "step Create System ..."}));
    EXPECT_EQ(systemSettings().acquisitionRate, 250);
    EXPECT_EQ(FDgetLogFileBuffer(), "\r\nLaufzeit: 0 ms ca. 0 Min (starte import)\r\n"
                                    "\r\nLaufzeit: 0 ms ca. 0 Min (import durchgelaufen)\r\n"
                                    "\r\nLaufzeit: 0 ms ca. 0 Min (test multiple Elementnames)\r\n");
    // The missing definition is said too: the compilation ends on it.
    const std::vector<std::string>& lines = errHandler().getSentLines();
    // Guards the index below: with fewer than two lines size() - 2 would wrap round, being
    // unsigned.
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[lines.size() - 2], "[COMMON]\tmodul.xml\tSDL/SYSTEMDEF/\tEmb_hmi erforderlich\r\n");
    EXPECT_TRUE(lines.back().ends_with("\tSDL/MODULDEF/\tModul System wurde nicht gefunden\r\n")) << lines.back();

    factory.reset();
    // The display is closed by the Factory's destruction, not at the end of import().
    EXPECT_EQ(calls.back(), "close");
}

// The texts are defined before the Factory is made and have to survive its construction.
// Visualisation language 2 picks the second column of "GR, UK", so DESC_AUS becomes "Pump
// stopped".
TEST_F(FactoryTest, TheImportedSelectionTextsFollowTheVisualisationLanguage) {
    ASSERT_EQ(languageTexts()->importTextDefinitions(
                  u"ID: GR, UK;\r\nDESC_AUS: 0, \"Pumpe steht\", \"Pump stopped\";\r\n}", "M", ""),
              0);
    languageSettings()->setVisLanguage(2);
    dir.write("statmach.txt", "###1 template\r\n");
    dir.write("modul.xml", "<?xml version=\"1.0\"?><MODEL><DEVICEDEF><EBIN DID=\"1\" ID=\"Mode\" NumSel=\"1\">"
                           "<EB_ENTRY SelTxt=\"Aus\" DescTxt=\"DESC_AUS\" Define=\"OFF\"/></EBIN></DEVICEDEF></MODEL>");
    setModeFlag(MODE_VISUALIZE | MODE_IMPORT_XML);
    systemSettings().embHmiRequired = 0;
    auto factory = makeFactory();
    // The result is not looked at: the model defines no "System", yet the selection texts are
    // resolved all the same.
    factory->import("modul.i");
    const auto* mode = dynamic_cast<const DBin*>(findDevice("Mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getShownDescTxt(0), u"Pump stopped");
}

// The simulation's entry is a plain function pointer and can carry no state, so the level passes
// through this variable; -1 means that no call was made.
int32_t passedAccessLevel = -1;
void recordAccessLevel(uint16_t level) {
    passedAccessLevel = level;
}

// Before it looks for "System", the creation of the system hands the simulation the user's access
// level (outside the compilation), gives the compilation its version define and aligns the binary
// data to the target.
TEST_F(FactoryTest, CreationHandsOnTheAccessLevelTheVersionAndTheAlignment) {
    simLibrary().entries.setPasswort = &recordAccessLevel;
    elementState().accessLevel = 4;
    // An odd value, so that the check for an even one below shows that the alignment was changed.
    systemSettings().binaryAlignment = 3;
    setModeFlag(MODE_VISUALIZE);
    auto factory = makeFactory();
    EXPECT_EQ(factory->CreateSystem(u""), 1);
    EXPECT_EQ(passedAccessLevel, 4);
    EXPECT_EQ(Define::find("vL_VERSION"), nullptr);
    EXPECT_EQ(systemSettings().binaryAlignment % 2, 0);

    passedAccessLevel = -1;
    setModeFlag(MODE_EXPORT_CTR);
    // The same Factory now acts as a compilation: CreateSystem() goes by the mode at the time of
    // the call, not by the one at construction.
    EXPECT_EQ(factory->CreateSystem(u""), 1);
    EXPECT_EQ(passedAccessLevel, -1) << "the compilation has no simulation";
    ASSERT_NE(Define::find("vL_VERSION"), nullptr);
    // The version shown as 4.6.0s, without its dots and with a 0 appended.
    EXPECT_EQ(Define::find("vL_VERSION")->data, "460s0");
    // A second creation keeps the define there is.
    Define::setValue("vL_VERSION", "1");
    EXPECT_EQ(factory->CreateSystem(u""), 1);
    EXPECT_EQ(Define::find("vL_VERSION")->data, "1");
    // The entry belongs to shared state and is cleared so that later tests do not call into this
    // recorder.
    simLibrary().entries.setPasswort = nullptr;
}

// Without MODE_IMPORT_XML the xml-Import step is left out. The missing "System" still gives the
// result 1, but outside a compilation no message is sent for it.
TEST_F(FactoryTest, ImportWithoutXmlBitAndWithoutEmbeddedDisplayRequirement) {
    setModeFlag(MODE_VISUALIZE);
    systemSettings().embHmiRequired = 0;
    auto factory = makeFactory();
    EXPECT_EQ(factory->import("modul.i"), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"step Create System ..."});
    EXPECT_TRUE(errHandler().getSentLines().empty());
}

TEST_F(FactoryTest, ModelFileThatDoesNotParseEndsTheImport) {
    setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    dir.write("modul.xml", "<?xml version=\"1.0\"?>\n<SYSTEM>\n<SYSTEMDEF>\n</SYSTEM>\n");
    auto factory = makeFactory();
    EXPECT_EQ(factory->import("modul.i"), 1);
    // No "Create System" step follows: the failed parse ends the import before the tree is begun.
    EXPECT_EQ(calls, (std::vector<std::string>{"open Design Compilation (Version 4.6.0s)", "step xml-Import ..."}));
    // The parse error alone: the quit it asks for stays in the run, with no word of a main loop.
    const std::vector<std::string>& lines = errHandler().getSentLines();
    ASSERT_EQ(lines.size(), 1U);
    const std::string line = lines.back();
    EXPECT_NE(line.find("modul.xml"), std::string::npos) << line;
    EXPECT_NE(line.find("line 4"), std::string::npos) << line;
    EXPECT_EQ(requestedQuitCode(), 1);
    EXPECT_EQ(FDgetLogFileBuffer().find("import durchgelaufen"), std::string::npos);
}

TEST_F(FactoryTest, ModelWithEmbeddedDisplayNeedsNoReport) {
    setModeFlag(MODE_EXPORT_CTR);
    registerEmbDisplay(EmbDisplay{});
    // With a display registered, the "Emb_hmi erforderlich" message that ImportRunsItsStepsInOrder
    // expects has to stay away.
    auto factory = makeFactory();
    factory->import("modul.i");
    // Only that the model has no "System" to compile.
    const std::vector<std::string>& lines = errHandler().getSentLines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(lines.back().ends_with("\tModul System wurde nicht gefunden\r\n")) << lines.back();
}

// A display whose height is no multiple of its cell is reported once by every run that builds the
// module tree, the views' too, which draw it; the tree is built all the same.
TEST_F(FactoryTest, ADisplayThatDoesNotFitIsReportedByEveryRunThatBuildsTheTree) {
    for (uint16_t mode : {MODE_VISUALIZE, MODE_EXPORT_HTML, MODE_EXPORT_CTR}) {
        SCOPED_TRACE(mode);
        const CaseRun caseRun(lineSink);
        setModeFlag(mode);
        EmbDisplay uneven;
        // 60 is a height that does not fit the cell of a default display.
        uneven.setAttribute("SY", "60");
        registerEmbDisplay(uneven);
        // With a "System" definition there is a tree to build, so CreateSystem() returns 0 here,
        // unlike in the tests above.
        newModulDef("System", "");
        auto factory = makeFactory();
        EXPECT_EQ(factory->CreateSystem(u"Title"), 0);
        // The expected text comes from the same formatter, so the check does not depend on the
        // language of the run.
        const std::string report = errHandler().formatMessage(114, "EMB_HMI");
        const std::vector<std::string>& lines = errHandler().getSentLines();
        // Counted rather than just searched, as a second report of the same display would be wrong
        // too; other lines may stand beside it.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(report) != std::string::npos; }),
                  1)
            << ::testing::PrintToString(lines);
    }
}

// The list of unused texts is one of a compilation's files: a run that compiled nothing leaves
// it out, the controller export's too, and so does a view of the controller export, which writes
// no target files (a compilation's own list is checked by the compilation's tests).
TEST_F(FactoryTest, NoRunWithoutACompilationListsUnusedTexts) {
    struct Case {
        uint16_t mode;
        bool writesTargetFiles;
    };
    const Case cases[] = {
        {MODE_EXPORT_CTR, true},
        {MODE_EXPORT_CTR, false},
        {MODE_EXPORT_HTML, true},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        setModeFlag(c.mode);
        auto factory = makeFactory();
        // Set after construction, in time for the destruction below, which is when the list would
        // be written.
        factory->writesTargetFiles = c.writesTargetFiles;
        factory.reset();
        EXPECT_FALSE(std::filesystem::exists(dir / "unused.txt")) << c.mode << " " << c.writesTargetFiles;
    }
}

TEST_F(FactoryTest, ConstructionStartsFromEmptyRunState) {
    // Old values are put in place first, so that the empty ones found afterwards can only come
    // from the construction.
    setActDBTime("12:00:00", "01.02.2024");
    systemTitle() = u"old";
    setModeFlag(MODE_VISUALIZE);
    auto factory = makeFactory();
    std::string text;
    EXPECT_EQ(getActDBTime(text), 0.0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(getActDBDate(text), 0.0);
    EXPECT_TRUE(systemTitle().empty());
    EXPECT_EQ(factory->currentTarget, nullptr);
    // Element indices count from 1.
    EXPECT_EQ(factory->nextElementIndex, 1);
    EXPECT_EQ(factory->totalSize, 0);
    EXPECT_EQ(factory->batchCount, 0);
}

// The states are encoded for 1280 by 1024 while the desktop is 1920 by 1080; they are loaded all
// the same, and the right edge of 800 arrives unscaled.
TEST_F(FactoryTest, ConstructionReadsTheWindowStates) {
    WindowPlacement placement;
    placement.normalRight = 800;
    dir.write("Windowstates.txt", encodeWindowStates(1280, 1024, placement));
    systemSettings().desktopWidth = 1920;
    systemSettings().desktopHeight = 1080;
    setModeFlag(MODE_VISUALIZE);
    auto factory = makeFactory();
    EXPECT_EQ(systemSettings().windowStateLoad, 1);
    EXPECT_EQ(systemSettings().windowPlacement.normalRight, 800);
}

// Both files go only if deletion was requested and the run is no controller export; in the last
// case the request is set and the files still stay.
TEST_F(FactoryTest, DestructionLogsTheEndAndDeletesWindowStatesWhenAsked) {
    struct Case {
        uint16_t mode;
        int16_t deleteRequested;
        bool deleted;
    };
    const std::vector<Case> cases{
        {MODE_VISUALIZE, 1, true},
        {MODE_VISUALIZE, 0, false},
        {MODE_EXPORT_JAVA, 1, true},
        {MODE_EXPORT_CTR, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const CaseRun caseRun(lineSink);
        setModeFlag(c.mode);
        dir.write("Windowstates.txt", encodeWindowStates(1, 2, WindowPlacement{}));
        dir.write("WINDOWSTATES.ascii", "x");
        // A write-protected state file has to be deleted as well.
        std::filesystem::permissions(dir / "Windowstates.txt", std::filesystem::perms::owner_read);
        auto factory = makeFactory();
        // The request is made after construction, as it is evaluated when the Factory is
        // destroyed.
        systemSettings().deleteWindowStates = c.deleteRequested;
        factory.reset();
        EXPECT_EQ(std::filesystem::exists(dir / "Windowstates.txt"), !c.deleted);
        EXPECT_EQ(std::filesystem::exists(dir / "WINDOWSTATES.ascii"), !c.deleted);
        EXPECT_TRUE(FDgetLogFileBuffer().ends_with("(Programmende)\r\n"));
        // Clears what a case without deletion leaves, above all the write-protected file the next
        // case has to write again. Removing a file that is already gone is no error.
        std::filesystem::remove(dir / "Windowstates.txt");
        std::filesystem::remove(dir / "WINDOWSTATES.ascii");
    }
    EXPECT_EQ(requestedQuitCode(), std::nullopt);
}

// These runs use the display the Factory makes for itself. The controller export prints its title,
// steps and error count, the HTML export its steps only, and the views and MODE_NOSTATUS print
// nothing.
TEST_F(FactoryTest, HeadlessRunsWriteTheirProgressToStandardError) {
    struct Case {
        uint16_t mode;
        std::string output;
    };
    const std::vector<Case> cases{
        // A compilation without a "System" definition fails, and ends on what failed.
        {MODE_EXPORT_CTR | MODE_IMPORT_XML,
         "Design Compilation (Version 4.6.0s)\nProcess: xml-Import ...\nProcess: Create System ...\n"
         "Process: Finish ...\n1 Error\n"},
        {MODE_EXPORT_HTML | MODE_IMPORT_XML, "Process: xml-Import ...\nProcess: Create System ...\n"},
        {MODE_EXPORT_CTR | MODE_IMPORT_XML | MODE_NOSTATUS, ""},
        {MODE_VISUALIZE | MODE_IMPORT_XML, ""},
        {MODE_VISUALIZE | MODE_EXPORT_JPG | MODE_IMPORT_XML, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const CaseRun caseRun(lineSink);
        setModeFlag(c.mode);
        // Keeps the missing embedded display from being reported, so that the missing "System" is
        // the one error counted.
        systemSettings().embHmiRequired = 0;
        testing::internal::CaptureStderr();
        {
            // The Factory ends inside this block, so that what its destruction writes is still
            // captured.
            Factory factory;
            factory.import("modul.i");
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.output);
    }
}

// Minutes are cut, not rounded: 59999 ms gives 0, 60001 ms gives 1 and 3600000 ms gives 60.
TEST_F(FactoryTest, RunTimeLineCountsMillisecondsAndWholeMinutes) {
    struct Case {
        uint32_t elapsed;
        std::string line;
    };
    const std::vector<Case> cases{
        {59999, "\r\nLaufzeit: 59999 ms ca. 0 Min (Schritt)\r\n"},
        {60001, "\r\nLaufzeit: 60001 ms ca. 1 Min (Schritt)\r\n"},
        {3600000, "\r\nLaufzeit: 3600000 ms ca. 60 Min (Schritt)\r\n"},
    };
    for (const Case& c : cases) {
        const TestProjectFolder caseFolder(dir.path());
        // The clock starts 256 ticks before the 32-bit counter wraps, so each case runs across the
        // wrap. For 59999 ms it ends at 59743, and only unsigned subtraction of the start gives
        // 59999 again. CaseRun follows this line so that the run starts at this tick.
        clock.ticks = 0xFFFFFF00U;
        const CaseRun caseRun(lineSink);
        clock.advance(c.elapsed);
        printLaufzeit("Schritt");
        EXPECT_EQ(FDgetLogFileBuffer(), c.line);
    }
}

TEST_F(FactoryTest, RunTimeLineIsCutToItsLongestLength) {
    printLaufzeit(std::string(2000, 'x'));
    const std::string line = FDgetLogFileBuffer();
    EXPECT_EQ(line.size(), maxRunTimeLineLength);
    // The cut takes characters from the text in the brackets; the closing bracket and the line end
    // are kept.
    EXPECT_TRUE(line.ends_with("xx)\r\n"));
}

// Needs neither Factory nor clock, so the plain run fixture is enough.
class RecordTime : public RunTest {};

TEST_F(RecordTime, TextsAndTheirCharacterSums) {
    std::string text;
    setActDBTime("", "");
    EXPECT_EQ(getActDBTime(text), 0.0);
    EXPECT_EQ(text, "");

    // Time is kept to 8 characters and date to 10, so ".78" and " extra" are dropped.
    setActDBTime("12:34:56.78", "01.02.2024 extra");
    // The number is the sum of the kept characters' codes, 425 for "12:34:56"; the dropped ".78"
    // does not count. The date below gives 487 in the same way.
    EXPECT_EQ(getActDBTime(text), '1' + '2' + ':' + '3' + '4' + ':' + '5' + '6');
    EXPECT_EQ(text, "12:34:56");
    EXPECT_EQ(getActDBDate(text), '0' + '1' + '.' + '0' + '2' + '.' + '2' + '0' + '2' + '4');
    EXPECT_EQ(text, "01.02.2024");

    // The byte E4 is 228 unsigned and 228 - 256 = -28 as a signed character.
    setActDBTime("\xE4", "");
    EXPECT_EQ(getActDBTime(text), -28.0) << "character codes count signed";
    // Time and date outlive the test, so they are emptied again.
    setActDBTime("", "");
}

TEST(ConsoleProgress, WritesLinesUnlessQuiet) {
    for (bool quiet : {false, true}) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        ConsoleProgress progress(quiet, out);
        progress.open("Design Compilation (Version 4.6.0s)");
        // One byte, C4, goes in; the output has to hold the two UTF-8 bytes C3 84 for the same
        // letter.
        progress.setProcessStep("Export \xC4");
        progress.close();
        // A stream that was written has to be repositioned before it may be read.
        std::rewind(out);
        std::string written(256, '\0');
        // Shrinks the buffer to the bytes really read; the quiet display gives an empty string.
        written.resize(std::fread(written.data(), 1, written.size(), out));
        std::fclose(out);
        EXPECT_EQ(written, quiet ? "" : "Design Compilation (Version 4.6.0s)\nProcess: Export \xC3\x84\n");
    }
}

} // namespace
