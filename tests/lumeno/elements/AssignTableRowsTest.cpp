// The rows that the IO assigns write into the target's tables, with their defines, IO positions,
// inversion masks, logged values and data members.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/SystemSettings.h"
#include "tests/lumeno/elements/NumericElementTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class AssignTableRows : public NumericElementTest {
protected:
    AssignTableRows() { writer.setCurrentModul(&root, false); }

    // A numeric element of `decimals` and standard value `standard` with the assign `assign`.
    template <typename Kind> Kind& element(const std::string& assignString, double standard = 0.0, int32_t dez = 0) {
        NumShape shape;
        shape.dez = dez;
        shape.defaultValue = standard;
        ENum& num = makeNum(shape);
        num.setAssign(std::make_unique<Kind>(assignString, "", nullptr));
        current = &num;
        return static_cast<Kind&>(*num.getAssign());
    }
    int16_t row(Assign& assign, const char* name, int16_t decimals = 0, int16_t addressFlag = 0) {
        writer.setCurElement(current);
        return assign.writeTableRow(&writer, name, decimals, addressFlag);
    }
    const std::string& rows(IoTables::Table table) { return writer.ioTables()[table].rows; }

    Modul root{"Root", nullptr};
    CodeWriter writer;
    Element* current = nullptr;
};

// The analog input of the example: the row with CR LF, its define, the IO index, the table index
// and the next IO offset.
TEST_F(AssignTableRows, AnalogInputRow) {
    systemSettings().eaOption = 0;
    writer.ioTables().ioByteOffset = 4;
    AAin& temp = element<AAin>("CTR3,0,1,2,10.5,20", 2.5, 1);
    EXPECT_EQ(row(temp, "Temp", 1, 1), 0);
    EXPECT_EQ(rows(IoTables::ai),
              "\t{3, MEM_IO + 4, 1, 2, 105, 200, NULL, NULL, 0, 0, 0, 25,0,0,0x7f},// Element Temp\r\n");
    EXPECT_EQ(writer.ioTables()[IoTables::ai].defines, "\t#define Temp\t\t(&tab_e_ai[0])\r\n");
    EXPECT_EQ(writer.ioTables().ioByteOffset, 6);
    EXPECT_EQ(temp.getIoIndex(), 4);
    EXPECT_EQ(temp.getChannel(), 0);
    EXPECT_EQ(temp.getDefineName(), "Temp");
    EXPECT_EQ(writer.ioTables().maxAinChannel, 3);
    EXPECT_NE(writer.ioTables().memioIoText.find("\tTemp\t"), std::string::npos);

    // The next row is row 1, with calibration and an address.
    systemSettings().eaOption = 1;
    AAin& level = element<AAin>("CTR4,0,1,2,0.29,3", 0.0, 2);
    level.setCalibration(1);
    row(level, "Level", 2, 1);
    EXPECT_NE(
        rows(IoTables::ai).find("\t{4, MEM_IO + 6, 1, 2, 28, 300, &_Level, &(kaliEd._Level), 0, 0, 0, 0,0,0,0xff},"),
        std::string::npos);
    EXPECT_EQ(level.getChannel(), 1);
}

// A gamma channel names its value in the gamma table; with an IO block the channel moves by the
// block times the controller id.
TEST_F(AssignTableRows, GammaAndBlockChannels) {
    AAin& tank = element<AAin>("GAMMA,Tank1,0,1,2,3,4");
    row(tank, "Tank");
    EXPECT_EQ(rows(IoTables::ai).rfind("\t{QL_GAMMA + 0, MEM_IO + 0,", 0), 0u);
    EXPECT_EQ(writer.ioTables().gammaRows(), "\t{\"Tank1\", NULL},\r\n");

    systemSettings().ioBlockSize = 16;
    root.ctrId = "2";
    AAout& out = element<AAout>("CTR3,0,1,2,3,4,7");
    row(out, "Out");
    EXPECT_EQ(rows(IoTables::ao), "\t{3+32, MEM_IO + 2, 1, 2, 3, 4, NULL, NULL, 7,0,0,0x7f},// Element Out\r\n");
    EXPECT_EQ(writer.ioTables().maxAoutChannel, 35);
}

// A counter whose last field is "r" is remanent and that field is not its seventh.
TEST_F(AssignTableRows, RemanentCounter) {
    ACnt& count = element<ACnt>("CTR1,0,1,2,5, r ");
    row(count, "Count");
    EXPECT_EQ(rows(IoTables::cnt), "\t{1, MEM_IO + 0, 1, 2, 5, 0, NULL, NULL, 0,0,0,0,0x7f, 1},// Element Count\r\n");
    ASSERT_EQ(writer.ioTables().remanentCounters().size(), 1u);
    EXPECT_EQ(writer.ioTables().ioByteOffset, 4);
    ACnt& plain = element<ACnt>("CTR2,0,1,2,5,6,9");
    row(plain, "Plain");
    EXPECT_NE(rows(IoTables::cnt).find("\t{2, MEM_IO + 4, 1, 2, 5, 6, NULL, NULL, 9,0,0,0,0x7f, 0},"),
              std::string::npos);
}

