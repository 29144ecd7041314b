// A module entry of array size 0 makes its definition's data global, and its module an element
// pointer table that the controller picks at run time. The table's rows name the records the
// export writes; an element that has none (the energy sums and totals of the sample's energy
// group, computed elements) keeps its row, NULL, so that the numbers of the others hold and gcc
// takes the sources.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The rows of the pointer table `table` of source.c, in order.
std::vector<std::string> tableRows(const std::string& source, const std::string& table) {
    const std::size_t head = source.find("Elemente_" + table + "[] = {");
    if (head == std::string::npos) {
        ADD_FAILURE() << "no table " << table;
        return {};
    }
    const std::size_t end = source.find("};", head);
    const std::string body = source.substr(head, end - head);
    static const std::regex row(R"(\t\(CElement\*\)([^,]+),//)");
    std::vector<std::string> rows;
    for (std::sregex_iterator it(body.begin(), body.end(), row), last; it != last; ++it) {
        rows.push_back(it->str(1));
    }
    return rows;
}

TEST(CompileTruth, AZeroSizeArrayOfADefinitionWithEnergyGroupsCompiles) {
    const TempFolder project;
    copySample(project);
    editModel(project, "<SUBMODUL DID=\"37\"",
              "<SUBMODUL DID=\"9100\" Name=\"Glob\" ID=\"GlobDef\" SmType=\"0\" ArraySize=\"0\"/>\n"
              "      <SUBMODUL DID=\"37\"");
    editModel(project, "<MODUL ID=\"ReserveDef\"",
              "<MODUL ID=\"GlobDef\" Info=\"Global\">\n"
              "      <ELEMENT DID=\"9101\" Name=\"Limit\" ID=\"TLevel\" AssignType=\"PAR\" FormatString=\"SV=5\" "
              "Desc=\"Grenze\"/>\n"
              "      <ELEMENT DID=\"9102\" Name=\"Gain\" ID=\"TLevel\" AssignType=\"PAR\" FormatString=\"SV=7\" "
              "Desc=\"Faktor\"/>\n"
              "    </MODUL>\n"
              "    <MODUL ID=\"ReserveDef\"");
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string source = out.read("source.c");
    EXPECT_EQ(tableRows(source, "Glob"), (std::vector<std::string>{"&Glob_Limit", "&Glob_Gain", "NULL", "NULL"}));
    for (const char* name : {"module.c", "source.c", "project.tio"}) {
        const fs::path object = out / (std::string(name) + ".o");
        const Outcome gcc =
            runTool("/usr/bin/gcc",
                    {"-c", "-std=c99", "-Wall", "-Werror", "-x", "c", "-I", out.path().string(), "-I",
                     std::string(FIXTURES_DIR) + "/target-runtime", (out / name).string(), "-o", object.string()});
        EXPECT_EQ(gcc.exitCode, 0) << name << "\n" << gcc.err << gcc.out;
    }
}

} // namespace
