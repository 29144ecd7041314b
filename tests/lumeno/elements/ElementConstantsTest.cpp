// The C constants of the numeric, string, time and date elements: their CONST_ defines, their
// records linked to the module's previous record, their binary descriptions, their initial values
// and their members.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/OptionHeader.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/run/SystemSettings.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class ElementConstants : public NumericElementTest {
protected:
    ElementConstants() {
        writer.setCurrentModul(&root, false);
        systemSettings().ceOption = 1;
    }

    ENum& parameter(const std::string& name, NumShape shape = {}) {
        shape.name = name;
        ENum& num = makeNum(shape);
        num.setAssign(std::make_unique<APar>("", nullptr));
        return num;
    }
    // The 16-bit value at `offset` of the block `index` of the target's binary data.
    uint16_t blockShort(int32_t index, int offset) const {
        const std::string& bytes = writer.ctrBinData().bytes();
        const std::size_t at = static_cast<std::size_t>(index * writer.ctrBinData().alignment() + offset);
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    }
    const std::string& eldef() const { return writer.sections().eldef; }

    enum class Kind { string, time, date };
    // A string, time or date element with the standard text `text` (MaxChar 10 for a string, type
    // `mode` for a time or date) and an assign of `type` (1 a parameter, 25 a constant).
    Element& makeText(Kind kind, const std::u16string& text, int16_t type = 1, int32_t maxChar = 10, int16_t mode = 0,
                      const std::string& name = {}) {
        const std::string id = "K" + nextNumber();
        ElementDef& def = newDefinition(name.empty() ? "Text" + id : name, id);
        def.setOwnerDefName("Motor");
        std::unique_ptr<Assign> assign;
        if (type == 25) {
            assign = std::make_unique<AConst>("", "", nullptr);
        } else if (type == 1) {
            assign = std::make_unique<APar>("", nullptr);
        } else {
            assign = std::make_unique<Assign>(type);
        }
        if (kind == Kind::string) {
            DStr* device = newDStr();
            device->setAttr("ID", platform::windows1252ToUtf16(id));
            device->maxChar = maxChar;
            device->defaultText = text;
            EStr& element = keep(std::make_unique<EStr>(device, &def, std::move(assign)));
            element.setStdVal();
            return element;
        }
        if (kind == Kind::time) {
            DTim* device = newDTim();
            device->setAttr("ID", id);
            device->type = mode;
            device->defaultText = platform::utf16ToWindows1252(text);
            return keep(std::make_unique<ETim>(device, &def, std::move(assign)));
        }
        DDat* device = newDDat();
        device->setAttr("ID", id);
        device->type = mode;
        device->defaultText = platform::utf16ToWindows1252(text);
        return keep(std::make_unique<EDat>(device, &def, std::move(assign)));
    }
    std::string write(Element& element) {
        std::string buffer = "stale";
        element.writeCConst(&writer, buffer, 0, 0);
        return buffer;
    }
    // The `size` bytes of block `index` of the target's (or the documentation's) binary data.
    std::string block(int32_t index, std::size_t size, bool documentation = false) const {
        const BinDataFile& file = documentation ? *writer.docBinData() : writer.ctrBinData();
        return file.bytes().substr(static_cast<std::size_t>(index * file.alignment()), size);
    }

    Modul root{"Root", nullptr};
    CodeWriter writer;
};

// A parameter's record names the previous record of the module: NULL for the first, then the
// address of the one before; the value part points into the parameter image.
TEST_F(ElementConstants, RecordsLinkToThePreviousRecord) {
    // Block 0 holds something else in an export; it is never shared.
    writer.writeCtrBinData(std::string(2, '\0'));
    ENum& first = parameter("P1");
    ENum& second = parameter("P2");
    EXPECT_EQ(write(first), "P1");
    EXPECT_EQ(write(second), "P2");
    const int32_t block = first.getAssign()->getBinDataIndex();
    EXPECT_NE(eldef().find("QL_CONST CENum QL_MROM P1 = {{ETYPE_NUM,KSML_BIN_DATA(void, " + std::to_string(block) +
                           "), (CElement QL_MROM *)NULL}, (short QL_MRAM *)&((PAR).P1), 2};\r\n"),
              std::string::npos)
        << eldef();
    EXPECT_NE(eldef().find("(CElement QL_MROM *)&P1}, (short QL_MRAM *)&((PAR).P2), 2};\r\n"), std::string::npos)
        << eldef();
    EXPECT_EQ(writer.lastElementRecord, "&P2");
    EXPECT_EQ(first.getCAccessText(), "(*PARORG).P1");
    EXPECT_EQ(first.getCVariable(), "(*PARORG).P1");
    // Identical descriptions share one block.
    EXPECT_EQ(second.getAssign()->getBinDataIndex(), block);
}

