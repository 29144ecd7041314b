/*
 * Exercises the menu begin and menu end objects from attribute text to generated output.
 * Attributes set one at a time fill a window, cursor, colours and font code, and may report while
 * they are being read. Later steps work on a whole chain of objects linked by setNext: surface
 * checks, item counts and emitC, which writes binary records, pool slots and C source text. The
 * tests are largely tables of cases run in a loop, where the expected message list holds just what
 * that one case causes.
 */
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/run/Colours.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/actionobj/VisFolder.h"
#include "lumeno/actionobj/VisMenu.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using visobjtest::hex;
using visobjtest::Layout;
using visobjtest::longBig;
using visobjtest::longLittle;
using visobjtest::shortBig;
using visobjtest::shortLittle;
using visobjtest::writerAfterTwoBlocks;
using visobjtest::writtenAfterTwoBlocks;

class Menus : public RunTest {};

using Attributes = std::vector<std::pair<const char*, const char*>>;

// Applies the pairs in list order, and the order matters: setAttr checks a value as soon as it is
// read, so yrunten is tested against whatever yloben holds at that moment.
VisMenuBegin menuOf(const Attributes& attributes) {
    VisMenuBegin menu;
    for (const auto& [name, value] : attributes) {
        menu.setAttr(name, value);
    }
    return menu;
}

// Counts the entries instead of looking one up, so a define that was added twice shows as 2 and
// not as found.
int definesNamed(const char* name) {
    int count = 0;
    for (const Define& define : defineList()) {
        count += define.name == name ? 1 : 0;
    }
    return count;
}

// --- Attributes -----------------------------------------------------------------------------------

TEST_F(Menus, TheWindowIsNumberCheckedAndItsYValuesCheckedInTheOrderRead) {
    struct Case {
        Attributes attributes;
        int16_t upperX, lowerX, upperY, lowerY;
        std::vector<std::string> messages; // each "<number>" or a free text
    };
    // The untouched window is 0, 60, 0, -8. A value is stored even when it is reported: "9b"
    // leaves lowerX at 9 and yloben "3" leaves upperY at 3. The trailing letters of "4r" and
    // "-30s" pass silently. Message 15 stands for a y value above 0, message 16 for a yrunten
    // higher than yloben - 8. So "2" gives both, and a lone "-", read as 0, gives 16 alone.
    const Case cases[] = {
        {{}, 0, 60, 0, -8, {}},
        {{{"xloben", "4r"}, {"xrunten", "90"}, {"yloben", "-2"}, {"yrunten", "-30s"}}, 4, 90, -2, -30, {}},
        {{{"xloben", "a4"}}, 0, 60, 0, -8, {"VisMenu->xloben: only number"}},
        {{{"xrunten", "9b"}}, 0, 9, 0, -8, {"VisMenu->xrunten: only number"}},
        {{{"yloben", "-"}}, 0, 60, 0, -8, {}},
        {{{"yloben", "x"}}, 0, 60, 0, -8, {"VisMenu->yloben: only number"}},
        {{{"yloben", "3"}}, 0, 60, 3, -8, {"15"}},
        {{{"yrunten", "2"}}, 0, 60, 0, 2, {"15", "16"}},
        {{{"yrunten", "-"}}, 0, 60, 0, 0, {"16"}},
        {{{"yrunten", "-y"}}, 0, 60, 0, 0, {"VisMenu->yrunten: only number", "16"}},
        // yloben -10 leaves room down to -18.
        {{{"yloben", "-10"}, {"yrunten", "-5"}}, 0, 60, -10, -5, {"16"}},
        {{{"yloben", "-10"}, {"yrunten", "-20"}}, 0, 60, -10, -20, {}},
        {{{"yloben", "-10"}, {"yrunten", "-12"}}, 0, 60, -10, -12, {"16"}},
        // Read first, yrunten is checked against the yloben of 0.
        {{{"yrunten", "-12"}, {"yloben", "-10"}}, 0, 60, -10, -12, {}},
    };
    for (const Case& c : cases) {
        // Opened before menuOf, because the messages compared below are already sent while the
        // attributes are set.
        const CaseRun caseRun(lineSink);
        std::string trace;
        for (const auto& [name, value] : c.attributes) {
            trace += std::string(name) + "=" + value + " ";
        }
        SCOPED_TRACE(trace);
        const VisMenuBegin menu = menuOf(c.attributes);
        EXPECT_EQ(menu.upperX, c.upperX);
        EXPECT_EQ(menu.lowerX, c.lowerX);
        EXPECT_EQ(menu.upperY, c.upperY);
        EXPECT_EQ(menu.lowerY, c.lowerY);
        std::vector<std::string> expected;
        for (const std::string& message : c.messages) {
            // "15" and "16" are numbers of stored error texts, into which formatMessage puts
            // "MenuBegin"; other strings are compared word for word.
            const bool numbered = message == "15" || message == "16";
            // These menus have no origin, which is why the message starts with this fixed prefix.
            // The tests that call setOrigin see their own text before the bar instead.
            expected.push_back("???\tSDL/|" +
                               (numbered ? errHandler().formatMessage(std::stoi(message), "MenuBegin") : message));
        }
        // The whole list is compared, so a surplus message or a changed order fails as well.
        EXPECT_EQ(sentMessages(), expected);
    }
}

