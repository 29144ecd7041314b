// Stimulation sequences: their two file forms, and the stepping of the simulation through them as
// the simulation library's trace and the host's channel see it.

#include "interfaces/PlugInSimulation.h"
#include "interfaces/PlugInStart.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/HostObjects.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/StimSequence.h"
#include "lumeno/surface/SurfaceView.h"
#include "support/PlugInRunTest.h"
#include "support/ProgramRun.h"
#include "support/SimTrace.h"
#include "support/TestHostObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A step as "<time> <name>=<value>" per entry, the end of a step as "<time> end".
std::vector<std::string> shown(const std::vector<SequenceStep>& steps) {
    std::vector<std::string> lines;
    for (const SequenceStep& step : steps) {
        std::string line;
        for (const SequenceEntry& entry : step) {
            line += line.empty() ? "" : " | ";
            line += std::to_string(entry.time) + ' ';
            // An end shows its time alone, so the name and value on its line are left out:
            // "2;Motor;0;EndSequence" reads "2000 end".
            line +=
                entry.endOfStep ? "end" : platform::utf16ToUtf8(entry.name) + '=' + platform::utf16ToUtf8(entry.value);
        }
        lines.push_back(line);
    }
    return lines;
}

// The expected steps are in the form that shown() gives, with times in milliseconds where the file
// has seconds. The skipped lines are counted from 1, and a case that names none expects none to be
// reported.
struct ReadCase {
    const char* text;
    std::vector<std::string> steps;
    std::vector<int> skipped = {};
};

