// The recording's files as the operator meets them: a name saved without extension gets ".qlf", a
// recording opened to be looked at keeps its files byte for byte while more is recorded after it,
// until the operator agrees to replace them (a stray Return at the question does not), and the save
// question of New answered Cancel comes again at the end; File › Open of a name that is not there
// writes nothing.

#include "journeys/UserDay.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The record panel's controls, from the upper left corner of its inside.
const ScreenArea playButton{8, 25, 30, 30};
const ScreenArea startTime{94, 94, 100, 22};
const ScreenArea endTime{94, 122, 100, 22};
const ScreenArea liveButton{8, 178, 30, 30};
const ScreenArea recordButton{48, 178, 30, 30};
const ScreenArea receivedCount{8, 216, 100, 22};

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : namesIn(folder)) {
        files[name] = fileText(folder / name);
    }
    return files;
}

} // namespace

class RecordingFiles : public UserDay {
protected:
    std::string panel() { return anyLanguage("RecPanel"); }
    std::optional<WindowPlace> panelPlace() {
        std::optional<WindowPlace> place;
        within(30, [&] {
            const std::vector<std::string> ids = programWindows(panel());
            if (ids.empty()) {
                return false;
            }
            place = placeOf(ids.front());
            return true;
        });
        return place;
    }
    void press(const ScreenArea& control) {
        const std::optional<WindowPlace> place = panelPlace();
        ASSERT_TRUE(place) << "no record panel";
        click(place->x + control.centreX(), place->y + control.centreY());
        runProgram("/usr/bin/xdotool", {"mousemove", "0", "0"}, {}, 20);
    }
    platform::Bitmap shown(const ScreenArea& field) {
        const std::optional<WindowPlace> place = panelPlace();
        const platform::Bitmap shot = screenshot();
        platform::Bitmap picture = platform::Bitmap::create(field.width, field.height).bitmap;
        for (int y = 0; place && y < field.height; ++y) {
            for (int x = 0; x < field.width; ++x) {
                const int sx = place->x + field.x + x;
                const int sy = place->y + field.y + y;
                if (sx >= 0 && sy >= 0 && sx < shot.width() && sy < shot.height()) {
                    picture.setPixel(x, y, shot.pixel(sx, sy));
                }
            }
        }
        return picture;
    }
    bool changes(const ScreenArea& field, const platform::Bitmap& before, int seconds = 30) {
        return within(seconds, [&] { return !samePicture(shown(field), before); });
    }
    // Records until the record count changed a few times, then stops.
    void recordAWhile() {
        step("record");
        press(recordButton);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(changes(receivedCount, shown(receivedCount))) << "no records come in";
        }
        press(recordButton);
    }
    // Asks a question through the menu item and waits for its box; the box's id, empty when none.
    std::string questionOf(const std::string& item) {
        const std::vector<std::string> windows = programWindows();
        openMenu("Datei", item);
        return waitForBox(windows);
    }
    // Cancels the box with Escape and waits until it is gone.
    bool cancelBox(const std::string& box) {
        key("Escape");
        return within(30, [&] {
            const std::vector<std::string> shown = programWindows();
            return std::find(shown.begin(), shown.end(), box) == shown.end();
        });
    }
};

