/*
 * Takes surfaces and the objects they own through reading attributes, checks, binding, copying,
 * counting and the output of C code. Surfaces form a linked list, and a call on the first one
 * mostly works on the whole list, so tests build a list, make one call and then walk it. The
 * objects are largely TestObj instances, which note what reaches them and then call the base
 * version so the pass goes on. Messages are read back with the context they were reported under,
 * which is how a test knows which surface was meant. The C output goes into a sink that records it
 * and hands out predictable names and offsets.
 */
#include "lumeno/surface/Surface.h"

#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/actionobj/AKeyGlobal.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/VisObj.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "tests/support/CSyntaxCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Attribute values are UTF-16, while the case tables keep them as narrow text in code page 1252.
std::u16string w(const std::string& text) {
    return platform::windows1252ToUtf16(text);
}

// A surface object of any type number that answers what a surface asks of its objects and keeps
// what it was told.
class TestObj : public VisObj {
public:
    // The nesting step is 1 for an object that opens a condition, -1 for one that closes it and 0
    // for the rest.
    explicit TestObj(int16_t type, int16_t nesting = 0) : type_(type), nesting_(nesting) {}

    int16_t getType() const override { return type_; }
    // Answers by type number, so the surface check for a menu beside a folder can be driven by
    // types alone.
    VisObj* findMenuBegin() override { return type_ == VisType::MenuBegin ? this : VisObj::findMenuBegin(); }
    VisObj* findFolder() override { return type_ == VisType::Folder ? this : VisObj::findFolder(); }
    // An opening condition counts up, a closing one down.
    void checkCondNesting(int16_t& depth, int16_t& minimum) override {
        // The step is added before the minimum is taken, so a closing object counts at its own
        // place. Closing and then opening ends at depth 0 but leaves the minimum at -1, which is
        // how a wrong order is told from a wrong number.
        depth = static_cast<int16_t>(depth + nesting_);
        minimum = std::min(minimum, depth);
        VisObj::checkCondNesting(depth, minimum);
    }
    void check() override {
        ++checks;
        VisObj::check();
    }
    // Notes the surface it was given, which must be the one that owns the object.
    void checkSurfaceKind(Surface* surface) override {
        kindCheckedOn = surface;
        VisObj::checkSurfaceKind(surface);
    }
    void bind(Modul* modul) override {
        boundTo = modul;
        VisObj::bind(modul);
    }
    void markUsed() override {
        received.push_back("markUsed");
        VisObj::markUsed();
    }
    void markPrintSurface() override {
        received.push_back("markPrintSurface");
        VisObj::markPrintSurface();
    }
    void resetBinDataOffset() override {
        // The text is the name of the surface's pass, in the plural, and not of this method,
        // because the pass test compares it with the pass name.
        received.push_back("resetBinDataOffsets");
        VisObj::resetBinDataOffset();
    }
    void checkCondition() override {
        received.push_back("checkConditions");
        VisObj::checkCondition();
    }
    void bindEmbDisplay(EmbDisplay* display) override {
        received.push_back("bindEmbDisplays");
        VisObj::bindEmbDisplay(display);
    }
    VisObj* findIconDisplay() override { return iconDisplay ? this : VisObj::findIconDisplay(); }
    // Adds its own number to the base version's, so several objects of one surface sum up.
    int16_t countBarFields() override { return static_cast<int16_t>(barFields + VisObj::countBarFields()); }
    int16_t countMenuItems(int16_t inMenu) override {
        return static_cast<int16_t>(menuItems + VisObj::countMenuItems(inMenu));
    }
    // Takes the larger of its own length and the base version's, unlike the counts above, which
    // are added.
    int16_t maxEditSelLength(Modul* modul) override { return std::max(editSelLength, VisObj::maxEditSelLength(modul)); }

    int checks = 0;
    Surface* kindCheckedOn = nullptr;
    Modul* boundTo = nullptr;
    int16_t barFields = 0;
    int16_t menuItems = 0;
    int16_t editSelLength = 0;
    bool iconDisplay = false;
    // Names of the passes that arrived, in order; a pass that comes twice leaves two entries.
    std::vector<std::string> received;

private:
    int16_t type_;
    int16_t nesting_;
};

// A full view of another module's surface.
class TestFull : public VisObj, public FullViewSource {
public:
    // Both pointers are merely kept, not owned, so the module and the shown surface have to
    // outlive the view. The module may be null, which changes how the view is counted.
    TestFull(Modul* modul, Surface* shown) : modul_(modul), shown_(shown) {}
    int16_t getType() const override { return VisType::Full; }
    Modul* getModul() override { return modul_; }
    Surface* shownSurface() const override { return shown_; }
    platform::Point shownOffset() const override { return {}; }

private:
    Modul* modul_;
    Surface* shown_;
};

// The copy of a test object: same type, bound to the module it is copied for.
std::unique_ptr<VisObj> copyTestObj(const VisObj& source, Modul* modul) {
    // Nothing but the type and the module reaches the copy. Nesting step, counts and the record of
    // passes start afresh, so what a copy holds beyond that was put there by the surface.
    auto copy = std::make_unique<TestObj>(source.getType());
    copy->boundTo = modul;
    return copy;
}

// A copy whose module binding fails.
std::unique_ptr<VisObj> copyUnbindable(const VisObj&, Modul*) {
    // A null result means the object is to be left out of the copied surface.
    return nullptr;
}

std::unique_ptr<Surface> surfaceWith(int16_t type, const std::string& name, const std::vector<int16_t>& objectTypes) {
    auto surface = std::make_unique<Surface>(type);
    // The name goes through the attribute, so one with blanks at its ends is already warned of
    // here. The context "ctx " plus the name then stands in front of messages about this surface.
    surface->setAttr("Nr", w(name));
    surface->setContext("ctx " + name);
    for (int16_t objectType : objectTypes) {
        surface->appendVisObj(std::make_unique<TestObj>(objectType));
    }
    return surface;
}

std::vector<int16_t> objectTypes(const Surface& surface) {
    std::vector<int16_t> types;
    // Follows the chain in order, so comparing the result checks both which objects are there and
    // how they are linked.
    for (const VisObj* o = surface.getFirstVisObj(); o; o = o->getNext()) {
        types.push_back(o->getType());
    }
    return types;
}

// Links the surfaces in the order given and answers the first.
template <typename... Rest> std::unique_ptr<Surface> list(std::unique_ptr<Surface> first, Rest... rest) {
    // Works from the back: the rest is linked first and then handed to the first surface, which
    // owns it from then on. The compile-time condition is needed because a call with no surface
    // left would not compile.
    if constexpr (sizeof...(rest) > 0) {
        first->setNext(list(std::move(rest)...));
    }
    return first;
}

class SurfaceTest : public RunTest {
protected:
    // The expected messages are the texts of system language 1. Tests that open a CaseRun and
    // compare messages set the language again inside it.
    SurfaceTest() { errHandler().setSystemLanguage(1); }
};

