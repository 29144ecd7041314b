/*
 * Feeds small pieces of picture XML through the parser and ImportXml, then checks the picture
 * list, the item chains and the messages that come out. Each test calls walk() first, which fills
 * the list behind visPictures(); pictures() and chainTypes() then flatten the linked lists into
 * vectors that can be compared in one go. The picture list is reached through a free function and
 * not through the fixture, so a check reads what the walk before it left there.
 */
#include "lumeno/import/PictdefReader.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/shapes/VisBitmap.h"
#include "lumeno/shapes/VisFill.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/shapes/VisSize.h"
#include "lumeno/shapes/VisText.h"
#include "support/PlugInRunTest.h"
#include "support/ScopedVariable.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PictdefReaderTest : public RunTest {
protected:
    void SetUp() override { dir.write("statmach.txt", "###1 template\r\n"); }

    // Wraps the given items so that they sit inside MODEL/PICTDEF and imports them with a fresh
    // importer. The ASSERT ends only this function, so after a failed parse the calling test still
    // goes on to its own checks.
    void walk(const std::string& pictdef) {
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
        const auto parsed = parser.parse("<MODEL><PICTDEF>" + pictdef + "</PICTDEF></MODEL>", "modul.xml");
        ASSERT_TRUE(parsed.root);
        importer->importSections(parsed.root);
    }

    XmlParser parser;
    std::unique_ptr<ImportXml> importer;
};

std::vector<VisPict*> pictures() {
    std::vector<VisPict*> out;
    for (VisPict* p = visPictures().head(); p; p = p->getNextPict()) {
        out.push_back(p);
    }
    return out;
}

// Reduces a chain to its type numbers, so that one comparison covers both order and count. A null
// start gives an empty vector.
std::vector<int16_t> chainTypes(const VisObj* first) {
    std::vector<int16_t> out;
    for (const VisObj* o = first; o; o = o->getNext()) {
        out.push_back(o->getType());
    }
    return out;
}

const std::string sectionContext = "???\tSDL/PICTDEF/PICT/";

TEST_F(PictdefReaderTest, PicturesHoldTheirItemsInDocumentOrder) {
    // COMMENT stands once inside the first picture and once between the two, and leaves neither an
    // item nor a message: ten tags give nine chain entries. IPIC arrives as a Size entry, and the
    // two bitmap tags share one type.
    walk(R"(<PICT DID="10" ID="P"><LINE StaX="1"/><TEXT DID="11" Text="t"/><RECT PosX="2"/>)"
         R"(<CIRC CenX="3"/><ARC CenX="4"/><IPIC DID="12" ID="Q"/><FILL DID="13" Color="RED"/>)"
         R"(<CBITMAP DID="14"/><WBITMAP DID="15"/><COMMENT>c</COMMENT></PICT>)"
         R"(<COMMENT/><PICT DID="20"/>)");
    const std::vector<VisPict*> list = pictures();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(chainTypes(list[0]->getChain()),
              (std::vector<int16_t>{VisType::Line, VisType::Text, VisType::Rect, VisType::Circ, VisType::Arc,
                                    VisType::Size, VisType::Fill, VisType::Bitmap, VisType::Bitmap}));
    EXPECT_EQ(list[1]->getChain(), nullptr);
    EXPECT_EQ(list[0]->getOrigin(), sectionContext + "DID 10/");
    EXPECT_EQ(list[1]->getOrigin(), sectionContext + "DID 20/");

    // Shapes keep no context; texts, placed pictures and fills keep their own.
    std::vector<std::string> origins;
    for (const VisObj* o = list[0]->getChain(); o; o = o->getNext()) {
        origins.push_back(o->getOrigin());
    }
    const std::string items = sectionContext + "DID 10/";
    EXPECT_EQ(origins,
              (std::vector<std::string>{"", items + "TEXT/DID 11/", "", "", "", items + "IPIC/DID 12/",
                                        items + "FILL/DID 13/", items + "CBITMAP/DID 14/", items + "WBITMAP/DID 15/"}));
    // The cast to VisFill below is valid only for an entry of that type, so the loop first steps
    // on to it, the seventh in this chain.
    const VisObj* fill = list[0]->getChain();
    while (fill->getType() != VisType::Fill) {
        fill = fill->getNext();
    }
    EXPECT_EQ(fill->getDid(), "13");
    EXPECT_EQ(static_cast<const VisFill*>(fill)->color, "RED");

    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
    EXPECT_EQ(dir.read("Common.log").find("Unbekanntes"), std::string::npos);
    // After the import the context path must be back at the level above PICTDEF; a part left on it
    // would end up in the contexts of later messages.
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

TEST_F(PictdefReaderTest, UnknownTagsAreLoggedAndLeaveNothing) {
    // BITMAP and EDIT are unknown inside a picture, OTHER beside one. The picture around them is
    // still imported, with an empty chain.
    walk(R"(<DEBUG File="pics.src"/><PICT DID="1"><BITMAP DID="2"/><EDIT/></PICT><OTHER/>)");
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_EQ(pictures()[0]->getChain(), nullptr);
    const std::string log = dir.read("Common.log");
    EXPECT_NE(log.find("Unbekanntes Xml-Tag: BITMAP\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Unbekanntes Xml-Tag: EDIT\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Unbekanntes Xml-Tag: OTHER\r\n"), std::string::npos) << log;
    EXPECT_EQ(pictures()[0]->getOrigin(), "pics.src\tSDL/PICTDEF/PICT/DID 1/");
}

TEST_F(PictdefReaderTest, TextsTakeTheirFontCodeAndReportInTheirOwnContext) {
    // FontSpec and FontSize are joined before the lookup: "arial" and "12" give the code of
    // "arial12". The second text has no FontSpec, and its FontSize "VNText12" is refused with a
    // message.
    walk(R"(<PICT DID="P1"><TEXT DID="7" FontSpec="arial" FontSize="12"/>)"
         R"(<TEXT DID="8" FontSize="VNText12"/><RECT PosX="1a"/></PICT>)");
    const VisObj* first = pictures().at(0)->getChain();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<const VisText*>(first)->fontCode, getFontCodeW(u"arial12"));
    const std::string picture = sectionContext + "DID P1/";
    // The text reports under its own DID 8. The rectangle keeps no context, so its message carries
    // the picture's.
    EXPECT_EQ(sentMessages(),
              (std::vector<std::string>{picture + "TEXT/DID 8/|font (VNText12) not allowed with TEXT-Vis",
                                        picture + "|VisRect->PosX: only number"}));
}

