// The surface view in a real window on the display that xvfb-run provides: what it draws, and the
// view driver working the sample's windows with real X events.

#include "lumeno/views/CustomViewWindow.h"

#include "fundel/Fundel.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/surface/Surface.h"
#include "platform/ui/MdiClient.h"
#include "support/PlugInRunTest.h"
#include "support/ProgramRun.h"
#include "support/SimTrace.h"
#include "support/TempFolder.h"
#include "support/ViewedImport.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/spinbutt.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path binDir = TEST_BIN_DIR;

ProgramOutcome runTool(const std::string& tool, const std::vector<std::string>& switches) {
    return runProgram((binDir / tool).string(), switches);
}

// The sample as a visualisation reads it: with the element list of its design compilation, from
// which the elements take their places in the controller's values.
void copyViewedSample(const std::filesystem::path& folder) {
    copySampleProject(folder);
}

// The main program's side for one test: child windows in a client area, each with its view.
class TestCreator : public CCreateView {
public:
    explicit TestCreator(platform::MdiClient* client) : client_(client) {}
    CCustomView* createView(const char* title) override {
        platform::MdiChild* frame = client_->addChild(platform::windows1252ToUtf16(title), {0, 0, 500, 300});
        auto* window = new CustomViewWindow(frame);
        frame->Layout();
        return &window->view();
    }

private:
    platform::MdiClient* client_;
};

TEST(ViewWindow, TheBackBufferOfASurfaceIsTheDumpsPictureOfIt) {
    const TempFolder project;
    copyViewedSample(project.path());
    const TempFolder pictures;
    const std::filesystem::path dumped = pictures.path() / "dump.png";
    const ProgramOutcome dump = runTool("lumeno-dump", {"--project", project.path().string(), "--render", "101", "--png",
                                                  dumped.string(), "--size", "400x200"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const platform::BitmapResult expected = platform::Bitmap::load(dumped);
    ASSERT_TRUE(expected.ok()) << expected.error;

    const WxSession wx;
    if (!wx.ok()) {
        GTEST_SKIP() << "no display";
    }
    const TestProjectFolder folder(project.path());
    {
        PlugInRun run;
        importForViewing(run);
        ASSERT_NE(runModel().root, nullptr);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "ViewWindow", wxPoint(0, 0), wxSize(700, 500));
        auto* client = new platform::MdiClient(frame);
        frame->Show();
        run.views.creator = std::make_unique<TestCreator>(client);

        Modul& root = *runModel().root;
        auto* view = static_cast<CCustomView*>(openSurfaceView("Root: 101", &root, "101", Surface::SURFACE_VIS));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(openViews().views.front(), view);
        EXPECT_EQ(view->getModulPtr(), &root);
        ASSERT_NE(dynamic_cast<CustomViewWindow*>(view->window()), nullptr);
        // As the view's window of that size draws it, unscrolled.
        view->drawBuffer({400, 200});
        const platform::Bitmap& buffer = view->backBufferImage();
        ASSERT_EQ(buffer.width(), 400);
        ASSERT_EQ(buffer.height(), 200);
        int differing = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 400; ++x) {
                differing += platform::colorOf(buffer.pixel(x, y)) != platform::colorOf(expected.bitmap.pixel(x, y));
            }
        }
        EXPECT_EQ(differing, 0);
        // The view ends with its window, before the run.
        delete dynamic_cast<CustomViewWindow*>(view->window());
        EXPECT_TRUE(openViews().views.empty());
        delete frame;
    }
}