TEST_F(SurfaceTest, NewSurfaceHasThePresets) {
    const Surface surface(Surface::SURFACE_VIS);
    EXPECT_EQ(surface.getName(), "0");
    EXPECT_EQ(surface.getTypText(), "PERM");
    EXPECT_TRUE(surface.getDescription().empty());
    // This is the "not set" mark, -2147483647 as a signed number, so that 0 and small negative
    // positions stay usable as real values.
    for (int32_t value : {surface.backgroundColour, surface.foregroundColour, surface.posX, surface.posY, surface.sizeX,
                          surface.sizeY}) {
        EXPECT_EQ(value, static_cast<int32_t>(0x80000001U));
    }
    EXPECT_FALSE(surface.topmost);
    EXPECT_TRUE(surface.sizeable);
    EXPECT_FALSE(surface.autoOpen);
    EXPECT_EQ(surface.getFirstVisObj(), nullptr);
    EXPECT_EQ(surface.getNext(), nullptr);
}

TEST_F(SurfaceTest, AttributesAreReadAsTheSettingListsReadNumbers) {
    struct Case {
        std::string attribute;
        std::string value;
        // Reads the field as text, so that numbers, switches and names can share one table.
        std::function<std::string(const Surface&)> field;
        std::string expected;
        std::vector<std::string> messages;
    };
    // Makes a reader from a pointer to a member, so a case names the field it expects to change.
    const auto number = [](int32_t Surface::*member) {
        return [member](const Surface& s) { return std::to_string(s.*member); };
    };
    const auto flag = [](bool Surface::*member) {
        return [member](const Surface& s) { return std::string(s.*member ? "on" : "off"); };
    };
    const auto name = [](const Surface& s) { return s.getName(); };
    const auto description = [](const Surface& s) { return platform::utf16ToWindows1252(s.getDescription()); };
    // The path in front of a message in this fixture, ending with the context that the loop
    // pushes.
    const std::string at = "???\tSDL/SURFACE_VIS/";
    // Numbers may have blanks and an equals sign in front and end at a comma, so " =120,5" gives
    // 120. Colours are hexadecimal: "ff00" is 65280. Sizeable is read the other way round from the
    // other switches, 1 turning it off. Names with outer blanks and descriptions with $DS are
    // reported but stored all the same. Attribute names depend on case: "posx" changes nothing and
    // reports nothing.
    const Case cases[] = {
        {"PosX", " =120,5", number(&Surface::posX), "120", {}},
        {"PosY", "-10", number(&Surface::posY), "-10", {}},
        {"SizeX", "= 300", number(&Surface::sizeX), "300", {}},
        {"SizeY", "-200,", number(&Surface::sizeY), "-200", {}},
        {"BKCOL", "ff00", number(&Surface::backgroundColour), std::to_string(0xFF00), {}},
        {"FGCOL", " =FF,1", number(&Surface::foregroundColour), std::to_string(0xFF), {}},
        {"Sizeable", "1", flag(&Surface::sizeable), "off", {}},
        {"Sizeable", "0", flag(&Surface::sizeable), "on", {}},
        {"Topmost", "2", flag(&Surface::topmost), "on", {}},
        {"AutoOpen", "1", flag(&Surface::autoOpen), "on", {}},
        {"AutoOpen", "0", flag(&Surface::autoOpen), "off", {}},
        {"TYP", "TEMP", [](const Surface& s) { return s.getTypText(); }, "TEMP", {}},
        {"Nr", "12", name, "12", {}},
        {"Nr", " 12", name, " 12", {at + "|w: Leading or trailing space(s) in surface name: \" 12\""}},
        {"Nr", "Main ", name, "Main ", {at + "|w: Leading or trailing space(s) in surface name: \"Main \""}},
        {"Desc", "RTXT_Pumpe", description, "RTXT_Pumpe", {}},
        {"Desc", "Page $DS", description, "Page $DS", {at + "|$DS within surface description not allowed"}},
        {"posx", "5", number(&Surface::posX), std::to_string(Surface::notSet), {}},
    };
    for (const Case& c : cases) {
        // A run for each case keeps the messages of one out of the comparison of the next.
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        errHandler().pushContext("SURFACE_VIS");
        Surface surface(Surface::SURFACE_VIS);
        surface.setAttr(c.attribute, w(c.value));
        EXPECT_EQ(c.field(surface), c.expected) << c.attribute << "=" << c.value;
        EXPECT_EQ(sentMessages(), c.messages) << c.attribute << "=" << c.value;
    }
}

TEST_F(SurfaceTest, ObjectsAreAppendedAndFoundByTypeAndName) {
    auto surfaces =
        list(surfaceWith(Surface::SURFACE_VIS, "Main", {VisType::Line}), surfaceWith(Surface::SURFACE_CTR, "3", {}),
             surfaceWith(Surface::SURFACE_CTR, "4", {VisType::Text, VisType::Rect}));
    // Taken before the appends, which change the surface's objects but not its place in the list.
    Surface* four = surfaces->getNext()->getNext();
    // Appending a short chain links behind it; what comes next goes behind the chain.
    auto chain = std::make_unique<TestObj>(VisType::Arc);
    chain->setNext(std::make_unique<TestObj>(VisType::Circ));
    four->appendVisObj(std::move(chain));
    four->appendVisObj(std::make_unique<TestObj>(VisType::Fill));
    EXPECT_EQ(objectTypes(*four),
              (std::vector<int16_t>{VisType::Text, VisType::Rect, VisType::Arc, VisType::Circ, VisType::Fill}));

    // The search begins with the surface it is called on and answers the first match.
    EXPECT_EQ(surfaces->findByType(Surface::SURFACE_CTR), surfaces->getNext());
    EXPECT_EQ(surfaces->findByType(Surface::SIGNAL), nullptr);
    EXPECT_EQ(surfaces->findByTypeAndName(Surface::SURFACE_CTR, "4"), four);
    // Type and name must both fit: a surface "4" exists, but of another type.
    EXPECT_EQ(surfaces->findByTypeAndName(Surface::SURFACE_VIS, "4"), nullptr);
    EXPECT_EQ(surfaces->findFirstVisObj(Surface::SURFACE_CTR, "4"), four->getFirstVisObj());
    // A surface without objects and a surface that does not exist both answer null, so the result
    // alone cannot tell them apart.
    EXPECT_EQ(surfaces->findFirstVisObj(Surface::SURFACE_CTR, "3"), nullptr);
    EXPECT_EQ(surfaces->findFirstVisObj(Surface::SURFACE_CTR, "5"), nullptr);
    // The list is linked forwards only, so a search from the second surface does not see the
    // first.
    EXPECT_EQ(surfaces->getNext()->findByType(Surface::SURFACE_VIS), nullptr);
}

TEST_F(SurfaceTest, TypeNames) {
    // The numbers 0 to 5 have names, and a number on either side of that range gives an empty one.
    const std::pair<int16_t, std::string> cases[] = {
        {0, "SURFACE_VIS"},
        {1, "SURFACE_ICON"},
        {2, "SURFACE_CTR"},
        {3, "SURFACE_PRINT"},
        {4, "SIGICON"},
        {5, "SIGNAL"},
        {6, ""},
        {-1, ""},
    };
    for (const auto& [type, name] : cases) {
        EXPECT_EQ(Surface(type).getTypeName(), name) << type;
    }
}

