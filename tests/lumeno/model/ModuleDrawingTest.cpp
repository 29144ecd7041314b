/*
 * Checks how a module draws a numbered surface and how a pressed key travels from the module
 * through the surface to its objects, actions and elements. The tests put stub objects on
 * surfaces, call into the module and compare what the stubs wrote down with the expected list. The
 * noting objects of a test share one log, so a wrong surface, a skipped object or a changed order
 * shows up as a different list. Key codes are also checked on their own.
 */
#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/behaviour/Action.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "support/FakeHost.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A surface object that notes what it was asked to do in one shared log.
class NotingObject : public VisObj {
public:
    NotingObject(std::string name, std::vector<std::string>& log, int16_t type = 0)
        : name_(std::move(name)), log_(log), type_(type) {}
    int16_t getType() const override { return type_; }
    void drawStatic(const DrawContext&) override { log_.push_back("draw " + name_); }
    void onKeyDown(const DrawContext&, Modul*, int16_t virtualKey, std::string_view surface) override {
        log_.push_back("key " + name_ + " " + std::to_string(virtualKey) + " " + std::string(surface));
    }

private:
    std::string name_;
    // Held by reference: the log belongs to the test and must outlive each use of the object.
    std::vector<std::string>& log_;
    int16_t type_;
};

// An action that counts its runs.
class CountingAction : public Action {
public:
    explicit CountingAction(int& runs) : runs_(runs) {}
    void execute(Modul*) override { ++runs_; }

private:
    int& runs_;
};

// A value field that keeps the inputs it gets.
class InputField : public VisElem {
public:
    int onInput(const DrawContext&, int32_t x, int32_t y, int32_t event) override {
        inputs.push_back({x, y, event});
        return 1;
    }
    struct Input {
        int32_t x, y, event;
        bool operator==(const Input&) const = default;
    };
    std::vector<Input> inputs;
};

class ModuleDrawingTest : public RunTest {
protected:
    Surface& addSurface(Modul& modul, int16_t type, const char* number) {
        auto surface = std::make_unique<Surface>(type);
        // The number is what drawSurface and handleKeyDown later name to pick the surface.
        surface->setAttr("Nr", platform::windows1252ToUtf16(number));
        // The module takes ownership, and the returned reference stays usable as long as the
        // module keeps the surface.
        return *modul.appendSurface(std::move(surface));
    }
    // A surface "0" of Pump holding `objects`, in this order.
    Surface& surfaceWith(std::vector<std::unique_ptr<VisObj>> objects) {
        Surface& surface = addSurface(*pump, Surface::SURFACE_VIS, "0");
        for (auto& object : objects) {
            surface.appendVisObj(std::move(object));
        }
        return surface;
    }
    std::unique_ptr<VisObj> noting(const std::string& name, int16_t type = 0) {
        return std::make_unique<NotingObject>(name, log, type);
    }

    Modul root{"Root", nullptr};
    // Root owns Pump; this is a plain pointer into the tree. The member must stay below root,
    // because its initializer appends to it.
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
    std::vector<std::string> log;
};

TEST_F(ModuleDrawingTest, DrawingRecordsTheDrawnModuleAndSurfaceInTheView) {
    // Surface "1" is appended before surface "0", so taking the first surface instead of the one
    // asked for would log "draw other".
    Surface& other = addSurface(*pump, Surface::SURFACE_VIS, "1");
    other.appendVisObj(noting("other"));
    Surface& shown = surfaceWith([&] {
        std::vector<std::unique_ptr<VisObj>> objects;
        objects.push_back(noting("a"));
        objects.push_back(noting("b"));
        return objects;
    }());
    platform::Bitmap picture = pixelart::whiteBitmap(4, 4);
    platform::Dc dc(picture);
    pump->drawSurface(testView.on(dc), "0", Surface::SURFACE_VIS);
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw b"}));
    EXPECT_EQ(testView.state.modul, pump);
    EXPECT_EQ(testView.state.surface, &shown);
}

