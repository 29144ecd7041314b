#include "PanelSession.h"

#include "common/CConPanel.h"
#include "common/CDataExport.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

namespace {

constexpr auto idlePeriod = std::chrono::milliseconds(100);
// A step or a wait of more than an hour is a typing error.
constexpr int32_t longestWaitMs = 3'600'000;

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
    for (const auto& entry : plain) {
        if (text == entry.name) {
            return PanelAction{entry.kind, 0, 0.0};
        }
    }
    if (name == "ratio") {
        const std::optional<double> ratio = platform::parseDoubleStrict(value);
        if (!ratio || !(*ratio >= 0.0 && *ratio <= 1.0)) {
            return std::nullopt;
        }
        return PanelAction{PanelAction::Ratio, 0, *ratio};
    }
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
    if (name == "wait" && *number >= 0 && *number <= longestWaitMs) {
        return PanelAction{PanelAction::Wait, *number, 0.0};
    }
    return std::nullopt;
}

// `ms` of the main frame's timer.
void idleFor(int32_t ms, const std::function<void()>& idle) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        idle();
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            return;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(idlePeriod, end - now));
    }
}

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
        for (int id : {CDataExport::databaseTimer, CDataExport::csvTimer}) {
            if (exportSettings.isArmed(id)) {
                exportSettings.onTimer(id);
            }
        }
        break;
    case PanelAction::Wait:
        break;
    }
}

} // namespace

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
    if (actions.empty()) {
        return std::nullopt;
    }
    return actions;
}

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
           "                    armed export timer of recordsettings.txt fires once), wait:MS; then prints\n"
           "                    \"panel <count> <current> <newest time> <newest date> <time> <date>\"\n"
           "  --step-ms MS      the time between two actions (default 100)\n";
}

void runPanelActions(const std::vector<PanelAction>& actions, int stepMs, CConPanel& panel,
                     CDataExport& exportSettings, const std::function<void()>& idle) {
    for (const PanelAction& action : actions) {
        run(action, panel, exportSettings);
        idleFor(action.kind == PanelAction::Wait ? action.number : stepMs, idle);
    }
    CConPanelImp& imp = panel.imp();
    std::cout << "panel " << imp.formatCount() << ' ' << imp.formatCurrentNumber() << ' ' << imp.formatNewestTime()
              << ' ' << imp.formatNewestDate() << ' ' << imp.formatCurrentTime() << ' ' << imp.formatCurrentDate()
              << '\n';
}