// --- Checks ------------------------------------------------------------------------------------------

TEST_F(SurfaceTest, CheckReportsEachFaultUnderTheSurfacesContext) {
    // The steps make the condition cases readable: open, open, close ends at depth 1, so an ENDIF
    // is missing. A lone close ends at -1 with a minimum of -1 and brings two messages. Close,
    // then open ends at 0 with a minimum of -1 and brings just the one about the hierarchy.
    constexpr int16_t open = 1;
    constexpr int16_t close = -1;
    struct Case {
        int16_t type;
        std::string name;
        std::vector<std::pair<int16_t, int16_t>> objects; // type, nesting step
        // The preset for "not set" is a negative number and so passes like a real negative
        // position. A value above zero in either of the two fields is enough for the message, and
        // having both would still be one fault.
        int32_t posY;
        int32_t sizeY;
        std::vector<std::string> messages;
    };
    const std::string at = "ctx|";
    // A controller surface needs a number as its name: " 7" still counts as one, "12a" does not.
    // The same rule is not applied to "Main" on a visualisation surface.
    const Case cases[] = {
        {Surface::SURFACE_CTR, "12", {{VisType::Text, 0}}, Surface::notSet, Surface::notSet, {}},
        {Surface::SURFACE_CTR,
         "12a",
         {{VisType::Text, 0}},
         Surface::notSet,
         Surface::notSet,
         {at + "Only numerical surface numbers allowed for SURFACE_CTR"}},
        {Surface::SURFACE_CTR, " 7", {{VisType::Text, 0}}, Surface::notSet, Surface::notSet, {}},
        {Surface::SURFACE_VIS, "Main", {{VisType::Text, 0}}, Surface::notSet, Surface::notSet, {}},
        {Surface::SURFACE_VIS, "Main", {}, Surface::notSet, Surface::notSet, {at + "Missing visualizer"}},
        {Surface::SURFACE_CTR,
         "1",
         {{VisType::MenuBegin, 0}, {VisType::Folder, 0}},
         Surface::notSet,
         Surface::notSet,
         {at + "Menu and folder in the same surface is not allowed"}},
        {Surface::SURFACE_CTR, "1", {{VisType::MenuBegin, 0}}, Surface::notSet, Surface::notSet, {}},
        {Surface::SURFACE_VIS,
         "Main",
         {{VisType::Cond, open}, {VisType::Line, 0}, {VisType::Cond, close}},
         Surface::notSet,
         Surface::notSet,
         {}},
        {Surface::SURFACE_VIS,
         "Main",
         {{VisType::Cond, open}, {VisType::Cond, open}, {VisType::Cond, close}},
         Surface::notSet,
         Surface::notSet,
         {at + "Missing ENDIF"}},
        {Surface::SURFACE_VIS,
         "Main",
         {{VisType::Cond, close}},
         Surface::notSet,
         Surface::notSet,
         {at + "Missing IF", at + "Error in IF-ENDIF hierarchy"}},
        {Surface::SURFACE_VIS,
         "Main",
         {{VisType::Cond, close}, {VisType::Cond, open}},
         Surface::notSet,
         Surface::notSet,
         {at + "Error in IF-ENDIF hierarchy"}},
        {Surface::SURFACE_VIS, "Main", {{VisType::Text, 0}}, -10, -20, {}},
        {Surface::SURFACE_VIS, "Main", {{VisType::Text, 0}}, 10, -20, {at + "Pos-Y/Size-Y >0 !"}},
        {Surface::SURFACE_VIS, "Main", {{VisType::Text, 0}}, 0, 5, {at + "Pos-Y/Size-Y >0 !"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        Surface surface(c.type);
        surface.setAttr("Nr", w(c.name));
        surface.setContext("ctx");
        surface.posY = c.posY;
        surface.sizeY = c.sizeY;
        // Objects are added in the order of the case, which matters for the conditions, since
        // their depth is followed along the chain.
        for (const auto& [type, nesting] : c.objects) {
            surface.appendVisObj(std::make_unique<TestObj>(type, nesting));
        }
        lineSink->clear();
        surface.check(nullptr);
        std::vector<std::string> messages;
        for (const std::string& m : sentMessages()) {
            // The blanks around " 7" are warned of when the name is set, not by the check.
            if (m.find("|w: ") == std::string::npos) {
                messages.push_back(m);
            }
        }
        EXPECT_EQ(messages, c.messages) << c.name << " " << c.objects.size();
    }
}

TEST_F(SurfaceTest, CheckGoesOverTheListAndTellsTheObjectsTheirSurface) {
    auto surfaces = list(surfaceWith(Surface::SURFACE_VIS, "Main", {VisType::Line, VisType::Text}),
                         surfaceWith(Surface::SURFACE_CTR, "x", {VisType::Text}));
    surfaces->check(nullptr);
    for (Surface* s = surfaces.get(); s; s = s->getNext()) {
        for (VisObj* o = s->getFirstVisObj(); o; o = o->getNext()) {
            // The cast holds because surfaceWith puts in TestObj instances and nothing else.
            const auto* object = static_cast<TestObj*>(o);
            // Exactly one check: one call on the first surface must reach the second surface's
            // objects too, without visiting an object twice.
            EXPECT_EQ(object->checks, 1);
            EXPECT_EQ(object->kindCheckedOn, s);
        }
    }
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"ctx x|Only numerical surface numbers allowed for SURFACE_CTR"});
}

TEST_F(SurfaceTest, CheckReportsUnknownTextKeysOfTheDescription) {
    // Defines one key with a text for each of two languages. The second surface then uses a key
    // that is not defined, and the message has to carry that surface's context.
    languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\nRTXT_Pumpe: 0, \"Pumpe\", \"Pump\";\r\n}", "M", "");
    auto surfaces = list(surfaceWith(Surface::SURFACE_VIS, "Main", {VisType::Line}),
                         surfaceWith(Surface::SURFACE_VIS, "Other", {VisType::Line}));
    surfaces->setAttr("Desc", u"RTXT_Pumpe");
    surfaces->getNext()->setAttr("Desc", u"RTXT_Ventil");
    // Leaves out what importing the texts and setting the attributes may have reported.
    lineSink->clear();
    surfaces->check(nullptr);
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"ctx Other|Missing RTXT_Ventil in textdef section"});
}

