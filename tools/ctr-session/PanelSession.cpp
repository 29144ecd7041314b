/*
 * Plays a scripted list of record panel actions over the set-up, without a window. The text of
 * --panel becomes a list of PanelAction values, and runPanelSession builds the panel and the
 * export, each with a small host that leads back to the session and the set-up. Between actions an
 * idle function does the work of the main frame's timer and remembers whether the controller was
 * ever online. Actions and idling take turns on the calling thread. The result is an exit code,
 * with the panel's final state printed when the actions have run through.
 */
#include "PanelSession.h"

#include "SerialSession.h"
#include "SessionApplication.h"
#include "common/record/CConPanel.h"
#include "common/record/CConPanelCalls.h"
#include "common/record/CDataExport.h"
#include "common/setup/CSystemSetup.h"
#include "fundel/Fundel.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/TerminationSignals.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

namespace {

constexpr auto idlePeriod = std::chrono::milliseconds(100);
constexpr auto onlineWait = std::chrono::seconds(5);
// A step or a wait of more than an hour is a typing error.
constexpr int32_t longestWaitMs = 3'600'000;

// Reads one entry, "name" or "name:value"; nothing when it is unknown or its value does not fit.
std::optional<PanelAction> parseAction(std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    const std::string_view value = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    const struct {
        std::string_view name;
        PanelAction::Kind kind;
    } plain[] = {{"receive", PanelAction::Receive}, {"record", PanelAction::Record}, {"single", PanelAction::Single},
                 {"clear", PanelAction::Clear},     {"burst", PanelAction::Burst},   {"playback", PanelAction::Playback},
                 {"first", PanelAction::First},     {"last", PanelAction::Last},     {"tick", PanelAction::Tick}};
    // The whole text is compared, not just the name, so "receive:1" matches nothing here and is
    // refused further down.
    for (const auto& entry : plain) {
        if (text == entry.name) {
            return PanelAction{entry.kind, 0, 0.0};
        }
    }
    if (name == "ratio") {
        const std::optional<double> ratio = platform::parseDoubleStrict(value);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // as well. Both 0 and 1 are allowed.
        if (!ratio || !(*ratio >= 0.0 && *ratio <= 1.0)) {
            return std::nullopt;
        }
        return PanelAction{PanelAction::Ratio, 0, *ratio};
    }
    // The remaining actions need a whole number, so an entry without a value, such as "step", ends
    // here or at the last return.
    const std::optional<int32_t> number = platform::parseIntStrict(value);
    if (!number) {
        return std::nullopt;
    }
    if (name == "step") {
        return PanelAction{PanelAction::Step, *number, 0.0};
    }
    if (name == "goto") {
        return PanelAction{PanelAction::Goto, *number, 0.0};
    }
    // A wait outside 0 to 3600000 falls through to the refusal below, while step and goto pass
    // their number on unchecked.
    if (name == "wait" && *number >= 0 && *number <= longestWaitMs) {
        return PanelAction{PanelAction::Wait, *number, 0.0};
    }
    return std::nullopt;
}

// `ms` of the main frame's timer.
void idleFor(int32_t ms, const std::function<void()>& idle) {
    // idle runs at least once, even for 0 ms. For 250 ms it runs at about 0, 100, 200 and 250,
    // because the last sleep is cut to what remains. The steady clock keeps a change of the system
    // time from stretching the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        idle();
        const auto now = std::chrono::steady_clock::now();
        // The signal is looked at after each idle call, so a long wait ends within about one idle
        // period of it.
        if (now >= end || platform::terminationRequested()) {
            return;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(idlePeriod, end - now));
    }
}

// Carries out one action and returns; the time that follows it is spent by runPanelActions.
void run(const PanelAction& action, CConPanel& panel, CDataExport& exportSettings) {
    CConPanelImp& imp = panel.imp();
    switch (action.kind) {
    case PanelAction::Receive:
        panel.onReceive();
        break;
    case PanelAction::Record:
        panel.onRecordButton();
        break;
    case PanelAction::Single:
        panel.onSingleRecord();
        break;
    case PanelAction::Clear:
        // Asking is the operator's part; the action is the answer yes.
        panel.clearRecording();
        break;
    case PanelAction::Burst:
        panel.startBurst();
        break;
    case PanelAction::Playback:
        panel.startPlayback();
        break;
    case PanelAction::First:
        panel.navigate(conpanel::firstButton);
        break;
    case PanelAction::Last:
        panel.navigate(conpanel::lastButton);
        break;
    case PanelAction::Step:
        if (action.number >= 0) {
            imp.stepForward(action.number, 1);
        } else {
            // Negating INT32_MIN would overflow, so it becomes the longest step back that fits. An
            // ordinary step:-3 goes 3 records back.
            imp.stepBack(action.number == INT32_MIN ? INT32_MAX : -action.number, 1);
        }
        break;
    case PanelAction::Goto:
        panel.goToRecordNumber(action.number);
        break;
    case PanelAction::Ratio:
        imp.seekToRatio(action.ratio, 1);
        break;
    case PanelAction::Tick:
        // A timer that is not armed is skipped, so a tick with nothing armed does nothing. The
        // database timer comes first.
        for (int id : {CDataExport::databaseTimer, CDataExport::csvTimer}) {
            if (exportSettings.isArmed(id)) {
                exportSettings.onTimer(id);
            }
        }
        break;
    case PanelAction::Wait:
        // The wait itself happens in runPanelActions, which takes this action's number in place of
        // the step time.
        break;
    }
}

