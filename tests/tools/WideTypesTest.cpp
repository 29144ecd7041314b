// Elements of the wide and the signed types read as their own types on every way out and are held
// to them on every way in. The sample gets an unsigned 4-byte parameter Big32 (3000000000), an
// unsigned 2-byte one U16v (40000) and a signed 1-byte one S8 (-5); the model is compiled and built
// into a simulation library as the README says. ctr-session reads them through the simulation
// connection, writes them back at their extremes, refuses a value their bytes cannot hold, and the
// CSV export of a recording writes them as the numbers they are.

#include "support/ProgramRun.h"
#include "support/SimulationLibrary.h"
#include "support/TempFolder.h"
#include "support/WideTypesModel.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SimulationSessions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string sessionProgram = TEST_BIN_DIR "/ctr-session";

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WideTypes : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(project);
        copySampleProject(project);
        ASSERT_EQ(addWideTypes(project), "");
        ASSERT_EQ(buildSimulationLibrary(project, out.path()), "");
        big = listed(project / "struct.lst", "Root.Big32");
        u16 = listed(project / "struct.lst", "Root.U16v");
        s8 = listed(project / "struct.lst", "Root.S8");
    }

    Outcome session(const std::vector<std::string>& steps) {
        std::vector<std::string> arguments{"--project", project.string(), "--sim", "--seconds", "2"};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        return runTool(sessionProgram, arguments);
    }

    TempFolder folder;
    const fs::path project = folder / "project";
    TempFolder out;
    ListedLine big;
    ListedLine u16;
    ListedLine s8;
};

} // namespace

TEST_F(WideTypes, TheListNamesEachElementsOwnType) {
    EXPECT_EQ(big.type, "ULONG");
    EXPECT_EQ(u16.type, "USHORT");
    EXPECT_EQ(s8.type, "CHAR");
}

// The simulation connection reads each as its own type: not the signed reading of the unsigned
// ones, nor the unsigned reading of the signed byte.
TEST_F(WideTypes, TheSimulationReadsTheStandardValuesAsTheyAre) {
    const Outcome outcome = session({"--read"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::map<std::string, std::string> read = valuesRead(outcome.out);
    EXPECT_EQ(read["Root.Big32"], "3000000000") << outcome.out;
    EXPECT_EQ(read["Root.U16v"], "40000") << outcome.out;
    EXPECT_EQ(read["Root.S8"], "-5") << outcome.out;
}

// Each type at its extremes goes to the simulation and comes back as written.
TEST_F(WideTypes, ValuesAtTheTypesExtremesComeBackAsWritten) {
    struct Case {
        std::string big;
        std::string u16;
        std::string s8;
    };
    const Case cases[] = {{"4294967294", "65534", "127"}, {"0", "0", "-127"}, {"2147483648", "32768", "-1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.big + " " + c.u16 + " " + c.s8);
        const Outcome outcome = session({"--write", big.id + "=" + c.big, "--write", u16.id + "=" + c.u16, "--write",
                                         s8.id + "=" + c.s8, "--read"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        std::map<std::string, std::string> read = valuesRead(outcome.out);
        EXPECT_EQ(read["Root.Big32"], c.big) << outcome.out;
        EXPECT_EQ(read["Root.U16v"], c.u16) << outcome.out;
        EXPECT_EQ(read["Root.S8"], c.s8) << outcome.out;
    }
}

// A value the element's bytes cannot hold is refused with the value dialog's message and the
// session ends with 1; the element keeps its value instead of taking the wrapped one.
TEST_F(WideTypes, AValueTheTypeCannotHoldIsRefusedNotWrapped) {
    struct Case {
        std::string id;
        std::string value;
        std::string path;
        std::string kept;
    };
    const Case cases[] = {
        {s8.id, "300", "Root.S8", "-5"},
        {s8.id, "-129", "Root.S8", "-5"},
        {u16.id, "65536", "Root.U16v", "40000"},
        {big.id, "4294967296", "Root.Big32", "3000000000"},
        {big.id, "-1", "Root.Big32", "3000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + "=" + c.value);
        const Outcome outcome = session({"--write", c.id + "=" + c.value, "--read"});
        EXPECT_EQ(outcome.exitCode, 1) << outcome.out << outcome.err;
        EXPECT_NE(outcome.err.find("--write " + c.id + "=" + c.value + " refused: message 30025"), std::string::npos)
            << outcome.err;
        EXPECT_EQ(valuesRead(outcome.out)[c.path], c.kept) << outcome.out;
    }
}

// The CSV export of a recording writes the numbers as they are, each field followed by the
// separator.
TEST_F(WideTypes, TheCsvExportWritesTheNumbersAsTheyAre) {
    const TempFolder saved;
    const RecordedExport exported = exportRecordedSimulation(project, saved.path());
    ASSERT_EQ(exported.outcome.exitCode, 0) << exported.outcome.err;
    ASSERT_EQ(exported.files.size(), 1U);
    const std::string text = readFile(exported.files.front());
    std::istringstream lines(text);
    int withValues = 0;
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        ++count;
        ASSERT_TRUE(line.size() >= 2 && line.substr(line.size() - 2) == ",\r") << line;
        withValues += line.find(",3000000000,40000,-5,") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(count, 3) << text;
    EXPECT_GE(withValues, 1) << text;
}
