/*
 * Checks how the keyboard focus moves through the objects of a view and how a spin step changes a
 * numeric element. Focus functions take the view's object list and the focused object and return
 * the next, previous or first one that is visible and can be operated, or nullptr. From a list
 * entry come the point a keyboard click presses and the focus rectangle, which is drawn by
 * inverting pixels. The spin cases build a number from a shape, set its value and compare the
 * stepped result.
 */
#include "lumeno/elements/ENum.h"
#include "tests/lumeno/elements/NumericElementTest.h"
#include "lumeno/views/ViewFocus.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PixelArt.h"
#include "tests/lumeno/views/ViewInputSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace viewinputtest;

// Objects "a" to "e"; which are focusable is the case's.
struct Objects {
    // The list holds plain pointers to the recorders in owned. Each recorder is allocated on its
    // own, so the pointers stay valid while the vector grows.
    explicit Objects(const std::vector<bool>& focusable) {
        for (std::size_t i = 0; i < focusable.size(); ++i) {
            owned.push_back(std::make_unique<Recorder>(platform::Rect{0, 0, 10, -10}, VisType::Rect,
                                                       focusable[i] ? 1 : 0));
            list.push_back({owned.back().get(), 0, 0});
        }
    }
    // Index -1 stands for no object, both as the focused one and as an expected result.
    VisObj* at(int i) const { return i < 0 ? nullptr : owned[static_cast<std::size_t>(i)].get(); }
    std::vector<std::unique_ptr<Recorder>> owned;
    ViewObjectList list;
};

TEST(FocusTraversal, TabAndShiftTabWalkTheFocusableObjectsInListOrder) {
    struct Case {
        const char* name;
        std::vector<bool> focusable;
        int focused;
        int next;
        int previous;
    };
    // The two directions differ at the ends. Tab from the last object, index 3, wraps to 0, but
    // Shift+Tab from the first focusable one returns that same object.
    const Case cases[] = {
        {"forward to the next", {true, false, true, true}, 0, 2, 0},
        {"skips what cannot be operated", {true, false, false, true}, 0, 3, 0},
        {"last wraps to the first", {true, true, false, true}, 3, 0, 1},
        {"first stays on Shift+Tab", {false, true, true}, 1, 2, 1},
        {"the only one wraps to itself", {false, true, false}, 1, 1, 1},
        {"none focusable: empty", {false, false}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        const Objects objects(c.focusable);
        EXPECT_EQ(nextFocusable(objects.list, objects.at(c.focused)), objects.at(c.next)) << c.name;
        EXPECT_EQ(previousFocusable(objects.list, objects.at(c.focused)), objects.at(c.previous)) << c.name;
    }
    const Objects third({false, false, true});
    EXPECT_EQ(firstFocusable(third.list), third.at(2));
}

TEST(FocusTraversal, AnObjectThatIsShownNoLongerIsNotFocusable) {
    Objects objects({true, true});
    // Hiding comes after the list is built, so visibility has to be read at the time of the
    // search. From object 1 the search wraps past the hidden object 0 and ends at 1 again.
    objects.owned[0]->setVisible(0);
    EXPECT_EQ(firstFocusable(objects.list), objects.at(1));
    EXPECT_EQ(nextFocusable(objects.list, objects.at(1)), objects.at(1));
}

TEST(FocusTraversal, AKeyboardClickPressesTheCentreAndTheRectangleWidensByTen) {
    ViewState view;
    Recorder object(platform::Rect{10, -20, 31, -41});
    const VisObjOfSurface entry{&object, 100, -200};
    // The centre is (10 + 31) / 2 = 20 and (-20 - 41) / 2 = -30, rounded toward zero. View heights
    // run downward as negative numbers, so the click point has y = 30.
    EXPECT_EQ(focusClickPoint(view, entry, false), (platform::Point{20, 30}));
    // With the flag set the surface's offset is added: 20 + 100 = 120 and 30 + 200 = 230.
    EXPECT_EQ(focusClickPoint(view, entry, true), (platform::Point{120, 230}));
    // The offset is always part of the rectangle: left is 10 + 100 - 10 = 100 and bottom is -41 -
    // 200 - 10 = -251.
    EXPECT_EQ(focusRectOf(view, entry), (platform::Rect{100, -210, 141, -251}));
}

TEST(FocusTraversal, TheFocusRectangleDrawnTwiceLeavesNoTrace) {
    platform::Bitmap picture = pixelart::whiteBitmap(40, 40);
    platform::Dc dc(picture);
    // A copy taken before drawing, so that it keeps the untouched pixels for the comparison.
    const platform::Bitmap before = picture;
    drawInvertedFrame(dc, {5, 5, 30, 30});
    EXPECT_NE(picture.pixel(5, 5), before.pixel(5, 5));
    EXPECT_EQ(picture.pixel(15, 15), before.pixel(15, 15)) << "no fill";
    // Inverting the same pixels a second time restores them, which is why the frame can be removed
    // without repainting what lies under it.
    drawInvertedFrame(dc, {5, 5, 30, 30});
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            ASSERT_EQ(picture.pixel(x, y), before.pixel(x, y)) << x << "," << y;
        }
    }
}

// Adds nothing to the numeric fixture; it gives these cases a suite name of their own.
class SpinSteps : public NumericElementTest {};

TEST_F(SpinSteps, AStepMovesOnTheGridAndStaysWithinLowAndHigh) {
    struct Case {
        int32_t dez;
        double step;
        double value;
        bool down;
        double expected;
    };
    // Two rows reach a limit: 1 - 2 = -1 is held at the low end 0, and 9 + 2 = 11 at the high end
    // 10.
    const Case cases[] = {
        {0, 2.0, 5.0, false, 7.0}, {0, 2.0, 5.0, true, 3.0},  {0, 2.0, 1.0, true, 0.0},
        {0, 2.0, 9.0, false, 10.0}, {1, 0.5, 2.0, false, 2.5}, {1, 0.5, 2.0, true, 1.5},
    };
    for (const Case& c : cases) {
        NumShape shape;
        shape.dez = c.dez;
        shape.low = 0.0;
        shape.high = 10.0;
        shape.step = c.step;
        ENum& number = makeNum(shape);
        number.setValue(c.value);
        EXPECT_NEAR(spinStepValue(number, c.down), c.expected, 1e-9) << c.value << (c.down ? " down" : " up");
    }
}

// A byte whose model reaches to 300: a step beyond what the byte holds leaves the value as it is,
// never handing 260 to a write that would refuse or wrap it.
TEST_F(SpinSteps, AStepBeyondWhatTheTypeHoldsLeavesTheValue) {
    NumShape shape;
    // One unsigned byte ends at 255, below the model's limit of 300, so here the type is the
    // tighter bound.
    shape.byteSize = 1;
    shape.isSigned = 0;
    shape.high = 300.0;
    shape.step = 10.0;
    ENum& number = makeNum(shape);
    number.setValue(240.0);
    EXPECT_NEAR(spinStepValue(number, false), 250.0, 1e-9);
    number.setValue(250.0);
    // 250 + 10 = 260 passes the 300 of the model but not the 255 of the byte. The result is the
    // old value, not 255: this bound rejects the step, while low and high clamp it.
    EXPECT_NEAR(spinStepValue(number, false), 250.0, 1e-9);
    EXPECT_NEAR(spinStepValue(number, true), 240.0, 1e-9);
}

} // namespace
