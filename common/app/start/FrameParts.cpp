#include "common/app/start/FrameParts.h"

#include "common/app/dialogs/CConPanelWindow.h"
#include "common/app/dialogs/CDataExportDialog.h"
#include "common/app/start/DownloadParts.h"
#include "common/app/start/ServiceDialogParts.h"
#include "common/app/start/SimulationParts.h"
#include "common/app/state/CommandLine.h"
#include "common/app/state/CommonAppState.h"
#include "common/setup/CSystemSetup.h"

#include <wx/app.h>

#include <string>
#include <vector>

namespace {

// The program's own command line as the toolkit keeps it; empty without a running application.
CommandLine programCommandLine() {
    std::vector<std::string> words;
    if (wxTheApp) {
        for (int i = 1; i < wxTheApp->argc; ++i) {
            words.push_back(wxTheApp->argv[i].utf8_string());
        }
    }
    return CommandLine(std::move(words));
}

SystemSetup* programSetupOf(FrameHoldings& frame) {
    SetupSeam* setup = frame.systemSetup();
    return setup ? setup->programSetup() : nullptr;
}

// The record panel's window works on the set-up the frame holds now; its first set-up of its
// controls counts as a step of the start-up.
class RecordPanelProgram : public RecordPanelOwner {
public:
    RecordPanelProgram(FrameHoldings& frame, CommonAppState& state) : frame_(frame), state_(state) {}
    SetupSeam* setup() override { return frame_.systemSetup(); }
    void countStartUpStep() override { ++state_.startupStage; }

private:
    FrameHoldings& frame_;
    CommonAppState& state_;
};

// The data-storage dialog saves the recording of the program's set-up the frame holds now and
// exports along the record panel once the frame has one.
class DataExportProgram : public DataExportOwner {
public:
    explicit DataExportProgram(FrameHoldings& frame) : frame_(frame) {}
    SystemSetup* systemSetup() override { return programSetupOf(frame_); }
    CConPanel* panel() override {
        RecordPanelSeam* panel = frame_.recordPanel();
        return panel ? panel->logic() : nullptr;
    }

private:
    FrameHoldings& frame_;
};

} // namespace

// The window deletes itself with the frame; the frame only drops its reference then.
std::unique_ptr<RecordPanelSeam> ProgramFrameParts::makeRecordPanel(wxWindow* parent, FrameHoldings& frame) {
    CommonAppState* state = boundAppState();
    if (!state) {
        return nullptr;
    }
    RecordPanelContext context;
    context.systemSetup = programSetupOf(frame);
    context.owner = std::make_shared<RecordPanelProgram>(frame, *state);
    context.menuTexts = state->menuTexts.get();
    context.pcAppl = programCommandLine().has("/PCAPPL");
    context.burstButtonOption = static_cast<int16_t>(state->burstButtonOption);
    return std::make_unique<CConPanelWindow>(parent, std::move(context));
}

std::unique_ptr<SimPanelSeam> ProgramFrameParts::makeSimPanel(wxWindow* parent) {
    return makeSimPanelPart(parent, settings_, *state_.menuTexts);
}

std::unique_ptr<DataExportSeam> ProgramFrameParts::makeDataExport(wxWindow* parent, FrameHoldings& frame) {
    CommonAppState* state = boundAppState();
    if (!state) {
        return nullptr;
    }
    DataExportContext context;
    context.owner = std::make_shared<DataExportProgram>(frame);
    context.menuTexts = state->menuTexts.get();
    return std::make_unique<CDataExportDialog>(parent, std::move(context));
}

std::unique_ptr<EventNotifierSeam> ProgramFrameParts::makeEventNotifier(wxWindow* parent) {
    return makeEventNotifierPart(parent);
}

std::unique_ptr<ProtDownloadSeam> ProgramFrameParts::makeProtDownload(wxWindow* parent) {
    return makeProtDownloadPart(parent);
}

std::unique_ptr<OpenedWindowSeam> ProgramFrameParts::makeLinearProt(wxWindow* parent) {
    return makeLinearProtPart(parent);
}

std::unique_ptr<OpenedWindowSeam> ProgramFrameParts::makeTaskView(wxWindow* parent) {
    return makeTaskViewPart(parent);
}

std::unique_ptr<PrintPreviewSeam> ProgramFrameParts::makePrintPreview() {
    return makePrintPreviewPart();
}

std::unique_ptr<ModemSeam> ProgramFrameParts::makeModem(wxWindow* parent) {
    return makeModemPart(parent);
}

std::unique_ptr<ParameterCommandsSeam> ProgramFrameParts::makeParameterCommands(wxWindow* parent) {
    return makeParameterCommandsPart(parent);
}

std::unique_ptr<SimClockSeam> ProgramFrameParts::makeSimClock(wxWindow* parent) {
    return makeSimClockPart(parent, *state_.menuTexts);
}
