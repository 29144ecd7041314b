/*
 * Checks action menus and the enter, exit and permanent action objects along their whole path:
 * attributes set by name, messages from check(), binary records with their C lines, runs for a
 * module, copies and reading from XML. Most tests are tables of cases walked in one loop.
 * RecordingAction shows who ran: it notes the module it is executed for in a vector that belongs
 * to the fixture or to the test. Expected records are hex text of what the writer adds behind two
 * blocks already in it, so block numbers start at word 4.
 */
#include "lumeno/behaviour/Action.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/actionobj/VisAMenu.h"
#include "lumeno/actionobj/VisActionEnterExit.h"
#include "lumeno/surface/VisState.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/SurfaceWalk.h"
#include "support/VisActionsSupport.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using visobjtest::hex;
using visobjtest::Layout;
using visobjtest::longBig;
using visobjtest::shortLittle;
using visobjtest::writerAfterTwoBlocks;
using visobjtest::writtenAfterTwoBlocks;

// Records every module it is executed for and writes one 2-byte block as its target data, which
// takes its link as every action record does.
class RecordingAction : public visactionstest::BlockAction {
public:
    // The vector is borrowed, not owned: it has to outlive the action and the clones made from it.
    explicit RecordingAction(std::vector<Modul*>* runs) : BlockAction(std::string("\x77\x77", 2)), runs_(runs) {}
    std::unique_ptr<Action> clone() const override {
        // The clone gets the same vector as its source, so runs of both land in one list. What the
        // base class holds travels through copyBaseInto.
        auto copy = std::make_unique<RecordingAction>(runs_);
        copyBaseInto(*copy);
        return copy;
    }
    void execute(Modul* modul) override {
        // Noted before the base class executes, so the list keeps the order of the calls.
        runs_->push_back(modul);
        Action::execute(modul);
    }

private:
    std::vector<Modul*>* runs_;
};

class ActionMenus : public RunTest {
public:
    // The action writes into this fixture's vector, which outlives the objects a test body
    // creates. A test that must tell two chains apart gives the second one a RecordingAction with
    // a vector of its own.
    std::unique_ptr<Action> recording() { return std::make_unique<RecordingAction>(&runs); }
    std::vector<Modul*> runs;
};

// --- Attributes -----------------------------------------------------------------------------------

TEST_F(ActionMenus, MenuTitlesTakeCharacterCodesAndAreCutAt149) {
    struct Case {
        std::u16string value;
        std::u16string title;
    };
    // %#32 is replaced by the character with code 32, a blank, and the letter after the digits
    // ends the number. A title of 200 characters keeps its first 149.
    const Case cases[] = {
        {u"Start%#32now", u"Start now"},
        {std::u16string(200, u'x'), std::u16string(149, u'x')},
    };
    for (const Case& c : cases) {
        VisAMenu menu;
        menu.setAttr("Titel", c.value, false);
        EXPECT_EQ(menu.title, c.title);
        // modelTitle gets the converted and cut text too, not the raw attribute value.
        EXPECT_EQ(menu.modelTitle, c.title);
    }
}

