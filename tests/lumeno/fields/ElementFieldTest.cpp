/*
 * Tests VisElem, the surface field that shows one Element, from the attributes it is read from to
 * the spin button beside it. A typical test builds a Modul tree, adds a fake element, creates a
 * field by constructor or setAttr, and calls bind, which looks the element up by name, before it
 * draws, clicks or asks isOperable. What a field allows also depends on state outside it, namely
 * the mode flags, the access level and the run model, so tests set these before the call they
 * check. Messages land in lineSink, while the fakes record calls in vectors that are compared as
 * whole sequences.
 */
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/Element.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/fields/VisElem.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using visobjtest::Canvas;

// An element whose value and state the test sets, and which counts what the field asks of it.
class FakeElement : public Element {
public:
    // The assign type is what the module checks and isOperable distinguish elements by, so it is
    // the constructor's one real choice besides the name.
    FakeElement(std::string name, int16_t assignType)
        : Element(std::move(name), 4, ElementDef::createAssign(assignType, "", "", "", nullptr, nullptr)) {}

    double getShownValue() override { return shown; }
    int getState() override { return state; }
    // Both ways of writing are recorded separately because the kind of input decides which is
    // used: a key field sets, a push button puts, and a spin step does both. Neither changes
    // shown, so a recorded write does not by itself look like a new value to update().
    void setValue(double value) override { setValues.push_back(value); }
    void putValue(double value) override { putValues.push_back(value); }

    double shown = 0.0;
    int state = 0;
    std::vector<double> setValues;
    std::vector<double> putValues;
};

// Draws a black box of the value's size at the field's origin and counts the value drawings.
class BoxDefinition : public VisElemDef {
public:
    BoxDefinition() : VisElemDef("TestBox", 0) {}

    // Besides returning the box, this stores the value's size in the field as a side effect.
    // Coordinates are relative to the field's origin with y growing upwards, so the bottom edge is
    // -10. A field at (40, -30) therefore spans 40 to 60 horizontally.
    platform::Rect getRect(const ViewState&, VisElem* field) override {
        field->valueWidth = 20;
        field->valueHeight = 10;
        return {0, 0, 20, -10};
    }
    void drawStatic(const DrawContext& ctx, VisElem*, int) override {
        // The same box as in getRect with the vertical edges exchanged, so that the smaller y
        // comes first.
        ctx.dc.fillRect({0, -10, 20, 0}, platform::Brush::solid(platform::rgb(0, 0, 0)));
    }
    // One entry per drawing: the vector's length counts the redraws and its contents show which
    // operability each was drawn with.
    void drawValue(const DrawContext&, VisElem*, int operable) override { drawnWith.push_back(operable); }
    int getKind() override { return kind; }

    // Tests set 1 for a bar and 2 for a text. The value steers the field's checks, its use flags
    // and countBarFields().
    int kind = 0;
    std::vector<int> drawnWith;
};

// Records key presses as pairs of display and key, and releases by display alone. It is attached
// through a raw pointer in elemFieldState(), so a test has to detach it before the object goes out
// of scope.
class RecordingKeys : public DisplayKeyQueue {
public:
    void putKeyInQueue(int16_t display, int16_t key) override { queued.push_back({display, key}); }
    void releaseKey(int16_t display) override { released.push_back(display); }

    std::vector<std::pair<int16_t, int16_t>> queued;
    std::vector<int16_t> released;
};

class ElementField : public RunTest {
protected:
    // Counts everything reported since the sink was last cleared, which is why table tests that
    // compare this number clear toolLines at the start of each round.
    std::size_t reports() const { return lineSink->toolLines.size(); }

    // The module takes ownership; the returned pointer is only borrowed and becomes invalid
    // together with the module. The cast holds because the object appended is the FakeElement made
    // here.
    FakeElement* addElement(Modul& modul, const std::string& name, int16_t assignType) {
        return static_cast<FakeElement*>(modul.appendElement(std::make_unique<FakeElement>(name, assignType)));
    }
};

// --- Attributes ----------------------------------------------------------------------------------------

TEST_F(ElementField, PositionsAreStoredCoded) {
    // A position is stored doubled, with the lowest bit marking an r suffix: "12" gives 24, "12r"
    // gives 24 + 1 = 25 and "-3" gives -6. For "5s" both forms store the same code, but outside
    // the controller form message 142 is reported as well.
    struct Case {
        const char* value;
        bool controllerForm;
        int32_t expected;
        bool reports142;
    };
    const Case cases[] = {
        {"12r", false, 25, false},  {"12", false, 24, false},   {"-3", false, -6, false},
        {"5s", true, 32770, false}, {"5s", false, 32770, true},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        VisElem field;
        field.setAttr("xpos", c.value, c.controllerForm);
        field.setAttr("ypos", c.value, c.controllerForm);
        EXPECT_EQ(field.posX, c.expected) << c.value;
        EXPECT_EQ(field.posY, c.expected) << c.value;
        EXPECT_EQ(reported(142, "No -s in Vis"), c.reports142) << c.value;
    }
}

TEST_F(ElementField, APositionThatIsNoNumberIsReportedAndItsLeadingNumberKept) {
    VisElem field;
    // The x is not one of the known suffixes, so it is reported, yet the 7 before it still counts
    // and is stored doubled as 14.
    field.setAttr("xpos", "7x", false);
    EXPECT_EQ(field.posX, 14);
    EXPECT_TRUE(reported(ErrHandler::freeText, "VisElem->xpos: only number"));
}

