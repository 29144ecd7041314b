// The compiled controller program read back end to end: struct.lst tells the main program where each
// element's value lies, and the main program reads and writes the controller's bytes there. Every
// place a line names is held against the images that gcc lays out from the generated source.h and
// against the rows of project.tio; no two lines may name the same byte of one image. The images
// are laid out as this host's gcc lays them out from the generated files alone. The communication
// tables of distrib.c must copy each element's own row of the IO tables.

#include "support/HeadlessProgram.h"
#include "support/StructListCheck.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

using structlistcheck::checkDistribRows;
using structlistcheck::Checked;
using structlistcheck::checkPlaces;
using structlistcheck::compiledList;
using structlistcheck::ListFile;

TEST(CompileTruth, TheSamplesStructListNamesEachElementsOwnBytes) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ListFile list = compiledList(sample.path(), out.path());
    ASSERT_GT(list.alignment, 0);
    const Checked checked = checkPlaces(out.path(), list);
    // The root's and the pumps' parameters, flags and inputs have their places; the independent
    // doser's values lie in its global structure, the reserve's behind a module pointer, and an
    // input that is not on the controller has no row: none of them may name an image's bytes.
    for (const char* path : {"Root.level", "Root.Pump.Label", "Root.Pump2.Mode", "Root.Pump.Cycle_2",
                             "Root.Station.Door", "Root.Station.Inflow", "Root.coLevel"}) {
        EXPECT_TRUE(checked.placed.contains(path)) << path;
    }
    for (const char* path : {"Root.Doser.Mode", "Root.Doser.Note", "Root.Doser.Motor.Speed", "Root.Doser.Stat_Run",
                             "Root.Doser.Motor.Temp", "Root.Reserve.Stock"}) {
        EXPECT_FALSE(checked.placed.contains(path)) << path;
    }
    int copies = 0;
    checkDistribRows(out.path(), copies);
    // The input without a row is not copied from another element's row.
    EXPECT_EQ(out.read("distrib.c").find("com_coStart = di_test("), std::string::npos);
}