// Timer modes, rates, remanence and the reports of a missing direction and a zero rate.
TEST_F(AssignTableRows, TimerRows) {
    struct Case {
        const char* assign;
        int16_t result;
        const char* part;
        int message;
    };
    const Case cases[] = {
        {"CTR1,0,UP,0.5", 0, ", TIM_MODE_ON, 0, 500, NULL, 0, -1, 0},", 0},
        {"CTR1,0,DOWN,", 0, ", TIM_MODE_DOWN+TIM_MODE_ON, 0, 100, NULL, 0, -1, 0},", 0},
        {"CTR1,0,DOWN", 2, "", 0},
        {"CTR1,0,X,2", 0, ", TIM_MODE_ON, 0, 2000,", 74},
        {"CTR1,0,UP,0", 0, ", TIM_MODE_ON, 0, 0,", 57},
        {"CTR1,0,UP,2,r", 0, ", TIM_MODE_ON, 1, 2000,", 0},
    };
    for (const Case& c : cases) {
        lineSink->toolLines.clear();
        CodeWriter caseWriter;
        caseWriter.setCurrentModul(&root, false);
        ATim& timer = element<ATim>(c.assign);
        EXPECT_EQ(timer.writeTableRow(&caseWriter, "T", 0, 0), c.result) << c.assign;
        const std::string& text = caseWriter.ioTables()[IoTables::tim].rows;
        if (c.result == 2) {
            EXPECT_TRUE(text.empty()) << c.assign;
            continue;
        }
        EXPECT_EQ(text.rfind("\t{0, MEM_IO + 0", 0), 0u) << c.assign;
        EXPECT_NE(text.find(c.part), std::string::npos) << c.assign << " " << text;
        for (const int message : {57, 74}) {
            EXPECT_EQ(holdsMessage(lineSink->toolLines, message, "Timer"), message == c.message)
                << c.assign << " " << message;
        }
    }
}

// Eight digital inputs fill one byte, the ninth starts the next; NINV leaves a channel out of the
// inversion mask.
TEST_F(AssignTableRows, DigitalInputsFillBytesAndInvert) {
    for (int i = 0; i < 9; ++i) {
        ADin& in = element<ADin>("CTR" + std::to_string(i) + "," + std::to_string(i % 8) + "," +
                                 (i == 1   ? "NINV"
                                  : i == 2 ? "INV"
                                           : "X") +
                                 ",0,0,6,7");
        row(in, ("In" + std::to_string(i)).c_str());
        EXPECT_EQ(in.getIoIndex(), i / 8) << i;
        EXPECT_EQ(in.getIoBit(), i % 8) << i;
    }
    EXPECT_EQ(writer.ioTables().diByte, 1);
    EXPECT_EQ(writer.ioTables().diBit, 1);
    EXPECT_NE(rows(IoTables::di).find("\t{1, BIT(1), NINV, MEM_IO + 0, BIT(1), 6, NULL, 7},// Element In1\r\n"),
              std::string::npos);
    ASSERT_EQ(writer.ioTables().diInvertMask().size(), 2u);
    EXPECT_EQ(writer.ioTables().diInvertMask()[0], 0xFD);
    EXPECT_EQ(writer.ioTables().diInvertMask()[1], 0x01);
}

TEST_F(AssignTableRows, DigitalOutputRow) {
    ADout& lamp = element<ADout>("CTR2,3,4,NINV,0,0,9");
    row(lamp, "Lamp", 0, 1);
    EXPECT_EQ(rows(IoTables::dout),
              "\t{2, MEM_HDO + 3, BIT(4), NINV, MEM_IO + 0, BIT(0), &_Lamp, 9},// Element Lamp\r\n");
    EXPECT_TRUE(writer.ioTables().doInvertMask().empty());
    EXPECT_EQ(writer.ioTables()[IoTables::dout].defines, "\t#define Lamp\t\t(&tab_e_do[0])\r\n");
}

// A logged digital input registers its byte and bit; its row number goes into its binary block.
TEST_F(AssignTableRows, LoggedValueAndPatchedBlock) {
    writer.ioTables().diByte = 5;
    writer.ioTables().diBit = 3;
    writer.ioTables()[IoTables::di].count = 3;
    // Block 0 is never patched: it is what an element without a description holds.
    writer.writeCtrBinData(std::string(20, '\0'));
    const int32_t block = writer.writeCtrBinData(std::string(20, '\x7f'));
    ADin& door = element<ADin>("CTR1,2,NINV,0,0,6,7");
    door.setProtocolMask(1);
    door.setBinDataIndex(block);
    row(door, "Door");
    std::string hmi;
    EXPECT_NE(writer.protocolElements().tables(1, false, hmi).find("\t\t{1, 0x801, 5, 0, (long)&_Door},// Door\r\n"),
              std::string::npos);
    const std::string& bytes = writer.ctrBinData().bytes();
    const std::size_t at = static_cast<std::size_t>(block * writer.ctrBinData().alignment());
    EXPECT_EQ(bytes[at], 3);
    EXPECT_EQ(bytes[at + 1], 0);
    EXPECT_EQ(door.getChannel(), 3);
}