TEST_F(ElementField, SubTextNumbers) {
    struct Case {
        const char* value;
        int16_t d, v, u;
    };
    // A leading number without a letter belongs to D, letters may be in either case, and a part
    // that is not given stays 0. "4V7" thus yields D 4, V 7 and U 0.
    const Case cases[] = {{"3", 3, 0, 0}, {"D2U5", 2, 0, 5}, {"4V7", 4, 7, 0}, {"d1v2u3", 1, 2, 3}};
    for (const Case& c : cases) {
        VisElem field;
        field.setAttr("SubTxtNo", c.value, false);
        EXPECT_EQ(field.subTextD, c.d) << c.value;
        EXPECT_EQ(field.subTextV, c.v) << c.value;
        EXPECT_EQ(field.subTextU, c.u) << c.value;
    }
}

TEST_F(ElementField, SelectorsFollowTheNameAndTheLastMatchWins) {
    struct Case {
        const char* value;
        const char* name;
        int16_t selector;
    };
    // The text from "->" on is cut from all three names and turned into the selector, while a dot
    // stays part of the name. A field holds one selector, so "setup,maxRange" ends as maxRange,
    // and without an arrow it is value.
    const Case cases[] = {
        {"Motor.speed->maxRange", "Motor.speed", VisElem::maxRange},
        {"x->setup", "x", VisElem::setup},
        {"x->minRange", "x", VisElem::minRange},
        {"x->setup,maxRange", "x", VisElem::maxRange},
        {"plain", "plain", VisElem::value},
    };
    for (const Case& c : cases) {
        VisElem field;
        field.setAttr("Name", c.value, false);
        EXPECT_EQ(field.getTargetName(), c.name) << c.value;
        EXPECT_EQ(field.getElementName(), c.name) << c.value;
        EXPECT_EQ(field.getNameText(), c.name) << c.value;
        EXPECT_EQ(field.getSelector(), c.selector) << c.value;
    }
}

TEST_F(ElementField, OtherAttributesAndTheOptionText) {
    VisElem field;
    // The text is 310 characters long and gets cut to maxOptionLength. ME and PL stand at the
    // front, so they survive the cut and reach editMode and accessLevel.
    field.setAttr("Option", "ME=2 PL=3 " + std::string(300, 'x'), false);
    field.setAttr("Color", "RED", false);
    field.setAttr("ColorBk", "BLUE", false);
    field.setAttr("DID", "12", false);
    field.setAttr("Rot", "90", false);
    // An attribute the field does not know must not disturb the ones set before it.
    field.setAttr("Unknown", "1", false);
    EXPECT_EQ(field.getOptionText().size(), VisElem::maxOptionLength);
    EXPECT_EQ(field.editMode, 2);
    EXPECT_EQ(field.accessLevel, 3);
    EXPECT_EQ(field.textColor, "RED");
    EXPECT_EQ(field.bkColor, "BLUE");
    EXPECT_EQ(field.getDid(), "12");
    EXPECT_EQ(field.getRotation(), 90);
}

TEST_F(ElementField, ConstructorsCopyAndCount) {
    // The counter is shared by all fields of the process, so the test compares with its value at
    // the start and not with absolute numbers.
    const int32_t before = VisElem::count();
    BoxDefinition box;
    VisElem made(std::string(200, 'n'), &box, 5, 6, "PL=4");
    // The target name used for the lookup is limited to 149 characters, while the name text keeps
    // all 200.
    EXPECT_EQ(made.getTargetName().size(), 149U);
    EXPECT_EQ(made.getNameText().size(), 200U);
    EXPECT_EQ(made.accessLevel, 4);
    made.setOrigin("here");
    // Only the address matters here. The box is not a Surface, so the pointer must never be
    // dereferenced; the test merely checks that the clone carries the same one.
    made.setSurface(reinterpret_cast<Surface*>(&box));
    {
        // The clone lives in an inner scope so that its destructor runs before the last check: the
        // count goes from before + 2 back to before + 1.
        const std::unique_ptr<VisObj> copy = cloneVisObj(made, nullptr);
        ASSERT_NE(copy, nullptr);
        auto* field = static_cast<VisElem*>(copy.get());
        EXPECT_EQ(VisElem::count(), before + 2);
        EXPECT_EQ(field->getTargetName(), made.getTargetName());
        EXPECT_EQ(field->getDefinition(), &box);
        EXPECT_EQ(field->getOrigin(), "here");
        EXPECT_EQ(field->posX, 5);
        EXPECT_EQ(field->accessLevel, 4);
        EXPECT_EQ(field->getSurface(), made.getSurface());
    }
    EXPECT_EQ(VisElem::count(), before + 1);
}

