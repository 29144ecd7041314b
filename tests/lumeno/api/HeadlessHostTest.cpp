/*
 * Checks what a run without a main program does when its code asks the host for something. Calls
 * that need a program's windows or simulation come back as warnings, while questions the run can
 * answer itself stay silent. A table pairs such calls with the text expected of each, and the
 * tests read the outcome from the run's line sink, which gathers lines until it is cleared. What
 * has been reported is remembered per run, so a test that needs a fresh count makes a new CaseRun.
 */
#include "lumeno/api/HeadlessHost.h"

#include "lumeno/api/PlugInRun.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/CKaliDlg.h"
#include "lumeno/elements/EBinDlg.h"
#include "lumeno/elements/EDatDlg.h"
#include "lumeno/elements/ENumDlg.h"
#include "lumeno/elements/EStrDlg.h"
#include "lumeno/elements/ElemEdit.h"
#include "lumeno/elements/Formula.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/FatalError.h"
#include "support/PlugInRunTest.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class HeadlessHostTest : public RunTest {
protected:
    // Filters by the line's prefix and keeps the order of arrival. Lines of other kinds are
    // dropped, so an empty result does not mean that the run said nothing.
    std::vector<std::string> warnings() const {
        std::vector<std::string> found;
        for (const std::string& line : lineSink->toolLines) {
            if (line.starts_with("[COMMON.WARN]")) {
                found.push_back(line);
            }
        }
        return found;
    }
};

// One row of the table: notDone is the bare message, without the tag in front of it and the line
// end behind it.
struct Operation {
    const char* name;
    std::function<void(LumenoHost&)> call;
    const char* notDone;
};

// Only the address of this int is used: it gives a distinct, non-null view pointer without
// building a view. It may be passed on and compared, but never dereferenced.
int viewToken = 0;
CCustomView* const someView = reinterpret_cast<CCustomView*>(&viewToken);

// The rows that make dialogs also expect null back, so that is checked on every call. The last two
// rows warn only in a simulating mode, which is why the tests that walk the table set
// MODE_SIMULATE first.
const Operation reportedOperations[] = {
    {"sendViewMessage", [](LumenoHost& h) { h.sendViewMessage(someView, 0x11113); },
     "No main program: a message to a view was not sent"},
    {"closeView", [](LumenoHost& h) { h.closeView(someView); }, "No main program: a view was not closed"},
    {"invalidateSurface", [](LumenoHost& h) { h.invalidateSurface(nullptr); },
     "No main program: a surface's window was not redrawn"},
    {"makeBinDialog", [](LumenoHost& h) { EXPECT_EQ(h.makeBinDialog(), nullptr); },
     "No main program: the value editor of a binary element was not shown"},
    {"makeNumDialog", [](LumenoHost& h) { EXPECT_EQ(h.makeNumDialog(), nullptr); },
     "No main program: the value dialog of a numeric element was not shown"},
    {"makeStrDialog", [](LumenoHost& h) { EXPECT_EQ(h.makeStrDialog(), nullptr); },
     "No main program: the value dialog of a text element was not shown"},
    {"makeTimeDialog", [](LumenoHost& h) { EXPECT_EQ(h.makeTimeDialog(2), nullptr); },
     "No main program: the value dialog of a time element was not shown"},
    {"makeDateDialog", [](LumenoHost& h) { EXPECT_EQ(h.makeDateDialog(0), nullptr); },
     "No main program: the value dialog of a date element was not shown"},
    {"makeInPlaceEdit", [](LumenoHost& h) { EXPECT_EQ(h.makeInPlaceEdit(), nullptr); },
     "No main program: the in-place editor of an element was not shown"},
    {"makeKaliDialog", [](LumenoHost& h) { EXPECT_EQ(h.makeKaliDialog(), nullptr); },
     "No main program: the calibration dialog was not shown"},
    {"passLevelToSimulation", [](LumenoHost& h) { h.passLevelToSimulation(3); },
     "No main program: the access level was not passed to the simulation"},
    {"setSimulationDocumentationLanguage", [](LumenoHost& h) { h.setSimulationDocumentationLanguage(2); },
     "No main program: the documentation language was not passed to the simulation"},
};

TEST_F(HeadlessHostTest, AnOperationLeftUndoneIsReportedOncePerRunAsAWarning) {
    for (const Operation& op : reportedOperations) {
        SCOPED_TRACE(op.name);
        // The sink is shared by all rows; lines left from the row before would spoil the count of
        // one below.
        lineSink->clear();
        const CaseRun caseRun(lineSink);
        setModeFlag(MODE_SIMULATE);
        LumenoHost& host = lumenoHost();
        op.call(host);
        // Another place would make another line, were the operation reported again.
        errHandler().pushContext("again");
        op.call(host);
        errHandler().popContext();
        // Stops the test here on a wrong count, since the next line reads element 0.
        ASSERT_EQ(warnings().size(), 1U);
        // Compared from the end of the line, so what stands before the tab, such as the tag, is
        // left open.
        EXPECT_TRUE(warnings()[0].ends_with(std::string("\tw: ") + op.notDone + "\r\n")) << warnings()[0];
        EXPECT_EQ(errHandler().getErrorCount(), 0);
    }
}

