/*
 * Takes OPEN, GOTOPAGE, GOTOSURFACE, CALLSURFACE, RETURN and CLOSE through their stages: setting
 * attributes, checking against a module, writing the controller's records, and running on the PC.
 * Actions form chains, and a call on the first one is normally passed along. The check stores the
 * modules and surfaces it finds on the actions, where getOpenModul and getTargetSurface read them;
 * chainRecords yields the bytes and fills the writer's module and element tables. Messages pile up
 * during a test, so many cases compare what was sent since a remembered count.
 */
#include "lumeno/behaviour/NavigationActions.h"

#include "lumeno/behaviour/ActionClasses.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"
#include "support/ActionSupport.h"
#include "support/FakeSurfaceView.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/TestHost.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Records which views it was asked to close.
struct ClosingHost : TestHost {
    // Keeps the pointer without following it, which lets a test hand in a view that is no real
    // object.
    void closeView(CCustomView* view) override { closed.push_back(view); }
    std::vector<CCustomView*> closed;
};

using actiontest::actionWith;
using actiontest::chainRecords;
using actiontest::writerGenerating;
using visobjtest::hex;

const visobjtest::Layout layouts[] = {visobjtest::shortLittle, visobjtest::shortBig, visobjtest::longLittle,
                                      visobjtest::longBig};

// Notes each call that reaches it at the end of a chain.
class Probe : public Action {
public:
    explicit Probe(int* runs) : runs_(runs) {}
    void execute(Modul* modul) override {
        ++*runs_;
        Action::execute(modul);
    }

private:
    int* runs_;
};

// Root (Sel)
//   Pump .. Pump4: an array of four, each with controller surface 3 and visualisation surface 7
//   Motor (Speed): controller surface 1
//     Shaft: no surfaces
//   Ptr: a module pointer with access number 2, controller surface 1
class NavigationActions : public RunTest {
protected:
    NavigationActions() {
        languageSettings()->setCtrLanguages("GR");
        sel = root.appendElement(std::make_unique<Element>("Sel", 2, nullptr));
        for (const char* name : {"Pump", "Pump2", "Pump3", "Pump4"}) {
            Modul* pump = child(root, name);
            pump->arraySize = 4;
            // Read before the push_back, so the pumps are numbered 0 to 3 and Pump[2] means
            // pumps[2]. pumpSurfaces is filled in step and shares that index.
            pump->instanceIndex = static_cast<int16_t>(pumps.size());
            pumpSurfaces.push_back(surface(*pump, Surface::SURFACE_CTR, u"3"));
            // Kept out of pumpSurfaces because no action should find it: the tests ask for 7 to
            // show that a visualisation surface does not count.
            surface(*pump, Surface::SURFACE_VIS, u"7");
            pumps.push_back(pump);
        }
        motor = child(root, "Motor");
        speed = motor->appendElement(std::make_unique<Element>("Speed", 2, nullptr));
        motorSurface = surface(*motor, Surface::SURFACE_CTR, u"1");
        shaft = child(*motor, "Shaft");
        pointer = child(root, "Ptr");
        pointer->smType = 3;
        // This number ends up in the upper four bits of a record's module reference: 2 gives
        // 0x2000.
        pointer->accessNumber = 2;
        surface(*pointer, Surface::SURFACE_CTR, u"1");
        root.markUnderModulPointer(0);
    }

    static Modul* child(Modul& m, const std::string& name) { return m.appendChild(std::make_unique<Modul>(name, &m)); }
    static Surface* surface(Modul& m, int16_t type, std::u16string_view name) {
        auto s = std::make_unique<Surface>(type);
        s->setAttr("Nr", name);
        return m.appendSurface(std::move(s));
    }

