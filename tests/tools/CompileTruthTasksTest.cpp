// The tasks of the compiled program: what lumeno-dump --task-functions shows is what the
// compilation writes into module.h and module.c, and a PTL list that names a task the controller
// does not have is reported where the model gives it, rather than its module's calls vanishing
// without a word.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

std::vector<std::string> ptlWarnings(const Outcome& outcome) {
    std::vector<std::string> lines;
    std::copy_if(outcome.toolLines.begin(), outcome.toolLines.end(), std::back_inserter(lines),
                 [](const std::string& line) { return line.find("PTL") != std::string::npos; });
    return lines;
}

// The view and the compilation build the task functions alike, the PTL lists included: the
// sample's pumps run their methods, state machine and events in the task PERM; on a list that
// names no task of theirs, their calls are gone from both.
TEST(CompileTruth, TheTaskFunctionsViewShowsWhatTheCompilationWrites) {
    struct Case {
        const char* list;
        bool pumpsCalled;
    };
    const char* const pumpCalls[] = {"\tCModulPumpDef_Start_PERM(&Pump);\n", "\tCModulPumpDef_Cycle_PERM(&Pump2);\n",
                                     "\tCModulPumpDef_executeStat_Run_PERM(&Pump);\n"};
    for (const Case& c : {Case{"PTL=PERM", true}, Case{"PTL=A", false}}) {
        TempFolder project;
        copySample(project);
        editModel(project, "CtrID=\"1 PTL=PERM\"", std::string("CtrID=\"1 ") + c.list + "\"");
        const Outcome view = runDump(project.path(), {"--task-functions"});
        ASSERT_EQ(view.exitCode, 0) << view.err;
        const TempFolder out;
        const Outcome compiled = runDump(project.path(), {"--compile", out.path().string()});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.err;

        const std::size_t definitions = view.out.find("\nvoid executeINIT(void)\n{");
        ASSERT_NE(definitions, std::string::npos) << view.out;
        const std::string declarations = view.out.substr(0, definitions);
        EXPECT_NE(declarations.find("void executePERM(void);"), std::string::npos) << declarations;
        EXPECT_NE(withoutCarriageReturns(out.read("module.h")).find(declarations), std::string::npos) << c.list << "\n"
                                                                                                      << declarations;
        const std::string module = withoutCarriageReturns(out.read("module.c"));
        EXPECT_NE(module.find(view.out.substr(definitions)), std::string::npos) << c.list << "\n"
                                                                                << view.out.substr(definitions);
        for (const char* call : pumpCalls) {
            EXPECT_EQ(module.find(call) != std::string::npos, c.pumpsCalled) << c.list << " " << call;
        }
        EXPECT_NE(module.find("\tCModulTankDef_Drain_PERM();\n"), std::string::npos) << c.list;
        EXPECT_EQ(ptlWarnings(view).empty(), c.pumpsCalled) << c.list;
        EXPECT_EQ(ptlWarnings(compiled).empty(), c.pumpsCalled) << c.list;
    }
}