// The name has to be a plain number of at least 5000, whatever the surface type: 4999 is too small
// and "5000a" is no number. New entries go in at the front of the key list, so 7000, checked last,
// comes first.
TEST_F(SurfaceTest, NumbersFrom5000OnGetAGlobalActionKeyNewestFirst) {
    ModulDef* def = newModulDef("Pump", "");
    auto surfaces = list(surfaceWith(Surface::SURFACE_VIS, "5000", {VisType::Line}),
                         surfaceWith(Surface::SURFACE_VIS, "4999", {VisType::Line}),
                         surfaceWith(Surface::SURFACE_VIS, "5000a", {VisType::Line}),
                         surfaceWith(Surface::SURFACE_CTR, "7000", {VisType::Line}));
    // The module definition passed here is the one each new key entry has to point to.
    surfaces->check(def);
    std::vector<std::string> entries;
    for (const AKeyGlobal* e = actionKeyList().first.get(); e; e = e->next.get()) {
        entries.push_back(e->surface->getName() + " " + e->modulDef->getName() + " " + std::to_string(e->flag));
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"7000 Pump 1", "5000 Pump 1"}));
}

// --- Binding ------------------------------------------------------------------------------------------

TEST_F(SurfaceTest, SurfacesOfTheSameTypeAndNameBothReportWithTheTranslatedDescription) {
    languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\nRTXT_Pumpe: 0, \"Pumpe\", \"Pump\";\r\n}", "M", "");
    // Selects the second language of the definitions, so the message shows "Pump" where the
    // attribute says RTXT_Pumpe.
    languageTexts()->setLanguage(2);
    // The first and third surface clash. The second has the same name but another type, and the
    // fourth another name, so neither of them is reported.
    auto surfaces = list(surfaceWith(Surface::SURFACE_CTR, "3", {VisType::Text}),
                         surfaceWith(Surface::SURFACE_VIS, "3", {VisType::Text}),
                         surfaceWith(Surface::SURFACE_CTR, "3", {VisType::Line}),
                         surfaceWith(Surface::SURFACE_CTR, "4", {VisType::Line}));
    surfaces->setAttr("Desc", u"RTXT_Pumpe");
    // surfaceWith gave both clashing surfaces the context "ctx 3", so one is renamed to tell the
    // two messages apart.
    surfaces->getNext()->getNext()->setContext("ctx 3b");
    surfaces->getNext()->getNext()->setAttr("Desc", u"Second");
    Modul root("Root", nullptr);
    Modul* modul = &root;
    lineSink->clear();
    surfaces->bind(modul);
    EXPECT_EQ(sentMessages(),
              (std::vector<std::string>{"ctx 3|Multiple surfaces with the same surface number: Pump",
                                        "ctx 3b|Multiple surfaces with the same surface number: Second"}));
    for (Surface* s = surfaces.get(); s; s = s->getNext()) {
        // Binding goes on after the clash: objects of the reported surfaces get the module like
        // the others.
        EXPECT_EQ(static_cast<TestObj*>(s->getFirstVisObj())->boundTo, modul) << s->getName();
    }
}

TEST_F(SurfaceTest, WithoutALanguageStoreTheDescriptionIsReportedAsItStands) {
    // With the language objects gone there is nothing to look the key up in, so the message shows
    // the key. The second surface has no description, and its message ends after the colon and
    // blank.
    destroyLanguageObjects();
    auto surfaces = list(surfaceWith(Surface::SURFACE_CTR, "3", {}), surfaceWith(Surface::SURFACE_CTR, "3", {}));
    surfaces->setAttr("Desc", u"RTXT_Pumpe");
    surfaces->getNext()->setContext("ctx 3b");
    surfaces->bind(nullptr);
    EXPECT_EQ(sentMessages(),
              (std::vector<std::string>{"ctx 3|Multiple surfaces with the same surface number: RTXT_Pumpe",
                                        "ctx 3b|Multiple surfaces with the same surface number: "}));
}

TEST_F(SurfaceTest, PassesReachTheObjectsOfTheirSurfaceKinds) {
    struct Pass {
        std::string name;
        std::function<void(Surface&)> run;
        // The surface types whose objects the pass must reach; objects on the other surfaces must
        // record nothing.
        std::vector<int16_t> kinds;
    };
    const std::vector<int16_t> all{Surface::SURFACE_VIS, Surface::SURFACE_CTR, Surface::SURFACE_PRINT};
    const Pass passes[] = {
        {"resetBinDataOffsets", [](Surface& s) { s.resetBinDataOffsets(); }, all},
        {"checkConditions", [](Surface& s) { s.checkConditions(); }, all},
        {"bindEmbDisplays", [](Surface& s) { s.bindEmbDisplays(nullptr); }, all},
        {"markUsed", [](Surface& s) { s.markUsed(); }, {Surface::SURFACE_CTR}},
        {"markPrintSurface", [](Surface& s) { s.markPrintSurface(); }, {Surface::SURFACE_PRINT}},
    };
    // The list is built anew for each pass, so the objects' records start empty.
    for (const Pass& pass : passes) {
        auto surfaces = list(surfaceWith(Surface::SURFACE_VIS, "Main", {VisType::Line, VisType::Text}),
                             surfaceWith(Surface::SURFACE_CTR, "1", {VisType::Text}),
                             surfaceWith(Surface::SURFACE_PRINT, "P", {VisType::Text, VisType::Line}));
        // Called on the first surface, a visualisation surface. The passes for controller or print
        // surfaces must therefore go along the list even though the first surface itself takes no
        // part.
        pass.run(*surfaces);
        for (Surface* s = surfaces.get(); s; s = s->getNext()) {
            const bool reached = std::find(pass.kinds.begin(), pass.kinds.end(), s->getType()) != pass.kinds.end();
            const std::vector<std::string> expected =
                reached ? std::vector<std::string>{pass.name} : std::vector<std::string>{};
            for (VisObj* o = s->getFirstVisObj(); o; o = o->getNext()) {
                // The whole record is compared, so a pass that arrives twice or sets off another
                // one fails as well.
                EXPECT_EQ(static_cast<TestObj*>(o)->received, expected) << pass.name << " " << s->getName();
            }
        }
    }
}

TEST_F(SurfaceTest, TheFirstIconDisplayOfTheListIsFound) {
    auto surfaces = list(surfaceWith(Surface::SURFACE_VIS, "Main", {VisType::Line}),
                         surfaceWith(Surface::SURFACE_ICON, "0", {VisType::Line, VisType::Display}),
                         surfaceWith(Surface::SURFACE_ICON, "1", {VisType::Display}));
    EXPECT_EQ(surfaces->findIconDisplay(), nullptr);
    VisObj* second = surfaces->getNext()->getFirstVisObj()->getNext();
    VisObj* third = surfaces->getNext()->getNext()->getFirstVisObj();
    // The later object is marked first. When the earlier one is marked too, the answer must change
    // to it, which shows that the place in the list decides.
    static_cast<TestObj*>(third)->iconDisplay = true;
    EXPECT_EQ(surfaces->findIconDisplay(), third);
    static_cast<TestObj*>(second)->iconDisplay = true;
    EXPECT_EQ(surfaces->findIconDisplay(), second);
}

// --- Copies ------------------------------------------------------------------------------------------

