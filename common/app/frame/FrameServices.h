#pragma once

// What the main frame and the application's commands reach of the run-time's panels, dialogs and
// the system set-up: one small interface per part, each with only the operations the frame calls.
// The parts are built in their own files; the application hands the frame a FramePartMaker that
// makes them. A part its maker does not make is absent: the frame skips every call to it, as it
// skips a panel that the start mode does not create.

#include "platform/DcTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class wxWindow;
class CConnection;
class CConPanel;
class SystemSetup;

// The texts of the record panel's fields as its state formats them.
struct PanelRecordTexts {
    std::string currentNumber;
    // The number of records, also as a number for the record-limit check.
    std::string count;
    int32_t countValue = 0;
    std::string lastTime;
    std::string lastDate;
    std::string currentTime;
    std::string currentDate;
};

// The state of one of the panel's mirror buttons on the frame's dialog bar (1004, 1066, 1065).
struct PanelMirror {
    bool enabled = true;
    bool checked = false;
};

// The record panel (its window and state) with its navigation state.
class RecordPanelSeam {
public:
    virtual ~RecordPanelSeam() = default;

    // The window, placed at the stored position and shown or hidden.
    virtual void setPosition(int x, int y) = 0;
    virtual void showWindow(bool visible) = 0;
    virtual bool isShown() = 0;
    // The end of the run: a place the operator gave the window is kept for the next start.
    virtual void keepPlace() = 0;

    // 1 receiving, 2 playback (others the panel's own).
    virtual int getMode() = 0;
    // The receive sub-state: 2 burst.
    virtual int receiveState() = 0;
    // The online state the panel saw last.
    virtual int lastOnlineState() = 0;
    virtual bool isRecording() = 0;

    virtual void receiveIfIdle(int onlineState) = 0;
    virtual void onTimer(int onlineState) = 0;
    virtual void updateTexts(const PanelRecordTexts& texts) = 0;
    virtual void stepOnTimer() = 0;
    virtual void layoutTexts() = 0;

    virtual void onReceiveCommand() = 0;
    virtual void onPlayback() = 0;
    virtual void onBurst() = 0;
    virtual void onReceive() = 0;
    virtual void toggleRecording() = 0;
    virtual void toggleRecordingAndRefresh() = 0;
    virtual void confirmClearRecording() = 0;
    virtual void clearRecording() = 0;
    virtual void resetRecording() = 0;
    virtual void startRecording() = 0;
    virtual void stopRecording() = 0;
    virtual void startBurst() = 0;
    virtual void onProtocolDownloadStart() = 0;
    virtual void onProtocolDownloadEnd() = 0;
    // Runs `work` holding the panel's synchronisation object (waiting without limit).
    virtual void runLocked(const std::function<void()>& work) = 0;

    // The record position (CConPanelImp).
    virtual bool isPlaybackActive() = 0;
    virtual int32_t getPosition() = 0;
    virtual int32_t getCurrentRecordNumber() = 0;
    virtual void seekToRatio(double ratio, int32_t cursorId) = 0;
    virtual PanelRecordTexts recordTexts() = 0;
    // The "Grafikdaten" dialog: asks for a record number and seeks to it.
    virtual void gotoRecordDialog() = 0;

    // The frame's dialog-bar buttons 1004 (receive), 1066 (playback) and 1065 (burst) show these.
    virtual PanelMirror mirror(int id) = 0;
    // The panel's logic, for the data-storage dialog's automatic export; null in a stand-in.
    virtual CConPanel* logic() { return nullptr; }
};

// The simulation panel.
class SimPanelSeam {
public:
    virtual ~SimPanelSeam() = default;
    virtual void showWindow(bool visible) = 0;
    virtual bool isShown() = 0;
    virtual void updateSingleModeCheck() = 0;
    virtual void initTexts() = 0;
};

// The data-storage dialog and its automatic export.
class DataExportSeam {
public:
    virtual ~DataExportSeam() = default;
    virtual void showWindow() = 0;
    virtual void autoStartRecording() = 0;
    // The record limit was reached.
    virtual void onExportTimer() = 0;
    // Sets the dialog's texts again after a language switch.
    virtual void initTexts() = 0;
};