// The format word carries the digits, the decimals and the sign of Low; the step is scaled.
TEST_F(ElementConstants, FormatWordAndScaledValues) {
    NumShape shape;
    shape.digits = 5;
    shape.dez = 1;
    shape.low = -0.5;
    shape.high = 20.0;
    shape.step = 0.5;
    shape.defaultValue = 2.5;
    ENum& signedOne = parameter("Temp", shape);
    write(signedOne);
    const int32_t block = signedOne.getAssign()->getBinDataIndex();
    EXPECT_EQ(blockShort(block, 2), 1);
    EXPECT_EQ(blockShort(block, 12), 25);
    EXPECT_EQ(blockShort(block, 16), static_cast<uint16_t>(-5));
    EXPECT_EQ(blockShort(block, 20), 200);
    EXPECT_EQ(blockShort(block, 24), 0x1051);
    EXPECT_EQ(blockShort(block, 26), 0xFFFF);
    EXPECT_EQ(blockShort(block, 32), 5);
    EXPECT_NE(writer.sections().paramInit.find("(short)25"), std::string::npos);
    shape.low = 0.0;
    ENum& unsignedLow = parameter("Level", shape);
    write(unsignedLow);
    EXPECT_EQ(blockShort(unsignedLow.getAssign()->getBinDataIndex(), 24), 0x0051);
}

// A constant adds its define once and writes nothing else; local and event elements write
// nothing and leave the name empty.
TEST_F(ElementConstants, ConstantsAndSilentKinds) {
    NumShape shape;
    shape.dez = 1;
    shape.defaultValue = 1.5;
    shape.name = "Limit";
    ENum& constant = makeNum(shape);
    constant.setAssign(std::make_unique<AConst>("", "", nullptr));
    constant.getDefinition()->setOwnerDefName("Motor");
    EXPECT_EQ(write(constant), "");
    EXPECT_EQ(Define::find("CONST_Motor_Limit")->data, "15");
    EXPECT_EQ(constant.getCAccessText(), "CONST_Motor_Limit");
    shape.defaultValue = 9.0;
    ENum& again = makeNum(shape);
    again.setAssign(std::make_unique<AConst>("", "", nullptr));
    again.getDefinition()->setOwnerDefName("Motor");
    write(again);
    EXPECT_EQ(Define::find("CONST_Motor_Limit")->data, "15");
    for (const int16_t type : {0, 2, 3}) {
        ENum& silent = parameter("Silent" + std::to_string(type));
        silent.setAssign(std::make_unique<Assign>(type));
        EXPECT_EQ(write(silent), "") << type;
    }
    EXPECT_TRUE(eldef().empty());
}

// Without the embedded display and without CEA the value address reads NULL; cast and size stay.
TEST_F(ElementConstants, NoAddressWithoutEmbeddedDisplay) {
    systemSettings().embHmiRequired = 0;
    systemSettings().ceAccess = 0;
    ENum& p = parameter("P1");
    write(p);
    EXPECT_NE(eldef().find("(CElement QL_MROM *)NULL}, (short QL_MRAM *)NULL, 2};\r\n"), std::string::npos) << eldef();
}

// An analog input's record is named with a leading "_" and points at the IO table's value; its
// table row is written with the record's address.
TEST_F(ElementConstants, AnalogInputRecordAndRow) {
    NumShape shape;
    shape.name = "Temp";
    shape.dez = 1;
    shape.defaultValue = 20.0;
    ENum& temp = makeNum(shape);
    temp.setAssign(std::make_unique<AAin>("CTR3,0,1,2,10.5,20", "", nullptr));
    write(temp);
    EXPECT_NE(eldef().find("QL_CONST CENum QL_MROM _Root_Temp = {{ETYPE_NUM"), std::string::npos) << eldef();
    EXPECT_NE(eldef().find("(short QL_MRAM *)&(Root_Temp->act), 2};"), std::string::npos) << eldef();
    EXPECT_EQ(writer.ioTables()[IoTables::ai].rows,
              "\t{3, MEM_IO + 0, 1, 2, 105, 200, &_Root_Temp, NULL, 0, 0, 0, 200,0,0,0x7f},// Element Root_Temp\r\n");
    EXPECT_EQ(writer.lastElementRecord, "&_Root_Temp");
}