// A PTL entry that names no task of the controller is a warning at the entry that gives the list,
// one per module and entry; the compilation still succeeds, and the view says the same.
TEST(CompileTruth, APtlListThatNamesAMissingTaskIsReportedWhereTheModelGivesIt) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        std::vector<std::string> warnings;
    };
    const std::string tasks = ", which the controller does not have (its tasks: INIT, PARAMUPD, PERM)";
    const Case cases[] = {
        {"a task no function has, on a sub-module entry",
         "CtrID=\"1 PTL=PERM\"",
         "CtrID=\"1 PTL=A\"",
         {"SDL/MODULDEF/MODUL/ID System/SUBMODUL/DID 30/\tw: Module Root.Pump: PTL names the task \"A\"" + tasks,
          "SDL/MODULDEF/MODUL/ID System/SUBMODUL/DID 30/\tw: Module Root.Pump2: PTL names the task \"A\"" + tasks}},
        // A type that names no task (a local method's) and an unknown one beside a good one, on the
        // module settings' entry; the doser's motor takes the list and is not reported again.
        {"a local type and an unknown task, on a settings entry",
         "CtrID=\"2 PTL=PERM\"",
         "CtrID=\"2 PTL=PERM,LOCAL,D2\"",
         {"SDL/ITABLE/SMINSTANCE/DID 82/\tw: Module Root.Doser: PTL names the task \"LOCAL\"" + tasks,
          "SDL/ITABLE/SMINSTANCE/DID 82/\tw: Module Root.Doser: PTL names the task \"D2\"" + tasks}},
    };
    for (const Case& c : cases) {
        TempFolder project;
        copySample(project);
        editModel(project, c.from, c.to);
        const TempFolder out;
        const Outcome compiled = runDump(project.path(), {"--compile", out.path().string()});
        EXPECT_EQ(compiled.exitCode, 0) << c.what << "\n" << compiled.err;
        const Outcome view = runDump(project.path(), {"--task-functions"});
        EXPECT_EQ(view.exitCode, 0) << c.what << "\n" << view.err;
        for (const Outcome* outcome : {&compiled, &view}) {
            const std::vector<std::string> lines = ptlWarnings(*outcome);
            ASSERT_EQ(lines.size(), c.warnings.size()) << c.what;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                EXPECT_TRUE(lines[i].starts_with("[COMMON.WARN]\t")) << lines[i];
                EXPECT_TRUE(lines[i].ends_with(c.warnings[i])) << c.what << "\n" << lines[i];
            }
        }
    }
}

// With the analysis option (FVS=1) the PERM task counts every timer itself: one line per row of
// the timer table, as many as project.tio's table holds and NUMTIM says, and module.c compiles in
// the analysis build with manual edits as in the plain one.
TEST(CompileTruth, TheAnalysisBuildCountsEveryTimerRowInPerm) {
    TempFolder project;
    copySample(project);
    editModel(project, "Ctr=\"MF=0,", "Ctr=\"MF=0, FVS=1,");
    const TempFolder out;
    const Outcome compiled = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;

    std::smatch numtim;
    const std::string io = out.read("project.io");
    ASSERT_TRUE(std::regex_search(io, numtim, std::regex("#define NUMTIM\t([0-9]+)\r\n"))) << io;
    const int timers = std::stoi(numtim[1]);
    const std::string tio = out.read("project.tio");
    const std::size_t table = tio.find("tab_e_tim[] = {\r\n");
    ASSERT_NE(table, std::string::npos) << tio;
    const std::string rows = tio.substr(table, tio.find("\t};", table) - table);
    EXPECT_EQ(static_cast<int>(occurrences(rows, "\r\n\t{")), timers) << rows;
    EXPECT_GT(timers, 0) << "the sample's Delay has a row";

    std::string lines;
    for (int i = 0; i < timers; ++i) {
        lines += "\tti_count(&tab_e_tim[" + std::to_string(i) + "]);\r\n";
    }
    const std::string module = out.read("module.c");
    const std::size_t perm = module.find("\r\nvoid executePERM(void)\r\n{\r\n");
    ASSERT_NE(perm, std::string::npos);
    const std::string body = module.substr(perm, module.find("\r\n}\r\n", perm) + 5 - perm);
    EXPECT_TRUE(body.ends_with("\t#ifdef ___FVS___\r\n\t#ifdef ENABLE_MANUAL_EDITS\r\n" + lines +
                               "\t#endif // ENABLE_MANUAL_EDITS\r\n\t#endif // ___FVS___\r\n}\r\n"))
        << body;

    const std::string standIns = std::string(FIXTURES_DIR) + "/target-runtime";
    const TempFolder objects;
    for (const std::vector<std::string>& defines :
         {std::vector<std::string>{}, std::vector<std::string>{"-D___FVS___", "-DENABLE_MANUAL_EDITS"}}) {
        std::vector<std::string> args = {"-c", "-std=c99", "-Wall", "-Werror"};
        args.insert(args.end(), defines.begin(), defines.end());
        args.insert(args.end(), {"-I", out.path().string(), "-I", standIns, (out / "module.c").string(), "-o",
                                 (objects / "module.o").string()});
        const Outcome gcc = runTool("/usr/bin/gcc", args);
        EXPECT_EQ(gcc.exitCode, 0) << defines.size() << "\n" << gcc.err << gcc.out;
    }
}

} // namespace
