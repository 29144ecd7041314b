/*
 * Stands in for the three interfaces a start works through, so its steps run without a plug-in
 * library, a desktop or a second process. Calls with an effect append a text to the CallList;
 * plain queries answer from public fields or fixed values and leave no line. A test sets those
 * fields before the start, runs it and then reads the list. The fakes hold only a reference, so
 * the list must outlive them. The exact wording of each text matters, because holds() compares
 * whole lines.
 */
#pragma once

// The start's partners written down: every call to the plug-in library and to the windows becomes
// one line of one shared list, so a test sees their order.

#include "AppFakes.h"

#include "common/app/start/StartSteps.h"
#include "interfaces/CCreateView.h"
#include "platform/Codec.h"

#include <algorithm>
#include <string>
#include <vector>

using CallList = std::vector<std::string>;

// The defaults let a plain start run through: the tool folder variable clears, the plug-in starts,
// the project has no problem and no errors are counted. A test changes a field to bend one answer.
class RecordedCalls : public StartCalls {
public:
    explicit RecordedCalls(CallList& calls) : calls_(calls) {}

    void addToLog(std::string_view text) override { note("log " + std::string(text)); }
    void lastLogMessage(std::string_view text) override { note("lastLog " + std::string(text)); }
    void closeQuellanFile() override { note("FDCloseQuellanFile"); }
    bool clearToolFolderVariable() override {
        note("clear KSML_SYS");
        return toolFolderCleared;
    }
    void setPwdLevel(int16_t level) override { note("piSetPwdLevel " + std::to_string(level)); }
    // The line holds the value asked for, the field the value kept: 0 is noted as 0, but
    // getLanguage() then answers 1, since values below 1 are raised to 1.
    void setLanguage(int32_t value) override {
        note("piSetLanguage " + std::to_string(value));
        language = value < 1 ? 1 : value;
    }
    int32_t getLanguage() override { return language; }
    // The blank before the text appears only when there is a text, so a message without one is
    // exactly "message 30003".
    void runtimeMessage(int32_t number, std::string_view text) override {
        note("message " + std::to_string(number) + (text.empty() ? "" : " " + std::string(text)));
    }
    void showMessagesOnStandardError() override { note("messages on standard error"); }
    int runtimeQuestion(int32_t number, int32_t style) override {
        note("question " + std::to_string(number) + " " + std::to_string(style));
        return answer;
    }
    void checkVersion() override { note("piCheckVersion"); }
    // Leaves no line and ignores its argument; an empty optional means the project can be used.
    std::optional<std::string> projectProblem(bool) override { return projectMissing; }
    // The two names let a test tell the load an export may go without from the one the modes with
    // windows need.
    void loadSimDll(bool exportRun) override { note(exportRun ? "piLoadSimDLLIfPresent" : "piLoadSimDLL"); }
    void setExitFunction() override { note("piSetExitFunction"); }
    void setDesCompAuto(int16_t on) override { note("piSetDesCompAuto " + std::to_string(on)); }
    void modeCall(std::string_view name, std::string_view value) override {
        note(std::string(name) + (value.empty() ? "" : " " + std::string(value)));
    }
    void setMenLang(CLang&) override { note("piSetMenLang"); }
    // Only kind 2 carries the version, which is how the tests tell the main title "Pump V1.20 -
    // Visualisation" from the message window's "Pump - Visualisation".
    std::string softName(int16_t kind) override { return kind == 2 ? "Pump V1.20" : "Pump"; }
    void setQLCallCommon() override { note("piSetQLCallCommon"); }
    void setCmdPath(std::string_view path) override { note("piSetCmdPath " + std::string(path)); }
    void setDesktopSize(int16_t width, int16_t height) override {
        note("piSetDesktopSize " + std::to_string(width) + " " + std::to_string(height));
    }
    void setSimDllBetriebsart(int16_t mode) override { note("piSetSimDllBetriebsart " + std::to_string(mode)); }
    // True means failure here, the reverse of createMainFrame(). The creator is noted by its
    // presence only and is destroyed with the parameter.
    bool initPlugIn(std::unique_ptr<CCreateView> creator) override {
        note(std::string("piInitPlugIn") + (creator ? " with views" : ""));
        return initFails;
    }
    int32_t burstButtonOption() override { return 3; }
    std::string comDllName() override { return "serilo.so"; }
    bool isWindowPlacementLoaded() override { return placement.has_value(); }
    WindowPlacement windowPlacement() override { return placement.value_or(WindowPlacement{}); }
    void lateInit() override { note("piLateInit"); }
    bool onlyFullScreenMode() override { return fullScreen; }
    bool toolbarVisible() override { return toolbar; }
    void printLaufzeit(std::string_view where) override { note("piPrintLaufzeit " + std::string(where)); }
    void openGrSurface() override { note("piOpenGrSurface"); }
    void writeToLogFile(std::string_view text) override { note("piWriteToLogFile " + std::string(text)); }
    bool isForceModeActive() override { return forceMode; }
    void togglePseudoDiagflag() override { note("piTogglePseudoDiagflag"); }
    void uninstallApiDll() override { note("piUninstallApiDll"); }
    void finishExport() override { note("piFinishExport"); }
    int32_t errorNr() override { return errors; }
    void writeProjectIniString(std::string_view section, std::string_view key, std::string_view value) override {
        note("ini " + std::string(section) + "/" + std::string(key) + "=" + std::string(value));
    }
    // Only VisLanguage has a stored value, whatever the section; any other key gets its default
    // back.
    std::string projectIniString(std::string_view, std::string_view key, std::string_view defaultValue) override {
        return key == "VisLanguage" ? visLanguage : std::string(defaultValue);
    }

