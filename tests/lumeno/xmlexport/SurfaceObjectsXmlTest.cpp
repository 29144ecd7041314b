/*
 * Checks which XML the model export writes for chains of surface objects, and which objects it
 * only logs. Small builders make objects with few fields set, list and chain link them, and
 * written exports the chain and returns the elements joined by "|". Menus and folders are flat in
 * the chain: a begin object, the items after it and an end object, which the export turns into
 * nested elements. Tests on passed-over kinds also read the log file, so they export first and
 * search the log afterwards.
 */
#include "lumeno/xmlexport/ModelXmlExport.h"

#include "fundel/Fundel.h"
#include "lumeno/actionobj/VisAMenu.h"
#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/actionobj/VisCond.h"
#include "lumeno/actionobj/VisFolder.h"
#include "lumeno/actionobj/VisMenu.h"
#include "lumeno/behaviour/ActionClasses.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/shapes/VisBitmap.h"
#include "lumeno/shapes/VisLine.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/shapes/VisSize.h"
#include "lumeno/shapes/VisText.h"
#include "support/PlugInRunTest.h"
#include "lumeno/xmlexport/XmlExportSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using SurfaceObjectsXml = RunTest;
using xmlexporttest::body;

// An object of any type number, for the kinds the export passes over.
class OfType : public VisObj {
public:
    explicit OfType(int16_t type) : type_(type) {}
    int16_t getType() const override { return type_; }

private:
    int16_t type_;
};

// The builders set only what a test needs to recognise; the other attributes in the expected texts
// are the defaults of the classes.
std::unique_ptr<VisObj> line() {
    auto object = std::make_unique<VisLine>();
    object->color = "BLACK";
    object->endX = 60;
    return object;
}
std::unique_ptr<VisObj> text(std::u16string key) {
    auto object = std::make_unique<VisText>();
    object->textKey = std::move(key);
    object->rawX = 4;
    return object;
}
std::unique_ptr<VisObj> rect() {
    auto object = std::make_unique<VisRect>();
    object->sizeX = 10;
    return object;
}
std::unique_ptr<VisObj> amenu(std::u16string title) {
    auto object = std::make_unique<VisAMenu>();
    object->title = std::move(title);
    return object;
}
std::unique_ptr<VisObj> field(int32_t x, int32_t y) {
    auto object = std::make_unique<VisElem>();
    object->posX = x;
    object->posY = y;
    return object;
}
std::unique_ptr<VisObj> card(std::string surface) {
    auto object = std::make_unique<VisCard>();
    object->surfaceName = std::move(surface);
    return object;
}

// The objects linked in the order given.
std::unique_ptr<VisObj> chain(std::vector<std::unique_ptr<VisObj>> objects) {
    std::unique_ptr<VisObj> first;
    // Goes from the back because each object owns its successor: for a, b, c it first holds c,
    // then b with c behind it, then a with both. An empty vector gives null.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        (*it)->setNext(std::move(first));
        first = std::move(*it);
    }
    return first;
}

std::vector<std::unique_ptr<VisObj>> list(std::unique_ptr<VisObj> a) {
    std::vector<std::unique_ptr<VisObj>> objects;
    objects.push_back(std::move(a));
    return objects;
}
// A braced list cannot fill the vector, since its elements are const and a unique_ptr cannot be
// copied out. Each call therefore peels off one object: list(a, b, c) calls list(b, c), which
// calls list(c), and b and then a are inserted in front. Pointers to derived classes become VisObj
// pointers on the way.
template <class... More>
std::vector<std::unique_ptr<VisObj>> list(std::unique_ptr<VisObj> a, std::unique_ptr<VisObj> b, More... more) {
    std::vector<std::unique_ptr<VisObj>> objects = list(std::move(b), std::move(more)...);
    objects.insert(objects.begin(), std::move(a));
    return objects;
}

// Takes ownership of the chain, so each chain can be written only once.
std::string written(std::unique_ptr<VisObj> first) {
    XmlExport xml;
    ModelXmlExport writer(xml);
    writer.addVisObj(first.get(), xml.root());
    // The flag must be down again after the walk, also when a menu in the chain has no end.
    EXPECT_FALSE(xml.inMenu);
    return body(xml);
}

