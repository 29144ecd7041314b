/*
 * Gathers the set-up's options from the application state and the windows, leaving out the parts
 * whose windows or texts are absent.
 */
#include "common/app/start/ProgramSetupOptions.h"

#include "common/app/frame/FrameProtocolWindow.h"
#include "common/app/start/DownloadParts.h"
#include "common/setup/PlugInAnswers.h"

#include <functional>

SystemSetupOptions programSetupOptions(CommonAppState& state, std::shared_ptr<CommApplication> application,
                                       const ProgramSetupWindows& windows) {
    SystemSetupOptions options;
    options.startMode = static_cast<int>(state.startMode);
    // One object answers the set-up and the value interface alike.
    const auto answers = std::make_shared<PlugInAnswers>();
    options.plugIn = answers;
    options.comm = defaultCommInterfaceOptions(std::move(application), answers);
    // An address, not a copy: the set-up shares this value with the program, so the state must
    // outlive the options.
    options.shared.temporaryBase = &state.temporaryRecordingBase;
    options.shared.openResult = windows.openResult;
    if (windows.messages) {
        // Stays empty without an owner; the protocol window is still made, but has nothing to call
        // for opening the temporary recording.
        std::function<void()> openTemporary;
        if (SetupWindowsOwner* owner = windows.owner) {
            openTemporary = [owner] { owner->openTemporaryRecording(); };
        }
        options.comm.window = std::make_shared<FrameProtocolWindow>(*windows.messages, std::move(openTemporary));
    }
    if (state.menuTexts) {
        options.protocolChooser = std::make_shared<DialogProtocolChooser>(windows.owner, *state.menuTexts);
    }
    return options;
}
