/*
 * Answers a run's requests to its host when no window or dialog can be had. Program starts and
 * equation formulas do real work, state questions get fixed answers, and requests for a dialog
 * come back empty. What is left undone goes through reportOnce with a flag for that kind of
 * request, so a repeated view message stays quiet while the first closed view still warns.
 */
#include "lumeno/api/HeadlessHost.h"

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/CKaliDlg.h"
#include "lumeno/elements/EBinDlg.h"
#include "lumeno/elements/EDatDlg.h"
#include "lumeno/elements/ENumDlg.h"
#include "lumeno/elements/EStrDlg.h"
#include "lumeno/elements/ElemEdit.h"
#include "lumeno/elements/Formula.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "platform/Process.h"

#include <string>

std::string HeadlessHost::startProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return "no program given";
    }
    // The first entry is the program and the rest its arguments: {"a", "b", "c"} starts a with b
    // and c. front() needs an entry, hence the check above.
    return platform::startDetached(argv.front(), {argv.begin() + 1, argv.end()});
}

void HeadlessHost::sendViewMessage(CCustomView* /*view*/, uint32_t /*message*/) {
    reportOnce(viewMessageReported_, "No main program: a message to a view was not sent");
}

void HeadlessHost::closeView(CCustomView* /*view*/) {
    reportOnce(closeViewReported_, "No main program: a view was not closed");
}

void HeadlessHost::invalidateSurface(Surface* /*surface*/) {
    reportOnce(invalidateReported_, "No main program: a surface's window was not redrawn");
}

void HeadlessHost::placePrintPreview(const platform::Rect& /*place*/) {
    reportOnce(previewReported_, "No main program: no print preview window was placed");
}

void HeadlessHost::requestQuit(int /*exitCode*/) {
    // Nothing is left undone: the request stays in the run (requestedQuitCode), and whoever runs
    // a run without a main loop ends it by that code.
}

// Null comes back on each call, also on later ones that send no warning, so callers have to test
// the pointer.
std::unique_ptr<EBinDlg> HeadlessHost::makeBinDialog() {
    reportOnce(binDialogReported_, "No main program: the value editor of a binary element was not shown");
    return nullptr;
}

// piWriteCSV takes the empty answer like a cancelled dialog: it returns without writing a file.
std::optional<std::filesystem::path> HeadlessHost::askSaveFileName(const SaveFileRequest&) {
    reportOnce(saveDialogReported_, "No main program: no file was asked for");
    return std::nullopt;
}

std::unique_ptr<ENumDlg> HeadlessHost::makeNumDialog() {
    reportOnce(numDialogReported_, "No main program: the value dialog of a numeric element was not shown");
    return nullptr;
}

std::unique_ptr<EStrDlg> HeadlessHost::makeStrDialog() {
    reportOnce(strDialogReported_, "No main program: the value dialog of a text element was not shown");
    return nullptr;
}

std::unique_ptr<ETimDlg> HeadlessHost::makeTimeDialog(int32_t /*mode*/) {
    reportOnce(timeDialogReported_, "No main program: the value dialog of a time element was not shown");
    return nullptr;
}

std::unique_ptr<EDatDlg> HeadlessHost::makeDateDialog(int32_t /*mode*/) {
    reportOnce(dateDialogReported_, "No main program: the value dialog of a date element was not shown");
    return nullptr;
}

std::unique_ptr<ElemEdit> HeadlessHost::makeInPlaceEdit() {
    reportOnce(inPlaceEditReported_, "No main program: the in-place editor of an element was not shown");
    return nullptr;
}

std::unique_ptr<CKaliDlg> HeadlessHost::makeKaliDialog() {
    reportOnce(kaliDialogReported_, "No main program: the calibration dialog was not shown");
    return nullptr;
}

// The CSV export asks this before each record and, with false, reads on to the recording's end.
bool HeadlessHost::endRequested() {
    return false;
}

bool HeadlessHost::isOnline() {
    return false;
}

int16_t HeadlessHost::diagnosisMode() {
    return 0;
}

void HeadlessHost::passLevelToSimulation(int16_t /*level*/) {
    // Tested before the flag is touched, so a call outside simulation does not use up the one
    // warning.
    if (isSimulationMode()) {
        reportOnce(levelReported_, "No main program: the access level was not passed to the simulation");
    }
}

std::optional<double> HeadlessHost::evaluate(const AssignEquation& equation) {
    // An empty result lets the caller tell a missing formula from a computed 0.0.
    if (!equation.formula) {
        return std::nullopt;
    }
    double value = 0.0;
    equation.formula->evaluate(value);
    return value;
}

void HeadlessHost::setSimulationDocumentationLanguage(int16_t /*number*/) {
    if (isSimulationMode()) {
        reportOnce(simulationLanguageReported_,
                   "No main program: the documentation language was not passed to the simulation");
    }
}

void HeadlessHost::reportOnce(std::atomic<bool>& reported, std::string_view notDone) {
    // exchange sets the flag and returns its old value in one step: of two threads arriving
    // together, one reads false and sends, the other reads true and leaves. A separate load and
    // store could let both send.
    if (reported.exchange(true)) {
        return;
    }
    errHandler().send(ErrHandler::Severity::Warning, {ErrHandler::freeText, notDone}, "");
}
