// The program's window of protocol downloads: what reaches the main frame and what is opened.

#include "common/app/frame/FrameProtocolWindow.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct QueuedMessages : FrameMessageSink {
    void post(FrameMessage message) override { posted.push_back(std::move(message)); }
    void send(FrameMessage) override { ++sent; }
    std::vector<FrameMessage> posted;
    int sent = 0;
};

TEST(FrameProtocolWindow, DownloadMessagesAreQueuedForTheFrameWithoutWaiting) {
    QueuedMessages messages;
    int temporary = 0;
    FrameProtocolWindow window(messages, [&temporary] { ++temporary; });
    window.notify(1025, 0);
    window.notify(1027, 250);
    window.openTemporaryRecording();
    ASSERT_EQ(messages.posted.size(), 2U);
    EXPECT_EQ(messages.posted[1].number, 1027);
    EXPECT_EQ(messages.posted[1].value, 250);
    EXPECT_EQ(messages.sent, 0);
    EXPECT_EQ(temporary, 1);
}

TEST(FrameProtocolWindow, OnlyADocumentThatIsThereIsOpened) {
    QueuedMessages messages;
    FrameProtocolWindow window(messages, nullptr);
    TempFolder folder;
    EXPECT_NE(window.openDocument(folder.path() / "ParamProtokoll.txt"), "");
    // A folder is no document either.
    EXPECT_NE(window.openDocument(folder.path()), "");
    window.openTemporaryRecording();
}

} // namespace
