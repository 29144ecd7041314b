#pragma once

// The options of the program's own system set-up: the plug-in library's answers, the values the
// program shares with the set-up, and the windows through which the set-up's protocol downloads and
// parameter files reach the operator.

#include "common/setup/CSystemSetup.h"
#include "common/app/state/CommonAppState.h"
#include "common/app/frame/FrameMessages.h"

#include <cstdint>
#include <functional>
#include <memory>

class wxWindow;

// What the program's windows lend the set-up; everything here outlives the set-up.
struct ProgramSetupWindows {
    // The main frame's queue: a download's and a burst's messages (1025 to 1032) go there, also from
    // workers.
    FrameMessageSink* messages = nullptr;
    // The application's New command: after the save question the temporary recording is current.
    std::function<void()> openTemporaryRecording;
    // The window over which the protocol selection opens.
    std::function<wxWindow*()> owner;
    // 0 after an open that found measurement records.
    int32_t* openResult = nullptr;
};

// Without a frame queue no window is given (no download is then asked for); without menu texts no
// chooser (no protocol of a library connection is then chosen).
SystemSetupOptions programSetupOptions(CommonAppState& state, std::shared_ptr<CommApplication> application,
                                       const ProgramSetupWindows& windows);
