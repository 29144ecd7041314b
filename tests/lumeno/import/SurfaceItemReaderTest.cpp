#include "lumeno/import/SurfaceItemReader.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/vis/DrawToolkit.h"
#include "lumeno/vis/Surface.h"
#include "lumeno/vis/VisFill.h"
#include "lumeno/vis/VisMElemArray.h"
#include "lumeno/vis/VisSetPos.h"
#include "lumeno/vis/VisText.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/SurfaceWalk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class SurfaceItemReaderTest : public SurfaceWalkTest {};

std::vector<int16_t> chainTypes(const Surface& surface) {
    std::vector<int16_t> out;
    for (const VisObj* o = surface.getFirstVisObj(); o; o = o->getNext()) {
        out.push_back(o->getType());
    }
    return out;
}

const std::string surfaceContext = "???\tSDL/MODULDEF/MODUL/ID System/SURFACE_VIS/DID 1/";

TEST_F(SurfaceItemReaderTest, ItemsJoinTheSurfaceChainInDocumentOrder) {
    const Surface* surface = walk(R"(<SURFACE_VIS DID="1"> <RECT PosX="1"/><TEXT DID="5" Text="a"/><CIRC CenX="2"/>)"
                                  R"(<IPIC DID="6" ID="P"/><LINE StaX="3"/><FILL DID="7"/><SETPOS DID="8" PosX="4"/>)"
                                  R"(<MELEMARRAY DID="9" ID="Arr"/><COMMENT>x</COMMENT><DOCTAB/></SURFACE_VIS>)");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(chainTypes(*surface),
              (std::vector<int16_t>{VisType::Rect, VisType::Text, VisType::Circ, VisType::Size, VisType::Line,
                                    VisType::Fill, VisType::SetPos, VisType::MElemArray}));

    std::vector<std::string> kept;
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
    while (setPos->getType() != VisType::SetPos) {
        setPos = setPos->getNext();
    }
    EXPECT_EQ(static_cast<const VisSetPos*>(setPos)->debugId, "8");
    EXPECT_EQ(static_cast<const VisMElemArray*>(setPos->getNext())->debugId, "9");

    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
    EXPECT_EQ(dir.read("Common.log").find("Unbekanntes"), std::string::npos);
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(SurfaceItemReaderTest, UnknownTagsAreLoggedAndPendingOnesPassSilently) {
    const std::string pending = "<IF/><PAGE/><ELSE/><ENDIF/><PAGEEND/><AICON/><AKEY/><AKEYGLOBAL/>"
                                "<TOUCHKEY/><ACOND/><ICON/><SIGICON/><SIGCONNECTION/><FULL/><MENU/><FOLDER/>"
                                "<DISPLAY/><MNUM/>";
    const Surface* surface =
        walk(R"(<SURFACE_VIS DID="1">)" + pending + "<ARC/><BITMAP/><EDIT/><TEXT DID=\"2\"/></SURFACE_VIS>");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(chainTypes(*surface), (std::vector<int16_t>{VisType::Text}));
    const std::string log = dir.read("Common.log");
    for (const char* tag : {"ARC", "BITMAP", "EDIT"}) {
        EXPECT_NE(log.find(std::string("Unbekanntes Xml-Tag: ") + tag + "\r\n"), std::string::npos) << tag;
    }
    EXPECT_EQ(log.find("Unbekanntes Xml-Tag: IF"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unbekanntes Xml-Tag: MNUM"), std::string::npos) << log;
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(SurfaceItemReaderTest, TextsTakeTheFontCodeAndTheSurfacesPositionRule) {
    struct Case {
        std::string surface;
        std::size_t messages;
    };
    const Case cases[] = {
        {R"(<SURFACE_VIS DID="1"><TEXT DID="2" FontSpec="arial" FontSize="12" PosX="5s"/></SURFACE_VIS>)", 1},
        {R"(<SURFACE_CTR DID="1" Nr="0"><TEXT DID="2" FontSpec="arial" FontSize="12" PosX="5s"/></SURFACE_CTR>)", 0},
        {R"(<SURFACE_VIS DID="1"><RECT PosX="5s"/></SURFACE_VIS>)", 1},
        {R"(<SURFACE_CTR DID="1" Nr="0"><RECT PosX="5s"/></SURFACE_CTR>)", 0},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        const Surface* surface = walk(c.surface);
        ASSERT_NE(surface, nullptr) << c.surface;
        ASSERT_NE(surface->getFirstVisObj(), nullptr) << c.surface;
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
        errHandler().pushContext("surface");
        SurfaceItemReader items(reader, surface);
        items.readItems(parsed.root);
        EXPECT_EQ(items.atStart(), c.atStart) << c.children;
        EXPECT_EQ(items.enterCount(), 0);
        EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/") << c.children;
    }
}

} // namespace
