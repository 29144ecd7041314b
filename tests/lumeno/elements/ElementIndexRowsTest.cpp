// What one element gives the element-index export: whether it is indexed, its index, its table
// rows, its description record and its texts.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/run/SystemSettings.h"
#include "tests/lumeno/elements/EBinTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Elements are built by hand, given the index name Root and then asked for their export texts. The
// export state is reached through references, so whatever a test sets there is what the elements
// read and change.
class ElementIndexRows : public BinaryElementTest {
protected:
    // Root is registered up front because every element built by the two helpers below is filed
    // under it.
    ElementIndexRows() { tables.addModul("Root", "1", false); }

    // An element of its own definition with the CF text, the assign type and the byte size.
    Element& plain(const std::string& name, const std::string& comType, int16_t assignType, int16_t byteSize = 2) {
        ElementDef& def = newDefinition(name, "none");
        def.comType = comType;
        // parseComType works on the text stored in the line before, so it must follow each change
        // of comType. Here it also runs before the element is built on the definition.
        def.parseComType();
        def.byteSize = byteSize;
        Element& element = keep(std::make_unique<Element>(&def, std::make_unique<Assign>(assignType)));
        element.setIndexName("Root");
        return element;
    }
    // A numeric parameter of 4 bytes with one decimal, range 0 to 100.5, standard 25.5, step 0.29.
    ENum& numeric(const std::string& name, int16_t forcedType = -1) {
        DNum* device = newDNum();
        // The device ID and the second argument of newDefinition are the same text, N plus the
        // name, so that definition and device belong together.
        device->setAttr("ID", u"N" + platform::windows1252ToUtf16(name));
        device->setForcedType(forcedType);
        device->dez = 2;
        device->digits = 6;
        device->high = 100.5;
        device->step = 0.29;
        device->defaultValue = 25.5;
        device->unit = u"kg";
        ElementDef& def = newDefinition(name, "N" + name);
        def.byteSize = 4;
        def.comType = "B1";
        def.parseComType();
        ENum& element =
            keep(std::make_unique<ENum>(device, &def, ElementDef::createAssign(1, "", "", "", nullptr, nullptr)));
        element.setIndexName("Root");
        return element;
    }

    // Members are initialised in the order of declaration, so state has to stay above registry and
    // tables, which are bound to parts of it.
    ElemIdxState& state = elemIdxState();
    ElemIdxRegistry& registry = state.registry;
    ElemIdxTables& tables = state.tables;
    SystemSettings& settings = systemSettings();
};

TEST_F(ElementIndexRows, SelectionFollowsIndexKindsLettersAndGroups) {
    struct Case {
        const char* comType;
        int16_t assignType;
        uint8_t kinds;
        uint8_t high;
        int16_t globalData;
        bool selected;
    };
    // The kinds are bits: 1 selects assign type 17, 2 selects type 1 and 4 selects type 24, so
    // type 24 with 3 (1 + 2) stays out. Type 16 isn't reached by all three bits, only by
    // elementIndexHigh. With globalData 1 the kind bit for type 1 no longer helps and D1 drops
    // out, while a, E2, B3 and C9 are still selected.
    const Case cases[] = {
        {"", 1, 0, 0, 0, false},      {"", 17, 1, 0, 0, true},   {"", 1, 2, 0, 0, true},   {"", 24, 4, 0, 0, true},
        {"", 24, 3, 0, 0, false},     {"", 1, 2, 0, 1, false},   {"", 16, 7, 0, 0, false}, {"", 16, 0, 1, 0, true},
        {"", 31, 0, 1, 0, true},      {"", 1, 0, 1, 0, true},    {"a", 6, 0, 0, 1, true},  {"E2", 6, 0, 0, 1, true},
        {"D1", 6, 0, 0, 0, true},     {"D1", 6, 0, 0, 1, false}, {"B3", 6, 0, 0, 1, true}, {"C9", 6, 0, 0, 1, true},
        {"V1 X1", 1, 0, 0, 0, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.comType) + " type " + std::to_string(c.assignType));
        settings.indexKinds = c.kinds;
        settings.elementIndexHigh = c.high;
        Element& element = plain("e" + std::to_string(n++), c.comType, c.assignType);
        EXPECT_EQ(element.isIndexSelected(c.globalData), c.selected);
    }
}

