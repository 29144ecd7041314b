#pragma once

// The host of a run that no main program hosts: the tools, the tests and the export modes. It
// answers what a run without a main program has (no connection, no diagnosis, the desktop's program
// start, the equations' own formulas, a quit request kept in the run for whoever runs it) and, for
// what only a main program can do (a view's message, a window redrawn or closed, a value editor,
// what the documentation library is told, and in a simulating run what the simulation is told),
// says once per run, as a warning of the error handler, what was not done. Outside the simulating
// modes there is no simulation to tell, so nothing is missed. A test derives from it and overrides
// what it watches.

#include "interfaces/Export.h"
#include "interfaces/LumenoHost.h"

#include <atomic>
#include <string_view>

class LUMENO_API HeadlessHost : public LumenoHost {
public:
    HeadlessHost() = default;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // The desktop's program start.
    std::string startProgram(const std::vector<std::string>& argv) override;
    void sendViewMessage(CCustomView* view, uint32_t message) override;
    void closeView(CCustomView* view) override;
    // A run without a main program has no queue of messages: nothing waits.
    void handlePendingMessage() override {}
    void invalidateSurface(Surface* surface) override;
    void placePrintPreview(const platform::Rect& place) override;
    // Nothing to do: the request stays in the run (requestedQuitCode), and the tool, the export or
    // a loop that starts later ends by it.
    void requestQuit(int exitCode) override;
    // A run without a main program is ended by whoever runs it: false.
    bool endRequested() override;
    std::unique_ptr<EBinDlg> makeBinDialog() override;
    // None: nobody is there to choose a file.
    std::optional<std::filesystem::path> askSaveFileName(const SaveFileRequest& request) override;
    std::unique_ptr<ENumDlg> makeNumDialog() override;
    std::unique_ptr<EStrDlg> makeStrDialog() override;
    std::unique_ptr<ETimDlg> makeTimeDialog(int32_t mode) override;
    std::unique_ptr<EDatDlg> makeDateDialog(int32_t mode) override;
    std::unique_ptr<ElemEdit> makeInPlaceEdit() override;
    std::unique_ptr<CKaliDlg> makeKaliDialog() override;

    // Offline.
    bool isOnline() override;
    // No diagnosis mode.
    int16_t diagnosisMode() override;
    // Reported only while the run simulates.
    void passLevelToSimulation(int16_t level) override;
    // The equation's own formula; none without one.
    std::optional<double> evaluate(const AssignEquation& equation) override;

    // Reported only while the run simulates.
    void setSimulationDocumentationLanguage(int16_t number) override;

private:
    // Sends `notDone` as a warning, unless `reported` says it went out before. Worker threads
    // may ask at the same time: one of them reports.
    static void reportOnce(std::atomic<bool>& reported, std::string_view notDone);

    std::atomic<bool> viewMessageReported_{false};
    std::atomic<bool> closeViewReported_{false};
    std::atomic<bool> invalidateReported_{false};
    std::atomic<bool> previewReported_{false};
    std::atomic<bool> binDialogReported_{false};
    std::atomic<bool> saveDialogReported_{false};
    std::atomic<bool> numDialogReported_{false};
    std::atomic<bool> strDialogReported_{false};
    std::atomic<bool> timeDialogReported_{false};
    std::atomic<bool> dateDialogReported_{false};
    std::atomic<bool> inPlaceEditReported_{false};
    std::atomic<bool> kaliDialogReported_{false};
    std::atomic<bool> levelReported_{false};
    std::atomic<bool> simulationLanguageReported_{false};
};
