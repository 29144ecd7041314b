/*
 * Runs VisDisplay objects against a fake emulation that records image copies, touches and input
 * switches. An object takes its place and zoom from setAttr; bindEmbDisplay then gives it the
 * definition's number and size and writes the object's zoom back into the definition. Drawing and
 * clicks reach the emulation through visState().displayEmulation, a shared pointer that the
 * fixture sets and clears. Object y grows upwards while canvas y grows downwards, so an object at
 * y -40 appears at canvas row 40.
 */
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/fields/VisDisplay.h"
#include "lumeno/shapes/VisLine.h"
#include "lumeno/surface/VisState.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PixelArt.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Color;
using visobjtest::Canvas;

constexpr Color red = platform::rgb(255, 0, 0);
constexpr Color blue = platform::rgb(0, 0, 255);
constexpr Color white = platform::rgb(255, 255, 255);

// The field order is the one used by the braces in the click table, and the defaulted comparison
// lets whole vectors of touches be compared at once.
struct Touch {
    int32_t x;
    int32_t y;
    int32_t event;
    int16_t display;
    bool operator==(const Touch&) const = default;
};

// Display images of a definition's size, scaled by the definition's zoom when copied, as the
// emulation does; records the touches and whether display input was switched on.
class FakeEmulation : public DisplayEmulation {
public:
    // An image left half red, right half blue.
    void addDisplay(const EmbDisplay& definition) {
        platform::Bitmap image = pixelart::whiteBitmap(definition.sx, definition.sy);
        for (int y = 0; y < definition.sy; ++y) {
            for (int x = 0; x < definition.sx; ++x) {
                // At a width of 20, columns 0 to 9 are red and 10 to 19 blue, so a mirrored or
                // shifted copy shows up in the pixels.
                image.setPixel(x, y, platform::pixelOf(x < definition.sx / 2 ? red : blue));
            }
        }
        // The definition is kept as a pointer: it must outlive the emulation's use of it, and a
        // zoom bound later still counts. The image size, in contrast, is fixed here. A second
        // display with the same number would be ignored, since emplace does not replace an entry.
        displays_.emplace(static_cast<int16_t>(definition.number), Display{&definition, std::move(image), true});
    }
    // An unknown number throws, which ends the test instead of passing silently.
    void markChanged(int16_t display) { displays_.at(display).changed = true; }

    void copyImage(platform::Dc& dc, int16_t display, int32_t x, int32_t y) override {
        // Noted before the lookup, so a request for a display that does not exist can still be
        // seen in the list.
        copies.push_back(display);
        const auto found = displays_.find(display);
        if (found == displays_.end()) {
            return;
        }
        Display& d = found->second;
        platform::Dc source(d.image);
        // Read at the time of the copy, so the zoom of the latest binding applies.
        const int32_t zoom = d.definition->zoom;
        // The height is negative because y grows upwards and the image hangs down from its top
        // edge. At zoom 3 a 20 x 10 image fills 60 by -30.
        dc.stretchBlt(x, y, d.image.width() * zoom, -d.image.height() * zoom, source, 0, 0, d.image.width(),
                      d.image.height());
        // The copy uses up the change: imageChanged answers false until markChanged is called
        // again.
        d.changed = false;
    }
    bool imageChanged(int16_t display) const override {
        const auto found = displays_.find(display);
        // A display that was not added counts as unchanged.
        return found != displays_.end() && found->second.changed;
    }
    void putMouseClickInQueue(int32_t x, int32_t y, int32_t event, int16_t display) override {
        touches.push_back({x, y, event, display});
    }
    void switchOnDisplayInput() override { ++displayInputSwitches; }

    std::vector<int16_t> copies;
    std::vector<Touch> touches;
    int displayInputSwitches = 0;

private:
    struct Display {
        const EmbDisplay* definition;
        platform::Bitmap image;
        bool changed;
    };
    std::map<int16_t, Display> displays_;
};

class DisplayObject : public RunTest {
public:
    DisplayObject() {
        definition.number = 3;
        definition.sx = 20;
        definition.sy = 10;
        // The global state points at a member of this fixture, so the destructor has to clear it.
        visState().displayEmulation = &emulation;
    }
    // The body runs before the members are destroyed, so the pointer is gone before the emulation
    // is.
    ~DisplayObject() override { visState().displayEmulation = nullptr; }

    // Sets the values as texts, through the same attribute path that the first test checks. The
    // object comes back unbound, with no display number yet.
    VisDisplay placed(int32_t x, int32_t y, const char* zoom) {
        VisDisplay display;
        display.setAttr("PosX", std::to_string(x));
        display.setAttr("PosY", std::to_string(y));
        display.setAttr("Zoom", zoom);
        return display;
    }

