// The sample's element constants as lumeno-dump --compile writes them: every record of source.c
// links to nothing or to a record before it and points at a block of binary data that carries its
// assign type; the IO rows, the protocol table and the C files that hold them compile.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

// The sample's controller takes its binary data low byte first, in blocks of two bytes (BA=2).
constexpr std::size_t blockAlignment = 2;

uint16_t shortAt(const std::string& bytes, std::size_t at) {
    if (at + 2 > bytes.size()) {
        return 0xFFFF;
    }
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

class LumenoDumpCompileElements : public ::testing::Test {
protected:
    void SetUp() override {
        copySample(sample);
        const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    TempFolder sample;
    TempFolder out;
};

TEST_F(LumenoDumpCompileElements, RecordsLinkBackwardsAndTheirBlocksCarryTheAssignType) {
    const std::string source = out.read("source.c");
    const std::string data = out.read("ctr.ini");
    // Record name -> assign type of the sample's elements of each kind and IO table.
    const std::map<std::string, uint16_t> known = {{"_Pump_Motor_Temp", 8},  {"_Pump2_Motor_Temp", 8},
                                                   {"_Pump_Motor_Drive", 9}, {"_Station_Runs", 10},
                                                   {"_Station_Delay", 21},   {"_Station_Door", 6},
                                                   {"_Station_Float", 6},    {"_Station_Valve", 7},
                                                   {"_Station_Inflow", 8},   {"Station_Site", 1},
                                                   {"Station_Opens", 1},     {"Station_Commissioned", 1},
                                                   {"Tank_Level", 1},        {"pump", 1}};
    const std::regex record(R"(CE(Num|Bin|Str|Tim|Dat) QL_MROM (\w+) = \{\{ETYPE_\w+,KSML_BIN_DATA\(void, (\d+)\), )"
                            R"(\(CElement QL_MROM \*\)([^,}]+))");
    std::set<std::string> before;
    std::set<std::string> checked;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), record); it != std::sregex_iterator(); ++it) {
        const std::string kind = (*it)[1];
        const std::string name = (*it)[2];
        const std::size_t block = std::stoul((*it)[3]);
        const std::string link = (*it)[4];
        EXPECT_TRUE(link == "NULL" || (link.starts_with("&") && before.count(link.substr(1)) == 1))
            << name << " links to " << link;
        // The text kinds' blocks start with the assign type, the numeric and binary ones after a
        // first short that the IO rows fill with their row number.
        const bool textKind = kind == "Str" || kind == "Tim" || kind == "Dat";
        const uint16_t type = shortAt(data, block * blockAlignment + (textKind ? 0 : 2));
        EXPECT_GE(type, 1) << name;
        EXPECT_LE(type, 31) << name;
        if (const auto found = known.find(name); found != known.end()) {
            EXPECT_EQ(type, found->second) << name;
            checked.insert(name);
        }
        before.insert(name);
    }
    EXPECT_EQ(checked.size(), known.size());
}

// Each analog input describes its own row: the two motors' temperatures get blocks of their own,
// each with its row number, and their rows read the scaled values of the assign string.
TEST_F(LumenoDumpCompileElements, TheTemperaturesHaveTheirRowsAndTheirOwnBlocks) {
    const std::string tio = out.read("project.tio");
    for (const std::string name : {"Pump_Motor_Temp", "Pump2_Motor_Temp"}) {
        const std::regex row("\\t\\{3, MEM_IO \\+ \\d+, 1, 2, 105, 200, &_" + name +
                             ", NULL, 0, 0, 0, 200,0,0,0x7f\\},// Element " + name + "\\r\\n");
        EXPECT_TRUE(std::regex_search(tio, row)) << name << "\n" << tio;
    }
    const std::string source = out.read("source.c");
    const std::string data = out.read("ctr.ini");
    std::map<std::string, std::size_t> blocks;
    for (const std::string name : {"_Pump_Motor_Temp", "_Pump2_Motor_Temp"}) {
        std::smatch match;
        ASSERT_TRUE(
            std::regex_search(source, match, std::regex(name + R"( = \{\{ETYPE_NUM,KSML_BIN_DATA\(void, (\d+))")))
            << name;
        blocks[name] = std::stoul(match[1]);
    }
    EXPECT_NE(blocks["_Pump_Motor_Temp"], blocks["_Pump2_Motor_Temp"]);
    EXPECT_EQ(shortAt(data, blocks["_Pump_Motor_Temp"] * blockAlignment), 0);
    EXPECT_EQ(shortAt(data, blocks["_Pump2_Motor_Temp"] * blockAlignment), 1);
}

// Protocol 2 logs both temperatures, the one emitted last first.
TEST_F(LumenoDumpCompileElements, TheSecondProtocolListsBothTemperaturesNewestFirst) {
    const std::string module = out.read("module.c");
    EXPECT_NE(module.find("QL_CONST PROT_CONF elTab4prot2[] = {\r\n"
                          "\t\t{1, 0x2, 8, 0, (long)&_Pump2_Motor_Temp},// Pump2_Motor_Temp\r\n"
                          "\t\t{1, 0x2, 4, 0, (long)&_Pump_Motor_Temp},// Pump_Motor_Temp\r\n"
                          "\t\t{0, 0, 0},\r\n"),
              std::string::npos)
        << module;
}

// The sample's other IO kinds: inputs inverted or not, an output, a counter kept over a power
// failure, a timer counting up every half second, an input addressed by name.
TEST_F(LumenoDumpCompileElements, TheStationsIoRows) {
    const std::string tio = out.read("project.tio");
    for (const char* row : {
             "\t{1, BIT(3), NINV, MEM_IO + 2, BIT(0), 0, &_Station_Door, 0},// Element Station_Door\r\n",
             "\t{1, BIT(4), INV, MEM_IO + 2, BIT(1), 0, &_Station_Float, 0},// Element Station_Float\r\n",
             "\t{2, MEM_HDO + 0, BIT(5), NINV, MEM_IO + 1, BIT(0), &_Station_Valve, 0},// Element Station_Valve\r\n",
             ", &_Station_Runs, NULL, 0,0,0,0,0x7f, 1},// Element Station_Runs\r\n",
             ", TIM_MODE_ON, 0, 500, &_Station_Delay, 0, -1, 0},// Element Station_Delay\r\n",
             "\t{QL_GAMMA + 0, MEM_IO + ",
             "\t{\"Tank1\", NULL},\r\n",
         }) {
        EXPECT_NE(tio.find(row), std::string::npos) << row;
    }
    // The remanent counter is saved and restored with the remanent data.
    EXPECT_NE(out.read("module.c").find("].physact = *(long*)(c + "), std::string::npos);
    // The constants are defines only; the text kinds asked for by EX=1 have records.
    const std::string io = out.read("project.io");
    for (const char* define :
         {"#define CONST_StationDef_MaxPumps\t2\r\n", "#define CONST_StationDef_DefaultMode\t2\r\n"}) {
        EXPECT_NE(io.find(define), std::string::npos) << define;
    }
    const std::string source = out.read("source.c");
    EXPECT_EQ(source.find("MaxPumps ="), std::string::npos);
    for (const char* record :
         {"CEStr QL_MROM Station_Site = ", "CETim QL_MROM Station_Opens = ", "CEDat QL_MROM Station_Commissioned = "}) {
        EXPECT_NE(source.find(record), std::string::npos) << record;
    }
}

} // namespace
