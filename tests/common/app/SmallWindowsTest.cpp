// The task view's table, the print preview's zoom, scrolling and page mapping, and the linear
// protocol's comments file, list and printed page, drawn by the system's device context.

#include "common/app/dialogs/CPrinterPreview.h"
#include "common/app/service/CLinearprot.h"
#include "common/app/service/LinProtComments.h"
#include "common/app/service/Taskview.h"

#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

TEST(SmallWindowsTaskview, TheListStopsAtTheFirstEmptyOrQuestionMarkName) {
    struct Case {
        std::vector<std::string> names;
        int asked;
        int shown;
    };
    const Case cases[] = {
        {{"Main", "Comm", "Idle", "?unused", "Later"}, 4, 3},
        {{"Main", ""}, 2, 1},
        {{"?"}, 1, 0},
        {std::vector<std::string>(25, "T"), 20, 20},
    };
    for (const Case& c : cases) {
        TaskTable table;
        int asked = 0;
        table.refresh([&](int16_t task, int16_t& act, int16_t& max, int16_t& min, int16_t& run, std::string& name) {
            ++asked;
            act = static_cast<int16_t>(task);
            max = 100;
            min = -5;
            run = 7;
            name = c.names[static_cast<std::size_t>(task)];
        });
        EXPECT_EQ(asked, c.asked) << c.names[0];
        EXPECT_EQ(table.shownRows(), c.shown) << c.names[0];
    }
    EXPECT_EQ(TaskTable::rowText(12, 345, -6, 32000), ":     12    345     -6  32000");
    TaskTable table;
    table.refresh(
        [](int16_t, int16_t&, int16_t&, int16_t&, int16_t&, std::string& name) { name = std::string(30, 'N'); });
    EXPECT_EQ(table.taskNames[0].size(), 19u);
}