    EmbDisplay definition;
    FakeEmulation emulation;
};

// --- Attributes ----------------------------------------------------------------------------------------

TEST_F(DisplayObject, AttributesAreTakenAndPositionsNumberChecked) {
    // Each case sets one attribute on a new object, so the other expected values are the defaults:
    // no name, position 0, 0 and zoom 2.
    struct Case {
        const char* attribute;
        std::string value;
        // A longer name is cut to 149 characters without a message.
        std::string name;
        // The leading number counts even if other text follows: "4x" gives 4 with a message, "7r"
        // gives 7 without one, and "abc" gives 0 with one.
        int32_t posX;
        int32_t posY;
        // The zoom is not checked like the positions: "x" becomes 0 and nothing is reported.
        int16_t zoom;
        const char* message; // empty: none
    };
    const Case cases[] = {
        {"Name", "Panel", "Panel", 0, 0, 2, ""},
        {"Name", std::string(200, 'n'), std::string(149, 'n'), 0, 0, 2, ""},
        {"PosX", "-12", "", -12, 0, 2, ""},
        {"PosX", "7r", "", 7, 0, 2, ""},
        {"PosX", "4x", "", 4, 0, 2, "VisDisplay->PosX: only number"},
        {"PosY", "-30", "", 0, -30, 2, ""},
        {"PosY", "abc", "", 0, 0, 2, "VisDisplay->PosY: only number"},
        {"Zoom", "3", "", 0, 0, 3, ""},
        {"Zoom", "x", "", 0, 0, 0, ""},
        {"Other", "5", "", 0, 0, 2, ""},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
        VisDisplay display;
        display.setAttr(c.attribute, c.value);
        EXPECT_EQ(display.name, c.name);
        EXPECT_EQ(display.posX, c.posX);
        EXPECT_EQ(display.posY, c.posY);
        EXPECT_EQ(display.zoom, c.zoom);
        const std::vector<std::string> lines = sentMessages();
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
        } else {
            // Exactly one line, so that a message sent twice or a second one beside it also fails.
            EXPECT_EQ(lines.size(), 1U) << testing::PrintToString(lines);
            EXPECT_TRUE(holdsMessage(lines, ErrHandler::freeText, c.message)) << testing::PrintToString(lines);
        }
    }
}

TEST_F(DisplayObject, IsAnOperableClickableDisplayThatFindsItself) {
    VisDisplay display;
    auto line = std::make_unique<VisLine>();
    display.setNext(std::move(line));
    EXPECT_EQ(display.getType(), 22);
    EXPECT_EQ(display.isOperable(), 1);
    EXPECT_EQ(display.isClickable(), 1);
    EXPECT_EQ(display.findDisplay(), &display);
    // The line behind the display answers for itself and is not a display, so the search yields
    // null.
    EXPECT_EQ(display.getNext()->findDisplay(), nullptr);
}

// --- Geometry ------------------------------------------------------------------------------------------

