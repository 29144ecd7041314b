#pragma once

// The start and the end of the main program, step by step in their fixed order: the command line
// checked, the one-instance rule, the plug-in's callbacks and mode word, the plug-in started with
// the host objects, the main window shown where it stood, a recording of the command line opened;
// at the end the force mode left, the plug-in stopped, passwords and language written, and the exit
// code. What the steps ask of the plug-in library and of the windows goes through the two
// interfaces below, so the export modes run them without a display and the tests write them down.

#include "common/app/state/CommonAppState.h"
#include "interfaces/WindowPlacement.h"
#include "platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CCreateView;
class CLang;

// The text key of a mode's title and of its start and end messages; none in the export modes.
const char* modeKey(StartMode mode);
// The main window's title: the software's name (with or without its version), " - " and the mode's
// title in the table's current language, so that a language switch retitles the window too.
std::u16string mainWindowTitle(const std::string& softName, StartMode mode, const CLang& texts);

// The plug-in library's and the basic functions' side of the start and the end.
class StartCalls {
public:
    virtual ~StartCalls() = default;
    // The basic functions' log: a line, the last message, the end of the modelling tool's file.
    virtual void addToLog(std::string_view text) = 0;
    virtual void lastLogMessage(std::string_view text) = 0;
    virtual void closeQuellanFile() = 0;
    // The process environment's tool folder; false when it could not be removed.
    virtual bool clearToolFolderVariable() = 0;

    virtual void setPwdLevel(int16_t level) = 0;
    virtual void setLanguage(int32_t language) = 0;
    virtual int32_t getLanguage() = 0;
    virtual void runtimeMessage(int32_t number, std::string_view text) = 0;
    // From now on run-time messages go to standard error and the log, with no box and with no place
    // of a model: the start ends before it reads one.
    virtual void showMessagesOnStandardError() = 0;
    // A question; answers the pressed button.
    virtual int runtimeQuestion(int32_t number, int32_t style) = 0;
    virtual void checkVersion() = 0;
    // Why the project cannot be imported: its folder is missing or holds no modul.xml; none when it
    // can.
    virtual std::optional<std::string> projectProblem(bool writtenInto) = 0;
    // The project's simulation library; an export run (`exportRun`) goes on without one when the
    // project has none, the other runs end.
    virtual void loadSimDll(bool exportRun) = 0;
    virtual void setExitFunction() = 0;
    virtual void setDesCompAuto(int16_t on) = 0;
    // One of the piCmd calls by its name ("piCmdVISUALIZE" ...), with the language of the two HTML
    // exports.
    virtual void modeCall(std::string_view name, std::string_view value) = 0;
    virtual void setMenLang(CLang& menuTexts) = 0;
    // 1 the program's name, 2 with its version.
    virtual std::string softName(int16_t kind) = 0;
    virtual void setQLCallCommon() = 0;
    virtual void setCmdPath(std::string_view path) = 0;
    virtual void setDesktopSize(int16_t width, int16_t height) = 0;
    virtual void setSimDllBetriebsart(int16_t mode) = 0;
    // Starts the plug-in with the host objects; true on failure.
    virtual bool initPlugIn(std::unique_ptr<CCreateView> viewCreator) = 0;
    virtual int32_t burstButtonOption() = 0;
    virtual std::string comDllName() = 0;
    virtual bool isWindowPlacementLoaded() = 0;
    virtual WindowPlacement windowPlacement() = 0;
    virtual void lateInit() = 0;
    virtual bool onlyFullScreenMode() = 0;
    virtual bool toolbarVisible() = 0;
    virtual void printLaufzeit(std::string_view where) = 0;
    virtual void openGrSurface() = 0;
    virtual void writeToLogFile(std::string_view text) = 0;
    virtual bool isForceModeActive() = 0;
    virtual void togglePseudoDiagflag() = 0;
    virtual void uninstallApiDll() = 0;
    virtual void finishExport() = 0;
    virtual int32_t errorNr() = 0;
    virtual void writeProjectIniString(std::string_view section, std::string_view key, std::string_view value) = 0;
    virtual std::string projectIniString(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) = 0;
};