TEST_F(ElementField, TheReaderKeepsContextDidAndSurface) {
    dir.write("statmach.txt", "###1 template\r\n");
    ImportXml importer;
    XmlParser parser;
    const auto parsed = parser.parse(R"(<MODEL><MODULDEF><MODUL ID="System"><SURFACE_VIS DID="1">)"
                                     R"(<ELEM DID="4" Name="a->setup" xpos="3" ypos="4s"/></SURFACE_VIS>)"
                                     R"(</MODUL></MODULDEF></MODEL>)",
                                     "modul.xml");
    ASSERT_TRUE(parsed.root);
    importer.importSections(parsed.root);
    const ModulDef* system = findModulDef("System");
    ASSERT_NE(system, nullptr);
    const Surface* surface = system->getFirstSurface();
    ASSERT_NE(surface, nullptr);
    const auto* field = dynamic_cast<const VisElem*>(surface->getFirstVisObj());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getDid(), "4");
    // The origin follows the nesting of the XML, adding ID or DID after each tag that has one.
    // MODULDEF has neither and stands alone, and the path begins with SDL, not with the root tag
    // MODEL.
    EXPECT_EQ(field->getOrigin(), "???\tSDL/MODULDEF/MODUL/ID System/SURFACE_VIS/DID 1/ELEM/DID 4/");
    EXPECT_EQ(field->getSurface(), surface);
    EXPECT_EQ(field->getSelector(), VisElem::setup);
    // xpos "3" is stored doubled as 6. The s in ypos "4s" is reported because this surface's
    // fields are not read in the controller form.
    EXPECT_EQ(field->posX, 6);
    EXPECT_TRUE(reported(142, "No -s in Vis"));
}

// --- Binding and checks ----------------------------------------------------------------------------------

TEST_F(ElementField, BindingFindsTheElementOrReportsIt) {
    Modul root("Root", nullptr);
    FakeElement* speed = addElement(root, "speed", 1);
    struct Case {
        const char* name;
        bool bound;
        bool reports3;
    };
    // The PC_ names refer to no element of the tree, so they stay unbound without a message. Any
    // other name that is not found gives message 3 exactly once, with the name as its argument.
    const Case cases[] = {
        {"speed", true, false},        {"Nix", false, true},         {"PC_SYSTIME", false, false},
        {"PC_SYSDATE", false, false},  {"PC_RECTIME", false, false}, {"PC_RECDATE", false, false},
        {"PC_PWDLEVEL", false, false},
    };
    for (const Case& c : cases) {
        lineSink->toolLines.clear();
        VisElem field;
        field.setAttr("Name", c.name, false);
        field.bind(&root);
        EXPECT_EQ(field.getElement(), c.bound ? speed : nullptr) << c.name;
        EXPECT_EQ(reported(3, c.name), c.reports3) << c.name;
        EXPECT_EQ(reports(), c.reports3 ? 1U : 0U) << c.name;
    }
}

TEST_F(ElementField, AboutBoxesLookOutwards) {
    Modul root("Root", nullptr);
    addElement(root, "version", 0);
    // The version element sits in the parent and the field is bound against the child, so it can
    // only be found by a search that continues outwards from the about box.
    Modul* about = root.appendChild(std::make_unique<Modul>("AboutBox_", &root));
    VisElem field;
    field.setAttr("Name", "version", false);
    field.bind(about);
    EXPECT_NE(field.getElement(), nullptr);
    EXPECT_EQ(reports(), 0U);
}

TEST_F(ElementField, ElementsOfIndistinctModules) {
    struct Case {
        int16_t surfaceType;
        int16_t assignType;
        bool bindingModuleGlobal;
        int expected;
    };
    // On a controller surface, assign types 6 and 21 give message 206 and type 1 gives none. On a
    // visualisation surface the message is 207, and it depends on the binding module: with root
    // not global it appears, with root global it does not.
    const Case cases[] = {
        {Surface::SURFACE_CTR, 6, false, 206}, {Surface::SURFACE_CTR, 21, false, 206},
        {Surface::SURFACE_CTR, 1, false, 0},   {Surface::SURFACE_VIS, 1, false, 207},
        {Surface::SURFACE_VIS, 1, true, 0},
    };
    for (const Case& c : cases) {
        lineSink->toolLines.clear();
        Modul root("Root", nullptr);
        Modul* holder = root.appendChild(std::make_unique<Modul>("Holder", &root));
        // The holder is global in every case, so the flag on root is the only module setting that
        // varies.
        holder->globalData = 1;
        root.globalData = c.bindingModuleGlobal ? 1 : 0;
        // A name of its own per case: the error handler says a message with the same text once.
        const std::string name = "io" + std::to_string(c.assignType) + "_" + std::to_string(c.surfaceType);
        addElement(*holder, name, c.assignType);
        Surface surface(c.surfaceType);
        VisElem field;
        field.setAttr("Name", "Holder." + name, false);
        // The surface has to be known before bind(), because its type decides which of the
        // messages applies.
        field.setSurface(&surface);
        field.bind(&root);
        ASSERT_NE(field.getElement(), nullptr);
        // The two messages name different things: 206 the element, 207 the module that holds it.
        if (c.expected == 206) {
            EXPECT_TRUE(reported(206, name));
        } else if (c.expected == 207) {
            EXPECT_TRUE(reported(207, "Holder"));
        }
        EXPECT_EQ(reports(), c.expected ? 1U : 0U) << c.surfaceType << " " << c.assignType;
    }
}

