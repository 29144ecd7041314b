// Models grown past what a plant of the sample's kind holds (tools/modelgen --grow) still compile,
// or are refused with the reason, before the work that would only be thrown away: a definition
// with hundreds of sub-modules sums their energy in generated C that gcc takes without a warning,
// and a chain of sub-machines that would give a machine more than 127 states is refused by its
// count.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

Outcome growSample(const fs::path& project, const std::string& shape, int count) {
    return runTool(TEST_BIN_DIR "/modelgen",
                   {"--grow", shape, "--count", std::to_string(count), "--out", project.string()});
}

// The sample grown in the shape, compiled into `out`; `edit`, when given, changes the grown model
// first.
Outcome compileGrown(const std::string& shape, int count, const TempFolder& out,
                     const std::function<void(std::string&)>& edit = {}) {
    const TempFolder work;
    const fs::path project = work / "project";
    const Outcome made = growSample(project, shape, count);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    if (edit) {
        const fs::path file = project / "modul.xml";
        std::ifstream in(file, std::ios::binary);
        std::string model{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        edit(model);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << model;
    }
    return runDump(project, {"--compile", out.path().string()});
}

// A definition derived from the grown one, with an instance, as the sample's DoserDef is derived
// from PumpDef: it takes over the grown definition's machines.
void addDerivedDefinition(std::string& model) {
    const std::size_t end = model.find("</MODULDEF>");
    ASSERT_NE(end, std::string::npos);
    model.insert(end, "  <MODUL ID=\"GrowDerived\" Info=\"Abgeleitet\" BASEMODULES=\"GrowLeaf\">\n    </MODUL>\n  ");
    const std::string root = "<MODUL ID=\"System\"";
    const std::size_t rootBody = model.find('>', model.find(root));
    ASSERT_NE(rootBody, std::string::npos);
    model.insert(
        rootBody + 1,
        "\n      <SUBMODUL DID=\"64001\" Name=\"GrowDerived\" ID=\"GrowDerived\" SmType=\"0\" Desc=\"abgeleitet\"/>");
}

// gcc takes the compiled controller sources without a warning.
void expectGccTakesTheSources(const TempFolder& out) {
    for (const char* name : {"module.c", "source.c", "project.tio"}) {
        const std::string command = "gcc -fsyntax-only -std=c99 -Wall -Werror -x c -I '" + out.path().string() +
                                    "' -I '" FIXTURES_DIR "/target-runtime' '" + (out / name).string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
    }
}

// The errors among the lines for the modelling tool; the sample's own lines are warnings.
std::vector<std::string> errorLines(const Outcome& outcome) {
    std::vector<std::string> errors;
    std::copy_if(outcome.toolLines.begin(), outcome.toolLines.end(), std::back_inserter(errors),
                 [](const std::string& line) { return line.starts_with("[COMMON]\t"); });
    return errors;
}

// The lines for the modelling tool that hold the text.
std::vector<std::string> linesWith(const Outcome& outcome, const std::string& text) {
    std::vector<std::string> found;
    std::copy_if(outcome.toolLines.begin(), outcome.toolLines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.find(text) != std::string::npos; });
    return found;
}

TEST(CompileGrowth, AnyCountOfSubModulesSumsItsEnergyInCThatGccTakes) {
    for (const int count : {40, 400}) {
        SCOPED_TRACE(count);
        const TempFolder out;
        const Outcome compiled = compileGrown("instances", count, out);
        EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
        for (const std::string& line : compiled.toolLines) {
            EXPECT_EQ(line.find("Energy_Sum"), std::string::npos) << line;
        }
        // More parts than one equation holds are summed in partial sums that the root's sum adds up.
        const std::string structList = out.read("struct.lst");
        EXPECT_NE(structList.find("\tRoot.Energy_Sum_Foerderung_1\t"), std::string::npos);
        EXPECT_NE(structList.find("\tRoot.Energy_Sum_Foerderung\t"), std::string::npos);
        expectGccTakesTheSources(out);
    }
}

// An instance array larger than the model counts is refused with its place and the limit, before
// anything compiles: its size must not wrap to one instance, to a few thousand, or to a negative
// count taken for a missing size.
TEST(CompileGrowth, AnInstanceArrayBeyondTheLimitIsRefusedWithItsPlace) {
    for (const int count : {50000, 65537, 70000}) {
        SCOPED_TRACE(count);
        const TempFolder out;
        const Outcome compiled = compileGrown("instances", count, out);
        EXPECT_NE(compiled.exitCode, 0);
        const std::string refusal =
            "instance array Many: size " + std::to_string(count) + " lies beyond the largest size 32767";
        const auto refused =
            std::find_if(compiled.toolLines.begin(), compiled.toolLines.end(),
                         [&](const std::string& line) { return line.find(refusal) != std::string::npos; });
        ASSERT_NE(refused, compiled.toolLines.end()) << compiled.err;
        // The place of the sub-module entry in the model.
        EXPECT_NE(refused->find("/SUBMODUL/"), std::string::npos) << *refused;
        for (const std::string& line : compiled.toolLines) {
            EXPECT_EQ(line.find("Missing size of instance array"), std::string::npos) << line;
        }
    }
}

