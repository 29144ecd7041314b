/*
 * Follows an emulated display from its creation, with or without a frame picture around it,
 * through drawing to the copy that a window shows. make_display() creates it under a number, the
 * drawing calls change its surface, and update_display() copies that surface into a window's
 * context when it has changed or the copy is forced. The thread that copies counts as the
 * window's: on a synchronous display, a drawing step from another thread waits for the next copy,
 * up to a time limit. Playback snapshots and the extra rows below the display are covered at the
 * end.
 */
#include "pagora/DisplayRun.h"

#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using platform::rgb;
using EmulatedDisplay = DisplayRun;

// A frame picture of the given size, grey with a red centre pixel.
void writeFrame(const std::filesystem::path& path, int32_t width, int32_t height) {
    platform::Bitmap frame = platform::Bitmap::create(width, height).bitmap;
    platform::Dc dc(frame);
    dc.fillRect({0, 0, width, height}, platform::Brush::solid(rgb(90, 90, 90)));
    dc.setPixel(width / 2, height / 2, rgb(255, 0, 0));
    // A fatal assertion in a helper leaves the helper alone; the calling test carries on.
    ASSERT_TRUE(frame.saveBmp(path).ok());
}

// A window's view of a display: y points up, as on the surfaces that show displays.
struct WindowView {
    // The context draws into this bitmap, so the bitmap is declared first and destroyed last.
    platform::Bitmap bitmap;
    std::unique_ptr<platform::Dc> dc;
    WindowView(int32_t width, int32_t height) : bitmap(platform::Bitmap::create(width, height).bitmap) {
        dc = std::make_unique<platform::Dc>(bitmap);
        dc->setMapMode(platform::MapMode::Anisotropic);
        dc->setWindowExt(1, 1);
        dc->setViewportExt(1, -1);
        paint();
    }
    void paint() {
        // The odd colour (1, 2, 3) marks pixels that no copy has reached.
        std::fill(bitmap.data(), bitmap.data() + static_cast<std::size_t>(bitmap.width()) * bitmap.height(),
                  platform::pixelOf(rgb(1, 2, 3)));
    }
    // Reads the bitmap directly, past the context's mapping, so y counts down from the top row
    // here.
    platform::Color at(int32_t x, int32_t y) const { return platform::colorOf(bitmap.pixel(x, y)); }
};

TEST_F(EmulatedDisplay, AFrameSetsTheContentOriginAndItsCentreTheBackground) {
    writeFrame(folder / "frame.bmp", 200, 100);
    // With both colours given as -1 the background comes from the frame's centre pixel. The left
    // margin is (200 - 120) / 2 = 40, and the content starts at row 40 too, not at the 30 that
    // would centre it vertically.
    make_display(nullptr, 3, 120, 40, 1, 1, 1, "frame.bmp", -1, -1, 0, 8, false);
    const EmuDisplay& framed = display(3);
    EXPECT_EQ(framed.contentOrigin(), (platform::Point{40, 40}));
    EXPECT_EQ(framed.frameWidth(), 200);
    EXPECT_EQ(framed.background(), rgb(255, 0, 0));
    EXPECT_EQ(framed.foreground(), rgb(0, 0, 0));
    EXPECT_EQ(framed.pixel(0, 0), rgb(255, 0, 0));
    // surface() includes the frame, while pixel() counts from the content's origin.
    EXPECT_EQ(platform::colorOf(framed.surface().pixel(5, 5)), rgb(90, 90, 90));

    make_display(nullptr, 4, 120, 40, 1, 0, 1, "", -1, -1, 0, 8, false);
    EXPECT_EQ(display(4).contentOrigin(), (platform::Point{0, 0}));
    EXPECT_EQ(display(4).background(), rgb(200, 255, 0));
}

TEST_F(EmulatedDisplay, AMissingOrUndecodableFrameIsLoggedAndTheDisplayHasNone) {
    write("broken.bmp", "BM this is no picture");
    int16_t number = 1;
    for (const char* name : {"nowhere.bmp", "broken.bmp"}) {
        make_display(nullptr, number, 64, 32, 1, 1, 0, name, -1, -1, 0, 8, false);
        EXPECT_EQ(display(number).frameWidth(), 64) << name;
        EXPECT_EQ(display(number).contentOrigin(), (platform::Point{0, 0})) << name;
        EXPECT_EQ(display(number).background(), rgb(200, 255, 0)) << name;
        EXPECT_NE(logText().find(std::string("nicht gefunden ( ") + name + " )"), std::string::npos) << name;
        // Each bad file needs a new number, because making an existing display again changes
        // nothing.
        ++number;
    }
}

