// An end that nobody answers: SIGTERM while the end's save question stands ends the program, and
// the recording that the question asked about stays on disk, whole. An end that the program does
// not see (SIGKILL) leaves its records to the next start, which names and keeps them.

#include "journeys/UserDay.h"

#include <map>
#include <string>

#include <signal.h>

namespace {

// The record panel's record button and its count of records received, from its inside's corner.
const ScreenArea recordButton{48, 178, 30, 30};
const ScreenArea receivedCount{8, 216, 100, 22};

// Every file of the folder with its bytes.
std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = fileText(entry.path());
    }
    return files;
}

} // namespace

class SignalEnd : public UserDay {
protected:
    // The program online with its controller, recording from the record panel: the count of records
    // received changes a few times, so records are coming in, and the recording goes on.
    void startRecording() {
        startController({"counter=42", "Pump.Motor.Temp=21.5"});
        startProgram();
        ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
        showRecordPanel();
        const std::string panel = anyLanguage("RecPanel");
        step("record");
        ASSERT_TRUE(clickIn(panel, recordButton.centreX(), recordButton.centreY())) << "no record panel";
        runProgram("/usr/bin/xdotool", {"mousemove", "0", "0"}, {}, 20);
        for (int i = 0; i < 3; ++i) {
            const platform::Bitmap before = pictureIn(panel, receivedCount);
            ASSERT_TRUE(within(30, [&] { return !samePicture(pictureIn(panel, receivedCount), before); }))
                << "no records come in";
        }
    }
};

TEST_F(SignalEnd, ASignalWhileTheSaveQuestionStandsEndsTheProgramAndKeepsTheRecording) {
    ASSERT_NO_FATAL_FAILURE(startRecording());

    step("File > Exit asks to save the records");
    const std::vector<std::string> windows = programWindows();
    openMenu("Datei", "Beenden");
    const std::string question = waitForBox(windows);
    ASSERT_FALSE(question.empty()) << "the end does not ask to save the recording";

    step("SIGTERM with the question open");
    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 0) << programErrors();

    // The temporary recording stays where the log says, in a folder of its own that no later start
    // takes for a killed run's.
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(temporaryFolder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with("vorlane-rec-")) << "a folder left as a killed run's: " << name;
        if (name.starts_with("vorlane-kept-")) {
            kept.push_back(entry.path());
        }
    }
    ASSERT_EQ(kept.size(), 1u) << "no kept recording in " << temporaryFolder();
    const std::filesystem::path index = kept.front() / "temporary.qlf";
    EXPECT_TRUE(std::filesystem::exists(index));
    EXPECT_NE(fileText(project / "Common.log").find("\"" + index.string() + "\""), std::string::npos)
        << "the log does not name the kept recording";
    for (const char* name : {"temporary_p.nc", "temporary_m.nc", "temporary_e.nc"}) {
        const ProgramOutcome header = runProgram("/usr/bin/ncdump", {"-h", (kept.front() / name).string()}, {}, 20);
        EXPECT_EQ(header.exitCode, 0) << name << ": " << header.err;
    }
    // Every measured record reads back whole.
    const std::filesystem::path measured = kept.front() / "temporary_m.nc";
    const ProgramOutcome header = runProgram("/usr/bin/ncdump", {"-h", measured.string()}, {}, 20);
    const std::size_t at = header.out.find("UNLIMITED ; // (");
    ASSERT_NE(at, std::string::npos) << header.out;
    EXPECT_GT(std::atoi(header.out.c_str() + at + 16), 0) << header.out;
    const ProgramOutcome all = runProgram("/usr/bin/ncdump", {measured.string()}, {}, 60);
    EXPECT_EQ(all.exitCode, 0) << all.err;

    step("the next start names the kept recording");
    const std::map<std::string, std::string> keptBytes = filesIn(kept.front());
    startProgram();
    const std::string notice = waitForBox({});
    EXPECT_FALSE(notice.empty()) << "the next start does not name the kept recording";
    EXPECT_TRUE(within(30, [&] {
        return fileText(project / "Common.log").find("kept in \"" + index.string() + "\"") != std::string::npos;
    })) << "the next start's log does not name the kept recording";
    if (!notice.empty()) {
        key("Return");
    }
    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
    EXPECT_EQ(filesIn(kept.front()), keptBytes) << "the kept recording did not stay as it was";
}

// A run that ends without its own end: SIGKILL while it records. The next start keeps what it
// recorded, names it in a notice and in the log, and leaves its files as they were.
TEST_F(SignalEnd, TheRecordsOfAKilledRunAreNamedAndKeptAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(startRecording());

    step("SIGKILL while recording");
    sendSignal(SIGKILL);
    EXPECT_NE(programEnds(), 0);
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(temporaryFolder())) {
        if (entry.path().filename().string().starts_with("vorlane-rec-")) {
            left.push_back(entry.path());
        }
    }
    ASSERT_EQ(left.size(), 1u) << "the killed run left no recording in " << temporaryFolder();
    const std::map<std::string, std::string> recorded = filesIn(left.front());

    step("the next start names the killed run's records");
    startProgram();
    const std::string notice = waitForBox({});
    EXPECT_FALSE(notice.empty()) << "the next start does not name the killed run's records";
    std::filesystem::path kept = left.front();
    kept.replace_filename("vorlane-kept-" + left.front().filename().string().substr(std::string("vorlane-rec-").size()));
    const std::filesystem::path index = kept / "temporary.qlf";
    EXPECT_TRUE(within(30, [&] {
        return fileText(project / "Common.log").find("kept in \"" + index.string() + "\"") != std::string::npos;
    })) << "the next start's log does not name the killed run's records: " << fileText(project / "Common.log");
    if (!notice.empty()) {
        key("Return");
    }
    sendSignal(SIGTERM);
    EXPECT_GE(programEnds(), 0) << programErrors();
    ASSERT_TRUE(std::filesystem::is_directory(kept)) << "the killed run's records are gone";
    EXPECT_EQ(filesIn(kept), recorded) << "the killed run's records did not stay as they were";
    const ProgramOutcome header = runProgram("/usr/bin/ncdump", {"-h", (kept / "temporary_m.nc").string()}, {}, 20);
    const std::size_t at = header.out.find("UNLIMITED ; // (");
    ASSERT_NE(at, std::string::npos) << header.out;
    EXPECT_GT(std::atoi(header.out.c_str() + at + 16), 0) << header.out;
}
