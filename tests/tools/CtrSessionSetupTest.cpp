// ctr-session through the program's system set-up: the simulation library of the project, the
// private temporary recording, saving it and opening it again, checked with ncdump.

#include "platform/Codec.h"
#include "support/ProgramWindows.h"
#include "support/RecordingFiles.h"
#include "support/TempFolder.h"
#include "support/WaitWithin.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string sessionProgram = TEST_BIN_DIR "/ctr-session";

// A model without module tree, the test simulation library, and a list with a date among the
// parameters.
constexpr const char* simulatedList = "/* struct.lst of the set-up session test */\n"
                                      "64 ParamLen\n"
                                      "32 IOLen\n"
                                      "16 FlagLen\n"
                                      "1 CtrID\n"
                                      "--------------------------------------------------------------------------------\n"
                                      "000001\tSHORT\t2\tP0\tPAR\tPump.Pressure\t1.0000\t8\n"
                                      "000002\tDATE\t4\tP0\tPAR\tPump.Service\t1.0000\t12\n"
                                      "000003\tFLOAT\t2\tM0\tAI\tPump.Flow\t1.0000\t0\n"
                                      "000004\tBYTE\t1\tM0\tDI\tPump.Running\t1.0000\t4/0\n";

void makeProject(const TempFolder& folder) {
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "recording-session";
    for (const char* name : {"modul.xml", "statmach.txt"}) {
        std::filesystem::copy_file(fixture / name, folder / name);
    }
    folder.write("struct.lst", simulatedList);
    std::filesystem::copy_file(std::string(TEST_BIN_DIR) + "/sim.so", folder / "sim.so");
}

