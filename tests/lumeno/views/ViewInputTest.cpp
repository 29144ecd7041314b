/*
 * Calls a CCustomView's handlers directly with keys, characters, mouse points, commands and
 * private messages, and checks the results: input and keys recorded by objects and queue, the
 * window's capture and invalidated rectangles, the view's focus and back buffer. The fixture
 * builds a module with one surface; a test places its objects and then calls open(), which makes
 * the view after filling the shared hand-over record. Much state lies outside the view, in
 * openViews(), elemFieldState(), systemSettings(), viewInputState() and the define list, so a
 * later step sees what an earlier one left there. View points have y downwards, surface points
 * upwards: a click at {5, 6} reaches an object as {5, -6}.
 */
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/fields/VisBinDefs.h"
#include "lumeno/import/DiagramXml.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/WindowStateList.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/views/CCustomView.h"
#include "lumeno/views/ViewInputState.h"
#include "lumeno/views/ViewCommands.h"
#include "lumeno/views/ViewKeys.h"
#include "lumeno/views/VisStatMach.h"
#include "platform/Bitmap.h"
#include "platform/LocalSocket.h"
#include "support/FakeHost.h"
#include "support/FakeViewWindow.h"
#include "support/ScopedVariable.h"
#include "support/SocketListener.h"
#include "support/PlugInRunTest.h"
#include "tests/lumeno/views/ViewInputSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace viewinputtest;

// The key queues of the emulated displays, recorded.
class RecordingKeys : public DisplayKeyQueue {
public:
    // Keeps the calls in order as (display, key) pairs, so a test can tell a missing key from one
    // sent twice or to another display.
    void putKeyInQueue(int16_t display, int16_t key) override { queued.emplace_back(display, key); }
    void releaseKey(int16_t display) override { released.push_back(display); }
    std::vector<std::pair<int16_t, int16_t>> queued;
    std::vector<int16_t> released;
};

// A view of Root's surface "0" in a recording window; the objects are the test's.
class ViewInput : public PlugInRunTest {
protected:
    // Leaves the view unmade, so that a test can still add objects to the surface. The display's
    // number 2 is the first half of every queued pair the tests expect, but the module has no
    // display until a test sets root.embDisplay.
    void SetUp() override {
        PlugInRunTest::SetUp();
        surface = addSurface(root, Surface::SURFACE_VIS, u"0");
        elemFieldState().keys = &keys;
        display.number = 2;
    }
    // The view goes first, while its window, module and key queue still exist. The shared keys
    // pointer is then cleared because it points into this fixture, which dies after the test.
    void TearDown() override {
        view.reset();
        elemFieldState().keys = nullptr;
        PlugInRunTest::TearDown();
    }
    // The hand-over record has to name module, surface and type before the view is made and
    // OnCreate runs. A second call would construct the new view before the assignment destroys the
    // old one; a test that opens several resets view in between.
    CCustomView& open() {
        openViews().handOver = {&root, "0", Surface::SURFACE_VIS};
        view = std::make_unique<CCustomView>();
        view->attachWindow(&window);
        view->OnCreate();
        return *view;
    }
    // The surface takes ownership, so the returned pointer is only for looking at the object and
    // must not be deleted. Rectangles are in surface units with y upwards, hence a bottom below
    // the top, as in {0, 0, 10, -10}. With operable 0 the focus passes the object over.
    Recorder* placeAt(platform::Rect rect, int operable = 1) {
        return place(*surface, std::make_unique<Recorder>(rect, VisType::Rect, operable));
    }

    Modul root{"Root", nullptr};
    // Owned by root, which received it through appendSurface; null until SetUp has run.
    Surface* surface = nullptr;
    EmbDisplay display;
    RecordingKeys keys;
    FakeViewWindow window;
    std::unique_ptr<CCustomView> view;
};

using KeyMappingInView = ViewInput;

// Runs the table twice, with and without a display. With one, Ctrl+A must queue {2, 601}, while a
// plain A has no mapped code and queues nothing; without one, every case expects an empty queue.
TEST_F(KeyMappingInView, KeysReachTheEmulatedDisplayOnlyWhenTheModuleHasOne) {
    struct Case {
        const char* name;
        uint32_t key;
        uint32_t keyData;
        bool leftControl;
        bool shift;
        std::vector<std::pair<int16_t, int16_t>> queued;
    };
    const Case cases[] = {
        {"Ctrl+A", 'A', 30, true, false, {{2, 601}}},
        {"Shift+Tab", 9, 15, false, true, {{2, 271}}},
        {"Home", 36, 71, false, false, {{2, 327}}},
        {"the letter A is not queued", 'A', 30, false, false, {}},
    };
    CCustomView& v = open();
    for (const bool withDisplay : {true, false}) {
        root.embDisplay = withDisplay ? &display : nullptr;
        for (const Case& c : cases) {
            keys.queued.clear();
            // The modifiers are told to the view instead of being read from a keyboard, and they
            // hold until the next call, so each case sets both.
            v.setKeyState(c.leftControl, c.shift);
            v.OnKeyDown(c.key, 1, c.keyData);
            EXPECT_EQ(keys.queued, withDisplay ? c.queued : decltype(c.queued){}) << c.name << withDisplay;
        }
    }
}

