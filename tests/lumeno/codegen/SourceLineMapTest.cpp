/*
 * Checks how CodeWriter turns an output line into the name of a marked source and a line number
 * within that source.
 */
#include "lumeno/codegen/CodeWriter.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SourceLineMap : public RunTest {};

TEST_F(SourceLineMap, ALineIsFoundInTheLastSourceThatBeginsAtOrBeforeIt) {
    CodeWriter writer(CodeWriter::Format{});
    writer.addSourceMark("A", 10);
    writer.addSourceMark("B", 50);
    struct Case {
        int32_t line;
        int32_t within;
        const char* text;
    };
    const Case cases[] = {
        {10, 1, "A\t1"}, {49, 40, "A\t40"}, {50, 1, "B\t1"}, {500, 451, "B\t451"}, {3, -1, "Zeile 3"}};
    for (const Case c : cases) {
        std::string text;
        EXPECT_EQ(writer.getSourcePosition(c.line, text), c.within) << c.line;
        EXPECT_EQ(text, c.text) << c.line;
    }
}

TEST_F(SourceLineMap, WithoutMarksEveryLineIsNamedByItsNumber) {
    CodeWriter writer(CodeWriter::Format{});
    std::string text;
    EXPECT_EQ(writer.getSourcePosition(7, text), -1);
    EXPECT_EQ(text, "Zeile 7");
    // The position of the line that a text of module.c ends on.
    writer.addSourceMark("Pump.Run", 2);
    EXPECT_EQ(writer.getCodePositionText("head\r\nline 2\r\nline 3"), "Pump.Run\t2");
}

} // namespace