// A plant whose inputs and outputs go by communication letter and burst group: every copy reads and
// writes its element's own row.
TEST(CompileTruth, TheDistributionCopiesEachElementsOwnRow) {
    const TempFolder project;
    std::filesystem::copy_file(std::string(FIXTURES_DIR) + "/com-distribution/modul.xml", project / "modul.xml");
    const TempFolder out;
    const Outcome run = runDump(project.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int copies = 0;
    checkDistribRows(out.path(), copies);
    // The input, the output read and written, and the analog input, in three groups.
    EXPECT_EQ(copies, 6);
    checkPlaces(out.path(), compiledList(project.path(), out.path()));
}

TEST(CompileTruth, TheGrownModelsStructListNamesEachElementsOwnBytes) {
    const TempFolder grown;
    const std::filesystem::path project = grown / "project";
    const TempFolder out;
    const Outcome run = compileGrownModel(project, out.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ListFile list = compiledList(project, out.path());
    ASSERT_GT(list.alignment, 0);
    const Checked checked = checkPlaces(out.path(), list);
    EXPECT_GT(checked.placed.size(), 100u);
    int copies = 0;
    checkDistribRows(out.path(), copies);
}

// The places of the inputs and outputs that the program's reader takes from the list a compilation
// of the sample wrote with the target mask `mask`, by path; the reader's exit code beside them.
struct ReadBack {
    int exitCode = -1;
    std::string err;
    std::map<std::string, std::string> ioPlaces;
};

ReadBack readBackIoPlaces(const std::string& mask) {
    const TempFolder sample;
    copySample(sample);
    editModel(sample, "NE=1,", "NE=" + mask + ",");
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    EXPECT_EQ(run.exitCode, 0) << mask << "\n" << run.err;
    std::filesystem::copy_file(out / "struct.lst", sample / "struct.lst",
                               std::filesystem::copy_options::overwrite_existing);
    const Outcome read = runDump(sample.path(), {"--read-struct-lst"});
    ReadBack back{read.exitCode, read.err, {}};
    // "entry <id> <type> <size> <area> <kind> <path> <address>", the kinds DI, DO, AI, AO, CNT, TI.
    std::istringstream lines(read.out);
    std::string word;
    while (lines >> word) {
        if (word != "entry") {
            continue;
        }
        int id = 0;
        int type = 0;
        int size = 0;
        int area = 0;
        int kind = 0;
        std::string path;
        lines >> id >> type >> size >> area >> kind >> path;
        std::string address;
        std::getline(lines, address);
        if ((kind >= 6 && kind <= 10) || kind == 18) {
            back.ioPlaces[path] = address.empty() ? address : address.substr(1);
        }
    }
    return back;
}

// A target mask that leaves the root's own export out (the doser's alone, NE=2) puts another
// target's record first in the list's head: the root's inputs and outputs still keep the places
// the compilation of every target gives them, and the reading takes each one.
TEST(CompileTruth, AMaskWithoutTheRootKeepsEveryPlaceOfTheRootsInputsAndOutputs) {
    const ReadBack all = readBackIoPlaces("3");
    const ReadBack doserOnly = readBackIoPlaces("2");
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(doserOnly.exitCode, 0) << doserOnly.err;
    int placed = 0;
    for (const auto& [path, place] : all.ioPlaces) {
        if (path.starts_with("Root.Doser.")) {
            continue;
        }
        placed += place.empty() ? 0 : 1;
        EXPECT_EQ(doserOnly.ioPlaces.contains(path) ? doserOnly.ioPlaces.at(path) : "(not listed)", place) << path;
    }
    EXPECT_GE(placed, 7);
}

// The program's own compilation with that mask names in its progress the target it exported, the
// doser, and never the root it left out.
TEST(CompileTruth, AMaskedCompilationsProgressNamesTheTargetItExported) {
    const HeadlessProgram program;
    const TempFolder project;
    copySample(project);
    editModel(project, "NE=1,", "NE=2,");
    const ProgramOutcome run = program.run(project, {"/EXPCTR", "/NO_BREAK"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Target: Root (not exported)\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Target Doser: ok\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Target Root:"), std::string::npos) << run.err;
}

// Values that the model gives no controller text (process and system values with CF="1", flags
// communicated by their number alone) lie at their own members: their lines name those members,
// not the "1" of the model's text, which every reader would take as byte 1 of each such line.
TEST(CompileTruth, ValuesWithoutAControllerTextAreListedAtTheirOwnMembers) {
    const TempFolder sample;
    copySample(sample);
    const std::string commissioned = "Desc=\"Inbetriebnahme\"/>";
    editModel(sample, commissioned,
              commissioned +
                  "\n<ELEMENT DID=\"3790\" Name=\"TotalQ\" ID=\"TLevel\" AssignType=\"PROC\" CF=\"1\" "
                  "FormatString=\"SV=0\"/>"
                  "\n<ELEMENT DID=\"3791\" Name=\"TotalR\" ID=\"TLevel\" AssignType=\"PROC\" CF=\"1\" "
                  "FormatString=\"SV=0\"/>"
                  "\n<ELEMENT DID=\"3792\" Name=\"Warned\" ID=\"OnOff\" AssignType=\"FLAG\" AssignString=\"1\" "
                  "CF=\"1\" FormatString=\"SV=0\"/>"
                  "\n<ELEMENT DID=\"3793\" Name=\"Blocked\" ID=\"OnOff\" AssignType=\"FLAG\" "
                  "AssignString=\"1 FL_BLOCKED\" CF=\"1\" FormatString=\"SV=0\"/>"
                  "\n<ELEMENT DID=\"3794\" Name=\"Interval\" ID=\"TCounter\" AssignType=\"SYS\" CF=\"1\" "
                  "FormatString=\"SV=0\"/>");
    const TempFolder out;
    const Outcome run = runDump(sample.path(), {"--compile", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ListFile list = compiledList(sample.path(), out.path());
    const Checked checked = checkPlaces(out.path(), list);
    for (const char* path : {"Root.Station.TotalQ", "Root.Station.TotalR", "Root.Station.Warned",
                             "Root.Station.Blocked", "Root.Station.Interval"}) {
        EXPECT_TRUE(checked.placed.contains(path)) << path;
    }
}

} // namespace
