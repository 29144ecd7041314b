// The compiled program does what its model says: lumeno-dump --compile writes the sample's sources,
// gcc builds them with the run-time stand-ins and their scheduler, and the program runs cycles in
// which the test sets elements, fires events and reads elements back through struct.lst, as the
// main program reaches the controller's memory. The pump's state machine, its events, the tank's
// activity and the signal flow from the pump's mode to its motor's speed are checked cycle by
// cycle, on the sample and on the sample grown to a hundred times its bulk.

#include "platform/Codec.h"
#include "support/ForcedFloats.h"
#include "support/ProgramRun.h"
#include "support/StructListCheck.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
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
    // The module code as written.
    std::string moduleCode;
    // The elements whose model forces a float, which the program is told after the list.
    std::vector<std::string> floats;

    // The program's arguments: the list, then the forced floats.
    std::vector<std::string> arguments() const {
        std::vector<std::string> all = {structList};
        all.insert(all.end(), floats.begin(), floats.end());
        return all;
    }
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
    program.moduleCode = readFile(out / "module.c");
    program.floats = forcedFloatElements(project, program.structList);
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
    const ProgramOutcome run = runProgram(program.path, program.arguments(), input, 60);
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

// The sample's info text, its pump's machine, state and transition and its tank's activity and
// action described with the euro sign, every other character of Windows-1252's bytes 0x80 to 0x9F
// (the five it leaves unassigned as the control characters of their numbers), and what would end a
// C comment or its line or be read as a mark of the compilation; in a model written in UTF-8 and
// in one written in Windows-1252. gcc takes the sources, and the pump and the tank do what they do
// in the sample.
TEST(CompileTruth, DescriptionsHoldingAnyCharacterLeaveTheCompiledSampleAsItIs) {
    const std::string text =
        "5 \u20AC je Liter, \u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039"
        "\u0152\u008D\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122"
        "\u0161\u203A\u0153\u009D\u017E\u0178 */ /* ?\?/ @@@ #if $Level \u00A71 C:\\&#13;&#10;// Label \u20ACTankDef\\";
    const std::vector<std::string> attributes = {"Info=\"Pumpenstation\"",
                                                 "Desc=\"Ablauf der Pumpe\"",
                                                 "Desc=\"Pumpe steht\"",
                                                 "Desc=\"Start angefordert\"",
                                                 "Desc=\"Entleert den Beh\u00E4lter bei \u00DCberlauf\"",
                                                 "Desc=\"Noch nichts abgelassen\""};
    for (const bool windows1252 : {false, true}) {
        SCOPED_TRACE(windows1252 ? "Windows-1252" : "UTF-8");
        const TempFolder project;
        prepareSample(project.path());
        for (const std::string& attribute : attributes) {
            editModel(project.path(), attribute, attribute.substr(0, attribute.size() - 1) + ", " + text + "\"");
        }
        if (windows1252) {
            std::string model = readFile(project / "modul.xml");
            const std::string declaration = "encoding=\"UTF-8\"";
            const std::size_t at = model.find(declaration);
            ASSERT_LT(at, model.find('>'));
            model.replace(at, declaration.size(), "encoding=\"windows-1252\"");
            std::ofstream(project / "modul.xml", std::ios::binary | std::ios::trunc)
                << platform::utf8ToWindows1252(model);
        }
        Program program;
        std::vector<Cycle> cycles;
        ASSERT_NO_FATAL_FAILURE(runPumpScript(project.path(), program, cycles));
        expectStateSequence(program, cycles);
        expectEventsAndActivity(cycles);
        // The texts stand in the comments as the controller's code page writes them; a byte it
        // leaves unassigned as "?".
        EXPECT_NE(program.moduleCode.find("// code of module \"Pumpenstation, 5 \x80 je Liter, ?\x82\x83"),
                  std::string::npos);
    }
}

// The sample's fault handling with a reference Deep to a machine DeepHandling (entered at DIn,
// left through its exit point Out), whose exit point Out, named as the fault handling's own, stands
// before it and leads on to it. Alarm goes into Deep at mode 3. `deepStates` are DeepHandling's
// states: whatever they are, the one DIn leads to leaves through Out once the fault is gone.
void nestFaultHandling(const fs::path& project, const std::string& deepStates) {
    editModel(project, R"(<TRANSITION DID="4984" Cond="$Faults == 0" NewState="Out"/>)",
              R"(<TRANSITION DID="4984" Cond="$Faults == 0" NewState="Out"/>
            <TRANSITION DID="4986" Cond="$Mode == 3" NewState="Deep.DIn"/>)");
    editModel(project, R"(<EXITPT DID="4985" Name="Out"/>)",
              R"(<SUBMACHINE DID="4987" Name="Deep" SubName="DeepHandling">
            <ENTRYPT DID="4988" Name="DIn"/>
            <EXITPT DID="4989" Name="Out">
              <TRANSITION DID="4990" Cond="1" NewState="Out"/>
            </EXITPT>
          </SUBMACHINE>
          <EXITPT DID="4985" Name="Out"/>
        </MACHINE>
        <MACHINE DID="4991" Name="DeepHandling" TYP="PERM" Desc="tiefer warten">
          <ENTRYPT DID="4992" Name="DIn">
            <TRANSITION DID="4993" Cond="1" NewState="Wait"/>
          </ENTRYPT>
          )" + deepStates +
                  R"(
          <EXITPT DID="4996" Name="Out"/>)");
}

