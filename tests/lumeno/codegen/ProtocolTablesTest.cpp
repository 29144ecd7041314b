#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/ProtocolElements.h"

#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ProtocolTables : public RunTest {
protected:
    std::string limitText() const {
        return "Sie k\xf6nnen max. 50 Elemente protokollieren (PROT_CONF_NR - protokoll.h)";
    }
    bool limitReported() const {
        for (const std::string& line : lineSink->toolLines) {
            if (line.find(limitText()) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    ProtocolElements logged;
};

// Two analog inputs of protocol 2: the newest row first, the end row, and the count and byte
// defines; the extern line goes to the embedded display's declarations.
TEST_F(ProtocolTables, NewestFirstWithEndRowAndDefines) {
    logged.add(2, 0, 1, 2, "AIn1").addressText = "_AIn1";
    logged.add(2, 2, 1, 2, "AIn2").addressText = "_AIn2";
    std::string hmi;
    const std::string text = logged.tables(0x0002, false, hmi);
    EXPECT_EQ(text, "/********************************************************\r\n"
                    " * Element table for protocol 2\r\n"
                    " ********************************************************/\r\n"
                    "QL_CONST PROT_CONF elTab4prot2[] = {\r\n"
                    "\t\t{1, 0x2, 2, 0, (long)&_AIn2},// AIn2\r\n"
                    "\t\t{1, 0x2, 0, 0, (long)&_AIn1},// AIn1\r\n"
                    "\t\t{0, 0, 0},\r\n\t};\r\n\r\n");
    EXPECT_EQ(hmi, "extern QL_CONST PROT_CONF elTab4prot2[];\r\n");
    EXPECT_EQ(Define::getValue("PROT_ELEM_NR_2"), 2);
    EXPECT_EQ(Define::getValue("PROT_ELEM_SIZE_2"), 4);
    EXPECT_EQ(Define::find("PROT_ELEM_NR_1"), nullptr);
}

// The row forms: a digital value's bit in the size column, a value without address (two blanks
// before its zeros), the far-pointer cast.
TEST_F(ProtocolTables, RowForms) {
    struct Case {
        uint16_t area;
        uint16_t offset;
        uint16_t size;
        int16_t bit;
        std::string address;
        bool farPointers;
        std::string row;
    };
    const Case cases[] = {
        {1, 5, 1, 3, "_Door", false, "\t\t{1, 0x801, 5, 0, (long)&_Door},// Door\r\n"},
        {2, 12, 4, -1, "", false, "\t\t{2, 0x4, 12,  0,0},// Door\r\n"},
        {3, 6, 2, -1, "Level", true, "\t\t{3, 0x2, 6, 0, (long)(__far void *)&Level},// Door\r\n"},
    };
    for (const Case& c : cases) {
        ProtocolElements one;
        ProtConfEntry& entry = one.add(1, c.offset, c.area, c.size, "Door");
        entry.addressText = c.address;
        entry.bitNumber = c.bit;
        std::string hmi;
        EXPECT_NE(one.tables(1, c.farPointers, hmi).find("[] = {\r\n" + c.row + "\t\t{0, 0, 0},"), std::string::npos)
            << c.row;
    }
}

// An element of protocols 1 and 2 stands in both tables; a protocol that no definition logs gets
// neither a table nor defines, though an element carries its bit; a define already there stays.
TEST_F(ProtocolTables, OnlyLoggedProtocolsGetTables) {
    addDefine(Define("PROT_ELEM_NR_1", "7", "", false));
    logged.add(0x0003, 0, 2, 4, "Pump");
    logged.add(0x0004, 4, 2, 2, "Fan");
    std::string hmi;
    const std::string text = logged.tables(0x0003, false, hmi);
    EXPECT_NE(text.find("elTab4prot1[]"), std::string::npos);
    EXPECT_NE(text.find("elTab4prot2[]"), std::string::npos);
    EXPECT_EQ(text.find("elTab4prot3"), std::string::npos);
    EXPECT_EQ(text.find("// Fan"), std::string::npos);
    EXPECT_EQ(Define::getValue("PROT_ELEM_NR_1"), 7);
    EXPECT_EQ(Define::getValue("PROT_ELEM_SIZE_1"), 4);
    EXPECT_EQ(Define::find("PROT_ELEM_NR_3"), nullptr);
    EXPECT_EQ(ProtocolElements().tables(0x0003, false, hmi), "");
}

// The 50th element of protocol 1 is taken quietly, the 51st is reported and logged all the same.
TEST_F(ProtocolTables, FiftyFirstElementOfProtocolOneIsReported) {
    for (int i = 0; i < 50; ++i) {
        logged.add(1, static_cast<uint16_t>(i), 2, 1, "E" + std::to_string(i));
    }
    EXPECT_FALSE(limitReported());
    logged.add(1, 50, 2, 1, "E50");
    EXPECT_TRUE(limitReported());
    EXPECT_EQ(logged.sum(1).count, 51);
}

// Calibration values are scaled in single precision, truncated, and an overflow of 16 bits is
// reported but written.
TEST_F(ProtocolTables, CalibrationValuesScaleInSinglePrecision) {
    struct Case {
        const char* text;
        int16_t decimals;
        const char* scaled;
        bool overflow;
    };
    const Case cases[] = {
        {"10.5", 1, "105", false}, {"-3276.8", 1, "-32768", false}, {"3276.8", 1, "32768", true},
        {"0.29", 2, "28", false},  {nullptr, 3, "0", false},        {"20", 1, "200", false},
        {"abc", 2, "0", false},    {"-0.5", 0, "0", false},
    };
    for (const Case& c : cases) {
        lineSink->toolLines.clear();
        EXPECT_EQ(scaleCalibValue(c.text, c.decimals, "Ctx"), c.scaled) << (c.text ? c.text : "null");
        EXPECT_EQ(reported(173, "Calib-Overflow"), c.overflow) << (c.text ? c.text : "null");
    }
}

} // namespace
