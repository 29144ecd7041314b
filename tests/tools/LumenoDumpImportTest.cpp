// Every view of lumeno-dump runs the one import, to its end, so that what a run reports does not
// depend on the view asked.

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// The run's log without its times; `name` within the folder.
std::string logWithoutTimes(const TempFolder& folder, const std::string& name = "Common.log") {
    const std::regex time("Laufzeit: [0-9]+ ms ca\\. [0-9]+ Min");
    return std::regex_replace(folder.read(name), time, "Laufzeit:");
}

// The sample, with an element that its definition holds twice: the factory reports that after the
// model is read, before it builds the tree.
void copySampleWithADoubledElement(const TempFolder& folder) {
    copySample(folder);
    std::string model = folder.read("modul.xml");
    const std::string tankSurface = "      <SURFACE_VIS DID=\"64\" Nr=\"0\">";
    const std::size_t at = model.find(tankSurface);
    ASSERT_NE(at, std::string::npos);
    model.insert(
        at, "      <ELEMENT DID=\"65\" Name=\"Level\" ID=\"TLevel\" AssignType=\"PAR\" FormatString=\"SV=50\"/>\n");
    folder.write("modul.xml", model);
}

TEST(LumenoDumpImport, EveryViewReportsAndLogsWhatTheTreeViewDoes) {
    const TempFolder sample;
    copySampleWithADoubledElement(sample);
    const TempFolder out;
    const Outcome tree = runDump(sample.path(), {"--tree"});
    ASSERT_EQ(tree.exitCode, 0) << tree.err;
    const std::string treeLog = logWithoutTimes(sample);
    // The import ran to its end: the tree was built, the run ended.
    EXPECT_NE(treeLog.find("Laufzeit: (Modulbaum aufgebaut)"), std::string::npos) << treeLog;
    EXPECT_NE(treeLog.find("Laufzeit: (Programmende)"), std::string::npos) << treeLog;
    ASSERT_EQ(tree.toolLines.size(), 1u);
    EXPECT_NE(tree.toolLines[0].find("Das Element Level ist in der Moduldefinition TankDef mehrfach vorhanden."),
              std::string::npos)
        << tree.toolLines[0];

    const std::vector<std::vector<std::string>> views{
        {"--summary"},
        {"--settings"},
        {"--defs"},
        {"--surfaces"},
        {"--devices"},
        {"--elements"},
        {"--fields"},
        {"--render", "101", "--png", (out / "101.png").string()},
        {"--charts", out.path().string()},
    };
    for (const std::vector<std::string>& view : views) {
        const Outcome outcome = runDump(sample.path(), view);
        EXPECT_EQ(outcome.exitCode, 0) << view[0] << ": " << outcome.err;
        EXPECT_EQ(outcome.toolLines, tree.toolLines) << view[0];
        EXPECT_EQ(logWithoutTimes(sample), treeLog) << view[0];
    }
}

// The controller export's target passes run in its own mode only, and its pictures keep their
// encoded coordinates: its views share that import and go with no drawn view.
TEST(LumenoDumpImport, TheControllerViewsShareTheExportsImport) {
    // The controller views keep their log out of the project.
    const TempFolder state;
    const ScopedVariable stateHome("XDG_STATE_HOME", state.path().c_str());
    const TempFolder sample;
    copySample(sample);
    const std::string exportPass = "Laufzeit: (vor ModulPointer Zugriffsnummer setzen)";
    ASSERT_EQ(runDump(sample.path(), {"--tree"}).exitCode, 0);
    EXPECT_EQ(logWithoutTimes(sample).find(exportPass), std::string::npos);
    ASSERT_EQ(runDump(sample.path(), {"--targets"}).exitCode, 0);
    const std::string targetsLog = logWithoutTimes(state, "vorlane/Common.log");
    EXPECT_NE(targetsLog.find(exportPass), std::string::npos) << targetsLog;
    ASSERT_EQ(runDump(sample.path(), {"--emit", "102"}).exitCode, 0);
    EXPECT_EQ(logWithoutTimes(state, "vorlane/Common.log"), targetsLog);

    const TempFolder out;
    const std::vector<std::vector<std::string>> mixed{
        {"--targets", "--render", "101", "--png", (out / "x.png").string()},
        {"--emit", "102", "--charts", out.path().string()},
    };
    for (const std::vector<std::string>& switches : mixed) {
        const Outcome outcome = runDump(sample.path(), switches);
        EXPECT_EQ(outcome.exitCode, 2) << switches[0] << ' ' << switches[2];
        EXPECT_EQ(outcome.out, "") << switches[0] << ' ' << switches[2];
    }
    EXPECT_FALSE(std::filesystem::exists(out / "x.png"));
}

} // namespace