TEST(SequenceFiles, TheCsvFormReadsOneEntryPerLine) {
    // A last step without "EndSequence" gets an end of time 0, so "0;C;2" gives "0 C=2 | 0 end".
    // Blank lines neither end a step nor count as skipped, unlike "x;A;1", whose time is no
    // number. A line without a value, as "1;B", is an entry with an empty one.
    const ReadCase cases[] = {
        {"0,5;Motor;1\n2;Motor;0;EndSequence\n", {"500 Motor=1 | 2000 end"}, {}},
        // A line without ";" is split at ",", so the time has a decimal point only.
        {"0.5,Motor,1\r\n1.25,Pump,2,EndSequence\r\n", {"500 Motor=1 | 1250 end"}},
        {"\n0;A;1\n\n1;B;x;EndSequence\n0;C;2\n", {"0 A=1 | 1000 end", "0 C=2 | 0 end"}},
        // "EndSequence" is exact; a fourth field of another text is an ordinary entry.
        {"0;A;1;endsequence\n", {"0 A=1 | 0 end"}},
        {"x;A;1\n1;B\n", {"1000 B= | 0 end"}, {1}},
        {"", {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> skipped;
        EXPECT_EQ(shown(readCsvSequence(c.text, [&](int line, std::string_view) { skipped.push_back(line); })),
                  c.steps);
        EXPECT_EQ(skipped, c.skipped);
    }
}

TEST(SequenceFiles, TheTextFormReadsOneLinePerTimeAndEndsEachStepAStepTimeAfterItsLatest) {
    // With the step time of 100 passed below, the times 1 and 0,5 end their step at 1000 + 100 =
    // 1100: the latest time counts, not the last line. Entries keep the order of the file, and a
    // blank line begins the next step.
    const ReadCase cases[] = {
        {"0 A 1 B 2\n", {"0 A=1 | 0 B=2 | 100 end"}},
        {"0,5 A\n", {"500 A= | 600 end"}},
        {"1 A 1\n0,5 B 2\n\n2 C 3\n", {"1000 A=1 | 500 B=2 | 1100 end", "2000 C=3 | 2100 end"}},
        {"0 A 1\nnone B 2\n", {"0 A=1 | 100 end"}, {2}},
        {"", {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> skipped;
        EXPECT_EQ(shown(readTextSequence(c.text, 100, [&](int line, std::string_view) { skipped.push_back(line); })),
                  c.steps);
        EXPECT_EQ(skipped, c.skipped);
    }
}

// The sample project simulated with the test build of the simulation library, started as the main
// program starts it, its channel recording the cycles and steps.
class Sequences : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":ERROR28\r\n%s\r\n:ERROR20\r\nno file %s\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        // With the design compilation's element list, from which a simulation takes its elements'
        // places.
        copySampleProject(dir.path());
        placeSimulationLibrary(dir.path(), "sim");
        openViews().create = [](const char*, Modul*, const std::string&, int16_t) -> SurfaceView* { return nullptr; };
        piLoadSimDLL();
        setModeFlag(MODE_IMPORT_XML | MODE_SIMULATE);
        ASSERT_FALSE(piInitPlugIn(new TestGetSystem(record), new TestViewCreator(record), new TestIdLists(record)));
        // Drops whatever loading and starting traced, so a test's trace begins with its own calls.
        trace.clear();
    }

    // Opening a sequence resets the simulation, which puts the first "simReset" into the trace.
    // Tests that look only at what their continues and jumps do clear the trace after this call.
    void open(const std::string& name, const std::string& text) {
        dir.write(name, text);
        piOpenSequence(platform::utf8ToUtf16((dir / name).string()));
    }
    // The element found is used without a check, here and in text(), so the name must exist in the
    // sample project.
    double value(const char* name) { return runModel().root->findElementInTree(name)->getValue(); }
    std::string text(const char* name) {
        return platform::utf16ToUtf8(runModel().root->findElementInTree(name)->getValueText(0));
    }

    HostRecord record;
    SimTrace trace;
};

TEST_F(Sequences, AnEmptySequenceResetsAndEndsAtEveryContinue) {
    open("empty.csv", "");
    // 0 asks for a continue, a positive number for a jump to that step. After the reset of open(),
    // each continue adds one reset and one "SimSysmem2com", and the host hears -1 because there is
    // no step to be in.
    for (int i = 0; i < 2; ++i) {
        piDoNextStep(0);
    }
    EXPECT_EQ(trace.lines(),
              (std::vector<std::string>{"simReset", "simReset", "SimSysmem2com", "simReset", "SimSysmem2com"}));
    EXPECT_EQ(record.calls, (std::vector<std::string>{"cycle", "step -1", "cycle", "step -1"}));
}

TEST_F(Sequences, AContinueAppliesTheEntriesDueThenRunsOneStep) {
    // The clock starts at 0 and a single step adds 100 ms. The first continue applies both entries
    // of time 0 and reports 100; the second finds "0,1" due at 100 and reports 200. The end at 300
    // is not reached, so no further reset is traced.
    open("run.csv", "0;stepValue;1.5\n0;stepText;eins\n0,1;stepValue;2\n0,3;x;0;EndSequence\n");
    piDoNextStep(0);
    EXPECT_EQ(value("stepValue"), 1.5);
    EXPECT_EQ(text("stepText").substr(0, 4), "eins");
    piDoNextStep(0);
    EXPECT_EQ(value("stepValue"), 2);
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"simReset", "simDoSingleStep", "SimSysmem2com",
                                                       "simDoSingleStep", "SimSysmem2com"}));
    EXPECT_EQ(record.calls, (std::vector<std::string>{"cycle", "step 100", "cycle", "step 200"}));
}

TEST_F(Sequences, TheEndOfAStepAppliesTheOthersDueThenMovesOnWithoutAStep) {
    // The first step is nothing but its end, due at 0, so the first continue resets and goes to
    // the second step without applying the 1. The second continue applies "zwei" and 3, then
    // leaves by the end that carries 4. The third adds 100 to -1.
    open("two.csv", "0;stepValue;1;EndSequence\n0;stepText;zwei\n0;stepValue;3\n0;stepValue;4;EndSequence\n");
    trace.clear();
    piDoNextStep(0);
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"simReset", "SimSysmem2com"}));
    EXPECT_EQ(record.calls.back(), "step 0") << "the next step begins at 0";
    piDoNextStep(0);
    EXPECT_EQ(text("stepText").substr(0, 4), "zwei");
    EXPECT_EQ(value("stepValue"), 3) << "the others due, not the end's own";
    EXPECT_EQ(record.calls.back(), "step -1") << "after the last step";
    piDoNextStep(0);
    EXPECT_EQ(record.calls.back(), "step 99") << "the clock goes on from -1";
}

