// A signed 1-byte element keeps its sign on the controller whatever sign the controller's compiler
// gives plain char: the oven's sources, built once as gcc builds them and once with unsigned plain
// char (the default of many controller compilers), start and run alike.

#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string runtimeFolder = std::string(FIXTURES_DIR) + "/target-runtime";

// Builds the compiled sources of `out` with the scheduler stand-in into `build`, every warning an
// error, the generated sources with `charFlag`; the program's path, or empty when one did not build.
std::string buildProgram(const fs::path& out, const fs::path& build, const std::string& charFlag) {
    fs::create_directories(build);
    std::vector<std::string> objects;
    bool built = true;
    const auto compile = [&](const fs::path& source, bool generated) {
        const fs::path object = build / (source.filename().string() + ".o");
        std::vector<std::string> arguments = {"-c", "-std=c99", "-Wall",      "-Werror", "-x",
                                              "c",  "-I",       out.string(), "-I",      runtimeFolder};
        if (generated && !charFlag.empty()) {
            arguments.push_back(charFlag);
        }
        arguments.insert(arguments.end(), {source.string(), "-o", object.string()});
        const Outcome gcc = runTool("/usr/bin/gcc", arguments);
        EXPECT_EQ(gcc.exitCode, 0) << source << " " << charFlag << "\n" << gcc.err << gcc.out;
        built = built && gcc.exitCode == 0;
        objects.push_back(object.string());
    };
    for (const char* name : {"module.c", "source.c", "project.tio"}) {
        compile(out / name, true);
    }
    for (const char* name : {"cycles.c", "runtime_calls.c"}) {
        compile(fs::path(runtimeFolder) / name, false);
    }
    const std::string program = (build / "cycles").string();
    std::vector<std::string> link = {"-o", program};
    link.insert(link.end(), objects.begin(), objects.end());
    if (!built || runTool("/usr/bin/gcc", link).exitCode != 0) {
        return {};
    }
    return program;
}

// What the program prints for `names` after INIT and one PERM cycle.
std::map<std::string, std::string> valuesAfterCycle(const std::string& program, const fs::path& structList,
                                                    const std::vector<std::string>& names) {
    std::string print = "PRINT";
    for (const std::string& name : names) {
        print += " " + name;
    }
    const ProgramOutcome run = runProgram(program, {structList.string()}, "INIT\nPERM\n" + print + "\n", 60);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::string> values;
    // The cycle lines hold no "=".
    std::istringstream pairs(run.out);
    for (std::string pair; pairs >> pair;) {
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            values[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
    }
    return values;
}

TEST(CompileTruth, ASignedByteKeepsItsSignWhateverSignPlainCharHas) {
    const TempFolder project;
    fs::copy_file(std::string(FIXTURES_DIR) + "/signed-byte/modul.xml", project / "modul.xml");
    const TempFolder out;
    const Outcome compiled = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    const fs::path structList = fs::exists(out / "struct.lst") ? out / "struct.lst" : project / "struct.lst";
    const std::vector<std::string> names = {"Root.Oven.Trim", "Root.Oven.Steps[0]", "Root.Oven.Steps[1]",
                                            "Root.Oven.Below", "Root.Oven.Sum"};
    const std::map<std::string, std::string> expected = {{"Root.Oven.Trim", "-5"},
                                                         {"Root.Oven.Steps[0]", "-7"},
                                                         {"Root.Oven.Steps[1]", "3"},
                                                         {"Root.Oven.Below", "1"},
                                                         {"Root.Oven.Sum", "-9"}};
    const TempFolder build;
    for (const std::string flag : {"", "-fsigned-char", "-funsigned-char"}) {
        SCOPED_TRACE(flag.empty() ? "gcc's own char" : flag);
        const std::string program = buildProgram(out.path(), build / (flag.empty() ? "plain" : flag), flag);
        ASSERT_FALSE(program.empty());
        EXPECT_EQ(valuesAfterCycle(program, structList, names), expected);
    }
}

} // namespace