TEST_F(ActionMenus, PositionsAreEncodedAndCheckedAsTheSurfaceAllows) {
    struct Case {
        const char* name;
        const char16_t* value;
        bool controllerForm;
        // A plain number n is stored as 2n and n with r as 2n + 1, so 7 gives 14 and 7r gives 15.
        // 5s gives 32770, and text that is no number gives 0.
        int32_t encoded;
        int number; // 0: no message; the free text is the message as it stands
        const char* argument;
    };
    // The axes differ on bad text: xpos reports abc, while ypos turns it into 0 without a word. 5s
    // is stored as 32770 in both forms; without the controller form message 142 is sent besides.
    const Case cases[] = {
        {"xpos", u"7", false, 14, 0, ""},
        {"xpos", u"7r", false, 15, 0, ""},
        {"xpos", u"abc", false, 0, ErrHandler::freeText, "VisAMenu->xpos: only number"},
        {"xpos", u"5s", false, 32770, 142, "No -s in Vis"},
        {"xpos", u"5s", true, 32770, 0, ""},
        {"ypos", u"3", false, 6, 0, ""},
        {"ypos", u"abc", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(std::string(c.name) + " " + platform::utf16ToWindows1252(c.value));
        VisAMenu menu;
        menu.setAttr(c.name, c.value, c.controllerForm);
        // The attribute's name picks the field to compare, so a nonzero position stored on the
        // wrong axis fails here.
        EXPECT_EQ(std::string(c.name) == "xpos" ? menu.posX : menu.posY, c.encoded);
        const std::vector<std::string> lines = sentMessages();
        if (c.number == 0) {
            EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
        } else {
            // The count is needed beside holdsMessage, which looks for one message and would not
            // notice a further one.
            EXPECT_EQ(lines.size(), 1U) << testing::PrintToString(lines);
            EXPECT_TRUE(holdsMessage(lines, c.number, c.argument)) << testing::PrintToString(lines);
        }
    }
}

// The exit object shares the icon's attribute names. Positions are stored doubled and positive, 4
// as 8 and 9 as 18; the sign of posY turns later, when the record is written. Text is cut to 149
// characters like a menu's title.
TEST_F(ActionMenus, EnterAndExitTakeTheIconAttributes) {
    VisActionExit exitObject;
    exitObject.setAttr("text", std::string(160, 't'), false);
    exitObject.setAttr("posx", "4", false);
    exitObject.setAttr("posy", "9", false);
    exitObject.setAttr("key", "12", false);
    exitObject.setAttr("DID", "33", false);
    EXPECT_EQ(exitObject.text, std::string(149, 't'));
    EXPECT_EQ(exitObject.posX, 8);
    EXPECT_EQ(exitObject.posY, 18);
    EXPECT_EQ(exitObject.key, 12);
    EXPECT_EQ(exitObject.getDid(), "33");
    EXPECT_EQ(exitObject.isClickable(), 0);
    EXPECT_EQ(exitObject.isOperable(), 0);
}

// --- Checks ---------------------------------------------------------------------------------------

TEST_F(ActionMenus, ChecksReportMissingActionsAndTitles) {
    struct Case {
        const char* name;
        // Takes the running fixture so that a case can fetch an action from recording(); cases
        // without actions ignore it.
        std::function<std::unique_ptr<VisObj>(ActionMenus&)> make;
        // Number and argument of the expected messages. An empty list means that check() must stay
        // silent.
        std::vector<std::pair<int, std::string>> messages;
    };
    // Message 60 stands for missing actions and 59 for a missing title, and one does not suppress
    // the other. The exit object reports under the name VisActionIcon, its base class. A missing
    // key is accepted for enter and exit objects.
    const Case cases[] = {
        {"menu without anything",
         [](ActionMenus&) { return std::make_unique<VisAMenu>(); },
         {{60, "VisAMenu"}, {59, "VisAMenu"}}},
        {"menu with a title only",
         [](ActionMenus&) {
             auto menu = std::make_unique<VisAMenu>();
             menu->setAttr("Titel", u"Go", false);
             return menu;
         },
         {{60, "VisAMenu"}}},
        {"menu with actions only",
         [](ActionMenus& test) {
             auto menu = std::make_unique<VisAMenu>();
             menu->actions = test.recording();
             return menu;
         },
         {{59, "VisAMenu"}}},
        {"exit without actions",
         [](ActionMenus&) { return std::make_unique<VisActionExit>(); },
         {{60, "VisActionIcon"}}},
        {"enter with actions and no key",
         [](ActionMenus& test) {
             auto enter = std::make_unique<VisActionEnter>();
             enter->actions = test.recording();
             return enter;
         },
         {}},
        {"perm without actions",
         [](ActionMenus&) { return std::make_unique<VisActionPerm>(); },
         {{60, "VisActionPerm"}}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(c.name);
        std::unique_ptr<VisObj> object = c.make(*this);
        // Has to be set before check(), because the messages are expected to begin with this
        // place.
        object->setOrigin("place/");
        object->check();
        const std::vector<std::string> lines = sentMessages();
        EXPECT_EQ(lines.size(), c.messages.size()) << testing::PrintToString(lines);
        for (const auto& [number, argument] : c.messages) {
            EXPECT_TRUE(holdsMessage(lines, number, argument)) << number << testing::PrintToString(lines);
        }
        for (const std::string& line : lines) {
            // rfind with start 0 can match at the beginning alone, so this asks for a prefix and
            // not for the place somewhere in the line.
            EXPECT_EQ(line.rfind("place/|", 0), 0U) << line;
        }
    }
}

// --- Records and C lines --------------------------------------------------------------------------

struct RecordCase {
    const Layout* layout;
    const char* bytes;
};

TEST_F(ActionMenus, MenuRecordsLinkTheActionsAndKeepThePositions) {
    // Blocks are counted in 16-bit words: the actions' block starts at word 4, the record at 5.
    const RecordCase cases[] = {
        {&shortLittle, "77 77 00 00 04 00 0e 00 06 00 00 00"},
        {&longBig, "77 77 00 00 00 00 00 00 00 04 00 0e 00 06 00 00 00 00"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.layout->name);
        const CaseRun caseRun(lineSink);
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(*c.layout);
        // With the index at 0 the record's first field comes out as 0. Left as it is after the two
        // blocks, the index would show up there.
        writer->setBinDataIndex(0);
        writer->setModulPath("Root_M");
        VisAMenu menu;
        menu.setAttr("xpos", u"7", false);
        menu.setAttr("ypos", u"3", false);
        // The action's block must be written before the menu's record, which names it: 77 77 fills
        // word 4, and the record's second field is 4. xpos 7 follows as 0e 00, which is 14, and
        // ypos 3 as 06 00, with its sign unchanged.
        menu.actions = recording();
        menu.emitC(writer.get());
        EXPECT_EQ(writtenAfterTwoBlocks(*writer), c.bytes);
        EXPECT_EQ(writer->visCode(),
                  "QL_CONST CVisAMenu QL_MROM Root_M_0 = {{VTYPE_AMENU, NULL},KSML_BIN_DATA(DVisAMenu, 5)};\r\n");
    }
}

TEST_F(ActionMenus, ANestedMenuEntryWritesItsRecordWithoutACLine) {
    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
    writer->setModulPath("Root_M");
    // While a data reference is pushed, the menu still writes its record but no C line. The pop
    // after emitC has to match this push.
    writer->pushDataRef();
    VisAMenu menu;
    menu.setAttr("Titel", u"Go", false);
    menu.emitC(writer.get());
    writer->popDataRef();
    // The two earlier blocks take 8 bytes. The menu's record in the short layout is five 2-byte
    // fields, 10 bytes, and without actions no other block is added.
    EXPECT_EQ(writer->ctrBinData().bytes().size(), 8U + 10U);
    EXPECT_EQ(writer->visCode(), "");
}

// posy 9 is stored as 18 and written as -18, ee ff in little-endian order. In the short layout an
// enter or exit record takes 18 bytes, 9 words: the enter's starts at 5, the exit's at 14, and the
// perm's action at 23, hex 17, which puts the perm record at 24. The first field of a record names
// the follower's record: 5 in the exit's, 14 in the perm's.
TEST_F(ActionMenus, EnterExitAndPermRecordsNegatePosYAndLinkTheChain) {
    struct Case {
        const Layout* layout;
        const char* bytes;
        const char* blocks; // of the enter, exit and perm records
    };
    // The chain perm -> exit -> enter is written from its end (blocks in 16-bit words): the enter
    // object's actions, its record, the exit's record (no actions), the perm's actions and record.
    const Case cases[] = {
        {&shortLittle,
         "77 77 00 00 04 00 08 00 ee ff 00 00 0c 00 00 00 00 00 00 00 "
         "05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "77 77 0e 00 17 00",
         "5 14 24"},
        {&longBig,
         "77 77 00 00 00 00 00 00 00 04 00 08 ff ee 00 00 00 00 00 0c 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "00 00 00 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "77 77 00 00 00 15 00 00 00 25",
         "5 21 38"},
    };
    // In the long layout links take 4 bytes and an enter or exit record 32 bytes, 16 words. That
    // gives 5 and 21 for the two records, 37, hex 25, for the perm's action and 38 for its record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout->name);
        const CaseRun caseRun(lineSink);
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(*c.layout);
        writer->setBinDataIndex(0);
        writer->setModulPath("Root_M");
        auto perm = std::make_unique<VisActionPerm>();
        perm->actions = recording();
        auto exitObject = std::make_unique<VisActionExit>();
        auto enter = std::make_unique<VisActionEnter>();
        enter->setAttr("posx", "4", false);
        enter->setAttr("posy", "9", false);
        enter->setAttr("key", "12", false);
        enter->actions = recording();
        // setNext takes ownership, so the chain is built from its end and the enter object must be
        // complete before it is moved. Afterwards perm owns the whole chain.
        exitObject->setNext(std::move(enter));
        perm->setNext(std::move(exitObject));
        // One call on the head writes the whole chain. Followers go first because a C line names
        // its follower, which is why the enter object at the end becomes Root_M_0.
        perm->emitC(writer.get());
        EXPECT_EQ(writtenAfterTwoBlocks(*writer), c.bytes);
        std::istringstream blocks(c.blocks);
        std::string enterBlock;
        std::string exitBlock;
        std::string permBlock;
        blocks >> enterBlock >> exitBlock >> permBlock;
        EXPECT_EQ(writer->visCode(),
                  "QL_CONST CVisActionEnter QL_MROM Root_M_0 = {{VTYPE_ACTIONENTER, (CVisObj QL_MROM*)NULL},  "
                  "KSML_BIN_DATA(DVisActionIcon, " +
                      enterBlock +
                      ")};\r\n"
                      "QL_CONST CVisActionExit QL_MROM Root_M_1 = {{VTYPE_ACTIONEXIT, (CVisObj QL_MROM*)&Root_M_0},  "
                      "KSML_BIN_DATA(DVisActionIcon, " +
                      exitBlock +
                      ")};\r\n"
                      "QL_CONST CVisActionPerm QL_MROM Root_M_2 = {{VTYPE_ACTIONPERM, (CVisObj QL_MROM*)&Root_M_1},  "
                      "KSML_BIN_DATA(DVisActionPerm, " +
                      permBlock + ")};\r\n");
    }
}

// --- Running --------------------------------------------------------------------------------------

TEST_F(ActionMenus, PermanentActionsRunOncePerUpdateOfEachOpenViewAndNotWithoutOne) {
    Modul first("First", nullptr);
    Modul second("Second", nullptr);
    auto perm = std::make_unique<VisActionPerm>();
    perm->actions = recording();
    visobjtest::Canvas canvas(4, 4);
    struct Case {
        std::vector<Modul*> openViews;
        int cycles;
    };
    // With no open view three cycles run nothing. With two views and two cycles the expected list
    // is First, Second, First, Second.
    const Case cases[] = {{{}, 3}, {{&first}, 1}, {{&first}, 3}, {{&first, &second}, 1}, {{&first, &second}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.openViews.size()) + " views, " + std::to_string(c.cycles) + " cycles");
        // The vector belongs to the fixture and would otherwise carry the runs of the previous
        // case.
        runs.clear();
        std::vector<Modul*> expected;
        // In each update cycle every open view updates the objects of its surface for its module.
        for (int cycle = 0; cycle < c.cycles; ++cycle) {
            for (Modul* view : c.openViews) {
                // update() learns the module from the view's state, so it must be set before the
                // call.
                testView.state.modul = view;
                perm->update(testView.on(canvas.dc));
                expected.push_back(view);
            }
        }
        // Leaves the view without a module, which is the state that the check after the loop
        // relies on.
        testView.state.modul = nullptr;
        EXPECT_EQ(runs, expected);
    }
    // A context that no view draws runs nothing.
    runs.clear();
    perm->update(testView.on(canvas.dc));
    EXPECT_TRUE(runs.empty());
}