TEST_F(EmulatedDisplay, AFrameSmallerThanItsDisplayStillHoldsEveryWrite) {
    // A 130-pixel frame round a 120-pixel display puts the content 4 pixels in: its last rows and
    // columns lie past the frame.
    writeFrame(folder / "small.bmp", 130, 20);
    make_display(nullptr, 1, 120, 40, 1, 1, 1, "small.bmp", 0xFFFFFF, 0, 0, 8, false);
    dll_dis_fill(1, 0, 0, 120, 40, 1, 253, 0);
    // With the content 4 pixels in, row 39 falls on surface row 43, far below the frame's 20 rows.
    dll_dis_set_pixel(1, 119, 39, 12);
    EXPECT_EQ(display(1).pixel(119, 39), library().palettes().colours[12]);
    EXPECT_EQ(display(1).pixel(118, 39), rgb(0, 0, 0));
}

TEST_F(EmulatedDisplay, ASecondMakeWithTheSameNumberChangesNothing) {
    makePlain(1, 64, 32);
    make_display(nullptr, 1, 10, 10, 3, 0, 0, "", 0x123456, 0, 0, 1, false);
    EXPECT_EQ(display(1).width(), 64);
    EXPECT_EQ(display(1).background(), platform::Color{0xFFFFFF});
}

TEST_F(EmulatedDisplay, WithoutDisplaysTheFirstDisplayCallsAnswerZero) {
    EXPECT_EQ(dll_pauseSimulation(), 0);
    EXPECT_EQ(dll_get_disp_orient(), 0);
    WindowView view(10, 10);
    update_display(view.dc.get(), 1, 0, 0, true);
    EXPECT_EQ(view.at(0, 0), rgb(1, 2, 3));
    dll_dis_str(1, 0, 0, u"x", 0, 253, 254, 1);
    dll_dis_clr(1);
}

TEST_F(EmulatedDisplay, ACopyShowsTheFrameZoomedAndOnlyWhenChangedOrForced) {
    make_display(nullptr, 1, 20, 10, 2, 0, 1, "", 0xFFFFFF, 0, 0, 1, false);
    dll_dis_set_pixel(1, 3, 4, 253);
    WindowView view(60, 30);
    update_display(view.dc.get(), 1, 5, 0, true);
    // At zoom 2, pixel (3, 4) covers x = 6 to 7 and y = 8 to 9, moved right by the copy's offset
    // of 5. The whole copy is 40 by 20, so x = 4, x = 45 and y = 20 keep the marker colour.
    EXPECT_EQ(view.at(5 + 6, 8), rgb(0, 0, 0));
    EXPECT_EQ(view.at(5 + 7, 9), rgb(0, 0, 0));
    EXPECT_EQ(view.at(5 + 8, 8), rgb(255, 255, 255));
    EXPECT_EQ(view.at(4, 8), rgb(1, 2, 3));
    EXPECT_EQ(view.at(5 + 40, 8), rgb(1, 2, 3));
    EXPECT_EQ(view.at(5, 20), rgb(1, 2, 3));

    // Nothing changed since: nothing is copied.
    view.paint();
    EXPECT_FALSE(pagoraDisplayChanged(1));
    update_display(view.dc.get(), 1, 5, 0, false);
    EXPECT_EQ(view.at(5 + 8, 8), rgb(1, 2, 3));
    // A single pixel does not mark the display changed either.
    dll_dis_set_pixel(1, 0, 0, 253);
    EXPECT_FALSE(pagoraDisplayChanged(1));
    update_display(view.dc.get(), 1, 5, 0, true);
    EXPECT_EQ(view.at(5, 0), rgb(0, 0, 0));
    dll_dis_clr(1);
    EXPECT_TRUE(pagoraDisplayChanged(1));
    update_display(view.dc.get(), 1, 5, 0, false);
    EXPECT_EQ(view.at(5, 0), rgb(255, 255, 255));
    EXPECT_FALSE(pagoraDisplayChanged(1));
}

TEST_F(EmulatedDisplay, ASynchronousStepWaitsForTheWindowsCopy) {
    make_display(nullptr, 1, 20, 10, 1, 0, 1, "", 0xFFFFFF, 0, 0, 1, true);
    // Before any window copied, and on the window's own thread, nothing waits.
    dll_dis_clr(1);
    WindowView view(20, 10);
    update_display(view.dc.get(), 1, 0, 0, true);
    dll_dis_clr(1);
    // Copies the clear above, so that the changed flag polled further down can only come from the
    // other thread's fill.
    update_display(view.dc.get(), 1, 0, 0, false);
    ASSERT_FALSE(pagoraDisplayChanged(1));

    std::atomic<bool> drawn{false};
    std::thread program([&] {
        dll_dis_fill(1, 0, 0, 5, 5, 1, 253, 0);
        drawn = true;
    });
    // The step is drawn but not returned until the window copies it. The watchdog only ends a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pagoraDisplayChanged(1) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    WindowView other(20, 10);
    EXPECT_EQ(other.at(0, 0), rgb(1, 2, 3));
    // Read before the copy, because the copy is what lets the drawing thread return.
    const bool returnedBeforeCopy = drawn.load();
    update_display(other.dc.get(), 1, 0, 0, false);
    program.join();
    EXPECT_FALSE(returnedBeforeCopy);
    EXPECT_EQ(other.at(0, 0), rgb(0, 0, 0));
}

