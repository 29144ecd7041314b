// The operator's desk stays his while the program tells him something: a message that a cause raises
// on every update cycle shows once, and a box about the link or a run-time message stands beside
// the desk, whose record panel and menus go on taking input.

#include "journeys/UserDay.h"

#include <algorithm>
#include <fstream>
#include <signal.h>

namespace {

bool contains(const std::vector<std::string>& windows, const std::string& window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The root's surface 101, whose permanent action counts `level` up on every update cycle; its blue
// circle finds it on the screen.
const std::string surface101 = "Root/101";
const ScreenArea blueCircle{120, 30, 60, 60};
// The views open as the last run left them: surface 101 beside the start surface.
const char* const lastRunsWindows =
    "Modul, SurfaceNr, SurfaceTyp, ModulView: Root, 0, 0, 0\r\n"
    "links, oben, rechts, unten, zoom: (560, 0, 1000, 340, 100.000000000000000 open)\r\n"
    "Modul, SurfaceNr, SurfaceTyp, ModulView: Root, 101, 0, 0\r\n"
    "links, oben, rechts, unten, zoom: (0, 0, 520, 300, 100.000000000000000 open)\r\n"
    "Version 1";

// The record panel's buttons, from its inside's upper left corner: Play, and Live and Rec in its
// Receiving row; and its count of the records taken.
const ScreenArea playButton{8, 25, 30, 30};
const ScreenArea liveButton{8, 178, 30, 30};
const ScreenArea recordButton{48, 178, 30, 30};
const ScreenArea receivedCount{8, 216, 100, 22};

// How often the program's log holds the dialog text of `key` in either language: its longest run of
// plain letters, whatever code page the log keeps the rest in.
std::size_t timesLogged(const std::filesystem::path& log, const std::string& key) {
    const std::string text = fileText(log);
    std::size_t most = 0;
    for (const std::string& said : textsOf("DlgTexte.txt", key)) {
        std::string longest;
        std::string run;
        for (const char c : said + '\x80') {
            if (static_cast<unsigned char>(c) < 0x80) {
                run.push_back(c);
            } else {
                longest = run.size() > longest.size() ? run : longest;
                run.clear();
            }
        }
        std::size_t times = 0;
        for (std::size_t at = text.find(longest); !longest.empty() && at != std::string::npos;
             at = text.find(longest, at + 1)) {
            ++times;
        }
        most = std::max(most, times);
    }
    return most;
}

} // namespace

class DeskBoxes : public UserDay {
protected:
    // Presses a button of the record panel; the hand leaves the panel, where the button's tool tip
    // would show over the panel's fields.
    void press(const ScreenArea& control) {
        ASSERT_TRUE(clickIn(anyLanguage("RecPanel"), control.centreX(), control.centreY())) << "no record panel";
        runProgram("/usr/bin/xdotool", {"mousemove", "0", "0"}, {}, 20);
    }
    // Whether the panel's count of records changes.
    bool recordsComeIn() {
        const platform::Bitmap before = pictureIn(anyLanguage("RecPanel"), receivedCount);
        return within(40, [&] { return !samePicture(pictureIn(anyLanguage("RecPanel"), receivedCount), before); });
    }
    // Answers a box with Return once it has the keys, as LinkLoss does.
    void answer(const std::string& box) {
        for (int i = 0; i < 10 && contains(programWindows(), box); ++i) {
            const WindowPlace place = placeOf(box);
            click(place.x + place.width / 2, place.y + place.height / 3);
            key("Return");
            within(5, [&] { return !contains(programWindows(), box); });
        }
    }
};

// Play with surface 101 open: each update cycle's count is refused while the recording plays back,
// and the operator is told so once: no box comes back the moment the first one went, and Live ends
// the playback.
TEST_F(DeskBoxes, PlayWithAPermanentActionOpenShowsItsRefusalOnceAndLiveAnswers) {
    std::ofstream(project / "Windowstates.ascii", std::ios::binary) << lastRunsWindows;
    startController({"level=5"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_FALSE(waitUntilShown(drawnSurface(surface101, {}), blueCircle, 60).empty())
        << "surface 101 is not on the screen";
    showRecordPanel();
    ASSERT_FALSE(HasFatalFailure());

    step("play");
    const std::vector<std::string> known = programWindows();
    press(playButton);
    ASSERT_TRUE(statusShowsNoMark()) << "the program did not go into play-back";
    const std::string refusal = waitForBox(known, 30);
    ASSERT_FALSE(refusal.empty()) << "the refused count was not told";
    // Update cycle after update cycle refuses the count again: none of them adds a box.
    std::vector<std::string> withRefusal = known;
    withRefusal.push_back(refusal);
    EXPECT_TRUE(waitForBox(withRefusal, 8).empty()) << "a second box came while the first stood";
    answer(refusal);
    ASSERT_FALSE(contains(programWindows(), refusal)) << "the box does not go";
    EXPECT_TRUE(waitForBox(known, 8).empty()) << "the box came back the moment it went";

    step("live");
    press(liveButton);
    EXPECT_TRUE(statusShows(true)) << "Live did not end the play-back";
    sendSignal(SIGTERM);
    programEnds();
    EXPECT_EQ(timesLogged(project / "Common.log", "INFO84"), 1U) << "message 30084 was not shown once";
}

// After a line loss the box about it stands while the operator goes on: Rec records and the menus
// open their dialogs, the box still there.
TEST_F(DeskBoxes, AfterALineLossRecAndTheMenusWorkWhileTheBoxStands) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    showRecordPanel();
    ASSERT_FALSE(HasFatalFailure());

    step("pull the line");
    const std::vector<std::string> known = programWindows();
    pullLine();
    const std::string loss = waitForBox(known, 60);
    ASSERT_FALSE(loss.empty()) << "no box about the lost line";
    EXPECT_TRUE(statusShows(false)) << "the status bar does not show Offline";

    step("Rec");
    press(recordButton);
    EXPECT_TRUE(recordsComeIn()) << "Rec took no input while the box stood";

    step("Settings › Rates");
    openMenu("Einstellungen", "Raten...");
    EXPECT_FALSE(waitForWindow(anyLanguage("Raten")).empty()) << "the menus took no input while the box stood";
    key("Escape");
    EXPECT_TRUE(waitForWindowGone(anyLanguage("Raten")));
    EXPECT_TRUE(contains(programWindows(), loss)) << "the box about the lost line went by itself";
    answer(loss);
    EXPECT_FALSE(contains(programWindows(), loss)) << "the box does not go";
    sendSignal(SIGTERM);
    programEnds();
}