// Without the controller mark no row is written (answer 1); a string with too few commas answers
// 2 and writes nothing; ports name their defines from Root.
TEST_F(AssignTableRows, MissingMarkShortStringsAndPorts) {
    ADin& local = element<ADin>("1,2,INV,0,0");
    EXPECT_EQ(row(local, "Local"), 1);
    AAin& shortOne = element<AAin>("CTR1,2,3,4,5");
    EXPECT_EQ(row(shortOne, "Short"), 2);
    EXPECT_TRUE(rows(IoTables::ai).empty());
    EXPECT_TRUE(writer.ioTables()[IoTables::ai].defines.empty());

    ADinPort& in = element<ADinPort>("1/2.3,4,5,6,7");
    EXPECT_EQ(row(in, "PortIn"), 0);
    EXPECT_EQ(rows(IoTables::dip), "\t{1, 2, MEM_IO + 3, IN_HARD, &PortIn},\r\n");
    EXPECT_EQ(writer.ioTables()[IoTables::dip].defines, "\t#define Root_PortIn\t\t(&tab_e_dip[0])\r\n");
    ADoutPort& out = element<ADoutPort>("1,2,3,4,5");
    row(out, "PortOut");
    EXPECT_EQ(rows(IoTables::dop), "\t{1, MEM_HDO + 2, 3, 4, MEM_IO + 2, &PortOut},\r\n");
}

// The IO image reaches to the end of the areas laid out and of every value a row places, digital,
// analog or a port's byte given as a number.
TEST_F(AssignTableRows, TheIoImageHoldsEveryRowsValue) {
    EXPECT_EQ(writer.ioImageSize(), 0);
    writer.ioTables().doByte = 1;
    writer.ioTables().diByte = 2;
    writer.ioTables().ioByteOffset = 4;
    EXPECT_EQ(writer.ioImageSize(), 4);
    row(element<AAin>("CTR1,0,1,2,3,4"), "Temp");
    row(element<ACnt>("CTR2,0,1,2,5,6,9"), "Count");
    EXPECT_EQ(writer.ioImageSize(), 10);
    // More inputs than the layout counted run past the analog area: the image still holds them.
    writer.ioTables().diByte = 20;
    row(element<ADin>("CTR1,2,NINV,0,0,6,7"), "Door");
    EXPECT_EQ(writer.ioImageSize(), 21);
    row(element<ADinPort>("1,2,30,4,5"), "PortIn");
    EXPECT_EQ(writer.ioImageSize(), 31);
    row(element<ADoutPort>("1,PORT,3,4,5"), "PortOut");
    EXPECT_EQ(writer.ioImageSize(), 31);
}

// A calibrated analog input or output has its calibration member, but not in a virtual module,
// which is no module of the controller; digital channels get a binary flag.
TEST_F(AssignTableRows, CalibrationAndFlagMembers) {
    writer.setCurrentModul(&root, true);
    AAin& in = element<AAin>("CTR1,0,1,2,3,4");
    in.setCalibration(1);
    in.allocData(&writer, "Temp", 2, 1);
    AAout& out = element<AAout>("CTR1,0,1,2,3,4");
    out.setCalibration(1);
    out.allocData(&writer, "Valve", 2, 1);
    EXPECT_EQ(writer.sections().calibrationStruct.find("Kali"), std::string::npos);
    writer.setCurrentModul(&root, false);
    AAin& flow = element<AAin>("CTR1,0,1,2,3,4");
    flow.setCalibration(1);
    flow.allocData(&writer, "Flow", 2, 1);
    AAin& plain = element<AAin>("CTR1,0,1,2,3,4");
    plain.allocData(&writer, "Level", 2, 1);
    AAout& drive = element<AAout>("CTR1,0,1,2,3,4");
    drive.setCalibration(1);
    drive.allocData(&writer, "Drive", 2, 1);
    ADin& door = element<ADin>("CTR1,0,1,2,3");
    door.allocData(&writer, "Door", 1, 0);
    EXPECT_EQ(writer.sections().calibrationStruct.find("_Temp"), std::string::npos);
    EXPECT_EQ(writer.sections().calibrationStruct.find("_Valve"), std::string::npos);
    EXPECT_EQ(writer.sections().calibrationStruct.find("_Level"), std::string::npos);
    EXPECT_NE(writer.sections().calibrationStruct.find("\tKali\t_Flow;\r\n\tKali\t_Drive;\r\n"), std::string::npos);
    EXPECT_NE(writer.sections().measuredStruct.find("\tunsigned char\t_Door;\r\n"), std::string::npos);
}

} // namespace