TEST_F(ActionMenus, EnterAndExitRunTheirOwnActionsForTheModule) {
    Modul modul("Pump", nullptr);
    std::vector<Modul*> exitRuns;
    auto enter = std::make_unique<VisActionEnter>();
    enter->actions = recording();
    auto exitObject = std::make_unique<VisActionExit>();
    exitObject->actions = std::make_unique<RecordingAction>(&exitRuns);
    // The move below empties exitObject, but the object itself stays where it is, owned by enter,
    // so this pointer remains good.
    VisActionExit* exitPlace = exitObject.get();
    enter->setNext(std::move(exitObject));

    EXPECT_EQ(enter->runEnterActions(&modul), 1);
    EXPECT_EQ(runs, std::vector<Modul*>{&modul});
    EXPECT_TRUE(exitRuns.empty());
    // The call goes to the enter object and is passed along the chain to the exit object. The
    // enter's own actions must not run a second time.
    enter->runExitActions(&modul);
    EXPECT_EQ(runs.size(), 1U);
    EXPECT_EQ(exitRuns, std::vector<Modul*>{&modul});
    // The search runs forward from the object that is asked. Nothing behind the exit object is an
    // enter object, so the answer is 0.
    EXPECT_EQ(exitPlace->runEnterActions(&modul), 0);
}

