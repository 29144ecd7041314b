// The program's window of protocol downloads: what reaches the main frame and what is opened.

#include "common/app/frame/FrameProtocolWindow.h"

#include "support/TempFolder.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/textctrl.h>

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

// The protocol shows in a window of the program's own, whatever the desktop has installed to open
// text files, and the call does not wait for the operator to close it.
TEST(FrameProtocolWindow, AProtocolShowsInAWindowOfTheProgramsOwn) {
    WxSession wx;
    if (!wx.ok()) {
        GTEST_SKIP() << "no display";
    }
    QueuedMessages messages;
    FrameProtocolWindow window(messages, nullptr);
    TempFolder folder;
    folder.write("ParamProtokoll.txt", "Parameter fehlen:\r\n\tPump.T\xFCr (T\xFCr offen)\t5");
    EXPECT_EQ(window.openDocument(folder.path() / "ParamProtokoll.txt"), "");
    wxDialog* shown = nullptr;
    for (wxWindow* top : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->GetTitle() == "ParamProtokoll.txt") {
            shown = dialog;
        }
    }
    ASSERT_NE(shown, nullptr) << "no window titled with the protocol";
    EXPECT_TRUE(shown->IsShown());
    EXPECT_FALSE(shown->IsModal());
    wxTextCtrl* text = nullptr;
    for (wxWindow* child : shown->GetChildren()) {
        text = text ? text : dynamic_cast<wxTextCtrl*>(child);
    }
    ASSERT_NE(text, nullptr);
    // The code page's bytes read as their characters; the line ends are the text field's business.
    EXPECT_NE(text->GetValue().Find(wxString::FromUTF8("\tPump.T\xC3\xBCr (T\xC3\xBCr offen)\t5")), wxNOT_FOUND)
        << text->GetValue().ToStdString(wxConvUTF8);
    shown->Destroy();
}

} // namespace