// A fault while the pump is asked to run leads into Alarm; once the fault is gone, Alarm leaves
// through the fault handling's own exit point to Idle, and so does Deep's waiting state through
// Deep's: a state of DeepHandling, or one in a unit state of it (beside a state it may go on to),
// two references below the pump's machine.
TEST(CompileTruth, ANestedSubMachineWithAnExitPointOfTheSameNameLeavesThroughItsOwn) {
    // DeepHandling's states; the pump's machine is in Deep's Wait while Deep waits.
    const std::vector<std::string> deepStates = {
        R"(<STATE DID="4994" Name="Wait" Desc="wartet">
            <TRANSITION DID="4995" Cond="$Faults == 0" NewState="Out"/>
          </STATE>)",
        R"(<UNITSTATE DID="4997" Name="Wait" Desc="wartet">
            <STATE DID="4994" Name="Still" Type="1" Desc="still">
              <TRANSITION DID="4995" Cond="$Faults == 0" NewState="Out"/>
              <TRANSITION DID="4998" Cond="$Mode == 2" NewState="Moving"/>
            </STATE>
            <STATE DID="4999" Name="Moving" Desc="bewegt"/>
          </UNITSTATE>)",
    };
    for (const std::string& states : deepStates) {
        SCOPED_TRACE(states);
        const TempFolder project;
        prepareSample(project.path());
        nestFaultHandling(project.path(), states);
        const TempFolder out;
        const TempFolder build;
        Program program;
        ASSERT_NO_FATAL_FAILURE(buildProgram(project.path(), out, build, program));
        std::vector<Cycle> cycles = {
            {{}, {}},
            {{"SET Root.Pump.Faults 1", "SET Root.Pump.Mode 1"}, {}},
            {{}, {}},
            {{"SET Root.Pump.Faults 0", "SET Root.Pump.Mode 0"}, {}},
            {{"SET Root.Pump.Faults 1", "SET Root.Pump.Mode 3"}, {}},
            {{}, {}},
            {{"SET Root.Pump.Faults 0", "SET Root.Pump.Mode 0"}, {}},
            {{}, {}},
        };
        ASSERT_NO_FATAL_FAILURE(runCycles(program, cycles));
        const long idle = defined(program.stateHeader, "SM_PUMPDEF_RUN_IDLE");
        const long alarm = defined(program.stateHeader, "SM_PUMPDEF_RUN_FAULT_ALARM");
        const long waiting = defined(program.stateHeader, "SM_PUMPDEF_RUN_FAULT_DEEP_WAIT");
        const std::vector<long> run = {idle, alarm, alarm, idle, alarm, waiting, idle, idle};
        ASSERT_EQ(cycles.size(), run.size());
        for (std::size_t i = 0; i < cycles.size(); ++i) {
            EXPECT_EQ(stateOf(cycles[i], "Root.Pump.Stat_Run"), run[i]) << "cycle " << i + 2;
        }
        // The cycles Alarm and Deep are left in mark Idle as entered.
        EXPECT_EQ(cycles[3].values.at("Root.Pump.Stat_Run"), idle | 0x80);
        EXPECT_EQ(cycles[6].values.at("Root.Pump.Stat_Run"), idle | 0x80);
    }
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

namespace {

// A line of struct.lst that places its element in memory the main program reaches: an image of
// the parameters, system values, flags or process values, or the IO memory.
struct PlacedLine {
    std::string type;
    std::string path;
    bool digital = false;
    // A FLOAT line of an element whose model forces a float; any other FLOAT line holds an integer.
    bool forcedFloat = false;
};

std::vector<PlacedLine> placedLines(const std::string& structList) {
    static const std::set<std::string> reached = {"PAR", "_SYSTEM", "FLAG", "PROCESS", "DI",
                                                  "DO",  "AI",      "AO",   "CNT",     "TI"};
    std::vector<PlacedLine> lines;
    std::istringstream in(structList);
    bool head = true;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line == std::string(80, '-')) {
            head = false;
            continue;
        }
        std::vector<std::string> columns;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) {
            columns.push_back(field);
        }
        if (head || columns.size() != 8 || !reached.contains(columns[4]) || columns[7].empty() ||
            !std::isdigit(static_cast<unsigned char>(columns[7][0]))) {
            continue;
        }
        const std::string place = columns[7].substr(0, columns[7].find_first_of(",;"));
        lines.push_back({columns[1], columns[5], place.find('/') != std::string::npos});
    }
    return lines;
}