std::string ncdump(const std::vector<std::string>& arguments) {
    const Outcome outcome = runTool("/usr/bin/ncdump", arguments);
    return outcome.exitCode == 0 ? outcome.out : "exit " + std::to_string(outcome.exitCode) + ": " + outcome.err;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The environment of the session: its simulation trace and its temporary folder.
class SessionEnvironment {
public:
    SessionEnvironment(const std::filesystem::path& trace, const std::filesystem::path& temporary) {
        ::setenv("SIMLIB_TRACE", trace.c_str(), 1);
        ::setenv("TMPDIR", temporary.c_str(), 1);
    }
    ~SessionEnvironment() {
        ::unsetenv("SIMLIB_TRACE");
        ::unsetenv("TMPDIR");
    }
    SessionEnvironment(const SessionEnvironment&) = delete;
    SessionEnvironment& operator=(const SessionEnvironment&) = delete;
};

class CtrSessionSetup : public ::testing::Test {
protected:
    CtrSessionSetup() { makeProject(project); }

    TempFolder project;
    TempFolder saved;
    TempFolder temporary;
    SessionEnvironment environment{project / "trace", temporary.path()};
};

TEST_F(CtrSessionSetup, ADateWrittenToTheSimulationIsStoredFrom1980AndTheLibraryIsTold) {
    const Outcome outcome = runTool(sessionProgram, {"--project", project.path().string(), "--sim", "--write",
                                                     "2=66051", "--read"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // 0x00010203 + 0x7BC0000 = 0x07BD0203, read back as the value the image holds.
    EXPECT_NE(outcome.out.find("2\tPump.Service\t129827331\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("online 2\n"), std::string::npos);
    const std::vector<std::string> trace = linesOf(project.read("trace"));
    const std::vector<std::string> bindings{"setSimSema ptr", "setStatusBuf ptr 65536", "setParamBuf ptr 65536",
                                            "setSystemBuf ptr 65536"};
    const auto first = std::search(trace.begin(), trace.end(), bindings.begin(), bindings.end());
    EXPECT_NE(first, trace.end()) << project.read("trace");
    EXPECT_NE(std::find(trace.begin(), trace.end(), "ChangeSignal 12 0x07BD0203 -4 3"), trace.end())
        << project.read("trace");
}

TEST_F(CtrSessionSetup, RecordsSavesAndOpensThroughThePrivateFolder) {
    const std::string index = (saved / "run.qlf").string();
    const Outcome recorded =
        runTool(sessionProgram, {"--project", project.path().string(), "--sim", "--record", "--seconds", "1",
                                 "--acq", "50", "--store", "100", "--save", index});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::vector<std::string> lines = linesOf(recorded.out);
    ASSERT_FALSE(lines.empty());
    const std::string last = lines.back();
    ASSERT_EQ(last.rfind("recording run.qlf ", 0), 0U) << recorded.out;
    const int records = std::stoi(last.substr(18));
    EXPECT_GE(records, 4);
    EXPECT_LE(records, 11);
    for (const char* name : {"run_p.nc", "run_m.nc", "run_e.nc"}) {
        EXPECT_EQ(ncdump({"-k", (saved / name).string()}), "classic\n") << name;
    }
    EXPECT_NE(ncdump({"-h", (saved / "run_m.nc").string()}).find("UNLIMITED ; // (" + std::to_string(records)),
              std::string::npos);
    // The temporary recording went with the session.
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));

    const Outcome opened = runTool(sessionProgram, {"--project", project.path().string(), "--open", index});
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    EXPECT_EQ(linesOf(opened.out).front(), "recording run.qlf " + std::to_string(records));
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

TEST_F(CtrSessionSetup, ARecordingWithoutItsParameterFileOpensAsNone) {
    const std::string index = (saved / "run.qlf").string();
    ASSERT_EQ(runTool(sessionProgram, {"--project", project.path().string(), "--record", "--seconds", "0.5", "--store",
                                       "100", "--save", index})
                  .exitCode,
              0);
    std::filesystem::remove(saved / "run_p.nc");
    const Outcome opened = runTool(sessionProgram, {"--project", project.path().string(), "--open", index});
    EXPECT_EQ(opened.exitCode, 1);
    EXPECT_EQ(linesOf(opened.out).front(), "recording --- 0");
    // Message 30022.
    EXPECT_NE(opened.err.find("keine Aufzeichnung (.qlf) oder enthält keine Messdaten"), std::string::npos)
        << opened.err;
}

// A recording whose measurement file cannot be one is refused with the file's name and why, before
// anything copies it: a FIFO must not be waited for, and neither a netCDF-4 file whose record axis
// says ten million nor one chunked far beyond its size may have the library make room for them.
TEST_F(CtrSessionSetup, ARecordingWhoseFileCannotBeOneIsRefusedWithItsName) {
    const std::filesystem::path measurements = saved / "run_m.nc";
    const std::string index = (saved / "run.qlf").string();
    for (const UnfitMeasurements& unfit : unfitMeasurements()) {
        SCOPED_TRACE(unfit.name);
        ASSERT_EQ(runTool(sessionProgram, {"--project", project.path().string(), "--record", "--seconds", "0.5",
                                           "--store", "100", "--save", index})
                      .exitCode,
                  0);
        unfit.make(measurements);
        const Outcome opened = runTool(sessionProgram, {"--project", project.path().string(), "--open", index});
        EXPECT_EQ(opened.exitCode, 1);
        EXPECT_EQ(linesOf(opened.out).front(), "recording --- 0");
        const std::string named = measurements.string() + " ist keine lesbare Aufzeichnungsdatei " + unfit.reason;
        EXPECT_NE(opened.err.find(platform::windows1252ToUtf8(named)), std::string::npos) << opened.err;
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
        std::filesystem::remove(measurements);
    }
}

TEST_F(CtrSessionSetup, ASaveThatCannotBeWrittenFails) {
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--record", "--seconds", "0.5", "--store",
                                 "100", "--save", (saved / "missing" / "run.qlf").string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("the save answered -2"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("10001"), std::string::npos) << outcome.err;
}

TEST(CtrSessionSetupSwitches, WantTheirValues) {
    const TempFolder project;
    for (const std::vector<std::string>& switches :
         {std::vector<std::string>{"--save"}, {"--open"}, {"--save", ""}, {"--open", ""}}) {
        std::vector<std::string> all{"--project", project.path().string()};
        all.insert(all.end(), switches.begin(), switches.end());
        const Outcome outcome = runTool(sessionProgram, all);
        EXPECT_EQ(outcome.exitCode, 2) << switches.front();
        EXPECT_NE(outcome.err.find("usage: ctr-session"), std::string::npos);
    }
}


// Whether the child ended; it stays for its owner to collect.
bool ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Whether any file below `folder` passes `test`.
bool anyFileBelow(const std::filesystem::path& folder, const std::function<bool(const std::filesystem::path&)>& test) {
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (test(entry->path())) {
            return true;
        }
    }
    return false;
}

// A valid recording of millions of records takes seconds to open and to export. SIGTERM while its
// measurements are copied into the private folder, while the copy is read and while the record
// panel exports it stops the work within a second, and the session ends within a second more than an
// idle end takes on the same machine (the private copy's removal, which a busy disk stretches);
// nothing stays behind: no part of a copy, no private folder, no part of the export.
TEST(CtrSessionSetupDemo, SigtermWhileALongRecordingOpensOrIsExportedEndsTheSessionWithinASecondAndLeavesNothing) {
    const TempFolder project;
    copySample(project);
    std::filesystem::copy_file(std::string(TEST_BIN_DIR) + "/sim.so", project / "sim.so");
    const TempFolder temporary;
    const TempFolder saved;
    const SessionEnvironment environment(project / "trace", temporary.path());
    const std::string index = (saved / "day.qlf").string();
    ASSERT_EQ(runTool(sessionProgram, {"--project", project.path().string(), "--sim", "--record", "--seconds", "2",
                                       "--save", index})
                  .exitCode,
              0);
    // Six million records of the sample's 14 elements: some 380 MB.
    const std::filesystem::path measurements = saved / "day_m.nc";
    growRecording(measurements, 6'000'000);
    const std::uintmax_t size = std::filesystem::file_size(measurements);
    struct Moment {
        const char* name;
        std::function<bool(const std::filesystem::path&)> reached; // by a file in the temporary folder
    };
    const Moment moments[] = {
        {"while the measurements are copied",
         [](const std::filesystem::path& file) {
             const std::string name = file.filename().string();
             return name.starts_with(".") && name.find("_m.nc") != std::string::npos;
         }},
        {"while the copy is read",
         [size](const std::filesystem::path& file) {
             std::error_code error;
             return file.filename().string().ends_with("_m.nc") && !file.filename().string().starts_with(".") &&
                    std::filesystem::file_size(file, error) == size;
         }},
    };
    // An idle end: the session with the recording open ends its record panel's actions at once, and
    // ends from the moment it says so.
    const std::chrono::steady_clock::duration idleEnd = [&] {
        Background session(sessionProgram,
                           {"--project", project.path().string(), "--sim", "--open", index, "--panel", "wait:0"},
                           saved / "err", saved / "out");
        EXPECT_TRUE(holdsWithin(
            300, [&] { return ended(session.pid()) || saved.read("out").find("panel ") != std::string::npos; },
            std::chrono::milliseconds(1)));
        const auto said = std::chrono::steady_clock::now();
        EXPECT_TRUE(holdsWithin(30, [&] { return ended(session.pid()); }, std::chrono::milliseconds(5)));
        const auto took = std::chrono::steady_clock::now() - said;
        EXPECT_EQ(session.wait(1), 0) << saved.read("err");
        return took;
    }();
    // At SIGTERM the session leaves its work within a second, which it says with the reason, and
    // then ends within a second more than an idle end, with exit code 1 and no part of a copy behind.
    const auto endsAtASignal = [&](Background& session, const std::string& reason) {
        const auto signalled = std::chrono::steady_clock::now();
        ::kill(session.pid(), SIGTERM);
        EXPECT_TRUE(holdsWithin(
            30, [&] { return ended(session.pid()) || saved.read("err").find(reason) != std::string::npos; },
            std::chrono::milliseconds(1)));
        const auto left = std::chrono::steady_clock::now();
        EXPECT_LT(left - signalled, std::chrono::seconds(1));
        EXPECT_TRUE(holdsWithin(30, [&] { return ended(session.pid()); }, std::chrono::milliseconds(5)));
        EXPECT_LT(std::chrono::steady_clock::now() - left, idleEnd + std::chrono::seconds(1))
            << "an idle end took " << std::chrono::duration_cast<std::chrono::milliseconds>(idleEnd).count() << " ms";
        EXPECT_EQ(session.wait(1), 1);
        EXPECT_NE(saved.read("err").find(reason), std::string::npos) << saved.read("err");
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        Background session(sessionProgram, {"--project", project.path().string(), "--sim", "--open", index},
                           saved / "err", saved / "out");
        ASSERT_TRUE(holdsWithin(
            120, [&] { return ended(session.pid()) || anyFileBelow(temporary.path(), moment.reached); },
            std::chrono::milliseconds(1)));
        ASSERT_FALSE(ended(session.pid())) << "the session opened the recording before the moment came";
        endsAtASignal(session, "ended by a signal while opening the recording");
    }

    // The record panel's timed CSV export of that recording: SIGTERM while it writes ends the session
    // as well, and neither the export's file nor a part of it stays.
    SCOPED_TRACE("while the record panel's timed CSV export writes");
    const std::filesystem::path exports = saved / "exports";
    std::filesystem::create_directory(exports);
    project.write("recordsettings.txt",
                  "0?12?0?0?0?1???1?12?0?0?1?2?csv_%d?" + exports.string() + "/?1?1?0?200?500?0?0?1?1?");
    Background session(sessionProgram,
                       {"--project", project.path().string(), "--sim", "--open", index, "--panel", "tick"},
                       saved / "err", saved / "out");
    ASSERT_TRUE(holdsWithin(
        300, [&] { return ended(session.pid()) || !std::filesystem::is_empty(exports); },
        std::chrono::milliseconds(1)));
    ASSERT_FALSE(ended(session.pid())) << "the session ended before its export began: " << saved.read("err");
    endsAtASignal(session, "ended by a signal during the record panel's actions");
    EXPECT_TRUE(std::filesystem::is_empty(exports));
    std::filesystem::remove(measurements);
}

} // namespace

namespace {

TEST(CtrSessionSetupDemo, TheSampleProjectRunsOnTheSimulationThroughItsStructureList) {
    const TempFolder project;
    copySample(project);
    std::filesystem::copy_file(std::string(TEST_BIN_DIR) + "/sim.so", project / "sim.so");
    const TempFolder temporary;
    const SessionEnvironment environment(project / "trace", temporary.path());
    const Outcome outcome = runTool(sessionProgram, {"--project", project.path().string(), "--sim", "--write",
                                                     "36=42.5", "--read"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // Every entry of the list names an element of the model: nothing is reported missing.
    EXPECT_EQ(outcome.toolLines, std::vector<std::string>{}) << outcome.err;
    // Tank.Level counts tenths; the simulation is told of the 32-bit parameter at its offset.
    EXPECT_NE(outcome.out.find("36\tTank.Level\t425\n"), std::string::npos) << outcome.out;
    const std::vector<std::string> trace = linesOf(project.read("trace"));
    EXPECT_NE(std::find(trace.begin(), trace.end(), "ChangeSignal 156 0x000001A9 -4 3"), trace.end());
}

} // namespace