TEST_F(ElementField, ChecksReportUnderTheFieldsOrigin) {
    BoxDefinition bar;
    bar.kind = 1;
    struct Case {
        VisDef* definition;
        const char* option;
        const char* rotation;
        std::vector<int> expected;
    };
    // Each row breaks at most one rule: a bar without DI gives 75, a missing definition 4, NC
    // together with DI=V 85, and a rotation of 45 a free text. The first row is the valid bar and
    // must stay silent. None of these checks needs a bound element.
    const std::vector<Case> cases = {
        {&bar, "DI=H", "0", {}},
        {&bar, "", "0", {75}},
        {nullptr, "", "0", {4}},
        {&bar, "DI=V NC=(3)", "0", {85}},
        {&bar, "DI=V", "45", {ErrHandler::freeText}},
    };
    for (const Case& c : cases) {
        lineSink->toolLines.clear();
        VisElem field("f", c.definition, 0, 0, c.option);
        field.setAttr("Option", c.option, false);
        field.setAttr("Rot", c.rotation, false);
        field.setOrigin("ORIGIN/");
        field.check();
        // Comparing the number of lines too catches extra messages, which the search for the
        // expected ones would let pass.
        EXPECT_EQ(reports(), c.expected.size()) << c.option;
        for (const int number : c.expected) {
            // Messages 75 and 4 carry the field's name, 85 the class name, and the rotation
            // message its whole text.
            const char* argument = number == 75 || number == 4 ? "f"
                                   : number == 85              ? "VisElem"
                                                               : "Rotation:zulaessig sind nur 90, 180 und 270";
            EXPECT_TRUE(reported(number, argument)) << number;
        }
        for (const std::string& line : lineSink->toolLines) {
            EXPECT_NE(line.find("ORIGIN/"), std::string::npos) << line;
        }
    }
}

// --- Drawing ---------------------------------------------------------------------------------------------

TEST_F(ElementField, AFieldIsDrawnByItsDefinitionAtItsPositionAndZoom) {
    Modul root("Root", nullptr);
    addElement(root, "v", 0);
    BoxDefinition box;
    VisElem field("v", &box, 40, -30, "");
    field.zoom = 50;
    field.bind(&root);
    Canvas canvas;
    field.drawStatic(testView.on(canvas.dc));
    // At half zoom the picture is doubled, the position with it: the box spans (80, 60) to (120, 80).
    EXPECT_EQ(canvas.at(81, 61), platform::rgb(0, 0, 0));
    EXPECT_EQ(canvas.at(118, 78), platform::rgb(0, 0, 0));
    // The four white probes lie two pixels outside each edge, to the right, below, left and above,
    // so a box that is shifted or scaled wrongly hits at least one of them or misses a black one.
    EXPECT_EQ(canvas.at(122, 62), platform::rgb(255, 255, 255));
    EXPECT_EQ(canvas.at(82, 82), platform::rgb(255, 255, 255));
    EXPECT_EQ(canvas.at(78, 62), platform::rgb(255, 255, 255));
    EXPECT_EQ(canvas.at(82, 58), platform::rgb(255, 255, 255));
    EXPECT_EQ(box.drawnWith.size(), 1U);
    // getRect() stays in unzoomed units: 40 + 0 on the left and 40 + 20 on the right, although the
    // picture is drawn at twice the size.
    EXPECT_EQ(field.getRect(testView.state).left, 40);
    EXPECT_EQ(field.getRect(testView.state).right, 60);
}

TEST_F(ElementField, AnUnknownElementOrDefinitionDrawsNothing) {
    Modul root("Root", nullptr);
    addElement(root, "v", 0);
    BoxDefinition box;
    VisElem unknown("nix", &box, 40, -30, "");
    unknown.bind(&root);
    // This field finds its element, so bind() reports nothing; it stays blank only because no
    // definition exists to draw it.
    VisElem undefined("v", nullptr, 40, -30, "");
    undefined.bind(&root);
    Canvas canvas;
    unknown.drawStatic(testView.on(canvas.dc));
    undefined.drawStatic(testView.on(canvas.dc));
    unknown.update(testView.on(canvas.dc));
    EXPECT_TRUE(canvas.allWhite());
    EXPECT_TRUE(box.drawnWith.empty());
    // The single report comes from binding the unknown name. Drawing and updating such a field
    // must not repeat it.
    EXPECT_EQ(reports(), 1U);
}

TEST_F(ElementField, UpdateRedrawsOnlyOnChange) {
    setModeFlag(MODE_VISUALIZE);
    Modul root("Root", nullptr);
    FakeElement* v = addElement(root, "v", 1);
    BoxDefinition box;
    VisElem field("v", &box, 0, 0, "PL=5");
    field.bind(&root);
    Canvas canvas;
    // The first drawing also remembers what was shown, and update() compares against that. Without
    // it the next update would not know that nothing has changed.
    field.drawStatic(testView.on(canvas.dc));
    ASSERT_EQ(box.drawnWith.size(), 1U);
    field.update(testView.on(canvas.dc));
    EXPECT_EQ(box.drawnWith.size(), 1U);
    v->shown = 3.0;
    field.update(testView.on(canvas.dc));
    // The second call shows that the redraw stored the new value: 3.0 is drawn once, not on every
    // update.
    field.update(testView.on(canvas.dc));
    EXPECT_EQ(box.drawnWith.size(), 2U);
    v->state = 1;
    field.update(testView.on(canvas.dc));
    EXPECT_EQ(box.drawnWith.size(), 3U);
    // Operability alone changes what is drawn too.
    elementState().accessLevel = 5;
    field.update(testView.on(canvas.dc));
    field.update(testView.on(canvas.dc));
    // The first three drawings, for the start, the value and the state, happen below level 5 and
    // carry 0. Raising the level to 5 meets PL=5, so the fourth carries 1.
    EXPECT_EQ(box.drawnWith, (std::vector<int>{0, 0, 0, 1}));
}

// --- Operability -----------------------------------------------------------------------------------------

