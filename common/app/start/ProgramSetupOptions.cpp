#include "common/app/start/ProgramSetupOptions.h"

#include "common/setup/PlugInAnswers.h"
#include "common/app/start/DownloadParts.h"
#include "common/app/frame/FrameProtocolWindow.h"

SystemSetupOptions programSetupOptions(CommonAppState& state, std::shared_ptr<CommApplication> application,
                                       const ProgramSetupWindows& windows) {
    SystemSetupOptions options;
    options.startMode = static_cast<int>(state.startMode);
    // One object answers the set-up and the value interface alike.
    const auto answers = std::make_shared<PlugInAnswers>();
    options.plugIn = answers;
    options.comm = defaultCommInterfaceOptions(std::move(application), answers);
    options.shared.temporaryBase = &state.temporaryRecordingBase;
    options.shared.openResult = windows.openResult;
    if (windows.messages) {
        options.comm.window = std::make_shared<FrameProtocolWindow>(*windows.messages, windows.openTemporaryRecording);
    }
    if (state.menuTexts) {
        options.protocolChooser = std::make_shared<DialogProtocolChooser>(windows.owner, *state.menuTexts);
    }
    return options;
}
