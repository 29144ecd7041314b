/*
 * Takes the program through its start and its end, with the effects going through the StartCalls
 * and StartWindows interfaces and the results kept in the shared CommonAppState. initInstance
 * checks the command line, the running instance and the project before it loads anything, then
 * gives the plug-in its mode, starts it and builds the windows. Three values carry the outcome to
 * exitInstance: startResult tells whether the start ran through, endedAtStart whether there is
 * exit work at all, and terminating whether a signal ended the run. initInstance must therefore
 * have run before exitInstance. A recording arrives either from this start's own command line or
 * later from a second start, and both ways end in the same two dispatcher commands.
 */
#include "common/app/start/StartSteps.h"

#include "common/app/start/HostObjects.h"
#include "interfaces/CCreateView.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/TerminationSignals.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

// The key doubles as a prefix: messageText appends "Startet" or "Beendet", so Simulate looks up
// "SimulationStartet". Callers must test for null before they build a string from it, since a
// std::string made from a null pointer is undefined behaviour.
const char* modeKey(StartMode mode) {
    switch (mode) {
    case StartMode::Visualize:
        return "Visualisierung";
    case StartMode::Simulate:
        return "Simulation";
    case StartMode::PcApplication:
        return "StandAlone";
    default:
        return nullptr;
    }
}

// The software's name comes in Windows-1252 and is widened here. A mode without a key keeps the
// bare " - " at the end of its title.
std::u16string mainWindowTitle(const std::string& softName, StartMode mode, const CLang& texts) {
    std::u16string title = platform::windows1252ToUtf16(softName) + u" - ";
    if (const char* key = modeKey(mode)) {
        title += texts.getText(key);
    }
    return title;
}

namespace {

std::u16string messageText(const CLang& texts, StartMode mode, const char* suffix) {
    const char* key = modeKey(mode);
    return key ? texts.getText(std::string(key) + suffix) : std::u16string();
}

// A regular file that opens for reading; a FIFO is not waited for.
bool readable(const std::string& name) {
    // A result that converts to true counts as a failure, hence the negation. The callback is
    // empty because only the opening matters here, not the content.
    return !platform::withRegularFile(name, [](const std::filesystem::path&, std::uint64_t) {});
}

} // namespace

std::unique_ptr<CCreateView> HeadlessStartWindows::makeViewCreator() {
    return std::make_unique<HostViewCreator>(HostViewCreator::MakeChild());
}

// Only references are kept, so all five objects must outlive this one.
CommonStart::CommonStart(const CommandLine& commandLine, CommonAppState& state, StartCalls& calls,
                         StartWindows& windows, InstanceGate& instances)
    : commandLine_(commandLine), state_(state), calls_(calls), windows_(windows), instances_(instances) {}

// The result depends on the start mode and on the language of the text table at the moment of the
// call. initInstance sets both before it asks for its first title.
std::u16string CommonStart::modeTitle(bool withVersion) {
    return mainWindowTitle(calls_.softName(withVersion ? 2 : 1), state_.startMode, *state_.menuTexts);
}

// The name is a view that need not end in a NUL byte, so its length is passed as the precision of
// %.*s. A line longer than 159 characters is cut, not overrun.
void CommonStart::logSwitch(std::string_view name) {
    char line[160];
    std::snprintf(line, sizeof line, "der Schalter %.*s ist aktiviert\r\n", static_cast<int>(name.size()), name.data());
    calls_.writeToLogFile(line);
}