// The event notifier.
class EventNotifierSeam {
public:
    virtual ~EventNotifierSeam() = default;
    virtual void showWindow() = 0;
    // 3 online, 4 offline (the notifier's event numbers).
    virtual void onEvent(int event) = 0;
    virtual void initTexts() = 0;
};

// The progress dialog of a protocol download.
class ProtDownloadSeam {
public:
    virtual ~ProtDownloadSeam() = default;
    virtual bool hasWindow() = 0;
    // Makes the window and shows it.
    virtual void create() = 0;
    virtual void destroyWindow() = 0;
    virtual void setProgress(int32_t records) = 0;
    virtual void setTotal(int32_t records) = 0;
};

// A window that timer 4113 opens when the plug-in asks for it: the linear protocol (refreshed
// first) or the task view.
class OpenedWindowSeam {
public:
    virtual ~OpenedWindowSeam() = default;
    virtual bool hasWindow() = 0;
    virtual void create() = 0;
    virtual void refresh() {}
    virtual void show() = 0;
};

// A sheet of paper as the print set-up prints on it, in tenths of a millimetre and turned as it is
// printed: a landscape sheet is wider than high.
struct PaperSheet {
    int width = 2100;
    int height = 2970;
    bool operator==(const PaperSheet&) const = default;
};

// The print preview's window, made once.
class PrintPreviewSeam {
public:
    virtual ~PrintPreviewSeam() = default;
    // Opens the window titled `title`, top-most, before the library places it, or raises the open
    // one; either shows the page on `sheet`.
    virtual void open(const std::u16string& title, const PaperSheet& sheet) = 0;
    // Shows the page on `sheet` from now on; nothing while no window is open.
    virtual void showSheet(const PaperSheet& sheet) = 0;
    // Moves the open window to `place` (left, top, right, bottom of the desktop); nothing while
    // none is open.
    virtual void place(const platform::Rect& place) = 0;
};

// What the modem dialog gets and gives back.
struct ModemRequest {
    std::string connectionLibraryName;
    int32_t language = 0;
    // 1-based.
    int32_t port = 1;
    int32_t baudrate = 0;
    intptr_t portHandle = 0;
    std::u16string callNumber;
    std::u16string name;
    std::u16string callbackNumber;
};
class ModemSeam {
public:
    virtual ~ModemSeam() = default;
    // Shows the dialog modally; the numbers it ends with (also after Cancel).
    virtual ModemRequest run(const ModemRequest& request) = 0;
};

// The parameter commands 32812 to 32815 and 32822 (access keys C1 to C5).
class ParameterCommandsSeam {
public:
    virtual ~ParameterCommandsSeam() = default;
    virtual void run(int32_t command) = 0;
};

// The system set-up, its connection, value interface (CCommInterface) and engine, as the frame
// and the application's commands use them.
class SetupSeam {
public:
    virtual ~SetupSeam() = default;
    virtual CConnection* connection() = 0;
    virtual int isOnline() = 0;
    virtual std::string recordingName() = 0;
    virtual void applyRates() = 0;
    // The engine's flags; false without an engine.
    virtual bool isPlaybackOfOldFormat() = 0;
    virtual bool engineBurst() = 0;
    virtual void writeMeasurementRecord() = 0;
    // The current values block of the read channel; empty without one.
    virtual std::span<const uint8_t> currentValues() = 0;
    // Opens a recording index file; answers 0 when it was opened, -1 otherwise.
    virtual int32_t openRecording(const std::string& name) = 0;
    virtual void returnToTemporaryRecording() = 0;
    // Saves the current recording under `name`; < 0 on failure.
    virtual int32_t saveRecording(const std::string& name) = 0;
    // The end leaves the temporary recording on disk, whole, and the log names where.
    virtual void keepTemporaryRecording() = 0;

