// The numeric element's C constants: its CONST_ define, its record linked to the module's previous
// record, its binary description, its initial value and its members.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/SystemSettings.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
    std::string write(ENum& num) {
        std::string buffer = "stale";
        num.writeCConst(&writer, buffer, 0, 0);
        return buffer;
    }
    // The 16-bit value at `offset` of the block `index` of the target's binary data.
    uint16_t blockShort(int32_t index, int offset) const {
        const std::string& bytes = writer.ctrBinData().bytes();
        const std::size_t at = static_cast<std::size_t>(index * writer.ctrBinData().alignment() + offset);
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    }
    const std::string& eldef() const { return writer.sections().eldef; }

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

} // namespace