TEST_F(ElementIndexRows, AnUnselectedElementGetsNoRowsAndStoresMinusOne) {
    Element& element = plain("quiet", "", 1);
    element.writeElIndex("System", "Root", 0, 0, 0, "1");
    // The key is the index name, an underscore and the element name. Because at() throws on an
    // unknown key, this also shows that the refused element was entered, with -1 as its index.
    EXPECT_EQ(registry.inUseMap().at("Root_quiet"), -1);
    EXPECT_EQ(element.getElIdx(), -1);
    EXPECT_TRUE(tables.texts().empty());
    // The counter still stands at 1, so a refused element uses up no number.
    EXPECT_EQ(state.nextFreeIndex, 1);
}

TEST_F(ElementIndexRows, SelectedElementsTakeTheNextFreeIndexUnlessTheyHaveOne) {
    state.nextFreeIndex = 10;
    Element& first = plain("first", "a", 1);
    Element& kept = plain("kept", "a", 1);
    Element& second = plain("second", "a", 1);
    // A line of the index file is the key, a tab and the index. It must be parsed before the
    // elements are written, or kept would take a new number like the others.
    registry.setFileText("Root_kept\t57\r\n");
    registry.parseIndexFile();
    for (Element* e : {&first, &kept, &second}) {
        e->writeElIndex("System", "Root", 0, 0, 0, "1");
    }
    EXPECT_EQ(first.getElIdx(), 10);
    EXPECT_EQ(kept.getElIdx(), 57);
    // The element with index 57 doesn't advance the counter: first takes 10, second takes 11, and
    // 12 is left as the next free one.
    EXPECT_EQ(second.getElIdx(), 11);
    EXPECT_EQ(state.nextFreeIndex, 12);
    // The module entry and the join have to come before entries() is read, since the offset rows
    // are looked up there under the module, keyed by element index.
    tables.addModulEntry("", "Root", "1");
    tables.joinLists();
    const ElemIdxEntry& entry = tables.entries().front();
    EXPECT_EQ(entry.offRows.size(), 3u);
    EXPECT_EQ(entry.offRows.count(57), 1u);
    EXPECT_EQ(tables.texts().count("Root_kept_Info"), 1u);
    EXPECT_EQ(tables.texts().count("Root_kept_Unit"), 1u);
}

TEST_F(ElementIndexRows, AnIndexBeyondSixteenBitsIsReportedNotWrapped) {
    // 0x10000 is 65536, the first number that 16 bits can't hold; wrapped, it would turn into 0.
    // The element keeps the full number, the problem is reported and no texts are entered.
    state.nextFreeIndex = 0x10000;
    Element& element = plain("far", "a", 1);
    element.writeElIndex("System", "Root", 0, 0, 0, "1");
    EXPECT_EQ(element.getElIdx(), 0x10000);
    EXPECT_TRUE(reported("element index 65536 of Root_far lies beyond 16 bits"));
    EXPECT_TRUE(tables.texts().empty());
}

TEST_F(ElementIndexRows, OffsetRowsFollowTheAssignAndAlignTheRunningOffset) {
    languageSettings()->setAlignment(4);
    struct Case {
        int16_t assignType;
        int16_t byteSize;
        int16_t ioBit;
        int32_t offsetBefore;
        std::string row;
        int32_t offsetAfter;
    };
    // A row holds offset, size and bit mask. The offset is first rounded up to the element's size,
    // at most to the alignment of 4: 13 with 4 bytes becomes 16 and ends at 20, while 1 with 20
    // bytes becomes 4 and ends at 24. Types 6 and 7 write size 0 and a mask, 8 for bit 3 and also
    // for bit 35. Types 0 and 23 write a row of zeros but still take their space, so 5 with 2
    // bytes moves on to 8.
    const Case cases[] = {
        {6, 1, 3, 12, "\t{ 12, 0, 8 },\r\n", 13}, {1, 4, 0, 13, "\t{ 16, 4, 0 },\r\n", 20},
        {7, 1, 35, 0, "\t{ 0, 0, 8 },\r\n", 1},   {8, 2, 0, 3, "\t{ 4, 2, 0 },\r\n", 6},
        {21, 4, 0, 6, "\t{ 8, 4, 0 },\r\n", 12},  {0, 2, 0, 5, "\t{ 0, 0, 0 },\r\n", 8},
        {23, 2, 0, 4, "\t{ 0, 0, 0 },\r\n", 6},   {1, 20, 0, 1, "\t{ 4, 20, 0 },\r\n", 24},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Element& element = plain("o" + std::to_string(n++), "", c.assignType, c.byteSize);
        element.getAssign()->setIoBit(c.ioBit);
        state.runningOffset = c.offsetBefore;
        // Asking for the row advances the running offset, so a second call would give a different
        // row. That is why the offset is set anew for each case and the row is fetched once.
        EXPECT_EQ(element.getOffTabRow(), c.row);
        EXPECT_EQ(state.runningOffset, c.offsetAfter);
    }
}

