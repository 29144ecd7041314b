#pragma once

// The application's own commands without windows: the recording as a document (New, Open, Save,
// Save as, Close and the save question), printing and the print preview, the modem, the port, the
// rates, the simulated clock, the data-storage and notifier windows, the stimulation sequence, the
// help file, and their menu states. The dialogs they show come through AppDialogs, so the tests
// script the answers.

#include "common/app/frame/FrameCalls.h"
#include "common/app/frame/FrameServices.h"
#include "common/app/sim/SimPanelLogic.h"
#include "common/app/state/CommonAppState.h"
#include "common/app/state/MenuModel.h"
#include "common/app/state/SettingsAccess.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class MainFrameController;

class AppDialogs {
public:
    virtual ~AppDialogs() = default;
    // The recording file dialog, starting in `folder`; none when cancelled.
    virtual std::optional<std::string> chooseRecordingFile(bool save, const std::u16string& title,
                                                           const std::string& folder) = 0;
    // The stimulation sequence's file dialog; none when cancelled.
    virtual std::optional<std::string> chooseSequenceFile(const std::u16string& title, const std::string& folder) = 0;
    // The port dialog with a 0-based index; the chosen index, none after Cancel.
    virtual std::optional<int> choosePort(int index) = 0;
    virtual std::optional<Rates> editRates(const Rates& rates) = 0;
    // The language dialog: the chosen name, none after Cancel.
    virtual std::optional<std::u16string> chooseLanguage(const std::u16string& names, int16_t current) = 0;
    enum class PrintOutcome { Cancelled, NoPrinter, Printed };
    // The printer dialog, then one page named "Output" drawn by `draw` on the paper chosen there;
    // where the printer writes files, `proposedFile` is offered. The choices made in the dialog
    // stay for the next print of the run.
    virtual PrintOutcome printPage(const std::function<void(platform::Dc&)>& draw,
                                   const std::filesystem::path& proposedFile) = 0;
    // The sheet a print prints on now: the printer's paper until the dialog chose another, turned
    // as chosen there.
    virtual PaperSheet printSheet() = 0;
    // The simulated clock's dialog; none after Cancel or without one.
    virtual std::optional<SimClockValue> askSimClock() = 0;
    // Hands a document to the desktop's opener; empty when it started, else why not.
    virtual std::string openDocument(const std::string& path) = 0;
    virtual void setWaitCursor(bool on) = 0;
    // A box with a text and OK, over the main window.
    virtual void showNote(const std::u16string& title, const std::u16string& text) = 0;
};

// The simulated clock's dialog values as the clock that packs them for the simulation library.
SimClock simClockOf(const SimClockValue& value);

class RecordingDocument {
public:
    // `frame` answers the current set-up and record panel (null while absent); `projectFolder`
    // stands in for the "C:\" defaults.
    RecordingDocument(FrameCalls& calls, SettingsAccess& settings, CommonAppState& state, AppDialogs& dialogs,
                      FrameHoldings& frame, std::string projectFolder);

    // The file that the dispatcher's recording commands use instead of a dialog; "kein Filename"
    // means none.
    std::string presetRecordingName;
    // Set by the open: 0 when a recording was opened.
    int32_t openResult = -1;

    static constexpr std::string_view noFileName = "kein Filename";

    bool isTemporary() const;
    // Whether the save question would ask: records in the temporary recording, or a named one
    // changed since it was opened or saved.
    bool holdsUnsavedRecords();
    // 1 go on, 2 cancelled; a question left unanswered (another box stands) is cancelled.
    int querySaveRecording();
    // An end nobody answers the save question of: what it would ask about stays on disk.
    void keepUnsavedRecords();
    // 6 Yes, 7 No, 2 Cancel.
    int askSaveRecording();
    bool hasRecordedData();
    bool isRecordingModified();
    // 1 with `recordingName` set, 2 cancelled. A name chosen in the save dialog without extension
    // gets ".qlf".
    int chooseRecordingFile(bool save);
    void applyRecordingName();
    // 1 written, 2 nothing written (the temporary recording, no set-up, or the save failed).
    int writeRecording();

    void openTemporaryRecording();
    void openRecording();
    void closeRecording();
    // 1 written, 2 not. The files of a recording the operator opened are written only after the
    // overwrite question's Yes (No offers Save as); those chosen by Save as at once.
    int saveRecording();
    int saveRecordingAs();

    // The folder of the last file dialog; the project folder while none is stored.
    std::string lastFolder();
    const std::string& projectFolder() const { return projectFolder_; }

private:
    void makeTemporaryCurrent();
    void setNotModified();

    FrameCalls& calls_;
    SettingsAccess& settings_;
    CommonAppState& state_;
    AppDialogs& dialogs_;
    FrameHoldings& frame_;
    std::string projectFolder_;
    // The Open command's re-entry count.
    int16_t openDepth_ = 0;
    // Whether the named recording's files were chosen to be written (Save as, or a Yes to replace
    // the opened ones); false for one that was opened.
    bool mayWriteNamedFiles_ = false;
};

class AppCommands {
public:
    AppCommands(FrameCalls& calls, SettingsAccess& settings, CommonAppState& state, AppDialogs& dialogs,
                RecordingDocument& document, FramePartMaker& parts, MainFrameController& frame);

    // Handles one of the application's commands; false when it is not one of them.
    bool runCommand(int32_t command);
    // The menu state of one of them; none for another command.
    std::optional<CommandState> commandState(int32_t command);

    void print();
    void printPreview();
    // The library's placing of the open preview when it shows another module.
    void placePrintPreview(const platform::Rect& place);
    void modem();
    void selectPort();
    void rates();
    void systemTime();
    void openSequence();
    void help();
    void selectLanguage();

private:
    std::u16string menuText(std::string_view key) const;

    FrameCalls& calls_;
    SettingsAccess& settings_;
    CommonAppState& state_;
    AppDialogs& dialogs_;
    RecordingDocument& document_;
    FramePartMaker& parts_;
    MainFrameController& frame_;
    std::unique_ptr<PrintPreviewSeam> preview_;
};

// Removes the items that the start mode does not offer: System time (and the separator before it)
// outside the modes 2 and 6, Open sequence outside mode 2.
void removeModeItems(Menu& menu, StartMode mode);
