// Fields of values the program holds itself, in a headless view of the local alarm fixture: a
// LOCAL element is judged by its own value from the first drawing on, so one whose standard value
// lies beyond its alarm limits draws in the alarm colours before any refresh, as its documentation
// picture does; and a value wider than its field shows the field's overflow form, never the digits
// the field has room for.

#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/RunModel.h"
#include "platform/Bitmap.h"
#include "support/HeadlessViews.h"
#include "support/PlugInRunTest.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"
#include "support/ViewedImport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Red pixels of the picture in the columns `left` to `right`.
int redIn(const platform::Bitmap& picture, int left, int right) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = left; x < right && x < picture.width(); ++x) {
            count += (picture.pixel(x, y) & 0xFFFFFFU) == 0xFF0000U;
        }
    }
    return count;
}

class LocalValues : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "local-alarm";
        for (const char* name : {"modul.xml", "config.ini", "statmach.txt", "struct.lst"}) {
            std::filesystem::copy_file(fixture / name, project.path() / name);
        }
        importForViewing(run);
        root = runModel().root.get();
        ASSERT_NE(root, nullptr);
        host = std::make_unique<TestHost>();
        run.views.creator = std::make_unique<HeadlessCreator>(made);
        view = static_cast<CCustomView*>(root->openView(0, 0, width, height, "0"));
        ASSERT_NE(view, nullptr);
        view->drawBuffer({width, height});
    }
    void TearDown() override {
        made.clear();
        host.reset();
    }

    VisElem* field(const std::string& did) {
        for (const VisObjOfSurface& entry : view->objectList()) {
            if (auto* found = dynamic_cast<VisElem*>(entry.object); found && found->getDid() == did) {
                return found;
            }
        }
        return nullptr;
    }

    // The right half of the view, where the fine level's field stands, after it showed `value`.
    platform::Bitmap fineLevelShowing(double value) {
        VisElem* fine = field("32");
        EXPECT_NE(fine, nullptr);
        fine->getElement()->setValue(value);
        fine->getElement()->updateShownValue();
        root->updateViews();
        const platform::Bitmap& picture = view->backBufferImage();
        platform::Bitmap half = platform::Bitmap::create(width / 2, height).bitmap;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width / 2; ++x) {
                half.setPixel(x, y, picture.pixel(x + width / 2, y));
            }
        }
        return half;
    }

    static constexpr int width = 300;
    static constexpr int height = 100;
    const TempFolder project;
    const TestProjectFolder folder{project.path()};
    PlugInRun run;
    std::unique_ptr<TestHost> host;
    Modul* root = nullptr;
    std::vector<std::unique_ptr<MadeView>> made;
    CCustomView* view = nullptr;
};

TEST_F(LocalValues, ALocalValueBeyondItsAlarmLimitsDrawsInTheAlarmColoursFromTheFirstDrawing) {
    VisElem* low = field("31");
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->limitState(), 3) << "5 lies below the alarm range 20 ... 80";
    EXPECT_EQ(low->shownValueText(0), u"  5.0");
    const platform::Bitmap& picture = view->backBufferImage();
    // The low level's field left, the fine level's right of x 140.
    EXPECT_GT(redIn(picture, 0, 140), 20) << "the low level is not drawn in the alarm colours";
    EXPECT_EQ(redIn(picture, 140, 300), 0) << "the fine level is drawn in the alarm colours";
}

// The fine level's field is made for 0.0 ... 100.0, five characters: 1234.5 shows as its overflow
// form, in the alarm colours, not as the 234.5 that five characters of it would read.
TEST_F(LocalValues, AValueWiderThanItsFieldShowsTheOverflowFormNeverFewerDigits) {
    const platform::Bitmap cut = fineLevelShowing(234.5);
    const platform::Bitmap wide = fineLevelShowing(1234.5);
    EXPECT_GT(redIn(wide, 0, width / 2), 20) << "not in the alarm colours";
    bool same = true;
    for (int y = 0; y < height && same; ++y) {
        for (int x = 0; x < width / 2 && same; ++x) {
            same = wide.pixel(x, y) == cut.pixel(x, y);
        }
    }
    EXPECT_FALSE(same) << "1234.5 is drawn as 234.5";
    EXPECT_EQ(field("32")->shownValueText(0), std::u16string(1, u'\u2191') + u"1234.5")
        << "the element's own text keeps every digit";
}

} // namespace
