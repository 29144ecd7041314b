// lumeno-dump --compile runs the controller export's design compilation without a display and
// writes the target files into the folder given; what it writes compiles against the stand-ins of
// the controller's run-time headers.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> plus(std::vector<std::string> names, const std::vector<std::string>& more) {
    names.insert(names.end(), more.begin(), more.end());
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string> targetFiles{"ctr.ini",    "ctr.txt",     "distrib.c", "distrib.h", "doku.ini",
                                           "doku.txt",   "ksml.bmp",    "module.c",  "module.h",  "module.ref",
                                           "project.io", "project.tio", "qlnum.h",   "source.c",  "source.h"};

// gcc compiles the generated C file against the output folder and the run-time stand-ins.
void compiles(const TempFolder& out, const std::string& name) {
    const Outcome gcc = runTool("/usr/bin/gcc", {"-c", "-std=c99", "-Wall", "-Werror", "-I", out.path().string(), "-I",
                                                 std::string(FIXTURES_DIR) + "/target-runtime", (out / name).string(),
                                                 "-o", (out.path().parent_path() / "x.o").string()});
    EXPECT_EQ(gcc.exitCode, 0) << name << "\n" << gcc.err << gcc.out;
}

// Whether a line for the modelling tool says that the file could not be made.
bool namesUnwritten(const Outcome& run, const std::string& name) {
    return std::any_of(run.toolLines.begin(), run.toolLines.end(), [&](const std::string& line) {
        return line.find("couldn't open \"" + name + "\"") != std::string::npos;
    });
}

// The line of module.c that module.ref's end mark names.
std::string lineOfEndMark(const TempFolder& out) {
    const std::string ref = out.read("module.ref");
    const std::size_t at = ref.find(" End \t");
    if (at == std::string::npos) {
        return "no end mark in module.ref";
    }
    const int line = std::stoi(ref.substr(at + 6));
    const std::string code = out.read("module.c");
    std::size_t start = 0;
    for (int i = 1; i < line && start != std::string::npos; ++i) {
        start = code.find('\n', start);
        start = start == std::string::npos ? start : start + 1;
    }
    return start == std::string::npos ? "" : code.substr(start, code.find("\r\n", start) - start);
}

// The sample turns the element index on (EI=0): its seven files come with the target files.
TEST(LumenoDumpCompile, TheSampleCompilesIntoTheTargetAndElementIndexFiles) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(folderEntries(out.path()), plus(targetFiles, {"QLI.Def", "QLI.java", "QLI_DIFF.IDX", "QLI_Meta.c",
                                                            "QLI_OffTab.c", "QLI_PntTab.c", "QLI_Text.c"}));
    EXPECT_EQ(out.read("ksml.bmp"), "e");
    EXPECT_EQ(lineOfEndMark(out), "//  End ");
    for (const char* name : {"module.c", "source.c"}) {
        compiles(out, name);
    }
    // Nothing generated lands in the project.
    EXPECT_FALSE(std::filesystem::exists(sample / "module.c"));
}

// The sample's system texts reach both text files in its two controller languages: the word of
// two tables with 4-byte offsets, the German text in the 8-bit code page, the English one.
TEST(LumenoDumpCompile, TheSampleWritesItsSystemTextsIntoBothTextFiles) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {"ctr.txt", "doku.txt"}) {
        const std::string texts = out.read(name);
        EXPECT_EQ(texts.substr(0, 4), std::string("\x02\x00\x04\x00", 4)) << name;
        EXPECT_NE(texts.find("Pumpe l\xE4uft\n"), std::string::npos) << name;
        EXPECT_NE(texts.find("Pump running\n"), std::string::npos) << name;
        EXPECT_EQ(texts.size() % 2, 0u) << name;
    }
}

TEST(LumenoDumpCompile, SettingsAddSplitSourcesAndModuleFilesAndDropTheDocumentation) {
    const TempFolder project;
    std::filesystem::copy_file(std::string(FIXTURES_DIR) + "/compile-split/modul.xml", project / "modul.xml");
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> expected =
        plus(targetFiles, {"module1.c", "source_eldef.c", "source_helpvar.c", "source_moddef.c", "source_visdef.c"});
    expected.erase(std::find(expected.begin(), expected.end(), "doku.ini"));
    EXPECT_EQ(folderEntries(out.path()), expected);
    EXPECT_EQ(out.read("ksml.bmp"), "e");
    // The texts are padded to the data alignment 4 with 'e'.
    EXPECT_EQ(out.read("ctr.txt").size() % 4, 0u);
    for (const std::string& name : expected) {
        if (name.ends_with(".c")) {
            compiles(out, name);
        }
    }
}

// A target file that cannot be made ends the compilation with its name, and nothing is written.
TEST(LumenoDumpCompile, AFileThatCannotBeWrittenIsNamedAndTheRunFails) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    std::filesystem::create_directory(out / "source.h");
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(namesUnwritten(run, "source.h")) << run.out << run.err;
    EXPECT_EQ(folderEntries(out.path()), std::vector<std::string>{"source.h"});

    out.write("file", "not a folder");
    const Outcome blocked = runDump(sample.path(), {"--compile", (out / "file" / "sub").string()});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_TRUE(namesUnwritten(blocked, "module.c")) << blocked.out << blocked.err;
}

// The communication distribution follows the export: the letter and the burst groups of the
// fixture's inputs and outputs, whose copy functions compile.
TEST(LumenoDumpCompile, TheDistributionTablesFollowTheExport) {
    const TempFolder project;
    std::filesystem::copy_file(std::string(FIXTURES_DIR) + "/com-distribution/modul.xml", project / "modul.xml");
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string header = out.read("distrib.h");
    for (const char* type : {"ComTab_a_Burstblock", "ComTab_B1_Burstblock", "ComTab_C2_Burstblock"}) {
        EXPECT_NE(header.find(std::string("} ") + type + ";\r\n"), std::string::npos) << type;
    }
    EXPECT_NE(header.find("\tcom_Pump_Temp;\r\n"), std::string::npos) << header;
    const std::string source = out.read("distrib.c");
    EXPECT_NE(source.find("\tcomtab->com_Alarm = di_test(&tab_e_di["), std::string::npos) << source;
    EXPECT_NE(source.find("\tdo_write(&tab_e_do["), std::string::npos) << source;
    compiles(out, "distrib.c");

    const TempFolder blocked;
    std::filesystem::create_directory(blocked / "distrib.h");
    const Outcome failed = runDump(project.path(), {"--compile", blocked.path().string()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(namesUnwritten(failed, "distrib.h")) << failed.out << failed.err;
    EXPECT_FALSE(std::filesystem::exists(blocked / "distrib.c"));
}

} // namespace
