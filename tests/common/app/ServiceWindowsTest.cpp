// The service windows on the display that xvfb-run provides: the print preview draws its page,
// zooms by a click, opens once and goes where the library places it; the task view and the linear
// protocol open as windows of their own, and the protocol's comment keeps its length.

#include "common/app/CLinearprot.h"
#include "common/app/CPrinterPreview.h"
#include "common/app/LinProtComments.h"
#include "common/app/ServiceDialogParts.h"

#include "platform/Dc.h"
#include "support/PlugInRunTest.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace {

class ServiceWindows : public RunTest {
protected:
    // The shown top-level windows titled `title`.
    static std::vector<wxTopLevelWindow*> shownTitled(const wxString& title) {
        std::vector<wxTopLevelWindow*> found;
        for (wxWindow* window : wxTopLevelWindows) {
            auto* top = dynamic_cast<wxTopLevelWindow*>(window);
            if (top && top->IsShown() && top->GetTitle() == title) {
                found.push_back(top);
            }
        }
        return found;
    }
    static bool inked(const platform::Bitmap& picture) {
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    return true;
                }
            }
        }
        return false;
    }

    WxSession session;
};

TEST_F(ServiceWindows, ThePreviewDrawsItsPageAndALeftClickZoomsOut) {
    if (!session.ok()) {
        GTEST_SKIP() << "no display";
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "page");
    int painted = 0;
    auto* preview = new CPrinterPreview(frame, [&](platform::Dc& dc) {
        ++painted;
        dc.fillRect({0, 0, 400, 400}, platform::Brush::solid(platform::rgb(0, 0, 0)));
    });
    EXPECT_GT(painted, 0);
    ASSERT_FALSE(preview->backBuffer().isEmpty());
    EXPECT_TRUE(inked(preview->backBuffer()));

    const int before = painted;
    const int zoom = preview->zoom().zoomX;
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(preview);
    preview->ProcessWindowEvent(click);
    EXPECT_LT(preview->zoom().zoomX, zoom);
    EXPECT_GT(painted, before);
    frame->Destroy();
}

TEST_F(ServiceWindows, ThePrintPreviewOpensOnceAndGoesWhereTheLibraryPlacesIt) {
    if (!session.ok()) {
        GTEST_SKIP() << "no display";
    }
    const std::unique_ptr<PrintPreviewSeam> part = makePrintPreviewPart();
    part->place({50, 60, 850, 660});
    EXPECT_TRUE(shownTitled("PrinterPreview").empty()) << "placing opens nothing";
    part->open();
    part->open();
    const std::vector<wxTopLevelWindow*> shown = shownTitled("PrinterPreview");
    ASSERT_EQ(shown.size(), 1u);
    part->place({50, 60, 850, 660});
    EXPECT_EQ(shown[0]->GetSize(), wxSize(800, 600));
}

TEST_F(ServiceWindows, TheTaskViewAndTheLinearProtocolOpenAsWindowsOfTheirOwn) {
    if (!session.ok()) {
        GTEST_SKIP() << "no display";
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    {
        std::unique_ptr<OpenedWindowSeam> parts[] = {makeTaskViewPart(frame), makeLinearProtPart(frame)};
        for (std::unique_ptr<OpenedWindowSeam>& part : parts) {
            ASSERT_TRUE(part);
            EXPECT_FALSE(part->hasWindow());
            part->create();
            ASSERT_TRUE(part->hasWindow());
            const std::size_t before = wxTopLevelWindows.GetCount();
            part->show();
            part->show();
            part->refresh();
            EXPECT_EQ(wxTopLevelWindows.GetCount(), before) << "shown again, not made again";
        }
        // The linear protocol's comment field keeps its length as typed or pasted.
        wxTextCtrl* comment = nullptr;
        for (wxWindow* window : wxTopLevelWindows) {
            if (dynamic_cast<CLinearprot*>(window)) {
                for (wxWindow* child : window->GetChildren()) {
                    if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && field->IsMultiLine()) {
                        comment = field;
                    }
                }
            }
        }
        ASSERT_NE(comment, nullptr);
        comment->SetValue(wxString('x', linProtCommentLimit + 100));
        EXPECT_EQ(comment->GetValue().length(), linProtCommentLimit);
    }
    frame->Destroy();
}

} // namespace
