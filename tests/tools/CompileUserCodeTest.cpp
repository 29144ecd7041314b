// The user code of a compiled model as it reaches the target files: long code of the shapes that
// give no place to cut a run (table rows, comment lines, statement-language IFs nested deep)
// compiles into C that gcc takes, written as the model wrote it; and with numbered module files an
// error in a definition's code is reported once, at its place.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

// The code of the definition GrowLeaf in module.c: from its label line to the next one.
std::string growLeafCode(const std::string& moduleC) {
    const std::size_t start = moduleC.find("// Label \x01GrowLeaf ");
    if (start == std::string::npos) {
        return {};
    }
    return moduleC.substr(start, moduleC.find("// Label \x01", start + 1) - start);
}

TEST(CompileUserCode, LongCodeWithoutStatementEndsCompilesAsWritten) {
    struct Case {
        const char* shape;
        int count;
        // A line that the code holds once per count, as the model wrote it.
        const char* line;
        std::size_t lines;
    };
    // Each more than one run long (64 KB) in the one definition.
    const Case cases[] = {
        {"table-lines", 30000, "\r\n\t999,\r\n", 30},
        {"comment-blocks", 400 * 1024, "\r\n\t * Hinweis 1: $Value wird unten gesetzt\r\n", 2},
        // Each level indented further: 300 deep is some 550 KB of C.
        {"nested-ifs", 300, "if (", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const TempFolder work;
        const fs::path project = work / "project";
        const Outcome made = runTool(TEST_BIN_DIR "/modelgen", {"--grow", c.shape, "--count", std::to_string(c.count),
                                                                 "--out", project.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const TempFolder out;
        const Outcome compiled = runDump(project, {"--compile", out.path().string()});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.err << compiled.out;
        const std::string code = growLeafCode(out.read("module.c"));
        ASSERT_GT(code.size(), 64u * 1024);
        EXPECT_GE(occurrences(code, c.line), c.lines) << c.line;
        // No reference failed; those in comments stay as written, the others are resolved.
        EXPECT_EQ(occurrences(code, "SValue"), 0u);
        if (std::string(c.shape) != "comment-blocks") {
            EXPECT_EQ(occurrences(code, "$Value"), 0u) << code.substr(code.find("$Value") - 200, 300);
        }
        const std::string command = "gcc -fsyntax-only -std=c99 -Wall -Werror -x c -I '" + out.path().string() +
                                    "' -I '" FIXTURES_DIR "/target-runtime' '" + (out / "module.c").string() +
                                    "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

// The sample with numbered module files of 40 lines and a reference to an element that the
// definition lacks: one error for it, at the method that holds it, and the compilation fails; the
// numbered files together hold the code of module.c.
TEST(CompileUserCode, WithNumberedModuleFilesAnErrorInTheCodeIsReportedOnceAtItsPlace) {
    const TempFolder sample;
    copySample(sample);
    editModel(sample, "Ctr=\"", "Ctr=\"SMC=40, ");
    editModel(sample, "NAME=\"Stop\" TYP=\"LOCAL\" RET=\"void\" ARGS=\"(void)\"><![CDATA[{\n\t$Flush = 1;",
              "NAME=\"Stop\" TYP=\"LOCAL\" RET=\"void\" ARGS=\"(void)\"><![CDATA[{\n\t$Flush = 1;\n\t$Nowhere = 2;");
    const TempFolder out;
    const Outcome compiled = runDump(sample.path(), {"--compile", out.path().string()});
    EXPECT_NE(compiled.exitCode, 0);
    std::vector<std::string> reports;
    std::copy_if(compiled.toolLines.begin(), compiled.toolLines.end(), std::back_inserter(reports),
                 [](const std::string& line) { return line.find("Nowhere") != std::string::npos; });
    ASSERT_EQ(reports.size(), 1u) << compiled.out;
    EXPECT_NE(reports[0].find("Stop"), std::string::npos) << reports[0];
    std::vector<std::string> errors;
    std::copy_if(compiled.toolLines.begin(), compiled.toolLines.end(), std::back_inserter(errors),
                 [](const std::string& line) {
                     return line.starts_with("[COMMON]\t") || line.starts_with("[COMPILER]\t");
                 });
    EXPECT_EQ(errors.size(), 1u) << compiled.out;
}

} // namespace
