// A signed 32-bit number is listed in struct.lst as "FLOAT 4", as a float is: every reader of ours
// takes such a line as the value interface does, a float's bytes only where the model forces a
// float. The sample gets a process value that its own task counts up from -1234 and a parameter of
// 50000; the model is compiled, built into a simulation library as the README says, run in the
// compiled program's test harness and recorded through ctr-session. ncdump, a reader that is not
// ours, and the CSV export read the numbers back, and the sample's forced float stays a float.

#include "support/ForcedFloats.h"
#include "support/ProgramRun.h"
#include "support/SimulationLibrary.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SimulationSessions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

const std::string sessionProgram = TEST_BIN_DIR "/ctr-session";
const std::string runtimeFolder = std::string(FIXTURES_DIR) + "/target-runtime";

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The sample with the root's process value Ticks (-100000 to 100000, standard value -1234), which
// its permanent task counts up by one a cycle, and its parameter Offset (standard value 50000): both
// signed numbers of four bytes, marked for the CSV export. Beside them the parameter Gain of the
// sample's forced float type, 1.5.
void makeProject(const fs::path& project) {
    fs::create_directory(project);
    copySampleProject(project);
    std::string model = readFile(project / "modul.xml");
    ASSERT_NO_FATAL_FAILURE(
        replaceOnce(model, "  <DEVICEDEF>\n",
                    "  <DEVICEDEF>\n"
                    "    <ENUM DID=\"70000\" ID=\"TTicks\" Digits=\"7\" Dez=\"0\" Low=\"-100000\" High=\"100000\""
                    " Alarm1=\"-100000 100000\" Alarm2=\"-100000 100000\" Default=\"0\"/>\n"));
    ASSERT_NO_FATAL_FAILURE(
        replaceOnce(model, "    <MODUL ID=\"System\" Info=\"Pumpenstation\">\n",
                    "    <MODUL ID=\"System\" Info=\"Pumpenstation\">\n"
                    "      <ELEMENT DID=\"70001\" Name=\"Ticks\" ID=\"TTicks\" AssignType=\"PROC\" CF=\"X1\""
                    " FormatString=\"SV=-1234\" Desc=\"Takte\"/>\n"
                    "      <ELEMENT DID=\"70002\" Name=\"Offset\" ID=\"TTicks\" AssignType=\"PAR\" CF=\"X1\""
                    " FormatString=\"SV=50000\" Desc=\"Versatz\"/>\n"
                    "      <ELEMENT DID=\"70004\" Name=\"Gain\" ID=\"TFlow\" AssignType=\"PAR\""
                    " FormatString=\"SV=1.5\" Desc=\"Faktor\"/>\n"));
    ASSERT_NO_FATAL_FAILURE(replaceOnce(model, "      </FUNCTION>\n    </MODUL>\n    <MODUL ID=\"PumpDef\"",
                                        "        <PROC DID=\"70003\" NAME=\"Count\" TYP=\"PERM\" RET=\"void\""
                                        " ARGS=\"(void)\"><![CDATA[{\n\t$Ticks = $Ticks + 1;\n}]]></PROC>\n"
                                        "      </FUNCTION>\n    </MODUL>\n    <MODUL ID=\"PumpDef\""));
    std::ofstream(project / "modul.xml", std::ios::binary | std::ios::trunc) << model;
}

// The values ncdump prints for the variable g<id> of a data file.
std::vector<std::string> ncdumpValues(const fs::path& file, const std::string& id) {
    const ProgramOutcome dumped = runProgram("/usr/bin/ncdump", {"-v", "g" + id, file.string()});
    EXPECT_EQ(dumped.exitCode, 0) << dumped.err;
    std::smatch match;
    const std::string data = dumped.out.substr(std::min(dumped.out.find("data:"), dumped.out.size()));
    if (!std::regex_search(data, match, std::regex(" g" + id + " = ([^;]*);"))) {
        ADD_FAILURE() << dumped.out;
        return {};
    }
    std::vector<std::string> values;
    std::istringstream items(std::regex_replace(match[1].str(), std::regex("[,\\s]+"), " "));
    for (std::string item; items >> item;) {
        values.push_back(item);
    }
    return values;
}

// The type ncdump's head gives the variable g<id>.
std::string ncdumpType(const fs::path& file, const std::string& id) {
    const ProgramOutcome head = runProgram("/usr/bin/ncdump", {"-h", file.string()});
    std::smatch match;
    return std::regex_search(head.out, match, std::regex("\\t(\\w+) g" + id + "\\(endless\\) ;")) ? match[1].str()
                                                                                                  : std::string();
}

// Whole numbers that run up by one a record, or stand still where two records fell into one cycle.
void expectCountingUpFrom(const std::vector<std::string>& values, long start) {
    ASSERT_GE(values.size(), 2U);
    long before = start - 1;
    for (const std::string& value : values) {
        ASSERT_TRUE(std::regex_match(value, std::regex("-?[0-9]+"))) << value;
        const long number = std::stol(value);
        EXPECT_GE(number, before) << value;
        EXPECT_LT(number, start + 10000) << value;
        before = number;
    }
    EXPECT_GT(std::stol(values.back()), std::stol(values.front()));
}

class RecordedInteger : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(makeProject(project));
        ASSERT_EQ(buildSimulationLibrary(project, out.path()), "");
        ticks = listed(project / "struct.lst", "Root.Ticks");
        offset = listed(project / "struct.lst", "Root.Offset");
        gain = listed(project / "struct.lst", "Root.Gain");
    }

    TempFolder folder;
    const fs::path project = folder / "project";
    TempFolder out;
    ListedLine ticks;
    ListedLine offset;
    ListedLine gain;
};

} // namespace

