#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The statement-language code of a file as a function group and as one function's body: the C
// text byte for byte, or the reporter's line under the context "ST", no code and a failed exit.
TEST(LumenoDumpStatements, TranslatesAFileAsAGroupOrAFunctionBody) {
    struct Case {
        const char* option;
        std::string code;
        int exitCode;
        std::string out;
        std::vector<std::string> toolLines;
    };
    const std::vector<Case> cases = {
        {"--st", "x := 1;\r\nIF x THEN f(); END_IF;\r\n", 0, "x = 1;\n\nif (x)\n{\n    f();\n}\n\n", {}},
        {"--st-function", "@@@Root.M@@@x := 1;", 0, "@@@Root.M@@@{\r\n    x = 1;\n\n}\r\n", {}},
        {"--st", "x := 1;\nIF x THEN\n", 1, "", {"[COMMON]\tST\tunexpected $end, line: 2"}},
        {"--st-function",
         "x )",
         1,
         "{\r\n}\r\n",
         {"[COMMON]\tST\tunexpected CLOSERBRAK, expecting SET or SEMILICON or OPENRBRAK, line: 0"}},
    };
    TempFolder sample;
    copySample(sample);
    for (const Case& c : cases) {
        sample.write("code.st", c.code);
        const Outcome outcome = runDump(sample.path(), {c.option, (sample.path() / "code.st").string()});
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.code << outcome.err;
        EXPECT_EQ(outcome.out, c.out) << c.code;
        EXPECT_EQ(outcome.toolLines, c.toolLines) << c.code;
    }
    const Outcome missing = runDump(sample.path(), {"--st", (sample.path() / "none.st").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("none.st\" could not be read"), std::string::npos) << missing.err;
}

} // namespace
