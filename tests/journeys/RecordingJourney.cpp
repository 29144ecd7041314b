// A recording: recorded online, saved into a folder the user chooses, saved again when the
// program ends, opened again, played back to its end and exported as CSV.

#include "journeys/UserDay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <signal.h>
#include <sstream>
#include <thread>

namespace {

// The record panel's controls, from the upper left corner of its inside.
const ScreenArea playButton{8, 25, 30, 30};
const ScreenArea stepBackButton{162, 25, 30, 30};
const ScreenArea stepForwardButton{238, 25, 30, 30};
const ScreenArea toEndButton{352, 25, 30, 30};
const ScreenArea positionTime{124, 62, 100, 22};
const ScreenArea startTime{94, 94, 100, 22};
const ScreenArea endTime{94, 122, 100, 22};
const ScreenArea recordButton{48, 178, 30, 30};
const ScreenArea receivedCount{8, 216, 100, 22};

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The values of a variable as ncdump prints them.
std::vector<std::string> ncdumpValues(const std::filesystem::path& file, const std::string& variable) {
    const ProgramOutcome dump = runProgram("/usr/bin/ncdump", {"-v", variable, file.string()}, {}, 20);
    const std::size_t data = dump.out.find("\ndata:");
    const std::size_t start = dump.out.find(" " + variable + " =", data);
    std::vector<std::string> values;
    if (data == std::string::npos || start == std::string::npos) {
        return values;
    }
    std::string list = dump.out.substr(start + variable.size() + 3);
    list = list.substr(0, list.find(';'));
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
        item.erase(0, item.find_first_not_of(" \n\t"));
        item.erase(item.find_last_not_of(" \n\t") + 1);
        values.push_back(item);
    }
    return values;
}

// The names of the variables of a netCDF file that run along its record dimension.
std::vector<std::string> recordedVariables(const std::filesystem::path& file) {
    const ProgramOutcome header = runProgram("/usr/bin/ncdump", {"-h", file.string()}, {}, 20);
    std::vector<std::string> names;
    std::istringstream lines(header.out.substr(header.out.find("variables:")));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t open = line.find('(');
        if (line.find(":") != std::string::npos || open == std::string::npos) {
            continue;
        }
        const std::string declaration = line.substr(0, open);
        names.push_back(declaration.substr(declaration.find_last_of(" \t") + 1));
    }
    return names;
}

// The records of a netCDF file, as ncdump counts its unlimited dimension.
int recordCount(const std::filesystem::path& file) {
    const ProgramOutcome header = runProgram("/usr/bin/ncdump", {"-h", file.string()}, {}, 20);
    const std::size_t at = header.out.find("UNLIMITED ; // (");
    return at == std::string::npos ? -1 : std::atoi(header.out.c_str() + at + 16);
}

// An element of struct.lst: its type, its whole and its last name, and the factor of its raw value.
struct StructEntry {
    std::string type;
    std::string name;
    std::string shortName;
    double factor = 1.0;
};

std::map<int, StructEntry> structEntries(const std::filesystem::path& file) {
    std::map<int, StructEntry> entries;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string id, type, size, area, kind, name, weight, place;
        if (!(words >> id >> type >> size >> area >> kind >> name >> weight >> place) || id.empty() ||
            !std::isdigit(static_cast<unsigned char>(id[0]))) {
            continue;
        }
        StructEntry entry{type, name, name.substr(name.find_last_of('.') + 1), 1.0};
        const std::size_t comma = place.find(',');
        if (comma != std::string::npos) {
            entry.factor = std::atof(place.c_str() + comma + 1);
        }
        entries[std::atoi(id.c_str())] = entry;
    }
    return entries;
}

} // namespace