// A value that the line's type holds, different from line to line as far as the type allows: the
// digital values alternate, the whole numbers count within their type's range, a float carries a
// fraction, a string a text.
std::string valueFor(const PlacedLine& line, std::size_t n) {
    if (line.digital) {
        return std::to_string(n % 2);
    }
    if (line.type == "STRING") {
        return "s" + std::to_string(n);
    }
    if (line.forcedFloat || line.type == "DOUBLE") {
        return std::to_string(n) + ".5";
    }
    if (line.type == "CHAR") {
        return std::to_string(static_cast<long>(n % 120) - 60);
    }
    if (line.type == "BYTE") {
        return std::to_string(n % 250 + 1);
    }
    if (line.type == "SHORT" || line.type == "FLOAT") {
        return std::to_string(-static_cast<long>(n) - 1000);
    }
    return std::to_string(
        n + 70000 * (line.type == "LONG" || line.type == "ULONG" || line.type == "TIME" || line.type == "DATE"));
}

// Every element that struct.lst places gets a value of its own through the list, and reading them
// all back through the list gives each its value: no line's bytes are another's, and every line
// lies inside its image. Then the project's tasks run, those it lacks included.
void expectEveryListedElementHoldsItsValue(const Program& program) {
    std::vector<PlacedLine> lines = placedLines(readFile(program.structList));
    ASSERT_FALSE(lines.empty());
    for (PlacedLine& line : lines) {
        line.forcedFloat = std::find(program.floats.begin(), program.floats.end(), line.path) != program.floats.end();
    }
    std::string input = "INIT\n";
    std::string print = "PRINT";
    std::map<std::string, std::string> expected;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string value = valueFor(lines[n], n);
        input += "SET " + lines[n].path + " " + value + "\n";
        print += " " + lines[n].path;
        expected[lines[n].path] = value;
    }
    input += print + "\nPARAMUPD PERM\n";
    const ProgramOutcome run = runProgram(program.path, program.arguments(), input, 60);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream out(run.out);
    std::string line;
    ASSERT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, "cycle 1: INIT");
    ASSERT_TRUE(std::getline(out, line));
    std::map<std::string, std::string> read;
    std::istringstream pairs(line);
    for (std::string pair; pairs >> pair;) {
        const std::size_t equals = pair.find('=');
        ASSERT_NE(equals, std::string::npos) << pair;
        read[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
    for (const PlacedLine& placed : lines) {
        const std::string& wanted = expected.at(placed.path);
        const auto got = read.find(placed.path);
        ASSERT_NE(got, read.end()) << placed.path;
        if (placed.type == "FLOAT" || placed.type == "DOUBLE") {
            EXPECT_DOUBLE_EQ(std::stod(got->second), std::stod(wanted)) << placed.path;
        } else {
            EXPECT_EQ(got->second, wanted) << placed.path << " (" << placed.type << ")";
        }
    }
    ASSERT_TRUE(std::getline(out, line));
    EXPECT_EQ(line, "cycle 2: PARAMUPD PERM");
}

TEST(CompileTruth, EveryElementTheSamplesStructListPlacesHoldsItsOwnValue) {
    const TempFolder project;
    copySampleProject(project.path());
    const TempFolder out;
    const TempFolder build;
    Program program;
    ASSERT_NO_FATAL_FAILURE(buildProgram(project.path(), out, build, program));
    expectEveryListedElementHoldsItsValue(program);
}

// modelgen's model of every assign form, element kind and size, with the embedded HMI (its IO rows
// point at the display's copy of the calibration, kaliEd) and without it and without a PERM
// method: the harness links either, each element the list places holds its value, and the module
// code reaches its values through the run-time's calls for inputs, outputs, counters, timers,
// communication events of one byte and CANopen SDOs, with the no-value words of each size.
TEST(CompileTruth, EveryElementOfTheAllFormsModelHoldsItsOwnValue) {
    for (const char* variant : {"hmi", "plain"}) {
        SCOPED_TRACE(variant);
        const TempFolder folder;
        const fs::path project = folder / "project";
        const Outcome made =
            runTool(std::string(TEST_BIN_DIR) + "/modelgen", {"--all-forms", variant, "--out", project.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const TempFolder out;
        const TempFolder build;
        Program program;
        ASSERT_NO_FATAL_FAILURE(buildProgram(project, out, build, program));
        expectEveryListedElementHoldsItsValue(program);
        // Every line of its list names its own bytes, inside its image, as this host lays it out.
        const structlistcheck::Checked checked =
            structlistcheck::checkPlaces(out.path(), structlistcheck::compiledList(project, out.path()));
        EXPECT_GT(checked.placed.size(), 40u);
        const std::string module = readFile(out / "module.c");
        for (const char* call : {"di_test(", "do_write(", "ai_read(", "ao_write(", "cnt_writeP(", "ti_write(",
                                 "QLEvtGetByte(", "QLEvtPutByte(", "QLEvtStatByte(", "QLrdCANOPEN(", "= BNOVAL;",
                                 "= SNOVAL;", "= LNOVAL;", "= TNOVAL;", "= DNOVAL;"}) {
            EXPECT_NE(module.find(call), std::string::npos) << call;
        }
        const bool hmi = std::string_view(variant) == "hmi";
        EXPECT_EQ(readFile(out / "project.io").find("kaliEd") != std::string::npos, hmi);
        EXPECT_EQ(module.find("_PERM(void)") != std::string::npos, hmi);
    }
}

} // namespace