// Skipping needs both the module's skipDisplays and one of the two HTML export modes: with 1 in
// MODE_EXPORT_JAVA or MODE_VISUALIZE the display is still drawn, and so it is with 0 in
// MODE_EXPORT_HTML.
TEST_F(ModuleDrawingTest, TheHtmlExportSkipsDisplaysWhenTheModuleSaysSo) {
    struct Case {
        uint16_t mode;
        uint8_t skip;
        std::vector<std::string> drawn;
    };
    const std::vector<std::string> all{"draw a", "draw display", "draw b"};
    const std::vector<std::string> fields{"draw a", "draw b"};
    const Case cases[] = {
        {MODE_EXPORT_HTML, 1, fields}, {MODE_EXPORT_QHTML, 1, fields}, {MODE_EXPORT_HTML, 0, all},
        {MODE_VISUALIZE, 1, all},      {MODE_EXPORT_JAVA, 1, all},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        setModeFlag(c.mode);
        Modul modul("Pump", nullptr);
        // No "Nr" is set here, so the expectation also relies on such a surface being found as
        // "0".
        auto surface = std::make_unique<Surface>(Surface::SURFACE_VIS);
        surface->appendVisObj(noting("a", VisType::Elem));
        surface->appendVisObj(noting("display", VisType::Display));
        surface->appendVisObj(noting("b", VisType::Elem));
        modul.appendSurface(std::move(surface));
        modul.skipDisplays = c.skip;
        log.clear();
        platform::Bitmap picture = pixelart::whiteBitmap(4, 4);
        platform::Dc dc(picture);
        ViewState view;
        modul.drawSurface(DrawContext{view, dc}, "0", Surface::SURFACE_VIS);
        EXPECT_EQ(log, c.drawn) << c.mode << " skip " << int(c.skip);
    }
}

TEST_F(ModuleDrawingTest, ActionKeys) {
    struct Case {
        int16_t virtualKey;
        int16_t modelKey;
        bool action;
        bool element;
    };
    // A model key has to belong to the key pressed, not merely to the same group: 112 goes with
    // 315 and 121 with 324, both 203 higher, while 113 with 315 fails. One pressed key can have
    // several partners, as 112 has 315, 340 and 631.
    const Case cases[] = {
        {38, 328, true, true},   {40, 336, true, true},    {37, 331, true, true},   {39, 333, true, true},
        {13, 13, true, false},   {27, 27, true, false},    {32, 32, true, false},   {112, 315, true, true},
        {121, 324, true, true},  {112, 340, true, false},  {121, 349, true, false}, {112, 631, true, false},
        {121, 640, true, false}, {113, 315, false, false}, {122, 325, true, false}, {122, 27, false, true},
        {123, 326, true, false}, {123, 390, true, true},   {123, 13, false, true},  {65, 65, false, true},
        {48, 48, false, true},   {122, 122, false, true},  {47, 47, false, false},  {65, 66, false, false},
        {38, 38, false, false},
    };
    for (const Case& c : cases) {
        // The two questions are independent: 38 with 328 answers yes to both, 13 with 13 is an
        // action key only, 65 with 65 an element key only, and 38 with 38 neither.
        EXPECT_EQ(isActionKey(c.virtualKey, c.modelKey), c.action) << c.virtualKey << " " << c.modelKey;
        EXPECT_EQ(isElementKey(c.virtualKey, c.modelKey), c.element) << c.virtualKey << " " << c.modelKey;
    }
}

TEST_F(ModuleDrawingTest, AKeyReachesEveryObjectOfTheSurfaceVisibleOrNot) {
    // This surface has the same number but another type, so the number alone must not decide who
    // gets the key.
    Surface& other = addSurface(*pump, Surface::SURFACE_CTR, "0");
    other.appendVisObj(noting("controller"));
    Surface& shown = surfaceWith([&] {
        std::vector<std::unique_ptr<VisObj>> objects;
        objects.push_back(noting("a"));
        objects.push_back(noting("hidden"));
        return objects;
    }());
    shown.getFirstVisObj()->getNext()->setVisible(0);
    pump->handleKeyDown(testView.input(), 65, "0");
    EXPECT_EQ(log, (std::vector<std::string>{"key a 65 0", "key hidden 65 0"}));
}