class Recording : public UserDay {
protected:
    std::string panel() { return anyLanguage("RecPanel"); }
    // The record panel's place, asked again until it shows: a place asked for no window at all
    // would wait for a click on the screen.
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
        // A button's tool tip shows below it, over the panel's fields; the hand leaves the panel.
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
    // Waits until the field shows something else than `before`.
    bool changes(const ScreenArea& field, const platform::Bitmap& before, int seconds = 30) {
        return within(seconds, [&] { return !samePicture(shown(field), before); });
    }
    // Waits until the field shows `wanted`.
    bool becomes(const ScreenArea& field, const platform::Bitmap& wanted, int seconds) {
        return within(seconds, [&] { return samePicture(shown(field), wanted); });
    }
    // The field once it shows the same for a second.
    platform::Bitmap steady(const ScreenArea& field) {
        platform::Bitmap last = shown(field);
        int same = 0;
        within(30, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            platform::Bitmap now = shown(field);
            same = samePicture(now, last) ? same + 1 : 0;
            last = std::move(now);
            return same >= 5;
        });
        return last;
    }
    // Answers with Return each window that is not one of `known` and stays a second (a closing
    // file dialog goes by itself), until none is left.
    bool answerTheNotes(const std::vector<std::string>& known) {
        std::vector<std::string> before;
        return within(30, [&] {
            std::vector<std::string> others;
            for (const std::string& window : programWindows()) {
                if (std::find(known.begin(), known.end(), window) == known.end()) {
                    others.push_back(window);
                }
            }
            if (others.empty()) {
                return true;
            }
            if (others == before) {
                key("Return");
                others.clear();
            }
            before = others;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return false;
        });
    }
    // Records until the record count changed a few times.
    void recordAWhile() {
        step("record");
        press(recordButton);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(changes(receivedCount, shown(receivedCount))) << "no records come in";
        }
        press(recordButton);
    }
    // Records, saves as into the folder the user chose, records more and ends the program with Yes
    // to saving them; `measured` names the measured values' file.
    void recordSaveAsAndQuitWithSave() {
        startController({"counter=42", "Pump.Motor.Temp=21.5", "Station.Alarm=1"});
        startProgram();
        ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
        showRecordPanel();
        recordAWhile();
        // A step that failed inside a helper ends the journey there, not after the waits of the rest.
        if (HasFatalFailure()) {
            return;
        }

        const std::filesystem::path saved = elsewhere / "day.qlf";
        const std::set<std::string> projectBefore = namesIn(project.path());
        openMenu("Datei", "Speichern unter...");
        ASSERT_TRUE(typeIntoNewWindow(programWindows(), saved.string())) << "no file dialog";
        const std::set<std::string> expected{"day.qlf", "day_e.nc", "day_m.nc", "day_p.nc"};
        within(30, [&] { return namesIn(elsewhere.path()) == expected; });
        EXPECT_EQ(namesIn(elsewhere.path()), expected);
        EXPECT_TRUE(namesIn(workingFolder.path()).empty()) << "files in the folder the program started in";
        EXPECT_EQ(namesIn(project.path()), projectBefore) << "files in the project folder";

        const int recordsSaved = recordCount(elsewhere / "day_m.nc");
        EXPECT_GT(recordsSaved, 0);
        // More records, then the end: the program asks whether to save them, and Yes saves.
        recordAWhile();
        if (HasFatalFailure()) {
            return;
        }
        const std::vector<std::string> windows = programWindows();
        openMenu("Datei", "Beenden");
        const std::string question = waitForOtherWindow(windows);
        ASSERT_FALSE(question.empty()) << "the end does not ask to save the recording";
        chord("alt+y");
        // The program ends by itself; its exit code reports the errors it counted, and a question
        // answered is none.
        EXPECT_EQ(programEnds(), 0) << programErrors();
        measured = elsewhere / "day_m.nc";
        EXPECT_GT(recordCount(measured), recordsSaved) << "the end did not save the later records";
        const std::vector<std::string> variables = recordedVariables(measured);
        ASSERT_FALSE(variables.empty()) << runProgram("/usr/bin/ncdump", {"-h", measured.string()}, {}, 20).out;
    }
    std::filesystem::path measured;
};

TEST_F(Recording, RecordSaveAsIntoAChosenFolderAndQuitWithSave) {
    recordSaveAsAndQuitWithSave();
}

