// The compiled program does what its model says: lumeno-dump --compile writes the sample's sources,
// gcc builds them with the run-time stand-ins and their scheduler, and the program runs cycles in
// which the test sets elements, fires events and reads elements back through struct.lst, as the
// main program reaches the controller's memory. The pump's state machine, its events, the tank's
// activity and the signal flow from the pump's mode to its motor's speed are checked cycle by
// cycle, on the sample and on the sample grown to a hundred times its bulk.

#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string runtimeFolder = std::string(FIXTURES_DIR) + "/target-runtime";

// The project's model with its first `from` made `to`.
void editModel(const fs::path& project, const std::string& from, const std::string& to) {
    const fs::path file = project / "modul.xml";
    std::ifstream in(file, std::ios::binary);
    std::string model{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t at = model.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    model.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << model;
}

// The sample with the tank's clamp opened above the level its activity drains to, so that what
// brings the level down to 90 is the activity alone.
void prepareSample(const fs::path& project) {
    copySampleProject(project);
    editModel(project, "limit : INT := 90;", "limit : INT := 95;");
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A compiled project, built into a program of the scheduler stand-in.
struct Program {
    std::string path;
    // The element list that places the elements in the images.
    std::string structList;
    // The generated header with the state numbers.
    std::string stateHeader;
};

// Compiles `project` into `out` and builds the program in `build`: the target sources as the
// controller's compiler takes them, with every warning an error.
void buildProgram(const fs::path& project, const TempFolder& out, const TempFolder& build, Program& program) {
    const Outcome compiled = runDump(project, {"--compile", out.path().string()});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    std::string objects;
    const auto compile = [&](const fs::path& source) {
        const fs::path object = build / (source.filename().string() + ".o");
        const std::string command = "gcc -c -std=c99 -Wall -Werror -x c -I '" + out.path().string() + "' -I '" +
                                    runtimeFolder + "' '" + source.string() + "' -o '" + object.string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << source;
        objects += " '" + object.string() + "'";
    };
    for (const char* name : {"module.c", "source.c", "project.tio"}) {
        compile(out / name);
    }
    for (const char* name : {"cycles.c", "runtime_calls.c"}) {
        compile(fs::path(runtimeFolder) / name);
    }
    program.path = (build / "cycles").string();
    ASSERT_EQ(std::system(("gcc -o '" + program.path + "'" + objects + " 2>&1").c_str()), 0);
    // The element list of the compilation, wherever the compilation put it.
    program.structList = (fs::exists(out / "struct.lst") ? out / "struct.lst" : project / "struct.lst").string();
    program.stateHeader = readFile(out / "dev_def.h");
}

// The number that the generated header defines for `name`.
long defined(const std::string& header, const std::string& name) {
    std::smatch match;
    const std::regex define("#define " + name + "[ \t]+(\\d+)");
    if (!std::regex_search(header, match, define)) {
        ADD_FAILURE() << "no define " << name;
        return -1;
    }
    return std::stol(match[1]);
}

// One cycle of a run: the commands before it, and what was printed after it.
struct Cycle {
    std::vector<std::string> commands;
    std::map<std::string, long> values;
};

// The elements a run reads after every cycle.
const std::vector<std::string> watched = {"Root.Pump.Stat_Run", "Root.Pump.Stat_Run_Pumping", "Root.Pump.Flush",
                                          "Root.Pump.Mode",     "Root.Pump.Motor.Speed",      "Root.Pump2.Stat_Run",
                                          "Root.Pump2.Flush",   "Root.Pump2.Motor.Speed",     "Root.Tank.Level"};

// Runs INIT, then a PERM cycle per entry of `cycles` after its commands, and fills in what each
// cycle left in the watched elements.
void runCycles(const Program& program, std::vector<Cycle>& cycles) {
    std::string input = "INIT\n";
    std::string print = "PRINT";
    for (const std::string& name : watched) {
        print += " " + name;
    }
    for (const Cycle& cycle : cycles) {
        for (const std::string& command : cycle.commands) {
            input += command + "\n";
        }
        input += "PERM\n" + print + "\n";
    }
    const ProgramOutcome run = runProgram(program.path, {program.structList}, input, 60);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream out(run.out);
    std::string line;
    ASSERT_TRUE(std::getline(out, line));
    ASSERT_EQ(line, "cycle 1: INIT");
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        ASSERT_TRUE(std::getline(out, line)) << run.out;
        ASSERT_EQ(line, "cycle " + std::to_string(i + 2) + ": PERM");
        ASSERT_TRUE(std::getline(out, line)) << run.out;
        std::istringstream pairs(line);
        for (std::string pair; pairs >> pair;) {
            const std::size_t equals = pair.find('=');
            ASSERT_NE(equals, std::string::npos) << line;
            cycles[i].values[pair.substr(0, equals)] = std::stol(pair.substr(equals + 1));
        }
        ASSERT_EQ(cycles[i].values.size(), watched.size()) << line;
    }
    EXPECT_FALSE(std::getline(out, line)) << line;
}

// A state variable's state: the change mark (0x80) taken off.
long stateOf(const Cycle& cycle, const std::string& variable) {
    return cycle.values.at(variable) & 0x7F;
}

// The script of the pump and tank checks: the pump's mode up and down again, an event fired from
// outside while it runs, and the tank's level set above and below its activity's threshold.
std::vector<Cycle> pumpScript() {
    return {
        {{}, {}},
        {{"SET Root.Pump.Mode 1"}, {}},
        {{}, {}},
        {{"SET Root.Pump.Mode 2", "SET Root.Tank.Level 93"}, {}},
        {{"SET Root.Tank.Level 85"}, {}},
        {{"SET Root.Pump.Mode 1", "EVENT Root.Pump.Cycle_2"}, {}},
        {{"SET Root.Tank.Level 99"}, {}},
        {{"SET Root.Pump.Mode 0"}, {}},
        {{}, {}},
    };
}

// The pump's state machine follows its mode in the cycle the mode changes: idle, then pumping
// slowly, fast at mode 2, slowly again, idle at mode 0. The second pump, left at mode 0, stays idle.
void expectStateSequence(const Program& program, const std::vector<Cycle>& cycles) {
    const long idle = defined(program.stateHeader, "SM_PUMPDEF_RUN_IDLE");
    const long pumping = defined(program.stateHeader, "SM_PUMPDEF_RUN_PUMPING");
    const long slow = defined(program.stateHeader, "SM_PUMPDEF_RUN_PUMPING_SLOW");
    const long fast = defined(program.stateHeader, "SM_PUMPDEF_RUN_PUMPING_FAST");
    ASSERT_EQ(cycles.size(), 9U);
    const std::vector<long> run = {idle, pumping, pumping, pumping, pumping, pumping, pumping, idle, idle};
    const std::vector<long> unit = {slow, slow, slow, fast, fast, slow, slow, slow, slow};
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        EXPECT_EQ(stateOf(cycles[i], "Root.Pump.Stat_Run"), run[i]) << "cycle " << i + 2;
        if (run[i] == pumping) {
            EXPECT_EQ(stateOf(cycles[i], "Root.Pump.Stat_Run_Pumping"), unit[i]) << "cycle " << i + 2;
        }
        EXPECT_EQ(stateOf(cycles[i], "Root.Pump2.Stat_Run"), idle) << "cycle " << i + 2;
    }
}