TEST_F(EmulatedDisplay, ASynchronousStepGoesOnWhenTheWindowStopsCopying) {
    make_display(nullptr, 1, 20, 10, 1, 0, 1, "", 0xFFFFFF, 0, 0, 1, true);
    WindowView view(20, 10);
    std::promise<void> drawingDone;
    std::promise<void> copied;
    // The window copies once and then stays busy elsewhere.
    std::thread window([&] {
        update_display(view.dc.get(), 1, 0, 0, true);
        copied.set_value();
        drawingDone.get_future().wait();
    });
    copied.get_future().wait();
    auto drawing = std::async(std::launch::async, [] {
        dll_dis_clr(1);
        dll_dis_clr(1);
    });
    const std::future_status status = drawing.wait_for(std::chrono::seconds(60));
    // Both threads are finished before the first fatal assertion: leaving the test with a joinable
    // std::thread would terminate the process.
    drawingDone.set_value();
    window.join();
    ASSERT_EQ(status, std::future_status::ready);
    const std::string log = logText();
    const std::string line = "did not copy a drawing step";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The first and last match coincide, so two late steps leave a single line.
    EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once";
}

TEST_F(EmulatedDisplay, PlaybackSnapshotIsTakenOnceAndRestoredAtTheEnd) {
    makePlain(1, 20, 10);
    dll_dis_set_pixel(1, 2, 2, 253);
    dll_dis_switchPlayback(true);
    EXPECT_EQ(dll_pauseSimulation(), 7);
    dll_dis_set_pixel(1, 5, 5, 253);
    // Playback is already on, so this must not take a new snapshot; otherwise pixel (5, 5) would
    // survive the restore.
    dll_dis_switchPlayback(true);
    dll_dis_set_pixel(1, 6, 6, 253);
    dll_dis_switchPlayback(false);
    EXPECT_EQ(dll_pauseSimulation(), 0);
    EXPECT_EQ(display(1).pixel(2, 2), rgb(0, 0, 0));
    EXPECT_EQ(display(1).pixel(5, 5), rgb(255, 255, 255));
    EXPECT_EQ(display(1).pixel(6, 6), rgb(255, 255, 255));
    // Off again without a snapshot changes nothing.
    dll_dis_set_pixel(1, 7, 7, 253);
    dll_dis_switchPlayback(false);
    EXPECT_EQ(display(1).pixel(7, 7), rgb(0, 0, 0));
}

TEST_F(EmulatedDisplay, OversizeIsLockableAbsoluteAndBoundedByTheSpareRows) {
    makePlain(1, 20, 10);
    // The sign of the row count is dropped, the lock makes later calls void, and 30000 is cut to
    // the spare rows.
    dll_dis_oversize(5, -30);
    EXPECT_EQ(display(1).oversizeRows(), 30);
    dll_dis_lockOversize(1);
    dll_dis_oversize(5, 40);
    EXPECT_EQ(display(1).oversizeRows(), 30);
    dll_dis_lockOversize(0);
    dll_dis_oversize(5, 30000);
    EXPECT_EQ(display(1).oversizeRows(), EmuDisplay::spareRows);
    // Every row of the band takes writes, and nothing beyond it is written.
    dll_dis_set_pixel(1, 0, 10 + EmuDisplay::spareRows - 1, 253);
    dll_dis_set_pixel(1, 0, 10 + EmuDisplay::spareRows, 253);
    // The text starts four rows before the end of the band, so the lower half of its 8-pixel cells
    // falls outside. The clear that follows covers the band as well.
    dll_dis_str(1, 0, static_cast<int16_t>(-(10 + EmuDisplay::spareRows - 4)), u"WWWW", 0, 253, 254, 1);
    dll_dis_clr(1);
    EXPECT_EQ(display(1).pixel(0, 10 + EmuDisplay::spareRows - 1), rgb(255, 255, 255));
}

TEST_F(EmulatedDisplay, DocumentationOversizeMovesTextsAndFillsAboveTheLimitDown) {
    makePlain(1, 40, 20);
    dll_dis_oversize(-5, 10);
    dll_doku_oversize(1);
    dll_dis_fill(1, 0, 8, 2, 2, 1, 253, 0); // top row 8, at or below the limit's row 5: 10 rows down
    dll_dis_fill(1, 4, 2, 2, 2, 1, 253, 0); // top row 2: stays
    EXPECT_EQ(display(1).pixel(0, 8), rgb(255, 255, 255));
    EXPECT_EQ(display(1).pixel(0, 18), rgb(0, 0, 0));
    EXPECT_EQ(display(1).pixel(4, 2), rgb(0, 0, 0));
    // Texts: row 8 given as -8 moves as well.
    dll_dis_str(1, 20, -8, u"%88", 0, 253, 253, 1);
    // Foreground and background are both 253, which makes the cells solid black, so one pixel
    // shows the text's position whatever its glyphs look like. Row 8 plus 10 gives 18.
    EXPECT_EQ(display(1).pixel(20, 18), rgb(0, 0, 0));
    EXPECT_EQ(display(1).pixel(20, 8), rgb(255, 255, 255));
}

} // namespace
