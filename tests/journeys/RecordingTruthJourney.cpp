// A recording tells what the controller had at each of its records: a parameter that the user
// changes while the program records is recorded at the time of the change, the play-back shows each
// record with the parameters of its time, and the status bar does not call played-back values
// Online.

#include "journeys/UserDay.h"
#include "support/RecordedValues.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <signal.h>
#include <sstream>

namespace {

// The record panel's controls, from the upper left corner of its inside.
const ScreenArea playButton{8, 25, 30, 30};
const ScreenArea toEndButton{352, 25, 30, 30};
const ScreenArea recordButton{48, 178, 30, 30};
const ScreenArea receivedCount{8, 216, 100, 22};

// The start surface of the sample project: its counter field, and the green square beside it that
// finds the surface on the screen.
const std::string startSurface = "0";
const ScreenArea greenSquare{195, 15, 50, 50};
const ScreenArea counterField{88, 12, 46, 28};

// The local time of day in milliseconds, as the program stamps its records.
int64_t millisecondsOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto part = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + part;
}

// The id that struct.lst gives the element of that path, as the recording names its variable.
std::string variableOf(const std::filesystem::path& structList, const std::string& path) {
    std::ifstream in(structList);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string id, type, size, area, kind, name;
        if (words >> id >> type >> size >> area >> kind >> name && name == path) {
            return "g" + std::to_string(std::atoi(id.c_str()));
        }
    }
    return {};
}

} // namespace

class RecordingTruth : public UserDay {
protected:
    std::string panel() { return anyLanguage("RecPanel"); }
    void press(const ScreenArea& control) {
        ASSERT_TRUE(clickIn(panel(), control.centreX(), control.centreY())) << "no record panel";
        // A button's tool tip shows below it, over the panel's fields; the hand leaves the panel.
        runProgram("/usr/bin/xdotool", {"mousemove", "0", "0"}, {}, 20);
    }
    // Waits until the panel's count of records changed `times` times.
    bool recordsComeIn(int times) {
        for (int i = 0; i < times; ++i) {
            const platform::Bitmap before = pictureIn(panel(), receivedCount);
            if (!within(40, [&] { return !samePicture(pictureIn(panel(), receivedCount), before); })) {
                return false;
            }
        }
        return true;
    }
    // Where the counter field stands on the screen; empty when the start surface is not shown.
    ScreenArea counterOnScreen() {
        const ScreenArea anchor = waitUntilShown(drawnSurface(startSurface, {}), greenSquare, 20);
        if (anchor.empty()) {
            return {};
        }
        return {anchor.x - greenSquare.x + counterField.x, anchor.y - greenSquare.y + counterField.y,
                counterField.width, counterField.height};
    }
    bool counterShows(const std::string& value, int seconds = 30) {
        const ScreenArea fieldAndSquare{counterField.x, counterField.y,
                                        greenSquare.x + greenSquare.width - counterField.x,
                                        greenSquare.y + greenSquare.height - counterField.y};
        return !waitUntilShown(drawnSurface(startSurface, {"counter=" + value}), fieldAndSquare, seconds).empty();
    }
};

TEST_F(RecordingTruth, AParameterChangedWhileRecordingIsRecordedAtItsTimeAndPlayedBackAsItWas) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_TRUE(counterShows("42")) << "the counter does not show the controller's 42";
    showRecordPanel();
    ASSERT_FALSE(HasFatalFailure());

    step("record, then change the counter through its value dialog");
    press(recordButton);
    ASSERT_TRUE(recordsComeIn(2)) << "no records come in";
    const ScreenArea field = counterOnScreen();
    ASSERT_FALSE(field.empty()) << "the start surface is not on the screen";
    const int64_t beforeChange = millisecondsOfDay();
    click(field.centreX(), field.centreY());
    ASSERT_TRUE(typeInto("^Z(ä|ae)hler$", "200")) << "no value dialog";
    // The field's tool tip would show over it while the hand rests there.
    runProgram("/usr/bin/xdotool", {"mousemove", "0", "0"}, {}, 20);
    ASSERT_TRUE(controllerHolds("counter", "200")) << "the typed value did not reach the controller";
    ASSERT_TRUE(counterShows("200"));
    const int64_t afterChange = millisecondsOfDay();
    ASSERT_TRUE(recordsComeIn(2)) << "no records come in after the change";
    press(recordButton);

    step("save the recording and read its parameter file");
    const std::filesystem::path saved = elsewhere / "truth.qlf";
    openMenu("Datei", "Speichern unter...");
    ASSERT_TRUE(typeIntoNewWindow(programWindows(), saved.string())) << "no file dialog";
    const std::filesystem::path parameterFile = elsewhere / "truth_p.nc";
    const std::filesystem::path measurementFile = elsewhere / "truth_m.nc";
    std::string parameters;
    ASSERT_TRUE(within(40, [&] {
        const ProgramOutcome dump = runProgram("/usr/bin/ncdump", {parameterFile.string()}, {}, 20);
        parameters = dump.out;
        return dump.exitCode == 0 && std::filesystem::exists(measurementFile);
    })) << "no parameter file";
    const std::string counter = variableOf(project / "struct.lst", "counter");
    ASSERT_FALSE(counter.empty()) << "struct.lst lists no counter";
    // The controller's 42 from the start of the recording, then 200 from the change on.
    const std::vector<std::string> values = ncdumpValues(parameters, counter);
    EXPECT_EQ(markersThenValue(values, "42", "200", 1), "") << parameters;
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), "42") << parameters;
    // The first record of 200 is stamped with the change's time (a cycle of the controller's
    // exchange later at most, on a busy machine some seconds).
    const std::vector<std::string> times = ncdumpValues(parameters, "timeline");
    ASSERT_EQ(times.size(), values.size()) << parameters;
    const std::size_t firstChanged = std::size_t(std::find(values.begin(), values.end(), "200") - values.begin());
    ASSERT_LT(firstChanged, times.size()) << parameters;
    const int64_t changedAt = std::atoll(times[firstChanged].c_str());
    EXPECT_GE(changedAt, beforeChange - 1000) << parameters;
    EXPECT_LE(changedAt, afterChange + 10000) << parameters;
    // Measurement records lie on both sides of the change.
    const std::vector<std::string> measured = ncdumpValues(
        runProgram("/usr/bin/ncdump", {"-v", "timeline", measurementFile.string()}, {}, 20).out, "timeline");
    ASSERT_FALSE(measured.empty());
    EXPECT_LT(std::atoll(measured.front().c_str()), changedAt);
    EXPECT_GT(std::atoll(measured.back().c_str()), changedAt);

    step("play back: the start shows 42, the end 200, and the status bar no Online");
    press(playButton);
    EXPECT_TRUE(statusShowsNoMark(20)) << "the status bar still shows the link's state in the play-back";
    EXPECT_TRUE(counterShows("42")) << "the play-back's first record does not show the 42 of its time";
    press(toEndButton);
    EXPECT_TRUE(counterShows("200")) << "the play-back's last record does not show the 200 of its time";
    EXPECT_TRUE(statusShowsNoMark(2)) << "the status bar shows the link's state in the play-back";
    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 0) << programErrors();
}