TEST_F(DisplayObject, GeometryIsTheDefinitionsSizeTimesTheZoom) {
    // The rectangle hangs down from the position: at zoom 2 the right edge is 10 + 20 * 2 = 50 and
    // the bottom -5 - 10 * 2 = -25. The unbound area is not scaled, so it ends at 10 + 128 = 138
    // and -5 - 64 = -69.
    struct Case {
        const char* zoom;
        bool bound;
        platform::Rect rect;
        int16_t number;
    };
    const Case cases[] = {
        // Unbound: the 128 x 64 area and no display.
        {"2", false, {10, -5, 138, -69}, -1},
        {"2", true, {10, -5, 50, -25}, 3},
        {"3", true, {10, -5, 70, -35}, 3},
        {"1", true, {10, -5, 30, -15}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Zoom ") + c.zoom + (c.bound ? " bound" : " unbound"));
        // A value that no case uses, so the check after binding shows that the definition was
        // really overwritten.
        definition.zoom = 9;
        VisDisplay display = placed(10, -5, c.zoom);
        if (c.bound) {
            display.bindEmbDisplay(&definition);
            EXPECT_EQ(definition.zoom, display.zoom);
        }
        const platform::Rect rect = display.getRect(testView.state);
        EXPECT_EQ(rect.left, c.rect.left);
        EXPECT_EQ(rect.top, c.rect.top);
        EXPECT_EQ(rect.right, c.rect.right);
        EXPECT_EQ(rect.bottom, c.rect.bottom);
        EXPECT_EQ(display.displayNumber, c.number);
    }
}

TEST_F(DisplayObject, TheDefinitionEndsWithTheZoomOfTheObjectBoundLast) {
    Surface surface(Surface::SURFACE_VIS);
    auto first = std::make_unique<VisDisplay>(placed(0, 0, "1"));
    auto second = std::make_unique<VisDisplay>(placed(0, 0, "4"));
    // The surface takes over the objects, so their addresses are noted before the move.
    VisDisplay* firstObject = first.get();
    VisDisplay* secondObject = second.get();
    surface.appendVisObj(std::move(first));
    surface.appendVisObj(std::make_unique<VisLine>());
    surface.appendVisObj(std::move(second));
    // Both displays are bound to one definition, each writing its zoom into it, and the line
    // between them is passed over. The later 4 stays in the definition, but each object keeps the
    // size from its own zoom: 20 * 1 and 20 * 4 wide.
    surface.bindEmbDisplays(&definition);
    EXPECT_EQ(definition.zoom, 4);
    EXPECT_EQ(firstObject->width, 20);
    EXPECT_EQ(secondObject->width, 80);
    EXPECT_EQ(secondObject->height, 40);
    EXPECT_EQ(secondObject->displayNumber, 3);
}

// --- Clicks --------------------------------------------------------------------------------------------

TEST_F(DisplayObject, ClicksBecomeTouchesInDisplayPixels) {
    struct Case {
        // The column is (x - 10) / zoom and the row (-10 - y) / zoom. For x 31 and y -20 at zoom 2
        // that is 21 / 2 = 10 and 10 / 2 = 5. For x 7 it is -3 / 2 = -1, not -2.
        const char* zoom;
        int32_t x;
        int32_t y;
        // Handed on as it comes, which the cases with 1 and 3 show.
        int32_t event;
        // A zoom of 0 or below cannot be divided by sensibly, so the click is refused with 0 and
        // no touch is queued.
        int answer;
        // Touches are not limited to the display: at zoom 1 the point 61, 30 goes through although
        // the display has only 20 x 10 pixels.
        std::vector<Touch> touches;
    };
    // The object's top left corner is (10, -10); rows count down from it.
    const Case cases[] = {
        {"2", 31, -20, 1, 1, {{10, 5, 1, 3}}},
        {"2", 31, -20, 3, 1, {{10, 5, 3, 3}}},
        {"2", 10, -10, 1, 1, {{0, 0, 1, 3}}},
        {"1", 71, -40, 1, 1, {{61, 30, 1, 3}}},
        // Left of and above the object: the division truncates towards zero.
        {"2", 7, -7, 1, 1, {{-1, -1, 1, 3}}},
        {"2", 6, -6, 1, 1, {{-2, -2, 1, 3}}},
        {"3", 18, -11, 1, 1, {{2, 0, 1, 3}}},
        {"3", 18, -13, 1, 1, {{2, 1, 1, 3}}},
        {"0", 31, -20, 1, 0, {}},
        {"-2", 31, -20, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Zoom ") + c.zoom + " x " + std::to_string(c.x));
        // The emulation is shared by the cases, so touches of the case before would be counted
        // again.
        emulation.touches.clear();
        VisDisplay display = placed(10, -10, c.zoom);
        display.bindEmbDisplay(&definition);
        EXPECT_EQ(display.onInput(testView.input(), c.x, c.y, c.event), c.answer);
        EXPECT_EQ(emulation.touches, c.touches);
    }
}

TEST_F(DisplayObject, WithoutAnEmulationAClickIsStillTaken) {
    visState().displayEmulation = nullptr;
    VisDisplay display = placed(10, -10, "2");
    // The object answers 1 although there is nobody to queue the touch for, so a missing emulation
    // must be checked before it is used.
    EXPECT_EQ(display.onInput(testView.input(), 31, -20, 1), 1);
}

// --- Drawing -------------------------------------------------------------------------------------------

TEST_F(DisplayObject, DrawingCopiesTheImageAtTheObjectsPlace) {
    // Added before binding, yet drawn at zoom 3, because the fake reads the zoom from the
    // definition when it copies.
    emulation.addDisplay(definition);
    VisDisplay display = placed(30, -40, "3");
    display.bindEmbDisplay(&definition);
    Canvas canvas;
    display.drawStatic(testView.on(canvas.dc));

    // 20 x 10 pixels times 3, the upper left corner at pixel (30, 40).
    const platform::Rect ink = pixelart::inkBox(canvas.bitmap);
    // Right and bottom lie one past the last pixel: 30 + 60 = 90 and 40 + 30 = 70, so 89, 69 is
    // the last one drawn.
    EXPECT_EQ(ink.left, 30);
    EXPECT_EQ(ink.top, 40);
    EXPECT_EQ(ink.right, 90);
    EXPECT_EQ(ink.bottom, 70);
    EXPECT_EQ(canvas.at(30, 40), red);
    EXPECT_EQ(canvas.at(59, 69), red);
    // The colour changes after ten source columns, at 30 + 10 * 3 = 60.
    EXPECT_EQ(canvas.at(60, 40), blue);
    EXPECT_EQ(canvas.at(89, 69), blue);
    EXPECT_EQ(canvas.at(29, 40), white);
    EXPECT_EQ(canvas.at(30, 39), white);
}

TEST_F(DisplayObject, AnUnboundObjectAsksForNoDisplayAndDrawsNothing) {
    emulation.addDisplay(definition);
    VisDisplay display = placed(30, -40, "2");
    Canvas canvas;
    display.drawStatic(testView.on(canvas.dc));
    // The request is made with -1, the number of an unbound object, and it is up to the emulation
    // to find nothing under it.
    EXPECT_EQ(emulation.copies, std::vector<int16_t>{-1});
    EXPECT_TRUE(canvas.allWhite());
}

TEST_F(DisplayObject, DrawingForcesTheCopyAndUpdatingCopiesOnlyAChangedImage) {
    emulation.addDisplay(definition);
    VisDisplay display = placed(30, -40, "2");
    display.bindEmbDisplay(&definition);
    Canvas canvas;

    display.drawStatic(testView.on(canvas.dc));
    EXPECT_EQ(emulation.copies.size(), 1U);
    // Drawn again although nothing changed: the view may have been cleared.
    display.drawStatic(testView.on(canvas.dc));
    EXPECT_EQ(emulation.copies.size(), 2U);

    // A canvas of its own for each step, since white pixels prove nothing on one that was drawn on
    // before.
    Canvas unchanged;
    display.update(testView.on(unchanged.dc));
    EXPECT_EQ(emulation.copies.size(), 2U);
    EXPECT_TRUE(unchanged.allWhite());

    // Only now does update have a reason to copy. The copy clears the mark, so the update after it
    // adds nothing to the count.
    emulation.markChanged(3);
    Canvas changed;
    display.update(testView.on(changed.dc));
    EXPECT_EQ(emulation.copies.size(), 3U);
    EXPECT_EQ(changed.at(30, 40), red);
    display.update(testView.on(changed.dc));
    EXPECT_EQ(emulation.copies.size(), 3U);
}

TEST_F(DisplayObject, DisplayInputIsSwitchedOnOnlyInTheSimulationModes) {
    struct Case {
        uint16_t mode;
        int switches;
    };
    const Case cases[] = {
        {MODE_VISUALIZE, 0},
        {MODE_EXPORT_JPG, 0},
        {MODE_SIMULATE, 1},
        {MODE_NOEMB, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new emulation for each case, so both counts start at zero.
        FakeEmulation caseEmulation;
        const CaseRun caseRun(lineSink);
        visState().displayEmulation = &caseEmulation;
        setModeFlag(c.mode);
        VisDisplay display = placed(0, 0, "2");
        Canvas canvas;
        display.drawStatic(testView.on(canvas.dc));
        EXPECT_EQ(caseEmulation.displayInputSwitches, c.switches);
        // The object is unbound, but it asks for its image in each of these modes. Only the input
        // switch depends on the mode.
        EXPECT_EQ(caseEmulation.copies.size(), 1U);
    }
}

// --- Copies --------------------------------------------------------------------------------------------

TEST_F(DisplayObject, ACopyKeepsNamePlaceAndZoomButIsBoundAfresh) {
    VisDisplay display = placed(30, -40, "3");
    display.setAttr("Name", "Panel");
    display.setOrigin("SDL/DISPLAY");
    display.setDid("17");
    display.bindEmbDisplay(&definition);
    // Gives the original a successor, so the last check can show that the copy does not take it
    // along.
    display.setNext(std::make_unique<VisLine>());

    const std::unique_ptr<VisObj> copy = cloneVisObj(display, nullptr);
    ASSERT_NE(copy, nullptr);
    // Must hold before the static_cast below, which does not check the type itself.
    ASSERT_EQ(copy->getType(), VisType::Display);
    const auto& copied = static_cast<const VisDisplay&>(*copy);
    EXPECT_EQ(copied.name, "Panel");
    EXPECT_EQ(copied.posX, 30);
    EXPECT_EQ(copied.posY, -40);
    EXPECT_EQ(copied.zoom, 3);
    EXPECT_EQ(copied.getOrigin(), "SDL/DISPLAY");
    // The binding is not copied: number and size fall back to those of an unbound object, although
    // the original was bound at 60 x 30. The copy has to be bound before it can show a display.
    EXPECT_EQ(copied.displayNumber, -1);
    EXPECT_EQ(copied.width, 128);
    EXPECT_EQ(copied.height, 64);
    EXPECT_EQ(copied.getNext(), nullptr);
}

} // namespace
