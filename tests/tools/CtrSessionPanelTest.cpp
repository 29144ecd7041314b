// ctr-session's record panel over the simulated controller: its actions through the program's
// set-up, the panel's texts against the saved recording as ncdump reads it, the data-storage
// settings' export while recording goes on, and the switches it refuses.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/SerialController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string sessionProgram = TEST_BIN_DIR "/ctr-session";

// The serial-link project with the settings file given (its own records every 200 ms when empty).
void copyProject(const TempFolder& folder, const std::string& settings = {}) {
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "serial-link";
    for (const char* name : {"modul.xml", "struct.lst", "statmach.txt", "config.ini", "recordsettings.txt"}) {
        std::filesystem::copy_file(fixture / name, folder / name);
    }
    if (!settings.empty()) {
        folder.write("recordsettings.txt", settings);
    }
}

// The number of records ncdump reports for a data file; -1 when it cannot read it.
int ncdumpCount(const std::filesystem::path& file) {
    const Outcome outcome = runTool("/usr/bin/ncdump", {"-h", file.string()});
    std::smatch match;
    const std::regex currently(R"(UNLIMITED ; // \((\d+) currently\))");
    return outcome.exitCode == 0 && std::regex_search(outcome.out, match, currently) ? std::stoi(match[1]) : -1;
}

// The fields of the "panel" line.
std::vector<std::string> panelLine(const std::string& out) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("panel ", 0) == 0) {
            std::istringstream words(line.substr(6));
            std::vector<std::string> fields;
            for (std::string word; words >> word;) {
                fields.push_back(word);
            }
            return fields;
        }
    }
    return {};
}

class CtrSessionPanel : public ::testing::Test {
protected:
    Outcome run(const std::string& actions, const std::vector<std::string>& more = {}) {
        std::vector<std::string> arguments = {
            "--project", project.path().string(), "--device", controller.devicePath(), "--panel", actions};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runTool(sessionProgram, arguments);
    }

    ctrsim::SerialController model{ctrsim::demoSerialState()};
    ctrsim::Controller controller{model.handler(), ctrsim::Framing::Serial};
    TempFolder project;
    TempFolder saved;
};

} // namespace