// All twelve rows go through one run here, so a report that silenced a different operation would
// lower the count.
TEST_F(HeadlessHostTest, EachOperationHasItsOwnReportAndANewRunReportsAgain) {
    setModeFlag(MODE_SIMULATE);
    for (const Operation& op : reportedOperations) {
        op.call(lumenoHost());
    }
    EXPECT_EQ(warnings().size(), std::size(reportedOperations));
    lineSink->clear();
    // While it lives, this is the run that lumenoHost() answers for. Row 0 was already reported in
    // the fixture's run, so its warning here shows that the memory of reports does not carry over.
    const CaseRun next(lineSink);
    reportedOperations[0].call(lumenoHost());
    EXPECT_EQ(warnings().size(), 1U);
}

// Outside the simulating modes there is no simulation that could have been told.
TEST_F(HeadlessHostTest, OnlyASimulatingRunMissesWhatTheSimulationIsTold) {
    setModeFlag(MODE_VISUALIZE | MODE_EXPORT_HTML);
    lumenoHost().passLevelToSimulation(3);
    lumenoHost().setSimulationDocumentationLanguage(2);
    EXPECT_TRUE(warnings().empty());
    // Still the same run: the silent calls above must not have used up its one report per
    // operation, so both warnings appear now.
    setModeFlag(MODE_NOEMB);
    lumenoHost().passLevelToSimulation(3);
    lumenoHost().setSimulationDocumentationLanguage(2);
    EXPECT_EQ(warnings().size(), 2U);
}

TEST_F(HeadlessHostTest, WhatAHeadlessRunHasIsAnsweredWithoutAReport) {
    LumenoHost& host = lumenoHost();
    EXPECT_FALSE(host.isOnline());
    EXPECT_EQ(host.diagnosisMode(), 0);

    AssignEquation equation;
    equation.text = "2+3";
    EXPECT_EQ(host.evaluate(equation), std::nullopt);
    // The text alone is not evaluated: without a formula object the answer is nullopt, and with
    // one made from 2+3 it is 5.0.
    equation.formula = std::make_shared<Formula>("2+3", nullptr, "");
    EXPECT_EQ(host.evaluate(equation), 5.0);
    EXPECT_TRUE(warnings().empty());
}

// A fatal error of a run without a main loop asks to quit: that is no operation left undone, the
// run keeps the code for whoever runs it, and nothing but the error itself is said.
TEST_F(HeadlessHostTest, AQuitRequestStaysInTheRunWithoutAWord) {
    const uint16_t modes[] = {MODE_EXPORT_CTR | MODE_IMPORT_XML, MODE_SIMULATE, MODE_VISUALIZE};
    for (const uint16_t mode : modes) {
        SCOPED_TRACE(mode);
        lineSink->clear();
        // A run for each mode, so that the quit code 1 kept by the previous one cannot satisfy the
        // check.
        const CaseRun caseRun(lineSink);
        setModeFlag(mode);
        requestQuit(1);
        EXPECT_EQ(requestedQuitCode(), 1);
        EXPECT_TRUE(lineSink->toolLines.empty()) << testing::PrintToString(lineSink->toolLines);
    }
}

TEST_F(HeadlessHostTest, TheRunsHostIsHeadlessUntilOneIsSetAndNullGivesItBack) {
    LumenoHost& headless = lumenoHost();
    EXPECT_EQ(&headless, static_cast<LumenoHost*>(&run.headlessHost));
    {
        struct Watching : TestHost {
            void closeView(CCustomView* view) override { closed.push_back(view); }
            std::vector<CCustomView*> closed;
        } host;
        // Constructing the host was enough to put it in place; leaving the block gives the
        // headless one back.
        EXPECT_EQ(&lumenoHost(), static_cast<LumenoHost*>(&host));
        lumenoHost().closeView(someView);
        EXPECT_EQ(host.closed, std::vector<CCustomView*>{someView});
        // What a test host leaves alone is still reported.
        lumenoHost().invalidateSurface(nullptr);
        // The one warning is from invalidateSurface; the overridden closeView recorded its view
        // instead of reporting.
        EXPECT_EQ(warnings().size(), 1U);
    }
    EXPECT_EQ(&lumenoHost(), &headless);
}

} // namespace