// Each kind's constant define, initial value and record: a time is packed hours << 24 | minutes <<
// 16, a date year << 16 | (month - 1) << 8 | (day - 1); a text no parser reads leaves its no-value.
TEST_F(ElementConstants, TextKindsDefineInitialValueAndRecord) {
    struct Case {
        Kind kind;
        std::u16string text;
        std::string constValue;
        std::string init;
        std::string record;
    };
    const Case cases[] = {
        {Kind::time, u"12:30", "203292672", "(long)203292672", "CETim QL_MROM T = {{ETYPE_TIM"},
        {Kind::time, u"NOVALUE", "-1", "(long)-1", "CETim QL_MROM T = {{ETYPE_TIM"},
        {Kind::date, u"31.12.10", "131730206", "(long)131730206", "CEDat QL_MROM T = {{ETYPE_DAT"},
        {Kind::date, u"NOVALUE", "0", "(long)0", "CEDat QL_MROM T = {{ETYPE_DAT"},
        {Kind::string, u"\"Ab\"", "\"Ab\"", "{(QL_char)'A', (QL_char)'b', ", "CEStr QL_MROM _T = {{ETYPE_STR"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16ToUtf8(c.text));
        CodeWriter fresh;
        fresh.setCurrentModul(&root, false);
        const std::string constName = "C" + std::to_string(++number);
        Element& constant = makeText(c.kind, c.text, 25, 10, 0, constName);
        std::string buffer = "stale";
        constant.writeCConst(&fresh, buffer, 0, 0);
        EXPECT_EQ(buffer, "");
        ASSERT_NE(Define::find("CONST_Motor_" + constName), nullptr);
        EXPECT_EQ(Define::find("CONST_Motor_" + constName)->data, c.constValue);
        Element& parameter = makeText(c.kind, c.text, 1, 10, 0, "T");
        parameter.writeCConst(&fresh, buffer, 0, 0);
        EXPECT_EQ(buffer, "T");
        EXPECT_NE(fresh.sections().paramInit.find(c.init), std::string::npos) << fresh.sections().paramInit;
        const std::string& records = fresh.sections().eldef;
        EXPECT_NE(records.find("QL_CONST " + c.record), std::string::npos) << records;
        EXPECT_NE(records.find("(CElement QL_MROM *)NULL}, "), std::string::npos) << records;
        // A string's C name at the root starts with "_".
        const std::string cName = c.kind == Kind::string ? "_T" : "T";
        EXPECT_NE(records.find("((PAR)." + cName + ")};\r\n"), std::string::npos) << records;
        EXPECT_EQ(fresh.lastElementRecord, "&" + cName);
    }
}

// A string constant's define is a C string literal whatever its text holds.
TEST_F(ElementConstants, StringConstantIsAnEscapedLiteral) {
    Element& constant = makeText(Kind::string,
                                 u"\"a\"b\\c\td?"
                                 u"?=e1\"",
                                 25, 20, 0, "Quote");
    write(constant);
    ASSERT_NE(Define::find("CONST_Motor_Quote"), nullptr);
    EXPECT_EQ(Define::find("CONST_Motor_Quote")->data, "\"a\\\"b\\\\c\\011d?\\?=e1\"");
}

