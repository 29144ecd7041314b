#pragma once

// A connection library wired to a simulated controller on a pseudo-terminal, with its settings
// in a temporary folder, short time-outs and the dialogs and traces recorded.

#include "serilo/ConfigDialog.h"
#include "serilo/ConnectionLibrary.h"
#include "serilo/Trace.h"
#include "support/TempFolder.h"
#include "tools/ctrsim/ControllerSim.h"

#include <sys/types.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class RecordingUi : public serilo::SeriloUi {
public:
    int showConfigDialog(const serilo::ConfigDialogContent& content, serilo::ConfigDialogChoice& choice) override {
        dialogs.push_back(content);
        choice = answer;
        return result;
    }
    void showMessage(const std::string& text, const std::string& caption) override {
        messages.emplace_back(text, caption);
    }

    int result = serilo::dialogOk;
    serilo::ConfigDialogChoice answer;
    std::vector<serilo::ConfigDialogContent> dialogs;
    std::vector<std::pair<std::string, std::string>> messages;
};

// Whether the thread `tid` of this process sleeps, as one does that waits inside a read for bytes
// that do not come; false while it still runs towards the read, which on a busy machine can take
// a while after it was started.
inline bool threadSleeps(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The state follows the command name in parentheses, which may itself hold any character.
    const std::size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'S';
}

// The library's waits, short enough for tests and long enough for the simulator's answers on a busy
// machine.
inline serilo::Timing fastTiming() {
    serilo::Timing timing;
    timing.pauseAfterNoAcknowledge = 10;
    timing.pauseAfterAcknowledgeReadError = 5;
    timing.pauseAfterBigAnswerBlock = 1;
    timing.pauseAfterEmptySyncRead = 1;
    timing.comReadInterval = 200;
    timing.comPerByte = 1;
    timing.comConstant = 200;
    timing.comSettleAfterOpen = 1;
    return timing;
}

// A trace sink that appends each line to `text`, which must outlive the tracer that gets it.
inline serilo::TraceSink appendTo(std::string& text) {
    return [&text](std::string_view line) { text += line; };
}

struct Rig {
    // `general` holds the lines of section "General" of the user's settings file.
    explicit Rig(ctrsim::Handler handler = ctrsim::standardController(), std::string general = "Port=1\r\n",
                 std::shared_ptr<platform::UsbSerialBridge> bridge = nullptr, serilo::Timing timing = fastTiming()) {
        folder.write("user/cclSerial.ini",
                     "[General]\r\n" + general + "[Devices]\r\nCOM1=" + controller.devicePath() + "\r\n");
        controller.setHandler(std::move(handler));
        serilo::LibraryOptions options;
        options.userSettingsFile = folder / "user/cclSerial.ini";
        options.toolSettingsFile = folder / "tool/cclSerial.ini";
        options.textFile = folder / "tool/cclSerial.txt";
        options.timing = timing;
        options.ui = ui;
        options.bridge = std::move(bridge);
        options.traceSink = appendTo(traces);
        library = std::make_unique<serilo::ConnectionLibrary>(options);
    }

    // Opens the port of the settings: the simulator's pseudo-terminal.
    bool open() { return library->openConnection("") == 0; }

    TempFolder folder;
    ctrsim::Controller controller;
    std::shared_ptr<RecordingUi> ui = std::make_shared<RecordingUi>();
    // The library's trace lines.
    std::string traces;
    std::unique_ptr<serilo::ConnectionLibrary> library;
};