// An object of the surface that records the keys the module hands it.
class KeyRecorder : public Recorder {
public:
    KeyRecorder() : Recorder({0, 0, 10, -10}) {}
    void onKeyDown(const DrawContext&, Modul*, int16_t virtualKey, std::string_view shown) override {
        keys.emplace_back(virtualKey, std::string(shown));
    }
    std::vector<std::pair<int16_t, std::string>> keys;
};

// Three presses of A: the first finds no display and reaches nobody, the second arrives with Ctrl
// as 601, the third without Ctrl as 65. The object sees both later presses, with the surface's
// name "0", but the display's queue gets the mapped 601 alone.
TEST_F(KeyMappingInView, TheModulesObjectsGetTheKeyCodeOnlyWithADisplay) {
    KeyRecorder* recorder = place(*surface, std::make_unique<KeyRecorder>());
    CCustomView& v = open();
    v.setKeyState(true, false);
    v.OnKeyDown('A', 1, 30);
    EXPECT_TRUE(recorder->keys.empty()) << "without a display the module gets no key";
    root.embDisplay = &display;
    v.OnKeyDown('A', 1, 30);
    v.setKeyState(false, false);
    v.OnKeyDown('A', 1, 30);
    EXPECT_EQ(recorder->keys, (std::vector<std::pair<int16_t, std::string>>{{601, "0"}, {65, "0"}}));
    EXPECT_EQ(keys.queued, (std::vector<std::pair<int16_t, int16_t>>{{2, 601}}));
}

// Key 121 queues 324 on its way down and again on its way up, and its going up releases nothing.
// An ordinary key such as A does the opposite on its way up: display 2 is released and no key is
// queued.
TEST_F(KeyMappingInView, F10CountsAsAPressWhenItGoesDownAndWhenItGoesUp) {
    root.embDisplay = &display;
    CCustomView& v = open();
    v.setKeyState(false, false);
    v.OnKeyDown(121, 1, f10KeyData);
    v.OnKeyUp(121, 1, 0);
    EXPECT_EQ(keys.queued, (std::vector<std::pair<int16_t, int16_t>>{{2, 324}, {2, 324}}));
    EXPECT_TRUE(keys.released.empty());
    v.OnKeyUp('A', 1, 0);
    EXPECT_EQ(keys.released, std::vector<int16_t>{2});
}

using FocusTraversalInView = ViewInput;

// The middle object is not operable and is skipped. With no focus yet, one Tab takes the first
// object and steps on to the last; the next Tab wraps round. Going backwards does not wrap, so
// Shift+Tab on the first object leaves the focus there.
TEST_F(FocusTraversalInView, TabWrapsFromTheLastFocusableObjectToTheFirst) {
    Recorder* first = placeAt({0, 0, 10, -10});
    placeAt({20, 0, 30, -10}, 0);
    Recorder* last = placeAt({40, 0, 50, -10});
    CCustomView& v = open();
    v.setKeyState(false, false);
    v.OnChar(9, 1, 0);
    EXPECT_EQ(v.focusedObject(), last) << "the first Tab focuses the first object, then moves on";
    v.OnChar(9, 1, 0);
    EXPECT_EQ(v.focusedObject(), first);
    v.setKeyState(false, true);
    v.OnChar(9, 1, 0);
    EXPECT_EQ(v.focusedObject(), first) << "Shift+Tab on the first object stays";
}

// Neither Tab nor focus mode may pick an object that is not operable. The message still counts as
// handled although there is nothing to focus.
TEST_F(FocusTraversalInView, WithoutFocusableObjectsTheFocusStaysEmpty) {
    placeAt({0, 0, 10, -10}, 0);
    CCustomView& v = open();
    v.OnChar(9, 1, 0);
    EXPECT_EQ(v.focusedObject(), nullptr);
    EXPECT_TRUE(v.OnPrivateMessage(CCustomView::focusOnMessage));
    EXPECT_EQ(v.focusedObject(), nullptr);
}

