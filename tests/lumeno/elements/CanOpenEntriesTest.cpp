// The CANopen objects of elements: their texts, the controller's configuration line and the rows
// and PDO mappings they leave in the writer.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

class CanOpenEntries : public NumericElementTest {
protected:
    CanOpenEntries() { writer.setCurrentModul(&root, false); }

    // A numeric element with a parameter assign whose CANopen entry reads `canOpen` and `comType`.
    ENum& element(const std::string& name, const std::string& canOpen, const std::string& comType) {
        NumShape shape;
        shape.name = name;
        shape.byteSize = 2;
        ENum& num = makeNum(shape);
        auto assign = std::make_unique<APar>(comType, nullptr);
        auto entry = std::make_unique<CanOpenEntry>();
        entry->parseIndex(canOpen, "Ctx");
        entry->parseComType(comType, "Ctx");
        assign->setCanOpenEntry(std::move(entry));
        num.setAssign(std::move(assign));
        return num;
    }
    void writeRow(ENum& num) {
        writer.setCurElement(&num);
        num.getAssign()->writeTableRow(&writer, num.getDisplayName().c_str(), 0, 1);
    }
    void writeConfig(const std::string& text) { std::ofstream(dir.path() / "canopenconf.txt") << text; }

    Modul root{"Root", nullptr};
    CodeWriter writer;
};