// The answer only says whether the main loop runs, not whether the start worked: a finished export
// also returns false, but with startResult 1. A failing return must set startResult to 0 itself.
// The returns that also set endedAtStart make exitInstance skip the log's end, the plug-in's stop
// and the saving.
bool CommonStart::initInstance() {
    const CommandLine& line = commandLine_;
    const bool customerVersion = line.has("/CUST_VERS");
    if (customerVersion) {
        if (!calls_.clearToolFolderVariable()) {
            calls_.addToLog("\r\nKonnte KSML_SYS fuer Kundenversion nicht zuruecksetzen");
        }
    } else {
        // The development tool's start works at level 9 without a login; the log says so.
        calls_.setPwdLevel(9);
        calls_.addToLog("Zugangsstufe 9 ohne Anmeldung (Start ohne /CUST_VERS)\r\n");
    }

    // A missing entry gives -1, and text that is no number gives 0 through atoi. The language is
    // then read back, so state_.language holds what the library really uses; exitInstance compares
    // against it.
    calls_.setLanguage(std::atoi(calls_.projectIniString("General", "VisLanguage", "-1").c_str()));
    state_.language = calls_.getLanguage();

    if (const std::optional<std::string> refusal = line.refusal()) {
        calls_.runtimeMessage(10028, *refusal);
        state_.startResult = 0;
        return false;
    }
    if (!customerVersion) {
        calls_.checkVersion();
    }
    // The version box needs neither the one-instance rule nor a project, so it is served before
    // both are asked.
    if (line.has("/SHOWVERS")) {
        windows_.showVersionBox();
        return true;
    }

    // The running instance is asked before the project is: a recording handed over is its to open
    // or refuse, whatever the folder this start was made in holds, and a second start loads nothing.
    switch (instances_.check(line)) {
    case InstanceGate::Outcome::HandedOver:
        state_.endedAtStart = true;
        state_.startResult = 0;
        return false;
    case InstanceGate::Outcome::Refused:
        // Said where whoever started it reads it, with no box to wait for: the start ends at once.
        calls_.showMessagesOnStandardError();
        calls_.runtimeMessage(30003, {});
        state_.endedAtStart = true;
        state_.startResult = 0;
        return false;
    case InstanceGate::Outcome::Alone:
        break;
    }

    // The mode is taken from the command line here because state_.startMode is not filled until
    // further down. The argument is true for the modes that are not interactive.
    if (const std::optional<std::string> problem = calls_.projectProblem(!isInteractive(line.startMode()))) {
        // Nothing of the run has begun: no exit work writes into a folder that is not the project's.
        calls_.runtimeMessage(10028, *problem);
        state_.endedAtStart = true;
        state_.startResult = 0;
        return false;
    }
    calls_.loadSimDll(!isInteractive(line.startMode()));
    calls_.addToLog(startBanner(platform::clock().localTime()));

    calls_.setExitFunction();
    state_.startMode = StartMode::None;
    if (line.has("/NO_BREAK")) {
        calls_.setDesCompAuto(1);
    }
    // This switch includes the effect of /NO_BREAK; with both given, the same value is simply set
    // twice.
    if (line.has("/NO_STATUS")) {
        calls_.setDesCompAuto(1);
        calls_.modeCall("piCmdNOSTATUS", {});
    }
    state_.startMode = line.startMode();
    const bool interactive = isInteractive(state_.startMode);

    // Both text tables need their language before the first lookup, or the title and the start
    // message below would come out in another one.
    state_.menuTexts->setLanguage(state_.language);
    calls_.setMenLang(*state_.menuTexts);
    state_.mailTexts->setLanguage(state_.language);

    const std::u16string title = modeTitle(false);
    windows_.showMessageWindow(false, messageText(*state_.menuTexts, state_.startMode, "Startet"), title, interactive);
    // A failure from here on does not set endedAtStart, so exitInstance still stops the plug-in
    // and finishes the export. The startResult of 0 keeps it from saving passwords and language.
    if (!windows_.createMainFrame()) {
        state_.startResult = 0;
        return false;
    }
    if (state_.startMode != StartMode::ExportCtr) {
        calls_.setQLCallCommon();
    }

    // The mode calls must come before initPlugIn: an export is done wholly inside the plug-in's
    // start, so a mode told later would miss it.
    switch (state_.startMode) {
    case StartMode::Visualize:
        logSwitch("/VIS");
        calls_.modeCall("piCmdVISUALIZE", {});
        break;
    case StartMode::Simulate:
        logSwitch("/SIM");
        // Simulating builds on visualizing, so both calls are made, in this order.
        calls_.modeCall("piCmdVISUALIZE", {});
        calls_.modeCall("piCmdSIMULATE", {});
        state_.simulated = true;
        break;
    case StartMode::ExportHtml:
        logSwitch("/EXPHTML");
        calls_.modeCall("piCmdEXPORTHTML", line.switchValue("/EXPHTML"));
        break;
    case StartMode::ExportCtr:
        logSwitch("/EXPCTR");
        calls_.modeCall("piCmdEXPORTCTR", {});
        break;
    case StartMode::ExportJava:
        logSwitch("/EXPJAVA");
        calls_.modeCall("piCmdEXPORTJAVA", {});
        break;
    case StartMode::PcApplication:
        logSwitch("/PCAPPL");
        calls_.modeCall("piCmdVISUALIZE", {});
        calls_.modeCall("piCmdNOEMB", {});
        state_.simulated = true;
        break;
    case StartMode::ExportQuickHtml:
        logSwitch("/EXPQHTML");
        calls_.modeCall("piCmdEXPORTQHTML", line.switchValue("/EXPQHTML"));
        break;
    case StartMode::None:
        break;
    }
    if (line.has("/EXPJPG")) {
        logSwitch("/EXPJPG");
        calls_.modeCall("piCmdEXPORTJPG", {});
    }
    // This step is unconditional: every start that gets this far imports, whether or not the
    // command line has the switch.
    logSwitch("/IMPXML");
    calls_.modeCall("piCmdIMPORTXML", {});
    // This only tells the plug-in that a recording was named. The file itself is opened near the
    // end, once the main window and its panels stand.
    if (line.recordingArgument()) {
        calls_.modeCall("piCmdREC_FILE", {});
    }

    // Each failing return above leaves startResult at 0, and exitInstance then does not save. A
    // list that was never loaded therefore cannot overwrite the stored one.
    state_.passwordList.load();
    calls_.setCmdPath(line.commandPath());

    const std::optional<std::pair<int, int>> desktop = windows_.desktopSize();
    char sizeLine[96];
    if (desktop) {
        calls_.setDesktopSize(static_cast<int16_t>(desktop->first), static_cast<int16_t>(desktop->second));
        // \xF6 is the letter o with two dots in Windows-1252. The escape ends there only because
        // "s" is no hexadecimal digit; a following letter from a to f would be swallowed into it.
        std::snprintf(sizeLine, sizeof sizeLine, "Bildschirmaufl\xF6sung: %d x %d\r\n", desktop->first,
                      desktop->second);
    } else {
        // The same 800 x 600 stands in for the missing desktop when the window's placement is
        // worked out below; change both together.
        calls_.setDesktopSize(800, 600);
        std::snprintf(sizeLine, sizeof sizeLine, "Keine Bildschirmaufl\xF6sung ermittelbar. 800 x 600\r\n");
    }
    calls_.writeToLogFile(sizeLine);
    // The enum's numeric value goes to the library, so renumbering StartMode changes what the
    // library is told.
    calls_.setSimDllBetriebsart(static_cast<int16_t>(state_.startMode));

    if (calls_.initPlugIn(windows_.makeViewCreator())) {
        calls_.runtimeMessage(10004, {});
        state_.startResult = 0;
        return false;
    }
    // The plug-in's start can take a while and show boxes, so the end is checked here, before the
    // controller side and the panels are made.
    if (windows_.mainWindowClosed() || endRequested()) {
        state_.startResult = 0;
        return false;
    }
    state_.burstButtonOption = calls_.burstButtonOption();
    state_.connectionLibraryName = calls_.comDllName();
    windows_.createSystemSetup(state_.simulated, state_.connectionLibraryName);
    windows_.setMainTitle(modeTitle(true));

    if (interactive) {
        windows_.createPanels(state_.startMode);
        windows_.relabelMenu();
        std::optional<WindowPlacement> placement;
        // With /MAXIMIZED the placement stays empty. Otherwise it is always filled, since
        // startPlacement falls back to a centred window when nothing usable is stored.
        if (!line.has("/MAXIMIZED")) {
            std::optional<WindowPlacement> stored;
            if (calls_.isWindowPlacementLoaded()) {
                stored = calls_.windowPlacement();
            }
            placement = startPlacement(stored, desktop.value_or(std::pair<int, int>{800, 600}));
        }
        windows_.showMainWindow(line.has("/MAXIMIZED"), placement);
    }

    windows_.destroyMessageWindow(false);
    calls_.lateInit();
    windows_.setNoValueMarkers();
    windows_.startTimers();
    windows_.fillNoValues();
    if (calls_.onlyFullScreenMode()) {
        windows_.enterFullScreen();
    }
    if (!calls_.toolbarVisible()) {
        windows_.hideBars();
    }
    windows_.updateMainWindow();
    calls_.printLaufzeit("open Main Window");

    if (line.has("/DIS_SYSKEYS")) {
        windows_.swallowSystemKeys();
    }
    if (interactive) {
        if (const std::optional<std::string> argument = line.recordingArgument()) {
            openRecording(*argument);
        }
        windows_.nameKeptRecordings();
    }
    calls_.closeQuellanFile();
    if (endRequested()) {
        // A box of the start that the signal cancelled let the start go on to here: the run ends
        // through the exit work as a failed start does.
        state_.startResult = 0;
        return false;
    }
    // An export that worked ends here with startResult 1 and the answer false; exitInstance then
    // gives exit code 0 unless the plug-in counted errors.
    state_.startResult = 1;
    return interactive;
}