TEST_F(SurfaceTest, AnObjectThatCannotBeCopiedIsLeftOutAloneAndReportedOncePerSurface) {
    // Two types in the first surface cannot be copied, yet one message is expected for that
    // surface. The four FolderEnd objects around them must come through and be linked without
    // gaps.
    auto source = surfaceWith(Surface::SURFACE_VIS, "Main",
                              {VisType::FolderEnd, VisType::FolderEnd, VisType::Bitmap, VisType::FolderEnd,
                               VisType::Pict, VisType::FolderEnd});
    source->setNext(surfaceWith(Surface::SURFACE_PRINT, "P", {VisType::StatMach, VisType::FolderEnd}));
    Surface copy(Surface::SURFACE_ICON);
    copy.copyListFrom(*source, nullptr, false);
    EXPECT_EQ(objectTypes(copy), std::vector<int16_t>(4, VisType::FolderEnd));
    ASSERT_NE(copy.getNext(), nullptr);
    EXPECT_EQ(objectTypes(*copy.getNext()), std::vector<int16_t>{VisType::FolderEnd});
    // The surfaces after the first are copied first.
    EXPECT_EQ(sentMessages(),
              (std::vector<std::string>{"???\tSDL/SURFACE_PRINT/Nr P/|w: VisObj(31) cannot be copied",
                                        "???\tSDL/SURFACE_VIS/Nr Main/|w: VisObj(7) cannot be copied"}));
    // The contexts pushed while copying have been taken off again, also after objects that could
    // not be copied.
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(SurfaceTest, ElementFieldsAreLeftOutOnlyWhenAsked) {
    // Registers the function that makes the copy for a type; the two arguments it gets are the
    // source object and the module the copy is for.
    visObjCopies().set(VisType::Elem, &copyTestObj);
    visObjCopies().set(VisType::Line, &copyTestObj);
    visObjCopies().set(VisType::Text, &copyTestObj);
    const std::vector<int16_t> chain{VisType::Elem, VisType::Line, VisType::Elem, VisType::Text};
    struct Case {
        bool withoutElementFields;
        std::vector<int16_t> copied;
    };
    // With the switch on, both Elem objects disappear, the one at the head of the chain too, so
    // the copy has to begin with the Line. With it off the chain comes through whole.
    const Case cases[] = {
        {true, {VisType::Line, VisType::Text}},
        {false, chain},
    };
    for (const Case& c : cases) {
        auto source = surfaceWith(Surface::SURFACE_VIS, "Main", chain);
        Modul root("Root", nullptr);
        Modul* modul = &root;
        Surface copy(Surface::SURFACE_VIS);
        copy.copyListFrom(*source, modul, c.withoutElementFields);
        EXPECT_EQ(objectTypes(copy), c.copied) << c.withoutElementFields;
        for (VisObj* o = copy.getFirstVisObj(); o; o = o->getNext()) {
            EXPECT_EQ(static_cast<TestObj*>(o)->boundTo, modul);
        }
    }
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

// A copy that reports where it stands, as a copy whose element cannot be found does.
std::unique_ptr<VisObj> copyReportingItsPlace(const VisObj& source, Modul* modul) {
    // The reported line includes the context path at this moment, so it shows in which context the
    // surface called the copy function.
    errHandler().report("copied", ErrHandler::freeText);
    return copyTestObj(source, modul);
}

// Copying an Elem object happens inside an extra EDIT context followed by the object's DID, while
// a Line is copied directly under its surface. Both the edit state and the path must be as before
// once the list is copied.
TEST_F(SurfaceTest, ElementFieldsAreCopiedInTheEditContext) {
    visObjCopies().set(VisType::Elem, &copyReportingItsPlace);
    visObjCopies().set(VisType::Line, &copyReportingItsPlace);
    auto source = surfaceWith(Surface::SURFACE_VIS, "Main", {VisType::Line, VisType::Elem});
    // Goes to the second object, the Elem, so that its number can be recognised in the context
    // path.
    source->getFirstVisObj()->getNext()->setDid("17");
    EXPECT_FALSE(errHandler().isEditContext());
    EXPECT_EQ(errHandler().getElementReferenceContext(), "ELEM");

    Surface copy(Surface::SURFACE_VIS);
    copy.copyListFrom(*source, nullptr, false);
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{"???\tSDL/SURFACE_VIS/Nr Main/|copied",
                                                        "???\tSDL/SURFACE_VIS/Nr Main/EDIT/DID 17/|copied"}));
    EXPECT_FALSE(errHandler().isEditContext());
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");

    // A copy inside a copy leaves the outer one in the edit context.
    errHandler().setEditContext();
    // The edit context was on before this copy began, so the copy must restore that state and not
    // simply switch it off.
    Surface inner(Surface::SURFACE_VIS);
    // The source is a temporary that is gone after this statement, so the copy may not keep
    // pointers into it.
    inner.copyListFrom(*surfaceWith(Surface::SURFACE_VIS, "In", {VisType::Line}), nullptr, false);
    EXPECT_TRUE(errHandler().isEditContext());
    EXPECT_EQ(errHandler().getElementReferenceContext(), "EDIT");
    // Ends the edit context that the test itself began.
    errHandler().clearEditContext();
}

