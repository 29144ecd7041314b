// The service windows on the display that xvfb-run provides: the print preview draws its page,
// zooms by a click, opens once and goes where the library places it; the task view and the linear
// protocol open as windows of their own, and the protocol's comment keeps its length; the program
// makes the record panel and the data-storage dialog.

#include "ProgramState.h"

#include "common/app/dialogs/CPrinterPreview.h"
#include "common/app/service/CLinearprot.h"
#include "common/app/service/CRealwert.h"
#include "common/app/service/LinProtComments.h"
#include "common/app/start/FrameParts.h"
#include "common/app/start/ServiceDialogParts.h"

#include "interfaces/PlugInServices.h"
#include "platform/Dc.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/WxPrinting.h"
#include "platform/ui/WxText.h"
#include "support/OwnDisplay.h"
#include "support/PlugInRunTest.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <wx/cmndata.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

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

// The library places the preview's window while it draws the page into it: the page keeps the
// picture it draws into until it is done.
TEST_F(ServiceWindows, ThePreviewPlacedWhileItDrawsKeepsItsPicture) {
    if (!session.ok()) {
        GTEST_SKIP() << "no display";
    }
    // The window as the program makes it: the page its only child, placed by the library while
    // the first page is drawn.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "page", wxPoint(0, 0), wxSize(500, 400));
    int nested = 0;
    int depth = 0;
    bool placed = false;
    auto* preview = new CPrinterPreview(frame, [&](platform::Dc& dc) {
        ++depth;
        nested = std::max(nested, depth);
        // As the library does for each module it shows first.
        if (!placed) {
            placed = true;
            frame->SetSize(50, 50, 750, 550);
            frame->Layout();
        }
        dc.fillRect({0, 0, 4000, 4000}, platform::Brush::solid(platform::rgb(0, 0, 0)));
        --depth;
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(preview, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    EXPECT_TRUE(placed);
    EXPECT_EQ(nested, 1) << "a page drawn inside another";
    // The page of the window's new size follows the one that placed it.
    EXPECT_EQ(preview->backBuffer().width(), preview->GetClientSize().GetWidth());
    EXPECT_EQ(preview->backBuffer().height(), preview->GetClientSize().GetHeight());
    EXPECT_TRUE(inked(preview->backBuffer()));
    frame->Destroy();
}

TEST_F(ServiceWindows, ThePrintPreviewOpensOnceAndGoesWhereTheLibraryPlacesIt) {
    if (!session.ok()) {
        GTEST_SKIP() << "no display";
    }
    const std::unique_ptr<PrintPreviewSeam> part = makePrintPreviewPart();
    part->place({50, 60, 850, 660});
    EXPECT_TRUE(shownTitled("Seitenansicht").empty()) << "placing opens nothing";
    // Titled by the menu's text, top-most, at the desktop's corner until the library places it.
    part->open(u"Seitenansicht", {});
    part->open(u"Seitenansicht", {});
    EXPECT_TRUE(shownTitled("PrinterPreview").empty());
    const std::vector<wxTopLevelWindow*> shown = shownTitled("Seitenansicht");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0]->HasFlag(wxSTAY_ON_TOP));
    EXPECT_EQ(shown[0]->GetSize(), wxSize(500, 400));
    part->place({50, 60, 850, 660});
    EXPECT_EQ(shown[0]->GetSize(), wxSize(800, 600));
}

// The sheet a print set-up prints on: its paper, turned as it prints; with no paper chosen the
// toolkit's default paper, which the locale names (A4 or Letter).
TEST_F(ServiceWindows, ThePrintSetUpsSheetIsItsPaperTurnedAsItPrints) {
    if (!session.ok()) {
        GTEST_SKIP() << "no display";
    }
    struct Case {
        wxPaperSize paper;
        wxSize paperMm;
        wxPrintOrientation orientation;
        platform::Size sheet;
    };
    const Case cases[] = {
        {wxPAPER_A4, wxDefaultSize, wxLANDSCAPE, {2970, 2100}},
        {wxPAPER_LETTER, wxDefaultSize, wxPORTRAIT, {2159, 2794}},
        {wxPAPER_A3, wxDefaultSize, wxLANDSCAPE, {4200, 2970}},
        {wxPAPER_NONE, wxSize(100, 200), wxLANDSCAPE, {2000, 1000}},
    };
    for (const Case& c : cases) {
        wxPrintData data;
        data.SetPaperId(c.paper);
        data.SetPaperSize(c.paperMm);
        data.SetOrientation(c.orientation);
        EXPECT_EQ(platform::paperOf(data), c.sheet) << int(c.paper) << " " << int(c.orientation);
    }
    const platform::Size byDefault = platform::paperOf(wxPrintData());
    EXPECT_TRUE(byDefault == (platform::Size{2100, 2970}) || byDefault == (platform::Size{2159, 2794}))
        << byDefault.cx << " x " << byDefault.cy;
    wxPrintData turned;
    turned.SetOrientation(wxLANDSCAPE);
    EXPECT_EQ(platform::paperOf(turned), (platform::Size{byDefault.cy, byDefault.cx}));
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

TEST_F(ServiceWindows, TheProgramMakesTheRecordPanelAndTheDataStorageDialog) {
    if (!session.ok()) {
        GTEST_SKIP() << "no display";
    }
    ProgramState program;
    struct EmptyFrame : FrameHoldings {
        SetupSeam* systemSetup() override { return nullptr; }
        RecordPanelSeam* recordPanel() override { return nullptr; }
    } holdings;
    ProgramFrameParts parts(program.settings, program.state);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    std::unique_ptr<RecordPanelSeam> panel = parts.makeRecordPanel(frame, holdings);
    std::unique_ptr<DataExportSeam> storage = parts.makeDataExport(frame, holdings);
    EXPECT_TRUE(panel);
    EXPECT_TRUE(storage);
    // Their windows go with the frame, as the main frame's do.
    (void)panel.release();
    (void)storage.release();
    frame->Destroy();
}

// "Messwert \u00fcbernehmen" asks for the reference value in the real-value dialog: its title from the
// dialog texts, the unit beside the field.
class FrameGaps : public RunTest {};

TEST_F(FrameGaps, TheLinearProtocolTakesTheReferenceValueInTheRealValueDialog) {
    runOnOwnDisplay([] {
        WxSession session;
        platform::ScreenInput input;
        ASSERT_TRUE(session.ok() && input.ok()) << "the test's own display cannot be used: " << input.error();
        const std::u16string title = piGetDlgText("REALWERT_WT");
        ASSERT_FALSE(title.empty()) << "the dialog texts have no title for it";
        auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
        std::unique_ptr<OpenedWindowSeam> part = makeLinearProtPart(frame);
        part->create();
        part->show();
        CLinearprot* protocol = nullptr;
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* found = dynamic_cast<CLinearprot*>(window)) {
                protocol = found;
            }
        }
        ASSERT_NE(protocol, nullptr);
        wxWindow* take = protocol->FindWindow(3);
        ASSERT_NE(take, nullptr);
        // Offered once a new protocol is begun.
        take->Enable();
        for (int round = 0; round < 300 && !take->IsShownOnScreen(); ++round) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }

        // The dialog is modal: it is looked at from inside its own loop, then cancelled.
        std::optional<wxString> shownTitle;
        wxRect field;
        wxRect unit;
        wxTimer look(frame);
        frame->Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* entry = dynamic_cast<CRealwert*>(window);
                if (entry && entry->IsShown() && !shownTitle) {
                    shownTitle = entry->GetTitle();
                    field = entry->FindWindow(CRealwert::valueId)->GetRect();
                    unit = entry->FindWindow(CRealwert::unitId)->GetRect();
                    entry->EndModal(wxID_CANCEL);
                }
            }
        });
        look.Start(20);
        const wxRect button = take->GetScreenRect();
        input.click(button.x + button.width / 2, button.y + button.height / 2, 1, false);
        for (int round = 0; round < 500 && !shownTitle; ++round) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        look.Stop();
        ASSERT_TRUE(shownTitle) << "no real-value dialog came";
        EXPECT_EQ(*shownTitle, platform::toWxString(title));
        EXPECT_GE(unit.x, field.x + field.width) << "the unit stands beside the field";
        EXPECT_LT(std::abs((unit.y + unit.height / 2) - (field.y + field.height / 2)), field.height);
        part.reset();
        frame->Destroy();
    });
}

} // namespace