TEST_F(ModuleDrawingTest, AnActionKeyRunsWhenItsCodeOrItsNumberMatches) {
    struct Case {
        int32_t key;
        int16_t pressed;
        int runs;
    };
    // Pressing 123 runs icons with key 390 and 326, both pairs that isActionKey accepts. The pair
    // 65 and 65 runs too although isActionKey rejects it, so plain equality has to count as well.
    const Case cases[] = {{390, 123, 1}, {123, 123, 1}, {326, 123, 1}, {13, 123, 0}, {65, 65, 1}, {315, 112, 1}};
    for (const Case& c : cases) {
        int runs = 0;
        VisActionIcon icon;
        icon.key = c.key;
        icon.setActions(std::make_unique<CountingAction>(runs));
        icon.onKeyDown(testView.input(), pump, c.pressed, "0");
        EXPECT_EQ(runs, c.runs) << c.key << " " << c.pressed;
    }
}

TEST_F(ModuleDrawingTest, AKeyElementTakesItsKeyAndABinaryOneSendsIt) {
    DBin* type = newDBin();
    type->setAttr("ID", "KeyType");
    type->setAttr("NumSel", "2");
    ElementDef definition;
    definition.name = "Key";
    struct Case {
        const char* assignString;
        bool binary;
        uint16_t mode;
        int16_t pressed;
        std::vector<InputField::Input> inputs;
        std::vector<int32_t> sent;
    };
    const std::vector<InputField::Input> clicked{{0, 0, 1}, {0, 0, 3}};
    // The click and the sent key are separate results. Key 65 on a binary element gives both; a
    // non-binary one gets the click alone; with MODE_SIMULATE the key is sent without a click. For
    // element key 27, pressing 122 sends 27, the element's code and not the pressed one, and
    // pressing 66 on an element for 65 does nothing.
    const Case cases[] = {
        {"65", true, MODE_VISUALIZE, 65, clicked, {65}},
        {"65", false, MODE_VISUALIZE, 65, clicked, {}},
        {"65", true, MODE_VISUALIZE | MODE_SIMULATE, 65, {}, {65}},
        {"27", true, MODE_VISUALIZE, 122, {}, {27}},
        {"27", false, MODE_VISUALIZE, 122, {}, {}},
        {"65", true, MODE_VISUALIZE, 66, {}, {}},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        setModeFlag(c.mode);
        FakeHost host;
        host.onlineState = 1;
        std::unique_ptr<Element> element;
        if (c.binary) {
            element = std::make_unique<EBin>(type, &definition, std::make_unique<AKey>(c.assignString, nullptr));
        } else {
            element = std::make_unique<Element>("Key", 4, std::make_unique<AKey>(c.assignString, nullptr));
        }
        // Declared after the element, so the field goes first and its plain pointer doesn't
        // outlast the element.
        InputField field;
        field.setElement(element.get());
        field.onKeyDown(testView.input(), pump, c.pressed, "0");
        EXPECT_EQ(field.inputs, c.inputs) << c.assignString << " " << c.pressed;
        EXPECT_EQ(host.keys, c.sent) << c.assignString << " " << c.pressed;
    }
}

TEST_F(ModuleDrawingTest, AFullViewHandsTheKeyToTheModuleItShows) {
    Modul* valve = root.appendChild(std::make_unique<Modul>("Valve", &root));
    Surface& valveSurface = addSurface(*valve, Surface::SURFACE_VIS, "0");
    valveSurface.appendVisObj(noting("valve field"));
    VisFull full;
    full.modul = valve;
    full.onKeyDown(testView.input(), pump, 40, "0");
    // With valve itself as the caller's module nothing is passed on: key 41 is missing from the
    // expected log, while 40, which came from pump, arrives.
    full.onKeyDown(testView.input(), valve, 41, "0");
    EXPECT_EQ(log, (std::vector<std::string>{"key valve field 40 0"}));
}

} // namespace
