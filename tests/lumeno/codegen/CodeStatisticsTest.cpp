#include "lumeno/codegen/ModulStatistics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two modules with 3 and 4 elements, one numeric and one string element counted.
TEST(CodeStatistics, BlockOfTwoModules) {
    ModulStatistics statistics;
    for (int i = 0; i < 3; ++i) {
        statistics.countElement();
    }
    statistics.closeModul("A");
    for (int i = 0; i < 4; ++i) {
        statistics.countElement();
    }
    statistics.closeModul("B");
    statistics.countENum();
    statistics.countEStr();
    statistics.addStateMachines(2);
    statistics.addCFuncs(3);
    statistics.appendElemNumbers();
    EXPECT_EQ(statistics.block(), "#ifndef ___CTR___\r\n"
                                  "long ElemNumbers[] = { 1, 0, 1, 0, 0, -1, -1, -1, -1, -1};\r\n"
                                  "long G_anzSignalebenen = 0;\r\n"
                                  "long G_anzSM = 2;\r\n"
                                  "long G_anzActivity = 0;\r\n"
                                  "long G_anzSeqDiagram = 0;\r\n"
                                  "long G_anzCFunc = 3;\r\n"
                                  "long G_moduleCount[] = {3, 4, 0};\r\n"
                                  "char NodeNames[] = \"A,B,\";\r\n"
                                  "#endif\r\n");
}

// Without a module closed only the current count stands, and the names are empty.
TEST(CodeStatistics, NoModuleClosed) {
    ModulStatistics statistics;
    statistics.countElement();
    const std::string block = statistics.block();
    EXPECT_NE(block.find("long G_moduleCount[] = {1};\r\n"), std::string::npos);
    EXPECT_NE(block.find("char NodeNames[] = \"\";\r\n"), std::string::npos);
}

// A second target's block after clear holds both targets' lists and stays one valid block: the
// ends are written once each time, never into the lists.
TEST(CodeStatistics, SecondBlockAfterClearHoldsBothTargetsOnce) {
    ModulStatistics statistics;
    statistics.countENum();
    statistics.countElement();
    statistics.closeModul("T1");
    statistics.appendElemNumbers();
    const std::string first = statistics.block();
    statistics.clear();
    EXPECT_EQ(statistics.block(), first);
    statistics.countEDat();
    statistics.closeModul("T2");
    statistics.appendElemNumbers();
    const std::string second = statistics.block();
    EXPECT_NE(second.find("{ 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, -1, -1, -1, -1};"), std::string::npos);
    EXPECT_NE(second.find("{1, 0, 0};"), std::string::npos);
    EXPECT_NE(second.find("\"T1,T2,\";"), std::string::npos);
    EXPECT_EQ(second.find("#endif"), second.size() - 8);
    EXPECT_EQ(second.find("#ifndef"), second.rfind("#ifndef"));
}

} // namespace
