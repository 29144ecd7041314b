// What a view's update brings to the screen: the window is asked to show only the pixels that the
// objects drew, and those hold every pixel that changed.

#include "lumeno/views/CCustomView.h"

#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/surface/Surface.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/HeadlessViews.h"
#include "support/PlugInRunTest.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/ViewedImport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

bool holds(const platform::Rect& outer, const platform::Rect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// The field's rectangle on the screen: all that the field covers when it is drawn whole (its
// frame and the marker of its assign type lie outside the rectangle that clicks hit).
platform::Rect drawnShape(CCustomView& view, VisElem& field, platform::Size size) {
    platform::Bitmap alone = platform::Bitmap::create(size.cx, size.cy).bitmap;
    platform::Dc dc(alone);
    dc.setMapMode(platform::MapMode::Isotropic);
    dc.setWindowExt(100, 100);
    dc.setViewportExt(100, -100);
    field.drawStatic(DrawContext{view.viewState(), dc});
    return dc.takeChanged();
}

std::string text(const platform::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The sample's start surface in a headless view of 800 x 600, drawn once.
class ViewRefresh : public ::testing::Test {
protected:
    void SetUp() override {
        copySampleProject(project.path());
        importForViewing(run);
        root = runModel().root.get();
        ASSERT_NE(root, nullptr);
        run.views.creator = std::make_unique<HeadlessCreator>(made);
        view = static_cast<CCustomView*>(root->openView(0, 0, width, height, "0"));
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(made.size(), 1U);
        view->drawBuffer({width, height});
        root->updateViews();
    }
    FakeViewWindow& window() { return made.front()->window; }

    static constexpr int width = 800;
    static constexpr int height = 600;
    const TempFolder project;
    const TestProjectFolder folder{project.path()};
    PlugInRun run;
    Modul* root = nullptr;
    std::vector<std::unique_ptr<MadeView>> made;
    CCustomView* view = nullptr;
};

// Each number field of the sample's surface, changed alone, has its window show no more than the
// field's rectangle, and all that changed in the picture lies in what it shows. An update that
// changes nothing shows nothing.
TEST_F(ViewRefresh, AFieldsChangeShowsNoMoreThanTheFieldsRectangle) {
    FakeViewWindow& window = this->window();

    window.invalidated.clear();
    root->updateViews();
    EXPECT_TRUE(window.invalidated.empty()) << "nothing changed, nothing to show";

    int fields = 0;
    for (const VisObjOfSurface& entry : view->objectList()) {
        auto* field = dynamic_cast<VisElem*>(entry.object);
        Element* element = field ? field->getElement() : nullptr;
        if (!element || entry.offsetX != 0 || entry.offsetY != 0) {
            continue;
        }
        SCOPED_TRACE(field->getNameText());
        const platform::Rect shape = drawnShape(*view, *field, {width, height});
        ASSERT_FALSE(shape.isEmpty());
        const platform::Bitmap before = view->backBufferImage();
        window.invalidated.clear();
        const double wasShown = element->getShownValue();
        element->setValue((wasShown == noFloatValue ? 0.0 : wasShown) + 7);
        element->updateShownValue();
        root->updateViews();
        const platform::Bitmap& after = view->backBufferImage();
        platform::Rect changed;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    changed = platform::unite(changed, platform::Rect{x, y, x + 1, y + 1});
                }
            }
        }
        if (changed.isEmpty()) {
            continue; // a field that shows no number
        }
        ++fields;
        platform::Rect shown;
        for (const auto& rect : window.invalidated) {
            ASSERT_TRUE(rect.has_value()) << "the whole window";
            EXPECT_TRUE(holds(shape, *rect))
                << "shown " << text(*rect) << ", field " << text(shape) << ", changed " << text(changed);
            shown = platform::unite(shown, *rect);
        }
        EXPECT_TRUE(holds(shown, changed)) << "shown " << text(shown) << ", changed " << text(changed);
    }
    EXPECT_GT(fields, 0);
}

// Clicks on the sample's start surface: one on the icon that counts the counter up, one where no
// object lies. The window is asked to show the counter's field and nothing else.
TEST_F(ViewRefresh, AClickShowsOnlyTheObjectsItChanged) {
    FakeViewWindow& window = this->window();
    Element* counter = nullptr;
    platform::Rect field;
    for (const VisObjOfSurface& entry : view->objectList()) {
        if (auto* shown = dynamic_cast<VisElem*>(entry.object); shown && shown->getElement()) {
            counter = shown->getElement();
            field = drawnShape(*view, *shown, {width, height});
        }
    }
    ASSERT_NE(counter, nullptr);
    struct Case {
        const char* name;
        platform::Point at;
        double counted;
    };
    const Case cases[] = {{"the icon", {30, 30}, 1.0}, {"no object", {500, 400}, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = counter->getValue();
        window.invalidated.clear();
        view->OnLButtonDown(1, c.at);
        view->OnLButtonUp(0, c.at);
        root->updateShownValues();
        root->updateViews();
        EXPECT_EQ(counter->getValue() - before, c.counted);
        EXPECT_EQ(window.invalidated.empty(), c.counted == 0.0);
        for (const auto& rect : window.invalidated) {
            ASSERT_TRUE(rect.has_value()) << "the whole window";
            EXPECT_TRUE(holds(field, *rect)) << "shown " << text(*rect) << ", field " << text(field);
        }
    }
}

} // namespace