TEST_F(CanOpenEntries, IndexTexts) {
    struct Case {
        const char* text;
        int result;
        uint16_t index;
        uint16_t subIndex;
        const char* attr;
    };
    const Case cases[] = {
        {"CANOPEN:0x2001,3,CO_READ_PERM", 1, 0x2001, 3, "CO_READ_PERM"},
        {"CANOPEN:0x2001,10", 1, 0x2001, 16, ""},
        {"CANOPEN:8193,10", 1, 8193, 10, ""},
        {"CANOPEN: 0X2100,,1,A,B,C", 1, 0x2100, 1, "A"},
        {"CANOPEN", 0, 0, 0, ""},
        {"PAR", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CanOpenEntry entry;
        EXPECT_EQ(entry.parseIndex(c.text, "Ctx"), c.result) << c.text;
        EXPECT_EQ(entry.index, c.index) << c.text;
        EXPECT_EQ(entry.subIndex, c.subIndex) << c.text;
        EXPECT_EQ(entry.attrText, c.attr) << c.text;
    }
    EXPECT_TRUE(holdsMessage(lineSink->toolLines, 12, "Assignstring"));
    CanOpenEntry five;
    five.parseIndex("CANOPEN:0x2000,1,RW,4th,5th", "Ctx");
    EXPECT_EQ(five.fourthText, "4th");
    EXPECT_EQ(five.fifthText, "5th");
}

TEST_F(CanOpenEntries, ComTypes) {
    struct Case {
        const char* text;
        int result;
        uint8_t isPdo;
        uint8_t direction;
        uint16_t pdoNumber;
        uint16_t position;
        const char* error;
    };
    const Case cases[] = {
        {"C2w.1", 1, 1, 2, 2, 1, ""},
        {"c3R.4", 1, 1, 1, 3, 4, ""},
        {"C0r.0", 0, 1, 1, 0, 0, "CANOPEN-Elem: PDO-Nummer muss > 0 sein"},
        {"C2x.1", 0, 1, 255, 2, 1, "CANOPEN-Elem: ComType ist nicht i.O. (C<I><D>.<Y>)"},
        {"V1", 1, 0, 255, 0, 0, ""},
        {"", 1, 0, 255, 0, 0, ""},
    };
    for (const Case& c : cases) {
        lineSink->toolLines.clear();
        CanOpenEntry entry;
        entry.attrText = "CO_READ_PERM ";
        EXPECT_EQ(entry.parseComType(c.text, "Ctx"), c.result) << c.text;
        EXPECT_EQ(entry.isPdo, c.isPdo) << c.text;
        EXPECT_EQ(entry.direction, c.direction) << c.text;
        EXPECT_EQ(entry.pdoNumber, c.pdoNumber) << c.text;
        EXPECT_EQ(entry.mapPosition, c.position) << c.text;
        if (*c.error) {
            EXPECT_TRUE(holdsMessage(lineSink->toolLines, ErrHandler::freeText, c.error)) << c.text;
        }
    }
    CanOpenEntry twice;
    twice.parseComType("C2w.1", "Ctx");
    twice.parseComType("C2w.1", "Ctx");
    EXPECT_EQ(twice.attrText, "|PDO_MAP");
}

TEST_F(CanOpenEntries, ConfigurationLines) {
    struct Case {
        const char* text;
        int32_t ctrId;
        CanOpenConfig config;
    };
    const std::string longLine = std::string(120, ' ') + "\n";
    const Case cases[] = {
        {"1,0x100,0x1A04,0x1604\n", 1, {0x100, 0x1A04, 0x1604}},
        {"1,0,0x1A00\n2;16;0X1A08\n", 2, {16, 0x1A08, 0x1600}},
        {"1,0x100\n", 2, {}},
        {"1;;7,  ,5,6\n", 1, {7, 0x1A00, 0x1600}},
        {"", 1, {}},
    };
    for (const Case& c : cases) {
        const CanOpenConfig config = readCanOpenConfig(c.text, c.ctrId);
        EXPECT_EQ(config.indexOffset, c.config.indexOffset) << c.text;
        EXPECT_EQ(config.transmitBase, c.config.transmitBase) << c.text;
        EXPECT_EQ(config.receiveBase, c.config.receiveBase) << c.text;
    }
    // A line of more than 99 characters counts as two.
    EXPECT_EQ(readCanOpenConfig(longLine + "1,7\n", 3).indexOffset, 7);
}

// The object row of an SDO parameter at Root, its SDO range row, and no configuration read for a
// controller id 0.
TEST_F(CanOpenEntries, SdoObjectRow) {
    ENum& speed = element("Speed", "CANOPEN:0x2001,3,CO_READ_PERM", "V1");
    writeRow(speed);
    const CanOpenTables& tables = writer.canOpen();
    ASSERT_EQ(tables.objects().size(), 1u);
    EXPECT_EQ(tables.objects()[0].row,
              "\t{ 0x2001, 3, CO_READ_PERM, INTEGER16, 2, (unsigned char  QL_MROM*)&( KSML_BIN_DATA(DENum, 0))->setup, "
              "(unsigned char QL_MRAM*)&(*PARORG).Speed, 0}, // Element Speed\r\n");
    EXPECT_EQ(tables.sdoCount, 1);
    EXPECT_NE(tables.sdoRanges.find("\r\n\t{ 0x2001, 3, CO_READ_PERM, INTEGER16, 2, 0, 0, 100, "), std::string::npos);
    EXPECT_TRUE(speed.isCanOpenSdoOnly());
    EXPECT_TRUE(speed.isInUse());
    EXPECT_FALSE(holdsMessage(lineSink->toolLines, ErrHandler::freeText, "no canopenconf.txt"));
}

// With a controller id the configuration moves the index and the PDO number; PDOs are sorted by
// number and share their mapping object.
TEST_F(CanOpenEntries, ConfiguredPdoObjects) {
    root.ctrId = "1";
    writeConfig("1,0x100,0x1A04,0x1604\r\n");
    const std::pair<const char*, const char*> objects[] = {
        {"A", "C3w.0"}, {"B", "C1w.0"}, {"C", "C2w.0"}, {"D", "C1w.1"}};
    for (const auto& object : objects) {
        writeRow(element(object.first, "CANOPEN:0x2000,1,CO_WRITE_PERM", object.second));
    }
    std::vector<uint16_t> numbers;
    for (const PDO_OBJ& pdo : writer.canOpen().transmitPdos()) {
        numbers.push_back(pdo.pdoNumber);
        EXPECT_EQ(pdo.base, 0x1A04);
    }
    EXPECT_EQ(numbers, (std::vector<uint16_t>{5, 6, 7}));
    const PDO_OBJ& first = writer.canOpen().transmitPdos().front();
    EXPECT_EQ(first.mappings[0].element->getDisplayName(), "B");
    EXPECT_EQ(first.mappings[1].element->getDisplayName(), "D");
    EXPECT_EQ(first.mappings[1].index, 0x2100);
    EXPECT_EQ(writer.canOpen().objects().front().index, 0x2100);
    EXPECT_EQ(writer.canOpen().sdoCount, 0);
}

// Index windows: 0x11FF and 0x2000 are taken, 0x1200 and 0xA000 are reported and left out; a
// missing configuration file is a warning and the defaults hold.
TEST_F(CanOpenEntries, IndexWindowsAndMissingConfiguration) {
    root.ctrId = "2";
    for (const char* text : {"CANOPEN:0x1200,0,CO_READ_PERM", "CANOPEN:0x11FF,0,CO_READ_PERM",
                             "CANOPEN:0x2000,0,CO_READ_PERM", "CANOPEN:0xA000,0,CO_READ_PERM"}) {
        writeRow(element("E", text, ""));
    }
    ASSERT_EQ(writer.canOpen().objects().size(), 2u);
    EXPECT_EQ(writer.canOpen().objects()[0].index, 0x11FF);
    EXPECT_EQ(writer.canOpen().objects()[1].index, 0x2000);
    EXPECT_TRUE(holdsMessage(lineSink->toolLines, ErrHandler::freeText,
                             "CanOpen-Elem(E):Index sollte zwischen 0x2000 und 0x9FFF / 0x1000 und 0x11FF liegen"));
    EXPECT_TRUE(
        holdsMessage(lineSink->toolLines, ErrHandler::freeText, "no canopenconf.txt file in Develop directory"));
}

// An object without its access attribute would leave an empty field in the dictionary's C rows:
// it is reported with the element's name and gets no row, whether SDO or PDO.
TEST_F(CanOpenEntries, AnObjectWithoutAccessAttributeIsReportedAndLeftOut) {
    writeRow(element("Flow", "CANOPEN:0x2001,3", "V1"));
    writeRow(element("Rate", "CANOPEN:0x2002,1", "C1w.0"));
    EXPECT_TRUE(writer.canOpen().objects().empty());
    EXPECT_TRUE(writer.canOpen().transmitPdos().empty());
    EXPECT_EQ(writer.canOpen().sdoCount, 0);
    for (const char* name : {"Flow", "Rate"}) {
        EXPECT_TRUE(holdsMessage(lineSink->toolLines, ErrHandler::freeText,
                                 std::string("CanOpen-Elem(") + name + "): Zugriffsattribut fehlt"))
            << name;
    }
}

// The factory gives the suitable kinds an entry from the replaced assign string and marks an SDO
// object's definition; other kinds are refused.
TEST_F(CanOpenEntries, FactoryMakesEntries) {
    ElementDef& def = newDefinition("Pressure", "");
    std::unique_ptr<Assign> par = ElementDef::createAssign(1, "V1", "", "CANOPEN:0x2001,3,CO_READ_PERM", nullptr, &def);
    ASSERT_NE(par->getCanOpenEntry(), nullptr);
    EXPECT_EQ(par->getCanOpenEntry()->index, 0x2001);
    EXPECT_EQ(def.pointerMark, 1);
    ElementDef& mapped = newDefinition("Flow", "");
    std::unique_ptr<Assign> proc = ElementDef::createAssign(24, "C1w.0", "", "CANOPEN:0x2100,1", nullptr, &mapped);
    ASSERT_NE(proc->getCanOpenEntry(), nullptr);
    EXPECT_EQ(proc->getCanOpenEntry()->isPdo, 1);
    EXPECT_EQ(mapped.pointerMark, 0);
    std::unique_ptr<Assign> din = ElementDef::createAssign(6, "CTR1,0,0,0,0", "", "CANOPEN:0x2001,3", nullptr, &def);
    EXPECT_EQ(din->getCanOpenEntry(), nullptr);
    EXPECT_TRUE(holdsMessage(lineSink->toolLines, 194, "CANOpen"));
}

// A float is typed FLOAT in both modes; the others follow their C type.
TEST_F(CanOpenEntries, TypeNames) {
    NumShape shape;
    shape.forcedType = 6;
    shape.byteSize = 4;
    ENum& real = makeNum(shape);
    EXPECT_EQ(getCanOpenTypeName(&real, false), "FLOAT");
    EXPECT_EQ(getCanOpenTypeName(&real, true), "FLOAT");
    NumShape word;
    word.byteSize = 2;
    word.isSigned = 0;
    ENum& unsignedWord = makeNum(word);
    EXPECT_EQ(getCanOpenTypeName(&unsignedWord, false), "UNSIGNED16");
    EXPECT_EQ(getCanOpenTypeName(&unsignedWord, true), "CO_TYPEDESC_UNSIGNED16");
    EXPECT_EQ(getCanOpenTypeName(nullptr, false), "");
}

} // namespace
