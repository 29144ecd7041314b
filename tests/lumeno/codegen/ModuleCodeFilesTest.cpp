#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/ModuleSplitter.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using targetfiles::banner;
using targetfiles::filesIn;

namespace {

class ModuleCodeFiles : public targetfiles::TargetFilesTest {};

// `n` lines of code, each ended.
std::string lines(int n, const std::string& what) {
    std::string code;
    for (int i = 0; i < n; ++i) {
        code += what + std::to_string(i) + ";\r\n";
    }
    return code;
}

const std::string pieceHead = banner + "#include \"stdafx.h\"\r\n#include \"include_all.h\"\r\n";

TEST_F(ModuleCodeFiles, AMarkSplitsTheCodeAndIsRecordedAtTheLineItNames) {
    CodeWriter writer(CodeWriter::Format{});
    writer.writeModuleCode("a\r\n@@@M1@@@b\r\nc");
    EXPECT_EQ(writer.moduleCode(), "a\r\nb\r\nc");
    EXPECT_EQ(writer.moduleLine(), 3);
    std::string text;
    EXPECT_EQ(writer.getSourcePosition(2, text), 1);
    EXPECT_EQ(text, "M1\t1");
}

// A mark without its end keeps the code after it, mark and all, and says in which line of
// module.c it stands.
TEST_F(ModuleCodeFiles, AnUnclosedMarkKeepsItsCodeAndIsReported) {
    CodeWriter writer(CodeWriter::Format{});
    writer.writeModuleCode("x;\r\n@@@M1@@@y;\r\nz; @@@open\r\nw;\r\n");
    EXPECT_EQ(writer.moduleCode(), "x;\r\ny;\r\nz; @@@open\r\nw;\r\n");
    EXPECT_EQ(writer.moduleLine(), 5);
    ASSERT_FALSE(lineSink->toolLines.empty());
    const std::string& line = lineSink->toolLines.back();
    EXPECT_NE(line.find("module.c line 3: source mark \"@@@\" without its end"), std::string::npos) << line;
    EXPECT_NE(line.find("M1\t2"), std::string::npos) << line;
}

// The end mark of module.c names its own line in module.ref.
TEST_F(ModuleCodeFiles, ModuleRefNamesTheLinesOfTheMarksInModuleC) {
    {
        const auto writer = openWriter(CodeWriter::Format{});
        writer->writeModuleCode("@@@Pump.Start@@@void start(void)\r\n{\r\n}\r\n");
    }
    const std::string moduleC = dir.read("module.c");
    const std::string ref = dir.read("module.ref");
    EXPECT_EQ(moduleC.find("@@@"), std::string::npos);
    EXPECT_TRUE(moduleC.ends_with("\r\n//  End \r\n"));
    std::vector<std::string> codeLines;
    for (std::size_t start = 0, end; (end = moduleC.find("\r\n", start)) != std::string::npos; start = end + 2) {
        codeLines.push_back(moduleC.substr(start, end - start));
    }
    // "name\tline\r\n" per mark, lines counted from 1.
    std::vector<std::pair<std::string, std::size_t>> marks;
    for (std::size_t start = 0, end; (end = ref.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string entry = ref.substr(start, end - start);
        const std::size_t tab = entry.find('\t');
        marks.emplace_back(entry.substr(0, tab), std::stoul(entry.substr(tab + 1)));
    }
    ASSERT_EQ(marks.size(), 2u) << ref;
    EXPECT_EQ(marks[0].first, "Pump.Start");
    EXPECT_EQ(codeLines.at(marks[0].second - 1), "void start(void)");
    EXPECT_EQ(marks[1].first, " End ");
    EXPECT_EQ(codeLines.at(marks[1].second - 1), "//  End ");
}

// Line limit 100 and modules of 60 (with module.c's head), 50 and 120 lines: the first module
// alone, the second behind a head, the third behind a head although it passes the limit, and a
// fourth piece with the head alone, since the closing finds the third piece at the limit.
TEST_F(ModuleCodeFiles, PiecesAreCutAtModulesByTheLineLimit) {
    const std::string head = "/*\r\n * head\r\n */\r\n";
    ModuleSplitter splitter(100, head);
    const std::string modules[] = {head + lines(57, "first"), lines(50, "second"), lines(120, "third")};
    for (const std::string& code : modules) {
        splitter.addCode(countLineBreaks(code), code);
        splitter.closeModul();
    }
    EXPECT_EQ(splitter.finishPieces(),
              (std::vector<std::string>{modules[0], head + modules[1], head + modules[2], head}));
}

// The writer's pieces are the files module1.c, module2.c ...: the first starts with module.c's
// head, the others with the banner and the two includes; the code that the final step adds after
// the last module goes into the last one.
TEST_F(ModuleCodeFiles, ThePiecesAreWrittenAsNumberedModuleFiles) {
    CodeWriter::Format format;
    format.moduleLineLimit = 100;
    std::string first;
    {
        const auto writer = openWriter(format);
        first = writer->moduleCode();
        writer->writeModuleCode(lines(60, "first"));
        writer->moduleSplitter()->closeModul();
        writer->writeModuleCode(lines(95, "second"));
        writer->moduleSplitter()->closeModul();
    }
    EXPECT_EQ(filesIn(dir.path()).size(), 17u) << ::testing::PrintToString(filesIn(dir.path()));
    EXPECT_EQ(targetfiles::masked(dir.read("module1.c")), targetfiles::masked(first) + lines(60, "first"));
    EXPECT_EQ(targetfiles::masked(dir.read("module2.c")), pieceHead + lines(95, "second"));
    const std::string last = targetfiles::masked(dir.read("module3.c"));
    // The system's label with the remanent functions comes first, the module code's calls later.
    EXPECT_TRUE(last.starts_with(pieceHead + "\r\n// Label \x01*SysIntern    \r\n")) << last;
    EXPECT_NE(last.find("\r\nshort doACNPROC(short fnr)\r\n"), std::string::npos) << last;
    EXPECT_TRUE(last.ends_with("//  End \r\n")) << last;
    EXPECT_FALSE(std::filesystem::exists(dir / "module4.c"));
}

TEST_F(ModuleCodeFiles, WithoutALineLimitThereAreNoPieces) {
    {
        const auto writer = openWriter(CodeWriter::Format{});
        EXPECT_EQ(writer->moduleSplitter(), nullptr);
        writer->writeModuleCode(lines(500, "code"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "module1.c"));
}

TEST_F(ModuleCodeFiles, TheSplitterNeverCutsAModule) {
    ModuleSplitter splitter(10, "head\n");
    splitter.addCode(30, "big\n");
    splitter.closeModul();
    splitter.addCode(3, "small\n");
    splitter.closeModul();
    EXPECT_EQ(splitter.finishPieces(), (std::vector<std::string>{"big\n", "head\nsmall\n"}));
    EXPECT_EQ(countLines("a\nb"), 2);
    EXPECT_EQ(countLineBreaks("a\nb\n"), 2);
}

} // namespace
