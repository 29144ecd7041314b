/*
 * Checks what a VisElem field leaves behind when it is exported: a binary record, a line of C, a
 * value case in the module's code, an option string in the text tables and numbers for the Java
 * export. The functions that encode options and kinds are tested alone first, and later tests use
 * the option functions to compute the bytes they look for. The fixture builds a small module tree,
 * and writerIn supplies a CodeWriter standing in one of its modules, since a field's name is
 * resolved from the writer's current module and path.
 */
#include "lumeno/fields/ElemFieldRecord.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/DottedNameIdent.h"
#include "lumeno/codegen/TargetTextTable.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/fields/VisElem.h"
#include "tests/lumeno/elements/NumericElementTest.h"
#include "tests/support/CSyntaxCheck.h"
#include "tests/support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using visobjtest::hex;

// Built value by value because the expected strings hold zero bytes, at which a C string literal
// converted to std::string would end.
std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

TEST(ElemFieldRecord, OptionTextsBecomeByteStrings) {
    // Two steps in a row: the option text is first rewritten, then the rewritten text is encoded.
    // The table checks both, so a failure shows which step went wrong.
    struct Case {
        std::string option;
        // Above zero, d adds SD=, u adds SU= and v adds ST=. Zero and negative values add nothing.
        int16_t d;
        int16_t u;
        int16_t v;
        // From 0 upwards the level replaces the number behind PL= or, if there is none, is
        // appended as a new PL=. With -1 none is appended.
        int16_t level;
        // A text without JH= gets JH=76, the character code of L, and a letter given there is
        // replaced by its code, so R becomes 82. MD= is read as hexadecimal: 0F becomes 15, and
        // 0600 is split into "6 00".
        std::string rewritten;
        // The first byte counts the bytes after it, the closing zero included: "NC=5 JH=76" gives
        // 3, then 2, 76, 0. NC= leaves no trace. A zero value is written as 127, since a zero byte
        // would end the string early; in PD=0,14 both bytes of the 0 and the high byte of the 14
        // become 127.
        std::string bytes;
    };
    const Case cases[] = {
        {"NC=5", 0, 0, 0, -1, "NC=5 JH=76", bytesOf({3, 2, 76, 0})},
        {"JH=R MD=0F", 0, 0, 0, -1, "JH=82 MD=15 ", bytesOf({5, 2, 82, 3, 15, 0})},
        {"JH=L MD=00", 0, 0, 0, -1, "JH=76 MD=0 ", bytesOf({5, 2, 76, 3, 127, 0})},
        {"MD=0600", 0, 0, 0, -1, "MD=6 00 JH=76", bytesOf({5, 3, 6, 2, 76, 0})},
        {"NC=5", 2, 0, 3, -1, "NC=5 JH=76 SD=2 ST=3", bytesOf({7, 2, 76, 8, 2, 7, 3, 0})},
        {"NC=5", 0, 4, 0, -1, "NC=5 JH=76 SU=4", bytesOf({5, 2, 76, 9, 4, 0})},
        {"NC=5", -1, -2, 0, -1, "NC=5 JH=76", bytesOf({3, 2, 76, 0})},
        {"PL=3", 0, 0, 0, 7, "PL=7 JH=76", bytesOf({5, 10, 7, 2, 76, 0})},
        {"MD=7 PL=3", 0, 0, 0, 0, "MD=7 PL=0 JH=76", bytesOf({7, 3, 7, 10, 127, 2, 76, 0})},
        {"NC=1", 0, 0, 0, 5, "NC=1 JH=76 PL=5", bytesOf({5, 2, 76, 10, 5, 0})},
        {"PD=0,14 SV=-2 DI=H HD=x", 0, 0, 0, -1, "PD=0,14 SV=-2 DI=H HD=x JH=76",
         bytesOf({17, 5, 127, 127, 14, 127, 6, 254, 255, 127, 127, 1, 72, 13, 120, 2, 76, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const std::string rewritten = rewriteFieldOptions(c.option, c.d, c.u, c.v, c.level);
        EXPECT_EQ(rewritten, c.rewritten);
        EXPECT_EQ(hex(encodeOptionBytes(rewritten)), hex(c.bytes));
    }
    // Encoding alone adds nothing: there is no JH= pair, and PL=3 keeps its own number.
    EXPECT_EQ(hex(encodeOptionBytes("MD=7 PL=3")), hex(bytesOf({5, 3, 7, 10, 3, 0})));
}

TEST(ElemFieldRecord, AnOverlongOptionStringKeepsItsLengthInOneByte) {
    std::string option;
    // Each PD=1,2 takes five bytes, so sixty of them would need 300, more than a length byte can
    // hold.
    for (int i = 0; i < 60; ++i) {
        option += "PD=1,2 ";
    }
    const std::string bytes = encodeOptionBytes(option);
    // The string is cut, but it must stay consistent: the length byte matches what is really
    // there, and the closing zero is still the last byte.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), bytes.size() - 1);
    EXPECT_LE(bytes.size() - 1, 255u);
    EXPECT_EQ(bytes.back(), '\0');
}

// A display definition that writes a block of its own and notes where the Java export stands.
class FakeDefinition : public VisElemDef {
public:
    FakeDefinition(std::string_view name, int kind) : VisElemDef(name, 0), kind(kind) {}
    // Two recognisable bytes that form the definition's own block, which stands before the record
    // of the field using it.
    int32_t emitC(CodeWriter* writer) override { return writer->writeCtrBinData(std::string("\xDD\xDD", 2)); }
    // Noted at the moment of the call, because the field moves the origin only while its
    // definition is written.
    void emitJava(JavaExport* java, VisElem*) override { javaOffsets.emplace_back(java->offsetX, java->offsetY); }
    int getKind() override { return kind; }

    int kind;
    std::vector<std::pair<int32_t, int32_t>> javaOffsets;
};

// An element that notes the Java numbers it declares itself with.
class JavaElement : public Element {
public:
    JavaElement(std::string name, std::vector<int16_t>& declared)
        : Element(std::move(name), 2, nullptr), declared_(declared) {}
    // Called once for each declaration, so the length of the list shows whether an element was
    // declared twice.
    void writeSummaryLine(JavaExport*) override { declared_.push_back(getVisNumber()); }

private:
    // A reference to the test's own vector, which has to outlive the element.
    std::vector<int16_t>& declared_;
};

// Root (Level, Mode) / Pump (Speed) / Valve (Open, Mode); Root / Tank (Temp).
class ElemFieldRecordTest : public NumericElementTest {
protected:
    ElemFieldRecordTest() {
        languageSettings()->setCtrLanguages("GR");
        add(root, "Level");
        add(root, "Mode");
        pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
        speed = add(*pump, "Speed");
        valve = pump->appendChild(std::make_unique<Modul>("Valve", pump));
        add(*valve, "Open");
        add(*valve, "Mode");
        tank = root.appendChild(std::make_unique<Modul>("Tank", &root));
        add(*tank, "Temp");
    }

    // The module owns the element; the pointer returned is only for looking at it or changing it.
    static Element* add(Modul& m, const std::string& name) {
        return m.appendElement(std::make_unique<Element>(name, 2, nullptr));
    }

    // One name serves as name text, element name and target name; a test that needs them to differ
    // sets them afterwards. The reference stays valid while more fields are added, because the
    // vector holds pointers, but it ends with fields.clear().
    VisElem& field(Element* element, std::string name, std::string option = "NC=5") {
        auto made = std::make_unique<VisElem>();
        made->setElement(element);
        made->setDefinition(&slider);
        made->setDefinitionName(slider.name);
        made->setNameText(name);
        made->setElementName(name);
        made->setTargetName(name);
        made->setOptionText(std::move(option));
        fields.push_back(std::move(made));
        return *fields.back();
    }

    // The module must not be null, since its name becomes the writer's path. The two text tables
    // each get one entry first, so the first option string of a field becomes text 1 and not 0,
    // where a missing index would go unnoticed.
    std::unique_ptr<CodeWriter> writerIn(Modul* modul, const visobjtest::Layout& layout) {
        auto writer = visobjtest::writerAfterTwoBlocks(layout);
        writer->addCtrTextW(u"first");
        writer->addDocTextW(u"first");
        writer->setCurrentModul(modul, modul && modul->virt != 0);
        writer->setModulPath(modul->getCName());
        return writer;
    }

    Modul root{"Root", nullptr};
    Modul* pump = nullptr;
    Modul* valve = nullptr;
    Modul* tank = nullptr;
    Element* speed = nullptr;
    // Shared by the fields that field() makes, so its list of Java offsets collects the calls of
    // all of them in order.
    FakeDefinition slider{"VNSlider01", 1};
    std::vector<std::unique_ptr<VisElem>> fields;
};

TEST_F(ElemFieldRecordTest, KindCodesFollowTheDefinitionName) {
    struct Case {
        std::string name;
        int kind;
        uint16_t code;
    };
    // Computed instead of fixed, as the code comes from getFontCode; a result below 6 counts as 0.
    const uint16_t font8 = getFontCode("8");
    // The name goes before the kind: VNSlider01, VNProgBar01 and GreenBar all have kind 1 but get
    // 104, 103 and 102. The part looked for may stand inside the name, as in MyVNList01.
    const Case cases[] = {
        {"", 36, 0},
        {"VNSlider01", 1, 104},
        {"VNText8", 0, static_cast<uint16_t>(font8 < 6 ? 0 : font8)},
        {"MyVNList01", 0, 8},
        {"VNDialog01", 0, 8},
        {"VNProgBar01", 1, 103},
        {"VNComboBox01", 0, 105},
        {"VNRadioBut01", 0, 106},
        {"GreenBar", 1, 102},
        {"Pointer", 2, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fieldKindCode(c.name, c.kind), c.code);
    }
    // None of these names adds the define, not even the empty one with kind 36.
    EXPECT_EQ(Define::find("QL_EXTGRA"), nullptr);
}

TEST_F(ElemFieldRecordTest, MovingAndTurningPicturesAddTheirDefineOnce) {
    EXPECT_EQ(fieldKindCode("Arrow", 36), 107);
    EXPECT_EQ(fieldKindCode("Wheel", 37), 108);
    // A name that is recognised wins over kind 36, which alone would give 107.
    EXPECT_EQ(fieldKindCode("GreenBar", 36), 102);
    int defines = 0;
    for (const Define& define : defineList()) {
        defines += define.name == "QL_EXTGRA" ? 1 : 0;
    }
    // Two fields asked for the define, but a second entry of the same name must not appear in the
    // list.
    EXPECT_EQ(defines, 1);
    EXPECT_EQ(Define::getValue("QL_EXTGRA"), 1);
    // Asking again for a define that is already there is no error and sends no message.
    EXPECT_TRUE(lineSink->toolLines.empty());
}

TEST_F(ElemFieldRecordTest, AFieldOfTheWindowsFontDefinitionTakesItsKindFromItsOwnName) {
    FakeDefinition winFonts("VNTextWinFonts", 0);
    VisElem& shown = field(speed, "Speed");
    shown.setDefinition(&winFonts);
    // The kind code has to come from this name, not from the name of the definition attached
    // above.
    shown.setDefinitionName("VNSlider01");
    auto writer = writerIn(pump, visobjtest::shortLittle);
    shown.emitC(writer.get());
    const std::string& target = writer->ctrBinData().bytes();
    // The record begins after 10 bytes, and the two coordinates take 4 more. 68 00 is 104 with the
    // low byte first, the code of VNSlider01.
    EXPECT_EQ(hex(target.substr(10 + 4, 2)), "68 00");
}

TEST_F(ElemFieldRecordTest, PoolTypesFollowTheValuesCType) {
    struct Case {
        int16_t byteSize;
        int16_t isSigned;
        int16_t type;
    };
    // Signed values of 4, 2 and 1 bytes give 1, 2 and 3, and the unsigned ones 3 more. A size of 8
    // falls back to 1.
    const Case cases[] = {{1, 1, 3}, {2, 1, 2}, {4, 1, 1}, {1, 0, 6}, {2, 0, 5}, {4, 0, 4}, {8, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.byteSize) + (c.isSigned ? " signed" : " unsigned"));
        NumShape shape;
        shape.byteSize = c.byteSize;
        shape.isSigned = c.isSigned;
        EXPECT_EQ(varPoolTypeOf(&makeNum(shape)), c.type);
    }
    // An element that is not a number gets the fallback too.
    EXPECT_EQ(varPoolTypeOf(speed), 1);
}

TEST_F(ElemFieldRecordTest, RecordsHoldPositionKindOptionsAndColours) {
    struct Case {
        visobjtest::Layout layout;
        // In the first layout: 10 and -20, kind 104, text 1, block 4, then the two colours as
        // single bytes, 12 bytes in all. With long links the text and block numbers take 4 bytes
        // each, with two zero bytes before them and two at the end, which makes 20.
        std::string ctr;
        // Differs from the target only in the text number, which stands low byte first here: 01 00
        // beside 00 01.
        std::string doc;
    };
    // Blocks 0 and 2 stand before; the definition's block is 4, the field's record 5. The option
    // string is text 1 in both tables; the documentation copy keeps it in the PC's order.
    const Case cases[] = {
        {visobjtest::shortLittle, "0a 00 ec ff 68 00 01 00 04 00 05 07", "0a 00 ec ff 68 00 01 00 04 00 05 07"},
        {visobjtest::shortBig, "00 0a ff ec 00 68 00 01 00 04 05 07", "00 0a ff ec 00 68 01 00 00 04 05 07"},
        {visobjtest::longBig, "00 0a ff ec 00 68 00 00 00 00 00 01 00 00 00 04 05 07 00 00",
         "00 0a ff ec 00 68 00 00 01 00 00 00 00 00 00 04 05 07 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        VisElem& shown = field(speed, "Speed");
        shown.posX = 10;
        shown.posY = -20;
        shown.textColor = "5";
        shown.bkColor = "7";
        auto writer = writerIn(pump, c.layout);
        shown.emitC(writer.get());
        const std::size_t size = c.layout.longLinks ? 20 : 12;
        const std::string& target = writer->ctrBinData().bytes();
        const std::string& documentation = writer->docBinData()->bytes();
        // The two starting blocks take 8 bytes and the fake definition's block 2, so the record
        // begins at 10.
        ASSERT_EQ(target.size(), 10 + size);
        EXPECT_EQ(hex(target.substr(10)), c.ctr);
        // Taken from the end, so the check does not depend on what stands before the record in
        // this copy.
        EXPECT_EQ(hex(documentation.substr(documentation.size() - size)), c.doc);
        EXPECT_EQ(shown.getBinDataOffset(), 5);
        // Ends the reference to this case's field; the next layout makes a new one that has not
        // been written yet.
        fields.clear();
    }
}

TEST_F(ElemFieldRecordTest, TheCLineNamesRecordValueCaseAndPoolSlots) {
    VisElem& first = field(speed, "Speed", "MD=7 PL=3");
    first.setSelector(VisElem::setup);
    VisElem& second = field(speed, "Speed");
    auto writer = writerIn(pump, visobjtest::shortLittle);
    // The order matters: each field links back to the one written before it. The first has NULL
    // there, and the second points to &Pump_0.
    first.emitC(writer.get());
    second.emitC(writer.get());
    EXPECT_EQ(writer->visCode(), "QL_CONST CVisElem QL_MROM Pump_0 = {{VTYPE_ENUM, (CVisObj QL_MROM*)NULL},"
                                 "KSML_BIN_DATA(DVisElem, 5), 4096 , 0\r\n"
                                 "#ifdef QL_PROPFONT\r\n\t\t\t\t\t\t, 0\r\n"
                                 "#endif // QL_PROPFONT\r\n\t\t\t\t};\r\n"
                                 "QL_CONST CVisElem QL_MROM Pump_1 = {{VTYPE_ENUM, (CVisObj QL_MROM*)&Pump_0},"
                                 "KSML_BIN_DATA(DVisElem, 12), 0 , 4\r\n"
                                 "#ifdef QL_PROPFONT\r\n\t\t\t\t\t\t, 4\r\n"
                                 "#endif // QL_PROPFONT\r\n\t\t\t\t};\r\n");
    // Kept for the next object, which would link to this one.
    EXPECT_EQ(writer->lastVisObjName, "&Pump_1");
    // The value is reached through a case in the module's code that returns the variable's
    // address, not through the C line itself.
    EXPECT_NE(pump->cText.find("case 0: return \t\t(long)&Pump_Speed;"), std::string::npos) << pump->cText;
    EXPECT_EQ(first.getTargetName(), "Speed");

    if (!haveGcc()) {
        // The text comparisons above have already run, so only the compile check is left out.
        GTEST_SKIP() << "gcc is not installed";
    }
    // The smallest declarations that make the lines valid C. QL_PROPFONT is defined so that the
    // part inside the #ifdef is compiled as well.
    const std::string prelude = "#include <stddef.h>\n#define QL_CONST const\n#define QL_MROM\n#define QL_PROPFONT\n"
                                "#define VTYPE_ENUM 11\n#define KSML_BIN_DATA(type, index) index\n"
                                "typedef struct CVisObj { int kind; const struct CVisObj *next; } CVisObj;\n"
                                "typedef struct CVisElem { CVisObj base; int data; long value; unsigned short slot; "
                                "unsigned short font; } CVisElem;\n";
    EXPECT_TRUE(compilesAsC(dir, prelude + writer->visCode())) << writer->visCode();
}

TEST_F(ElemFieldRecordTest, TheElementsOwnAccessLevelReachesTheTarget) {
    Element* guarded = add(*pump, "Guarded");
    // The element says level 4 and the field's option text says 3. The element's level has to win,
    // as the expected text PL=4 shows.
    guarded->parseFormatString(u"PL=4", "test");
    VisElem& shown = field(guarded, "Guarded", "MD=7 PL=3");
    auto writer = writerIn(pump, visobjtest::shortLittle);
    shown.emitC(writer.get());
    const std::string expected = encodeOptionBytes("MD=7 PL=4 JH=76");
    const std::string texts = writer->ctrTexts()->getTexts();
    // Looked for without its closing zero.
    EXPECT_NE(texts.find(expected.substr(0, expected.size() - 1)), std::string::npos) << hex(texts);
}

TEST_F(ElemFieldRecordTest, AnUtf8TableTakesTheOptionBytesAsTheyStand) {
    systemSettings().unicode = 2;
    // SV=-2 encodes to the bytes 254 and 255, which never occur in UTF-8, so any conversion on the
    // way into the table would change them.
    VisElem& shown = field(speed, "Speed", "SV=-2");
    auto writer = writerIn(pump, visobjtest::shortLittle);
    ASSERT_EQ(writer->textEncoding(), 2);
    shown.emitC(writer.get());
    const std::string expected = encodeOptionBytes(rewriteFieldOptions("SV=-2", 0, 0, 0, -1));
    EXPECT_NE(writer->ctrTexts()->getTexts().find(expected.substr(0, expected.size() - 1)), std::string::npos);
    EXPECT_NE(writer->docTexts()->getTexts().find(expected.substr(0, expected.size() - 1)), std::string::npos);
    // Storing the raw bytes must leave the writer's encoding as it was for the texts that follow.
    EXPECT_EQ(writer->textEncoding(), 2);
}

TEST_F(ElemFieldRecordTest, FieldsWithoutElementDefinitionOrAccessWriteNothing) {
    VisElem& noElement = field(nullptr, "Speed");
    VisElem& noDefinition = field(speed, "Speed");
    noDefinition.setDefinition(nullptr);
    // Makes Pump an independent module, so its Speed cannot be reached from the root by
    // "Pump.Speed".
    pump->smType = 1;
    VisElem& foreign = field(speed, "Pump.Speed");
    auto writer = writerIn(&root, visobjtest::shortLittle);
    for (VisElem* f : {&noElement, &noDefinition, &foreign}) {
        f->emitC(writer.get());
    }
    // The table entry needs no definition.
    noElement.emitCTable(writer.get());
    foreign.emitCTable(writer.get());
    // Just the two starting blocks: a skipped field must not leave its definition's block behind
    // either.
    EXPECT_EQ(writer->ctrBinData().bytes().size(), 8u);
    EXPECT_EQ(writer->visCode(), "");
    EXPECT_EQ(root.cText, "");
    EXPECT_TRUE(root.isElemAccessible("Level"));
    EXPECT_FALSE(root.isElemAccessible("Pump.Speed"));
    // Unused, Speed has no place in the independent pump's data, not even for the pump itself;
    // copied flat, it has.
    EXPECT_FALSE(pump->isElemAccessible("Speed"));
    systemSettings().ukeOption = 1;
    EXPECT_TRUE(pump->isElemAccessible("Speed"));
    // The prefix leads from Valve to the module around it, where Speed is declared.
    EXPECT_TRUE(valve->isElemAccessible("_\\Speed"));
}

TEST_F(ElemFieldRecordTest, TildeReferencesSearchBelowThenOutwardThenFromTheRoot) {
    struct Case {
        std::string name;
        // When nothing is found the name is still changed: the leading signs are gone and "Gone"
        // is left.
        bool found;
        std::string expanded;
    };
    const Case cases[] = {
        {"$~Open", true, "&Pump_Valve_Open"}, // below the current module
        {"$~Mode", true, "&Pump_Valve_Mode"}, // below wins over the root's own
        {"$~Level", true, "&Level"},          // outward
        {"~Temp", true, "&Tank_Temp"},        // below the root
        {"$~Gone", false, "Gone"},
    };
    auto writer = writerIn(pump, visobjtest::shortLittle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the function replaces the reference in place.
        std::string name = c.name;
        EXPECT_EQ(expandDollarTildeReference(*writer, name), c.found);
        EXPECT_EQ(name, c.expanded);
        // The path has to be the same after the search as before it, found or not, or the next
        // name would be resolved from the wrong module.
        EXPECT_EQ(writer->getModulPath(), "Pump");
    }
}

TEST_F(ElemFieldRecordTest, TheTableEntryRegistersTheValueCaseAndKeepsAnIdentifier) {
    // The element handed over is Speed, but the reference leads to Open. The address in the value
    // case shows that the name decides.
    VisElem& shown = field(speed, "$~Open");
    shown.setNameText("Valve.Open");
    shown.setElementName("$~Open");
    auto writer = writerIn(pump, visobjtest::shortLittle);
    shown.emitCTable(writer.get());
    // The expected name goes through the same conversion as the field's, so the test does not
    // depend on how the address sign and separators are replaced.
    std::string ident = "&Pump_Valve_Open";
    dottedNameToIdent(ident);
    EXPECT_EQ(shown.getTargetName(), ident);
    EXPECT_NE(pump->cText.find("return \t\t(long)&Pump_Valve_Open;"), std::string::npos) << pump->cText;
    // The table entry only registers the value; the C line is left to emitC.
    EXPECT_EQ(writer->visCode(), "");
    EXPECT_EQ(writer->getModulPath(), "Pump");
}

TEST_F(ElemFieldRecordTest, AReferenceBehindAModulePointerRegistersItsPackedAddress) {
    ModulDef valveDef("Valve", u"");
    Modul target("Valve", u"", u"", nullptr, nullptr);
    // Gives the definition an instance, so the pointer module made from it below has something to
    // point to.
    valveDef.addInstance(&target);
    Modul* pointer = pump->appendChild(std::make_unique<Modul>("Ptr", u"", u"", pump, &valveDef));
    // Has to be set before the tree is marked, so that the marking finds a module pointer here.
    pointer->smType = 3;
    pointer->accessNumber = 2;
    root.markUnderModulPointer(0);
    Element* flow = add(*pointer, "Flow");
    flow->setPointerTableNumber(7);
    VisElem& shown = field(flow, "Ptr.Flow");
    auto writer = writerIn(pump, visobjtest::shortLittle);
    shown.emitC(writer.get());
    // The case returns a packed number where an ordinary element would give the address of its C
    // variable.
    EXPECT_NE(pump->cText.find("return \t\t(long)0xf2010007;"), std::string::npos) << pump->cText;
    // The code holds for one reference only and is back at -1 when the field is done, so the next
    // field does not take it over.
    EXPECT_EQ(writer->elemReferenceCode, -1);
}

TEST_F(ElemFieldRecordTest, AReferenceToAMissingModuleIsReported) {
    VisElem& shown = field(speed, "Nowhere.Speed");
    auto writer = writerIn(pump, visobjtest::shortLittle);
    shown.emitC(writer.get());
    // The message names the module that was not found, not the whole reference.
    EXPECT_TRUE(reported(errHandler().formatMessage(0, "Nowhere")));
    // A failed reference resets the code just as a successful one does.
    EXPECT_EQ(writer->elemReferenceCode, -1);
}

TEST_F(ElemFieldRecordTest, JavaNumbersCountFromOneAndTheOriginIsRestored) {
    std::vector<int16_t> declared;
    Element* e = pump->appendElement(std::make_unique<JavaElement>("E", declared));
    Element* f = pump->appendElement(std::make_unique<JavaElement>("F", declared));
    VisElem& a = field(e, "E");
    VisElem& b = field(e, "E");
    VisElem& c = field(f, "F");
    a.posX = 10;
    a.posY = -4;
    visobjtest::RecordingJava java;
    // Not zero, so an origin that was merely cleared instead of restored would fail.
    java.offsetX = 100;
    java.offsetY = 50;
    for (VisElem* shown : {&a, &b, &c}) {
        shown->emitJava(&java);
        EXPECT_EQ(java.offsetX, 100);
        EXPECT_EQ(java.offsetY, 50);
    }
    // Three fields but two declarations: a and b share E, which keeps its number 1 the second
    // time, and F gets the next one.
    EXPECT_EQ(declared, (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(e->getVisNumber(), 1);
    EXPECT_EQ(f->getVisNumber(), 2);
    ASSERT_EQ(slider.javaOffsets.size(), 3u);
    // The position is subtracted from the origin: 100 - 10 = 90 and 50 - (-4) = 54. The second
    // field lies at 0, 0 and sees the origin unchanged.
    EXPECT_EQ(slider.javaOffsets[0], (std::pair<int32_t, int32_t>{90, 54}));
    EXPECT_EQ(slider.javaOffsets[1], (std::pair<int32_t, int32_t>{100, 50}));
}

} // namespace
