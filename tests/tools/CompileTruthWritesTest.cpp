// What a design compilation leaves on the disk: a target's files are put in place together once
// it is complete, so a compilation that fails or counts an error leaves every file of the last one
// that succeeded; `--compile OUT` writes into OUT alone, while the program's own compilation
// writes into the project.

#include "platform/Files.h"
#include "support/HeadlessProgram.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Every file under the folder with its bytes, by its path inside the folder.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        files[name] = entry.is_regular_file() ? platform::readFileBytes(entry.path()).value_or("unreadable")
                                              : std::string("(not a file)");
    }
    return files;
}

// The files that differ between two snapshots, the missing and the new ones included.
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        if (now == after.end() || now->second != bytes) {
            changed.push_back(name);
        }
    }
    for (const auto& [name, bytes] : after) {
        if (!before.contains(name)) {
            changed.push_back(name);
        }
    }
    return changed;
}

// A line more in the tank's refill code: module.c of a compilation after it is not the one before.
void changeTheCode(const TempFolder& project) {
    editModel(project, "\t$Tank.Level = level + 1;\n", "\t$Tank.Level = level + 1;\n\tlevel = level + 2;\n");
}

// Puts a folder where the compilation writes the file, so that the file cannot be written; what
// stood there goes, and the snapshot no longer holds it.
void blockFile(const std::filesystem::path& folder, const std::string& name,
               std::map<std::string, std::string>& expected) {
    std::filesystem::remove(folder / name);
    std::filesystem::create_directory(folder / name);
    expected[name] = "(not a file)";
}

// The headless start of the program's controller export on a project, as the modelling tool does.
class ProgramCompilation : public HeadlessProgram {
public:
    ProgramOutcome run(const TempFolder& project) const {
        return HeadlessProgram::run(project, {"/EXPCTR", "/NO_BREAK"});
    }
};

} // namespace

// A second compilation that fails, wherever it fails, leaves every file of the first one as it
// was, although its model would have made other files; nothing of its own is left behind. The
// cases fail in the element-index export before the target, in the target's system pass, after
// the target's final step, at its precompiled header, in the simulation export's distribution and
// at the memory-layout list that comes last; with a model error that the compilation counts
// and goes on after; and with a model that does not parse, which ends the run before any export.
TEST(CompileTruth, AFailedCompilationLeavesTheFilesOfTheLastGoodOne) {
    struct Case {
        const char* blocked; // a file that cannot be written; null: the model has an error instead
        const char* from = "Name=\"StartTime\"";
        const char* to = "Name=\"Start-Time\"";
    };
    const Case cases[] = {
        {"QLI.Def"},   {"dev_def.h"},  {"preserveSys.c"}, {"stdafx.h"},
        {"distrib.c"}, {"struct.lst"}, {nullptr},         {nullptr, "<MODUL ID=\"System\"", "<MODUL ID=\"System\"<"}};
    for (const Case& c : cases) {
        const std::string name = c.blocked ? c.blocked : std::string("the model edited to ") + c.to;
        const TempFolder sample;
        copySample(sample);
        const TempFolder out;
        const Outcome good = runDump(sample.path(), {"--compile", out.path().string()});
        ASSERT_EQ(good.exitCode, 0) << good.err;
        ASSERT_TRUE(std::filesystem::exists(out / "module.c"));

        changeTheCode(sample);
        std::map<std::string, std::string> expected = snapshot(out.path());
        if (c.blocked) {
            blockFile(out.path(), c.blocked, expected);
        } else {
            editModel(sample, c.from, c.to);
        }
        // Each file is checked on its own below; the log tells what the failed run did.
        expected.erase("Common.log");
        const Outcome failed = runDump(sample.path(), {"--compile", out.path().string()});
        EXPECT_NE(failed.exitCode, 0) << name << "\n" << failed.err;
        std::map<std::string, std::string> after = snapshot(out.path());
        after.erase("Common.log");
        EXPECT_EQ(changedFiles(expected, after), std::vector<std::string>{}) << name;
        if (c.blocked) {
            const std::string said = "couldn't open \"" + std::string(c.blocked) + "\"";
            EXPECT_TRUE(std::any_of(failed.toolLines.begin(), failed.toolLines.end(),
                                    [&](const std::string& line) { return line.find(said) != std::string::npos; }))
                << name << "\n"
                << failed.out;
        }
    }
    // The same compilation where nothing stands in its way puts its own files in place.
    const TempFolder sample;
    copySample(sample);
    changeTheCode(sample);
    const TempFolder out;
    ASSERT_EQ(runDump(sample.path(), {"--compile", out.path().string()}).exitCode, 0);
    EXPECT_NE(out.read("module.c").find("\tlevel = level + 2;"), std::string::npos);
}