struct OperabilityCase {
    int16_t assignType;
    // The raw mode word, so that rows can also use combinations that are none of the three named
    // modes.
    uint16_t mode;
    const char* option;
    int16_t level;
    int recording; // 0 none, 1 burst, 2 playback
    int expected;
};

// googletest finds this function through the parameter's namespace and prints a failing row with
// it; otherwise it would show the bytes of the struct.
void PrintTo(const OperabilityCase& c, std::ostream* out) {
    *out << "type " << c.assignType << " mode " << c.mode << " \"" << c.option << "\" L" << c.level << " rec "
         << c.recording;
}

// The fixture already derives from the googletest base class, so only the parameter interface is
// added. Using TestWithParam as well would bring in that base twice.
class ElementFieldOperability : public ElementField, public testing::WithParamInterface<OperabilityCase> {};

TEST_P(ElementFieldOperability, FollowsTheTable) {
    const OperabilityCase& c = GetParam();
    modeState().ModeFlags = c.mode;
    elementState().accessLevel = c.level;
    runModel().system = std::make_unique<PlugInSystem>(u"T");
    // The recording column becomes two separate settings, burst mode for 1 and run mode 2 for
    // playback, so a row never has both.
    runModel().system->setBurstMode(c.recording == 1);
    runModel().system->setRunMode(c.recording == 2 ? 2 : 0);
    // Forcing is switched on for every row. The output rows that expect 0 thus show that the force
    // mode alone does not open an output.
    systemSettings().forceMode = 1;
    Modul root("Root", nullptr);
    addElement(root, "e", c.assignType);
    // No definition is given, since operability depends on the element, the options and the global
    // state, not on how the field is drawn.
    VisElem field("e", nullptr, 0, 0, c.option);
    field.bind(&root);
    EXPECT_EQ(field.isOperable(), c.expected);
}

// Each of the three modes has the lowest bit set, and at most one of 0x080 and 0x100 in addition.
// The table's rows outside them break this rule: 0x080 and 0x180 lack the lowest bit, and 0x181
// has both others.
constexpr uint16_t vis = 0x001;
constexpr uint16_t sim = 0x081;
constexpr uint16_t noEmb = 0x101;

// Rows often come in pairs around a limit, so a changed limit affects both. PL=5 fails at level 4,
// while PL=7 passes at level 5 because level 5 is enough by itself. ME=0 raises the limit for
// parameters to 10: 9 fails, 10 passes. A key, type 23, is operable even with mode 0, but not
// during a burst recording.
INSTANTIATE_TEST_SUITE_P(Table, ElementFieldOperability,
                         testing::Values(
                             // Parameters: PL against the level, or level 5.
                             OperabilityCase{1, vis, "PL=5", 5, 0, 1}, OperabilityCase{1, vis, "PL=7", 5, 0, 1},
                             OperabilityCase{1, vis, "PL=5", 4, 0, 0}, OperabilityCase{1, vis, "", 0, 0, 1},
                             OperabilityCase{1, sim, "PL=5", 4, 0, 0}, OperabilityCase{1, noEmb, "PL=3", 3, 0, 1},
                             OperabilityCase{1, vis, "ME=0", 9, 0, 0}, OperabilityCase{1, vis, "ME=0", 10, 0, 1},
                             OperabilityCase{24, vis, "PL=2", 1, 0, 0}, OperabilityCase{31, noEmb, "PL=2", 2, 0, 1},
                             // Events always, inputs only in a simulation, system data from level 10.
                             OperabilityCase{2, vis, "PL=9", 0, 0, 1}, OperabilityCase{6, vis, "", 10, 0, 0},
                             OperabilityCase{6, sim, "", 0, 0, 1}, OperabilityCase{8, noEmb, "", 10, 0, 0},
                             OperabilityCase{10, sim, "", 0, 0, 1}, OperabilityCase{17, vis, "PL=3", 2, 0, 0},
                             OperabilityCase{17, vis, "PL=3", 3, 0, 1}, OperabilityCase{17, sim, "PL=11", 9, 0, 0},
                             OperabilityCase{17, sim, "PL=11", 10, 0, 1},
                             // Outputs with the force mode: online only in a visualisation (no host here),
                             // and only while "Diag" or the simulation's diagnosis mode opens them (neither
                             // here).
                             OperabilityCase{7, vis, "", 10, 0, 0}, OperabilityCase{7, sim, "", 0, 0, 0},
                             OperabilityCase{9, noEmb, "", 0, 0, 0},
                             // Input events from level 5, keys always, unknown types never.
                             OperabilityCase{29, vis, "", 4, 0, 0}, OperabilityCase{29, sim, "", 5, 0, 1},
                             OperabilityCase{23, 0, "ME=0", 0, 0, 1}, OperabilityCase{3, vis, "", 10, 0, 0},
                             // Modes outside the three.
                             OperabilityCase{0, 0, "", 10, 0, 0}, OperabilityCase{0, 0x080, "", 10, 0, 0},
                             OperabilityCase{0, 0x180, "", 10, 0, 0}, OperabilityCase{0, 0x181, "", 10, 0, 0},
                             // Burst recording: local and event fields; playback: local fields alone.
                             OperabilityCase{0, vis, "", 10, 1, 1}, OperabilityCase{2, vis, "", 10, 1, 1},
                             OperabilityCase{1, vis, "", 10, 1, 0}, OperabilityCase{23, vis, "", 10, 1, 0},
                             OperabilityCase{0, vis, "", 10, 2, 1}, OperabilityCase{2, vis, "", 10, 2, 0},
                             OperabilityCase{1, sim, "", 10, 2, 0}));

