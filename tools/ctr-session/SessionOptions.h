#pragma once

// What ctr-session was asked to do, from its command line. Each group of switches is parsed by the
// file that acts on it; main asks each parser in turn, so that a new group needs only its own
// parser and fields.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One action of --panel.
struct PanelAction {
    enum Kind { Receive, Record, Single, Clear, Burst, Playback, First, Last, Step, Goto, Ratio, Tick, Wait };
    Kind kind = Receive;
    // The steps of step:, the number of goto:, the milliseconds of wait:.
    int32_t number = 0;
    double ratio = 0.0;
};

// One --action or --edit, in the order given. Texts as typed (UTF-8).
struct ModelStep {
    enum Kind { Action, Edit };
    Kind kind = Action;
    // Action: the model's tag and its attributes as the model lists them.
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;
    // Edit: the element's reference from the root and the text typed into its dialog.
    std::string reference;
    std::string text;
};

struct SessionOptions {
    std::filesystem::path project;
    bool tables = false;

    // --- The serial link (SerialSession.cpp) ---------------------------------------------------
    // Empty: the connection of a run without controller.
    std::string device;
    // How long the session stays on the line.
    double seconds = 0.0;
    // Without a model the settings' defaults: the second style, the PC's order, 38400 baud.
    int comStyle = 1;
    int memoryFormat = 0;
    int baudRate = 38400;
    bool fetchParams = false;
    std::vector<std::pair<int32_t, double>> writes;
    std::vector<int32_t> keys;
    std::vector<int32_t> cFunctions;
    bool sendParams = false;
    bool protocol = false;
    bool read = false;

    // --- What the operator does to the model's elements (ModelSteps.cpp) ------------------------
    std::vector<ModelStep> modelSteps;

    // --- The library connection (LibrarySession.cpp) ----------------------------------------------
    bool library = false;

    // --- The recording (RecordingSession.cpp); it lasts --seconds --------------------------------
    // Empty: no recording.
    std::filesystem::path recordDir;
    int acquisitionMs = 1000;
    int storeMs = 999;
    // Element id and text of each event written half way.
    std::vector<std::pair<int32_t, std::string>> events;
    // Above 0: the recording ends once it holds that many measurement records (--seconds is then
    // the most it may take), and the events are written once it holds half of them.
    int records = 0;

    // --- The record panel (PanelSession.cpp); empty: no panel ------------------------------------
    std::vector<PanelAction> panelActions;
    int stepMs = 100;
    // --- The system set-up (SetupSession.cpp) ----------------------------------------------------
    // The project's simulation library instead of a controller.
    bool simulate = false;
    // Record into the set-up's temporary recording for --seconds.
    bool recordLive = false;
    // Empty: not asked.
    std::filesystem::path saveAs;
    std::filesystem::path openFile;

    // --- Protocol downloads and parameter files (DownloadSession.cpp) ---------------------------
    bool download = false;
    // The protocol chosen (in the directory's order) and its records; all without --from/--to.
    int select = 0;
    std::optional<int32_t> from;
    std::optional<int32_t> to;
    std::filesystem::path loadParams;
    std::filesystem::path saveParams;
    // What a model would give: the project's device id and parameter version, the protocol rate.
    std::optional<int32_t> deviceId;
    std::optional<int32_t> paramVersion;
    std::optional<int32_t> protocolRate;
};

// What a switch parser makes of argument `index`: not its switch, taken (index moved past its
// value), or a usage error.
enum class SwitchResult { NotMine, Taken, Error };

// The project folder and --tables.
SwitchResult parseBaseSwitch(int argc, char** argv, int& index, SessionOptions& options);