TEST_F(Menus, CursorFontAndColoursAreRead) {
    struct Case {
        Attributes attributes;
        int16_t cursor;
        uint8_t textColour;
        uint8_t backgroundColour;
    };
    // The cursor is read as decimal or, after 0x or 0X, as hexadecimal; text that is no number
    // gives 0 without a message. Colours start at 0 for the text and 255 for the background, and
    // "NON" gives the background that same 255. The two global names are resolved through
    // colorNameToIndex, so the expected index follows the colour table.
    const Case cases[] = {
        {{}, 0, 0, 255},
        {{{"cursor", "3"}}, 3, 0, 255},
        {{{"cursor", "12"}}, 12, 0, 255},
        {{{"cursor", "0x2003"}}, 0x2003, 0, 255},
        {{{"cursor", "0X1f"}}, 0x1f, 0, 255},
        {{{"cursor", "x"}}, 0, 0, 255},
        {{{"Color", "4"}, {"ColorBk", "NON"}}, 0, 4, 255},
        {{{"Color", "GLOBAL"}, {"ColorBk", "GLOBALBK"}},
         0,
         colorNameToIndex("GLOBAL", 1),
         colorNameToIndex("GLOBALBK", 0)},
        {{{"ColorBk", "7"}}, 0, 0, 7},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        const VisMenuBegin menu = menuOf(c.attributes);
        EXPECT_EQ(menu.cursor, c.cursor);
        EXPECT_EQ(menu.textColour, c.textColour);
        EXPECT_EQ(menu.backgroundColour, c.backgroundColour);
        EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
    }
    // The same 8 closes the default record as "08 00" in the block zero test below.
    EXPECT_EQ(VisMenuBegin().fontCode, 8);
    for (const char* font : {"14", "Arial10"}) {
        const CaseRun caseRun(lineSink);
        // The expected code is narrowed to 16 bits, the width the font code has in the record.
        EXPECT_EQ(menuOf({{"FontSpec", font}, {"DID", "6"}}).fontCode, static_cast<int16_t>(getFontCode(font)));
        EXPECT_EQ(menuOf({{"DID", "6"}}).getDid(), "6");
    }
}

// --- Checks ---------------------------------------------------------------------------------------

TEST_F(Menus, CursorModeThreeWantsTheGraphicDisplay) {
    struct Case {
        const char* cursor;
        std::vector<const char*> defines;
        bool warns;
    };
    // The warning needs three things together: cursor mode 3, KALI_ON defined and DISP_GRA not
    // defined. The mode is compared as a whole value, so 0x2003 stays silent although its low
    // digit is 3.
    const Case cases[] = {
        {"3", {}, false},
        {"3", {"KALI_ON"}, true},
        {"3", {"KALI_ON", "DISP_GRA"}, false},
        {"0x2003", {"KALI_ON"}, false},
        {"2", {"KALI_ON"}, false},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(c.cursor);
        for (const char* name : c.defines) {
            addDefine(Define(name, "1", "", true));
        }
        VisMenuBegin menu = menuOf({{"cursor", c.cursor}});
        // Set before check(), since the warning carries the origin in front of its bar.
        menu.setOrigin("place/");
        menu.check();
        const std::vector<std::string> expected =
            c.warns ? std::vector<std::string>{"place/|w: Menu: use Cursor-Mode 3 only with DISP_GRA "
                                               "(Settings->Systemcode)"}
                    : std::vector<std::string>{};
        EXPECT_EQ(sentMessages(), expected);
        // A warning is sent as a message but does not raise the error count.
        EXPECT_EQ(errHandler().getErrorCount(), 0);
    }
}

