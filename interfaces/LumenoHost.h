#pragma once

// What the plug-in library asks of the program that hosts it, beside the data exchange that
// PlugInHost answers: programs to start, the main program's views and their windows, the end of its
// main loop, its value editors, the state of the controller connection and of the simulation, and
// the documentation languages. A run holds one host for its whole life; where no main program has
// set its own (tools, tests, export modes) a headless one answers, and says once per run what it
// could not do.

#include "platform/DcTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AssignEquation;
class CCustomView;
class CKaliDlg;
class EBinDlg;
class EDatDlg;
class ElemEdit;
class ENumDlg;
class EStrDlg;
class ETimDlg;
class Surface;

// What a save dialog offers the operator: its title, the filters to choose among (the first is the
// one shown first), the folder it opens in and the file name it proposes (each left to the dialog
// when empty), and the extension added to a chosen name without one (none when empty).
struct SaveFileRequest {
    struct Filter {
        std::u16string name; // what the operator reads, "Parameter (*.xml)"
        std::string pattern; // the names it lists, "*.xml"
    };
    std::u16string title;
    std::vector<Filter> filters;
    std::filesystem::path folder;
    std::filesystem::path fileName;
    std::string defaultExtension;
};

class LumenoHost {
public:
    virtual ~LumenoHost() = default;

    // --- The main program and its views -----------------------------------------------------

    // Starts a program from its argument vector (program first), never through a shell, and
    // answers why it did not start, empty when it did.
    virtual std::string startProgram(const std::vector<std::string>& argv) = 0;
    // Sends a view one of its private messages and waits until it has handled it.
    virtual void sendViewMessage(CCustomView* view, uint32_t message) = 0;
    // Asks the child frame that holds the view to close. The request is posted, not carried out at
    // once: the view may be the one whose action chain is still running.
    virtual void closeView(CCustomView* view) = 0;
    // In the midst of drawing a surface while a protocol runs: handles the first of the program's
    // pending messages when it may run there (one that only moves a download's progress), so that a
    // long drawing does not hold the progress up. Nothing when none is pending.
    virtual void handlePendingMessage() = 0;
    // Redraws the whole window of a surface.
    virtual void invalidateSurface(Surface* surface) = 0;
    // Places the print preview's window at `place` (left, top, right, bottom in pixels of the
    // desktop), when it shows another module than before.
    virtual void placePrintPreview(const platform::Rect& place) = 0;
    // Ends the main loop with `exitCode` after the work under way returns.
    virtual void requestQuit(int exitCode) = 0;
    // Whether the program was asked to end (a termination signal came): long work of the library
    // stops at once and leaves nothing half-written. The program's own answer, since the note of the
    // signal lives in the program, not in the library.
    virtual bool endRequested() = 0;
    // The value editor of a binary element; null when none can be shown, which counts as a cancel.
    virtual std::unique_ptr<EBinDlg> makeBinDialog() = 0;
    // Asks the operator for a file to write, in a save dialog as the request describes it, that asks
    // before overwriting a file and refuses a read-only one. None when the operator cancels or no
    // dialog can be shown.
    virtual std::optional<std::filesystem::path> askSaveFileName(const SaveFileRequest& request) = 0;
    // The value dialogs of numeric, text, time (mode 0 to 2) and date elements, the in-place
    // editor and the calibration dialog; null when none can be shown, which counts as a cancel.
    virtual std::unique_ptr<ENumDlg> makeNumDialog() = 0;
    virtual std::unique_ptr<EStrDlg> makeStrDialog() = 0;
    virtual std::unique_ptr<ETimDlg> makeTimeDialog(int32_t mode) = 0;
    virtual std::unique_ptr<EDatDlg> makeDateDialog(int32_t mode) = 0;
    virtual std::unique_ptr<ElemEdit> makeInPlaceEdit() = 0;
    virtual std::unique_ptr<CKaliDlg> makeKaliDialog() = 0;

    // --- The controller connection and the simulation ----------------------------------------

    // Whether the current controller connection is online.
    virtual bool isOnline() = 0;
    // The simulation library's diagnosis mode; 0 for none.
    virtual int16_t diagnosisMode() = 0;
    // Hands a new access level to the simulation library.
    virtual void passLevelToSimulation(int16_t level) = 0;
    // The value of an equation, 2^63 when it has no value; none when it cannot be evaluated at all.
    virtual std::optional<double> evaluate(const AssignEquation& equation) = 0;

    // --- Documentation languages ---------------------------------------------------------------

    // The simulation library's documentation language number.
    virtual void setSimulationDocumentationLanguage(int16_t number) = 0;
};