TEST_F(ActionMenus, AnEnterOnTheRootsFirstVisualisationWarnsAtBinding) {
    struct Case {
        const char* modul;
        int16_t surfaceType;
        bool warns;
    };
    // Both conditions are needed for the warning: a module named Root and a surface of kind
    // SURFACE_VIS. The other two rows each break one of them.
    const Case cases[] = {
        {"Root", Surface::SURFACE_VIS, true},
        {"Root", Surface::SURFACE_CTR, false},
        {"Pump", Surface::SURFACE_VIS, false},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(std::string(c.modul) + " " + std::to_string(c.surfaceType));
        Modul modul(c.modul, nullptr);
        Surface surface(c.surfaceType);
        VisActionEnter enter;
        enter.setOrigin("place/");
        // Must come before bind(): it gives the enter object its surface, and the warning depends
        // on that surface's kind.
        enter.checkSurfaceKind(&surface);
        enter.bind(&modul);
        const std::vector<std::string> lines = sentMessages();
        EXPECT_EQ(lines.size(), c.warns ? 1U : 0U) << testing::PrintToString(lines);
        if (c.warns && !lines.empty()) {
            // Compares the beginning of the line; the rest of the message is left open.
            EXPECT_EQ(lines[0].rfind("place/|w: AENTER: wird nie ausgef", 0), 0U) << lines[0];
        }
    }
}

