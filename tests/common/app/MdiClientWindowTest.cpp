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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Lets the toolkit and the X server work until `holds` does, for 30 s at most by the clock (a busy
// machine takes its time); whether it held.
bool eventually(const std::function<bool()>& holds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        wxYield();
        if (holds()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

uint32_t colourOnScreen(int x, int y) {
    const platform::BitmapResult shot = platform::grabScreen();
    return shot.ok() ? shot.bitmap.pixel(x, y) & 0xFFFFFFU : 0;
}

// A frame of 600 x 400 at the screen's corner with a client area, shown; the frame goes to `frame`.
platform::MdiClient* shownClient(wxFrame*& frame) {
    frame = new wxFrame(nullptr, wxID_ANY, "MdiClient", wxPoint(0, 0), wxSize(600, 400));
    auto* client = new platform::MdiClient(frame);
    frame->Show();
    return client;
}

// What went wrong, one line each; empty when the stacking is right.
std::string stackingFaults() {
    std::ostringstream faults;
    const auto expect = [&](bool holds, const std::string& what) {
        if (!holds) {
            faults << what << "\n";
        }
    };
    const WxSession wx;
    if (!wx.ok()) {
        return "the toolkit does not start\n";
    }
    platform::ScreenInput input;
    if (!input.ok()) {
        return input.error() + "\n";
    }
    wxFrame* frame = nullptr;
    platform::MdiClient* client = shownClient(frame);
    platform::MdiChild* first = client->addChild(u"first", {10, 10, 200, 150});
    first->content()->SetBackgroundColour(wxColour(200, 0, 0));
    platform::MdiChild* second = client->addChild(u"second", {110, 60, 200, 150});
    second->content()->SetBackgroundColour(wxColour(0, 0, 200));
    // A point of the overlap, on the screen.
    const wxPoint overlap = client->ClientToScreen(wxPoint(160, 130));
    const auto overlapShows = [&](uint32_t colour) {
        return eventually([&] { return colourOnScreen(overlap.x, overlap.y) == colour; });
    };
    expect(overlapShows(0x0000C8U), "the newer child is not on top");

    client->activate(first);
    expect(overlapShows(0xC80000U), "the activated child is not on top");

    // A click into the content of the child underneath brings it up, as a user expects: at a
    // point of the second child's content beside the first child.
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
    eventually([&] { return releases > 0; });
    // The view under the mouse gets the whole click, though its window comes up in between.
    expect(presses == 1 && releases == 1,
           "the click reached the view as " + std::to_string(presses) + " presses and " + std::to_string(releases) +
               " releases");
    expect(client->activeChild() == second, "the clicked child is not the active one");
    expect(overlapShows(0x0000C8U), "the clicked child is not on top");

    // Maximised, a child covers the client area: nothing of the others, not their edges either,
    // shows on it.
    client->activate(first);
    first->toggleMaximised();
    int through = -1;
    const auto nothingShowsThrough = [&] {
        const wxRect firstContent = first->content()->GetScreenRect();
        const wxRect secondPlace = second->GetScreenRect();
        const platform::BitmapResult shot = platform::grabScreen();
        if (!shot.ok()) {
            return false;
        }
        through = 0;
        for (int y = firstContent.y; y <= firstContent.GetBottom(); ++y) {
            for (int x = firstContent.x; x <= firstContent.GetRight(); ++x) {
                through += secondPlace.Contains(x, y) && (shot.bitmap.pixel(x, y) & 0xFFFFFFU) != 0xC80000U;
            }
        }
        return through == 0;
    };
    expect(eventually(nothingShowsThrough),
           std::to_string(through) + " pixels of the child underneath show through the maximised one");
    frame->Destroy();
    wxYield();
    return faults.str();
}

// One child in a shown client, once its caption stands on the screen.
platform::MdiChild* shownChild(wxFrame*& frame, std::string& faults) {
    platform::MdiChild* child = shownClient(frame)->addChild(u"child", {10, 10, 200, 150});
    wxWindow* caption = child->GetChildren().GetFirst()->GetData();
    if (!eventually([&] { return caption->IsShownOnScreen() && caption->GetScreenRect().width > 100; })) {
        faults += "the caption does not show\n";
    }
    return child;
}

// A drag by the caption counts from where the button went down, not from where the pointer stands
// when a busy machine hands the press over: here the pointer is already 80 right and 60 down.
std::string dragFaults() {
    const WxSession wx;
    if (!wx.ok()) {
        return "the toolkit does not start\n";
    }
    platform::ScreenInput input;
    if (!input.ok()) {
        return input.error() + "\n";
    }
    wxFrame* frame = nullptr;
    std::string faults;
    platform::MdiChild* child = shownChild(frame, faults);
    wxWindow* caption = child->GetChildren().GetFirst()->GetData();
    const wxPoint pressed = caption->GetScreenRect().GetTopLeft() + wxPoint(60, 10);
    input.moveTo(pressed.x + 80, pressed.y + 60);
    eventually([&] { return wxGetMousePosition() == pressed + wxPoint(80, 60); });

    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(caption);
    down.SetPosition(caption->ScreenToClient(pressed));
    down.SetLeftDown(true);
    caption->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetEventObject(child);
    motion.SetPosition(child->ScreenToClient(pressed + wxPoint(80, 60)));
    motion.SetLeftDown(true);
    child->GetEventHandler()->ProcessEvent(motion);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(child);
    up.SetPosition(motion.GetPosition());
    child->GetEventHandler()->ProcessEvent(up);

    const platform::Rect now = child->placement();
    if (now.left != 90 || now.top != 70) {
        faults +=
            "the child stands at " + std::to_string(now.left) + "," + std::to_string(now.top) + ", not at 90,70\n";
    }
    frame->Destroy();
    wxYield();
    return faults;
}

// Two presses on the caption are a double click by when they were made, as the display stamps
// them, not by when a busy machine hands them over: both pairs here are handled at once.
std::string doubleClickFaults() {
    const WxSession wx;
    if (!wx.ok()) {
        return "the toolkit does not start\n";
    }
    wxFrame* frame = nullptr;
    std::string faults;
    platform::MdiChild* child = shownChild(frame, faults);
    wxWindow* caption = child->GetChildren().GetFirst()->GetData();
    const auto pressAndRelease = [&](long stamp) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(caption);
        down.SetPosition(wxPoint(60, 10));
        down.SetLeftDown(true);
        down.SetTimestamp(stamp);
        caption->GetEventHandler()->ProcessEvent(down);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetEventObject(caption);
        up.SetPosition(wxPoint(60, 10));
        up.SetTimestamp(stamp + 10);
        caption->GetEventHandler()->ProcessEvent(up);
    };
    // Made a second apart: two single presses, the child keeps its place.
    pressAndRelease(100000);
    pressAndRelease(101000);
    if (child->maximised()) {
        faults += "two presses a second apart maximised the child\n";
    }
    // Made 120 ms apart: a double click, which maximises it.
    pressAndRelease(102000);
    pressAndRelease(102120);
    if (!child->maximised()) {
        faults += "two presses 120 ms apart did not maximise the child\n";
    }
    frame->Destroy();
    wxYield();
    return faults;
}

// The toolkit stays tied to the first X server it opens, so the windows live in a process of their
// own on a server of the test's own, away from other tests' windows and the rest of this process.
void expectNoFaults(const std::function<std::string()>& faultsOf) {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) {
        GTEST_SKIP() << "no X server";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string faults;
            {
                const OwnDisplay display;
                faults = display.ready() ? faultsOf() : "no X server of the test's own\n";
            }
            std::fputs(faults.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(faults.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

TEST(MdiClient, TheActivatedOrClickedChildShowsOnTopWhereChildrenOverlap) {
    expectNoFaults(stackingFaults);
}

TEST(MdiClient, ACaptionDragFollowsThePointerFromWhereTheButtonWentDown) {
    expectNoFaults(dragFaults);
}

TEST(MdiClient, TwoCaptionPressesAreADoubleClickByWhenTheyWereMade) {
    expectNoFaults(doubleClickFaults);
}