// The pump's cycle puts its Stop event while the pump is off; the event fires in the same task and
// Stop sets Flush. While the pump runs, Start and the cycle's Reset clear Flush, unless the event
// is fired from outside. The tank's activity drains a level above 90 (its initial 50.0 is 500 in
// the image) down to 90 and leaves one below it.
void expectEventsAndActivity(const std::vector<Cycle>& cycles) {
    ASSERT_EQ(cycles.size(), 9U);
    const std::vector<long> flush = {1, 0, 0, 0, 0, 1, 0, 1, 1};
    const std::vector<long> level = {90, 90, 90, 90, 85, 85, 90, 90, 90};
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        EXPECT_EQ(cycles[i].values.at("Root.Pump.Flush"), flush[i]) << "cycle " << i + 2;
        EXPECT_EQ(cycles[i].values.at("Root.Pump2.Flush"), 1) << "cycle " << i + 2;
        EXPECT_EQ(cycles[i].values.at("Root.Tank.Level"), level[i]) << "cycle " << i + 2;
    }
}

// The signal flow copies each pump's mode to its motor's speed in every cycle.
void expectSpeedFollowsMode(const std::vector<Cycle>& cycles) {
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        EXPECT_EQ(cycles[i].values.at("Root.Pump.Motor.Speed"), cycles[i].values.at("Root.Pump.Mode"))
            << "cycle " << i + 2;
        EXPECT_EQ(cycles[i].values.at("Root.Pump2.Motor.Speed"), 0) << "cycle " << i + 2;
    }
}

// Compiles `project`, builds its program and runs the pump script through it; `program` keeps
// what the checks read of the compilation.
void runPumpScript(const fs::path& project, Program& program, std::vector<Cycle>& cycles) {
    const TempFolder out;
    const TempFolder build;
    ASSERT_NO_FATAL_FAILURE(buildProgram(project, out, build, program));
    cycles = pumpScript();
    ASSERT_NO_FATAL_FAILURE(runCycles(program, cycles));
}

// The same on a prepared copy of the sample.
void runSamplePumpScript(Program& program, std::vector<Cycle>& cycles) {
    const TempFolder project;
    prepareSample(project.path());
    runPumpScript(project.path(), program, cycles);
}

TEST(CompileTruth, TheCompiledSamplesPumpAndTankFollowTheirModelCycleByCycle) {
    Program program;
    std::vector<Cycle> cycles;
    ASSERT_NO_FATAL_FAILURE(runSamplePumpScript(program, cycles));
    expectStateSequence(program, cycles);
    expectEventsAndActivity(cycles);
}

TEST(CompileTruth, TheCompiledSamplesMotorSpeedFollowsThePumpsModeThroughTheSignalFlow) {
    Program program;
    std::vector<Cycle> cycles;
    ASSERT_NO_FATAL_FAILURE(runSamplePumpScript(program, cycles));
    expectSpeedFollowsMode(cycles);
}

// The sample grown by modelgen to a hundred times its bulk: a hundred more pumps before the
// sample's, each with its own definition. The sample's pump still does cycle by cycle what it does
// in the sample.
TEST(CompileTruth, APumpOfTheGrownModelBehavesAsTheSamplesDoes) {
    const TempFolder sample;
    prepareSample(sample.path());
    const TempFolder grown;
    const Outcome made =
        runTool(std::string(TEST_BIN_DIR) + "/modelgen",
                {"--scale", "100", "--out", (grown / "project").string(), "--sample", sample.path().string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_NE(readFile(grown / "project" / "modul.xml").find("Name=\"Pumpe99\""), std::string::npos);
    Program program;
    std::vector<Cycle> cycles;
    ASSERT_NO_FATAL_FAILURE(runPumpScript(grown / "project", program, cycles));
    expectStateSequence(program, cycles);
    expectEventsAndActivity(cycles);
    expectSpeedFollowsMode(cycles);
}

} // namespace