// Every element is written under its full name, so a tree that nests deeper and deeper writes
// files that grow with the square of its depth: the full names are counted on the definitions and
// a tree whose names pass the limit is refused before it is built, with the sum and the limit.
TEST(CompileGrowth, AModuleTreeWhoseFullNamesPassTheLimitIsRefusedBeforeItIsBuilt) {
    {
        const TempFolder out;
        const Outcome compiled = compileGrown("tree-depth", 300, out);
        EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
        EXPECT_TRUE(errorLines(compiled).empty()) << compiled.out;
    }
    const TempFolder out;
    const Outcome compiled = compileGrown("tree-depth", 10000, out);
    EXPECT_NE(compiled.exitCode, 0);
    const std::vector<std::string> errors = errorLines(compiled);
    ASSERT_EQ(errors.size(), 1u) << compiled.out;
    EXPECT_NE(errors[0].find("module tree : the full names of its elements add up to "), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(" bytes, more than the 33554432 a compilation writes"), std::string::npos) << errors[0];
    EXPECT_FALSE(fs::exists(out / "struct.lst"));
    EXPECT_FALSE(fs::exists(out / "module.c"));
}

TEST(CompileGrowth, ASubMachineChainThatWouldHoldTooManyStatesIsRefusedByItsCount) {
    // Each machine of the chain would take in the two states of every machine after it.
    const TempFolder out;
    const Outcome compiled = compileGrown("submachine-chain", 400, out);
    EXPECT_NE(compiled.exitCode, 0);
    // 400 machines of two states: Chain336 is the last to take in more than 127, and every machine
    // above it only by taking it in. The chain is refused once, for the machine the excess comes
    // from, with no follow-on errors of the machines left unexpanded.
    const std::vector<std::string> refusals = linesWith(compiled, "more than 127 states");
    ASSERT_EQ(refusals.size(), 1u) << compiled.out;
    EXPECT_NE(refusals[0].find("machine(Chain336) : more than 127 states"), std::string::npos) << refusals[0];
    for (const std::string& line : compiled.toolLines) {
        EXPECT_EQ(line.find("Unknown destination state"), std::string::npos) << line;
    }
    // Its names pass their limit deeper in the chain, from Chain367 on: the only other refusal.
    EXPECT_EQ(linesWith(compiled, "machine(Chain367) : state name ").size(), 1u) << compiled.out;
    EXPECT_EQ(errorLines(compiled).size(), 2u) << compiled.out;
}

// The same chain entered through entry points: each machine but the first is a sub-machine with
// an entry point and an exit point, and leads into the next through "In.E". Only the first machine
// is translated, and the chain is refused once, with no follow-on error of the transitions into the
// entry points of the references left unexpanded; also where a derived definition takes over the
// machines, refused ones among them.
TEST(CompileGrowth, ASubMachineChainEnteredThroughEntryPointsIsRefusedOnce) {
    for (const bool derived : {false, true}) {
        for (const int count : {45, 400}) {
            SCOPED_TRACE(count);
            SCOPED_TRACE(derived ? "with a derived definition" : "alone");
            const TempFolder out;
            const Outcome compiled =
                compileGrown("submachine-entry-chain", count, out, derived ? addDerivedDefinition : nullptr);
            EXPECT_NE(compiled.exitCode, 0);
            const std::vector<std::string> errors = errorLines(compiled);
            ASSERT_EQ(errors.size(), 1u) << compiled.out;
            EXPECT_NE(errors[0].find(count == 45 ? " : state name " : " : more than 127 states"), std::string::npos)
                << errors[0];
            EXPECT_TRUE(linesWith(compiled, "Unknown destination state").empty()) << compiled.out;
        }
    }
}

// Every reference of a chain prefixes the names of the states it copies with its own Name and an
// underscore, and a state's name is its state type's selection text of at most 127 characters. A
// chain of 32 machines referring to the next as "Sub" gives Chain0 the state Sub_..._A of 125
// characters and compiles into C that gcc takes; in a chain of 45 the names of Chain12 pass the
// limit first, and the chain is refused once for it, naming the state, with no follow-on error of
// the machines above it, which take its names in.
TEST(CompileGrowth, ASubMachineChainWhoseStateNamesPassTheSelectionTextsIsRefusedOnceWithTheName) {
    std::string prefixes;
    for (int depth = 0; depth < 31; ++depth) {
        prefixes += "Sub_";
    }
    {
        const TempFolder out;
        const Outcome compiled = compileGrown("submachine-chain", 32, out);
        EXPECT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
        EXPECT_TRUE(errorLines(compiled).empty()) << compiled.out;
        // The memory listing names the states by their selection texts.
        EXPECT_NE(out.read("memio.dok").find(prefixes + "A"), std::string::npos);
        expectGccTakesTheSources(out);
    }
    const TempFolder out;
    const Outcome compiled = compileGrown("submachine-chain", 45, out);
    EXPECT_NE(compiled.exitCode, 0);
    const std::vector<std::string> errors = errorLines(compiled);
    ASSERT_EQ(errors.size(), 1u) << compiled.out;
    EXPECT_NE(errors[0].find("machine(Chain12) : state name " + prefixes +
                             "Sub_A has 129 characters, more than the 127 a selection text holds"),
              std::string::npos)
        << errors[0];
}

} // namespace