TEST_F(Menus, AMenuIsOnlyForControllerSurfaces) {
    struct Case {
        int16_t type;
        bool reported;
    };
    // The controller surface alone is silent. The other three kinds share one message text, which
    // names SURFACE_VIS whichever kind is checked.
    const Case cases[] = {{Surface::SURFACE_CTR, false},
                          {Surface::SURFACE_VIS, true},
                          {Surface::SURFACE_ICON, true},
                          {Surface::SURFACE_PRINT, true}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(c.type);
        Surface surface(c.type);
        // Two menus in one chain: each reports once.
        auto menu = std::make_unique<VisMenuBegin>();
        menu->setOrigin("first/");
        auto end = std::make_unique<VisMenuEnd>();
        auto second = std::make_unique<VisMenuBegin>();
        second->setOrigin("second/");
        // The chain is linked from its tail. Once end has been moved into menu its pointer is
        // empty, so second must be attached first.
        end->setNext(std::move(second));
        menu->setNext(std::move(end));
        // One call on the first object covers the chain: the second menu reports through it, and
        // the menu end between them adds nothing.
        menu->checkSurfaceKind(&surface);
        const std::vector<std::string> expected =
            c.reported ? std::vector<std::string>{"first/|MENU is not supported in SURFACE_VIS",
                                                  "second/|MENU is not supported in SURFACE_VIS"}
                       : std::vector<std::string>{};
        EXPECT_EQ(sentMessages(), expected);
    }
    const CaseRun caseRun(lineSink);
    VisMenuBegin menu;
    // Without a surface there is no kind to object to, so nothing is sent.
    menu.checkSurfaceKind(nullptr);
    EXPECT_TRUE(sentMessages().empty());
}

// --- Counts and look-ups --------------------------------------------------------------------------

TEST_F(Menus, TheItemsUpToTheFirstMenuEndAreCounted) {
    struct Case {
        const char* chain; // B begin, E end, o any other object
        int16_t items;
    };
    // Counting starts after the first B and stops at the next E. "oBoooEo" gives 3, as the o on
    // either side lies outside the menu, and "BoEBooE" gives 1, as the second menu is not reached.
    // Without an E, as in "Bo", the count runs to the end of the chain.
    const Case cases[] = {
        {"o", 0}, {"BE", 0}, {"oBoooEo", 3}, {"Bo", 1}, {"BoEBooE", 1}, {"oBoEo", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain);
        std::unique_ptr<VisObj> first;
        // A plain pointer to the tail; first owns the head and each object owns the one after it.
        VisObj* last = nullptr;
        VisObj* begin = nullptr;
        for (const char* p = c.chain; *p; ++p) {
            std::unique_ptr<VisObj> object = *p == 'B'   ? std::make_unique<VisMenuBegin>()
                                             : *p == 'E' ? std::make_unique<VisMenuEnd>()
                                                         : std::make_unique<VisObj>();
            // Taken before the move below, which leaves object empty.
            VisObj* placed = object.get();
            // Keeps the first B alone, the one findMenuBegin must return. For the chain "o" it
            // stays null, and so must the look-up.
            if (*p == 'B' && !begin) {
                begin = placed;
            }
            if (last) {
                last->setNext(std::move(object));
            } else {
                first = std::move(object);
            }
            last = placed;
        }
        EXPECT_EQ(first->countMenuItems(0), c.items);
        EXPECT_EQ(first->findMenuBegin(), begin);
        EXPECT_EQ(first->findFolder(), nullptr);
    }
}

// --- Records, pool slots and C lines --------------------------------------------------------------