// The list keeps its text: both numbers stand as "FLOAT 4", which peers read.
TEST_F(RecordedInteger, TheListKeepsItsTypeWords) {
    EXPECT_EQ(ticks.type + " " + ticks.size, "FLOAT 4");
    EXPECT_EQ(offset.type + " " + offset.size, "FLOAT 4");
}

// The recorder keeps the numbers as the ints they are, the forced float as a float.
TEST_F(RecordedInteger, TheRecordingHoldsTheNumbersAsNcdumpReadsThem) {
    const TempFolder saved;
    const Outcome outcome = runTool(sessionProgram, {"--project", project.string(), "--sim", "--read", "--record",
                                                     "--seconds", "3", "--save", (saved / "run.qlf").string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::map<std::string, std::string> read = valuesRead(outcome.out);
    ASSERT_TRUE(std::regex_match(read["Root.Ticks"], std::regex("-?[0-9]+"))) << outcome.out;
    EXPECT_GT(std::stol(read["Root.Ticks"]), -1234) << outcome.out;
    EXPECT_EQ(read["Root.Offset"], "50000") << outcome.out;

    EXPECT_EQ(ncdumpType(saved / "run_m.nc", ticks.id), "int");
    expectCountingUpFrom(ncdumpValues(saved / "run_m.nc", ticks.id), -1234);
    EXPECT_EQ(ncdumpType(saved / "run_p.nc", offset.id), "int");
    for (const std::string& value : ncdumpValues(saved / "run_p.nc", offset.id)) {
        EXPECT_EQ(value, "50000");
    }
    // The forced float stays a float.
    EXPECT_EQ(gain.type + " " + gain.size, "FLOAT 4");
    EXPECT_EQ(ncdumpType(saved / "run_p.nc", gain.id), "float");
    for (const std::string& value : ncdumpValues(saved / "run_p.nc", gain.id)) {
        EXPECT_EQ(value, "1.5");
    }
}

// The CSV export writes the recorded numbers as the numbers they are.
TEST_F(RecordedInteger, TheCsvExportWritesTheNumbers) {
    const TempFolder saved;
    const RecordedExport exported = exportRecordedSimulation(project, saved.path());
    ASSERT_EQ(exported.outcome.exitCode, 0) << exported.outcome.err;
    ASSERT_EQ(exported.files.size(), 1U);
    std::istringstream lines(readFile(exported.files.front()));
    std::string head;
    std::getline(lines, head);
    std::vector<std::string> heads;
    std::istringstream headCells(head);
    for (std::string cell; std::getline(headCells, cell, ',');) {
        heads.push_back(cell);
    }
    const auto column = [&](const std::string& name) {
        for (std::size_t k = 0; k < heads.size(); ++k) {
            if (heads[k] == name || heads[k] == name + "\r") {
                return k;
            }
        }
        ADD_FAILURE() << "no column " << name << " in " << head;
        return heads.size();
    };
    const std::size_t ticksColumn = column("Ticks");
    const std::size_t offsetColumn = column("Offset");
    std::string units;
    std::getline(lines, units);
    std::vector<std::string> tickValues;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> cells;
        std::istringstream items(line);
        for (std::string cell; std::getline(items, cell, ',');) {
            cells.push_back(cell);
        }
        ASSERT_GT(cells.size(), std::max(ticksColumn, offsetColumn)) << line;
        // A record before the simulation's first values holds none.
        if (!cells[ticksColumn].empty()) {
            tickValues.push_back(cells[ticksColumn]);
            EXPECT_EQ(cells[offsetColumn], "50000") << line;
        }
    }
    expectCountingUpFrom(tickValues, -1234);
}

// The compiled program's harness reads the numbers as the main program does.
TEST_F(RecordedInteger, TheHarnessPrintsTheNumbers) {
    const TempFolder build;
    std::string objects;
    const auto compile = [&](const fs::path& source) {
        const fs::path object = build / (source.filename().string() + ".o");
        const ProgramOutcome compiled =
            runProgram("/usr/bin/gcc", {"-c", "-std=c99", "-Wall", "-Werror", "-x", "c", "-I", out.path().string(),
                                        "-I", runtimeFolder, source.string(), "-o", object.string()});
        EXPECT_EQ(compiled.exitCode, 0) << source << compiled.err;
        objects += " '" + object.string() + "'";
    };
    for (const char* name : {"module.c", "source.c", "project.tio"}) {
        compile(out / name);
    }
    for (const char* name : {"cycles.c", "runtime_calls.c"}) {
        compile(fs::path(runtimeFolder) / name);
    }
    const std::string program = (build / "cycles").string();
    ASSERT_EQ(std::system(("gcc -o '" + program + "'" + objects + " 2>&1").c_str()), 0);
    // The forced float stays a float.
    const std::vector<std::string> floats = forcedFloatElements(project, out / "struct.lst");
    ASSERT_NE(std::find(floats.begin(), floats.end(), "Root.Gain"), floats.end());
    std::vector<std::string> arguments = {(out / "struct.lst").string()};
    arguments.insert(arguments.end(), floats.begin(), floats.end());
    const ProgramOutcome run = runProgram(program, arguments,
                                          "INIT\nPRINT Root.Ticks Root.Offset\nPERM\nPERM\nPRINT Root.Ticks\n"
                                          "PRINT Root.Gain\nSET Root.Gain 2.25\nPRINT Root.Gain\n",
                                          30);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "cycle 1: INIT\nRoot.Ticks=-1234 Root.Offset=50000\ncycle 2: PERM\ncycle 3: PERM\n"
                       "Root.Ticks=-1232\nRoot.Gain=1.5\nRoot.Gain=2.25\n");
}