// The click lands at the middle of {10, -20, 30, -40}: x is (10 + 30) / 2 = 20 and y is (-20 - 40)
// / 2 = -30, with event 1. In focus mode Enter clicks whatever sdOption is, Space only while it is
// 0; outside focus mode Enter does nothing.
TEST_F(FocusTraversalInView, EnterAndSpaceClickTheFocusedObjectsCentreInFocusMode) {
    struct Case {
        uint32_t character;
        bool focusMode;
        int16_t sd;
        bool clicks;
    };
    const Case cases[] = {
        {13, true, 0, true}, {32, true, 0, true}, {32, true, 1, false}, {13, true, 1, true}, {13, false, 0, false},
    };
    Recorder* object = placeAt({10, -20, 30, -40});
    CCustomView& v = open();
    for (const Case& c : cases) {
        object->inputs.clear();
        // This setting is shared, not the view's own; the last case has 0, so that is what the
        // loop leaves behind.
        systemSettings().sdOption = c.sd;
        v.setFocusMode(c.focusMode);
        v.setFocusedObject(object);
        v.OnChar(c.character, 1, 0);
        const std::vector<Input> expected = c.clicks ? std::vector<Input>{{20, -30, 1}} : std::vector<Input>{};
        EXPECT_EQ(object->inputs, expected) << c.character << " " << c.sd;
    }
}

TEST_F(FocusTraversalInView, FocusModeDrawsTheRectangleAndItsEndRemovesIt) {
    Recorder* object = placeAt({10, -20, 30, -40});
    CCustomView& v = open();
    window.client = {100, 100};
    v.drawBuffer({100, 100});
    // A copy is needed here, since the focus messages below draw into the buffer itself.
    const platform::Bitmap before = v.backBufferImage();
    EXPECT_TRUE(v.OnPrivateMessage(CCustomView::focusOnMessage));
    EXPECT_EQ(v.focusedObject(), object);
    EXPECT_TRUE(openViews().hasFocusRect);
    // The frame stands 10 units outside the object on each side: {10, -20, 30, -40} becomes {0,
    // -10, 40, -50}. Its upper left corner (0, -10) is pixel (0, 10) of the buffer, the one
    // compared before and after.
    EXPECT_EQ(openViews().focusRect, (platform::Rect{0, -10, 40, -50}));
    EXPECT_NE(v.backBufferImage().pixel(0, 10), before.pixel(0, 10));
    EXPECT_TRUE(v.OnPrivateMessage(CCustomView::focusOffMessage));
    EXPECT_EQ(v.focusedObject(), nullptr);
    EXPECT_FALSE(openViews().hasFocusRect);
    EXPECT_EQ(v.backBufferImage().pixel(0, 10), before.pixel(0, 10));
}

// Meant for view pixels, where bottom is greater than top; surface rectangles with y upwards would
// compare the wrong way round. Shared edges count as inside, so a rectangle holds itself.
bool holdsRect(const platform::Rect& outer, const platform::Rect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// The focus frame goes from an object in one corner to one in the other and then away: the window
// is asked to show each frame's pixels, never the whole view nor what lies between the two.
TEST_F(FocusTraversalInView, TheWindowShowsOnlyTheFramesThatAreDrawnOrErased) {
    placeAt({10, -10, 20, -20});
    placeAt({170, -170, 180, -180});
    CCustomView& v = open();
    window.client = {200, 200};
    v.drawBuffer({200, 200});
    v.setKeyState(false, false);
    // Each frame's pixels, in the view's pixels, with the width of its pen.
    const platform::Rect first{-2, -2, 32, 32};
    // The object spans 170 to 180; 10 units of distance make 160 to 190, and 2 more pixels for the
    // pen make 158 to 192.
    const platform::Rect second{158, 158, 192, 192};
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<platform::Rect> frames;
    };
    // The steps build on each other and must run in this order: the frame appears at the first
    // object, moves, which erases one frame and draws another, and is erased at the second.
    const Step steps[] = {
        {"focus mode on", [&] { v.OnPrivateMessage(CCustomView::focusOnMessage); }, {first}},
        {"Tab to the other corner", [&] { v.OnChar(9, 1, 0); }, {first, second}},
        {"focus mode off", [&] { v.OnPrivateMessage(CCustomView::focusOffMessage); }, {second}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const platform::Bitmap before = v.backBufferImage();
        // Forgets what opening, drawing and earlier steps asked for, so that only this step's
        // requests are judged.
        window.invalidated.clear();
        step.act();
        std::vector<platform::Rect> shown;
        for (const auto& rect : window.invalidated) {
            // An entry without a rectangle stands for the whole window. The assertion ends the
            // test there, before the entry is dereferenced below.
            ASSERT_TRUE(rect.has_value()) << "the whole window";
            EXPECT_TRUE(std::any_of(step.frames.begin(), step.frames.end(),
                                    [&](const platform::Rect& frame) { return holdsRect(frame, *rect); }));
            shown.push_back(*rect);
        }
        // Every changed pixel is shown.
        const platform::Bitmap& after = v.backBufferImage();
        int changed = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    ++changed;
                    // A pixel is the rectangle from (x, y) to (x + 1, y + 1), as right and bottom
                    // lie just outside. The assertion stops at the first uncovered pixel instead
                    // of reporting up to 40000 of them.
                    ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const platform::Rect& r) {
                        return holdsRect(r, platform::Rect{x, y, x + 1, y + 1});
                    })) << x << "," << y;
                }
            }
        }
        // Without this, a step that drew nothing at all would pass the loop above.
        EXPECT_GT(changed, 0);
    }
}