TEST_F(Menus, TheRecordHoldsTheWindowCursorAndColoursAndTheFontCodeInPcOrder) {
    struct Case {
        const Layout* layout;
        const char* bytes;
    };
    // Link 2, xloben 2, xrunten 50, yloben -3, yrunten -20, cursor 0x2003, colours 4 and 255, font
    // code 0x0102 always little-endian; with 32-bit links two zero bytes close the record.
    const Case cases[] = {
        {&shortLittle, "02 00 02 00 32 00 fd ff ec ff 03 20 04 ff 02 01"},
        {&shortBig, "00 02 00 02 00 32 ff fd ff ec 20 03 04 ff 02 01"},
        {&longLittle, "02 00 00 00 02 00 32 00 fd ff ec ff 03 20 04 ff 02 01 00 00"},
        {&longBig, "00 00 00 02 00 02 00 32 ff fd ff ec 20 03 04 ff 02 01 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout->name);
        const CaseRun caseRun(lineSink);
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(*c.layout);
        writer->setModulPath("Root_M");
        auto menu = std::make_unique<VisMenuBegin>(menuOf({{"xloben", "2"},
                                                           {"xrunten", "50"},
                                                           {"yloben", "-3"},
                                                           {"yrunten", "-20"},
                                                           {"cursor", "0x2003"},
                                                           {"Color", "4"}}));
        // Assigned directly because its two bytes differ: it must come out as 02 01 in the
        // big-endian layouts too, while the fields before it change their byte order.
        menu->fontCode = 0x0102;
        menu->setNext(std::make_unique<VisMenuEnd>());
        // Emitting the menu also emits the object after it, and that one first: the menu end
        // becomes Root_M_0, so that Root_M_1 can refer to an object already declared.
        menu->emitC(writer.get());
        EXPECT_EQ(writtenAfterTwoBlocks(*writer), c.bytes);
        ASSERT_NE(writer->docBinData(), nullptr);
        // The document's copy has 8 bytes ahead of this record; from there on it must match byte
        // for byte.
        EXPECT_EQ(hex(writer->docBinData()->bytes().substr(8)), c.bytes);
        // The list in braces gives the ten pool slots two bytes apart. Shared ones run from 0 to
        // 14, and the two marked QL_UNIQUEPOOL count separately from 0.
        EXPECT_EQ(writer->visCode(),
                  "QL_CONST CVisMenuEnd QL_MROM Root_M_0 = {{VTYPE_MENUEND, (CVisObj QL_MROM*)NULL}};\r\n"
                  "QL_CONST CVisMenuBegin QL_MROM Root_M_1 = {{VTYPE_MENUBEGIN, (CVisObj QL_MROM*)&Root_M_0}, "
                  "KSML_BIN_DATA(DVisMenuBegin, 4), {0, 2, 4, 6, 8, 10, QL_UNIQUEPOOL + 0, 12, "
                  "QL_UNIQUEPOOL + 2, 14}};\r\n");
        // The name is left with its ampersand, ready to be the link of an object emitted later.
        EXPECT_EQ(writer->lastVisObjName, "&Root_M_1");
    }
}

TEST_F(Menus, EachMenuTakesTenPoolSlotsOfItsOwn) {
    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
    writer->setModulPath("Root_M");
    // The two menus are not chained; each is emitted by its own call into the same writer, so the
    // pool offsets must carry on from one to the next.
    for (int i = 0; i < 2; ++i) {
        VisMenuBegin menu;
        menu.emitC(writer.get());
    }
    // Two bytes a slot: eight shared and two unique slots of each menu.
    EXPECT_EQ(writer->varPool().surfaceOffset(false), 32);
    EXPECT_EQ(writer->varPool().uniqueOffset(false), 8);
    const std::string& code = writer->visCode();
    // The searches below start at the second menu's name, so the first menu's line cannot satisfy
    // them. Its shared slots begin at 16, after eight slots of two bytes, and its unique ones at
    // 4, after two.
    const std::size_t second = code.find("Root_M_1");
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(code.find("), {16, 18, ", second), std::string::npos) << code;
    EXPECT_NE(code.find(", QL_UNIQUEPOOL + 4, 28, QL_UNIQUEPOOL + 6, 30}};\r\n", second), std::string::npos) << code;
}

TEST_F(Menus, AMenuRecordAtBlockZeroNamesNoObjectBeforeIt) {
    // A new writer with no blocks in it, so the record lands at position 0.
    CodeWriter writer(CodeWriter::Format{});
    writer.setModulPath("Root_M");
    // A name left over on purpose: the link must still be written as NULL, not as this object.
    writer.lastVisObjName = "&Root_M_5";
    VisMenuBegin menu;
    menu.emitC(&writer);
    // With a start position of 0, rfind can match at the very beginning only, so the result 0
    // means that the code starts with this text.
    EXPECT_EQ(writer.visCode().rfind("QL_CONST CVisMenuBegin QL_MROM Root_M_0 = {{VTYPE_MENUBEGIN, (CVisObj "
                                     "QL_MROM*)NULL}, KSML_BIN_DATA(DVisMenuBegin, 0), {0, ",
                                     0),
              0U)
        << writer.visCode();
    // Without colours: text 0, background 255; the default window and font.
    EXPECT_EQ(hex(writer.ctrBinData().bytes()), "00 00 00 00 3c 00 00 00 f8 ff 00 00 00 ff 08 00");
}

TEST_F(Menus, AScrollBarCursorAddsItsDefineOnce) {
    struct Case {
        std::vector<const char*> cursors;
        int defines;
    };
    // What counts is the bit 0x2000, not the mode in the low digits: 0x2003 and 0x2001 contain it,
    // 3 and 1 do not, and 8192 is the same bit in decimal. The third case emits three menus, two
    // of them with the bit, and still expects one define.
    const Case cases[] = {{{"3"}, 0}, {{"0x2003"}, 1}, {{"0x2003", "0x2001", "1"}, 1}, {{"8192"}, 1}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
        for (const char* cursor : c.cursors) {
            VisMenuBegin menu = menuOf({{"cursor", cursor}});
            menu.emitC(writer.get());
        }
        EXPECT_EQ(definesNamed("QL_MENUSCROLLBAR"), c.defines);
        if (c.defines != 0) {
            EXPECT_EQ(Define::find("QL_MENUSCROLLBAR")->data, "0x2000");
        }
    }
}

// --- Copies ---------------------------------------------------------------------------------------

TEST_F(Menus, CopiesKeepEveryField) {
    // The window, cursor and colours all differ from their defaults (0, 60, 0, -8, cursor 0,
    // colours 0 and 255), so a field that the copy missed would show.
    VisMenuBegin menu = menuOf({{"xloben", "2"},
                                {"xrunten", "50"},
                                {"yloben", "-3"},
                                {"yrunten", "-20"},
                                {"cursor", "0x2003"},
                                {"Color", "4"},
                                {"ColorBk", "9"},
                                {"FontSpec", "14"},
                                {"DID", "12"}});
    menu.setOrigin("place/");
    const std::unique_ptr<VisObj> copy = cloneVisObj(menu, nullptr);
    ASSERT_NE(copy, nullptr);
    // Must be an ASSERT: the static_cast below is valid only for this type, and a failure here
    // ends the test before it.
    ASSERT_EQ(copy->getType(), VisType::MenuBegin);
    const auto& copied = static_cast<const VisMenuBegin&>(*copy);
    EXPECT_EQ(copied.upperX, 2);
    EXPECT_EQ(copied.lowerX, 50);
    EXPECT_EQ(copied.upperY, -3);
    EXPECT_EQ(copied.lowerY, -20);
    EXPECT_EQ(copied.cursor, 0x2003);
    EXPECT_EQ(copied.textColour, 4);
    EXPECT_EQ(copied.backgroundColour, 9);
    EXPECT_EQ(copied.fontCode, menu.fontCode);
    EXPECT_EQ(copied.getDid(), "12");
    EXPECT_EQ(copied.getOrigin(), "place/");

    VisMenuEnd end;
    end.setDid("13");
    const std::unique_ptr<VisObj> endCopy = cloneVisObj(end, nullptr);
    ASSERT_NE(endCopy, nullptr);
    EXPECT_EQ(endCopy->getType(), VisType::MenuEnd);
    EXPECT_EQ(endCopy->getDid(), "13");
}

} // namespace