// The view driver opens the root's main surface, the sample's start surface, and shows it on the
// screen; the picture of the screen is written.
TEST(ViewWindow, TheDriverShowsTheStartSurfaceAndWritesTheScreen) {
    const TempFolder project;
    copyViewedSample(project.path());
    const std::filesystem::path shot = project.path() / "a.png";
    const ProgramOutcome viewed = runTool("lumeno-view", {"--project", project.path().string(), "--do",
                                                    "wait 500; shot " + shot.string(), "--print-values"});
    ASSERT_EQ(viewed.exitCode, 0) << viewed.err;
    // No source runs beside the driver: the counter has no value to show.
    EXPECT_EQ(viewed.out, "counter=   -\n");
    const platform::BitmapResult screen = platform::Bitmap::load(shot);
    ASSERT_TRUE(screen.ok()) << screen.error;
    EXPECT_GT(screen.bitmap.width(), 400);
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The start surface's window leaves its place in Windowstates.ascii; the next run opens it there and
// leaves the same place again.
TEST(ViewWindow, TheNextRunReopensTheStartSurfaceWhereItStood) {
    const TempFolder project;
    copyViewedSample(project.path());
    const std::filesystem::path states = project.path() / "Windowstates.ascii";
    const std::vector<std::string> shot{"--project", project.path().string(), "--do",
                                        "wait 500; shot " + (project.path() / "a.png").string()};
    const ProgramOutcome first = runTool("lumeno-view", shot);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string written = readText(states);
    const std::string header = "Modul, SurfaceNr, SurfaceTyp, ModulView: Root, 0, 0, 0\r\n";
    ASSERT_EQ(written.substr(0, header.size()), header) << written;
    EXPECT_TRUE(written.ends_with("Version 1")) << written;

    // Moved elsewhere, as a user would have left it.
    const std::size_t at = written.find('(');
    int left = -1;
    int top = -1;
    int right = 0;
    int bottom = 0;
    ASSERT_EQ(std::sscanf(written.c_str() + at, "(%d, %d, %d, %d,", &left, &top, &right, &bottom), 4) << written;
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    const std::size_t zoom = written.find(", 100.", at);
    std::string moved = written;
    moved.replace(at, zoom - at,
                  "(100, 60, " + std::to_string(right + 100) + ", " + std::to_string(bottom + 60));
    {
        std::ofstream out(states, std::ios::binary | std::ios::trunc);
        out << moved;
    }

    const ProgramOutcome second = runTool("lumeno-view", {"--project", project.path().string(), "--do", "wait 300"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(readText(states), moved);
}

// The driver's own lines of standard output, without the lines the run sends to the modelling
// tool ("[COMMON." tags: a warning of something the windows leave out may come with a click).
std::string valueLines(const std::string& out) {
    std::istringstream lines(out);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("[COMMON.")) {
            kept += line + '\n';
        }
    }
    return kept;
}

// A real click on the icon of the start surface counts up, and the field shows it. The driver gets
// a 24-bit screen of its own: on the tests' shared screen the window of another test running at the
// same time could lie over the icon and take the click.
TEST(ViewWindow, ARealClickOnTheIconCountsTheFieldUp) {
    const TempFolder project;
    copyViewedSample(project.path());
    const ProgramOutcome viewed = runProgram(
        "/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", (binDir / "lumeno-view").string(), "--project",
                              project.path().string(), "--do", "wait 500; click 30,-30; wait 300", "--print-values"});
    ASSERT_EQ(viewed.exitCode, 0) << viewed.err;
    EXPECT_EQ(valueLines(viewed.out), "counter=   1\n");
}

// A click or a key given as the first step, with no wait before it, reaches the view: the driver
// starts its steps once the windows are shown and the view opened last holds the keyboard. F8 is
// the key of the icon that counts.
TEST(ViewWindow, TheFirstStepNeedsNoWait) {
    const struct {
        const char* steps;
        const char* values;
    } cases[] = {
        {"click 30,-30", "counter=   1\n"},
        {"key F8", "counter=   1\n"},
        {"key F8; click 30,-30", "counter=   2\n"},
    };
    for (const auto& c : cases) {
        const TempFolder project;
        copyViewedSample(project.path());
        const ProgramOutcome viewed =
            runProgram("/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", (binDir / "lumeno-view").string(),
                                             "--project", project.path().string(), "--do", c.steps, "--print-values"});
        ASSERT_EQ(viewed.exitCode, 0) << c.steps << ": " << viewed.err;
        EXPECT_EQ(valueLines(viewed.out), c.values) << c.steps;
    }
}

// On a simulating run's view with an emulated display, each key reaches the display's key queue
// once, with the display's code: F1 and Up by their key-down alone, a letter by the character it
// types; the keyboard stays with the view after an arrow key. A click 30 pixels below the
// display's top is a touch in its row 30. The keys and touches
// are taken from the queues as the simulation library takes them, on the driver's own screen.
TEST(ViewWindow, KeysAndTouchesReachTheEmulatedDisplayOnceWithItsCodes) {
    const TempFolder project;
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "display-keys";
    for (const char* name : {"modul.xml", "config.ini", "struct.lst"}) {
        std::filesystem::copy_file(fixture / name, project.path() / name);
    }
    placeSimulationLibrary(project.path(), "sim");
    // The first click, beside the display, gives the view the keyboard.
    const ProgramOutcome viewed = runProgram(
        "/usr/bin/xvfb-run",
        {"-a", "-s", "-screen 0 1280x1024x24", (binDir / "lumeno-view").string(), "--project", project.path().string(),
         "--simulate", "--do", "wait 300; click 250,-130; key F1; key Up; type a; key Up; click 161,-50; wait 300",
         "--print-display-input"});
    ASSERT_EQ(viewed.exitCode, 0) << viewed.err;
    EXPECT_EQ(valueLines(viewed.out), "key=315\nkey=328\nkey=97\nkey=328\ntouch=61,30\n");
}