using ViewClicksInView = ViewInput;

TEST_F(ViewClicksInView, ADoubleClickReachesTheModuleAsFourThenOne) {
    Recorder* object = placeAt({0, 0, 20, -20});
    CCustomView& v = open();
    v.OnLButtonDblClk(0, {5, 6});
    // A double click's 4 is no press: only the 1 after it reaches the object.
    EXPECT_EQ(object->inputs, (std::vector<Input>{{5, -6, 1}}));
    EXPECT_EQ(openViews().clickedModul, nullptr) << "a double click is no button press";
}

// The release at {50, 60} lies well outside the object's rectangle, yet the object that was
// pressed still receives it, as event 3.
TEST_F(ViewClicksInView, APressCapturesTheMouseAndTheReleaseLetsItGo) {
    Recorder* object = placeAt({0, 0, 20, -20});
    CCustomView& v = open();
    v.OnLButtonDown(1, {5, 6});
    EXPECT_TRUE(window.captured);
    EXPECT_EQ(openViews().clickedModul, &root);
    v.OnLButtonUp(0, {50, 60});
    EXPECT_FALSE(window.captured);
    EXPECT_EQ(object->inputs, (std::vector<Input>{{5, -6, 1}, {50, -60, 3}}));
}

// Only the move to {6, 5} is passed on, as event 1. The press itself records nothing, the move to
// {35, 5} is over the other field and goes to neither, and the move to {7, 5} comes with flags 0,
// so no button is held. The release ends the drag by clearing capturedObject.
TEST_F(ViewClicksInView, ADragStaysWithTheTurningPictureItBegan) {
    VisDefRot turning;
    auto* dragged = place(*surface, std::make_unique<RecordingField>(platform::Rect{0, 0, 20, -20}));
    auto* other = place(*surface, std::make_unique<RecordingField>(platform::Rect{30, 0, 50, -20}));
    dragged->setDefinition(&turning);
    other->setDefinition(&turning);
    CCustomView& v = open();
    v.OnLButtonDown(1, {5, 5});
    v.OnMouseMove(1, {6, 5});
    v.OnMouseMove(1, {35, 5});
    v.OnMouseMove(0, {7, 5});
    EXPECT_EQ(dragged->inputs, (std::vector<Input>{{6, -5, 1}}));
    EXPECT_TRUE(other->inputs.empty());
    v.OnLButtonUp(0, {35, 5});
    EXPECT_EQ(openViews().capturedObject, nullptr);
    // The definition is a local of this test, while the fields live on in the surface until the
    // fixture goes; they must not keep pointing to it.
    dragged->setDefinition(nullptr);
    other->setDefinition(nullptr);
}

TEST_F(ViewClicksInView, GoToDesignHandsTheSelectedObjectsPlaceToTheModellingToolOrLogsIt) {
    TempFolder runtime;
    const ScopedVariable variable("XDG_RUNTIME_DIR", runtime.path().c_str());
    Recorder* object = placeAt({0, 0, 20, -20});
    object->setOrigin("SURFACE_VIS(0)/RECT(1)");
    surface->setContext("SURFACE_VIS(0)");
    CCustomView& v = open();

    // Nothing selected: the shown surface's place; nobody listens, so the log has it.
    EXPECT_TRUE(v.OnCommand(CCustomView::openDesignCommand));
    std::ifstream in(FDgetLogFilePath(), std::ios::binary);
    std::ostringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("GoToDesign: SURFACE_VIS(0)"), std::string::npos);

    // The listener starts only now, so the command above found nobody. The socket's folder follows
    // from the variable set at the top, which keeps the test away from a real session's socket.
    SocketListener tool(*platform::userRuntimeFolder() / std::string(designSocketName));
    // Press and release inside the object select it, so the next command sends the object's origin
    // and no longer the surface's context.
    v.OnLButtonDown(1, {5, 5});
    v.OnLButtonUp(0, {5, 5});
    EXPECT_TRUE(v.OnCommand(CCustomView::openDesignCommand));
    // The message ends with a zero byte, which is appended separately because a string built from
    // a literal stops before its terminator.
    EXPECT_EQ(tool.receive(), std::string("SURFACE_VIS(0)/RECT(1)") + '\0');
}

