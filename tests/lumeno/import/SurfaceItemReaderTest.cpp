/*
 * Runs short surface definitions in XML through the import and checks the chain of objects that
 * SurfaceItemReader builds from them. Most tests pass the text to walk(), follow getFirstVisObj()
 * and getNext(), and compare types, DIDs, origins and values; one drives the reader directly on a
 * parsed tree. Two outputs are kept apart throughout: unknown tags go to Common.log, while refused
 * values arrive in sentMessages(). The tests also check that the error handler's context path is
 * back at its base after reading, since a context left behind would appear in the origin of
 * whatever is read next.
 */
#include "lumeno/import/SurfaceItemReader.h"

#include "lumeno/behaviour/Action.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/actionobj/AKeyGlobal.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/actionobj/VisAMenu.h"
#include "lumeno/actionobj/VisActionCondition.h"
#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/actionobj/VisCond.h"
#include "lumeno/fields/VisDisplay.h"
#include "lumeno/shapes/VisFill.h"
#include "lumeno/actionobj/VisFolder.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/fields/VisMElemArray.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/surface/VisSetPos.h"
#include "lumeno/fields/VisSigCon.h"
#include "lumeno/shapes/VisText.h"
#include "lumeno/actionobj/VisTouchKey.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/SurfaceWalk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class SurfaceItemReaderTest : public SurfaceWalkTest {};

// The order of the result is the order of the chain, so one comparison covers both which objects
// were made and where they stand.
std::vector<int16_t> chainTypes(const Surface& surface) {
    std::vector<int16_t> out;
    for (const VisObj* o = surface.getFirstVisObj(); o; o = o->getNext()) {
        out.push_back(o->getType());
    }
    return out;
}

// The origin prefix for objects directly inside a SURFACE_VIS with DID 1. Tests that use another
// surface tag or a nested parent have to spell out their own.
const std::string surfaceContext = "???\tSDL/MODULDEF/MODUL/ID System/SURFACE_VIS/DID 1/";