// The descriptions are 12 bytes (24 with 32-bit text indices), in the target's byte order, and
// the documentation's copy in the host's; the kind field holds MaxChar's low byte, the time's
// 16-bit mode or the date's mode byte.
TEST_F(ElementConstants, TextKindBlocks) {
    struct Case {
        Kind kind;
        bool longForm;
        bool bigEndian;
        // Type, then the kind field as the block holds it.
        std::string head;
        std::string kindField;
    };
    using namespace std::string_literals;
    // The controller's texts in two languages, so that the standard texts get entries.
    languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\n}", "M", "");
    languageSettings()->setVisLanguages("GR+UK");
    languageSettings()->setCtrLanguages("GR+UK");
    const Case cases[] = {
        {Kind::string, false, false, "\x01\x00"s, "\x0A\x00"s},
        {Kind::string, false, true, "\x00\x01"s, "\x0A\x00"s},
        {Kind::time, false, false, "\x01\x00"s, "\x02\x00"s},
        {Kind::time, false, true, "\x00\x01"s, "\x00\x02"s},
        {Kind::date, false, true, "\x00\x01"s, "\x02\x00"s},
        {Kind::string, true, true, "\x00\x01"s, "\x0A\x00\x00\x00"s},
        {Kind::time, true, true, "\x00\x01"s, "\x00\x02\x00\x00"s},
        {Kind::date, true, false, "\x01\x00"s, "\x02\x00\x00\x00"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind) * 4 + c.longForm * 2 + c.bigEndian);
        systemSettings().ulong4Offsets = c.longForm ? 1 : 0;
        CodeWriter::Format format;
        format.bigEndian = c.bigEndian;
        CodeWriter fresh(format);
        fresh.setCurrentModul(&root, false);
        fresh.writeCtrBinData(std::string(2, '\0'));
        fresh.writeDocBinData(std::string(2, '\0'));
        Element& element = makeText(c.kind,
                                    c.kind == Kind::string ? u"\"x\""
                                    : c.kind == Kind::time ? u"01:00"
                                                           : u"02.01.10",
                                    1, 10, 2);
        std::string buffer;
        element.writeCConst(&fresh, buffer, 0, 0);
        const int32_t index = element.getAssign()->getBinDataIndex();
        ASSERT_GT(index, 0);
        const std::size_t size = c.longForm ? 24 : 12;
        const std::string bytes =
            fresh.ctrBinData().bytes().substr(static_cast<std::size_t>(index * fresh.ctrBinData().alignment()));
        ASSERT_EQ(bytes.size(), size);
        EXPECT_EQ(bytes.substr(0, 2), c.head);
        EXPECT_EQ(bytes.substr(c.longForm ? 16 : 8, c.kindField.size()), c.kindField);
        // The standard text has an entry of its own.
        const std::size_t stdAt = c.longForm ? 20 : 10;
        EXPECT_NE(bytes.substr(stdAt), std::string(size - stdAt, '\0'));
        const std::string doc =
            fresh.docBinData()->bytes().substr(static_cast<std::size_t>(index * fresh.docBinData()->alignment()));
        ASSERT_EQ(doc.size(), size);
        EXPECT_EQ(doc.substr(0, 2), "\x01\x00"s);
    }
}

// Identical descriptions share one block; the block at index 0 is never taken for one.
TEST_F(ElementConstants, TextKindBlocksAreShared) {
    writer.writeCtrBinData(std::string(2, '\0'));
    Element& first = makeText(Kind::time, u"08:00", 1);
    Element& second = makeText(Kind::time, u"08:00", 1);
    Element& other = makeText(Kind::time, u"08:00", 1, 10, 1);
    write(first);
    write(second);
    write(other);
    EXPECT_GT(first.getAssign()->getBinDataIndex(), 0);
    EXPECT_EQ(second.getAssign()->getBinDataIndex(), first.getAssign()->getBinDataIndex());
    EXPECT_NE(other.getAssign()->getBinDataIndex(), first.getAssign()->getBinDataIndex());
}

// The string member's bytes: MaxChar and the terminator in whole words, doubled for 16-bit
// characters.
TEST_F(ElementConstants, StringMemberLength) {
    const struct {
        int32_t maxChar;
        int32_t bytes;
        int32_t wideBytes;
    } cases[] = {{1, 2, 4}, {2, 4, 8}, {9, 10, 20}, {10, 12, 24}};
    for (const auto& c : cases) {
        for (const int16_t uc : {int16_t{0}, int16_t{1}}) {
            systemSettings().unicode = uc;
            write(makeText(Kind::string, u"", 1, c.maxChar));
            EXPECT_EQ(writer.getStringLength(), uc == 1 ? c.wideBytes : c.bytes) << c.maxChar << " UC " << uc;
        }
    }
}

// An array's start values go into the initial values as C: a value in display units ("\u00a7"
// first) is scaled as the controller holds it, a list without one stands as written.
TEST_F(ElementConstants, ArrayStartValuesAreWrittenAsC) {
    NumShape shape;
    shape.dez = 1;
    shape.high = 1000.0;
    shape.arraySize = 4;
    shape.format = u"SV={10, 20, \u00a73.5, 0x40}";
    write(parameter("Curve", shape));
    shape.format = u"SV={1, 2, 3, 4}";
    write(parameter("Plain", shape));
    const std::string& init = writer.sections().paramInit;
    const std::size_t curve = init.find("//Curve\r\n");
    ASSERT_NE(curve, std::string::npos) << init;
    const std::string line = init.substr(init.rfind('\n', curve) + 1, curve - init.rfind('\n', curve) - 1);
    EXPECT_EQ(line.find('\xa7'), std::string::npos) << line;
    EXPECT_NE(line.find("(short)35"), std::string::npos) << line;
    EXPECT_NE(init.find("\t{1, 2, 3, 4},//Plain\r\n"), std::string::npos) << init;
}

