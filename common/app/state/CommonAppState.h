#pragma once

// What the main program keeps for its whole run: the start mode and the outcome of the start, the
// names of the temporary and the current recording, the connection library's name, the text
// tables, the level passwords and the menus' removal state. The application object owns it and
// binds it, so that the program's own exports (piGetTemporaryFilename) reach it.

#include "common/app/state/CPasswdList.h"
#include "common/app/state/CommandLine.h"
#include "common/app/state/MenuModel.h"
#include "interfaces/CLang.h"
#include "interfaces/Export.h"
#include "platform/Binding.h"

#include <atomic>
#include <memory>
#include <string>

struct CommonAppState {
    // The tables come from the tool folder; tests hand in their own.
    CommonAppState(std::unique_ptr<CLang> menu, std::unique_ptr<CLang> mail, std::unique_ptr<CLang> modem,
                   SettingsAccess& settings);
    ~CommonAppState();
    CommonAppState(const CommonAppState&) = delete;
    CommonAppState& operator=(const CommonAppState&) = delete;

    StartMode startMode = StartMode::None;
    bool simulated = false;
    // The temporary recording's base name; the system set-up switches it between "temporary" and
    // "temporary2".
    std::string temporaryRecordingBase = "temporary";
    std::string recordingName = "temporary.qlf";
    std::string connectionLibraryName;
    int32_t burstButtonOption = 0;
    bool endedAtStart = false;
    int32_t startResult = 1;
    // The language of the project kept at the start.
    int32_t language = 0;
    // A termination signal came: the end asks nothing, as nobody is there to answer, and what a
    // question would have offered to save stays on disk.
    bool terminating = false;
    std::unique_ptr<CLang> menuTexts;
    std::unique_ptr<CLang> mailTexts;
    std::unique_ptr<CLang> modemTexts;
    CPasswdList passwordList;
    MenuRelabeller menus;

    // Counts the parts of the run that are ready: the main frame, the record panel and the system
    // set-up each add 1 at the end of their creation; 3 when all are. The command dispatcher reads
    // it on the simulation library's thread.
    std::atomic<int32_t> startupStage{0};

    bool isMode(StartMode mode) const { return startMode == mode; }

private:
    platform::Binding<CommonAppState> binding_;
};

template <> struct platform::BindingName<CommonAppState> {
    static constexpr std::string_view text = "the main program's application state";
};

// The application state bound now; null while none is (tests that build a part without the program).
CommonAppState* boundAppState();

// The base name of the temporary recording, followed by ".qlf" when asked; the plug-in's recording
// code calls it. Empty while no application state is bound.
COMMON_API std::string piGetTemporaryFilename(bool withExtension);