TEST_F(ElementIndexRows, ThePointerSizeByteCarriesTheKindWithPE) {
    ENum& real = numeric("real", 6);
    Element& text = plain("text", "", 1, 20);
    Element& process = plain("proc", "", 24, 2);
    Element& big = plain("big", "", 1, 300);
    // With the option on, one byte carries the kind in its upper four bits and the size in its
    // lower four. 0x34 is therefore kind 3 with 4 bytes, and a size of 20 is capped at 15, giving
    // 0x2F, and reported.
    settings.pointerTableSize = 1;
    EXPECT_EQ(real.getPntTabSize(), 0x34);
    EXPECT_EQ(process.getPntTabSize(), 0x62);
    EXPECT_EQ(text.getPntTabSize(), 0x2F);
    EXPECT_TRUE(reported("Das Element(text)-Size(20) ist groesser als 15 => es wird 15 exportiert (QLI_PntTab.c)"));
    settings.pointerTableSize = 0;
    // With the option off the plain size is returned. Above 255 it is reported but not capped.
    EXPECT_EQ(big.getPntTabSize(), 300);
    EXPECT_TRUE(reported("Das Element(big)-Size(300) ist groesser als 255 (Problematisch fuer QLI_PNT_TAB)"));
}

TEST_F(ElementIndexRows, PointerRowsNameTheElementUnderTheModuleAccess) {
    // The rows are built with the help of the current code writer, so one has to be in the slot.
    // The slot outlives this test, which is why it is emptied again at the end.
    codeWriterSlot().writer = std::make_unique<CodeWriter>(CodeWriter::Format{});
    ENum& level = numeric("Level");
    for (const char* access : {"Root", ""}) {
        EXPECT_EQ(level.getPntTabRow(access), "\t{ (IMG_long QL_MRAM *)&(*PARORG).Level, 0x4, 0x0 },\r\n") << access;
    }
    EXPECT_EQ(level.getPntTabRow("Tank"), "\t{ (IMG_long QL_MRAM *)&(*PARORG).Tank_Level, 0x4, 0x0 },\r\n");
    // A dot splits the access into the structure before it and the prefix after it, and the
    // parameter pointer PARORG isn't used. Without a dot, as in the next case, Dos__Global serves
    // as both structure and prefix.
    EXPECT_EQ(level.getPntTabRow("Dos__Global.Pump"),
              "\t{ (IMG_long QL_MRAM *)&(Dos__Global.Pump_Level), 0x4, 0x0 },\r\n");
    EXPECT_EQ(level.getPntTabRow("Dos__Global"),
              "\t{ (IMG_long QL_MRAM *)&(Dos__Global.Dos__Global_Level), 0x4, 0x0 },\r\n");
    // The writer's module path is left as it was.
    EXPECT_EQ(codeWriter()->getModulPath(), "Root");
    codeWriterSlot().writer.reset();
}