// The first call that sees the signal writes the log line and sets the flag. Later calls answer
// from the flag, so the line is written once however often this is asked.
bool CommonStart::endRequested() {
    if (platform::terminationRequested() && !state_.terminating) {
        calls_.addToLog("Ending on a termination signal\r\n");
        state_.terminating = true;
    }
    return state_.terminating;
}

// Takes the whole switch, not the bare name. A switch without a usable name gives message 30022, a
// file that does not open 10001, and in both cases the start goes on without a recording.
void CommonStart::openRecording(std::string_view argument) {
    const std::optional<std::string> name = recordingFileName(argument);
    if (!name) {
        calls_.runtimeMessage(30022, argument);
        return;
    }
    if (!readable(*name)) {
        calls_.runtimeMessage(10001, *name);
        return;
    }
    calls_.openGrSurface();
    // The recording has to be open before the record panel is switched to playback.
    windows_.dispatch(5, *name);
    windows_.dispatch(17, " ");
}

// Only the first /REC_FILE= argument counts, as the loop stops there even when its name is bad.
// The window is raised in any case, also without a recording, while a run in an export mode
// ignores the call.
void CommonStart::openRecordingFromCommandLine(const std::vector<std::string>& arguments) {
    if (!isInteractive(state_.startMode)) {
        return;
    }
    for (const std::string& argument : arguments) {
        if (argument.starts_with("/REC_FILE=")) {
            // The names come as UTF-8 from the other start; messages show them in the code page.
            const std::optional<std::string> name = recordingFileName(argument);
            if (!name) {
                calls_.runtimeMessage(30022, platform::utf8ToWindows1252(argument));
            } else if (!readable(*name)) {
                calls_.runtimeMessage(10001, platform::utf8ToWindows1252(*name));
            } else {
                windows_.dispatch(5, *name);
                windows_.dispatch(17, " ");
            }
            break;
        }
    }
    windows_.raiseMainWindow();
}