// The panel's program: the menu texts of the session, its messages on standard error, the set-up's
// connection and value interface.
class SessionPanelHost : public ConPanelHost {
public:
    SessionPanelHost(SessionApplication& application, SystemSetup& setup) : application_(application), setup_(setup) {}

    std::u16string menuText(std::string_view key) override { return application_.menuText(key); }
    void showMessage(const std::u16string& text) override { application_.showText(text); }
    bool pcApplMode() override { return false; }
    int16_t burstButtonOption() override { return 1; }
    // The set-up is asked on each call and no pointer is kept, so the panel sees the connection
    // that the set-up holds at that moment. The value interface may be missing, hence the null
    // tests below.
    CConnection* connection() override { return setup_.getConnection(); }
    bool hasCommInterface() override { return setup_.getCommInterface() != nullptr; }
    void takePlugInValues() override {
        if (CCommInterface* comm = setup_.getCommInterface()) {
            comm->takePlugInValues();
        }
    }
    void activateBurstChannel() override {
        if (CCommInterface* comm = setup_.getCommInterface()) {
            comm->activateBurstChannel();
        }
    }
    // The session has no burst records of its own.
    void beginBurstRecord() override {}
    void endBurstRecord() override {}
    void countStartUpStep() override {}

private:
    SessionApplication& application_;
    SystemSetup& setup_;
};

// The export timers as the session runs them: armed, and fired by the action tick.
class SessionExportHost : public DataExportHost {
public:
    SessionExportHost(SessionApplication& application, SystemSetup& setup) : application_(application), setup_(setup) {}

    std::u16string menuText(std::string_view key) override { return application_.menuText(key); }
    void showMessage(const std::u16string& text) override { application_.showText(text); }
    // No clock runs behind the export: arming is remembered by CDataExport, and the tick action
    // looks there and fires.
    void startTimer(int, int64_t) override {}
    void killTimer(int) override {}
    bool saveRecording(const std::string& path) override {
        // Set before saving, because the panel's recording may still be running while the export
        // copies it.
        setup_.setExportWhileRecording(true);
        if (setup_.saveRecording(path) < 0) {
            return false;
        }
        // The copy runs beside the recording; the session waits for it to report it.
        setup_.waitForCopy();
        // Taken only after the wait, when the copy has ended. No result counts as saved, as does
        // 0; another number prints "not exported".
        const std::optional<int> copied = setup_.takeCopyResult();
        const bool saved = !copied || *copied == 0;
        std::cout << (saved ? "exported " : "not exported ") << path << '\n';
        return saved;
    }
    int32_t onlineState() override { return setup_.isOnline(); }

private:
    SessionApplication& application_;
    SystemSetup& setup_;
};

} // namespace

// One bad entry refuses the whole list, so no script runs in part. "first,,last" fails on its
// empty entry, while a single trailing comma is accepted because nothing is left to read after it.
std::optional<std::vector<PanelAction>> parsePanelActions(std::string_view list) {
    std::vector<PanelAction> actions;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::optional<PanelAction> action = parseAction(list.substr(0, comma));
        if (!action) {
            return std::nullopt;
        }
        actions.push_back(*action);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    // An empty list never enters the loop and is refused here, so --panel always brings at least
    // one action.
    if (actions.empty()) {
        return std::nullopt;
    }
    return actions;
}

// Both switches take a value and leave index on it. A second --panel replaces the first one's
// actions and does not add to them.
SwitchResult parsePanelSwitch(int argc, char** argv, int& index, SessionOptions& options) {
    const std::string_view arg = argv[index];
    if (arg != "--panel" && arg != "--step-ms") {
        return SwitchResult::NotMine;
    }
    if (index + 1 >= argc) {
        return SwitchResult::Error;
    }
    const std::string_view value = argv[++index];
    if (arg == "--panel") {
        std::optional<std::vector<PanelAction>> actions = parsePanelActions(value);
        if (!actions) {
            return SwitchResult::Error;
        }
        options.panelActions = std::move(*actions);
        return SwitchResult::Taken;
    }
    const std::optional<int32_t> ms = platform::parseIntStrict(value);
    // --step-ms has the same limits as a wait; 0 is allowed and still idles once between actions.
    if (!ms || *ms < 0 || *ms > longestWaitMs) {
        return SwitchResult::Error;
    }
    options.stepMs = *ms;
    return SwitchResult::Taken;
}