    // The value interface; each does nothing (answers false) when the set-up has none.
    virtual bool hasCommInterface() = 0;
    virtual void commOnTimer() = 0;
    virtual void flushPendingParameterWrite() = 0;
    virtual void updateOnlineStatus() = 0;
    virtual bool isRecordingModified() = 0;
    virtual void setRecordingModified(bool modified) = 0;
    virtual bool hasBurstChannel() = 0;
    virtual void startProtocolDownload() = 0;
    virtual void abortProtocolDownload() = 0;
    // The frame took a download's end (1026): the plug-in learns it on the UI thread.
    virtual void protocolDownloadEnded() = 0;
    // The burst mode was set on the UI thread: the value interface takes the plug-in's values that
    // its burst records use then.
    virtual void takePlugInValues() = 0;
    virtual void activateBurstChannel() = 0;
    virtual void beginBurstRecord() = 0;
    virtual void endBurstRecord() = 0;
    // How many bytes of a block a burst record of `group` takes: as far as the group's values reach;
    // 0 without a value interface or burst channel.
    virtual std::size_t burstBlockLength(std::string_view group) = 0;
    // One burst record of `group` from `block`; an empty block leaves the group's values without
    // value. A block shorter than burstBlockLength is refused unread. 0 when the record was
    // written, -1 otherwise.
    virtual int32_t writeBurstRecord(std::string_view group, std::span<const uint8_t> block) = 0;

    // The program's set-up behind the seam, for the parts that work on it directly (the record
    // position, the automatic export); null in a stand-in.
    virtual SystemSetup* programSetup() { return nullptr; }
    // The result of a save's copy thread once it ended, taken once (a failure raises its message
    // on the caller's thread); none while it runs or when none ran.
    virtual std::optional<int> takeCopyResult() { return std::nullopt; }
};

// The simulated clock's dialog: the date and time the user chose, none after Cancel.
struct SimClockValue {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
class SimClockSeam {
public:
    virtual ~SimClockSeam() = default;
    virtual std::optional<SimClockValue> run() = 0;
};

// What the main frame holds now, for the parts it made and the commands that work with them: a part
// made before the set-up or the record panel still reaches them once they exist. The frame answers.
class FrameHoldings {
public:
    virtual ~FrameHoldings() = default;
    // The set-up the application handed over; null before and after it.
    virtual SetupSeam* systemSetup() = 0;
    // The record panel; null while the frame has none.
    virtual RecordPanelSeam* recordPanel() = 0;
};

// The makers of the frame's parts, each given the main frame as parent; a maker answers null where
// the program is built without its part, and the frame then skips every call to it. The program's
// wiring answers; a stand-in overrides only the parts it brings. The frame deletes the parts when
// it closes, right after asking for its own destruction: their windows, children of the frame, still
// exist then and go with it. The set-up is not made here: the application hands it over
// (setSystemSetup).
class FramePartMaker {
public:
    virtual ~FramePartMaker() = default;
    virtual std::unique_ptr<RecordPanelSeam> makeRecordPanel(wxWindow* /*parent*/, FrameHoldings& /*frame*/) {
        return nullptr;
    }
    virtual std::unique_ptr<SimPanelSeam> makeSimPanel(wxWindow* /*parent*/) { return nullptr; }
    virtual std::unique_ptr<DataExportSeam> makeDataExport(wxWindow* /*parent*/, FrameHoldings& /*frame*/) {
        return nullptr;
    }
    virtual std::unique_ptr<EventNotifierSeam> makeEventNotifier(wxWindow* /*parent*/) { return nullptr; }
    virtual std::unique_ptr<ProtDownloadSeam> makeProtDownload(wxWindow* /*parent*/) { return nullptr; }
    virtual std::unique_ptr<OpenedWindowSeam> makeLinearProt(wxWindow* /*parent*/) { return nullptr; }
    virtual std::unique_ptr<OpenedWindowSeam> makeTaskView(wxWindow* /*parent*/) { return nullptr; }
    virtual std::unique_ptr<PrintPreviewSeam> makePrintPreview() { return nullptr; }
    virtual std::unique_ptr<ModemSeam> makeModem(wxWindow* /*parent*/) { return nullptr; }
    virtual std::unique_ptr<ParameterCommandsSeam> makeParameterCommands(wxWindow* /*parent*/) { return nullptr; }
    virtual std::unique_ptr<SimClockSeam> makeSimClock(wxWindow* /*parent*/) { return nullptr; }
};
