#pragma once

// The parts the program's main frame is built with, each made in its own files: the record panel,
// the simulation panel and clock, the data-storage dialog, the service dialogs, the protocol
// download window and the parameter commands. Without a bound application state the parts that
// need its texts are left out.

#include "common/app/frame/FrameServices.h"

struct CommonAppState;
class SettingsAccess;

class ProgramFrameParts : public FramePartMaker {
public:
    // The simulation's parts read `settings` and the texts `state` holds when they are made.
    ProgramFrameParts(SettingsAccess& settings, CommonAppState& state) : settings_(settings), state_(state) {}

    std::unique_ptr<RecordPanelSeam> makeRecordPanel(wxWindow* parent, FrameHoldings& frame) override;
    std::unique_ptr<SimPanelSeam> makeSimPanel(wxWindow* parent) override;
    std::unique_ptr<DataExportSeam> makeDataExport(wxWindow* parent, FrameHoldings& frame) override;
    std::unique_ptr<EventNotifierSeam> makeEventNotifier(wxWindow* parent) override;
    std::unique_ptr<ProtDownloadSeam> makeProtDownload(wxWindow* parent) override;
    std::unique_ptr<OpenedWindowSeam> makeLinearProt(wxWindow* parent) override;
    std::unique_ptr<OpenedWindowSeam> makeTaskView(wxWindow* parent) override;
    std::unique_ptr<PrintPreviewSeam> makePrintPreview() override;
    std::unique_ptr<ModemSeam> makeModem(wxWindow* parent) override;
    std::unique_ptr<ParameterCommandsSeam> makeParameterCommands(wxWindow* parent) override;
    std::unique_ptr<SimClockSeam> makeSimClock(wxWindow* parent) override;

private:
    SettingsAccess& settings_;
    CommonAppState& state_;
};
