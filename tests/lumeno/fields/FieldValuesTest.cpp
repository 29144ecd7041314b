// What an element field shows beyond its element's plain value, in a headless view of the field
// fixture's surface: the hexadecimal text with HD, the limit or the standard value that a selector
// in the field's name names, the PC's clock once a second in every field that shows it, writes by
// hand to an output only where the output's own rule lets them through, and the drawing's pause for
// a protocol's pending messages.

#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Bitmap.h"
#include "platform/Clock.h"
#include "support/HeadlessViews.h"
#include "support/PlugInRunTest.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"
#include "support/ViewedImport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers that the controller is online and counts the drawing's pauses for pending messages.
class FieldHost : public TestHost {
public:
    bool isOnline() override { return true; }
    void handlePendingMessage() override { ++pauses; }
    int pauses = 0;
};

// Holds the process's clock at a time the test sets while it lives.
class HeldClock {
public:
    HeldClock() {
        clock.time = {2024, 3, 7, 9, 5, 3};
        platform::setClock(&clock);
    }
    ~HeldClock() { platform::setClock(nullptr); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    platform::FakeClock clock;
};

class FieldValues : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "fields";
        for (const char* name : {"modul.xml", "config.ini", "statmach.txt", "struct.lst"}) {
            std::filesystem::copy_file(fixture / name, project.path() / name);
        }
        importForViewing(run);
        root = runModel().root.get();
        ASSERT_NE(root, nullptr);
        host = std::make_unique<FieldHost>();
        run.views.creator = std::make_unique<HeadlessCreator>(made);
        view = static_cast<CCustomView*>(root->openView(0, 0, width, height, "0"));
        ASSERT_NE(view, nullptr);
        view->drawBuffer({width, height});
        root->updateViews();
    }
    void TearDown() override {
        made.clear();
        host.reset();
    }

    VisElem& field(const std::string& did) {
        for (const VisObjOfSurface& entry : view->objectList()) {
            if (auto* found = dynamic_cast<VisElem*>(entry.object); found && found->getDid() == did) {
                return *found;
            }
        }
        ADD_FAILURE() << "no field " << did;
        return *dynamic_cast<VisElem*>(view->objectList().front().object);
    }

    // The columns of the back buffer whose pixels in the rows `top` to `bottom` changed since
    // `before`.
    std::vector<int> changedColumns(const platform::Bitmap& before, int top, int bottom) {
        const platform::Bitmap& after = view->backBufferImage();
        std::vector<int> columns;
        for (int x = 0; x < width; ++x) {
            for (int y = top; y < bottom; ++y) {
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }

    static constexpr int width = 400;
    static constexpr int height = 250;
    const TempFolder project;
    const TestProjectFolder folder{project.path()};
    PlugInRun run;
    HeldClock held;
    std::unique_ptr<FieldHost> host;
    Modul* root = nullptr;
    std::vector<std::unique_ptr<MadeView>> made;
    CCustomView* view = nullptr;
};

TEST_F(FieldValues, HexadecimalAndSelectedFieldsShowWhatTheirOptionsName) {
    Element* level = field("36").getElement();
    ASSERT_NE(level, nullptr);
    level->setValue(44.4);
    level->updateShownValue();
    field("31").getElement()->updateShownValue();
    root->updateViews();
    struct Case {
        std::string did;
        std::u16string shown;
    };
    const Case cases[] = {
        // The counter takes four bytes: eight hex digits wide.
        {"31", u"      3Fh"}, {"32", u"  63"}, {"33", u"  0.0"}, {"34", u"100.0"}, {"35", u" 50.0"}, {"36", u" 44.4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field(c.did).shownValueText(0), c.shown) << c.did;
    }
}

// The limit fields stand still while the level moves; the level's own field follows it.
TEST_F(FieldValues, ALimitFieldDoesNotFollowTheLiveValue) {
    Element* level = field("36").getElement();
    const platform::Bitmap before = view->backBufferImage();
    level->setValue(12.5);
    level->updateShownValue();
    root->updateViews();
    // The rows of the limits (y 50) and of the level (y 80).
    EXPECT_TRUE(changedColumns(before, 30, 52).empty());
    const std::vector<int> levelRow = changedColumns(before, 60, 82);
    ASSERT_FALSE(levelRow.empty());
    EXPECT_GE(levelRow.front(), 150) << "the standard value's field changed";
}

TEST_F(FieldValues, EveryClockFieldRedrawsWhenTheSecondChangesAndOnlyThen) {
    // The clock fields' row: y 110 on the surface.
    platform::Bitmap before = view->backBufferImage();
    root->updateViews();
    EXPECT_TRUE(changedColumns(before, 90, 112).empty()) << "the same second drew again";

    held.clock.time.second = 4;
    root->updateViews();
    const std::vector<int> columns = changedColumns(before, 90, 112);
    ASSERT_FALSE(columns.empty()) << "the clock stood still";
    EXPECT_LT(columns.front(), 140) << "the first clock field stood still";
    EXPECT_GE(columns.back(), 150) << "the second clock field stood still";
}

TEST_F(FieldValues, AnOutputTakesWritesByHandOnlyInForceModeAndWhileDiagOpensIt) {
    setModeFlag(MODE_VISUALIZE | MODE_SIMULATE);
    VisElem& drive = field("39");
    Element* diag = nullptr;
    for (Element* e = root->getFirstElement(); e; e = e->getNext()) {
        if (e->getName() == "Diag") {
            diag = e;
        }
    }
    ASSERT_NE(diag, nullptr);
    struct Case {
        int16_t force;
        double diag;
        int operable;
    };
    const Case cases[] = {{0, 0.0, 0}, {1, 0.0, 0}, {0, 1.0, 0}, {1, 1.0, 1}};
    for (const Case& c : cases) {
        systemSettings().forceMode = c.force;
        diag->setValue(c.diag);
        EXPECT_EQ(drive.isOperable(), c.operable) << "force " << c.force << ", Diag " << c.diag;
    }
}

TEST_F(FieldValues, ADrawingPausesForPendingMessagesOnlyWhileAProtocolRuns) {
    PlugInSystem* system = plugInSystem();
    ASSERT_NE(system, nullptr);
    view->drawBuffer({width, height});
    EXPECT_EQ(host->pauses, 0);
    system->setProtocolState(1);
    view->drawBuffer({width, height});
    // One pause for each of the surface's nine fields.
    EXPECT_EQ(host->pauses, 9);
    system->setProtocolState(0);
}

// The same fields in the windows the program opens (child frames in the main window's client area):
// the sample's limit field on surface 104 and the fixture's limit and standard value fields print
// what they draw before any value came.
TEST(FieldValuesInWindows, TheSamplesLimitFieldAndTheFixturesFieldsShowWhatTheyName) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run")) {
        GTEST_SKIP() << "no xvfb-run";
    }
    const auto view = [](const std::filesystem::path& project, std::vector<std::string> more) {
        const std::string viewer = std::string(TEST_BIN_DIR) + "/lumeno-view";
        std::vector<std::string> arguments{"-a", "-s", "-screen 0 1280x1024x24", viewer, "--project", project.string()};
        arguments.push_back("--print-values");
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runProgram("/usr/bin/xvfb-run", arguments);
    };
    const TempFolder sample;
    copySampleProject(sample.path());
    const ProgramOutcome shown = view(sample.path(), {"--open", "Root:104"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("Tank.Level=100.0\n"), std::string::npos) << shown.out;

    const TempFolder fields;
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "fields";
    for (const char* name : {"modul.xml", "config.ini", "statmach.txt", "struct.lst"}) {
        std::filesystem::copy_file(fixture / name, fields.path() / name);
    }
    const ProgramOutcome fixtureShown = view(fields.path(), {});
    ASSERT_EQ(fixtureShown.exitCode, 0) << fixtureShown.err;
    for (const char* line : {"level=  0.0\n", "level=100.0\n", "level= 50.0\n"}) {
        EXPECT_NE(fixtureShown.out.find(line), std::string::npos) << line << fixtureShown.out;
    }
}

} // namespace
