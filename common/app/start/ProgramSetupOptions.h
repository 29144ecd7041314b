#pragma once

// The options of the program's own system set-up: the plug-in library's answers, the values the
// program shares with the set-up, and the windows through which the set-up's protocol downloads and
// parameter files reach the operator.

#include "common/app/frame/FrameMessages.h"
#include "common/app/state/CommonAppState.h"
#include "common/setup/CSystemSetup.h"

#include <cstdint>
#include <memory>

class wxWindow;

// The application as the set-up's windows ask it.
class SetupWindowsOwner {
public:
    virtual ~SetupWindowsOwner() = default;
    // The application's New command: after the save question the temporary recording is current.
    virtual void openTemporaryRecording() = 0;
    // The window over which the protocol selection opens.
    virtual wxWindow* protocolSelectionOwner() = 0;
};

// What the program's windows lend the set-up; everything here outlives the set-up.
struct ProgramSetupWindows {
    // The main frame's queue: a download's and a burst's messages (1025 to 1032) go there, also from
    // workers.
    FrameMessageSink* messages = nullptr;
    // Without one the temporary recording is not opened and the selection has no window over it.
    SetupWindowsOwner* owner = nullptr;
    // 0 after an open that found measurement records.
    int32_t* openResult = nullptr;
};

// Without a frame queue no window is given (no download is then asked for); without menu texts no
// chooser (no protocol of a library connection is then chosen).
SystemSetupOptions programSetupOptions(CommonAppState& state, std::shared_ptr<CommApplication> application,
                                       const ProgramSetupWindows& windows);