TEST_F(Recording, OpenPlayBackToTheEndAndExport) {
    recordSaveAsAndQuitWithSave();
    if (HasFatalFailure()) {
        return;
    }
    const std::filesystem::path saved = elsewhere / "day.qlf";
    const std::vector<std::string> variables = recordedVariables(measured);
    ASSERT_FALSE(variables.empty());

    // Open it again and play it back to its end.
    startProgram();
    showRecordPanel();
    // Recordings open in the play-back mode.
    press(playButton);
    openMenu("Datei", "Öffnen...");
    ASSERT_TRUE(typeIntoNewWindow(programWindows(), saved.string())) << "no file dialog";
    EXPECT_TRUE(changes(endTime, shown(startTime))) << "the recording's end shows its start";
    press(toEndButton);
    EXPECT_TRUE(changes(positionTime, shown(startTime))) << "the play-back stays at the start";
    // The position field is live where the End field is greyed out, so they never look alike; at
    // the end, a step back moves the position, a step forward brings it back, and a further step
    // goes nowhere.
    const platform::Bitmap end = steady(positionTime);
    press(stepBackButton);
    EXPECT_TRUE(changes(positionTime, end)) << "no record before the end";
    press(stepForwardButton);
    EXPECT_TRUE(becomes(positionTime, end, 10)) << "a step forward does not come back to the end";
    press(stepForwardButton);
    EXPECT_TRUE(samePicture(steady(positionTime), end)) << "the play-back did not stop at the end";
    press(playButton);

    // The export: every recorded element a column, its values those that ncdump reads.
    // A name that begins as none of the recording's files do: the file dialog completes a typed
    // name inline from the files of its folder, and on a busy machine a late completion of "day."
    // to "day.qlf" would have the export replace the recording.
    const std::filesystem::path csv = elsewhere / "export.csv";
    const std::vector<std::string> beforeExport = programWindows();
    const std::string text = exportAscii(csv);
    if (text.empty()) {
        std::string names;
        for (const std::string& name : namesIn(elsewhere.path())) {
            names += " " + name;
        }
        FAIL() << "no CSV file; the chosen folder holds" << names;
    }
    // The export then says it is complete, a moment after the file is there; the note is
    // answered, or the end below would wait for it.
    EXPECT_FALSE(waitForOtherWindow(beforeExport, 15).empty()) << "the export does not say it is complete";
    EXPECT_TRUE(answerTheNotes(beforeExport)) << "a window of the export stays open";
    std::istringstream lines(text);
    // Lines end in CR LF; every field is followed by the separator, the last one too.
    const auto nextLine = [&lines] {
        std::string line;
        std::getline(lines, line);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return line;
    };
    const std::string head = nextLine();
    EXPECT_TRUE(!head.empty() && (head.back() == ',' || head.back() == ';')) << head;
    const char separator = head.find(';') != std::string::npos ? ';' : ',';
    const std::vector<std::string> columns = cells(head, separator);
    nextLine(); // the units
    const std::string first = nextLine();
    const std::vector<std::string> row = cells(first, separator);
    EXPECT_TRUE(std::regex_search(first, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}[.,][0-9]{3}")))
        << "no milliseconds in the first row: " << first;
    // The recording names its variables g<id>; struct.lst gives each id its element, whose last
    // or whole name the CSV's head shows.
    const std::map<int, StructEntry> entries = structEntries(project / "struct.lst");
    for (const std::string& variable : variables) {
        if (variable.size() < 2 || variable[0] != 'g') {
            continue;
        }
        const auto entry = entries.find(std::atoi(variable.c_str() + 1));
        ASSERT_NE(entry, entries.end()) << variable << " is in no line of struct.lst";
        // Its last name heads its column where no other column bears it, else its whole name.
        auto column = std::find(columns.begin(), columns.end(), entry->second.name);
        if (column == columns.end() && std::count(columns.begin(), columns.end(), entry->second.shortName) == 1) {
            column = std::find(columns.begin(), columns.end(), entry->second.shortName);
        }
        ASSERT_NE(column, columns.end()) << "no column of " << entry->second.name << " in " << head;
        const std::size_t at = std::size_t(column - columns.begin());
        ASSERT_LT(at, row.size()) << first;
        const std::vector<std::string> values = ncdumpValues(measured, variable);
        ASSERT_FALSE(values.empty()) << variable;
        if (entry->second.type == "TIME" || entry->second.type == "DATE") {
            continue;
        }
        std::string cell = row[at];
        std::replace(cell.begin(), cell.end(), ',', '.');
        char* end = nullptr;
        const double shown = std::strtod(cell.c_str(), &end);
        if (cell.empty() || *end != '\0') {
            // A selection shows its text; the recorded number must have one.
            EXPECT_FALSE(cell.empty()) << entry->second.name << " has no value in the CSV for " << values.front();
            continue;
        }
        // The recorded number is the controller's raw value, the shown one that times the factor.
        const double raw = std::atof(values.front().c_str());
        EXPECT_NEAR(shown, raw * entry->second.factor, 1e-4) << entry->second.name;
    }
    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 0);
}
