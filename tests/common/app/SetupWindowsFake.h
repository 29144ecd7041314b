#pragma once

#include "common/app/start/ProgramSetupOptions.h"

// The application as the set-up's windows ask it: it counts the temporary recordings it opened and
// lends no window.
struct FakeSetupWindowsOwner : SetupWindowsOwner {
    void openTemporaryRecording() override { ++temporaryOpened; }
    wxWindow* protocolSelectionOwner() override { return nullptr; }
    int temporaryOpened = 0;
};
