// Child windows in a client area, on a display: the one activated or clicked shows on top of the
// others where they overlap.

#include "platform/ui/MdiClient.h"
#include "platform/ui/ScreenInput.h"
#include "support/OwnDisplay.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

namespace {

// Lets the toolkit and the X server catch up with what was asked of them.
void settle() {
    for (int i = 0; i < 10; ++i) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

uint32_t colourOnScreen(int x, int y) {
    const platform::BitmapResult shot = platform::grabScreen();
    return shot.ok() ? shot.bitmap.pixel(x, y) & 0xFFFFFFU : 0;
}

} // namespace

TEST(MdiClient, TheActivatedOrClickedChildShowsOnTopWhereChildrenOverlap) {
    // Clicks and pictures of the screen on an X server of the test's own, away from other tests.
    const OwnDisplay display;
    if (!display.ready()) {
        GTEST_SKIP() << "no X server";
    }
    const WxSession wx;
    ASSERT_TRUE(wx.ok());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "MdiClient", wxPoint(0, 0), wxSize(600, 400));
    auto* client = new platform::MdiClient(frame);
    frame->Show();
    platform::MdiChild* first = client->addChild(u"first", {10, 10, 200, 150});
    first->content()->SetBackgroundColour(wxColour(200, 0, 0));
    platform::MdiChild* second = client->addChild(u"second", {110, 60, 200, 150});
    second->content()->SetBackgroundColour(wxColour(0, 0, 200));
    settle();
    // A point of the overlap, on the screen.
    const wxPoint overlap = client->ClientToScreen(wxPoint(160, 130));
    EXPECT_EQ(colourOnScreen(overlap.x, overlap.y), 0x0000C8U) << "the newer child is not on top";

    client->activate(first);
    settle();
    EXPECT_EQ(colourOnScreen(overlap.x, overlap.y), 0xC80000U) << "the activated child is not on top";

    // A click into the content of the child underneath brings it up, as a user expects.
    platform::ScreenInput input;
    ASSERT_TRUE(input.ok()) << input.error();
    // A point of the second child's content beside the first child.
    const wxRect content = second->content()->GetScreenRect();
    const wxPoint inSecond((first->GetScreenRect().GetRight() + content.GetRight()) / 2, content.y + content.height / 2);
    int presses = 0;
    int releases = 0;
    second->content()->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
        ++presses;
        event.Skip();
    });
    second->content()->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& event) {
        ++releases;
        event.Skip();
    });
    input.click(inSecond.x, inSecond.y, 1, false);
    settle();
    // The view under the mouse gets the whole click, though its window comes up in between.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(client->activeChild(), second);
    EXPECT_EQ(colourOnScreen(overlap.x, overlap.y), 0x0000C8U) << "the clicked child is not on top";
    frame->Destroy();
    settle();
}