TEST_F(CtrSessionPanel, GoingToTheFifthRecordShowsItAndTheCountIsTheSavedOnes) {
    copyProject(project);
    const std::filesystem::path save = saved / "p.qlf";
    const Outcome outcome = run("receive,record,wait:2000,single,playback,first,goto:5", {"--save", save.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::vector<std::string> fields = panelLine(outcome.out);
    ASSERT_EQ(fields.size(), 6U) << outcome.out;
    EXPECT_EQ(fields[1], "00005");
    const int count = ncdumpCount(saved / "p_m.nc");
    // Ten records in two seconds at 200 ms and the one of the single record on an idle machine; a
    // loaded one may lose periods, but the fifth record was shown, so there are at least five.
    EXPECT_GE(count, 5);
    EXPECT_EQ(fields[0], (std::ostringstream() << std::setw(5) << std::setfill('0') << count).str());
    EXPECT_NE(outcome.out.find("recording p.qlf " + std::to_string(count)), std::string::npos) << outcome.out;
    // Stamps of the controller's day.
    EXPECT_TRUE(std::regex_match(fields[2], std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d)"))) << fields[2];
    EXPECT_NE(fields[3], "00.00.0");
    EXPECT_NE(fields[5], "00.00.0");
}

// Each press of 1x is one record, the first after going live as well.
TEST_F(CtrSessionPanel, TwoPressesOfASingleRecordAreTwoRecords) {
    copyProject(project);
    const std::filesystem::path save = saved / "single.qlf";
    const Outcome outcome = run("receive,single,wait:3000,single,wait:3000", {"--save", save.string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(ncdumpCount(saved / "single_m.nc"), 2) << outcome.out;
}

TEST_F(CtrSessionPanel, StepsRatiosAndClearing) {
    copyProject(project);
    const Outcome moved = run("receive,record,wait:1500,playback,last,step:-2,step:+1,ratio:0,step:3");
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    const std::vector<std::string> fields = panelLine(moved.out);
    ASSERT_EQ(fields.size(), 6U) << moved.out;
    EXPECT_EQ(fields[1], "00004");

    const Outcome cleared = run("receive,record,wait:600,clear,playback");
    ASSERT_EQ(cleared.exitCode, 0) << cleared.err;
    // Clearing while recording keeps recording: at most the records of the last step stay.
    const std::vector<std::string> after = panelLine(cleared.out);
    ASSERT_EQ(after.size(), 6U) << cleared.out;
    EXPECT_LE(std::stoi(after[0]), 1);
}

TEST_F(CtrSessionPanel, AnExportTickSavesTheRecordingWhileRecordingGoesOn) {
    const std::string folder = saved.path().string() + "/";
    copyProject(project, "1?12?0?0?1?2?rec_%d?" + folder + "?0?12?0?0?0?1???1?1?0?200?500?0?0?1?1?");
    const Outcome outcome = run("receive,record,wait:1500,tick,wait:1000");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(outcome.out, match, std::regex("exported (\\S+/rec_(\\d{6})\\.qlf)"))) << outcome.out;
    const std::filesystem::path index = match[1].str();
    ASSERT_TRUE(std::filesystem::exists(index));
    const std::filesystem::path measurements = saved / ("rec_" + match[2].str() + "_m.nc");
    EXPECT_EQ(runTool("/usr/bin/ncdump", {"-k", measurements.string()}).out, "classic\n");
    // Seven records in the one and a half seconds before the tick on an idle machine; a loaded one
    // may lose periods, but what was recorded before it is in the export.
    EXPECT_GE(ncdumpCount(measurements), 1);
    // The live recording went on in the other temporary set.
    const std::vector<std::string> fields = panelLine(outcome.out);
    ASSERT_EQ(fields.size(), 6U) << outcome.out;
    EXPECT_GE(std::stoi(fields[0]), 2);
}

// The session gives the library the id lists the program gives it: the timed CSV export writes
// the records taken so far, one line each with its date and time, and the session goes on to its
// end.
TEST_F(CtrSessionPanel, ACsvExportTickWritesTheRecordsAndTheSessionGoesOn) {
    const std::string folder = saved.path().string() + "/";
    copyProject(project, "0?12?0?0?0?1???1?12?0?0?1?2?csv_%d?" + folder + "?1?1?0?200?500?0?0?1?1?");
    const Outcome outcome = run("receive,record,wait:1500,tick,wait:500");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(saved.path())) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(files.front().extension(), ".csv");
    std::ifstream csv(files.front());
    int records = 0;
    for (std::string line; std::getline(csv, line);) {
        // The lines end as DOS lines do; every field is followed by the separator, the last one too.
        records +=
            std::regex_match(line, std::regex(R"(\d\d\.\d\d\.\d{4},\d\d:\d\d:\d\d\.\d{3},([^\n]*,)?\r)")) ? 1 : 0;
    }
    EXPECT_GE(records, 2);
    EXPECT_EQ(panelLine(outcome.out).size(), 6U) << outcome.out;
}

TEST_F(CtrSessionPanel, RefusesWhatIsNoAction) {
    copyProject(project);
    const std::vector<std::vector<std::string>> cases = {
        {"--panel", "receive,jump"},
        {"--panel", "goto:x"},
        {"--panel", "wait:-1"},
        {"--panel", ""},
        {"--panel", "ratio:1.5"},
        {"--panel", "receive", "--step-ms", "-1"},
        {"--panel"},
    };
    for (const std::vector<std::string>& switches : cases) {
        std::vector<std::string> arguments = {"--project", project.path().string()};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        const Outcome outcome = runTool(sessionProgram, arguments);
        EXPECT_EQ(outcome.exitCode, 2) << switches.back();
        EXPECT_NE(outcome.err.find("usage: ctr-session"), std::string::npos) << switches.back();
    }
}