TEST_F(ElementIndexRows, DescriptionRecordsOfTheKinds) {
    ENum& level = numeric("Level");
    // Two decimals scale the numbers by 100: 100.5 becomes 10050 and 25.5 becomes 2550. The step
    // needs rounding, because 0.29 * 100 is slightly below 29 in floating point and cutting it off
    // would give 28.
    EXPECT_EQ(level.writeDescTableRow("P"), "\t{ P_Desc, P_Info, 0, 10050, 2550, 29, 2, 6, P_Unit, 0, ");
    BinShape bits = bitsShape(3);
    // The selection count is negative here, yet the record must hold a plain 3.
    bits.numSel = -3;
    EXPECT_TRUE(makeBin(bits).writeDescTableRow("B").starts_with("\t{ B_Desc, B_Info,1, 3, "));
    BinShape choice;
    EXPECT_EQ(makeBin(choice).writeDescTableRow("C"), "\t{ C_Desc, C_Info,0, 2, 0,C_SelDesc, C_SelInfo, 0},\r\n");
    ElementDef& dateDef = newDefinition("day", "D1");
    DDat* dateType = newDDat();
    dateType->defaultText = "01.03.2024";
    EDat& date = keep(std::make_unique<EDat>(dateType, &dateDef, std::make_unique<Assign>(1)));
    // Year, month and day are packed into one number with month and day counted from 0. March is 2
    // and the first day is 0, which gives 2024 * 65536 + 512 = 132645376.
    EXPECT_EQ(date.writeDescTableRow("D"), "\t{ D_Desc, D_Info, " + std::to_string(2024 << 16 | 2 << 8) + ", 0},\r\n");
    // A time record holds its kind after the standard value: hh:mm, with seconds, with hundredths.
    const std::string sixThirty = std::to_string(6 << 24 | 30 << 16);
    // Type 7 shows that a type above 2 can also end up as kind 2.
    const std::pair<int16_t, const char*> kinds[] = {{0, "0"}, {1, "1"}, {2, "2"}, {7, "2"}};
    for (const auto& [timeType, kind] : kinds) {
        ElementDef& timeDef = newDefinition("at", "D1");
        DTim* device = newDTim();
        device->defaultText = "06:30";
        device->type = timeType;
        ETim& time = keep(std::make_unique<ETim>(device, &timeDef, std::make_unique<Assign>(1)));
        EXPECT_EQ(time.writeDescTableRow("T"), "\t{ T_Desc, T_Info, " + sixThirty + ", " + kind + ", 0},\r\n")
            << timeType;
    }
}

TEST_F(ElementIndexRows, TextListsHoldEveryLanguageAsEscapedLiterals) {
    ENum& level = numeric("Level");
    EXPECT_EQ(level.getLanguageTextList("Unit"), "\"kg\", \"kg\"");
    Element& quoted = plain("quoted", "a", 1);
    quoted.setDesc(u"say \"LAUF\"");
    // A text without a translation is repeated for each language. The quotes must be escaped, or
    // they would end the C literal in the exported file.
    EXPECT_EQ(quoted.getLanguageTextList("Desc"), "\"say \\\"LAUF\\\"\", \"say \\\"LAUF\\\"\"");
    // An element without a unit of its own shows a dash.
    EXPECT_EQ(quoted.getLanguageTextList("Unit"), "\"-\", \"-\"");
}

TEST_F(ElementIndexRows, SelectionTextsGiveAKeyPerSelectionAndTheirLists) {
    // One subtext adds a second group to each list. AN_1 is the subtext with number 1 of the key
    // AN, in the order of the languages in the ID line.
    settings.numSubtexts = 1;
    languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\nAN_1: 0, \"Ein eins\", \"On one\";\r\n", "N", "");
    BinShape shape;
    shape.selections = {u"AN", u"Aus"};
    shape.descriptions = {u"LAUF", u"steht"};
    EBin& pump = makeBin(shape);
    pump.writeSelTextIds("P");
    const auto& texts = tables.texts();
    ASSERT_EQ(texts.count("P_SelDesc_0"), 1u);
    EXPECT_EQ(texts.at("P_SelDesc_0"), "{ L\"Ein\", \"On\"},{ L\"Ein eins\", \"On one\"}");
    // LAUF has no subtext, so its main text fills the second group too. The text steht isn't a
    // key, so it stands unchanged for both languages. The expected strings are Windows-1252, where
    // \xe4 is the umlaut.
    EXPECT_EQ(texts.at("P_SelInfo_0"), "{ L\"L\xe4uft\", \"Running\"},{ L\"L\xe4uft\", \"Running\"}");
    EXPECT_EQ(texts.at("P_SelInfo_1"), "{ L\"steht\", \"steht\"},{ L\"steht\", \"steht\"}");
    ASSERT_TRUE(tables.writeTextFile(2, 1));
    const std::string file = dir.read("QLI_Text.c");
    // The outer dimension is the text level, main text and then subtext, and the inner one the
    // selection. Each level therefore collects the same position from every selection's own list.
    EXPECT_NE(file.find("wchar_t **P_SelDesc[2] [2] = {{P_SelDesc_0[0], P_SelDesc_1[0]},{P_SelDesc_0[1], "
                        "P_SelDesc_1[1]}};\r\n"),
              std::string::npos)
        << file;
}

TEST_F(ElementIndexRows, PreserveAddressesFollowTheIndex) {
    Element& value = plain("value", "a", 1, 4);
    // The index is stored directly, without a run of writeElIndex, and has to be there before the
    // address text is asked for.
    value.storeElIdx(3);
    EXPECT_EQ(value.getPreserveAddressText(nullptr), "0xf");
}

} // namespace