    bool toolFolderCleared = true;
    bool initFails = false;
    bool fullScreen = false;
    bool toolbar = true;
    bool forceMode = false;
    // The tests use 6 as yes; 7 keeps the force mode on.
    int answer = 7;
    int32_t errors = 0;
    // Written by setLanguage() during the start; a test overwrites it after init() to play a
    // change made by the operator.
    int32_t language = 1;
    std::string visLanguage = "2";
    std::optional<WindowPlacement> placement;
    std::optional<std::string> projectMissing;

private:
    void note(std::string line) { calls_.push_back(std::move(line)); }
    CallList& calls_;
};

class RecordedWindows : public StartWindows {
public:
    explicit RecordedWindows(CallList& calls) : calls_(calls) {}

    std::optional<std::pair<int, int>> desktopSize() override { return desktop; }
    // Hidden windows are noted too, and the UTF-16 texts become UTF-8 so that tests can compare
    // them with plain literals.
    void showMessageWindow(bool end, std::u16string_view text, std::u16string_view title, bool visible) override {
        note(std::string(end ? "end" : "start") + " window \"" + platform::utf16ToUtf8(text) + "\" \"" +
             platform::utf16ToUtf8(title) + "\"" + (visible ? " shown" : " hidden"));
    }
    void destroyMessageWindow(bool end) override { note(std::string(end ? "end" : "start") + " window gone"); }
    void showVersionBox() override { note("version box"); }
    bool createMainFrame() override {
        note("main frame");
        return frameMade;
    }
    bool mainWindowClosed() override { return frameClosedDuringStart; }
    // The creator makes no view; it only has to be non-null for initPlugIn() to note "with views".
    std::unique_ptr<CCreateView> makeViewCreator() override {
        struct NoViews : CCreateView {
            CCustomView* createView(const char*) override { return nullptr; }
        };
        return std::make_unique<NoViews>();
    }
    void setMainTitle(std::u16string_view title) override { note("title " + platform::utf16ToUtf8(title)); }
    void createPanels(StartMode) override { note("panels"); }
    void relabelMenu() override { note("relabel menu"); }
    // Maximized wins over a placement. A placement shows only its top and bottom, so 100 to 500
    // reads "show at 100-500" and the sides stay out of the list.
    void showMainWindow(bool maximized, const std::optional<WindowPlacement>& placement) override {
        note(maximized ? "show maximized"
             : placement
                 ? "show at " + std::to_string(placement->normalTop) + "-" + std::to_string(placement->normalBottom)
                 : "show");
    }
    void startTimers() override { note("timers"); }
    void enterFullScreen() override { note("full screen"); }
    void hideBars() override { note("hide bars"); }
    void updateMainWindow() override { note("update"); }
    void raiseMainWindow() override { note("raise"); }
    void swallowSystemKeys() override { note("swallow system keys"); }
    void dispatch(int32_t command, std::string_view text) override {
        note("dispatch " + std::to_string(command) + " " + std::string(text));
    }
    void createSystemSetup(bool simulated, const std::string& connectionLibraryName) override {
        note(std::string("system set-up ") + (simulated ? "simulated " : "") + connectionLibraryName);
    }
    void setNoValueMarkers() override { note("no-value markers"); }
    void fillNoValues() override { note("fill no-values"); }
    void leaveForceModeOnController() override { note("controller leaves force mode"); }
    void deleteSystemSetup() override { note("system set-up gone"); }
    void nameKeptRecordings() override { note("name kept recordings"); }

    std::optional<std::pair<int, int>> desktop = std::pair<int, int>{1280, 1024};
    bool frameMade = true;
    // A termination signal closed the main window while the plug-in's start showed a box.
    bool frameClosedDuringStart = false;

private:
    void note(std::string line) { calls_.push_back(std::move(line)); }
    CallList& calls_;
};

// Gives the outcome the test chose without looking at the command line; its line in the list shows
// when the start asked.
class FixedGate : public InstanceGate {
public:
    explicit FixedGate(CallList& calls) : calls_(calls) {}
    Outcome check(const CommandLine&) override {
        calls_.push_back("instance check");
        return outcome;
    }
    Outcome outcome = Outcome::Alone;

private:
    CallList& calls_;
};

// Finds whole lines only: "message 10001" does not match "message 10001 /nowhere/x.qlf", so a
// check for absence must spell the line in full.
inline bool holds(const CallList& calls, const std::string& line) {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}
