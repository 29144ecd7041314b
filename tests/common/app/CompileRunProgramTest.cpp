// The design compilation as the modelling tool starts it: common /EXPCTR /NO_BREAK without a
// display writes the target files into the project folder, runs the project's copy batches and
// ends with an exit code that tells whether it succeeded.

#include "support/HeadlessProgram.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

// A headless start of the controller export on `project`.
class Compilation : public HeadlessProgram {
public:
    ProgramOutcome run(const TempFolder& project) const {
        return HeadlessProgram::run(project, {"/EXPCTR", "/NO_BREAK"});
    }
};

void writeScript(const TempFolder& project, const std::string& name, const std::string& body) {
    project.write(name, "#!/bin/sh\n" + body + "\n");
}

// The sample's model with its Desk settings extended by `settings` (", "-separated).
void addDeskSettings(const TempFolder& project, const std::string& settings) {
    std::string model = project.read("modul.xml");
    const std::size_t at = model.find("Desk=\"");
    ASSERT_NE(at, std::string::npos);
    model.insert(at + 6, settings + ", ");
    project.write("modul.xml", model);
}

// The sample's model with its first `from` made `to`; an empty `to` takes out the whole element
// that `from` begins.
void editModel(const TempFolder& project, const std::string& from, const std::string& to) {
    std::string model = project.read("modul.xml");
    const std::size_t at = model.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    model.replace(at, to.empty() ? model.find("/>", at) + 2 - at : from.size(), to);
    project.write("modul.xml", model);
}

// gcc compiles a generated C file against the project folder and the run-time stand-ins.
void compiles(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path object = folder.parent_path() / (folder.filename().string() + ".o");
    const std::string command = "gcc -c -std=c99 -Wall -Werror -x c -I '" + folder.string() + "' -I '" +
                                std::string(FIXTURES_DIR) + "/target-runtime' '" + (folder / name).string() + "' -o '" +
                                object.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << folder << " " << name;
    std::filesystem::remove(object);
}

void compiles(const TempFolder& project, const std::string& name) {
    compiles(project.path(), name);
}

// The bytes of a generated file with the banners' dates made alike.
std::string withoutBannerDates(std::string text) {
    const std::string start = " * Generated on ";
    for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        text.replace(at, text.find("\r\n", at) - at, start);
    }
    return text;
}