TEST_F(ElementField, AFieldWithoutElementOrAssignIsNotOperable) {
    modeState().ModeFlags = vis;
    elementState().accessLevel = 10;
    Modul root("Root", nullptr);
    // The element exists and is found, but it has no assign and therefore no type to decide by.
    // Mode and level are as favourable as they can be, so the 0 can come only from that.
    root.appendElement(std::make_unique<Element>("plain", 4, nullptr));
    VisElem plain("plain", nullptr, 0, 0, "");
    plain.bind(&root);
    VisElem pc("PC_SYSTIME", nullptr, 0, 0, "");
    pc.bind(&root);
    EXPECT_EQ(plain.isOperable(), 0);
    EXPECT_EQ(pc.isOperable(), 0);
}

// --- Input -----------------------------------------------------------------------------------------------

TEST_F(ElementField, AKeyFieldsDoubleClickQueuesTwiceAndSetsOnce) {
    modeState().ModeFlags = vis;
    RecordingKeys keys;
    // The shared state keeps a raw pointer to this local object, hence the reset to nullptr at the
    // end of the test.
    elemFieldState().keys = &keys;
    Modul root("Root", nullptr);
    FakeElement* key = addElement(root, "k", 23);
    // The key code is taken from the assign string and the display from the field's displayNumber,
    // which together give the pair {2, 65}.
    key->getAssign()->setAssignString("65");
    VisElem field("k", nullptr, 0, 0, "");
    field.displayNumber = 2;
    field.bind(&root);
    // The window sends a double click as event 4 and then event 1.
    EXPECT_EQ(field.onInput(testView.input(), 0, 0, 4), 1);
    // Event 4 queues the key but does not set the element. The event 1 that follows queues it
    // again and sets 1.0, and event 3 sets 0.0 and releases the display, so two queued keys go
    // with one press.
    EXPECT_TRUE(key->setValues.empty());
    EXPECT_EQ(field.onInput(testView.input(), 0, 0, 1), 1);
    EXPECT_EQ(field.onInput(testView.input(), 0, 0, 3), 1);
    EXPECT_EQ(keys.queued, (std::vector<std::pair<int16_t, int16_t>>{{2, 65}, {2, 65}}));
    EXPECT_EQ(key->setValues, (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(keys.released, (std::vector<int16_t>{2}));
    elemFieldState().keys = nullptr;
}

TEST_F(ElementField, APushButtonPutsOneAndZero) {
    modeState().ModeFlags = vis;
    Modul root("Root", nullptr);
    FakeElement* button = addElement(root, "b", 0);
    VisElem field("b", nullptr, 0, 0, "ME=3");
    field.bind(&root);
    EXPECT_EQ(field.onInput(testView.input(), 0, 0, 1), 1);
    // Only pressing and releasing write a value. Event 2 in between is not consumed and must leave
    // putValues alone.
    EXPECT_EQ(field.onInput(testView.input(), 0, 0, 2), 0);
    EXPECT_EQ(field.onInput(testView.input(), 0, 0, 3), 1);
    EXPECT_EQ(button->putValues, (std::vector<double>{1.0, 0.0}));
}

TEST_F(ElementField, ASpinStepIsRefusedWhereAClickWouldBe) {
    modeState().ModeFlags = vis;
    Modul root("Root", nullptr);
    FakeElement* v = addElement(root, "v", 1);
    VisElem field("v", nullptr, 0, 0, "ME=2 PL=7");
    field.bind(&root);
    elementState().accessLevel = 4;
    // PL=7 at level 4 misses both the field's own level and level 5.
    EXPECT_EQ(field.onSpinChange(3.0), 0);
    runModel().system = std::make_unique<PlugInSystem>(u"T");
    runModel().system->setRunMode(2);
    // The level is raised only after playback has been switched on, so the second refusal is due
    // to the playback alone. The steps 3.0 and 4.0 must leave no trace in either vector.
    elementState().accessLevel = 10;
    EXPECT_EQ(field.onSpinChange(4.0), 0);
    runModel().system->setRunMode(0);
    EXPECT_EQ(field.onSpinChange(5.0), 1);
    EXPECT_EQ(v->setValues, (std::vector<double>{5.0}));
    EXPECT_EQ(v->putValues, (std::vector<double>{5.0}));
}

// --- Design compilation ---------------------------------------------------------------------------------

TEST_F(ElementField, UsageFlagsFollowTheDefinitionAndTheModes) {
    BoxDefinition plain;
    BoxDefinition text;
    text.kind = 2;
    struct Case {
        VisDef* definition;
        const char* option;
        uint16_t expected;
    };
    // Bits add up: 0x001 is there in every row, a text adds 0x100, MD=4 adds 0x200 and MD=2 adds
    // 0x400, so MD=6 gives 0x601. ME=1 adds all three upper bits even for a field that is not a
    // text, giving 0x701.
    const Case cases[] = {
        {&plain, "", 0x001},     {&text, "", 0x101},      {&plain, "ME=1", 0x701},
        {&plain, "MD=4", 0x201}, {&plain, "MD=2", 0x401}, {&plain, "MD=6", 0x601},
    };
    for (const Case& c : cases) {
        // Module and element are new in each round so that no flags from the previous row remain
        // on the element.
        Modul root("Root", nullptr);
        FakeElement* e = addElement(root, "e", 1);
        VisElem field("e", c.definition, 0, 0, c.option);
        field.bind(&root);
        field.registerElementUse(&root);
        EXPECT_EQ(e->getUseFlags(), c.expected) << c.option;
    }
}

TEST_F(ElementField, BarFieldsAreCountedAlongTheChain) {
    BoxDefinition bar;
    bar.kind = 1;
    BoxDefinition text;
    text.kind = 2;
    auto first = std::make_unique<VisElem>("a", &bar, 0, 0, "");
    // Each field owns its successor, so first holds the whole chain of bar, text and bar. Counting
    // has to continue past the text in the middle to reach 2.
    first->setNext(std::make_unique<VisElem>("b", &text, 0, 0, ""));
    first->getNext()->setNext(std::make_unique<VisElem>("c", &bar, 0, 0, ""));
    EXPECT_EQ(first->countBarFields(), 2);
    first->markPrintSurface();
    // The mark is checked on the second field, a text, to show that the call on the first one
    // walks the chain and does not stop at bars.
    EXPECT_NE(static_cast<VisElem*>(first->getNext())->modeBits & VisFormat::bigModeBit, 0);
}

// --- Tool tips -------------------------------------------------------------------------------------------

TEST_F(ElementField, ToolTexts) {
    Modul root("Root", nullptr);
    root.appendElement(std::make_unique<Element>("speed", 4, nullptr));
    // Without an information text the tip is the description, and without both the name; never
    // question marks.
    auto level = std::make_unique<Element>("level", 4, nullptr);
    level->setDesc(u"Füllstand");
    root.appendElement(std::move(level));
    auto pressure = std::make_unique<Element>("pressure", 4, nullptr);
    pressure->setDesc(u"Druck");
    pressure->setInfo(u"Druck am Boden");
    root.appendElement(std::move(pressure));
    struct Case {
        const char* name;
        int16_t mode;
        const char* option;
        std::u16string expected;
    };
    // Mode 0 shows one text, the first present of information, description and name. Mode 2
    // appends a second one in brackets, but never repeats the first: "speed" has only its name and
    // stays as it is. SN=1 keeps the name out of the brackets, so "level" loses them while
    // "pressure" shows its description there.
    const Case cases[] = {
        {"speed", 0, "", u"speed"},
        {"speed", 2, "", u"speed"},
        {"level", 0, "", u"Füllstand"},
        {"level", 2, "", u"Füllstand (level)"},
        {"level", 2, "SN=1", u"Füllstand"},
        {"pressure", 0, "", u"Druck am Boden"},
        {"pressure", 2, "SN=1", u"Druck am Boden (Druck)"},
        {"PC_SYSTIME", 2, "", u"#SYSDATE"},
        {"PC_SYSDATE", 0, "", u"#SYSTIME"},
        {"PC_RECTIME", 0, "", u"#RECDATE"},
        {"PC_RECDATE", 0, "", u"#RECTIME"},
        {"PC_PWDLEVEL", 0, "", u""},
    };
    for (const Case& c : cases) {
        systemSettings().tooltipMode = c.mode;
        VisElem field(c.name, nullptr, 0, 0, c.option);
        field.bind(&root);
        EXPECT_EQ(field.toolText(), c.expected) << c.name;
    }
}

class RecordingHost : public ElemFieldHost {
public:
    // This host offers no spin button, so a field drawn with it has to cope with a null result.
    std::unique_ptr<SpinControl> makeSpinControl(const platform::Rect&) override { return nullptr; }
    // The text arrives as a view and is copied, because the record is read after the call has
    // ended. Additions and updates share one list, with the flag telling them apart, so their
    // order stays visible.
    void addTool(int32_t id, const platform::Rect& rect, std::u16string_view text) override {
        tools.push_back({id, rect, std::u16string(text), true});
    }
    void updateTool(int32_t id, const platform::Rect& rect, std::u16string_view text) override {
        tools.push_back({id, rect, std::u16string(text), false});
    }
    platform::Point scrollPosition() const override { return {}; }

    struct Tool {
        int32_t id;
        platform::Rect rect;
        std::u16string text;
        bool added;
    };
    std::vector<Tool> tools;
};

TEST_F(ElementField, ToolsAreAddedOnceThenUpdatedUntilReset) {
    RecordingHost host;
    testView.state.elemFields = &host;
    BoxDefinition box;
    VisElem first("PC_SYSDATE", &box, 10, 20, "");
    VisElem second("PC_RECDATE", &box, 0, 0, "");
    first.addTooltip(testView.state, 5, 100);
    second.addTooltip(testView.state, 0, 0);
    // The field remembers its tool, so the same call now updates number 1. After resetState() it
    // has none and gets a fresh number, 3, not its old one.
    first.addTooltip(testView.state, 5, 100);
    first.resetState();
    first.addTooltip(testView.state, 5, 100);
    ASSERT_EQ(host.tools.size(), 4U);
    EXPECT_TRUE(host.tools[0].added);
    EXPECT_EQ(host.tools[0].id, 1);
    EXPECT_EQ(host.tools[1].id, 2);
    EXPECT_FALSE(host.tools[2].added);
    EXPECT_EQ(host.tools[2].id, 1);
    EXPECT_TRUE(host.tools[3].added);
    EXPECT_EQ(host.tools[3].id, 3);
    EXPECT_EQ(host.tools[0].text, u"#SYSTIME");
    // The field's rectangle (10, 20)-(30, 10) with y counted downwards from 100.
    EXPECT_EQ(host.tools[0].rect.left, 15);
    // With an origin of 5 and 100, x is added and y subtracted: 10 + 5 = 15 and 30 + 5 = 35, 100 -
    // 20 = 80 and 100 - 10 = 90.
    EXPECT_EQ(host.tools[0].rect.top, 80);
    EXPECT_EQ(host.tools[0].rect.right, 35);
    EXPECT_EQ(host.tools[0].rect.bottom, 90);
    testView.state.elemFields = nullptr;
}

// --- The spin button ------------------------------------------------------------------------------------

class RecordingSpin : public SpinControl {
public:
    // A test clears alive to act as if the window had been destroyed while the field still holds
    // the control object.
    bool exists() const override { return alive; }
    void setRange(double l, double h) override {
        low = l;
        high = h;
    }
    void setPosition(double value) override { position = value; }
    void moveTo(const platform::Rect& rect) override { moves.push_back(rect); }
    void enable(bool on) override { enabled.push_back(on); }
    void redrawNow() override { ++redraws; }

    bool alive = true;
    // The starting value -1 differs from both limits the test sets, -5 and 50, so a missing
    // setRange() call shows up.
    double low = -1.0, high = -1.0, position = -1.0;
    std::vector<platform::Rect> moves;
    std::vector<bool> enabled;
    int redraws = 0;
};

class SpinHost : public RecordingHost {
public:
    std::unique_ptr<SpinControl> makeSpinControl(const platform::Rect& rect) override {
        made.push_back(rect);
        auto spin = std::make_unique<RecordingSpin>();
        // The field owns the control; last merely borrows it and is valid only until the field
        // drops it. After a second creation it points to the new one.
        last = spin.get();
        return spin;
    }
    // A scroll offset with two different numbers reveals an offset that is forgotten or has its
    // axes exchanged.
    platform::Point scrollPosition() const override { return {3, 4}; }

    std::vector<platform::Rect> made;
    RecordingSpin* last = nullptr;
};

class ElementFieldSpin : public ElementField {
protected:
    ENum* addNumber(Modul& modul, const std::string& name) {
        DNum* device = newDNum();
        device->setAttr("ID", u"NSpin");
        // These limits are expected to come back as the range of the spin button.
        device->low = -5.0;
        device->high = 50.0;
        definition.name = name;
        definition.deviceName = "NSpin";
        definition.byteSize = 2;
        return static_cast<ENum*>(
            modul.appendElement(std::make_unique<ENum>(device, &definition, std::make_unique<Assign>(int16_t{1}))));
    }

    // The number element gets a pointer to this definition, so it must outlive the module. As a
    // fixture member it is destroyed after the locals of the test body. All numbers added in one
    // test share it.
    ElementDef definition;
};

bool sameRect(const platform::Rect& a, const platform::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ElementFieldSpin, IsMadeOnceMovedAndDisabledWhenTheFieldIsNoLongerOperable) {
    modeState().ModeFlags = vis;
    SpinHost host;
    testView.state.elemFields = &host;
    Modul root("Root", nullptr);
    ENum* number = addNumber(root, "n");
    ASSERT_NE(number, nullptr);
    BoxDefinition box;
    VisElem field("n", &box, 40, -30, "ME=2 PL=7");
    field.bind(&root);
    Canvas canvas;

    // Level 4 is below both 5 and the field's PL=7, so the field is not operable and no button may
    // be requested.
    elementState().accessLevel = 4;
    field.drawStatic(testView.on(canvas.dc));
    EXPECT_TRUE(host.made.empty());

    elementState().accessLevel = 7;
    field.drawStatic(testView.on(canvas.dc));
    ASSERT_EQ(host.made.size(), 1U);
    // The button begins at the value's right edge, 40 + 20 = 60, and is 10 wide and 18 high.
    EXPECT_TRUE(sameRect(host.made[0], {60, 12, 70, 30}));
    EXPECT_EQ(host.last->low, -5.0);
    EXPECT_EQ(host.last->high, 50.0);
    field.drawStatic(testView.on(canvas.dc));
    ASSERT_EQ(host.made.size(), 1U);
    ASSERT_EQ(host.last->moves.size(), 1U);
    // Drawing again moves the existing button and keeps its size. Compared with the first
    // rectangle it lies 4 higher and 13 further left: the scroll offset accounts for 4 and 3, and
    // the remaining 10 equals the button's width.
    EXPECT_TRUE(sameRect(host.last->moves[0], {47, 8, 57, 26}));
    EXPECT_EQ(host.last->enabled.back(), true);
    // The value stays out of the unit's way and the field's rectangle holds the button.
    EXPECT_EQ(field.getRect(testView.state).right, 70);

    // The access level drops: the button goes dead and a step through it changes nothing.
    elementState().accessLevel = 4;
    // No value has changed here, so it is the lost operability that update() has to pass on to the
    // button. The refusal that follows comes from the field's own check and does not rely on the
    // button being dead.
    field.update(testView.on(canvas.dc));
    EXPECT_EQ(host.last->enabled.back(), false);
    EXPECT_EQ(field.onSpinChange(3.0), 0);

    // A destroyed button is made again.
    elementState().accessLevel = 7;
    // exists() now returns false, so the field must not move the old control but ask the host for
    // another, which raises the count to 2.
    host.last->alive = false;
    field.drawStatic(testView.on(canvas.dc));
    EXPECT_EQ(host.made.size(), 2U);
    testView.state.elemFields = nullptr;
}

} // namespace