const char* panelUsage() {
    return "  --panel A,B,...   run the record panel's actions over the device's values, one per step:\n"
           "                    receive, record (the record button), single, clear, burst, playback, first,\n"
           "                    last, step:N (N records on, or back when negative), goto:N (the record\n"
           "                    numbered N, counted from 1), ratio:F (F of the recording, 0 to 1), tick (each\n"
           "                    armed export timer of recordsettings.txt fires once; a database export\n"
           "                    prints \"exported <file>\" or \"not exported <file>\"), wait:MS. They start once\n"
           "                    the controller is online (5 s at most), record at recordsettings.txt's store rate,\n"
           "                    and end with \"panel <count> <current> <newest time> <newest date> <time>\n"
           "                    <date>\"; SIGTERM or SIGINT meanwhile ends them, an export under way without its\n"
           "                    file, and the session with exit code 1 and nothing saved\n"
           "  --step-ms MS      the time between two actions (default 100)\n";
}

void runPanelActions(const std::vector<PanelAction>& actions, int stepMs, CConPanel& panel,
                     CDataExport& exportSettings, const std::function<void()>& idle) {
    for (const PanelAction& action : actions) {
        // Tested before each action, so that a signal during the previous pause starts nothing
        // more; the closing panel line is then left out.
        if (platform::terminationRequested()) {
            return;
        }
        run(action, panel, exportSettings);
        // A wait lasts its own time only: with a step time of 100, wait:500 pauses for 500 ms, not
        // 600.
        idleFor(action.kind == PanelAction::Wait ? action.number : stepMs, idle);
    }
    CConPanelImp& imp = panel.imp();
    std::cout << "panel " << imp.formatCount() << ' ' << imp.formatCurrentNumber() << ' ' << imp.formatNewestTime()
              << ' ' << imp.formatNewestDate() << ' ' << imp.formatCurrentTime() << ' ' << imp.formatCurrentDate()
              << std::endl; // at once: a watcher of the session learns that the actions are over
}

// Answers the exit code: 1 after a termination signal, or when an expected controller never came
// online, otherwise 0. The objects below refer to those made before them, so their order of
// construction matters; they are destroyed in reverse.
int runPanelSession(const SessionOptions& options, SessionApplication& application, SystemSetup& setup) {
    LibraryConPanelCalls calls;
    CConPanelImp imp(setup, calls);
    SessionPanelHost panelHost(application, setup);
    CConPanel panel(imp, calls, panelHost);
    SessionExportHost exportHost(application, setup);
    CDataExport exportSettings(calls, panel, exportHost);
    // The store rate and event tolerance of the settings file, as the program's frame hands them on.
    setup.applyRates();
    exportSettings.onCreate();

    CCommInterface* comm = setup.getCommInterface();
    bool everOnline = false;
    const std::function<void()> idle = [&] {
        // Once true it stays true, so a controller that drops out later still counts as having
        // been online.
        everOnline = setup.isOnline() != 0 || everOnline;
        application.setPanelMode(panel.getMode());
        // The value interface is served before the panel, so the panel's timer and texts follow
        // the status brought up to date in the same pass.
        if (comm) {
            comm->updateOnlineStatus();
            comm->onTimer();
        }
        panel.onTimer(setup.isOnline());
        panel.updateTextsFromRecording();
    };
    // A controller's values come once it is online: the actions wait for that, for a few seconds at
    // most.
    if (!options.device.empty() || options.library) {
        const auto end = std::chrono::steady_clock::now() + onlineWait;
        // Running out of time is no error yet: the actions run all the same, and the test after
        // them decides. Without --device or --library this wait is skipped.
        while (setup.isOnline() == 0 && std::chrono::steady_clock::now() < end) {
            idleFor(idlePeriod.count(), idle);
        }
    }
    // A termination signal ends the actions, a timed export among them, as the program's end does:
    // nothing half-written stays behind.
    struct CaughtSignals {
        CaughtSignals() { platform::catchTerminationSignals(); }
        ~CaughtSignals() { platform::releaseTerminationSignals(); }
    } const caught;
    runPanelActions(options.panelActions, options.stepMs, panel, exportSettings, idle);
    // Reached after a signal too, so a recording that an action started does not run on past the
    // panel.
    imp.stopRecording();
    // Tested before the controller, so an interrupted session reports the signal and not a missing
    // controller.
    if (platform::terminationRequested()) {
        std::cerr << "ctr-session: ended by a signal during the record panel's actions\n";
        return 1;
    }
    if (!everOnline && expectsController(options)) {
        reportNoController(options, static_cast<double>(onlineWait.count()), "; the panel had none of its values",
                           setup.getConnection());
        return 1;
    }
    return 0;
}