// A press on the start surface's counter field opens the number dialog over the surface; the number
// typed into it and confirmed with Return comes back to the field. The dialog's window covers a good
// part of the screen that the surface left as it was.
TEST(ViewWindow, ANumberTypedIntoTheFieldsDialogIsShown) {
    const TempFolder project;
    copyViewedSample(project.path());
    const std::filesystem::path before = project.path() / "before.png";
    const std::filesystem::path open = project.path() / "d.png";
    const ProgramOutcome viewed = runProgram(
        "/usr/bin/xvfb-run",
        {"-a", "-s", "-screen 0 1280x1024x24", (binDir / "lumeno-view").string(), "--project", project.path().string(),
         "--do",
         "wait 300; shot " + before.string() + "; click 110,-30; wait 500; shot " + open.string() +
             "; type 42; key Return; wait 300",
         "--print-values"});
    ASSERT_EQ(viewed.exitCode, 0) << viewed.err;
    EXPECT_EQ(valueLines(viewed.out), "counter=  42\n");
    const platform::BitmapResult surface = platform::Bitmap::load(before);
    const platform::BitmapResult dialog = platform::Bitmap::load(open);
    ASSERT_TRUE(surface.ok() && dialog.ok());
    ASSERT_EQ(surface.bitmap.width(), dialog.bitmap.width());
    int changed = 0;
    for (int y = 0; y < dialog.bitmap.height(); ++y) {
        for (int x = 0; x < dialog.bitmap.width(); ++x) {
            changed += platform::colorOf(surface.bitmap.pixel(x, y)) != platform::colorOf(dialog.bitmap.pixel(x, y));
        }
    }
    EXPECT_GT(changed, 200 * 100);
}

// The module menu of the start surface's right click, on the driver's own screen: it shows, the
// Escape key closes it, and the information command shows the root's box (on standard error, as the
// driver shows its boxes).
TEST(ViewWindow, ARightClickShowsTheModuleMenuAndItsInformationCommandTheBox) {
    const TempFolder project;
    copyViewedSample(project.path());
    const std::filesystem::path shot = project.path() / "m.png";
    const ProgramOutcome viewed = runProgram(
        "/usr/bin/xvfb-run",
        {"-a", "-s", "-screen 0 1280x1024x24", (binDir / "lumeno-view").string(), "--project", project.path().string(),
         "--do", "level 10; rclick 300,-200; wait 300; shot " + shot.string() + "; key Escape; command 1024"});
    ASSERT_EQ(viewed.exitCode, 0) << viewed.err;
    const platform::BitmapResult screen = platform::Bitmap::load(shot);
    ASSERT_TRUE(screen.ok()) << screen.error;
    EXPECT_NE(viewed.err.find("Instanzname:\nRoot\n\n"), std::string::npos) << viewed.err;
    EXPECT_NE(viewed.err.find("Modul-ID:\nSystem"), std::string::npos) << viewed.err;
}

// A field's spin button is a control of the view's window with the fields' control id, placed,
// ranged and set as the field asks; it is gone with the window.
TEST(ViewWindow, TheSpinButtonIsAControlOfTheViewsWindow) {
    const WxSession wx;
    if (!wx.ok()) {
        GTEST_SKIP() << "no display";
    }
    const TempFolder folder;
    const TestProjectFolder projectFolder(folder.path());
    PlugInRun run;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "ViewWindow", wxPoint(0, 0), wxSize(500, 400));
    auto* client = new platform::MdiClient(frame);
    frame->Show();
    platform::MdiChild* child = client->addChild(u"spin", {0, 0, 400, 300});
    auto* window = new CustomViewWindow(child);
    std::unique_ptr<SpinControl> spin = window->makeSpinControl({100, 20, 110, 38});
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(spin->exists());
    auto* button = dynamic_cast<wxSpinButton*>(window->FindWindow(ViewWindow::spinControlId));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetPosition(), wxPoint(100, 20));
    spin->setRange(-5, 250.75);
    spin->setPosition(42.9);
    EXPECT_EQ(button->GetMin(), -5);
    EXPECT_EQ(button->GetMax(), 250);
    EXPECT_EQ(button->GetValue(), 42);
    spin->moveTo({50, 60, 60, 78});
    EXPECT_EQ(button->GetPosition(), wxPoint(50, 60));
    // A step reaches the view, which finds no field without a module and leaves all as it was.
    wxSpinEvent up(wxEVT_SPIN_UP, ViewWindow::spinControlId);
    up.SetEventObject(button);
    button->ProcessWindowEvent(up);
    delete window;
    EXPECT_FALSE(spin->exists());
    spin.reset();
    delete frame;
}

} // namespace