TEST_F(PictdefReaderTest, BitmapItemsKeepTheirKindAndAttributes) {
    const ScopedVariable toolFolder("KSML_SYS", nullptr);
    walk(R"(<PICT DID="1"><CBITMAP DID="2" Filename="C:\pics\logo.bmp" PosX="4" PosY="6" SizeX="10" SizeY="12"/>)"
         R"(<WBITMAP DID="3" PosX="1r" AutoSize="0"/></PICT>)");
    const VisObj* first = pictures()[0]->getChain();
    ASSERT_EQ(chainTypes(first), (std::vector<int16_t>{VisType::Bitmap, VisType::Bitmap}));
    const auto* controller = static_cast<const VisBitmap*>(first);
    const auto* windows = static_cast<const VisBitmap*>(first->getNext());
    // Both tags give the same chain type, so the kind is what tells them apart.
    EXPECT_EQ(controller->getKind(), 17);
    EXPECT_EQ(windows->getKind(), 0);
    ASSERT_NE(controller->getImage(), nullptr);
    EXPECT_EQ(controller->getImage()->getFileName(), "bmp\\logo.bmp");
    // Positions are stored doubled, sizes as written: 4,6 becomes 8,12, while 10 by 12 stays. The
    // suffix r adds one to the doubled value, so "1r" below gives 2 * 1 + 1 = 3.
    EXPECT_EQ(controller->pos, (platform::Point{8, 12}));
    EXPECT_EQ(controller->size, (platform::Size{10, 12}));
    EXPECT_EQ(windows->getImage(), nullptr);
    EXPECT_EQ(windows->pos, (platform::Point{3, 0}));
    EXPECT_EQ(controller->getOrigin(), sectionContext + "DID 1/CBITMAP/DID 2/");
    EXPECT_EQ(windows->getOrigin(), sectionContext + "DID 1/WBITMAP/DID 3/");
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
}

TEST_F(PictdefReaderTest, OnlyTextsAndPlacedPicturesAdmitTheControllersPosition) {
    struct Case {
        std::string item;
        bool reported;
    };
    const Case cases[] = {
        {R"(<TEXT DID="1" PosX="5s"/>)", false},
        {R"(<RECT PosX="5s"/>)", true},
        {R"(<LINE StaX="5s"/>)", true},
        {R"(<CBITMAP DID="2" PosX="5s"/>)", true},
        {R"(<WBITMAP DID="2" PosY="5s"/>)", true},
    };
    for (const Case& c : cases) {
        // Has to be made before walk() in each pass: the expected counts of 0 and 1 hold only if
        // the messages of earlier cases are not counted again.
        const CaseRun caseRun(lineSink);
        walk(R"(<PICT DID="1">)" + c.item + "</PICT>");
        EXPECT_EQ(sentMessages().size(), c.reported ? 1u : 0u) << c.item << testing::PrintToString(sentMessages());
    }
}

} // namespace
