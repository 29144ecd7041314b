// The sample's target files as the final step leaves them: each file's parts in their order, the
// text file's head word, and every C file compiled against the run-time stand-ins.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whether the parts stand in the text in this order, each behind the one before.
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& parts) {
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = text.find(part, at);
        if (found == std::string::npos) {
            return ::testing::AssertionFailure() << "\"" << part << "\" not found behind byte " << at;
        }
        at = found + part.size();
    }
    return ::testing::AssertionSuccess();
}

TEST(LumenoDumpCompile, TheSamplesFilesStandInTheOrderOfTheFinalStep) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    EXPECT_TRUE(out.read("module.h").ends_with("#endif //_modul_h_\r\n"));
    EXPECT_TRUE(out.read("source.h").ends_with("#endif /* _source_h_ */\r\n"));
    const std::string io = out.read("project.io");
    EXPECT_LT(io.find("#endif //__project_io__"), io.find("#define QL_NumEcnt"));
    EXPECT_NE(out.read("module.c").find("// Label \x01*SysIntern    \r\n"), std::string::npos);
    const std::string tio = out.read("project.tio");
    EXPECT_TRUE(inOrder(tio, {"tab_e_dip[]", "tab_e_di[]", "tab_e_ai[]", "tab_e_ao[]", "tab_e_dop[]", "tab_e_do[]",
                              "tab_e_cnt[]", "tab_e_tim[]", "tab_e_gamma[]",
                              // The sample's embedded display of 128 by 64 pixels.
                              "QL_CONST short QL_MROM DispSizeX = 128;", "QL_CONST short QL_MROM maxcolumns = 21;",
                              "InitFlag = {", "InitPar = {", "\t0//Checksum\r\n};", "InitProc = {",
                              "\t0//Checksum\r\n};", "InitSystem = {", "\t0//Checksum\r\n};"}))
        << tio;
    // struct.lst's head record gives the images' lengths as the length defines do: each counts its
    // checksum once.
    const auto defined = [&io](const std::string& name) {
        const std::size_t at = io.find("#define " + name + "\t");
        return at == std::string::npos ? std::string("none")
                                       : io.substr(at + name.size() + 9, io.find("\r\n", at) - at - name.size() - 9);
    };
    const std::string list = out.read("struct.lst");
    EXPECT_NE(list.find("\r\n" + defined("MEM_PAR_LEN") + " ParamLen\r\n"), std::string::npos) << list;
    EXPECT_NE(list.find("\r\n" + defined("MEM_PROC_LEN") + " ProcLen\r\n"), std::string::npos) << list;
    const std::string ctr = out.read("ctr.txt");
    EXPECT_TRUE(ctr.starts_with(std::string("\x02\x00\x04\x00", 4)));
    EXPECT_EQ(ctr.size() % 2, 0u);

    // The final step's C files compile, and so does project.tio.
    for (const char* name : {"module.c", "source.c", "project.tio"}) {
        const Outcome gcc =
            runTool("/usr/bin/gcc", {"-x", "c", "-c", "-std=c99", "-Wall", "-Werror", "-I", out.path().string(), "-I",
                                     std::string(FIXTURES_DIR) + "/target-runtime", (out / name).string(), "-o",
                                     (out.path().parent_path() / "x.o").string()});
        EXPECT_EQ(gcc.exitCode, 0) << name << "\n" << gcc.err << gcc.out;
    }
}

} // namespace