TEST_F(ViewClicksInView, CommandsOutsideThePopUpMenusAreNotTaken) {
    CCustomView& v = open();
    EXPECT_FALSE(v.OnCommand(1030));
    EXPECT_FALSE(v.OnCommand(1037));
    EXPECT_TRUE(v.OnCommand(CCustomView::openTaskviewCommand));
    // Checks the request noted in the shared input state, not an opened window.
    EXPECT_TRUE(viewInputState().requests.openTaskView);
}

// InitParameter resets the parameters and gives the host's connection the head of the project's
// parameter set; without both defines the head is left as it stands.
TEST_F(ViewClicksInView, InitParameterGivesTheConnectionTheProjectsParameterHead) {
    struct Case {
        const char* version; // null: no such define
        const char* device;
        std::vector<int16_t> head;
    };
    const std::vector<Case> cases{
        {"3", "7", {120, 7, 3}},
        {nullptr, "7", {0, 0, 0}},
        {"3", nullptr, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The list outlives a case; without clearing it, a define from the case before would stand
        // in for one that is meant to be absent.
        runDefineList().clear();
        FakeHost host;
        host.setStoredParamLength(120);
        if (c.version) {
            addDefine(Define("VERS_PARAM", c.version, "", false));
        }
        if (c.device) {
            addDefine(Define("DEVICE_ID", c.device, "", false));
        }
        CCustomView& v = open();
        EXPECT_TRUE(v.OnCommand(commandInitParameter));
        const uint8_t* image = host.memoryImage(CConnection::parameterArea);
        std::vector<int16_t> head;
        for (int i = 0; i < 3; ++i) {
            // The head is three 16-bit values at bytes 0, 2 and 4: the stored length 120, then
            // DEVICE_ID, then VERS_PARAM, so the first case reads {120, 7, 3}.
            head.push_back(platform::loadLittleEndian<int16_t>(image + 2 * i));
        }
        EXPECT_EQ(head, c.head) << (c.version ? c.version : "-") << " " << (c.device ? c.device : "-");
        // Ends the view while this case's host still exists; the host goes at the end of the loop
        // body.
        view.reset();
    }
    // Without a connection the values are still reset and nothing else happens.
    runDefineList().clear();
    FakeHost host;
    host.withConnection = false;
    addDefine(Define("VERS_PARAM", "3", "", false));
    addDefine(Define("DEVICE_ID", "7", "", false));
    EXPECT_TRUE(open().OnCommand(commandInitParameter));
}

// The zoom commands step a diagram picture's zoom (0x11111 by 2/3, 0x11112 by 1.5); a surface
// without one keeps its size.
TEST_F(ViewInput, ZoomCommandsStepTheDiagramPictureOfTheSurface) {
    DiagramXmlText machine = parseDiagramXml(R"(<MACHINE Name="M"><STATE Name="A"/></MACHINE>)", "m.xml");
    ASSERT_TRUE(machine.root);
    // The parsed tree moves into the picture, which shares ownership from here on; machine.root
    // must not be used afterwards.
    auto* picture = place(*surface, std::make_unique<VisStatMach>(std::shared_ptr<const DomElement>(std::move(machine.root))));
    CCustomView& v = open();
    EXPECT_TRUE(v.OnPrivateMessage(CCustomView::zoomInMessage));
    EXPECT_EQ(picture->getZoom(), 150.0);
    EXPECT_TRUE(v.OnPrivateMessage(CCustomView::zoomOutMessage));
    EXPECT_EQ(picture->getZoom(), 100.0);
    EXPECT_TRUE(v.OnPrivateMessage(CCustomView::zoomOutMessage));
    // From 100 the steps give 150, back to 100, then 66.667. The last is compared with a tolerance
    // because two thirds has no exact binary value.
    EXPECT_NEAR(picture->getZoom(), 66.667, 0.001);
}

} // namespace