    // The lines sent since `before`, as "<context>|<text>".
    static std::vector<std::string> sentSince(std::size_t before) {
        const std::vector<std::string> all = sentMessages();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    static std::string message(const std::string& context, int number, const std::string& argument) {
        return context + "|" + errHandler().formatMessage(number, argument);
    }
    // Warnings carry w: before their text, errors nothing, so a wrong category fails the
    // comparison as well.
    static std::string warning(const std::string& context, int number, const std::string& argument) {
        return context + "|w: " + errHandler().formatMessage(number, argument);
    }

    Modul root{"Root", nullptr};
    Element* sel = nullptr;
    std::vector<Modul*> pumps;
    std::vector<Surface*> pumpSurfaces;
    Modul* motor = nullptr;
    Element* speed = nullptr;
    Surface* motorSurface = nullptr;
    Modul* shaft = nullptr;
    Modul* pointer = nullptr;
};

// --- Fields and copies -----------------------------------------------------------------------------

TEST_F(NavigationActions, AttributesFillTheFieldsAndUnknownOnesAreIgnored) {
    // The blank before 3 is kept, Colour is dropped without complaint, and the pointer index and
    // index element start at -1 and null, which generating a record may change.
    auto open = actionWith("OPEN", {{"ID", "Pump[2]"}, {"SurfaceNr", " 3"}, {"Colour", "red"}, {"DID", "4"}});
    const auto& o = static_cast<const ActionOpen&>(*open);
    EXPECT_EQ(o.getModulRef(), "Pump[2]");
    EXPECT_EQ(o.getSurfaceNr(), " 3");
    EXPECT_EQ(o.getDid(), "4");
    EXPECT_EQ(o.getPtrIndex(), -1);
    EXPECT_EQ(o.getIndexElem(), nullptr);

    // The surface name is kept as written: the check reports the blanks.
    for (const char* tag : {"GOTOSURFACE", "CALLSURFACE"}) {
        auto jump = actionWith(tag, {{"SurfaceNr", " 12 "}, {"ID", "x"}});
        const std::string nr = jump->getType() == ActionGotoSurface::typeCode
                                   ? static_cast<const ActionGotoSurface&>(*jump).getSurfaceNr()
                                   : static_cast<const ActionCallSurface&>(*jump).getSurfaceNr();
        EXPECT_EQ(nr, " 12 ") << tag;
    }

    struct Case {
        std::vector<std::string> lists;
        std::vector<std::string> names;
        std::vector<int16_t> values;
    };
    // A name counts once its comma is read, a value once some non-blank text follows; so A,1,B,
    // has two names and one value while A,1,B has one of each. A value without digits reads as 0,
    // and 70000 wraps to 70000 - 65536 = 4464.
    const Case cases[] = {
        {{"A,1,B,2,"}, {"A", "B"}, {1, 2}},
        // The last value may lack its comma, as a model's single pair often does.
        {{"A,1,B,2"}, {"A", "B"}, {1, 2}},
        {{"mode,1"}, {"mode"}, {1}},
        {{"A,-4 "}, {"A"}, {-4}},
        // A name with nothing after its comma stays without a value.
        {{"A,1,B,"}, {"A", "B"}, {1}},
        {{"A, "}, {"A"}, {}},
        // A name needs its comma.
        {{"A,1,B"}, {"A"}, {1}},
        {{"A"}, {}, {}},
        {{","}, {""}, {}},
        {{""}, {}, {}},
        {{"A, -3,B,x,"}, {"A", "B"}, {-3, 0}},
        // Values are 16 bits wide.
        {{"A,70000,"}, {"A"}, {4464}},
        // A second list adds to the first.
        {{"A,1,", "B,2,C,3,"}, {"A", "B", "C"}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lists.front());
        auto page = makeAction("GOTOPAGE");
        for (const std::string& list : c.lists) {
            page->setAttribute("Elem_Val", list);
        }
        const auto& p = static_cast<const ActionGotoPage&>(*page);
        EXPECT_EQ(p.getElemNames(), c.names);
        EXPECT_EQ(p.getElemValues(), c.values);
    }

    // The number is read up to the first character that does not fit: leading blanks and a sign
    // are accepted, the x in -7x ends it, and text without digits gives 0.
    const std::pair<const char*, int32_t> pages[] = {{"12", 12}, {"  -7x", -7}, {"+4", 4}, {"x", 0}, {"", 0}};
    for (const auto& [text, number] : pages) {
        auto page = actionWith("GOTOPAGE", {{"PageNr", text}});
        EXPECT_EQ(static_cast<const ActionGotoPage&>(*page).getPageNr(), number) << text;
    }
}

// The chain is checked and generated before the copy is made, so that the fields filled by these
// steps have values that a fresh action would not have.
TEST_F(NavigationActions, ACopyTakesEveryFieldAndTheRestOfTheChain) {
    Surface ctr(Surface::SURFACE_CTR);
    auto chain = actionWith("OPEN", {{"ID", "Ptr[$Sel]"}, {"SurfaceNr", "1"}, {"DID", "1"}});
    chain->append(actionWith("GOTOPAGE", {{"PageNr", "9"}, {"Elem_Val", "Sel,4,Speed,5"}, {"DID", "2"}}));
    chain->append(actionWith("GOTOSURFACE", {{"SurfaceNr", "3"}}));
    chain->append(actionWith("CALLSURFACE", {{"SurfaceNr", "5001"}}));
    chain->append(makeAction("RETURN"));
    chain->append(makeAction("CLOSE"));
    // Set on the first action after the appends, it reaches the whole chain; the loop at the end
    // reads it from the copies.
    chain->setSurface(&ctr);
    chain->check(&root);
    auto writer = writerGenerating(&root, visobjtest::shortLittle);
    chainRecords(*chain, *writer);
    // Root has no surface of its own, so the jump to surface 3 gets its target only from this
    // second check inside a pump.
    auto* goTo = static_cast<ActionGotoSurface*>(chain->getNext()->getNext());
    goTo->check(pumps[0]);

    auto copy = chain->clone();
    const auto& open = static_cast<const ActionOpen&>(*copy);
    EXPECT_EQ(open.getModulRef(), "Ptr[$Sel]");
    EXPECT_EQ(open.getSurfaceNr(), "1");
    EXPECT_EQ(open.getIndexElem(), sel);
    EXPECT_EQ(open.getPtrIndex(), -1);
    EXPECT_EQ(copy->getOpenModul(), pointer);
    EXPECT_EQ(copy->getContext(), chain->getContext());

    const Action* a = copy->getNext();
    const auto& page = static_cast<const ActionGotoPage&>(*a);
    EXPECT_EQ(page.getPageNr(), 9);
    EXPECT_EQ(page.getElemNames(), (std::vector<std::string>{"Sel", "Speed"}));
    EXPECT_EQ(page.getElemValues(), (std::vector<int16_t>{4, 5}));
    EXPECT_EQ(page.getDid(), "2");

    a = a->getNext();
    EXPECT_EQ(static_cast<const ActionGotoSurface&>(*a).getSurfaceNr(), "3");
    // getTargetSurface is not const, hence the cast. Asked from this link on, the search leaves
    // out the OPEN before it and returns the jump's own target.
    EXPECT_EQ(const_cast<Action*>(a)->getTargetSurface(), pumpSurfaces[0]);
    a = a->getNext();
    EXPECT_EQ(static_cast<const ActionCallSurface&>(*a).getSurfaceNr(), "5001");
    EXPECT_EQ(copy->getCallSurfaceText(), "5001");
    std::vector<int16_t> types;
    for (const Action* b = copy.get(); b; b = b->getNext()) {
        types.push_back(b->getType());
        EXPECT_EQ(b->getSurface(), &ctr);
    }
    // The type codes in chain order, from OPEN to CLOSE. The same codes stand in the records in
    // hex: 14 is 0e, 15 is 0f, 18 is 12 and 19 is 13.
    EXPECT_EQ(types, (std::vector<int16_t>{3, 14, 15, 18, 19, 4}));
}

// --- Checks -----------------------------------------------------------------------------------------

TEST_F(NavigationActions, OpenResolvesAndChecksTheModuleItsIndexAndItsSurface) {
    // An index is compared with the array size, so 4 passes for four pumps, but the instances end
    // at 3 and no module is found; 5 draws message 1 as well. An unreadable or negative index is
    // reported, yet the first pump is still opened, as it is when an element gives the index.
    struct Case {
        Modul* modul;
        std::string id;
        std::string surfaceNr;
        Modul* opened;
        Surface* target;
        // Each entry: category, number and argument; -100 the text itself.
        std::vector<std::tuple<char, int, std::string>> reports;
    };
    const std::string neighbour = "opening a neighbour module can cause unexpected behaviour";
    // From Shaft, two steps climb through Motor to Root. Root holds Shaft, so opening it draws no
    // neighbour warning, but Root has no surface 1 and error 98 remains. Adding Pump after the
    // steps reaches a module beside Motor, which works with a warning.
    const Case cases[] = {
        {&root, "Pump", "3", pumps[0], pumpSurfaces[0], {}},
        {&root, "Pump[2]", "3", pumps[2], pumpSurfaces[2], {}},
        {&root, "Pump[$Sel]", "3", pumps[0], pumpSurfaces[0], {}},
        {&root, "Motor", "1", motor, motorSurface, {}},
        {shaft, "_\\", "1", motor, motorSurface, {}},
        // Only the controller's surfaces count.
        {&root, "Pump", "7", pumps[0], nullptr, {{'e', 98, "Pump 7"}}},
        // The name is looked up as written, blank included.
        {&root, "Pump", " 3", pumps[0], nullptr, {{'w', 169, " 3"}, {'e', 98, "Pump  3"}}},
        // Climbing out reaches modules that hold this one; after the steps a module beside it.
        {shaft, "_\\_\\", "1", &root, nullptr, {{'e', 98, "_\\_\\ 1"}}},
        {shaft, "_\\_\\Pump", "3", pumps[0], pumpSurfaces[0], {{'w', -100, neighbour}}},
        {&root, "Nope", "3", nullptr, nullptr, {{'e', 98, "Nope 3"}}},
        // An index up to the array's size passes; the instance lookup finds no fifth pump.
        {&root, "Pump[4]", "3", nullptr, nullptr, {{'e', 98, "Pump[4] 3"}}},
        {&root, "Pump[5]", "3", nullptr, nullptr, {{'e', 1, "Pump[5]"}, {'e', 98, "Pump[5] 3"}}},
        {&root, "Pump[x1]", "3", pumps[0], pumpSurfaces[0], {{'e', 1, "Pump[x1]"}}},
        {&root, "Pump[-1]", "3", pumps[0], pumpSurfaces[0], {{'e', 1, "Pump[-1]"}}},
        {&root, "Pump[]", "3", pumps[0], pumpSurfaces[0], {}},
        {&root, "Pump[$Nope]", "3", pumps[0], pumpSurfaces[0], {{'e', 3, "Pump[$Nope]"}}},
        // A module pointer's index is the controller's business.
        {&root, "Ptr[IDX]", "1", pointer, pointer->getFirstSurface(), {}},
        // Without a module nothing can be resolved.
        {nullptr, "Pump", "3", nullptr, nullptr, {{'e', 98, "Pump 3"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " / '" + c.surfaceNr + "'");
        // Each case has a place of its own: identical lines are sent once.
        auto action = actionWith("OPEN", {{"ID", c.id}, {"SurfaceNr", c.surfaceNr}, {"DID", std::to_string(++n)}});
        int runs = 0;
        action->append(std::make_unique<Probe>(&runs));
        const std::size_t before = sentMessages().size();
        action->check(c.modul);
        std::vector<std::string> expected;
        for (const auto& [category, number, argument] : c.reports) {
            expected.push_back(category == 'w' ? warning(action->getContext(), number, argument)
                                               : message(action->getContext(), number, argument));
        }
        EXPECT_EQ(sentSince(before), expected);
        EXPECT_EQ(action->getOpenModul(), c.opened);
        EXPECT_EQ(action->getTargetSurface(), c.target);
        EXPECT_EQ(runs, 0) << "check runs nothing";
    }
}

// A path of 150 characters passes the limit of 149 by one. Two checks send the line once, yet the
// error count rises, and the clone still has the whole text, so reporting does not shorten it.
TEST_F(NavigationActions, AReferenceLongerThanTheRecordsWereLaidOutForIsAModelError) {
    const std::string longPath = std::string(150, 'M');
    auto action = actionWith("OPEN", {{"ID", longPath}, {"SurfaceNr", "1"}, {"DID", "5"}});
    const int errors = errHandler().getErrorCount();
    action->check(&root);
    action->check(&root);
    const auto sent = sentMessages();
    EXPECT_EQ(std::count(sent.begin(), sent.end(),
                         action->getContext() + "|Module reference longer than 149 characters: " + longPath),
              1);
    EXPECT_GT(errHandler().getErrorCount(), errors);
    EXPECT_EQ(static_cast<const ActionOpen&>(*action->clone()).getModulRef(), longPath);

    auto shortEnough = actionWith("OPEN", {{"ID", std::string(149, 'M')}, {"SurfaceNr", "1"}, {"DID", "6"}});
    const std::size_t before = sentMessages().size();
    shortEnough->check(&root);
    EXPECT_EQ(sentSince(before).size(), 1u) << "only the missing module";
}

// Both jump actions look in the given module and accept just its controller surfaces: 3 is found
// in the second pump, 7 is not. A blank at either end draws warning 169, and the lookup then uses
// the name as written and fails. The message names the surface, where OPEN names the module as
// well.
TEST_F(NavigationActions, SurfaceJumpsResolveTheirSurfaceAndReportNamesThatDoNotHoldOne) {
    struct Case {
        std::string surfaceNr;
        Modul* modul;
        Surface* target;
        std::vector<std::tuple<char, int>> reports;
    };
    const Case cases[] = {
        {"3", nullptr, nullptr, {{'e', 98}}},
        {"3", pumps[1], pumpSurfaces[1], {}},
        {"7", pumps[1], nullptr, {{'e', 98}}},
        {" 3", pumps[1], nullptr, {{'w', 169}, {'e', 98}}},
        {"3 ", pumps[1], nullptr, {{'w', 169}, {'e', 98}}},
        // The empty name and the missing surface are one report.
        {"", pumps[1], nullptr, {{'e', 98}}},
    };
    int n = 0;
    for (const char* tag : {"GOTOSURFACE", "CALLSURFACE"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tag) + " '" + c.surfaceNr + "'");
            // The counter runs on across both tags, so no two actions share a DID and no expected
            // line is held back as a repeat.
            auto action = actionWith(tag, {{"SurfaceNr", c.surfaceNr}, {"DID", std::to_string(++n)}});
            const std::size_t before = sentMessages().size();
            action->check(c.modul);
            std::vector<std::string> expected;
            for (const auto& [category, number] : c.reports) {
                expected.push_back(category == 'w' ? warning(action->getContext(), number, c.surfaceNr)
                                                   : message(action->getContext(), number, c.surfaceNr));
            }
            EXPECT_EQ(sentSince(before), expected);
            EXPECT_EQ(action->getTargetSurface(), c.target);
        }
    }
}

// Neither getter has an answer before a check. In the pump, surface 9 and Motor are missing, so
// the answer falls to CALLSURFACE with surface 3.
TEST_F(NavigationActions, TheFirstActionWithATargetAnswersForTheChain) {
    auto chain = actionWith("GOTOSURFACE", {{"SurfaceNr", "9"}});
    chain->append(actionWith("OPEN", {{"ID", "Motor"}, {"SurfaceNr", "1"}}));
    chain->append(actionWith("CALLSURFACE", {{"SurfaceNr", "3"}}));
    EXPECT_EQ(chain->getTargetSurface(), nullptr) << "templates have resolved nothing";
    EXPECT_EQ(chain->getOpenModul(), nullptr);
    chain->check(pumps[0]);
    // GOTOSURFACE found no surface 9; OPEN looks for Motor inside the pump.
    EXPECT_EQ(chain->getTargetSurface(), pumpSurfaces[0]);
    EXPECT_EQ(chain->getOpenModul(), nullptr);
    // A second check replaces the earlier results: from Root OPEN finds Motor and its surface 1,
    // and it stands before CALLSURFACE in the chain.
    chain->check(&root);
    EXPECT_EQ(chain->getTargetSurface(), motorSurface);
    EXPECT_EQ(chain->getOpenModul(), motor);
}

// An index element is recognised with or without the dollar sign, provided an opening bracket
// comes first: Sel] alone flags nothing. A number or empty brackets name no element.
TEST_F(NavigationActions, OpenFlagsTheElementThatGivesTheInstanceIndex) {
    struct Case {
        std::string id;
        bool flagged;
    };
    const Case cases[] = {{"Pump[$Sel]", true}, {"Pump[Sel]", true}, {"Pump[2]", false},
                          {"Pump", false},      {"Pump[]", false},   {"Sel]", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // sel is shared by the cases, and a flag left from the first one would hide a missing one
        // in the next.
        sel->clearUseFlags();
        int runs = 0;
        auto action = actionWith("OPEN", {{"ID", c.id}});
        auto probe = std::make_unique<Probe>(&runs);
        action->append(std::move(probe));
        action->flagElemRefs(&root);
        EXPECT_EQ((sel->getUseFlags() & 2) != 0, c.flagged);
    }
}

// The first CALLSURFACE whose whole name reads as a number of at least 5000 gives the text. A
// leading blank or plus sign passes and stays in the answer, while a trailing letter or blank
// rules the name out. With 12 and 5001 the first is skipped and 5001 returned.
TEST_F(NavigationActions, CallSurfaceTextNamesSurfacesThatGlobalKeysReach) {
    struct Case {
        std::vector<std::string> chain;
        std::string text;
    };
    const Case cases[] = {
        {{"12", "5001"}, "5001"},
        {{"5002", "5001"}, "5002"},
        {{"5001a"}, ""},
        {{"4999"}, ""},
        {{"5000"}, "5000"},
        {{" 5003"}, " 5003"},
        {{"5003 "}, ""},
        {{"+5004"}, "+5004"},
        {{""}, ""},
        {{"x"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain.front());
        std::unique_ptr<Action> chain = makeAction("RETURN");
        for (const std::string& nr : c.chain) {
            chain->append(actionWith("CALLSURFACE", {{"SurfaceNr", nr}}));
        }
        // Large enough, but of another action type, so it must not answer for the cases that
        // expect empty text.
        chain->append(actionWith("GOTOSURFACE", {{"SurfaceNr", "6000"}}));
        EXPECT_EQ(chain->getCallSurfaceText(), c.text);
    }
}

// --- Target data --------------------------------------------------------------------------------------

TEST_F(NavigationActions, OpenAddsAModuleTableEntryAndARecordNamingItAndTheSurface) {
    // The record is link, type, module table row and surface number. The link has two bytes in the
    // short layouts and four in the long ones, where two zero bytes also fill the record up to 12.
    // Here the link is 0 because nothing follows, the first 03 is OPEN, row 0 is Pump and the last
    // 03 is the surface.
    struct Case {
        visobjtest::Layout layout;
        std::string record;
    };
    const Case cases[] = {
        {visobjtest::shortLittle, "00 00 03 00 00 00 03 00"},
        {visobjtest::shortBig, "00 00 00 03 00 00 00 03"},
        {visobjtest::longLittle, "00 00 00 00 03 00 00 00 03 00 00 00"},
        {visobjtest::longBig, "00 00 00 00 00 03 00 00 00 03 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        auto action = actionWith("OPEN", {{"ID", "Pump"}, {"SurfaceNr", "3"}});
        auto writer = writerGenerating(&root, c.layout);
        EXPECT_EQ(chainRecords(*action, *writer), std::vector<std::string>{c.record});
        EXPECT_EQ(writer->modulTableRows(), "\t(struct S_Modul QL_MROM *)&Pump,// ActionOpen\r\n");
        EXPECT_EQ(writer->modulSwitchCases(), "\tcase 0: return \t(struct S_Modul QL_MROM *)&Pump;// ActionOpen\r\n");
    }
    EXPECT_TRUE(sentMessages().empty());
}

// Rows are numbered in writing order, which runs from the last action to the first: the empty ID
// gives ff ff and no row, Pump[2] takes row 0, Pump with surface 4 row 1 and Pump with surface 3
// row 2. The two equal Pump entries are not merged.
TEST_F(NavigationActions, EveryOpenAddsItsOwnEntryAndAnIndexUsesTheAccessText) {
    auto chain = actionWith("OPEN", {{"ID", "Pump"}, {"SurfaceNr", "3"}});
    chain->append(actionWith("OPEN", {{"ID", "Pump"}, {"SurfaceNr", "4"}}));
    chain->append(actionWith("OPEN", {{"ID", "Pump[2]"}, {"SurfaceNr", "3"}}));
    chain->append(actionWith("OPEN", {{"ID", ""}, {"SurfaceNr", "2"}}));
    auto writer = writerGenerating(&root, visobjtest::shortLittle);
    const std::vector<std::string> records = chainRecords(*chain, *writer);
    // The last action is written first; an empty module part names no entry.
    ASSERT_EQ(records.size(), 4u);
    // Twelve characters are four bytes of hex with their blanks, which skips link and type and
    // leaves row and surface.
    EXPECT_EQ(records[0].substr(12), "ff ff 02 00");
    EXPECT_EQ(records[1].substr(12), "00 00 03 00");
    EXPECT_EQ(records[2].substr(12), "01 00 04 00");
    EXPECT_EQ(records[3].substr(12), "02 00 03 00");
    const std::string access = root.getElemAccessText("Pump[2]", "", false);
    EXPECT_EQ(writer->modulTableRows(), "\t(struct S_Modul QL_MROM *)" + access +
                                            ",// ActionOpen\r\n"
                                            "\t(struct S_Modul QL_MROM *)&Pump,// ActionOpen\r\n"
                                            "\t(struct S_Modul QL_MROM *)&Pump,// ActionOpen\r\n");
    EXPECT_NE(access.find("[2]"), std::string::npos);
    EXPECT_EQ(static_cast<const ActionOpen&>(*chain).getModulRef(), "Pump") << "the reference stays as read";
}

// The reference is the access number shifted up by twelve bits plus the index: 2 and 3 give
// 0x2003, stored as 03 20 in little-endian order. Ptr[IDX] names no element and counts as index 0.
// When Sel gives the index, getPtrIndex stays -1, the record holds zero, and getIndexElem tells
// where the index comes from.
TEST_F(NavigationActions, AModuleUnderAModulePointerIsNamedByItsAccessNumberAndIndex) {
    struct Case {
        std::string id;
        int16_t ptrIndex;
        std::string reference; // little-endian
        bool indexElement;
    };
    const Case cases[] = {
        {"Ptr", 0x2000, "00 20", false},      {"Ptr[3]", 0x2003, "03 20", false}, {"Ptr[0]", 0x2000, "00 20", false},
        {"Ptr[IDX]", 0x2000, "00 20", false}, {"Ptr[$Sel]", -1, "00 00", true},   {"Ptr[Sel]", -1, "00 00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto action = actionWith("OPEN", {{"ID", c.id}, {"SurfaceNr", "1"}});
        auto writer = writerGenerating(&root, visobjtest::shortLittle);
        EXPECT_EQ(chainRecords(*action, *writer), std::vector<std::string>{"00 00 03 00 " + c.reference + " 01 00"});
        const auto& open = static_cast<const ActionOpen&>(*action);
        EXPECT_EQ(open.getPtrIndex(), c.ptrIndex);
        EXPECT_EQ(open.getIndexElem(), c.indexElement ? sel : nullptr);
        EXPECT_EQ(writer->modulTableRows(), "") << "the pointer is no table entry";
    }
    auto big = actionWith("OPEN", {{"ID", "Ptr[3]"}, {"SurfaceNr", "1"}});
    auto writer = writerGenerating(&root, visobjtest::longBig);
    EXPECT_EQ(chainRecords(*big, *writer), std::vector<std::string>{"00 00 00 00 00 03 20 03 00 01 00 00"});
    EXPECT_TRUE(sentMessages().empty());
}

// Message 1 names the module that was not found, message 3 the index element; a missing closing
// bracket does not keep Nope from being read as one. With no record for OPEN, RETURN has to link
// straight to CLOSE.
TEST_F(NavigationActions, AnOpenWhoseModuleIsMissingWritesNoRecordAndTheChainLinksPastIt) {
    struct Case {
        std::string id;
        int number;
        std::string argument;
    };
    const Case cases[] = {{"Nope", 1, "Nope"}, {"Ptr[$Nope]", 3, "$Nope"}, {"Ptr[Nope", 3, "Nope"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto chain = actionWith("RETURN", {});
        chain->append(actionWith("OPEN", {{"ID", c.id}, {"SurfaceNr", "1"}, {"DID", std::to_string(++n)}}));
        chain->append(makeAction("CLOSE"));
        auto writer = writerGenerating(&root, visobjtest::shortLittle);
        const std::size_t before = sentMessages().size();
        const std::vector<std::string> records = chainRecords(*chain, *writer);
        EXPECT_EQ(sentSince(before),
                  std::vector<std::string>{message(chain->getNext()->getContext(), c.number, c.argument)});
        // CLOSE first, then RETURN linking to it.
        const int32_t close = writer->ctrBinData().blocks()[2].index;
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0], "00 00 04 00");
        // The initialiser list keeps the zero bytes, at which a C string would end. The link's low
        // byte is the index of CLOSE and its high byte is zero, so the index has to stay below 256
        // here; 19 is RETURN's type.
        EXPECT_EQ(records[1], hex(std::string{static_cast<char>(close), 0, 19, 0}));
    }
}

// After link, type, page and count come five 16-bit values and then five element rows. -3 is
// stored as fffd. Sel gets row 0, Motor.Speed row 1, and $Sel row 0 again. That makes 8 + 10 + 10
// = 28 bytes in the short layouts; the long ones have 30 and are filled up to 32.
TEST_F(NavigationActions, GotoPageWritesThePageAndUpToFiveValuesWithTheirElementTableIndices) {
    // Three pairs: three filled slots of each kind and two zero ones.
    struct Case {
        visobjtest::Layout layout;
        std::string record;
    };
    const Case cases[] = {
        {visobjtest::shortLittle, "00 00 0e 00 09 00 03 00 "
                                  "01 00 02 00 fd ff 00 00 00 00 "
                                  "00 00 01 00 00 00 00 00 00 00"},
        {visobjtest::shortBig, "00 00 00 0e 00 09 00 03 "
                               "00 01 00 02 ff fd 00 00 00 00 "
                               "00 00 00 01 00 00 00 00 00 00"},
        {visobjtest::longLittle, "00 00 00 00 0e 00 09 00 03 00 "
                                 "01 00 02 00 fd ff 00 00 00 00 "
                                 "00 00 01 00 00 00 00 00 00 00 00 00"},
        {visobjtest::longBig, "00 00 00 00 00 0e 00 09 00 03 "
                              "00 01 00 02 ff fd 00 00 00 00 "
                              "00 00 00 01 00 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        // The row number is kept on the element and not in the writer, so it goes back to -10,
        // meaning no row yet, before a new writer starts with an empty table.
        sel->setTableIndex(-10);
        speed->setTableIndex(-10);
        auto page = actionWith("GOTOPAGE", {{"PageNr", "9"}, {"Elem_Val", "Sel,1,Motor.Speed,2,$Sel,-3,"}});
        auto writer = writerGenerating(&root, c.layout);
        EXPECT_EQ(chainRecords(*page, *writer), std::vector<std::string>{c.record});
        // The same element keeps its row.
        EXPECT_EQ(writer->elementTableRows(), "\t\t(CElement QL_MROM *)&Sel,// ActionGotoPage\r\n"
                                              "\t\t(CElement QL_MROM *)&Motor_Speed,// ActionGotoPage\r\n");
    }
    EXPECT_TRUE(sentMessages().empty());
}

// The value and row slots are there even with no pairs; the count tells how many of them are used,
// since row 0 of Sel looks the same as an empty slot.
TEST_F(NavigationActions, GotoPageWithoutPairsAndWithMoreThanTheRecordHolds) {
    auto none = actionWith("GOTOPAGE", {{"PageNr", "2"}});
    auto writer = writerGenerating(&root, visobjtest::shortLittle);
    EXPECT_EQ(chainRecords(*none, *writer), std::vector<std::string>{"00 00 0e 00 02 00 00 00 "
                                                                     "00 00 00 00 00 00 00 00 00 00 "
                                                                     "00 00 00 00 00 00 00 00 00 00"});

    // Seven pairs: the count says five, as many as the record holds, and the rest is reported.
    auto many = actionWith("GOTOPAGE",
                           {{"PageNr", "1"}, {"Elem_Val", "Sel,1,Sel,2,Sel,3,Sel,4,Sel,5,Sel,6,Sel,7,"}, {"DID", "8"}});
    writer = writerGenerating(&root, visobjtest::shortLittle);
    EXPECT_EQ(chainRecords(*many, *writer), std::vector<std::string>{"00 00 0e 00 01 00 05 00 "
                                                                     "01 00 02 00 03 00 04 00 05 00 "
                                                                     "00 00 00 00 00 00 00 00 00 00"});
    // The list is compared as a whole, so the page without pairs must have sent nothing. Losing
    // two pairs is a warning and leaves the error count at 0.
    EXPECT_EQ(sentMessages(),
              std::vector<std::string>{many->getContext() +
                                       "|w: GOTOPAGE: only the first 5 of 7 element/value pairs are used"});
    EXPECT_EQ(errHandler().getErrorCount(), 0);
}

// The missing element leaves ff ff in its row slot and keeps its value 5, so the slots after it do
// not move: Sel still has value 6 and row 0. The count stays 2, and the failure shows in message 3
// and the requested quit code 1.
TEST_F(NavigationActions, GotoPageWithAMissingElementEndsTheRunButStillWritesItsRecord) {
    setModeFlag(MODE_EXPORT_CTR);
    auto page = actionWith("GOTOPAGE", {{"PageNr", "1"}, {"Elem_Val", "Nope,5,Sel,6,"}, {"DID", "3"}});
    auto writer = writerGenerating(&root, visobjtest::shortLittle);
    EXPECT_EQ(chainRecords(*page, *writer), std::vector<std::string>{"00 00 0e 00 01 00 02 00 "
                                                                     "05 00 06 00 00 00 00 00 00 00 "
                                                                     "ff ff 00 00 00 00 00 00 00 00"});
    EXPECT_TRUE(holdsMessage(sentMessages(), 3, "Nope"));
    EXPECT_EQ(requestedQuitCode(), std::optional<int>(1));
}

// Both references lead from Shaft to something that exists: one step up is Motor, which has
// surface 1 and Speed. The empty output therefore comes from the virtual module and not from a
// failed lookup, and Speed keeps -10, so it took no row.
TEST_F(NavigationActions, AVirtualModuleGetsNoTableEntriesAndNoRecords) {
    shaft->virt = 1;
    auto chain = actionWith("OPEN", {{"ID", "_\\"}, {"SurfaceNr", "1"}});
    chain->append(actionWith("GOTOPAGE", {{"Elem_Val", "_\\Speed,1,"}}));
    auto writer = writerGenerating(shaft, visobjtest::shortLittle);
    EXPECT_TRUE(chainRecords(*chain, *writer).empty());
    EXPECT_EQ(writer->modulTableRows(), "");
    EXPECT_EQ(writer->elementTableRows(), "");
    EXPECT_EQ(speed->getTableIndex(), -10);
}

// Without a table no row is remembered on the element, so the second Sel gets number 2 instead of
// 0 again.
TEST_F(NavigationActions, WithoutTheEmbeddedDisplayTheElementTableStaysEmptyButIndicesCount) {
    systemSettings().embHmiRequired = 0;
    auto page = actionWith("GOTOPAGE", {{"Elem_Val", "Sel,1,Motor.Speed,2,Sel,3,"}});
    auto writer = writerGenerating(&root, visobjtest::shortLittle);
    const std::vector<std::string> records = chainRecords(*page, *writer);
    ASSERT_EQ(records.size(), 1u);
    // Eighteen bytes are skipped: link, type, page and count with two each and ten of values. At
    // three characters a byte, eight bytes less the last blank show three row numbers and one
    // unused slot.
    EXPECT_EQ(records[0].substr(18 * 3, 8 * 3 - 1), "00 00 01 00 02 00 00 00");
    EXPECT_EQ(writer->elementTableRows(), "");
    EXPECT_EQ(sel->getTableIndex(), -10);
}

// The two jumps write link, type and surface number; RETURN and CLOSE write no number, so the
// SurfaceNr passed to them leaves no trace. In the long layouts the link has four bytes, and
// RETURN and CLOSE get two zero bytes at the end: 00 00 00 00 13 00 00 00.
TEST_F(NavigationActions, SurfaceJumpsReturnAndCloseWriteTheirRecords) {
    struct Case {
        const char* tag;
        visobjtest::Layout layout;
        std::string record;
    };
    const Case cases[] = {
        {"GOTOSURFACE", visobjtest::shortLittle, "00 00 0f 00 03 00"},
        {"GOTOSURFACE", visobjtest::longBig, "00 00 00 00 00 0f 00 03"},
        {"CALLSURFACE", visobjtest::shortBig, "00 00 00 12 00 03"},
        {"CALLSURFACE", visobjtest::longLittle, "00 00 00 00 12 00 03 00"},
        {"RETURN", visobjtest::shortLittle, "00 00 13 00"},
        {"RETURN", visobjtest::longLittle, "00 00 00 00 13 00 00 00"},
        {"CLOSE", visobjtest::shortBig, "00 00 00 04"},
        {"CLOSE", visobjtest::longBig, "00 00 00 00 00 04 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.layout.name);
        // The surface number reads through the blanks that the check reports.
        auto action = actionWith(c.tag, {{"SurfaceNr", " 3"}});
        auto writer = writerGenerating(&root, c.layout);
        EXPECT_EQ(chainRecords(*action, *writer), std::vector<std::string>{c.record});
    }
}

// --- On the PC ----------------------------------------------------------------------------------------

TEST_F(NavigationActions, CloseAsksTheWindowOfTheShownSurfaceToCloseAndTheChainGoesOn) {
    // Optional, so that the host can be taken away before the end of the test for the case without
    // windows.
    std::optional<ClosingHost> host;
    host.emplace();
    // Refers into the host and is dead after host.reset(), which is why the last part looks at
    // runs alone.
    std::vector<CCustomView*>& closed = host->closed;
    // The view is the main program's; only its identity matters here.
    int viewStorage = 0;
    auto* view = reinterpret_cast<CCustomView*>(&viewStorage);
    FakeSurfaceView shownView(view);
    // Views are found by module and surface name: key 1 matches the Nr of shown, while other and
    // the pump find none.
    motor->views["1"] = &shownView;
    Surface shown(Surface::SURFACE_CTR);
    shown.setAttr("Nr", u"1");
    Surface other(Surface::SURFACE_CTR);
    other.setAttr("Nr", u"2");

    struct Case {
        Surface* surface;
        Modul* modul;
        std::vector<CCustomView*> closed;
        int runs;
    };
    const Case cases[] = {
        {&shown, motor, {view}, 1},
        // No view is open under the surface's name.
        {&other, motor, {}, 1},
        {&shown, pumps[0], {}, 1},
        {nullptr, motor, {}, 1},
        // Without a module the chain ends at the close.
        {&shown, nullptr, {}, 0},
    };
    for (const Case& c : cases) {
        closed.clear();
        int runs = 0;
        auto chain = makeAction("CLOSE");
        chain->append(std::make_unique<Probe>(&runs));
        chain->setSurface(c.surface);
        chain->execute(c.modul);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(runs, c.runs);
    }

    // Without windows nothing is asked.
    host.reset();
    int runs = 0;
    auto chain = makeAction("CLOSE");
    chain->append(std::make_unique<Probe>(&runs));
    chain->setSurface(&shown);
    chain->execute(motor);
    EXPECT_EQ(runs, 1);
}

// A view is open for the shown surface, so an empty list means that none of these actions asked to
// close it. The attributes are the same for the five tags; those a tag does not know are ignored.
TEST_F(NavigationActions, TheOtherNavigationActionsChangeNothingOnThePcAndPassTheCallOn) {
    const ClosingHost host;
    const std::vector<CCustomView*>& closed = host.closed;
    int viewStorage = 0;
    FakeSurfaceView shownView(reinterpret_cast<CCustomView*>(&viewStorage));
    motor->views["1"] = &shownView;
    Surface shown(Surface::SURFACE_CTR);
    shown.setAttr("Nr", u"1");
    for (const char* tag : {"OPEN", "GOTOPAGE", "GOTOSURFACE", "CALLSURFACE", "RETURN"}) {
        SCOPED_TRACE(tag);
        int runs = 0;
        auto chain = actionWith(tag, {{"ID", "Motor"}, {"SurfaceNr", "1"}, {"Elem_Val", "Speed,4,"}});
        chain->append(std::make_unique<Probe>(&runs));
        chain->setSurface(&shown);
        // GOTOPAGE carries Speed with value 4, which must not reach the element on the PC.
        const double before = speed->getValue();
        chain->execute(motor);
        // Unlike CLOSE, these actions pass the call on without a module as well, so the probe runs
        // twice.
        chain->execute(nullptr);
        EXPECT_EQ(runs, 2);
        EXPECT_TRUE(closed.empty());
        EXPECT_EQ(speed->getValue(), before);
        EXPECT_EQ(chain->getOpenModul(), nullptr);
        EXPECT_EQ(chain->getTargetSurface(), nullptr);
    }
    EXPECT_TRUE(sentMessages().empty());
}

} // namespace
