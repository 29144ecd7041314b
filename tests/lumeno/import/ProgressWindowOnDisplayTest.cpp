// The design compilation's progress window on the display: its title, buttons and place, Enter
// ending the final wait, Cancel ending the process with code 1, and the close box.

#include "lumeno/import/CStatusWindowWnd.h"
#include "lumeno/run/FatalError.h"
#include "platform/ui/ScreenInput.h"
#include "support/OwnDisplay.h"
#include "support/OwnWindowManager.h"
#include "support/PlugInRunTest.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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

// Pixels in a part of the screen dark enough to be read on the window's light face.
int darkPixels(const wxRect& part) {
    const platform::BitmapResult shot = platform::grabScreen();
    int count = 0;
    for (int y = std::max(0, part.y); shot.ok() && y < std::min(shot.bitmap.height(), part.GetBottom() + 1); ++y) {
        for (int x = std::max(0, part.x); x < std::min(shot.bitmap.width(), part.GetRight() + 1); ++x) {
            const uint32_t pixel = shot.bitmap.pixel(x, y);
            count += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 0x70;
        }
    }
    return count;
}

class FrameGaps : public RunTest {};

// The compilation runs for seconds between two steps without handing the toolkit a turn: each
// step is on the screen, readable, when the compilation goes on with its work, also where a
// window manager puts the window on the screen a while after the program showed it.
TEST_F(FrameGaps, EachStepIsOnTheScreenReadableBeforeTheCompilationGoesOn) {
    if (!std::filesystem::exists("/usr/bin/openbox")) {
        GTEST_SKIP() << "no window manager";
    }
    runOnOwnDisplay([] {
        const OwnWindowManager manager;
        ASSERT_TRUE(manager.ready()) << "the window manager did not start";
        WxSession wx;
        ASSERT_TRUE(wx.ok()) << "the test's own display cannot be used";
        std::unique_ptr<CStatusWindow> window = makeStatusWindowOnDisplay([](int) {});
        window->open(title);
        window->setProcessStep("xml-Import ...");
        wxTopLevelWindow* frame = shownTitled(title);
        ASSERT_NE(frame, nullptr);
        const wxPoint origin = frame->ClientToScreen(wxPoint(0, 0));
        // "Process:" at (30, 30), the step beside it at (100, 30).
        EXPECT_GT(darkPixels(wxRect(origin.x + 28, origin.y + 28, 60, 20)), 10) << "the window is blank";
        EXPECT_GT(darkPixels(wxRect(origin.x + 98, origin.y + 28, 120, 20)), 10) << "the step cannot be read";
        window->close();
    });
}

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

// The title is a Windows-1252 text, as the standard output's copy of it reads it.
TEST_F(FrameGaps, TheTitleShowsItsWindows1252Characters) {
    runOnOwnDisplay([] {
        WxSession wx;
        ASSERT_TRUE(wx.ok()) << "the test's own display cannot be used";
        std::unique_ptr<CStatusWindow> window = makeStatusWindowOnDisplay([](int) {});
        window->open("Kl\xE4ranlage \x96 \x80");
        EXPECT_NE(shownTitled("Kl\u00E4ranlage \u2013 \u20AC"), nullptr);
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
