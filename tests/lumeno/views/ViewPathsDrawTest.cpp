// What the views draw on the paths a user takes: a printed page, a field whose text gets shorter,
// a tool tip under the resting pointer and the tools of a scrolled view. The pictures are compared
// with what the dump draws of the same surface.

#include "lumeno/views/CCustomView.h"

#include "interfaces/PlugInServices.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/surface/Surface.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PlugInRunTest.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/ViewedImport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path binDir = TEST_BIN_DIR;

// A machine whose run state reads "Stop" or "Run", with a unit whose print surface differs from
// its icon.
void copyDrawingProject(const std::filesystem::path& folder) {
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "view-draw";
    for (const char* name : {"modul.xml", "config.ini", "statmach.txt", "struct.lst"}) {
        std::filesystem::copy_file(fixture / name, folder / name);
    }
}

platform::Bitmap loadPicture(const std::filesystem::path& png) {
    platform::BitmapResult loaded = platform::Bitmap::load(png);
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    return std::move(loaded.bitmap);
}

// Pixels of `a` whose colour differs from `b`'s at the same place; every pixel of a size that
// differs counts.
int differingPixels(const platform::Bitmap& a, const platform::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return a.width() * a.height() + b.width() * b.height();
    }
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += platform::colorOf(a.pixel(x, y)) != platform::colorOf(b.pixel(x, y));
        }
    }
    return differing;
}

// The view driver on an X server of its own, so that no window of another test lies over its view.
ProgramOutcome viewOnOwnScreen(const std::filesystem::path& project, const std::string& steps,
                               const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments{"-a",      "-s", "-screen 0 1280x1024x24", (binDir / "lumeno-view").string(),
                                       "--project", project.string(), "--do", steps};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return runProgram("/usr/bin/xvfb-run", arguments);
}

// The print surface holds the unit's icon alone: the page shows the unit's print surface, as the
// dump draws that surface, not the icon's picture.
TEST(ViewPaths, APrintedModuleIconPrintsItsModulesPrintSurface) {
    const TempFolder project;
    copyDrawingProject(project.path());
    const std::filesystem::path dumped = project.path() / "unit.png";
    const ProgramOutcome dump =
        runProgram((binDir / "lumeno-dump").string(), {"--project", project.path().string(), "--render",
                                                       "Root.Unit/PRINT:0", "--png", dumped.string(), "--size", "200x100"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const platform::Bitmap expected = loadPicture(dumped);

    const TestProjectFolder folder(project.path());
    PlugInRun run;
    importForViewing(run);
    ASSERT_NE(runModel().root, nullptr);
    ASSERT_EQ(piIsSurfacePrintSelected(), 1);
    platform::BitmapResult page = platform::Bitmap::create(200, 100);
    ASSERT_TRUE(page.ok());
    {
        platform::Dc dc(page.bitmap);
        dc.fillRect({0, 0, 200, 100}, platform::Brush::solid(platform::rgb(255, 255, 255)));
        // A page mapped as a view shows a surface: a pixel a unit, y upwards.
        dc.setMapMode(platform::MapMode::Isotropic);
        dc.setWindowExt(100, 100);
        dc.setViewportExt(100, -100);
        piPrint(dc, "Printer");
    }
    EXPECT_EQ(differingPixels(page.bitmap, expected), 0);
}

// F3 resets the state to "Stop" (before it the state shows no value, as nothing was sent), F2 sets
// it to "Run": the window then shows what a fresh picture with "Run" shows, without the rest of
// "Stop" beside it.
TEST(ViewPaths, AShorterTextLeavesNothingOfTheLongerOne) {
    const TempFolder project;
    copyDrawingProject(project.path());
    const std::filesystem::path before = project.path() / "before.png";
    const std::filesystem::path after = project.path() / "after.png";
    const ProgramOutcome viewed =
        viewOnOwnScreen(project.path(), "wait 300; click 250,-130; key F3; wait 300; viewshot " + before.string() +
                                            "; key F2; wait 300; viewshot " + after.string());
    ASSERT_EQ(viewed.exitCode, 0) << viewed.err;
    const platform::Bitmap stopShown = loadPicture(before);
    const platform::Bitmap runShown = loadPicture(after);
    ASSERT_GT(runShown.width(), 0);

    const auto render = [&](const std::string& value, const std::filesystem::path& png) {
        const ProgramOutcome dump = runProgram(
            (binDir / "lumeno-dump").string(),
            {"--project", project.path().string(), "--render", "0", "--set", "state=" + value, "--png", png.string(),
             "--size", std::to_string(runShown.width()) + "x" + std::to_string(runShown.height())});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        return loadPicture(png);
    };
    const platform::Bitmap stopRendered = render("Stop", project.path() / "stop.png");
    const platform::Bitmap runRendered = render("Run", project.path() / "run.png");
    ASSERT_GT(differingPixels(stopRendered, runRendered), 0) << "the two texts look alike";
    EXPECT_EQ(differingPixels(stopShown, stopRendered), 0);
    EXPECT_EQ(differingPixels(runShown, runRendered), 0);
}

// The sample's surface 113 holds a trend chart and, right of it, a spider chart whose names stand
// past its web: its window opens large enough for the whole spider chart, web and names, and
// nothing drawn reaches the window's right or bottom edge.
TEST(ViewPaths, TheSpiderChartsWindowShowsTheWholeChart) {
    const TempFolder project;
    copySampleProject(project.path());
    const std::filesystem::path shot = project.path() / "spider.png";
    const ProgramOutcome viewed = viewOnOwnScreen(project.path(), "viewshot " + shot.string(), {"--open", "Root:113"});
    ASSERT_EQ(viewed.exitCode, 0) << viewed.err;
    const platform::Bitmap shown = loadPicture(shot);
    ASSERT_GT(shown.width(), 1);
    const platform::Color background = platform::rgb(255, 255, 255);
    // The trend chart's grid is grey too, but ends left of x 400, where the spider's web begins.
    int web = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 400; x < shown.width(); ++x) {
            web += platform::colorOf(shown.pixel(x, y)) == platform::rgb(0x7F, 0x7F, 0x7F);
        }
    }
    EXPECT_GT(web, 1000);
    for (int y = 0; y < shown.height(); ++y) {
        EXPECT_EQ(platform::colorOf(shown.pixel(shown.width() - 1, y)), background) << "right edge at " << y;
    }
    for (int x = 0; x < shown.width(); ++x) {
        EXPECT_EQ(platform::colorOf(shown.pixel(x, shown.height() - 1)), background) << "bottom edge at " << x;
    }
}