TEST_F(SurfaceTest, AnObjectThatCannotBeBoundIsLeftOut) {
    visObjCopies().set(VisType::Line, &copyTestObj);
    // For an Icon the copy function answers null. Unlike a type without a copy function, this is
    // not reported by the surface, as the last expectation shows.
    visObjCopies().set(VisType::Icon, &copyUnbindable);
    auto source = surfaceWith(Surface::SURFACE_VIS, "Main", {VisType::Line, VisType::Icon, VisType::Line});
    Surface copy(Surface::SURFACE_VIS);
    copy.copyListFrom(*source, nullptr, false);
    EXPECT_EQ(objectTypes(copy), (std::vector<int16_t>{VisType::Line, VisType::Line}));
    // A further object goes behind the last copy.
    copy.appendVisObj(std::make_unique<TestObj>(VisType::Text));
    // Had the end of the chain been lost at the left-out Icon, the second Line or the new Text
    // would be missing here or stand in the wrong place.
    EXPECT_EQ(objectTypes(copy), (std::vector<int16_t>{VisType::Line, VisType::Line, VisType::Text}));
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

TEST_F(SurfaceTest, CopiesTakeEveryFieldButTheNextSurface) {
    visObjCopies().set(VisType::Line, &copyTestObj);
    // The three surfaces differ on purpose: one object with a registered copy function, one
    // without, and a surface with no objects.
    auto source = list(surfaceWith(Surface::SURFACE_VIS, "A", {VisType::Line}),
                       surfaceWith(Surface::SURFACE_CTR, "2", {VisType::FolderEnd}),
                       surfaceWith(Surface::SURFACE_PRINT, "C", {}));
    source->setAttr("Desc", u"RTXT_A");
    source->setAttr("TYP", u"TEMP");
    source->setAttr("BKCOL", u"ff");
    source->setAttr("FGCOL", u"1");
    source->setAttr("PosX", u"10");
    source->setAttr("PosY", u"-20");
    source->setAttr("SizeX", u"30");
    source->setAttr("SizeY", u"-40");
    source->setAttr("Topmost", u"1");
    // Sizeable is read the other way round, so 1 makes it false. Like the other switches set here,
    // it thereby differs from the preset, and a copy that forgets it is noticed.
    source->setAttr("Sizeable", u"1");
    source->setAttr("AutoOpen", u"1");
    source->descriptionShown = 1;
    source->tableContext = "table";
    source->docTableHandle = 9;
    source->appendCode("code;");
    source->getNext()->getFirstVisObj()->setDid("17");
    source->getNext()->getFirstVisObj()->setOrigin("origin");

    // Joins the fields into one text so that two surfaces can be compared at once. The objects and
    // the next surface are left out and checked separately. A field added to Surface is covered
    // here only once it is also added to this list.
    const auto fields = [](const Surface& s) {
        return platform::formatC("%d %s %s %s %s %s %d %d %d %d %d %d %d %d %d %d %s %d", s.getType(),
                                 s.getName().c_str(), platform::utf16ToWindows1252(s.getDescription()).c_str(),
                                 s.getTypText().c_str(), s.getCode().c_str(), s.getContext().c_str(),
                                 s.backgroundColour, s.foregroundColour, s.posX, s.posY, s.sizeX, s.sizeY, s.topmost,
                                 s.sizeable, s.autoOpen, s.descriptionShown, s.tableContext.c_str(), s.docTableHandle);
    };

    // Begins with another type than the source, so the comparison also shows that the type is
    // taken over.
    Surface one(Surface::SURFACE_ICON);
    one.copyFrom(*source);
    EXPECT_EQ(fields(one), fields(*source));
    // Copying a single surface must not bring the rest of the source's list along.
    EXPECT_EQ(one.getNext(), nullptr);
    EXPECT_EQ(objectTypes(one), std::vector<int16_t>{VisType::Line});
    EXPECT_EQ(static_cast<TestObj*>(one.getFirstVisObj())->boundTo, nullptr);

    Surface all(Surface::SURFACE_ICON);
    all.copyListFrom(*source, nullptr, false);
    const Surface* s = source.get();
    const Surface* c = &all;
    // Walks both lists in step. The loop ends at the shorter one, so the two null checks after it
    // are needed to prove that the lists are equally long.
    for (; s && c; s = s->getNext(), c = c->getNext()) {
        EXPECT_EQ(fields(*c), fields(*s));
        EXPECT_EQ(objectTypes(*c), objectTypes(*s));
        if (s->getFirstVisObj()) {
            // The copy has objects of its own and does not share the source's.
            EXPECT_NE(c->getFirstVisObj(), s->getFirstVisObj());
        }
    }
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(c, nullptr);
    // No copy function is registered for this object's type in this test, and its DID and origin
    // must still come through.
    const VisObj* folderEnd = all.getNext()->getFirstVisObj();
    EXPECT_EQ(folderEnd->getDid(), "17");
    EXPECT_EQ(folderEnd->getOrigin(), "origin");
    EXPECT_EQ(folderEnd->getNext(), nullptr);
}

// --- Counts ----------------------------------------------------------------------------------------

TEST_F(SurfaceTest, VariablePoolBytesAreAlignedAfterEachObject) {
    // The total is rounded up after each object. Elem takes 4 bytes, Cond 1 and MenuBegin 16, so
    // at alignment 2 Elem and Cond make 4 + 1 = 5, rounded to 6. At alignment 4 three small
    // objects take 4 each and make 12, where rounding once at the end would give less. Alignments
    // of 0 and -2 round nothing.
    struct Case {
        std::vector<int16_t> objects;
        bool elementFieldsOnly;
        std::optional<int16_t> alignment; // none: no language settings
        int32_t bytes;
    };
    const Case cases[] = {
        {{VisType::Elem, VisType::Cond}, false, 2, 6},
        {{VisType::Elem, VisType::Cond}, true, 2, 4},
        {{VisType::Elem, VisType::Cond}, false, 1, 5},
        {{VisType::Elem, VisType::Cond}, false, std::nullopt, 6},
        {{VisType::Elem, VisType::Cond}, false, 0, 5},
        {{VisType::Elem, VisType::Cond}, false, -2, 5},
        {{VisType::Cond, VisType::ActionCondition, VisType::Cond}, false, 4, 12},
        {{VisType::Cond, VisType::ActionCondition, VisType::Cond}, true, 4, 0},
        {{VisType::MenuBegin, VisType::Cond}, false, 2, 18},
        {{VisType::MenuBegin, VisType::Elem}, true, 2, 4},
        {{VisType::Line, VisType::Text}, false, 2, 0},
        {{}, false, 2, 0},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        if (c.alignment) {
            languageSettings()->setAlignment(*c.alignment);
        } else {
            // Without language settings the expected result is that of alignment 2: 6 bytes, not
            // 5.
            destroyLanguageObjects();
        }
        auto surface = surfaceWith(Surface::SURFACE_CTR, "1", c.objects);
        // With the switch for element fields on, objects of other types add nothing, not even the
        // 16 bytes of a menu.
        EXPECT_EQ(surface->countVarPoolBytes(c.elementFieldsOnly), c.bytes)
            << c.objects.size() << " " << c.elementFieldsOnly << " " << c.alignment.value_or(-100);
    }
}

TEST_F(SurfaceTest, AFullViewWithAModuleAddsTheBytesOfTheSurfaceItShows) {
    // This surface alone needs 4 bytes for the Elem and 2 for the Cond with its filling byte, so
    // 6, or 4 when element fields alone count.
    auto shown = surfaceWith(Surface::SURFACE_CTR, "2", {VisType::Elem, VisType::Cond});
    Modul root("Root", nullptr);
    Modul* modul = &root;
    struct Case {
        Modul* modul;
        bool elementFieldsOnly;
        int32_t bytes;
    };
    // The Cond beside the view takes 1 byte and 1 to fill up, and the view itself none. So the
    // first case gives 1 + 1 + 6 = 8. Without a module the shown surface is not followed and 2
    // remain.
    const Case cases[] = {{modul, false, 1 + 1 + 6}, {modul, true, 0 + 4}, {nullptr, false, 2}};
    for (const Case& c : cases) {
        Surface surface(Surface::SURFACE_CTR);
        surface.appendVisObj(std::make_unique<TestObj>(VisType::Cond));
        surface.appendVisObj(std::make_unique<TestFull>(c.modul, shown.get()));
        EXPECT_EQ(surface.countVarPoolBytes(c.elementFieldsOnly), c.bytes) << c.elementFieldsOnly;
    }
}

// Here a shows b and itself, and b shows a. Following the views without remembering the surfaces
// already met would never end. From either side the result is one Elem with 4 bytes and one
// MenuBegin with 16. The second call must again see both surfaces, so what was met during the
// first may not linger.
TEST_F(SurfaceTest, FullViewsThatShowEachOtherAreCountedOnce) {
    Surface a(Surface::SURFACE_CTR);
    Surface b(Surface::SURFACE_CTR);
    Modul root("Root", nullptr);
    Modul* modul = &root;
    a.appendVisObj(std::make_unique<TestObj>(VisType::Elem));
    a.appendVisObj(std::make_unique<TestFull>(modul, &b));
    a.appendVisObj(std::make_unique<TestFull>(modul, &a));
    b.appendVisObj(std::make_unique<TestObj>(VisType::MenuBegin));
    b.appendVisObj(std::make_unique<TestFull>(modul, &a));
    EXPECT_EQ(a.countVarPoolBytes(false), 4 + 16);
    EXPECT_EQ(b.countVarPoolBytes(false), 16 + 4);
}

TEST_F(SurfaceTest, DisplayCountsAreTheLargestOverTheControllerSurfaces) {
    const auto object = [](int16_t barFields, int16_t menuItems, int16_t editSelLength) {
        auto o = std::make_unique<TestObj>(VisType::Text);
        o->barFields = barFields;
        o->menuItems = menuItems;
        o->editSelLength = editSelLength;
        return o;
    };
    auto surfaces = list(surfaceWith(Surface::SURFACE_VIS, "Main", {}), surfaceWith(Surface::SURFACE_CTR, "1", {}),
                         surfaceWith(Surface::SURFACE_CTR, "2", {}), surfaceWith(Surface::SURFACE_CTR, "3", {}));
    Surface* vis = surfaces.get();
    Surface* one = vis->getNext();
    Surface* two = one->getNext();
    for (int i = 0; i < 5; ++i) {
        // Five objects with large numbers on a visualisation surface: if they were counted, each
        // of the maxima below would be wrong.
        vis->appendVisObj(object(9, 9, 90));
    }
    // Surface "1" sums to 2 bar fields and 2 menu items over its two objects, while its edit
    // length is the larger one, 30. Surface "2" stays below it in each respect, so the maxima are
    // those of surface "1".
    one->appendVisObj(object(1, 2, 10));
    one->appendVisObj(object(1, 0, 30));
    two->appendVisObj(object(0, 1, 20));

    EXPECT_EQ(surfaces->maxCtrObjectCount(), 2);
    EXPECT_EQ(surfaces->maxBarFieldCount(), 2);
    EXPECT_EQ(surfaces->maxMenuItemCount(), 2);
    EXPECT_EQ(surfaces->maxEditSelLength(0), 30);
    // Counting a single visualisation surface answers 0 as well, although its objects would add up
    // to 45.
    EXPECT_EQ(vis->countBarFields(), 0);
    EXPECT_EQ(one->countBarFields(), 2);
    EXPECT_EQ(two->getNext()->countBarFields(), 0);

    // A controller surface with no objects has to give 0 throughout.
    Surface none(Surface::SURFACE_CTR);
    EXPECT_EQ(none.maxCtrObjectCount(), 0);
    EXPECT_EQ(none.maxBarFieldCount(), 0);
    EXPECT_EQ(none.maxMenuItemCount(), 0);
    EXPECT_EQ(none.maxEditSelLength(0), 0);
}

// --- Generated C -------------------------------------------------------------------------------------

TEST(DSurfaceRecord, BytesInBothFormsAndOrders) {
    struct Case {
        int16_t number;
        uint32_t textIndex;
        bool longForm;
        bool bigEndian;
        std::string bytes;
    };
    // The short form is two 16-bit numbers. The long form puts two zero bytes after the number and
    // then a 32-bit index, 8 bytes in all. In the short form an index too large for 16 bits loses
    // its upper part: 0x10005 is written as 00 05. The lengths are given because the records
    // contain zero bytes, at which a plain literal would end.
    const Case cases[] = {
        {3, 0x0102, false, false, std::string("\x03\x00\x02\x01", 4)},
        {3, 0x0102, false, true, std::string("\x00\x03\x01\x02", 4)},
        {-2, 0x01020304, true, true, std::string("\xFF\xFE\x00\x00\x01\x02\x03\x04", 8)},
        {-2, 0x01020304, true, false, std::string("\xFE\xFF\x00\x00\x04\x03\x02\x01", 8)},
        {300, 0x10005, false, true, std::string("\x01\x2C\x00\x05", 4)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dSurfaceRecord(c.number, c.textIndex, c.longForm, c.bigEndian), c.bytes)
            << c.number << " " << c.longForm << " " << c.bigEndian;
    }
}

// Keeps what the surfaces emit; each object chain's first record is named after its surface.
class RecordingCodeSink : public SurfaceCodeSink {
public:
    // This path becomes the middle part of the C names, as in Sur_Root_Pump_1.
    std::string getModulPath() override { return "Root_Pump"; }
    // The name depends on how many chains were emitted so far, so the generated C shows in which
    // order the surfaces asked for it.
    std::string emitObjects(VisObj& first) override {
        emitted.push_back(first.getType());
        return "Obj" + std::to_string(emitted.size());
    }
    void emitObjectTables(VisObj& first) override { tables.push_back(first.getType()); }
    int32_t writeCtrBinData(const std::string& record) override {
        ctrData.push_back(record);
        // The first record gets offset 10 and the next ones 11 and 12, numbers that are easy to
        // find again in the generated KSML_BIN_DATA terms.
        return static_cast<int32_t>(ctrData.size() + 9);
    }
    int32_t writeDocBinData(const std::string& record) override {
        docData.push_back(record);
        return 0;
    }
    uint32_t addCtrText(std::u16string_view text) override {
        ctrTexts.emplace_back(text);
        // Controller texts are numbered from 0x101 and document texts from 0x201, so the index in
        // a record tells which store it came from.
        return static_cast<uint32_t>(0x100 + ctrTexts.size());
    }
    uint32_t addDocText(std::u16string_view text) override {
        docTexts.emplace_back(text);
        return static_cast<uint32_t>(0x200 + docTexts.size());
    }
    void addVisCode(std::string_view code) override { visCode += code; }
    void writeProjectIoHmi(std::string_view line) override { projectIo += line; }

    std::vector<int16_t> emitted;
    std::vector<int16_t> tables;
    std::vector<std::string> ctrData;
    std::vector<std::string> docData;
    std::vector<std::u16string> ctrTexts;
    std::vector<std::u16string> docTexts;
    std::string visCode;
    std::string projectIo;
};

// Each controller surface with objects refers to the one emitted before it, and the first refers
// to NULL. The visualisation surface "9" and the empty surface "8" emit nothing and do not break
// the chain, so "3" refers straight to "2".
TEST_F(SurfaceTest, ControllerSurfacesAreChainedBackwards) {
    auto surfaces =
        list(surfaceWith(Surface::SURFACE_CTR, "1", {VisType::Line}),
             surfaceWith(Surface::SURFACE_VIS, "9", {VisType::Text}),
             surfaceWith(Surface::SURFACE_CTR, "2", {VisType::Rect}), surfaceWith(Surface::SURFACE_CTR, "8", {}),
             surfaceWith(Surface::SURFACE_CTR, "3", {VisType::Circ}));
    RecordingCodeSink sink;
    // Goes in as the reference for the first surface and comes back as the reference to the last,
    // ready for whatever is to be chained next.
    std::string previous = "NULL";
    surfaces->emitC(sink, previous);

    EXPECT_EQ(sink.emitted, (std::vector<int16_t>{VisType::Line, VisType::Rect, VisType::Circ}));
    EXPECT_EQ(sink.visCode, "QL_CONST CSurface QL_MROM Sur_Root_Pump_1 = {(CSurface QL_MROM *)NULL ,(CVisObj "
                            "QL_MROM*)Obj1, KSML_BIN_DATA(DSurface, 10)};\r\n"
                            "QL_CONST CSurface QL_MROM Sur_Root_Pump_2 = {(CSurface QL_MROM *)&Sur_Root_Pump_1 "
                            ",(CVisObj QL_MROM*)Obj2, KSML_BIN_DATA(DSurface, 11)};\r\n"
                            "QL_CONST CSurface QL_MROM Sur_Root_Pump_3 = {(CSurface QL_MROM *)&Sur_Root_Pump_2 "
                            ",(CVisObj QL_MROM*)Obj3, KSML_BIN_DATA(DSurface, 12)};\r\n");
    EXPECT_EQ(sink.projectIo, "extern QL_CONST CSurface QL_MROM Sur_Root_Pump_1;\r\n"
                              "extern QL_CONST CSurface QL_MROM Sur_Root_Pump_2;\r\n"
                              "extern QL_CONST CSurface QL_MROM Sur_Root_Pump_3;\r\n");
    EXPECT_EQ(previous, "&Sur_Root_Pump_3");

    std::string tables = "NULL";
    surfaces->emitCTables(sink, tables);
    EXPECT_EQ(sink.tables, (std::vector<int16_t>{VisType::Line, VisType::Rect, VisType::Circ}));
    // This pass leaves the plain name, without the address sign that emitC puts in front.
    EXPECT_EQ(tables, "Sur_Root_Pump_3");

    // Placed after the text comparisons, so those are made even where no compiler is installed.
    if (!haveGcc()) {
        GTEST_SKIP() << "gcc is not installed";
    }
    // Enough declarations for the generated lines to compile alone: the macros become empty or
    // trivial, and the two structs have members that fit the initialisers.
    const std::string prelude = "#include <stddef.h>\n#define QL_CONST const\n#define QL_MROM\n"
                                "#define KSML_BIN_DATA(type, index) index\n"
                                "typedef struct CVisObj { int kind; } CVisObj;\n"
                                "typedef struct CSurface { struct CSurface *previous; CVisObj *first; int data; } "
                                "CSurface;\n"
                                "static CVisObj Obj1, Obj2, Obj3;\n";
    // The generated code casts Obj1 to a pointer, but the prelude declares it as a struct, so the
    // macro adds the address sign. A macro is not expanded again within its own text, hence this
    // does not go on for ever. The macros must come after the prelude, or its declaration of the
    // objects would be rewritten as well.
    const std::string objects = "#define Obj1 &Obj1\n#define Obj2 &Obj2\n#define Obj3 &Obj3\n";
    EXPECT_TRUE(compilesAsC(dir, prelude + sink.projectIo + objects + sink.visCode)) << sink.visCode;
}

TEST_F(SurfaceTest, ARecordHoldsTheNumberAndTheDescriptionsTextIndex) {
    struct Case {
        std::string description;
        // Decides whether the controller gets the description: at 0 its record holds index 0 and
        // no controller text is added, while the document record still gets its text.
        int16_t shown;
        int16_t byteOrder;
        uint8_t ulong4Offsets;
        std::string ctr;
        std::string doc;
        std::size_t ctrTexts;
        std::size_t docTexts;
    };
    // In the first case the controller text has index 0x101 and the document text 0x201. Byte
    // order 2 writes the controller record high byte first, 00 07 01 01, while the document record
    // stays low byte first, 07 00 01 02, whatever the setting. An empty description gives index 0
    // in both and adds no text. With ulong4Offsets at 1 both records take the long form.
    const Case cases[] = {
        {"RTXT_Page", 1, 2, 0, std::string("\x00\x07\x01\x01", 4), std::string("\x07\x00\x01\x02", 4), 1, 1},
        {"RTXT_Page", 0, 2, 0, std::string("\x00\x07\x00\x00", 4), std::string("\x07\x00\x01\x02", 4), 0, 1},
        {"", 1, 2, 0, std::string("\x00\x07\x00\x00", 4), std::string("\x07\x00\x00\x00", 4), 0, 0},
        {"RTXT_Page", 1, 1, 0, std::string("\x07\x00\x01\x01", 4), std::string("\x07\x00\x01\x02", 4), 1, 1},
        {"RTXT_Page", 1, 2, 1, std::string("\x00\x07\x00\x00\x00\x00\x01\x01", 8),
         std::string("\x07\x00\x00\x00\x01\x02\x00\x00", 8), 1, 1},
        {"RTXT_Page", 0, 1, 1, std::string("\x07\x00\x00\x00\x00\x00\x00\x00", 8),
         std::string("\x07\x00\x00\x00\x01\x02\x00\x00", 8), 0, 1},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        systemSettings().byteOrder = c.byteOrder;
        systemSettings().ulong4Offsets = c.ulong4Offsets;
        auto surface = surfaceWith(Surface::SURFACE_CTR, "7", {VisType::Text});
        surface->setAttr("Desc", w(c.description));
        surface->descriptionShown = c.shown;
        RecordingCodeSink sink;
        std::string previous = "NULL";
        surface->emitC(sink, previous);
        const std::string label = c.description + " " + std::to_string(c.shown) + " " + std::to_string(c.byteOrder) +
                                  " " + std::to_string(c.ulong4Offsets);
        // Compares the whole list, so a second record for the same surface would fail too.
        EXPECT_EQ(sink.ctrData, std::vector<std::string>{c.ctr}) << label;
        EXPECT_EQ(sink.docData, std::vector<std::string>{c.doc}) << label;
        EXPECT_EQ(sink.ctrTexts.size(), c.ctrTexts) << label;
        EXPECT_EQ(sink.docTexts.size(), c.docTexts) << label;
    }
}

TEST(CSurfaceCode, LinesAndReference) {
    // The parts come out in one call: the definition, its extern line, and the reference with the
    // address sign that serves as the third argument for the following surface.
    const CSurfaceCode code = cSurfaceCode("Root", "12", "&Sur_Root_3", "VisObj_5", 4);
    EXPECT_EQ(code.definition, "QL_CONST CSurface QL_MROM Sur_Root_12 = {(CSurface QL_MROM *)&Sur_Root_3 ,(CVisObj "
                               "QL_MROM*)VisObj_5, KSML_BIN_DATA(DSurface, 4)};\r\n");
    EXPECT_EQ(code.declaration, "extern QL_CONST CSurface QL_MROM Sur_Root_12;\r\n");
    EXPECT_EQ(code.reference, "&Sur_Root_12");
}

} // namespace
