// A start value written with a decimal comma is the number the model means: the sample grown by a
// parameter of one decimal standing at "SV=1,5" compiles, as the README says, into a simulation
// library that holds 1.5, 15 steps, where the text read up to its comma would have given 1.

#include "support/ProgramRun.h"
#include "support/SimulationLibrary.h"
#include "support/StructOffsets.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SimulationSessions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// Empty when the sample's root got the parameter Comma (one decimal, SV=1,5); else the text that
// was not found.
std::string addCommaParameter(const fs::path& project) {
    std::string model = structoffsets::readAll(project / "modul.xml");
    const auto insertAfter = [&model](const std::string& at, const std::string& text) {
        const std::size_t found = model.find(at);
        if (found != std::string::npos) {
            model.insert(found + at.size(), text);
        }
        return found != std::string::npos;
    };
    const std::string devices = "  <DEVICEDEF>\n";
    const std::string rootModule = "    <MODUL ID=\"System\" Info=\"Pumpenstation\">\n";
    if (!insertAfter(devices, "    <ENUM DID=\"72000\" ID=\"TComma\" Digits=\"6\" Dez=\"1\" Low=\"-100\" High=\"100\""
                              " Alarm1=\"-100 100\" Alarm2=\"-100 100\"/>\n")) {
        return devices;
    }
    if (!insertAfter(rootModule, "      <ELEMENT DID=\"72001\" Name=\"Comma\" ID=\"TComma\" AssignType=\"PAR\""
                                 " FormatString=\"SV=1,5\" Desc=\"Comma\"/>\n")) {
        return rootModule;
    }
    std::ofstream(project / "modul.xml", std::ios::binary | std::ios::trunc) << model;
    return {};
}

} // namespace

TEST(DecimalCommaStartValue, CompilesIntoTheSimulationLibraryAsTheNumberItWrites) {
    const TempFolder folder;
    const fs::path project = folder / "project";
    fs::create_directory(project);
    copySampleProject(project);
    ASSERT_EQ(addCommaParameter(project), "");
    const TempFolder out;
    ASSERT_EQ(buildSimulationLibrary(project, out.path()), "");
    const Outcome outcome =
        runTool(TEST_BIN_DIR "/ctr-session", {"--project", project.string(), "--sim", "--seconds", "2", "--read"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // --read prints the steps the controller holds.
    EXPECT_EQ(valuesRead(outcome.out)["Root.Comma"], "15") << outcome.out;
}