// The pointer resting on the sample's counter field brings up its tip near the pointer; nothing
// else on the screen changes.
TEST(ViewPaths, AToolTipShowsWhileThePointerRestsOnAField) {
    const TempFolder project;
    copySampleProject(project.path());
    const std::filesystem::path away = project.path() / "away.png";
    const std::filesystem::path resting = project.path() / "resting.png";
    const ProgramOutcome viewed =
        viewOnOwnScreen(project.path(), "wait 300; hover 300,-200; wait 1500; shot " + away.string() +
                                            "; hover 104,-24; hover 105,-25; wait 1500; shot " + resting.string());
    ASSERT_EQ(viewed.exitCode, 0) << viewed.err;
    const platform::Bitmap without = loadPicture(away);
    const platform::Bitmap with = loadPicture(resting);
    ASSERT_EQ(without.width(), with.width());
    ASSERT_EQ(without.height(), with.height());
    // The tip's window: at least a line of text in a box.
    EXPECT_GT(differingPixels(without, with), 30 * 10);
}

// A scrolled view's tools move with the picture: the counter field's tip stands where the field
// is shown, 20 pixels further left after a scroll of 20.
TEST(ViewPaths, TheToolsOfAScrolledViewFollowItsFields) {
    const TempFolder project;
    copySampleProject(project.path());
    const TestProjectFolder folder(project.path());
    PlugInRun run;
    importForViewing(run);
    Modul& root = *runModel().root;
    CCustomView view;
    view.SetModul(&root, "0", Surface::SURFACE_VIS);
    root.views["0"] = &view;
    root.setWindowWidth(400, "0");
    root.setWindowHeight(-300, "0");
    EXPECT_EQ(view.getFensterbreite("0", false), 400);
    VisObj* first = root.findFirstVisObj(Surface::SURFACE_VIS, "0");
    ASSERT_NE(first, nullptr);
    first->addTooltip(view.viewState(), 0, 0);
    ASSERT_FALSE(view.viewState().toolTips.tools().empty());
    const ViewToolTips::Tool unscrolled = view.viewState().toolTips.tools().front();
    ASSERT_FALSE(unscrolled.rect.isEmpty());
    EXPECT_EQ(view.toolTipAt({unscrolled.rect.left, unscrolled.rect.top}), unscrolled.text);

    view.SizeUpdate(300, 300);
    view.scrollHorizontal(20);
    ASSERT_EQ(root.viewGeometry.horOffset, 20);
    const ViewToolTips::Tool& scrolled = view.viewState().toolTips.tools().front();
    EXPECT_EQ(scrolled.rect, (platform::Rect{unscrolled.rect.left - 20, unscrolled.rect.top, unscrolled.rect.right - 20,
                                             unscrolled.rect.bottom}));
    EXPECT_EQ(view.toolTipAt({unscrolled.rect.right - 20, unscrolled.rect.top}), u"");
    root.views.erase("0");
}

} // namespace