int CommonStart::exitInstance() {
    windows_.showMessageWindow(true, messageText(*state_.menuTexts, state_.startMode, "Beendet"), modeTitle(false),
                               isInteractive(state_.startMode));
    // A start that ended early skips this block, but the message window, the set-up's removal and
    // the exit code below still take their turn.
    if (!state_.endedAtStart) {
        calls_.lastLogMessage("\n");
        calls_.closeQuellanFile();
        // An end on a termination signal has nobody to answer: the controller is left as it is.
        if (calls_.isForceModeActive() && state_.terminating) {
            calls_.addToLog("Ended on a termination signal: the controller stays in force mode\r\n");
        } else if (calls_.isForceModeActive() && calls_.runtimeQuestion(30047, 0x40004) == 6) {
            calls_.togglePseudoDiagflag();
            // Otherwise the controller would stay forced after the program is gone.
            windows_.leaveForceModeOnController();
        }
        calls_.uninstallApiDll();
        calls_.finishExport();
        // Only a run that showed the project may have changed what it keeps: an export leaves the
        // project's settings as it found them, and a project that did not load is not written.
        // Of those settings the run writes what the operator changed in it, nothing else: the file
        // the operator keeps stays as it was otherwise.
        if (isInteractive(state_.startMode) && state_.startResult != 0) {
            state_.passwordList.save();
            // Compared with the language read back at the start: if that was 2 and still is,
            // nothing is written; if it is now 3, "3" is stored.
            if (const int32_t language = calls_.getLanguage(); language != state_.language) {
                calls_.writeProjectIniString("GENERAL", "VisLanguage", std::to_string(language));
            }
        }
    }
    windows_.deleteSystemSetup();
    windows_.destroyMessageWindow(true);
    calls_.printLaufzeit("CCommonApp::ExitInstance()");
    return calls_.errorNr() < 1 && state_.startResult != 0 ? 0 : 1;
}