TEST(SmallWindowsTaskview, ItPaintsOneRowPerShownTask) {
    platform::BitmapResult made = platform::Bitmap::create(400, 200);
    ASSERT_TRUE(made.ok());
    TaskTable table;
    table.taskNames[0] = "Main";
    table.taskNames[1] = "Comm";
    table.taskNames[2] = "?";
    {
        platform::Dc dc(made.bitmap);
        dc.fillRect({0, 0, 400, 200}, platform::Brush::solid(platform::rgb(255, 255, 255)));
        table.paint(dc);
    }
    // Text in the rows of tasks 0 and 1 (y 40 and 70), none in the row of task 2 (y 100).
    auto inked = [&](int top) {
        for (int y = top; y < top + 14; ++y) {
            for (int x = 30; x < 380; ++x) {
                if ((made.bitmap.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(10));
    EXPECT_TRUE(inked(40));
    EXPECT_TRUE(inked(70));
    EXPECT_FALSE(inked(100));
}

TEST(SmallWindowsPreview, ZoomStepsByThirds) {
    PreviewZoom zoom;
    std::vector<int> smaller;
    for (int i = 0; i < 8; ++i) {
        zoom.shrink();
        smaller.push_back(zoom.zoomX);
    }
    EXPECT_EQ(smaller, (std::vector<int>{67, 45, 30, 20, 14, 10, 10, 10}));
    PreviewZoom larger;
    std::vector<int> grown;
    for (int i = 0; i < 11; ++i) {
        larger.grow();
        grown.push_back(larger.zoomY);
    }
    EXPECT_EQ(grown, (std::vector<int>{133, 177, 236, 314, 418, 557, 742, 989, 1318, 1318, 1318}));
}

TEST(SmallWindowsPreview, ScrollRules) {
    struct Case {
        PreviewScroll kind;
        bool horizontal;
        int position;
        std::string message;
    };
    const Case cases[] = {
        {PreviewScroll::LineBack, false, 49, ""},   {PreviewScroll::LineForward, true, 51, ""},
        {PreviewScroll::PageBack, false, 40, ""},   {PreviewScroll::PageForward, true, 60, ""},
        {PreviewScroll::Thumb, false, 77, ""},      {PreviewScroll::ToStart, false, 50, "TOP"},
        {PreviewScroll::ToStart, true, 50, "LEFT"}, {PreviewScroll::ToEnd, false, 50, "BOTTOM"},
        {PreviewScroll::ToEnd, true, 50, "RIGHT"},
    };
    for (const Case& c : cases) {
        const PreviewScrollResult result = previewScroll(c.kind, c.horizontal, 50, 77, 0, 100);
        EXPECT_EQ(result.position, c.position) << static_cast<int>(c.kind);
        EXPECT_EQ(result.message, c.message) << static_cast<int>(c.kind);
    }
}

TEST(SmallWindowsPreview, ThePageIsMappedIsotropicallyByZoomAndScroll) {
    platform::BitmapResult made = platform::Bitmap::create(200, 200);
    ASSERT_TRUE(made.ok());
    platform::Dc dc(made.bitmap);
    dc.fillRect({0, 0, 200, 200}, platform::Brush::solid(platform::rgb(255, 255, 255)));
    PreviewZoom zoom;
    setPreviewMapping(dc, zoom, 0, 0);
    EXPECT_EQ(dc.mapMode(), platform::MapMode::Isotropic);
    // 400 units of the page on 100 pixels.
    EXPECT_EQ(dc.lpToDp({400, 400}).x, 100);
    zoom.shrink();
    setPreviewMapping(dc, zoom, 2, 3);
    EXPECT_EQ(dc.windowExt().cx, 268);
    EXPECT_EQ(dc.windowOrg().x, 2 * 67);
    EXPECT_EQ(dc.windowOrg().y, -3 * 67);
    // What the page draws lands in the back buffer where the mapping puts it.
    setPreviewMapping(dc, PreviewZoom(), 0, 0);
    dc.fillRect({40, 40, 80, 80}, platform::Brush::solid(platform::rgb(0, 0, 0)));
    EXPECT_EQ(made.bitmap.pixel(15, 15) & 0xFFFFFF, 0u);
    EXPECT_EQ(made.bitmap.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(made.bitmap.pixel(25, 25) & 0xFFFFFF, 0xFFFFFFu);
}

// The preview shows the sheet the print set-up prints on, at a quarter of a pixel a tenth of a
// millimetre, and the page on it as it prints: a wide page on a landscape sheet is drawn larger.
TEST(SmallWindowsPreview, ThePageLiesOnTheSheetOfThePrintSetUp) {
    struct Case {
        PaperSheet sheet;
        platform::Size sheetPixels;
        platform::Size pagePixels;
    };
    const Case cases[] = {
        // A4 portrait: the wide page fills the width inside the margins of 25 pixels.
        {{2100, 2970}, {525, 742}, {475, 348}},
        // A4 landscape: the page fills the height.
        {{2970, 2100}, {742, 525}, {648, 475}},
        // Letter.
        {{2159, 2794}, {540, 698}, {490, 359}},
    };
    // The extent of the pixels that `wanted` picks.
    const auto extent = [](const platform::Bitmap& picture, const std::function<bool(uint32_t)>& wanted) {
        int left = picture.width();
        int top = picture.height();
        int right = -1;
        int bottom = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (wanted(picture.pixel(x, y) & 0xFFFFFF)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
        return platform::Size{right - left, bottom - top};
    };
    for (const Case& c : cases) {
        platform::BitmapResult made = platform::Bitmap::create(800, 800);
        ASSERT_TRUE(made.ok());
        platform::Dc dc(made.bitmap);
        dc.fillRect({0, 0, 800, 800}, platform::Brush::solid(platform::rgb(160, 160, 160)));
        printpage::drawPreview(dc, PreviewZoom(), 0, 0, c.sheet, [](platform::Dc& on) {
            on.fillRect({0, 0, 750, -550}, platform::Brush::solid(platform::rgb(0, 0, 0)));
        });
        const platform::Size sheet = extent(made.bitmap, [](uint32_t colour) { return colour != 0xA0A0A0U; });
        const platform::Size page = extent(made.bitmap, [](uint32_t colour) { return colour == 0; });
        EXPECT_NEAR(sheet.cx, c.sheetPixels.cx, 1) << c.sheet.width << " x " << c.sheet.height;
        EXPECT_NEAR(sheet.cy, c.sheetPixels.cy, 1) << c.sheet.width << " x " << c.sheet.height;
        // The page's own size is measured in steps of four of its units: a few pixels either way.
        EXPECT_NEAR(page.cx, c.pagePixels.cx, 4) << c.sheet.width << " x " << c.sheet.height;
        EXPECT_NEAR(page.cy, c.pagePixels.cy, 4) << c.sheet.width << " x " << c.sheet.height;
    }
}

// The page: what the surface draws, from its corner to the far edge of its drawing, fills the area
// on the side that reaches the area's edge first, y up from the area's top left corner.
TEST(SmallWindowsPrintPage, WhatIsDrawnFillsTheAreaKeepingItsProportions) {
    struct Case {
        platform::Rect drawn; // in surface units, y up
        platform::Size measured;
        platform::Rect area;      // device pixels
        platform::Point farCorner; // where the drawing's far corner lands
    };
    const Case cases[] = {
        // Wider than the area: its width fills the area's.
        {{100, -20, 400, -200}, {400, 200}, {10, 20, 210, 320}, {210, 120}},
        // Taller: its height fills the area's.
        {{0, 0, 200, -800}, {200, 800}, {0, 0, 1000, 400}, {100, 400}},
        // A small drawing grows to the paper.
        {{8, -8, 48, -24}, {48, 24}, {0, 0, 4800, 6000}, {4800, 2400}},
    };
    for (const Case& c : cases) {
        const printpage::Painter painter = [&c](platform::Dc& dc) {
            dc.fillRect(c.drawn, platform::Brush::solid(platform::rgb(0, 0, 0)));
        };
        const platform::Size measured = printpage::measure(painter);
        EXPECT_EQ(measured, c.measured) << c.drawn.right;
        platform::BitmapResult made = platform::Bitmap::create(10, 10);
        ASSERT_TRUE(made.ok());
        platform::Dc dc(made.bitmap);
        printpage::map(dc, measured, c.area);
        EXPECT_EQ(dc.lpToDp({0, 0}), (platform::Point{c.area.left, c.area.top})) << c.drawn.right;
        EXPECT_EQ(dc.lpToDp({c.measured.cx, -c.measured.cy}), c.farCorner) << c.drawn.right;
    }
    // Nothing drawn: the print surface's default size.
    EXPECT_EQ(printpage::measure([](platform::Dc&) {}), (platform::Size{750, 550}));

    // Drawn: the drawing's box covers the area's width, its own proportions below.
    platform::BitmapResult page = platform::Bitmap::create(300, 400);
    ASSERT_TRUE(page.ok());
    platform::Dc dc(page.bitmap);
    dc.fillRect({0, 0, 300, 400}, platform::Brush::solid(platform::rgb(255, 255, 255)));
    printpage::draw(dc, {50, 50, 250, 350}, [](platform::Dc& on) {
        on.fillRect({0, 0, 100, -50}, platform::Brush::solid(platform::rgb(0, 0, 0)));
    });
    const auto black = [&](int x, int y) { return (page.bitmap.pixel(x, y) & 0xFFFFFF) == 0; };
    EXPECT_TRUE(black(50, 50));
    EXPECT_TRUE(black(249, 50));
    EXPECT_TRUE(black(249, 149));
    EXPECT_FALSE(black(49, 50));
    EXPECT_FALSE(black(150, 151));
}

TEST(SmallWindowsLinearProtocol, SavingMovesTheEntryToTheEndAndLeavesNoEmptyLine) {
    TempFolder folder;
    folder.write(linProtCommentsFileName,
                 "Anlage_Druck : warm {END}\r\nAnlage_Temp : kalt {END}\r\nAnlage_Druck2 : x {END}\r\n");
    std::string comment = "Comment";
    ASSERT_TRUE(exchangeLinProtComment(folder.path(), "Anlage_Druck", comment, false));
    EXPECT_EQ(comment, "warm");
    comment = "cold";
    ASSERT_TRUE(exchangeLinProtComment(folder.path(), "Anlage_Druck", comment, true));
    EXPECT_EQ(folder.read(linProtCommentsFileName),
              "Anlage_Temp : kalt {END}\r\nAnlage_Druck2 : x {END}\r\nAnlage_Druck : cold {END}\r\n");
    // An instance without an entry keeps the comment it has; the file is made when missing.
    std::string kept = "mine";
    ASSERT_TRUE(exchangeLinProtComment(folder.path(), "Other", kept, false));
    EXPECT_EQ(kept, "mine");
    TempFolder empty;
    ASSERT_TRUE(exchangeLinProtComment(empty.path(), "A_b", kept, true));
    EXPECT_EQ(empty.read(linProtCommentsFileName), "A_b : mine {END}\r\n");
}

TEST(SmallWindowsLinearProtocol, ACommentThatWouldCutOrForgeAnEntryIsRefused) {
    TempFolder folder;
    folder.write(linProtCommentsFileName, "A_b : ok {END}\r\n");
    for (const std::string bad : {"x {END} y", "see A_b : here", "line\r\nC_d : forged"}) {
        std::string comment = bad;
        EXPECT_FALSE(exchangeLinProtComment(folder.path(), "A_b", comment, true)) << bad;
    }
    EXPECT_EQ(folder.read(linProtCommentsFileName), "A_b : ok {END}\r\n");
    std::string multiLine = "first\r\nsecond: fine";
    EXPECT_TRUE(exchangeLinProtComment(folder.path(), "A_b", multiLine, true));
    std::string read;
    ASSERT_TRUE(exchangeLinProtComment(folder.path(), "A_b", read, false));
    EXPECT_EQ(read, multiLine);
}

TEST(SmallWindowsLinearProtocol, TwentyPointsAreShownAndAllArePrinted) {
    auto source = [](short n) {
        return n < 25 ? LinearPoint{std::to_string(n), std::to_string(n * 2), "0.1"} : LinearPoint{};
    };
    EXPECT_EQ(linearPoints(source, CLinearprot::shownPoints).size(), 20u);
    const std::vector<LinearPoint> all = linearPoints(source, static_cast<std::size_t>(-1));
    ASSERT_EQ(all.size(), 25u);
    LinearPageTexts texts;
    texts.title = u"Linearit\u00E4tsprotokoll";
    texts.comment = u"warm";
    texts.referenceText = u"Bezug";
    const std::vector<PrintText> page = linearProtocolPage(texts, all);
    EXPECT_EQ(page.front(), (PrintText{125, -125, u"Linearit\u00E4tsprotokoll : (warm)"}));
    EXPECT_EQ(page[7], (PrintText{125, -500, u"0"}));
    EXPECT_EQ(page[7 + 3 * 24 + 1], (PrintText{525, -500 - 80 * 24, u"48"}));
    EXPECT_EQ(page.back(), (PrintText{125, -500 - 80 * 26, u"Bezug"}));

    // Tenths of a millimetre at the page's resolution, y downwards.
    platform::BitmapResult made = platform::Bitmap::create(850, 1100);
    ASSERT_TRUE(made.ok());
    platform::Dc dc(made.bitmap);
    dc.fillRect({0, 0, 850, 1100}, platform::Brush::solid(platform::rgb(255, 255, 255)));
    drawLinearProtocolPage(dc, {{125, -500, u"X"}});
    EXPECT_EQ(dc.lpToDp({125, -500}).x, std::lround(125.0 * dc.pixelsPerInch() / 254));
    EXPECT_EQ(dc.lpToDp({125, -500}).y, std::lround(500.0 * dc.pixelsPerInch() / 254));
}

TEST(SmallWindowsLinearProtocol, NoPointsStillPrintTheReferenceTextBelowAnEmptyLine) {
    const std::vector<PrintText> page = linearProtocolPage(LinearPageTexts{}, {});
    EXPECT_EQ(page.size(), 8u);
    EXPECT_EQ(page.back().y, -580);
}

} // namespace