// The windows of the start and the end; in the export modes none is made.
class StartWindows {
public:
    virtual ~StartWindows() = default;
    // The desktop's width and height; none without a display.
    virtual std::optional<std::pair<int, int>> desktopSize() = 0;
    // The start or end message window (template 180), titled, shown or hidden.
    virtual void showMessageWindow(bool end, std::u16string_view text, std::u16string_view title, bool visible) = 0;
    virtual void destroyMessageWindow(bool end) = 0;
    // The about box in its version form, modal.
    virtual void showVersionBox() = 0;
    virtual bool createMainFrame() = 0;
    // Whether the main window has gone already: a termination signal cancels a box the start shows
    // and closes the window while the start still runs.
    virtual bool mainWindowClosed() = 0;
    // The maker of child windows that the plug-in gets as its view creator.
    virtual std::unique_ptr<CCreateView> makeViewCreator() = 0;
    virtual void setMainTitle(std::u16string_view title) = 0;
    // The main frame's panels of the interactive modes.
    virtual void createPanels(StartMode mode) = 0;
    virtual void relabelMenu() = 0;
    // Shows the main window maximised, at a placement, or as it stands.
    virtual void showMainWindow(bool maximized, const std::optional<WindowPlacement>& placement) = 0;
    virtual void startTimers() = 0;
    virtual void enterFullScreen() = 0;
    virtual void hideBars() = 0;
    virtual void updateMainWindow() = 0;
    virtual void raiseMainWindow() = 0;
    // The program keeps Alt+F4, Alt+Tab, Alt+Esc, Ctrl+Esc and the Super keys to itself.
    virtual void swallowSystemKeys() = 0;
    // The plug-in's command dispatcher (open recording 5, record panel to playback 17).
    virtual void dispatch(int32_t command, std::string_view text) = 0;
    // The controller side of the run, made once the plug-in started and handed to the main frame;
    // it may raise the connection's messages.
    virtual void createSystemSetup(bool simulated, const std::string& connectionLibraryName) = 0;
    // After the plug-in's late start: the set-up takes the plug-in's no-value markers.
    virtual void setNoValueMarkers() = 0;
    // Once the timers run: the recorder's buffers hold no-values.
    virtual void fillNoValues() = 0;
    // The operator chose to leave the force mode at the end: an online controller is told so.
    virtual void leaveForceModeOnController() = 0;
    // At the end, before the plug-in library stops: the set-up goes with its temporary recording.
    virtual void deleteSystemSetup() = 0;
    // Once the main window shows: the log and a notice name the recordings that earlier ends kept
    // unsaved and that are still there. Nothing without windows.
    virtual void nameKeptRecordings() {}
};

// The export modes' windows: none. Without a display there is no desktop size, and the plug-in's
// views have no window to go into.
class HeadlessStartWindows : public StartWindows {
public:
    std::optional<std::pair<int, int>> desktopSize() override { return std::nullopt; }
    void showMessageWindow(bool, std::u16string_view, std::u16string_view, bool) override {}
    void destroyMessageWindow(bool) override {}
    void showVersionBox() override {}
    bool createMainFrame() override { return true; }
    bool mainWindowClosed() override { return false; }
    std::unique_ptr<CCreateView> makeViewCreator() override;
    void setMainTitle(std::u16string_view) override {}
    void createPanels(StartMode) override {}
    void relabelMenu() override {}
    void showMainWindow(bool, const std::optional<WindowPlacement>&) override {}
    void startTimers() override {}
    void enterFullScreen() override {}
    void hideBars() override {}
    void updateMainWindow() override {}
    void raiseMainWindow() override {}
    void swallowSystemKeys() override {}
    void dispatch(int32_t, std::string_view) override {}
    // The plug-in did the whole export inside its start; no controller is reached.
    void createSystemSetup(bool, const std::string&) override {}
    void setNoValueMarkers() override {}
    void fillNoValues() override {}
    void leaveForceModeOnController() override {}
    void deleteSystemSetup() override {}
};

// The one-instance rule as the start asks it.
class InstanceGate {
public:
    enum class Outcome {
        // This is the one instance (or the rule cannot be checked).
        Alone,
        // The command line went to the running instance.
        HandedOver,
        // Another instance runs and nothing was handed over.
        Refused,
    };
    virtual ~InstanceGate() = default;
    virtual Outcome check(const CommandLine& commandLine) = 0;
};

class CommonStart {
public:
    CommonStart(const CommandLine& commandLine, CommonAppState& state, StartCalls& calls, StartWindows& windows,
                InstanceGate& instances);

    // The start; true keeps the program in its main loop (the interactive modes and the version
    // box), false ends it.
    bool initInstance();
    // The end; answers the exit code: 0 when the start ran through and the plug-in counted no error.
    int exitInstance();
    // Whether a termination signal came: the start then ends as a failed one, through the exit work.
    bool endRequested();

    // A recording handed over by a second start: opened in the interactive modes, the main window
    // raised.
    void openRecordingFromCommandLine(const std::vector<std::string>& arguments);

private:
    std::u16string modeTitle(bool withVersion);
    void logSwitch(std::string_view name);
    void openRecording(std::string_view argument);

    const CommandLine& commandLine_;
    CommonAppState& state_;
    StartCalls& calls_;
    StartWindows& windows_;
    InstanceGate& instances_;
};

// The first lines of the log: the compiler's version and the start time, in the "C" locale.
std::string startBanner(const platform::LocalTime& now);
// A stored main-window placement made usable: less than 200 pixels high it gets 400, and a bottom
// below the desktop ends 100 pixels above the desktop's bottom.
WindowPlacement correctedPlacement(WindowPlacement placement, int desktopHeight);
// Where the main window opens without /MAXIMIZED: the stored placement made usable, or, without one
// that lies on the desktop, 1024 x 768 (at most the desktop) in the desktop's middle.
WindowPlacement startPlacement(const std::optional<WindowPlacement>& stored, std::pair<int, int> desktop);
