// The IO tables of project.tio and the IO defines, inversion masks and timer counts of project.io.

#include "lumeno/codegen/ControllerTables.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ControllerTables : public RunTest {};

TEST_F(ControllerTables, TablesWithoutRowsGetARowOfZerosUnderTheirHeads) {
    const IoTables tables;
    EXPECT_EQ(ioTablesText(tables), "\r\n// Digital port inputs\r\nIO_const E_DIP\tQL_MIO\ttab_e_dip[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Digital inputs\r\nIO_const E_DI\tQL_MIO\ttab_e_di[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Analog inputs\r\nE_AI\tQL_MIO\ttab_e_ai[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Analog outputs\r\nE_AO\tQL_MIO\ttab_e_ao[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Digital port inputs\r\nIO_const E_DOP\tQL_MIO\ttab_e_dop[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Digital outputs\r\nIO_const E_DO\tQL_MIO\ttab_e_do[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Counter\r\nE_CNT\tQL_MIO\ttab_e_cnt[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Timer\r\nE_TIM\tQL_MIO\ttab_e_tim[] = {\r\n"
                                    "\t{0,0,0,0,0}\r\n\t};\r\n"
                                    "\r\n#ifdef QL_GAMMA\r\n// Gamma elements\r\nE_GAMMA\tQL_MIO\ttab_e_gamma[] = {\r\n"
                                    "\t{}\r\n};\r\n#endif\r\n");
}

TEST_F(ControllerTables, RowsTakeThePlaceOfTheZeros) {
    IoTables tables;
    tables[IoTables::di].rows = "\t{1, BIT(0)},// Element In\r\n";
    tables[IoTables::tim].rows = "\t{2, 3},// Element T\r\n";
    tables.addGammaRow("Pump.Speed");
    const std::string text = ioTablesText(tables);
    EXPECT_NE(text.find("tab_e_di[] = {\r\n\t{1, BIT(0)},// Element In\r\n\t};\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tab_e_tim[] = {\r\n\t{2, 3},// Element T\r\n\t};\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tab_e_gamma[] = {\r\n\t{\"Pump.Speed\", NULL},\r\n};\r\n#endif\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("tab_e_do[] = {\r\n\t{0,0,0,0}\r\n\t};\r\n"), std::string::npos) << text;
}

TEST_F(ControllerTables, DefineGroupsFollowInTheirOrderEachUnderItsComment) {
    IoTables tables;
    tables[IoTables::dop].defines = "\t#define Root_Out\t\t(&tab_e_dop[0])\r\n";
    tables[IoTables::ai].defines = "\t#define Temp\t\t(&tab_e_ai[0])\r\n";
    EXPECT_EQ(ioDefineGroupsText(tables), "\r\n// Digital port inputs\r\n\r\n"
                                          "\r\n// Digital inputs\r\n\r\n"
                                          "\r\n// Analog inputs\r\n\t#define Temp\t\t(&tab_e_ai[0])\r\n\r\n"
                                          "\r\n// Analog outputs\r\n\r\n"
                                          "\r\n// Digital port inputs\r\n\t#define Root_Out\t\t(&tab_e_dop[0])\r\n\r\n"
                                          "\r\n// Digital outputs\r\n\r\n"
                                          "\r\n// Counter\r\n\r\n"
                                          "\r\n// Timer\r\n\r\n");
}

// The masks have ten bytes: an inverted channel in a byte beyond them is reported and left out
// rather than written past them.
TEST_F(ControllerTables, InversionMasksCoverTenBytesAndReportOthers) {
    IoTables tables;
    tables.setDiInvertBit(1, 0, true);
    tables.setDiInvertBit(10, 7, true);
    tables.setDiInvertBit(11, 1, true);
    tables.setDoInvertBit(2, 3, true);
    tables[IoTables::tim].count = 3;
    const std::string text = inversionMaskText(tables, 0, {20, 200});
    std::string expected;
    for (int i = 1; i <= 10; ++i) {
        expected += "\r\n#define INV_MASK_DI" + std::to_string(i) + "\t" + (i == 1 ? "0x1" : i == 10 ? "0x80" : "0x0");
    }
    expected += "\r\n\r\n";
    for (int i = 1; i <= 10; ++i) {
        expected += "\r\n#define INV_MASK_DO" + std::to_string(i) + "\t" + (i == 2 ? "0x8" : "0x0");
    }
    expected += "\r\n\r\n// Quantity of timers\r\n#define NUMTIM\t3\r\n#define NUMTIMH\t0\r\n"
                "\r\n#define PERM_TASK_RATE\t20\r\n\r\n#define INTER_TASK_RATE\t200\r\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(
        std::count_if(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                      [](const std::string& line) { return line.find("INV_MASK_DI: byte 11") != std::string::npos; }),
        1);
}

TEST_F(ControllerTables, TheIoCountsAreDefinedForTheConstantsOfProjectTio) {
    IoTables tables;
    tables[IoTables::cnt].count = 2;
    tables[IoTables::dout].count = 5;
    EXPECT_EQ(ioCountDefinesText(tables), "\r\n#define QL_NumEcnt 2\r\n#define QL_NumEdip 0\r\n#define QL_NumEdi 0\r\n"
                                          "#define QL_NumEai 0\r\n#define QL_NumEao 0\r\n#define QL_NumEdop 0\r\n"
                                          "#define QL_NumEdo 5\r\n\r\n");
    EXPECT_EQ(ioCountConstantsText(),
              "\r\nQL_CONST short NumEcnt = QL_NumEcnt;\r\nQL_CONST short NumEdip = QL_NumEdip;\r\n"
              "QL_CONST short NumEdi  = QL_NumEdi;\r\nQL_CONST short NumEai  = QL_NumEai;\r\n"
              "QL_CONST short NumEao  = QL_NumEao;\r\nQL_CONST short NumEdop = QL_NumEdop;\r\n"
              "QL_CONST short NumEdo  = QL_NumEdo;\r\n\r\n");
}

} // namespace