TEST_F(Sequences, ALastStepWithoutItsEndLeavesAfterItsEntriesOfTimeZero) {
    // The end added by the reader has time 0, so it is due together with the first entry. The
    // sequence is left before the clock can reach the 100 ms of the second entry.
    open("open.csv", "0;stepValue;5\n0,1;stepValue;6\n");
    piDoNextStep(0);
    EXPECT_EQ(value("stepValue"), 5);
    EXPECT_EQ(record.calls.back(), "step -1");
    piDoNextStep(0);
    EXPECT_EQ(value("stepValue"), 5) << "the later entry is never applied";
}

TEST_F(Sequences, AJumpStartsOverAtThatStepOrPastTheEnd) {
    open("jump.txt", "0 stepValue 1\n\n0 stepValue 2\n");
    trace.clear();
    // Steps are counted from 1, so 2 is the last step here and 3 lies past the end. Each jump
    // resets once, which makes the two resets; the continue between them runs the one single step,
    // since its step's end at 100 is not yet due at 0.
    piDoNextStep(2);
    EXPECT_EQ(record.calls.back(), "step 0");
    piDoNextStep(0);
    EXPECT_EQ(value("stepValue"), 2);
    piDoNextStep(3);
    EXPECT_EQ(record.calls.back(), "step -1");
    EXPECT_EQ(trace.count("simReset"), 2u);
    EXPECT_EQ(trace.count("simDoSingleStep"), 1u) << "a jump runs no step";
}

TEST_F(Sequences, AnUnreadableFileLeavesTheSequenceEmptyAndABadLineIsLogged) {
    piOpenSequence(platform::utf8ToUtf16((dir / "missing.csv").string()));
    EXPECT_EQ(box.shown,
              std::vector<std::u16string>{u"no file " + platform::utf8ToUtf16((dir / "missing.csv").string())});
    EXPECT_TRUE(sequenceState().steps.empty());
    open("bad.csv", "0;stepValue;1\nsoon;stepValue;2\n");
    EXPECT_NE(dir.read("Common.log").find("bad.csv, line 2: no time in seconds"), std::string::npos);
    // ".csv" is told by its case: this is the text form.
    open("upper.CSV", "0;stepValue;1\n");
    // Split at blanks, the line has no readable time and yields no entry. The count of 0 also
    // shows that opening replaced the step read from "bad.csv".
    EXPECT_EQ(sequenceState().steps.size(), 0u);
}

TEST_F(Sequences, ACycleThatDoesNotEndIsGivenUp) {
    // With -1 the cycle stays pending for good, so only the limit of 30 ms ends the wait. The 3
    // set further down lets it end after a few polls, and the step data follow.
    record.pendingPolls = -1;
    sequenceState().cycleLimit = std::chrono::milliseconds(30);
    piGetCurStepData();
    EXPECT_EQ(record.calls, std::vector<std::string>{"cycle"}) << "no step data after a cycle given up";
    EXPECT_NE(dir.read("Common.log").find("the data cycle did not end within 30 ms"), std::string::npos);
    record.pendingPolls = 3;
    piGetCurStepData();
    EXPECT_EQ(record.calls.back(), "step 0");
}

TEST_F(Sequences, TheSimulationsModesAreItsOwn) {
    EXPECT_EQ(piIsSingleModeActive(), 0);
    piCmdSimSingleMode();
    EXPECT_EQ(piIsSingleModeActive(), 1);
    piCmdSimTrace();
    int32_t steps[4] = {};
    // The second pointer is null to show that a caller may leave a number out; its place in the
    // array keeps the 0 it began with.
    piGetSteps(&steps[0], nullptr, &steps[2], &steps[3]);
    EXPECT_EQ(steps[0], 1);
    EXPECT_EQ(steps[1], 0);
    EXPECT_EQ(steps[2], 100);
    EXPECT_EQ(trace.count("simTrace"), 1u);
}

} // namespace