// lumeno-dump --compile OUT leaves the project byte for byte, its list struct.lst included, and
// OUT holds what the compilation wrote: the preserve tables, which compile, struct.lst in the
// layout the program's running modes read, the model as XML when the settings ask for it, the
// list of unused texts and the log.
TEST(CompileTruth, ACompilationIntoAnotherFolderLeavesTheProjectAsItWas) {
    const TempFolder sample;
    copySample(sample);
    editModel(sample, "Ctr=\"", "Ctr=\"GX=1, ");
    const std::map<std::string, std::string> before = snapshot(sample.path());
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(changedFiles(before, snapshot(sample.path())), std::vector<std::string>{});

    for (const char* name : {"preservePar.c", "preserveSys.c", "preserveProc.c", "struct.lst", "instances.xml",
                             "unused.txt", "Common.log", "module.c"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(out / name)) << name;
    }
    for (const char* name : {"preservePar.c", "preserveSys.c", "preserveProc.c"}) {
        EXPECT_NE(out.read(name).find("const unsigned short QL_TabPreserve"), std::string::npos) << name;
        const Outcome gcc = runTool("/usr/bin/gcc", {"-c", "-std=c99", "-Wall", "-Werror", (out / name).string(), "-o",
                                                     (out.path().parent_path() / "p.o").string()});
        EXPECT_EQ(gcc.exitCode, 0) << name << "\n" << gcc.err;
    }
    // The running modes take their elements' places from the list the compilation wrote.
    const TempFolder running;
    copySample(running);
    std::filesystem::copy_file(out / "struct.lst", running / "struct.lst",
                               std::filesystem::copy_options::overwrite_existing);
    const Outcome read = runDump(running.path(), {"--read-struct-lst"});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out.find("missing "), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("entry "), std::string::npos) << read.out;
    EXPECT_NE(out.read("Common.log").find("alles exportiert"), std::string::npos);
}

// The program's own compilation is the project's: its files go into the project folder. One that
// fails after it keeps every one of them, and leaves none of its temporary files behind.
TEST(CompileTruth, TheProgramsCompilationWritesTheProjectAndAFailedOneKeepsIt) {
    const ProgramCompilation compilation;
    const TempFolder project;
    copySample(project);
    const std::string sampleList = project.read("struct.lst");
    const ProgramOutcome good = compilation.run(project);
    ASSERT_EQ(good.exitCode, 0) << good.err;
    for (const char* name : {"module.c", "source.c", "ctr.ini", "QLI.Def", "preservePar.c", "preserveSys.c",
                             "preserveProc.c", "verteilte.txt", "stdafx.h", "qlnum.h"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(project / name)) << name;
    }
    EXPECT_NE(project.read("struct.lst"), sampleList);

    changeTheCode(project);
    std::map<std::string, std::string> expected = snapshot(project.path());
    expected.erase("modul.xml");
    blockFile(project.path(), "QLI.Def", expected);
    expected.erase("Common.log");
    const ProgramOutcome failed = compilation.run(project);
    EXPECT_NE(failed.exitCode, 0) << failed.err;
    std::map<std::string, std::string> after = snapshot(project.path());
    after.erase("modul.xml");
    after.erase("Common.log");
    EXPECT_EQ(changedFiles(expected, after), std::vector<std::string>{});
    EXPECT_EQ(project.read("Common.log").find("alles exportiert"), std::string::npos);
}