TEST_F(RecordingFiles, AnOpenedRecordingKeepsItsFilesUntilTheOperatorAgrees) {
    startController({"counter=42", "Pump.Motor.Temp=21.5"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    showRecordPanel();
    recordAWhile();
    if (HasFatalFailure()) {
        return;
    }

    step("Save as \"rec1\", typed without extension");
    openMenu("Datei", "Speichern unter...");
    ASSERT_TRUE(typeIntoNewWindow(programWindows(), (elsewhere / "rec1").string())) << "no file dialog";
    const std::set<std::string> saved{"rec1.qlf", "rec1_e.nc", "rec1_m.nc", "rec1_p.nc"};
    EXPECT_TRUE(within(30, [&] { return namesIn(elsewhere.path()) == saved; }))
        << "Save as \"rec1\" did not write rec1.qlf and its files";
    openMenu("Datei", "Beenden");
    ASSERT_EQ(programEnds(), 0) << programErrors();
    const std::map<std::string, std::string> archived = filesIn(elsewhere.path());
    ASSERT_EQ(archived.size(), 4u);

    step("open rec1 in play-back, then Live and Rec");
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    showRecordPanel();
    press(playButton);
    openMenu("Datei", "Öffnen...");
    ASSERT_TRUE(typeIntoNewWindow(programWindows(), (elsewhere / "rec1.qlf").string())) << "no file dialog";
    EXPECT_TRUE(changes(endTime, shown(startTime))) << "the recording did not open";
    press(liveButton);
    recordAWhile();
    if (HasFatalFailure()) {
        return;
    }

    step("File > Save asks before the opened files are written; Cancel writes nothing");
    const std::string overwrite = questionOf("Speichern");
    ASSERT_FALSE(overwrite.empty()) << "Save wrote the opened recording without a question";
    ASSERT_TRUE(cancelBox(overwrite));
    EXPECT_EQ(filesIn(elsewhere.path()), archived) << "Cancel changed the opened recording";

    step("File > Save again; a stray Return at the question answers No and replaces nothing");
    const std::string again = questionOf("Speichern");
    ASSERT_FALSE(again.empty()) << "Save wrote the opened recording without a question";
    const std::vector<std::string> withQuestion = programWindows();
    key("Return");
    ASSERT_TRUE(within(30, [&] {
        const std::vector<std::string> shown = programWindows();
        return std::find(shown.begin(), shown.end(), again) == shown.end();
    })) << "Return did not answer the overwrite question";
    // No offers Save as; its file dialog is cancelled.
    const std::string saveAs = waitForOtherWindow(withQuestion);
    EXPECT_FALSE(saveAs.empty()) << "Return did not answer No: no Save as was offered";
    if (!saveAs.empty()) {
        ASSERT_TRUE(cancelBox(saveAs)) << "the Save as dialog does not go";
    }
    EXPECT_EQ(filesIn(elsewhere.path()), archived) << "Return at the overwrite question replaced the recording";

    step("File > New asks to save; Cancel keeps the changes");
    const std::string onNew = questionOf("Neu");
    ASSERT_FALSE(onNew.empty()) << "New does not ask about the records";
    ASSERT_TRUE(cancelBox(onNew));

    step("File > Exit asks again; No ends and leaves the files");
    const std::string onExit = questionOf("Beenden");
    ASSERT_FALSE(onExit.empty()) << "after Cancel on New the end asks nothing: the changes were dropped";
    chord("alt+n");
    EXPECT_EQ(programEnds(), 0) << programErrors();
    EXPECT_EQ(filesIn(elsewhere.path()), archived) << "the opened recording was changed";
}

TEST_F(RecordingFiles, OpeningANameThatIsNotThereWritesNothing) {
    startController({"counter=42"});
    startProgram();
    showRecordPanel();
    press(playButton);
    const std::vector<std::string> windows = programWindows();
    openMenu("Datei", "Öffnen...");
    ASSERT_TRUE(typeIntoNewWindow(windows, (elsewhere / "missing.qlf").string())) << "no file dialog";
    // Whatever answers the name (the dialog keeps it, or a box refuses it) is cancelled, until only
    // the windows of before stand.
    EXPECT_TRUE(within(60, [&] {
        std::vector<std::string> others;
        for (const std::string& window : programWindows()) {
            if (std::find(windows.begin(), windows.end(), window) == windows.end()) {
                others.push_back(window);
            }
        }
        if (!others.empty()) {
            key("Escape");
        }
        return others.empty();
    })) << "a window of the opening stays";
    EXPECT_TRUE(namesIn(elsewhere.path()).empty()) << "opening a missing name wrote into its folder";
    // The refusal counts as an error of the run: the end is asked for, not its exit code.
    openMenu("Datei", "Beenden");
    EXPECT_GE(programEnds(), 0) << programErrors();
    EXPECT_TRUE(namesIn(elsewhere.path()).empty()) << "opening a missing name wrote into its folder";
}
