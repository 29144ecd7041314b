// The design compilation's progress window on the display: its title, buttons and place, Enter
// ending the final wait, Cancel ending the process with code 1, and the close box.

#include "lumeno/import/CStatusWindowWnd.h"
#include "lumeno/run/FatalError.h"
#include "platform/ui/ScreenInput.h"
#include "support/OwnDisplay.h"
#include "support/PlugInRunTest.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/toplevel.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

const std::string title = "Design Compilation (Version 4.6.0s)";

wxTopLevelWindow* shownTitled(const std::string& text) {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (top && top->IsShown() && top->GetTitle() == wxString::FromUTF8(text)) {
            return top;
        }
    }
    return nullptr;
}

wxButton* buttonWithId(wxWindow* parent, int id) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetId() == id) {
            return button;
        }
        if (wxButton* inner = buttonWithId(child, id)) {
            return inner;
        }
    }
    return nullptr;
}

// Lets the toolkit take in what the X server sent until `done` holds; false when it never did.
bool handleEventsUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 300 && !done(); ++round) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

class FrameGaps : public RunTest {};

TEST_F(FrameGaps, TheProgressWindowIsTopMostWithItsButtonsAndEnterEndsTheWait) {
    runOnOwnDisplay([] {
        WxSession wx;
        platform::ScreenInput input;
        ASSERT_TRUE(wx.ok() && input.ok()) << "the test's own display cannot be used: " << input.error();
        std::optional<int> ended;
        std::unique_ptr<CStatusWindow> window = makeStatusWindowOnDisplay([&](int code) { ended = code; });
        window->open(title);
        window->setProcessStep("Export ...");
        wxTopLevelWindow* frame = shownTitled(title);
        ASSERT_NE(frame, nullptr) << "no window titled " << title;
        EXPECT_TRUE(frame->HasFlag(wxSTAY_ON_TOP));
        EXPECT_EQ(frame->GetSize(), wxSize(300, 200));
        EXPECT_EQ(frame->GetPosition(), wxPoint(200, 200));
        wxButton* continueButton = buttonWithId(frame, CStatusWindow::idContinue);
        wxButton* cancelButton = buttonWithId(frame, CStatusWindow::idCancel);
        ASSERT_TRUE(continueButton && cancelButton);
        EXPECT_EQ(continueButton->GetLabel(), "Continue");
        EXPECT_FALSE(continueButton->IsEnabled()) << "Continue is offered only at the end";
        EXPECT_TRUE(cancelButton->IsShown());
        EXPECT_EQ(cancelButton->GetRect(), wxRect(140, 100, 90, 30));

        // The key comes once the wait runs; before it, a confirmation would be taken back.
        const wxRect place = frame->GetScreenRect();
        wxTheApp->CallAfter([&] {
            input.moveTo(place.x + place.width - 20, place.y + place.height / 2);
            input.key("Return");
        });
        window->waitForContinue(false);
        EXPECT_EQ(window->stopFlag(), 1);
        EXPECT_EQ(window->stepText(), "Press Button ...");
        EXPECT_TRUE(continueButton->IsEnabled());
        EXPECT_FALSE(cancelButton->IsShown());
        EXPECT_FALSE(ended) << "Enter ends the wait, not the process";
        window->close();
        EXPECT_TRUE(handleEventsUntil([&] { return shownTitled(title) == nullptr; }));
    });
}

TEST_F(FrameGaps, CancelInTheProgressWindowEndsTheProcessWithCodeOne) {
    runOnOwnDisplay([] {
        WxSession wx;
        platform::ScreenInput input;
        ASSERT_TRUE(wx.ok() && input.ok()) << "the test's own display cannot be used: " << input.error();
        std::optional<int> ended;
        std::unique_ptr<CStatusWindow> window = makeStatusWindowOnDisplay([&](int code) { ended = code; });
        window->open(title);
        window->setProcessStep("xml-Import ...");
        wxTopLevelWindow* frame = shownTitled(title);
        ASSERT_NE(frame, nullptr);
        wxButton* cancelButton = buttonWithId(frame, CStatusWindow::idCancel);
        ASSERT_NE(cancelButton, nullptr);
        const wxRect at = cancelButton->GetScreenRect();
        input.click(at.x + at.width / 2, at.y + at.height / 2, 1, false);
        EXPECT_TRUE(handleEventsUntil([&] { return ended.has_value(); })) << "Cancel did not end the run";
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(window->stopFlag(), 1);
        EXPECT_EQ(requestedQuitCode(), 1);
        window->close();
    });
}

TEST_F(FrameGaps, TheCloseBoxEndsTheWaitOnce) {
    CStatusWindow window(nullptr);
    EXPECT_TRUE(window.closeRequested());
    EXPECT_FALSE(window.closeRequested()) << "a second close is ignored";
    EXPECT_EQ(window.stopFlag(), 1);
    // Without a display the final wait returns at once: nobody could press Continue.
    CStatusWindow console(nullptr);
    console.waitForContinue(false);
    EXPECT_EQ(console.stopFlag(), 1);
}

} // namespace
