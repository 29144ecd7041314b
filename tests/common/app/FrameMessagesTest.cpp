// The main frame's posted messages: handled in the order they came; in the midst of a drawing the
// first one is handled ahead of its turn when it only moves a download's progress, and any other
// waits for the main loop, which then handles every message once.

#include "common/app/frame/WxUiThread.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <vector>

namespace {

TEST(FrameMessages, OnlyAFirstProgressMessageIsHandledAheadOfItsTurn) {
    const WxSession session;
    if (!session.ok()) {
        GTEST_SKIP() << "no display";
    }
    WxUiThread ui;
    std::vector<int32_t> handled;
    WxFrameMessages messages(ui, [&](const FrameMessage& message) { handled.push_back(message.number); });
    messages.post({frame_message::downloadTotal, 10, {}});
    messages.post({frame_message::downloadStart, 0, {}});
    messages.post({frame_message::downloadProgress, 1, {}});

    messages.handleProgressAhead();
    EXPECT_EQ(handled, std::vector<int32_t>{frame_message::downloadTotal});
    // The start is first now: its handler opens and resets windows, so it waits.
    messages.handleProgressAhead();
    EXPECT_EQ(handled, std::vector<int32_t>{frame_message::downloadTotal});

    wxTheApp->Yield(true);
    EXPECT_EQ(handled, (std::vector<int32_t>{frame_message::downloadTotal, frame_message::downloadStart,
                                             frame_message::downloadProgress}));
    ui.close();
}

} // namespace