std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CompileRun, TheProgramCompilesTheSampleIntoItsProjectFolder) {
    const Compilation compilation;
    const TempFolder project;
    copySampleProject(project.path());

    const ProgramOutcome outcome = compilation.run(project);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    for (const char* name :
         {"module.c",    "module.h",  "module.ref",    "source.c",           "source.h",      "project.io",
          "project.tio", "qlnum.h",   "ctr.txt",       "doku.txt",           "ctr.ini",       "doku.ini",
          "ksml.bmp",    "dev_def.h", "memio.dok",     "preservePar.c",      "preserveSys.c", "preserveProc.c",
          "struct.lst",  "stdafx.h",  "verteilte.txt", "UseCaseDiagrams.txt", "simulation.c"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(project / name)) << name;
    }
    EXPECT_NE(project.read("Common.log").find("(alles exportiert)"), std::string::npos) << project.read("Common.log");
    // The module tree with the signals that cross modules; the system's Refill reads the tank's level.
    const std::string tree = project.read("verteilte.txt");
    EXPECT_EQ(tree.rfind("Anfang Root \r\n", 0), 0U) << tree;
    EXPECT_TRUE(tree.ends_with("Ende Root \r\n")) << tree;
    EXPECT_NE(tree.find("$Tank.Level (nach Root)\r\n"), std::string::npos) << tree;
    // The PC simulation build finds the code statistics at the end of project.tio.
    const std::string tio = project.read("project.tio");
    const std::size_t statistics = tio.rfind("#ifndef ___CTR___\r\nlong ElemNumbers[] = { ");
    ASSERT_NE(statistics, std::string::npos);
    EXPECT_NE(tio.find("char NodeNames[] = \"", statistics), std::string::npos);
    EXPECT_TRUE(tio.ends_with("\";\r\n#endif\r\n")) << tio.substr(statistics);
    EXPECT_NE(project.read("project.io").find("extern long ElemNumbers[];\r\n"), std::string::npos);
    const std::size_t export_ = outcome.err.find("Export ...");
    const std::size_t sim = outcome.err.find("Export Sim...");
    const std::size_t copy = outcome.err.find("copy Files...");
    EXPECT_TRUE(export_ < sim && sim < copy && copy != std::string::npos) << outcome.err;
    for (const char* name : {"module.c", "source.c", "project.tio"}) {
        compiles(project, name);
    }

    // lumeno-dump --compile runs the same compilation: the files of its output folder and of the
    // project it compiled are those of the program's project folder.
    const TempFolder other;
    copySampleProject(other.path());
    const TempFolder out;
    const ProgramOutcome dump = runProgram(std::string(TEST_BIN_DIR) + "/lumeno-dump",
                                           {"--project", other.path().string(), "--compile", out.path().string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    // The project it compiled stays as it was, its struct.lst too: the files of both folders.
    std::vector<std::string> dumped = entries(out.path());
    for (const std::string& name : entries(other.path())) {
        dumped.push_back(name);
    }
    std::sort(dumped.begin(), dumped.end());
    dumped.erase(std::unique(dumped.begin(), dumped.end()), dumped.end());
    EXPECT_EQ(dumped, entries(project.path()));
    // The same bytes but the banners' dates; the logs tell of their own runs.
    for (const std::string& name : entries(project.path())) {
        if (name.ends_with(".log") || !std::filesystem::is_regular_file(project / name)) {
            continue;
        }
        const std::filesystem::path written = std::filesystem::exists(out / name) ? out / name : other / name;
        std::ifstream in(written, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(withoutBannerDates(bytes), withoutBannerDates(project.read(name))) << name;
    }
}

// The sample's compiled sources, linked with the run-time stand-ins and their scheduler, run the
// cycles that standard input names.
TEST(CompileRun, TheCompiledSampleRunsItsTasksInCycles) {
    const Compilation compilation;
    const TempFolder project;
    copySampleProject(project.path());
    ASSERT_EQ(compilation.run(project).exitCode, 0);

    const std::string runtime = std::string(FIXTURES_DIR) + "/target-runtime";
    const TempFolder build;
    std::vector<std::string> objects;
    const auto compile = [&](const std::string& source, const std::string& language) {
        const std::string object = (build / (std::filesystem::path(source).filename().string() + ".o")).string();
        const std::string command = "gcc -c -std=c99 -Wall -Werror -x " + language + " -I '" + project.path().string() +
                                    "' -I '" + runtime + "' '" + source + "' -o '" + object + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << source;
        objects.push_back(object);
    };
    for (const char* name : {"module.c", "source.c", "project.tio"}) {
        compile((project / name).string(), "c");
    }
    for (const char* name : {"cycles.c", "runtime_calls.c"}) {
        compile(runtime + "/" + name, "c");
    }
    const std::string program = (build / "cycles").string();
    std::string link = "gcc -o '" + program + "'";
    for (const std::string& object : objects) {
        link += " '" + object + "'";
    }
    ASSERT_EQ(std::system((link + " 2>&1").c_str()), 0);

    // The scheduler lays its IO memory out as the compiled list says.
    const std::string list = (project / "struct.lst").string();
    const ProgramOutcome cycles = runProgram(program, {list}, "INIT\nPARAMUPD PERM\nPERM\n", 30);
    EXPECT_EQ(cycles.exitCode, 0) << cycles.err;
    EXPECT_EQ(cycles.out, "cycle 1: INIT\ncycle 2: PARAMUPD PERM\ncycle 3: PERM\n");
    // A task the controller does not have stops the scheduler with an error.
    const ProgramOutcome unknown = runProgram(program, {list}, "PERM\nIDLE\n", 30);
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown task \"IDLE\""), std::string::npos) << unknown.err;
}

// A run that could not compile ends with exit code 1, and as a good one does, on the closing step
// and the count of its errors, which is not none.
TEST(CompileRun, AFailedCompilationEndsTheProgramWithAnError) {
    struct Case {
        const char* what;
        void (*prepare)(const TempFolder& project);
    };
    const Case cases[] = {
        {"a target file that cannot be written",
         [](const TempFolder& project) { std::filesystem::create_directory(project / "source.h"); }},
        {"an element name that is no C name, which an equation refers to",
         [](const TempFolder& project) { editModel(project, "Name=\"Reserve\" ID=", "Name=\"Re-serve\" ID="); }},
        {"an element name that is no C name",
         [](const TempFolder& project) { editModel(project, "Name=\"Site\" ID=", "Name=\"Si-te\" ID="); }},
        {"no module definition \"System\"",
         [](const TempFolder& project) {
             std::string model = project.read("modul.xml");
             for (std::size_t at = model.find("\"System\""); at != std::string::npos; at = model.find("\"System\"")) {
                 model.replace(at, 8, "\"Systen\"");
             }
             project.write("modul.xml", model);
         }},
    };
    const Compilation compilation;
    for (const Case& c : cases) {
        const TempFolder project;
        copySampleProject(project.path());
        c.prepare(project);
        const ProgramOutcome outcome = compilation.run(project);
        EXPECT_EQ(outcome.exitCode, 1) << c.what;
        EXPECT_EQ(project.read("Common.log").find("(alles exportiert)"), std::string::npos) << c.what;
        const std::size_t end = outcome.err.rfind("Process: ");
        ASSERT_NE(end, std::string::npos) << c.what << "\n" << outcome.err;
        const std::string closing = outcome.err.substr(end);
        EXPECT_TRUE(std::regex_search(closing, std::regex("^Process: Finish \\.\\.\\.\n[1-9][0-9]* Errors?\n")))
            << c.what << "\n"
            << outcome.err;
    }
}

// The batches get their argument as one word: what the model gives is never read by a shell.
TEST(CopyBatches, EachBatchRunsInTheProjectFolderWithItsArgumentAsOneWord) {
    const Compilation compilation;
    const TempFolder project;
    copySampleProject(project.path());
    addDeskSettings(project, "RV=$(touch pwned)&amp;x");
    writeScript(project, "copy_verz.sh", "printf '%s|' \"$#\" \"$1\" > target.txt; pwd > target-folder.txt");
    writeScript(project, "o_copy.sh", "printf '%s|' \"$#\" \"$1\" > closing.txt; pwd > closing-folder.txt");

    const ProgramOutcome outcome = compilation.run(project);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(project.read("target.txt"), "1|$(touch pwned)&x|");
    EXPECT_EQ(project.read("closing.txt"), "1|Ctr|");
    const std::string folder = std::filesystem::canonical(project.path()).string() + "\n";
    EXPECT_EQ(project.read("target-folder.txt"), folder);
    EXPECT_EQ(project.read("closing-folder.txt"), folder);
    EXPECT_FALSE(std::filesystem::exists(project / "pwned"));
    const std::string log = project.read("Common.log");
    EXPECT_NE(log.find(" copy_verz.sh $(touch pwned)&x ok\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" o_copy.sh Ctr ok\r\n"), std::string::npos) << log;
}

// A project without the scripts, or with only the other system's batches, compiles as well; each
// missing script is one line of the log.
TEST(CopyBatches, AMissingScriptIsOneLogLine) {
    const Compilation compilation;
    const TempFolder project;
    copySampleProject(project.path());
    project.write("o_copy.bat", "copy *.c ..\\target\r\n");

    const ProgramOutcome outcome = compilation.run(project);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::string log = project.read("Common.log");
    for (const char* line : {"kein copy-batch copy_verz.sh\r\n", "kein copy-batch o_copy.sh\r\n"}) {
        const std::size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << line << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << line;
    }
}

// A batch that fails or does not end in time is logged and reported, and the run fails: the
// target's files may not be where the project expects them.
TEST(CopyBatches, AFailingOrHangingBatchIsReportedAndTheRunFails) {
    struct Case {
        const char* body;
        const char* logged;
    };
    const Case cases[] = {
        {"exit 3", "starting copy-batch: exit code 3 o_copy.sh Ctr\r\n"},
        // The log is UTF-8.
        {"sleep 6", "starting copy-batch: hat sich nicht ordnungsgem\xC3\xA4\xC3\x9F beendet o_copy.sh Ctr\r\n"},
    };
    const Compilation compilation;
    for (const Case& c : cases) {
        const TempFolder project;
        copySampleProject(project.path());
        writeScript(project, "o_copy.sh", c.body);
        const ProgramOutcome outcome = compilation.run(project);
        EXPECT_NE(outcome.exitCode, 0) << c.body;
        const std::string log = project.read("Common.log");
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.body << "\n" << log;
        EXPECT_NE(log.find("o_copy.sh Ctr", log.find(c.logged) + 1), std::string::npos) << "no message 119\n" << log;
    }
}

// A target batch that keeps what the export left at its turn: its argument and the target's
// sources and picture file, in turn0, turn1 and so on.
const char* keepingBatch =
    "n=$(ls -d turn* 2>/dev/null | wc -l); mkdir turn$n; cp *.c *.h *.tio *.io ksml.bmp turn$n/; "
    "printf '%s' \"$1\" > turn$n/argument";

std::string controllerIdOf(const std::string& header) {
    const std::string define = "#define CTRID\t";
    const std::size_t at = header.find(define);
    return at == std::string::npos ? std::string()
                                   : header.substr(at + define.size(), header.find("\r\n", at) - at - define.size());
}

int turns(const TempFolder& project) {
    int count = 0;
    while (std::filesystem::exists(project / ("turn" + std::to_string(count)))) {
        ++count;
    }
    return count;
}

// Each enabled target gets an export of its own and then its batch; the simulation export of the
// whole tree comes last, so the project folder ends with the root's files, and struct.lst holds a
// head record for every target's controller.
TEST(TargetExports, EveryEnabledTargetIsExportedWithItsBatchThenTheSimulation) {
    const Compilation compilation;
    const TempFolder project;
    copySampleProject(project.path());
    // The root is target 0, the independent doser on controller 2 target 1.
    editModel(project, "NE=1,", "NE=3,");
    writeScript(project, "copy_verz.sh", keepingBatch);
    writeScript(project, "o_copy.sh", "printf '%s' \"$1\" > closing.txt");

    const ProgramOutcome outcome = compilation.run(project);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    ASSERT_EQ(turns(project), 2);
    EXPECT_EQ(controllerIdOf(project.read("turn0/source.h")), "1");
    EXPECT_EQ(controllerIdOf(project.read("turn1/source.h")), "2");
    EXPECT_EQ(project.read("turn0/argument"), "Ctr");
    EXPECT_EQ(project.read("closing.txt"), "Ctr");
    EXPECT_EQ(controllerIdOf(project.read("source.h")), "1");
    const std::string list = project.read("struct.lst");
    EXPECT_NE(list.find("\n1 CtrID\r\n"), std::string::npos) << list.substr(0, 600);
    EXPECT_NE(list.find("\n2 CtrID\r\n"), std::string::npos) << list.substr(0, 600);
    // The statistics of the simulation name the targets in their order.
    EXPECT_NE(project.read("project.tio").find("char NodeNames[] = \"Root,Doser,\";"), std::string::npos);
    // The progress lists both targets, then each one's export, then the simulation's.
    const std::size_t root = outcome.err.find("Target: Root");
    const std::size_t doser = outcome.err.find("Target: Doser");
    const std::size_t sim = outcome.err.find("Export Sim...");
    EXPECT_TRUE(root < doser && doser < sim && sim != std::string::npos) << outcome.err;
    const std::string log = project.read("Common.log");
    EXPECT_LT(log.find("Ctr-Export Doser beendet"), log.find("alle targetknoten exportiert")) << log;
    // The sources of each target and of the simulation compile.
    for (const char* name : {"module.c", "source.c", "project.tio", "distrib.c"}) {
        compiles(project, name);
        compiles(project / "turn0", name);
        compiles(project / "turn1", name);
    }
}

// The mask of the Desk settings picks the targets; a model with a single target and nothing that
// asks for an export of its own has only the simulation export, and no target batch runs.
TEST(TargetExports, TheMaskPicksTheTargetsAndASingleTargetHasNoExportOfItsOwn) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        std::vector<std::string> controllers;
    };
    const Case cases[] = {
        {"the root alone", "NE=1,", "NE=1,", {"1"}},
        {"the doser alone", "NE=1,", "NE=2,", {"2"}},
        {"no target", "NE=1,", "NE=0,", {}},
        // Without the settings that make the doser independent it is no target of its own.
        {"a single target", "<SMINSTANCE", "", {}},
    };
    const Compilation compilation;
    for (const Case& c : cases) {
        const TempFolder project;
        copySampleProject(project.path());
        editModel(project, c.from, c.to);
        writeScript(project, "copy_verz.sh", keepingBatch);
        writeScript(project, "o_copy.sh", "printf '%s' \"$1\" > closing.txt");

        const ProgramOutcome outcome = compilation.run(project);
        ASSERT_EQ(outcome.exitCode, 0) << c.what << "\n" << outcome.err;
        ASSERT_EQ(turns(project), static_cast<int>(c.controllers.size())) << c.what;
        for (std::size_t i = 0; i < c.controllers.size(); ++i) {
            EXPECT_EQ(controllerIdOf(project.read("turn" + std::to_string(i) + "/source.h")), c.controllers[i])
                << c.what;
        }
        EXPECT_EQ(project.read("closing.txt"), "Ctr") << c.what;
        EXPECT_EQ(controllerIdOf(project.read("source.h")), "1") << c.what;
        EXPECT_NE(project.read("Common.log").find("(alles exportiert)"), std::string::npos) << c.what;
    }
}

// A big-endian controller gets its target files through copy_mot, in its byte order; the
// simulation export after it is written in the PC's order, as for a little-endian controller.
TEST(TargetExports, ABigEndianTargetIsCopiedByItsOwnBatchAndTheSimulationStaysLittleEndian) {
    const Compilation compilation;
    const TempFolder little;
    copySampleProject(little.path());
    ASSERT_EQ(compilation.run(little).exitCode, 0);

    const TempFolder big;
    copySampleProject(big.path());
    editModel(big, "Ctr=\"MF=0,", "Ctr=\"MF=1,");
    writeScript(big, "copy_mot.sh", keepingBatch);
    writeScript(big, "copy_verz.sh", "touch wrong-batch");
    const ProgramOutcome outcome = compilation.run(big);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    ASSERT_EQ(turns(big), 1);
    EXPECT_FALSE(std::filesystem::exists(big / "wrong-batch"));
    // The picture file holds 16-bit values: the target's copy has them the other way round.
    EXPECT_NE(big.read("turn0/ksml.bmp"), big.read("ksml.bmp"));
    for (const char* name : {"ksml.bmp", "ctr.txt", "source.c", "module.c"}) {
        EXPECT_EQ(withoutBannerDates(big.read(name)), withoutBannerDates(little.read(name))) << name;
    }
}

// A model error reported by the first target's export ends the compilation: that target's files
// are not put in place and its batch does not run, and there is no further target, no simulation
// export and no closing batch.
TEST(TargetExports, ErrorsAfterTheFirstTargetEndTheCompilation) {
    const Compilation compilation;
    const TempFolder project;
    copySampleProject(project.path());
    editModel(project, "NE=1,", "NE=3,");
    std::filesystem::remove(project / "bmp" / "blue24.bmp");
    writeScript(project, "copy_verz.sh", keepingBatch);
    writeScript(project, "o_copy.sh", "touch closing-batch");

    const ProgramOutcome outcome = compilation.run(project);
    EXPECT_NE(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("blue24.bmp"), std::string::npos) << outcome.err;
    EXPECT_EQ(turns(project), 0);
    EXPECT_FALSE(std::filesystem::exists(project / "source.h"));
    EXPECT_FALSE(std::filesystem::exists(project / "closing-batch"));
    EXPECT_EQ(outcome.err.find("Export Sim..."), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Finish ..."), std::string::npos) << outcome.err;
    EXPECT_EQ(project.read("Common.log").find("(alles exportiert)"), std::string::npos);
}

} // namespace