// Long names, links and initial values are written whole.
TEST_F(ElementConstants, LongTextsAreNotCut) {
    const std::string longName(160, 'N');
    Element& first = makeText(Kind::time, u"12:00", 1, 10, 0, longName);
    Element& second = makeText(Kind::date, u"01.01.10", 1);
    write(first);
    EXPECT_EQ(writer.lastElementRecord, "&" + longName);
    write(second);
    EXPECT_NE(eldef().find("(CElement QL_MROM *)&" + longName + "}, "), std::string::npos) << eldef();
    Element& text = makeText(Kind::string, std::u16string(1100, u'x'), 1, 1200);
    write(text);
    const std::string init = platform::utf16ToWindows1252(text.getSvText());
    EXPECT_GT(init.size(), 2000u);
    EXPECT_NE(writer.sections().paramInit.find(init), std::string::npos);
}

// Without the embedded display and without CEA the value address reads NULL under its cast.
TEST_F(ElementConstants, TextKindsWithoutAddress) {
    systemSettings().embHmiRequired = 0;
    systemSettings().ceAccess = 0;
    write(makeText(Kind::time, u"12:00", 1, 10, 0, "Tm"));
    EXPECT_NE(eldef().find("(CElement QL_MROM *)NULL}, (IMG_long QL_MRAM *)NULL};\r\n"), std::string::npos) << eldef();
}

// The real-time clock's time starts from its standard value; a string of that type has none.
TEST_F(ElementConstants, ClockTypeInitialValues) {
    Element& clock = makeText(Kind::time, u"06:00", 31, 10, 0, "Clock");
    write(clock);
    EXPECT_NE(writer.sections().flagInit.find("Clock"), std::string::npos) << writer.sections().flagInit;
    Element& text = makeText(Kind::string, u"\"z\"", 31, 10, 0, "ClockText");
    write(text);
    EXPECT_EQ(writer.sections().flagInit.find("ClockText"), std::string::npos);
}