// --- Copies ---------------------------------------------------------------------------------------

TEST_F(ActionMenus, CopiesKeepTheFieldsAndCloneTheActions) {
    VisAMenu menu;
    menu.setAttr("Titel", u"Go", false);
    menu.setAttr("xpos", u"3", false);
    menu.setAttr("DID", u"7", false);
    menu.setOrigin("place/");
    menu.actions = recording();
    const std::unique_ptr<VisObj> menuCopy = cloneVisObj(menu, nullptr);
    ASSERT_NE(menuCopy, nullptr);
    const auto& copiedMenu = static_cast<const VisAMenu&>(*menuCopy);
    EXPECT_EQ(copiedMenu.title, u"Go");
    EXPECT_EQ(copiedMenu.modelTitle, u"Go");
    EXPECT_EQ(copiedMenu.posX, 6);
    EXPECT_EQ(copiedMenu.getDid(), "7");
    EXPECT_EQ(copiedMenu.getOrigin(), "place/");
    ASSERT_NE(copiedMenu.actions, nullptr);
    // The actions are owned through a unique_ptr, so the copy needs a chain of its own and may not
    // point to its source's.
    EXPECT_NE(copiedMenu.actions.get(), menu.actions.get());

    Surface surface(Surface::SURFACE_CTR);
    VisActionEnter enter;
    enter.setAttr("text", "Hello", false);
    enter.setAttr("key", "5", false);
    enter.checkSurfaceKind(&surface);
    const std::unique_ptr<VisObj> enterCopy = cloneVisObj(enter, nullptr);
    ASSERT_NE(enterCopy, nullptr);
    const auto& copiedEnter = static_cast<const VisActionEnter&>(*enterCopy);
    EXPECT_EQ(copiedEnter.text, "Hello");
    EXPECT_EQ(copiedEnter.key, 5);
    // The surface is a plain reference to an object owned elsewhere: the copy points to the same
    // surface and not to a clone.
    EXPECT_EQ(copiedEnter.surface, &surface);

    // The list's type is spelled out because &enter and &menu have different types and no common
    // one could be deduced.
    for (const VisObj* source : std::initializer_list<const VisObj*>{&enter, &menu}) {
        EXPECT_EQ(cloneVisObj(*source, nullptr)->getType(), source->getType());
    }
    VisActionExit exitObject;
    VisActionPerm perm;
    perm.actions = recording();
    EXPECT_EQ(cloneVisObj(exitObject, nullptr)->getType(), VisType::ActionExit);
    const std::unique_ptr<VisObj> permCopy = cloneVisObj(perm, nullptr);
    EXPECT_NE(static_cast<const VisActionPerm&>(*permCopy).actions, nullptr);
    // Cloning must leave the error handler's place at its base, although the menu copied above has
    // an origin of its own.
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

// --- Reading --------------------------------------------------------------------------------------

class ActionMenusReading : public SurfaceWalkTest {};

TEST_F(ActionMenusReading, EnterObjectsMustComeFirstAndAlone) {
    struct Case {
        const char* items;
        std::vector<int16_t> types;
        int notFirst; // message 21
        int second;   // message 20
    };
    // DOCTAB ahead of the enter object does no harm, while a COMMENT makes it count as not first,
    // even though the comment adds nothing to the object list. In the third row the second AENTER
    // earns both messages. Exit and permanent objects may stand anywhere in these terms and earn
    // none.
    const Case cases[] = {
        {R"( <DOCTAB/><AENTER DID="2" posx="3" key="12"/>)", {VisType::ActionEnter}, 0, 0},
        {R"(<COMMENT>x</COMMENT><AENTER DID="2"/>)", {VisType::ActionEnter}, 1, 0},
        {R"(<AENTER DID="2"/><TEXT DID="3"/><AENTER DID="4"/>)",
         {VisType::ActionEnter, VisType::Text, VisType::ActionEnter},
         1,
         1},
        {R"(<AEXIT DID="2" posy="4"/><APERM DID="3"/>)", {VisType::ActionExit, VisType::ActionPerm}, 0, 0},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(c.items);
        const Surface* surface = walk(std::string(R"(<SURFACE_VIS DID="1">)") + c.items + "</SURFACE_VIS>");
        ASSERT_NE(surface, nullptr);
        std::vector<int16_t> types;
        for (const VisObj* o = surface->getFirstVisObj(); o; o = o->getNext()) {
            types.push_back(o->getType());
            // The action objects must carry their DID and name it in their origin, as in "/DID
            // 2/". Text objects are left out of this.
            if (o->getType() != VisType::Text) {
                EXPECT_FALSE(o->getDid().empty());
                EXPECT_NE(o->getOrigin().find("/DID " + o->getDid() + "/"), std::string::npos) << o->getOrigin();
            }
        }
        EXPECT_EQ(types, c.types);
        const std::vector<std::string> lines = sentMessages();
        int notFirst = 0;
        int second = 0;
        for (const std::string& line : lines) {
            // Looks for the formatted text anywhere in the line, since the place stands in front
            // of it.
            notFirst += line.find(errHandler().formatMessage(21, "AENTER")) != std::string::npos ? 1 : 0;
            second += line.find(errHandler().formatMessage(20, "AENTER")) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(notFirst, c.notFirst) << testing::PrintToString(lines);
        EXPECT_EQ(second, c.second) << testing::PrintToString(lines);
        // With the sum as the total, a message of another kind fails the case as well.
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(c.notFirst + c.second)) << testing::PrintToString(lines);
    }
}

TEST_F(ActionMenusReading, EnterAttributesReachTheObject) {
    const Surface* surface =
        walk(R"(<SURFACE_VIS DID="1"><AENTER DID="2" posx="3" posy="5s" key="12"/></SURFACE_VIS>)");
    ASSERT_NE(surface, nullptr);
    // The cast is unchecked and relies on the enter object being the first on this surface.
    const auto* enter = static_cast<const VisActionEnter*>(surface->getFirstVisObj());
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->posX, 6);
    // The setter admits the controller's positioning on every surface.
    EXPECT_EQ(enter->posY, 32770);
    EXPECT_EQ(enter->key, 12);
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

} // namespace