TEST_F(SurfaceItemReaderTest, ItemsJoinTheSurfaceChainInDocumentOrder) {
    // Ten child elements lead to eight objects: COMMENT and DOCTAB add nothing to the chain, and
    // neither does the blank before RECT. IPIC appears under the type VisType::Size.
    const Surface* surface = walk(R"(<SURFACE_VIS DID="1"> <RECT PosX="1"/><TEXT DID="5" Text="a"/><CIRC CenX="2"/>)"
                                  R"(<IPIC DID="6" ID="P"/><LINE StaX="3"/><FILL DID="7"/><SETPOS DID="8" PosX="4"/>)"
                                  R"(<MELEMARRAY DID="9" ID="Arr"/><COMMENT>x</COMMENT><DOCTAB/></SURFACE_VIS>)");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(chainTypes(*surface),
              (std::vector<int16_t>{VisType::Rect, VisType::Text, VisType::Circ, VisType::Size, VisType::Line,
                                    VisType::Fill, VisType::SetPos, VisType::MElemArray}));

    std::vector<std::string> kept;
    // Each entry joins the origin and the DID with a bar, so an empty half stays visible. The
    // shapes given without a DID have neither. TEXT, IPIC, SETPOS and MELEMARRAY show their DID in
    // the origin while getDid() is empty; among these eight, FILL alone returns it from getDid().
    for (const VisObj* o = surface->getFirstVisObj(); o; o = o->getNext()) {
        kept.push_back(o->getOrigin() + "|" + o->getDid());
    }
    EXPECT_EQ(kept, (std::vector<std::string>{
                        "|",
                        surfaceContext + "TEXT/DID 5/|",
                        "|",
                        surfaceContext + "IPIC/DID 6/|",
                        "|",
                        surfaceContext + "FILL/DID 7/|7",
                        surfaceContext + "SETPOS/DID 8/|",
                        surfaceContext + "MELEMARRAY/DID 9/|",
                    }));
    const VisObj* setPos = surface->getFirstVisObj();
    // The static casts below rest on the type found here and on MELEMARRAY directly following
    // SETPOS in the chain. Both keep their DID in debugId and not in getDid().
    while (setPos->getType() != VisType::SetPos) {
        setPos = setPos->getNext();
    }
    EXPECT_EQ(static_cast<const VisSetPos*>(setPos)->debugId, "8");
    EXPECT_EQ(static_cast<const VisMElemArray*>(setPos->getNext())->debugId, "9");

    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
    // COMMENT and DOCTAB are known tags that make no object, so they must not be logged as
    // unknown.
    EXPECT_EQ(dir.read("Common.log").find("Unbekanntes"), std::string::npos);
    // Back at the base path, so every context entered for the surface and its items has been left
    // again.
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(SurfaceItemReaderTest, UnknownTagsAreLoggedAndReadNothing) {
    // Being unknown depends on the parent: EDIT and AMENU are read inside a MENU and CARD inside a
    // FOLDER, as later tests show, but directly on a surface they are passed over. The TEXT behind
    // them is still read, so an unknown tag does not stop the walk.
    const Surface* surface =
        walk(R"(<SURFACE_VIS DID="1"><ARC/><BITMAP/><EDIT/><AMENU/><CARD/><TEXT DID="2"/></SURFACE_VIS>)");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(chainTypes(*surface), (std::vector<int16_t>{VisType::Text}));
    const std::string log = dir.read("Common.log");
    for (const char* tag : {"ARC", "BITMAP", "EDIT", "AMENU", "CARD"}) {
        EXPECT_NE(log.find(std::string("Unbekanntes Xml-Tag: ") + tag + "\r\n"), std::string::npos) << tag;
    }
    // An unknown tag leaves a line in the log but does not count as a sent message.
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

// A chart keeps no DID of its own, but its place names it.
TEST_F(SurfaceItemReaderTest, AChartReadsItsElementsAndDefinition) {
    const Surface* surface =
        walk(R"(<SURFACE_VIS DID="1"><MNUM DID="2" ElemList="level, mode" Darstellungsart="VMNHisto1" xpos="10" )"
             R"(ypos="-20"/></SURFACE_VIS>)");
    ASSERT_NE(surface, nullptr);
    const auto* chart = dynamic_cast<const VisMNum*>(surface->getFirstVisObj());
    ASSERT_NE(chart, nullptr);
    // The list is split at the comma and the blank after it is dropped: "level, mode" gives
    // "level" and "mode".
    EXPECT_EQ(chart->getElementNames(), (std::vector<std::string>{"level", "mode"}));
    EXPECT_EQ(chart->getDefinitionName(), "VMNHisto1");
    EXPECT_EQ(chart->getDid(), "");
    EXPECT_EQ(chart->getOrigin(), surfaceContext + "MNUM/DID 2/");
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(SurfaceItemReaderTest, ConditionsBracketTheObjectsAndActionConditionsCarryTheirActions) {
    // PAGE and PAGEEND go through the same class as IF and ENDIF. A page becomes a condition of
    // kind 0 on the variable "page in surface", with nummer="2" turned into "=2", and PAGEEND
    // closes it with kind 2, just as ENDIF does.
    const Surface* surface =
        walk(R"(<SURFACE_CTR DID="1" Nr="0"><PAGE DID="2" nummer="2"/><TEXT DID="3"/><PAGEEND DID="4"/>)"
             R"(<IF DID="5" VAR="$level" BEDING="&gt;=3"/><ELSE DID="6"/><ENDIF DID="7"/>)"
             R"(<ACOND DID="8" VAR="level" BEDING="=1"><SET ID="pump"/><COMMENT/><RES ID="pump"/></ACOND>)"
             R"(<ACOND DID="9"/></SURFACE_CTR>)");
    ASSERT_NE(surface, nullptr);
    std::vector<std::string> read;
    for (const VisObj* o = surface->getFirstVisObj(); o; o = o->getNext()) {
        std::string line = std::to_string(o->getType()) + " " + o->getDid();
        // Conditions and action conditions are separate classes, so each needs its own cast. An
        // object that is neither, such as the TEXT, contributes just its type and DID.
        if (const auto* condition = dynamic_cast<const VisCond*>(o)) {
            line += " kind " + std::to_string(condition->getKind()) + " " + condition->data.variableName + " " +
                    condition->data.condition;
        } else if (const auto* acond = dynamic_cast<const VisActionCondition*>(o)) {
            line += " " + acond->data.variableName + " " + acond->data.condition + " actions";
            for (const Action* action = acond->actions.get(); action; action = action->getNext()) {
                line += " " + std::to_string(action->getType());
            }
        }
        read.push_back(line);
    }
    // Several values are changed on the way: "$level" loses its dollar sign, and the condition,
    // which the XML parser delivers as ">=3", is stored as "}3". Empty fields leave their
    // separating blanks, hence the double blank after "kind 2" and the three blanks in the last
    // line. SET and RES appear as action types 2 and 5; the COMMENT between them adds no action.
    EXPECT_EQ(read, (std::vector<std::string>{
                        "15 2 kind 0 page in surface =2",
                        "5 ",
                        "15 4 kind 2  ",
                        "15 5 kind 0 level }3",
                        "15 6 kind 1  ",
                        "15 7 kind 2  ",
                        "26 8 level =1 actions 2 5",
                        "26 9   actions",
                    }));
    EXPECT_EQ(surface->getFirstVisObj()->getOrigin(),
              "???\tSDL/MODULDEF/MODUL/ID System/SURFACE_CTR/DID 1/PAGE/DID 2/");
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(SurfaceItemReaderTest, AMenuReadsItsBodyBetweenItsBeginAndItsEnd) {
    // The menu body accepts fewer tags than the surface: PAGE and a nested MENU are logged as
    // unknown here, although PAGE is read directly on a SURFACE_CTR. Reading goes on after each of
    // them, and the RECT behind the closing tag shows that the surface resumes with its own items.
    const Surface* surface =
        walk(R"(<SURFACE_CTR DID="1" Nr="0"><MENU DID="2" xloben="0" yloben="0" xrunten="100" yrunten="-60">)"
             R"(<EDIT DID="3" Name="level"/><AMENU DID="4" Titel="Start"><SET DID="5" ID="pump"/>)"
             R"(<GOTOSURFACE DID="6" SurfaceNr="0"/></AMENU><TEXT DID="7" Text="t"/><IF DID="8" VAR="level"/>)"
             R"(<EDIT DID="9" Name="pump"/><ENDIF DID="10"/><PAGE DID="11"/><MENU DID="12"/><AMENU DID="13"/>)"
             R"(<COMMENT/></MENU><RECT PosX="1"/></SURFACE_CTR>)");
    ASSERT_NE(surface, nullptr);
    // The menu is flattened into the surface's single chain: MenuBegin, then the body in document
    // order, then MenuEnd. MenuEnd has no tag of its own and stands for the closing of the
    // element.
    EXPECT_EQ(chainTypes(*surface),
              (std::vector<int16_t>{VisType::MenuBegin, VisType::Elem, VisType::AMenu, VisType::Text, VisType::Cond,
                                    VisType::Elem, VisType::Cond, VisType::AMenu, VisType::MenuEnd, VisType::Rect}));
    std::vector<const VisObj*> objects;
    for (const VisObj* o = surface->getFirstVisObj(); o; o = o->getNext()) {
        objects.push_back(o);
    }
    // The fixed indices below need all ten objects, so the test stops here when the count differs.
    // Entries stand at 2 and 7, the end of the menu at 8.
    ASSERT_EQ(objects.size(), 10u);
    const auto* entry = static_cast<const VisAMenu*>(objects[2]);
    std::vector<int16_t> actions;
    for (const Action* action = entry->actions.get(); action; action = action->getNext()) {
        actions.push_back(action->getType());
    }
    // SET gives type 2 and GOTOSURFACE type 15, in document order. The actions hang on the entry
    // and do not appear in the surface chain.
    EXPECT_EQ(actions, (std::vector<int16_t>{2, 15}));
    EXPECT_EQ(entry->getDid(), "4");
    // The menu's DID stands again between the menu and each entry.
    const std::string menu = "???\tSDL/MODULDEF/MODUL/ID System/SURFACE_CTR/DID 1/MENU/DID 2/";
    EXPECT_EQ(objects[0]->getOrigin(), menu);
    EXPECT_EQ(entry->getOrigin(), menu + "AMENU/DID 4/");
    // An entry without children has no action list at all, not an empty one.
    EXPECT_EQ(static_cast<const VisAMenu*>(objects[7])->actions, nullptr);
    // The end carries no context of its own.
    EXPECT_EQ(objects[8]->getOrigin(), "");
    const std::string log = dir.read("Common.log");
    for (const char* tag : {"PAGE", "MENU"}) {
        EXPECT_NE(log.find(std::string("Unbekanntes Xml-Tag: ") + tag + "\r\n"), std::string::npos) << tag;
    }
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(SurfaceItemReaderTest, AFolderReadsItsCardsAndPassesOverAnythingElse) {
    // TEXT is an ordinary item on a surface but unknown inside a folder. It is logged and skipped,
    // and the two cards after it are still read.
    const Surface* surface =
        walk(R"(<SURFACE_CTR DID="1" Nr="0"><FOLDER DID="2" PosX="4" PosY="-8">)"
             R"(<CARD DID="3" SurfaceNr="0"><SET ID="pump"/></CARD><TEXT DID="4"/>)"
             R"(<CARD DID="5" SurfaceNr="0"/><CARD DID="6" SurfaceNr="0"/></FOLDER></SURFACE_CTR>)");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(chainTypes(*surface),
              (std::vector<int16_t>{VisType::Folder, VisType::Card, VisType::Card, VisType::Card, VisType::FolderEnd}));
    // The cast is covered by the type comparison just before, which names Folder as the first
    // object. The cards follow it in the same chain, up to the FolderEnd that closes them.
    const auto* folder = static_cast<const VisFolder*>(surface->getFirstVisObj());
    EXPECT_EQ(folder->posX, 4);
    EXPECT_EQ(folder->posY, -8);
    const auto* card = static_cast<const VisCard*>(folder->getNext());
    ASSERT_NE(card->actions, nullptr);
    EXPECT_EQ(card->actions->getType(), 2);
    EXPECT_EQ(static_cast<const VisCard*>(card->getNext())->actions, nullptr);
    // Unlike a menu, the folder adds its tag but not its DID to the path: "FOLDER/CARD/DID 3/",
    // where an entry of a menu has "MENU/DID 2/AMENU/DID 4/".
    EXPECT_EQ(card->getOrigin(), "???\tSDL/MODULDEF/MODUL/ID System/SURFACE_CTR/DID 1/FOLDER/CARD/DID 3/");
    EXPECT_EQ(card->getDid(), "3");
    EXPECT_NE(dir.read("Common.log").find("Unbekanntes Xml-Tag: TEXT\r\n"), std::string::npos);
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(SurfaceItemReaderTest, TextsTakeTheFontCodeAndTheSurfacesPositionRule) {
    struct Case {
        std::string surface;
        std::size_t messages;
    };
    // The same position "5s" is given to a TEXT and to a RECT, each on both kinds of surface. It
    // brings one message on SURFACE_VIS and none on SURFACE_CTR, so the surface decides and not
    // the item.
    const Case cases[] = {
        {R"(<SURFACE_VIS DID="1"><TEXT DID="2" FontSpec="arial" FontSize="12" PosX="5s"/></SURFACE_VIS>)", 1},
        {R"(<SURFACE_CTR DID="1" Nr="0"><TEXT DID="2" FontSpec="arial" FontSize="12" PosX="5s"/></SURFACE_CTR>)", 0},
        {R"(<SURFACE_VIS DID="1"><RECT PosX="5s"/></SURFACE_VIS>)", 1},
        {R"(<SURFACE_CTR DID="1" Nr="0"><RECT PosX="5s"/></SURFACE_CTR>)", 0},
    };
    for (const Case& c : cases) {
        // The expected numbers 1, 0, 1, 0 belong to single cases. Messages carried over from one
        // case to the next would give 1, 1, 2, 2.
        const CaseRun caseRun(lineSink);
        const Surface* surface = walk(c.surface);
        ASSERT_NE(surface, nullptr) << c.surface;
        ASSERT_NE(surface->getFirstVisObj(), nullptr) << c.surface;
        // The RECT cases fail this cast and skip the font check. For TEXT the code belongs to the
        // specification and the size joined together: "arial" and "12" become "arial12".
        if (const auto* text = dynamic_cast<const VisText*>(surface->getFirstVisObj())) {
            EXPECT_EQ(text->fontCode, getFontCodeW(u"arial12")) << c.surface;
        }
        EXPECT_EQ(sentMessages().size(), c.messages) << c.surface << testing::PrintToString(sentMessages());
    }
}

TEST_F(SurfaceItemReaderTest, OnlyTextAndDocumentationTablesLeaveTheStart) {
    struct Case {
        const char* children;
        bool atStart;
    };
    // Blanks and DOCTAB keep the reader at the start. A COMMENT already ends it, although it makes
    // no object, and so do an IF or TEXT without further content.
    const Case cases[] = {
        {" <DOCTAB/> ", true},
        {"<COMMENT/>", false},
        {"<IF/>", false},
        {"<TEXT DID=\"1\"/>", false},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        XmlParser ownParser;
        const auto parsed = ownParser.parse(std::string("<SURFACE_VIS>") + c.children + "</SURFACE_VIS>", "modul.xml");
        ASSERT_TRUE(parsed.root);
        ImportXml reader;
        Surface surface(Surface::SURFACE_VIS);
        // The test pushes this context but never pops it. The path is nevertheless back at its
        // base after readItems(), so a caller has to push one context before the call and must not
        // remove it afterwards.
        errHandler().pushContext("surface");
        SurfaceItemReader items(reader, surface);
        items.readItems(parsed.root);
        EXPECT_EQ(items.atStart(), c.atStart) << c.children;
        // Whatever the reader enters while reading the children must be left again by the end,
        // including the IF that has no ENDIF.
        EXPECT_EQ(items.enterCount(), 0);
        EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/") << c.children;
    }
}

TEST_F(SurfaceItemReaderTest, KeysAndTouchKeysJoinTheChainAndGlobalKeysTheTableNewestFirst) {
    // "5s" is used twice as a position: the AICON on the controller surface takes it without
    // complaint, and the AKEYGLOBAL on the visualisation surface causes the single message
    // expected at the end.
    const Surface* surface =
        walk(R"(<SURFACE_CTR DID="1" Nr="0"><AICON DID="2" key="13" posx="5s"/><AKEY DID="3"/>)"
             R"(<AKEYGLOBAL DID="4"/><TOUCHKEY DID="5" posx="3" key="9"><SET ID="x"/></TOUCHKEY></SURFACE_CTR>)"
             R"(<SURFACE_VIS DID="6"><AKEYGLOBAL DID="7" posx="5s"/></SURFACE_VIS>)");
    ASSERT_NE(surface, nullptr);
    // The surfaces of a definition stand newest first.
    const Surface* visSurface = surface;
    // From here on `surface` is the SURFACE_CTR, written first in the text but second in the list;
    // visSurface keeps the other one for the check of the key table.
    surface = surface->getNext();
    ASSERT_NE(surface, nullptr);
    const std::string context = "???\tSDL/MODULDEF/MODUL/ID System/SURFACE_CTR/DID 1/";
    std::vector<std::string> read;
    std::vector<const VisActionIcon*> globals;
    for (const VisObj* o = surface->getFirstVisObj(); o; o = o->getNext()) {
        std::string line = std::to_string(o->getType()) + " " + o->getOrigin() + " " + o->getDid();
        // AICON, AKEY and AKEYGLOBAL share one class and type 17, so the keyword is what tells
        // them apart.
        if (const auto* object = dynamic_cast<const VisActionIcon*>(o)) {
            line += " " + object->keyword + " " + std::to_string(object->key) + " " + std::to_string(object->posX);
            if (object->keyword == "AKEYGLOBAL") {
                globals.push_back(object);
            }
        } else if (const auto* key = dynamic_cast<const VisTouchKey*>(o)) {
            line += " " + std::to_string(key->key) + " " + std::to_string(key->posX);
        }
        read.push_back(line);
    }
    // The accepted "5s" is held as 32770, while the plain 3 of the TOUCHKEY reads back as 6. A key
    // or position that is not given stays 0.
    EXPECT_EQ(read, (std::vector<std::string>{
                        "17 " + context + "AICON/DID 2/ 2 AICON 13 32770",
                        "17 " + context + "AKEY/DID 3/ 3 AKEY 0 0",
                        "17 " + context + "AKEYGLOBAL/DID 4/ 4 AKEYGLOBAL 0 0",
                        "27 " + context + "TOUCHKEY/DID 5/ 5 9 6",
                    }));
    ASSERT_EQ(globals.size(), 1U);
    const VisObj* later = visSurface->getFirstVisObj();
    ASSERT_NE(later, nullptr);
    // A global key stands in its surface's chain and also in this table, which points to the very
    // same object. The key of SURFACE_VIS was read last and comes first, then the one of
    // SURFACE_CTR, then the end of the list.
    const AKeyGlobal* first = actionKeyList().first.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->actionObject, later);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->actionObject, globals.front());
    EXPECT_EQ(first->next->next, nullptr);
    EXPECT_EQ(first->flag, 1);
    // Only the visualisation surface refuses the controller's position.
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"???\tSDL/MODULDEF/MODUL/ID System/SURFACE_VIS/DID 6/"
                                                       "AKEYGLOBAL/DID 7/|" +
                                                       errHandler().formatMessage(142, "No -s in Vis")});
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(SurfaceItemReaderTest, IconsAndFullViewsKeepTheirDidAndAFullViewTheKindOfItsSurface) {
    // FULL is placed on three kinds of surface, so that the recorded host can be compared while
    // the tag stays the same.
    const Surface* surface =
        walk(R"(<SURFACE_PRINT DID="1" Nr="P"><FULL DID="2" Name="Tank" SurfaceNr="0"/></SURFACE_PRINT>)"
             R"(<SIGNAL DID="3" Nr="S"><FULL DID="4"/><SIGICON DID="5" Name="Tank"/></SIGNAL>)"
             R"(<SURFACE_CTR DID="6" Nr="C"><FULL DID="7"/><ICON DID="8" Name="Tank"/></SURFACE_CTR>)");
    ASSERT_NE(surface, nullptr);
    // The surfaces of a definition stand newest first.
    std::vector<std::string> read;
    for (const Surface* s = surface; s; s = s->getNext()) {
        for (const VisObj* o = s->getFirstVisObj(); o; o = o->getNext()) {
            // The cast must succeed for FULL, ICON and SIGICON alike. Only a full view has a host
            // type as well, which the second cast picks out.
            const auto* icon = dynamic_cast<const VisIcon*>(o);
            ASSERT_NE(icon, nullptr);
            std::string line =
                std::to_string(o->getType()) + " " + o->getDid() + " shows " + std::to_string(icon->surfaceType);
            if (const auto* full = dynamic_cast<const VisFull*>(o)) {
                line += " in " + std::to_string(full->hostSurfaceType);
            }
            read.push_back(line);
        }
    }
    // The surfaces come in reverse of the text: controller, signal, print. The kind shown follows
    // from the tag, 0 for FULL, 1 for ICON and 4 for SIGICON, whereas the host of FULL changes
    // with its surface: 2, 0 and 3.
    EXPECT_EQ(read, (std::vector<std::string>{"14 7 shows 0 in 2", "12 8 shows 1", "14 4 shows 0 in 0", "25 5 shows 4",
                                              "14 2 shows 0 in 3"}));
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(SurfaceItemReaderTest, ADisplayKeepsNoDidAndItsContextEndsWithItsElement) {
    const Surface* surface =
        walk(R"(<SURFACE_VIS DID="1"><DISPLAY DID="2" Name="Bedien" PosX="10" PosY="-20" Zoom="3"/></SURFACE_VIS>)");
    ASSERT_NE(surface, nullptr);
    const auto* display = dynamic_cast<const VisDisplay*>(surface->getFirstVisObj());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->name, "Bedien");
    EXPECT_EQ(display->posX, 10);
    EXPECT_EQ(display->posY, -20);
    EXPECT_EQ(display->zoom, 3);
    EXPECT_EQ(display->getDid(), "");
    // DID 2 is missing from the origin too, unlike the chart above, which has no DID of its own
    // but shows it in its path. A display can therefore be traced to its surface, but not told
    // from another display there.
    EXPECT_EQ(display->getOrigin(), surfaceContext + "DISPLAY/");
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(SurfaceItemReaderTest, AConnectionKeepsItsDidAndItsEndsWithoutTheirParentheses) {
    // The raw string needs the delimiter x because PTA="Run(x)" contains a parenthesis followed by
    // a quote, which would end a plain raw string early.
    const Surface* surface = walk(
        R"x(<SIGNAL DID="1" Nr="S"><SIGCONNECTION DID="2" PTA="Run(x)" PTB="Motor.Run" AX="40" AY="-10"/></SIGNAL>)x");
    ASSERT_NE(surface, nullptr);
    const auto* connection = dynamic_cast<const VisSigCon*>(surface->getFirstVisObj());
    ASSERT_NE(connection, nullptr);
    // The parenthesis and its content are cut off, so "Run(x)" becomes "Run". An end without one,
    // such as "Motor.Run", keeps its full dotted name.
    EXPECT_EQ(connection->endA, "Run");
    EXPECT_EQ(connection->endB, "Motor.Run");
    // The coordinates change places and sign: AY="-10" becomes the first value, 10, and AX="40"
    // the second, -40.
    EXPECT_EQ(connection->posA, (platform::Point{10, -40}));
    EXPECT_EQ(connection->getDid(), "2");
    EXPECT_EQ(connection->getOrigin(), "???\tSDL/MODULDEF/MODUL/ID System/SIGNAL/DID 1/SIGCONNECTION/DID 2/");
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

} // namespace
