// Whether a top-level window stands on the screen, as the display has it: the main window leaves
// alone a box the window manager is still taking on, which hidden at that moment stayed off the
// screen for good.

#include "platform/ui/WindowManager.h"
#include "support/OwnDisplay.h"
#include "support/OwnWindowManager.h"
#include "support/WaitWithin.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

namespace {

// Lets the toolkit take in what the display sent until `holds` does; whether it did.
bool onceTheDisplayAnswered(const std::function<bool()>& holds) {
    return holdsWithin(peerAnswersSeconds, [&] {
        wxTheApp->Yield(true);
        return holds();
    }, std::chrono::milliseconds(20));
}

} // namespace

TEST(WindowOnScreen, OnlyAWindowTheDisplayHasMappedStandsOnTheScreen) {
    runOnOwnDisplay([] {
        const OwnWindowManager manager;
        ASSERT_TRUE(manager.ready()) << "no window manager";
        const WxSession wx;
        ASSERT_TRUE(wx.ok());
        auto* frame = new wxFrame(nullptr, wxID_ANY, "On screen", wxPoint(20, 20), wxSize(300, 200));
        EXPECT_FALSE(platform::onScreen(*frame)) << "a window never shown";
        frame->Show();
        // Shown, but the window manager has not had a turn to take it on.
        EXPECT_FALSE(platform::onScreen(*frame)) << "a window just shown";
        EXPECT_TRUE(onceTheDisplayAnswered([&] { return platform::onScreen(*frame); }));
        frame->Hide();
        EXPECT_TRUE(onceTheDisplayAnswered([&] { return !platform::onScreen(*frame); }));
        EXPECT_FALSE(frame->IsShown());
        frame->Show();
        EXPECT_TRUE(onceTheDisplayAnswered([&] { return platform::onScreen(*frame); })) << "shown again";
        frame->Destroy();
    });
}
