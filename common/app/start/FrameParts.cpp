#include "common/setup/CSystemSetup.h"
#include "common/app/dialogs/CConPanelWindow.h"
#include "common/app/dialogs/CDataExportDialog.h"
#include "common/app/state/CommandLine.h"
#include "common/app/state/CommonAppState.h"
#include "common/app/start/DownloadParts.h"
#include "common/app/frame/FrameServices.h"
#include "common/app/start/ServiceDialogParts.h"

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

SystemSetup* programSetupOf(const FramePartContext& frame) {
    SetupSeam* setup = frame.setup ? frame.setup() : nullptr;
    return setup ? setup->programSetup() : nullptr;
}

// The window deletes itself with the frame; the frame only drops its reference then.
std::unique_ptr<RecordPanelSeam> makeRecordPanelPart(wxWindow* parent, const FramePartContext& frame) {
    CommonAppState* state = boundAppState();
    if (!state) {
        return nullptr;
    }
    RecordPanelContext context;
    context.systemSetup = programSetupOf(frame);
    context.setup = frame.setup;
    context.menuTexts = state->menuTexts.get();
    context.pcAppl = programCommandLine().has("/PCAPPL");
    context.burstButtonOption = static_cast<int16_t>(state->burstButtonOption);
    context.countStartUpStep = [state] { ++state->startupStage; };
    return std::make_unique<CConPanelWindow>(parent, std::move(context));
}

std::unique_ptr<DataExportSeam> makeDataExportPart(wxWindow* parent, const FramePartContext& frame) {
    CommonAppState* state = boundAppState();
    if (!state) {
        return nullptr;
    }
    DataExportContext context;
    context.systemSetup = [frame] { return programSetupOf(frame); };
    context.panel = [frame]() -> CConPanel* {
        RecordPanelSeam* panel = frame.recordPanel ? frame.recordPanel() : nullptr;
        return panel ? panel->logic() : nullptr;
    };
    context.menuTexts = state->menuTexts.get();
    return std::make_unique<CDataExportDialog>(parent, std::move(context));
}

} // namespace

FrameServices programFrameServices() {
    FrameServices services;
    // Each part sets its maker below, one line each.
    services.recordPanel = makeRecordPanelPart;
    services.dataExport = makeDataExportPart;
    services.eventNotifier = makeEventNotifierPart;
    services.linearProt = makeLinearProtPart;
    services.taskView = makeTaskViewPart;
    services.printPreview = makePrintPreviewPart;
    services.modem = makeModemPart;
    services.protDownload = makeProtDownloadPart;
    services.parameterCommands = makeParameterCommandsPart;
    return services;
}