// Returns the whole log, so callers search it for single lines and do not compare it. A log that
// cannot be opened reads as empty.
std::string logText() {
    std::ifstream in(FDgetLogFilePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SurfaceObjectsXml, ShapesInChainOrder) {
    // Latin-1 has no euro sign, so the serialiser writes it as the character reference &#8364;,
    // which is 0x20AC in decimal.
    EXPECT_EQ(written(chain(list(line(), text(u"Hallo \u20AC"), rect()))),
              "<LINE Color=\"BLACK\" EndX=\"60\" EndY=\"0\" PenSize=\"0\" StaX=\"0\" StaY=\"0\"/>"
              "|<TEXT Color=\"GLOBAL\" ColorBk=\"GLOBALBK\" FontSize=\"0\" HAlign=\"0\" PosX=\"4\" PosY=\"0\" "
              "Text=\"Hallo &#8364;\"/>"
              "|<RECT Color=\"GLOBAL\" FillMode=\"0\" PenSize=\"0\" PosX=\"0\" PosY=\"0\" SizeX=\"10\" SizeY=\"0\"/>");
}

TEST_F(SurfaceObjectsXml, MenusTakeTheirUnbrokenRunOfItems) {
    struct Case {
        const char* label;
        std::unique_ptr<VisObj> first;
        std::string expected;
    };
    // Filled by push_back because a case owns its chain and cannot be copied out of a braced list.
    std::vector<Case> cases;
    // Inside a menu a field is written as EDIT with its position unchanged, here 8 and 9; outside
    // it becomes an ELEM with other numbers. The end object closes the element, so the rectangle
    // after it is written beside the menu.
    cases.push_back({"five items, then the walk goes on after the end",
                     chain(list(std::make_unique<VisMenuBegin>(), amenu(u"A"), amenu(u"B"), field(8, 9),
                                std::make_unique<VisCond>(VisCond::elseBranch), amenu(u"C"),
                                std::make_unique<VisMenuEnd>(), rect())),
                     "<MENU cursor=\"0\" xloben=\"0\" xrunten=\"60\" yloben=\"0\" yrunten=\"-8\">"
                     "|<AMENU Titel=\"A\" xpos=\"0\" ypos=\"0\"/>|<AMENU Titel=\"B\" xpos=\"0\" ypos=\"0\"/>"
                     "|<EDIT Darstellungsart=\"VNTEXT1\" xpos=\"8\" ypos=\"9\"/>|<ELSE/>"
                     "|<AMENU Titel=\"C\" xpos=\"0\" ypos=\"0\"/>|</MENU>"
                     "|<RECT Color=\"GLOBAL\" FillMode=\"0\" PenSize=\"0\" PosX=\"0\" PosY=\"0\" SizeX=\"10\" SizeY=\"0\"/>"});
    cases.push_back({"a text is an item; a kind no menu holds is passed over, and the items after it stay",
                     chain(list(std::make_unique<VisMenuBegin>(), field(0, -8), text(u"x"), amenu(u"next"), rect(),
                                amenu(u"last"), std::make_unique<VisMenuEnd>())),
                     "<MENU cursor=\"0\" xloben=\"0\" xrunten=\"60\" yloben=\"0\" yrunten=\"-8\">"
                     "|<EDIT Darstellungsart=\"VNTEXT1\" xpos=\"0\" ypos=\"-8\"/>"
                     "|<TEXT Color=\"GLOBAL\" ColorBk=\"GLOBALBK\" FontSize=\"0\" HAlign=\"0\" PosX=\"4\" PosY=\"0\" "
                     "Text=\"x\"/>"
                     "|<AMENU Titel=\"next\" xpos=\"0\" ypos=\"0\"/>|<AMENU Titel=\"last\" xpos=\"0\" ypos=\"0\"/>"
                     "|</MENU>"});
    // The first line stands before the menu and is written. The last one still counts as inside
    // the open menu, which holds no lines, so it is missing from the expected text.
    cases.push_back({"a menu without its end swallows the rest",
                     chain(list(line(), std::make_unique<VisMenuBegin>(), amenu(u"A"), text(u"x"), line())),
                     "<LINE Color=\"BLACK\" EndX=\"60\" EndY=\"0\" PenSize=\"0\" StaX=\"0\" StaY=\"0\"/>"
                     "|<MENU cursor=\"0\" xloben=\"0\" xrunten=\"60\" yloben=\"0\" yrunten=\"-8\">"
                     "|<AMENU Titel=\"A\" xpos=\"0\" ypos=\"0\"/>"
                     "|<TEXT Color=\"GLOBAL\" ColorBk=\"GLOBALBK\" FontSize=\"0\" HAlign=\"0\" PosX=\"4\" PosY=\"0\" "
                     "Text=\"x\"/>|</MENU>"});
    cases.push_back({"entries and ends outside a menu are nothing; a condition is one element",
                     chain(list(amenu(u"A"), std::make_unique<VisMenuEnd>(),
                                std::make_unique<VisCond>(VisCond::closing), line())),
                     "<ENDIF/>|<LINE Color=\"BLACK\" EndX=\"60\" EndY=\"0\" PenSize=\"0\" StaX=\"0\" StaY=\"0\"/>"});
    // Not const, since written takes the chain out of the case.
    for (Case& c : cases) {
        EXPECT_EQ(written(std::move(c.first)), c.expected) << c.label;
    }
    // What a menu passes over is said in the log, the rectangle and the line.
    const std::string log = logText();
    // Searched once after all cases: type 2 is the rectangle inside the second menu, type 1 the
    // line swallowed by the third.
    for (const int type : {2, 1}) {
        EXPECT_NE(log.find("XML-Export: VisObj vom Typ " + std::to_string(type) + " gefunden. Wird nicht exportiert.\r\n"),
                  std::string::npos)
            << type << "\n"
            << log;
    }
}

TEST_F(SurfaceObjectsXml, FoldersTakeTheCardsThatFollowThem) {
    // A card has an element only inside a folder, so the one after the folder's end leaves no
    // trace. In the second chain the rectangle comes first, and neither it nor the card behind it
    // is written, which leaves the folder empty.
    EXPECT_EQ(written(chain(list(std::make_unique<VisFolder>(), card("1"), card("2"), card("3"),
                                 std::make_unique<VisFolderEnd>(), card("lost")))),
              "<FOLDER PosX=\"0\" PosY=\"0\">"
              "|<CARD OffX=\"0\" OffY=\"0\" PosNameX=\"0\" PosNameY=\"0\" SizeX=\"0\" SizeY=\"0\" SurfaceNr=\"1\"/>"
              "|<CARD OffX=\"0\" OffY=\"0\" PosNameX=\"0\" PosNameY=\"0\" SizeX=\"0\" SizeY=\"0\" SurfaceNr=\"2\"/>"
              "|<CARD OffX=\"0\" OffY=\"0\" PosNameX=\"0\" PosNameY=\"0\" SizeX=\"0\" SizeY=\"0\" SurfaceNr=\"3\"/>"
              "|</FOLDER>");
    // A folder without its end takes the rest of the chain with it.
    EXPECT_EQ(written(chain(list(std::make_unique<VisFolder>(), rect(), card("lost")))), "<FOLDER PosX=\"0\" PosY=\"0\"/>");
}

// Kinds without an element of their own, a picture definition among them, are logged and passed
// over; the walk goes on.
TEST_F(SurfaceObjectsXml, KindsWithoutAnElementAreLogged) {
    std::vector<std::unique_ptr<VisObj>> objects;
    for (const int16_t type : {34, 24, 27, 31, 39}) {
        objects.push_back(std::make_unique<OfType>(type));
    }
    // This object is the type 9 that the search below adds to the five numbers above. The line put
    // behind it shows that the walk reaches the end of the chain.
    objects.push_back(std::make_unique<VisPict>());
    objects.push_back(line());
    EXPECT_EQ(written(chain(std::move(objects))),
              "<LINE Color=\"BLACK\" EndX=\"60\" EndY=\"0\" PenSize=\"0\" StaX=\"0\" StaY=\"0\"/>");
    const std::string log = logText();
    for (const int type : {34, 24, 27, 31, 39, 9}) {
        EXPECT_NE(log.find("XML-Export: VisObj vom Typ " + std::to_string(type) + " gefunden. Wird nicht exportiert.\r\n"),
                  std::string::npos)
            << type << "\n"
            << log;
    }
}

TEST_F(SurfaceObjectsXml, FieldsBitmapsChartsAndReferences) {
    auto controllerBitmap = std::make_unique<VisBitmap>(VisBitmap::controllerKind);
    controllerBitmap->pos = {3, 4};
    auto chart = std::make_unique<VisMNum>();
    // Only the list is set; the expected Num of 3 is the count of its names.
    chart->setAttr("ElemList", "A,B,C");
    // A picture reference whose picture is not bound writes nothing.
    auto reference = std::make_unique<VisSize>();
    reference->id = "Missing";
    // Outside a menu a field's position is halved towards zero: -7 becomes -3 and 25 becomes 12.
    // The bitmap's 3 and 4 are written as they are. One class gives CBITMAP or WBITMAP, depending
    // on the kind passed to its constructor.
    EXPECT_EQ(written(chain(list(field(-7, 25), std::move(controllerBitmap),
                                 std::make_unique<VisBitmap>(VisBitmap::windowsKind), std::move(chart),
                                 std::move(reference)))),
              "<ELEM Darstellungsart=\"VNTEXT1\" xpos=\"-3\" ypos=\"12\"/>"
              "|<CBITMAP PosX=\"3\" PosY=\"4\" SizeX=\"0\" SizeY=\"0\"/>"
              "|<WBITMAP PosX=\"0\" PosY=\"0\" SizeX=\"0\" SizeY=\"0\"/>"
              "|<MNUM ElemList=\"A,B,C\" Num=\"3\" xpos=\"0\" ypos=\"0\"/>");
}

TEST_F(SurfaceObjectsXml, ActionIconsCarryTheirActions) {
    auto icon = std::make_unique<VisActionIcon>();
    icon->text = "Start";
    icon->actions = makeAction("CLOSE");
    auto second = std::make_unique<VisActionIcon>();
    second->actions = makeAction("RETURN");
    // Two actions show that the icon writes its whole chain, in order, as child elements. This
    // icon has no text, so that attribute is left out.
    second->actions->append(makeAction("CLOSE"));
    EXPECT_EQ(written(chain(list(std::move(icon), std::move(second)))),
              "<AICON key=\"0\" posx=\"0\" posy=\"0\" text=\"Start\">|<CLOSE/>|</AICON>"
              "|<AICON key=\"0\" posx=\"0\" posy=\"0\">|<RETURN/>|<CLOSE/>|</AICON>");
}

} // namespace