std::string startBanner(const platform::LocalTime& now) {
    static constexpr std::array<const char*, 7> days{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
    // The names are fixed English text, independent of the locale. Months count from 1, so (1 +
    // 11) % 12 gives index 0 for January and (12 + 11) % 12 gives 11 for December; the modulo also
    // keeps a month of 0 inside the table.
    static constexpr std::array<const char*, 12> months{"January",   "February", "March",    "April",
                                                        "May",       "June",     "July",     "August",
                                                        "September", "October",  "November", "December"};
    char time[128];
    std::snprintf(time, sizeof time, " on %s, %s %02d, %d (%02d:%02d:%02d)\r\n",
                  days[static_cast<std::size_t>(now.dayOfWeek % 7)],
                  months[static_cast<std::size_t>((now.month + 11) % 12)], now.day, now.year, now.hour, now.minute,
                  now.second);
    // The time text already ends its line, so the second line end leaves a blank line after the
    // banner.
    return std::string("//generated by Vorlane, VorlaneComp Version ") + "4.6.0s" + time + "\r\n";
}

WindowPlacement startPlacement(const std::optional<WindowPlacement>& stored, std::pair<int, int> desktop) {
    const auto [desktopWidth, desktopHeight] = desktop;
    // A file of zeros, or a place on a larger desktop than this one, holds no window the user could
    // see: the window is sized to the screen as on a first start.
    if (stored && stored->normalRight > stored->normalLeft && stored->normalLeft < desktopWidth &&
        stored->normalTop < desktopHeight && stored->normalRight > 0 && stored->normalBottom > 0) {
        return correctedPlacement(*stored, desktopHeight);
    }
    constexpr int firstWidth = 1024;
    constexpr int firstHeight = 768;
    WindowPlacement first;
    first.showCmd = 1;
    // On 1920 x 1080 this gives left 448, top 156, right 1472 and bottom 924. On 800 x 600 the
    // window shrinks to the desktop and starts at 0, 0.
    const int width = std::min(firstWidth, desktopWidth);
    const int height = std::min(firstHeight, desktopHeight);
    first.normalLeft = (desktopWidth - width) / 2;
    first.normalTop = (desktopHeight - height) / 2;
    first.normalRight = first.normalLeft + width;
    first.normalBottom = first.normalTop + height;
    return first;
}

// Only the bottom edge is ever moved. The height is corrected first because the new bottom may
// itself leave the desktop: top 700 and bottom 800 on a height of 1080 become bottom 1100, which
// the second step pulls back to 980.
WindowPlacement correctedPlacement(WindowPlacement placement, int desktopHeight) {
    if (placement.normalBottom - placement.normalTop < 200) {
        placement.normalBottom = placement.normalTop + 400;
    }
    if (placement.normalBottom > desktopHeight) {
        placement.normalBottom = desktopHeight - 100;
    }
    return placement;
}
