#include "lumeno/codegen/MakeConstTxt.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/PlugInRunTest.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class TextTemplate : public RunTest {
protected:
    TextTemplate() {
        errHandler().setSystemLanguage(1);
        // An empty tool folder: only what a test puts there is found.
        std::filesystem::create_directories(dir / "tool");
    }

    // The template made of `text`, read from the project folder.
    MakeConstTxt made(const std::string& text) const {
        dir.write("t.txt", text);
        return MakeConstTxt("t.txt");
    }

    static std::string logText() {
        std::ifstream in(FDgetLogFilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Whether the log holds the line since the last look.
    bool logged(const std::string& line) const { return logText().find(line, logSeen) != std::string::npos; }
    void lookAtNewLinesOnly() { logSeen = logText().size(); }

    std::size_t logSeen = 0;

    ScopedVariable tool{"KSML_SYS", (dir / "tool").c_str()};
};

TEST_F(TextTemplate, SectionsAreFoundByNumberAndFilledFromTheArguments) {
    struct Case {
        const char* text;
        int number;
        const char* arguments;
        const char* expected;
    };
    const Case cases[] = {
        // The marker ends at a blank or a line break, the text at the next "#".
        {"###1 A$1B###2\r\nx=$2;", 1, "u, v", "AuB"},
        {"###1 A$1B###2\r\nx=$2;", 2, "u, v", "x=v;"},
        // Leading blanks of a field go, trailing ones stay.
        {"###1 [$1]", 1, " a ,b", "[a ]"},
        {"###1 [$3]", 1, "a, b", "[]"},
        {"###1 [$0]", 1, "a", "[]"},
        // A "$" without digits takes the character after it along.
        {"###1 a$xb", 1, "z", "ab"},
        {"###1 end$", 1, "z", "end"},
        // One digit below 10, two below 100, three above: digits beyond stay text.
        {"###1 $05", 1, "a,b,c,d,e", "e5"},
        {"###1 $12|", 1, "1,2,3,4,5,6,7,8,9,10,11,12", "12|"},
        {"###1 $1234", 1, "x", "4"},
        // The placeholders of an argument text are not filled again.
        {"###1 <$1>", 1, "$1", "<$1>"},
        // Section 12 is no section 1; a number without a marker gives nothing.
        {"###12 twelve", 1, "", ""},
        {"###12 twelve###1 one", 1, "", "one"},
        {"###1 one", 7, "", ""},
        {"", 1, "", ""},
        // A tab after the marker belongs to the text; the rest of the marker token does not.
        {"###3\tX", 3, "", "\tX"},
        {"###4abc def", 4, "", "def"},
        {"###5 \r\n \r\n  a#b", 5, "", "a"},
        // Trailing line breaks belong to the section.
        {"###6 x\r\n\r\n###7 y", 6, "", "x\r\n\r\n"},
        {"###8", 8, "", ""},
        {"###9   \r\n", 9, "", ""},
        // Any other "#" is passed by four characters.
        {"# ###1 a", 1, "", ""},
        {"#x##1 b###1 c", 1, "", "c"},
        {"####1 a###1 b", 1, "", "b"},
    };
    for (const Case& c : cases) {
        const MakeConstTxt text = made(c.text);
        EXPECT_EQ(text.section(c.number, c.arguments), c.expected) << c.text << " / " << c.number;
    }
}

TEST_F(TextTemplate, AFilledSectionMayBeFarLongerThanTheTemplate) {
    const MakeConstTxt text = made("###1 $1$1$1$1$1$1$1$1$1$1");
    const std::string argument(9000, 'x');
    EXPECT_EQ(text.section(1, argument), std::string(90000, 'x'));
}

TEST_F(TextTemplate, TheOutputFolderComesBeforeTheProjectAndTheToolFolder) {
    struct Case {
        bool inOutput;
        bool inProject;
        bool inTool;
        const char* expected; // null: none found
    };
    const Case cases[] = {
        {true, true, true, "output"}, {false, true, true, "project"}, {false, false, true, "tool"},
        {true, false, true, "output"}, {false, false, false, nullptr},
    };
    std::filesystem::create_directories(dir / "out");
    FDsetOutputFolder(dir / "out");
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        lineSink->clear();
        lookAtNewLinesOnly();
        for (const char* folder : {"out", "", "tool"}) {
            std::filesystem::remove(dir / folder / "java.txt");
        }
        if (c.inOutput) {
            dir.write("out/java.txt", "###1 output");
        }
        if (c.inProject) {
            dir.write("java.txt", "###1 project");
        }
        if (c.inTool) {
            dir.write("tool/java.txt", "###1 tool");
        }
        const MakeConstTxt text("java.txt");
        if (c.expected) {
            EXPECT_EQ(text.section(1, ""), c.expected);
            EXPECT_FALSE(logged("MakeConstTxt")) << c.expected;
        } else {
            EXPECT_FALSE(text.isLoaded());
            EXPECT_TRUE(logged("MakeConstTxt: couldn't open java.txt for Init\r\n"));
            EXPECT_TRUE(reported(54, "java.txt"));
        }
    }
    FDsetOutputFolder({});
}

TEST_F(TextTemplate, AnEmptyOrTooLongTemplateIsRefusedWholeAndGivesEmptySections) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{10000}, std::size_t{10001}, std::size_t{20000}}) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        lineSink->clear();
        lookAtNewLinesOnly();
        std::string text = "###1 a";
        text.resize(size, 'x');
        dir.write("tool/java.txt", text);
        const MakeConstTxt refused("java.txt");
        EXPECT_FALSE(refused.isLoaded()) << size;
        EXPECT_EQ(refused.section(1, "a"), "") << size;
        EXPECT_TRUE(logged("MakeConstTxt: couldn't read java.txt for Init\r\n")) << size;
        EXPECT_TRUE(reported(54, "java.txt")) << size;
    }
    std::string longest = "###1 a";
    longest.resize(9999, 'x');
    dir.write("tool/java.txt", longest);
    EXPECT_EQ(MakeConstTxt("java.txt").section(1, ""), longest.substr(5));
}

TEST_F(TextTemplate, TheToolFolderBringsTheTemplatesOfTheProgram) {
    const ScopedVariable shipped("KSML_SYS", nullptr);
    for (const char* name : {"java.txt", "statmach.txt"}) {
        const MakeConstTxt text(name);
        EXPECT_TRUE(text.isLoaded()) << name;
    }
    EXPECT_FALSE(logged("MakeConstTxt"));
}

} // namespace