// In an independent module a numeric element's data lie in the module's global structure: without
// UKE its record and initialiser point there; with UKE an element in use (one the module's own
// definition exchanges) gets a second record, member and initialiser named with "_", and an unused
// one nothing more.
TEST_F(ElementConstants, IndependentModulePaths) {
    struct Case {
        int16_t uke;
        bool used;
        std::vector<std::string> eldef;
        std::vector<std::string> members;
        std::vector<std::string> initialisers;
        std::string variable;
    };
    const Case cases[] = {
        {0,
         true,
         {"QL_CONST CENum QL_MROM Indy_P = {{", "(short QL_MRAM *)&(Indy__Global[0].P), 2};\r\n"},
         {"\t\tshort QL_MRAM *P;\r\n"},
         {"\t\t&Indy__Global[0].P,\r\n", "\t\t&Indy_P,\r\n"},
         "Indy__Global[0].P"},
        {1,
         true,
         {"(short QL_MRAM *)&((PAR).Indy_P), 2};\r\n", "QL_CONST CENum QL_MROM Indy_P_ = {{",
          "(short QL_MRAM *)&(Indy__Global[0].P), 2};\r\n"},
         {"\t\tshort QL_MRAM *P;\r\n", "\t\tshort QL_MRAM *P_;\r\n", "\t\tQL_CONST CENum QL_MROM *pP_;\r\n"},
         {"\t\t&Indy__Global[0].P,\r\n", "\t\t&Indy_P,\r\n\t\t&Indy_P_,\r\n"},
         "(*PARORG).Indy_P"},
        {1,
         false,
         {"(short QL_MRAM *)&((PAR).Indy_P), 2};\r\n"},
         {"\t\tshort QL_MRAM *P;\r\n"},
         {"\t\t&Indy_P,\r\n"},
         "(*PARORG).Indy_P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.uke) + (c.used ? " used" : " unused"));
        systemSettings().ukeOption = c.uke;
        Modul indy{"Indy", nullptr};
        indy.smType = 1;
        CodeWriter fresh;
        fresh.setCurrentModul(&indy, false, true);
        fresh.setModulPath("Indy");
        // In use means what the controller exchanges: a communication mask of the definition.
        NumShape shape;
        shape.name = "P";
        std::unique_ptr<ENum> owned = buildNum(shape);
        owned->setAssign(std::make_unique<APar>("", nullptr));
        if (c.used) {
            owned->getDefinition()->comTypeB = 1;
            owned->takeComTypeFrom(*owned->getDefinition());
        }
        ENum& p = static_cast<ENum&>(*indy.appendElement(std::move(owned)));
        std::string buffer;
        p.writeCConst(&fresh, buffer, 0, 0);
        EXPECT_EQ(p.getGlobalPathText(), "Indy__Global[0].P");
        EXPECT_EQ(p.getCVariable(), c.variable);
        for (const std::string& text : c.eldef) {
            EXPECT_NE(fresh.sections().eldef.find(text), std::string::npos) << text << fresh.sections().eldef;
        }
        EXPECT_EQ(fresh.sections().eldef.find("Indy_P_") != std::string::npos, c.uke == 1 && c.used);
        const std::string members = fresh.sections().pendingModulDefinitions;
        for (const std::string& text : c.members) {
            EXPECT_NE(members.find(text), std::string::npos) << text << members;
        }
        const std::string initialisers = fresh.sections().pendingElementDefs;
        for (const std::string& text : c.initialisers) {
            EXPECT_NE(initialisers.find(text), std::string::npos) << text << initialisers;
        }
    }
}

// The records of all five kinds, chained as a module writes them, compile against the
// controller's record types.
TEST_F(ElementConstants, RecordsCompileWithTheRunTimeTypes) {
    systemSettings().elementIndexMode = 0;
    write(parameter("P"));
    write(makeText(Kind::string, u"\"s\"", 1, 10, 0, "S"));
    write(makeText(Kind::time, u"12:00", 1, 10, 0, "T"));
    write(makeText(Kind::date, u"01.01.10", 1, 10, 0, "D"));
    DBin* type = newDBin();
    type->setAttr("ID", "RecordsBin");
    type->setAttr("NumSel", "2");
    type->setEntryAttr("SelTxt", u"Off", 0);
    type->setEntryAttr("SelTxt", u"On", 1);
    ElementDef& def = newDefinition("B", "RecordsBin");
    def.byteSize = 1;
    def.isSignedValue = 0;
    write(keep(std::make_unique<EBin>(type, &def, std::make_unique<APar>("", nullptr))));
    // The option header gives the images' types, as it does for the generated sources.
    dir.write("qlnum.h", optionHeaderText(OptionHeaderInputs{}));
    dir.write("records.c", "#include \"stdafx.h\"\n#include \"include_all.h\"\n"
                           "struct { short P; QL_char _S[12]; IMG_long T; IMG_long D; unsigned char B; } PAR;\n" +
                               eldef());
    const std::string standIns = std::string(FIXTURES_DIR) + "/target-runtime";
    const std::string command = "gcc -c -std=c99 -Wall -Werror -I '" + dir.path().string() + "' -I '" + standIns +
                                "' '" + (dir / "records.c").string() + "' -o '" + (dir / "records.o").string() +
                                "' > '" + (dir / "gcc.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << eldef() << dir.read("gcc.txt");
    EXPECT_NE(eldef().find("(CElement QL_MROM *)&D, "), std::string::npos) << eldef();
}

// A date element closes its initialisers with the separator of the module's element-init table
// once the table has begun; a time element does not.
TEST_F(ElementConstants, DateInitialisersEndInTheElementInitSeparator) {
    struct Case {
        Kind kind;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {Kind::date, "{\r\n\t", "{\r\n\t,\r\n\t"},
        {Kind::date, "", ""},
        {Kind::time, "{\r\n\t", "{\r\n\t"},
    };
    for (const Case& c : cases) {
        CodeWriter fresh;
        fresh.setCurrentModul(&root, false);
        fresh.addElInitTab(c.before);
        Element& element = makeText(c.kind, u"", 1);
        std::string buffer;
        element.writeCConst(&fresh, buffer, 0, 0);
        EXPECT_EQ(buffer, element.getDisplayName());
        EXPECT_EQ(fresh.elInitTab(), c.after) << (c.kind == Kind::date ? "date" : "time");
    }
}

} // namespace
