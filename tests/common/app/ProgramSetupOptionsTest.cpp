// The options with which the program makes its system set-up: the plug-in's protocol answers, the
// frame's protocol window and the protocol selection dialog are among them.

#include "AppFakes.h"
#include "ProgramState.h"
#include "SetupWindowsFake.h"
#include "common/CommFakes.h"

#include "common/app/frame/FrameProtocolWindow.h"
#include "common/app/start/DownloadParts.h"
#include "common/app/start/ProgramSetupOptions.h"
#include "common/setup/PlugInAnswers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct QueuedMessages : FrameMessageSink {
    void post(FrameMessage message) override { posted.push_back(message.number); }
    void send(FrameMessage message) override { sent.push_back(message.number); }
    std::vector<int32_t> posted;
    std::vector<int32_t> sent;
};

TEST(ProgramSetupOptions, TheSetUpDownloadsAndAnswersThroughTheProgramsWindows) {
    ProgramState program;
    program.state.startMode = StartMode::Visualize;
    QueuedMessages messages;
    FakeSetupWindowsOwner owner;
    int32_t openResult = -1;
    ProgramSetupWindows windows;
    windows.messages = &messages;
    windows.owner = &owner;
    windows.openResult = &openResult;
    const SystemSetupOptions options = programSetupOptions(program.state, std::make_shared<FakeApplication>(), windows);

    EXPECT_EQ(options.startMode, static_cast<int>(StartMode::Visualize));
    ASSERT_NE(options.plugIn, nullptr);
    EXPECT_NE(options.comm.application, nullptr);
    EXPECT_NE(dynamic_cast<PlugInAnswers*>(options.comm.protocolPlugIn.get()), nullptr);
    EXPECT_NE(dynamic_cast<DialogProtocolChooser*>(options.protocolChooser.get()), nullptr);
    EXPECT_EQ(options.shared.temporaryBase, &program.state.temporaryRecordingBase);
    EXPECT_EQ(options.shared.openResult, &openResult);

    auto* window = dynamic_cast<FrameProtocolWindow*>(options.comm.window.get());
    ASSERT_NE(window, nullptr);
    // What a download and a burst tell the frame is queued to the frame's own messages.
    window->notify(1025, 0);
    window->notify(1031, 0);
    window->openTemporaryRecording();
    EXPECT_EQ(messages.posted, (std::vector<int32_t>{1025, 1031}));
    EXPECT_TRUE(messages.sent.empty());
    EXPECT_EQ(owner.temporaryOpened, 1);
}

TEST(ProgramSetupOptions, WithoutFrameOrMenuTextsNeitherWindowNorChooserIsGiven) {
    ProgramState program;
    program.state.menuTexts.reset();
    const SystemSetupOptions options =
        programSetupOptions(program.state, std::make_shared<FakeApplication>(), ProgramSetupWindows{});
    EXPECT_EQ(options.comm.window, nullptr);
    EXPECT_EQ(options.protocolChooser, nullptr);
    // The plug-in's answers do not depend on the windows.
    EXPECT_NE(options.comm.protocolPlugIn, nullptr);
}

} // namespace
