// ctr-session recording as the program's set-up does, checked with the netCDF library's own
// ncdump: the temporary recording it leaves, and what a killed recorder leaves.

#include "support/TempFolder.h"
#include "support/WaitWithin.h"
#include "tools/LumenoDumpRun.h"

#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string sessionProgram = TEST_BIN_DIR "/ctr-session";

// A project of one controller: two parameters, three measured values, an event text and a
// constant.
void copyRecordingProject(const TempFolder& folder) {
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "recording-session";
    for (const char* name : {"modul.xml", "struct.lst", "statmach.txt"}) {
        std::filesystem::copy_file(fixture / name, folder / name);
    }
}

std::string ncdump(const std::vector<std::string>& arguments) {
    const Outcome outcome = runTool("/usr/bin/ncdump", arguments);
    return outcome.exitCode == 0 ? outcome.out : "exit " + std::to_string(outcome.exitCode) + ": " + outcome.err;
}

// The number of records that ncdump's header shows for a recorder file.
int recordsOf(const std::filesystem::path& file) {
    const std::string header = ncdump({"-h", file.string()});
    const std::size_t at = header.find("UNLIMITED ; // (");
    return at == std::string::npos ? -1 : std::stoi(header.substr(at + 16));
}

} // namespace

TEST(CtrSessionRecording, LeavesTheTemporaryRecordingInTheFolder) {
    const TempFolder project;
    copyRecordingProject(project);
    const TempFolder records;
    const std::filesystem::path folder = records / "R";
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--record-dir", folder.string(), "--acq", "100",
                                 "--store", "200", "--records", "10", "--seconds", "120", "--event", "6=Pumpe an"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n')), "recording " + (folder / "temporary.qlf").string());

    for (const char* name : {"temporary_p.nc", "temporary_m.nc", "temporary_e.nc"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ncdump({"-k", (folder / name).string()}), "classic\n");
    }
    const std::string index = records.read("R/temporary.qlf");
    EXPECT_EQ(index.substr(0, index.find("DEVICE_ID")),
              "# controller database v1.0 *DO NOT EDIT*\ntemporary_p.nc\ntemporary_m.nc\ntemporary_e.nc\n\n");
    EXPECT_NE(index.find("COMMON_VERS 4.600"), std::string::npos);

    // The measured values only: neither the parameters, the event text nor the constant. The
    // FLOAT of four bytes, whose model forces no float, is kept as the int it is.
    const std::string layout = ncdump({"-h", (folder / "temporary_m.nc").string()});
    EXPECT_NE(layout.find("\tint g3(endless) ;\n\tshort g4(endless) ;\n\tbyte g5(endless) ;\n}"), std::string::npos)
        << layout;
    // No attribute either: those lines are indented twice.
    for (const char* other : {"g1(", "g2(", "g6(", "g7(", "\t\t"}) {
        EXPECT_EQ(layout.find(other), std::string::npos) << other;
    }
    // The session ends once ten records are there, however busy the machine; the one that the
    // engine may store while the session stops it is the most that comes on top.
    const int measured = recordsOf(folder / "temporary_m.nc");
    EXPECT_GE(measured, 10);
    EXPECT_LE(measured, 11);
    EXPECT_EQ(recordsOf(folder / "temporary_p.nc"), 1);
    EXPECT_EQ(recordsOf(folder / "temporary_e.nc"), 1);
    const std::string events = ncdump({"-v", "g6", (folder / "temporary_e.nc").string()});
    EXPECT_NE(events.find("g6 =\n  \"Pumpe an\" ;"), std::string::npos) << events;
    EXPECT_NE(outcome.out.find("records\t1\t" + std::to_string(measured) + "\t1\n"), std::string::npos) << outcome.out;
}

TEST(CtrSessionRecording, AKilledRecorderLeavesFilesThatReadToTheirLastRecord) {
    const TempFolder project;
    copyRecordingProject(project);
    const TempFolder records;
    platform::Process session = platform::Process::start(
        sessionProgram, {"--project", project.path().string(), "--record-dir", records.path().string(), "--acq", "20",
                         "--store", "50", "--seconds", "60"});
    ASSERT_TRUE(session.started());
    const std::filesystem::path measurements = records / "temporary_m.nc";
    holdsWithin(
        peerAnswersSeconds, [&] { return recordsOf(measurements) >= 5; }, std::chrono::milliseconds(50));
    ASSERT_EQ(::kill(session.pid(), SIGKILL), 0);
    EXPECT_EQ(session.wait(10000).state, platform::ProcessStatus::State::Signalled);

    const int kept = recordsOf(measurements);
    EXPECT_GE(kept, 5);
    // Every record counted in the header is there: the time line reads to its end.
    const std::string timeline = ncdump({"-v", "timeline", measurements.string()});
    const std::size_t data = timeline.find("timeline =");
    ASSERT_NE(data, std::string::npos) << timeline;
    EXPECT_EQ(occurrences(timeline.substr(data), ","), static_cast<std::size_t>(kept - 1));
    EXPECT_EQ(timeline.find("_,"), std::string::npos) << "no unwritten value";
}

TEST(CtrSessionRecording, BadRecordingArgumentsEndWithAReason) {
    const TempFolder project;
    copyRecordingProject(project);
    project.write("taken", "a file, no folder");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string reason;
    };
    const std::vector<Case> cases{
        {{"--record-dir"}, 2, "usage: ctr-session"},
        {{"--record-dir", "R", "--store", "fast"}, 2, "usage: ctr-session"},
        {{"--record-dir", "R", "--acq", "0"}, 2, "usage: ctr-session"},
        {{"--record-dir", "R", "--event", "Pump=on"}, 2, "usage: ctr-session"},
        {{"--record-dir", "R", "--event", "6"}, 2, "usage: ctr-session"},
        {{"--record-dir", (project / "taken").string()}, 1, "ctr-session: no recording folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<std::string> arguments{"--project", project.path().string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome outcome = runTool(sessionProgram, arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
    }
}
