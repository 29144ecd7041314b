// A parameter file: the controller's parameters saved to a file, the same file loaded and sent to
// the controller leave every one of its parameters as it was, one without value without value, byte
// for byte as the controller itself shows its image, and the parameters can still be fetched
// afterwards.

#include "journeys/UserDay.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace {

// The controller's parameter images as it printed them, oldest first.
std::vector<std::string> parameterImages(const std::string& said) {
    const std::string mark = "parameter image ";
    std::vector<std::string> images;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(mark)) {
            images.push_back(line.substr(mark.size()));
        }
    }
    return images;
}

std::size_t countLines(const std::string& said, const std::string& wanted) {
    std::size_t count = 0;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        count += line == wanted ? 1 : 0;
    }
    return count;
}

} // namespace

class ParamFile : public UserDay {
protected:
    // Saves the parameters through the menu under `stem` in the folder outside the project; the
    // saved file, or an empty path when the dialog or the file did not come.
    std::filesystem::path saveParameters(const std::vector<std::string>& windows, const std::string& stem) {
        step("Parameter sichern");
        openMenu("Kommunikation", "Parameter sichern");
        // The dialog proposes "parameter.xml" with its stem selected: what is typed replaces the stem.
        if (!typeIntoNewWindow(windows, (elsewhere / stem).string())) {
            ADD_FAILURE() << "no file dialog to save the parameters";
            return {};
        }
        std::filesystem::path file;
        const bool saved = within(40, [&] {
            for (const std::string& name : {stem + ".xml", stem}) {
                if (std::filesystem::exists(elsewhere / name)) {
                    file = elsewhere / name;
                    return true;
                }
            }
            return false;
        });
        if (!saved) {
            ADD_FAILURE() << "the parameters were not saved";
            return {};
        }
        if (!within(20, [&] { return waitForOtherWindow(windows, 0).empty(); })) {
            ADD_FAILURE() << "the file dialog stays open";
            return {};
        }
        return file;
    }

    // Loads `file` through the menu; the comparison protocol it wrote, or an empty path when the
    // dialog or the protocol did not come.
    std::filesystem::path loadParameters(const std::vector<std::string>& windows, const std::filesystem::path& file) {
        step("Parameter laden");
        const std::filesystem::path protocol = project / "ParamProtokoll.txt";
        std::filesystem::remove(protocol);
        openMenu("Kommunikation", "Parameter laden");
        if (!typeIntoNewWindow(windows, file.string())) {
            ADD_FAILURE() << "no file dialog to load the parameters";
            return {};
        }
        if (!within(40, [&] { return std::filesystem::exists(protocol); })) {
            ADD_FAILURE() << "the file was not loaded";
            return {};
        }
        return protocol;
    }
};

TEST_F(ParamFile, ASavedFileLoadedAndSentLeavesTheControllersParametersAsTheyWere) {
    // Parameters of the start surface and of sub-modules, numbers and texts, and the setpoint
    // without value (the link's pattern of a scaled parameter), though the model gives it 1.25.
    startController({"counter=42", "Pump.Mode=2", "Pump.Label=Hallo", "Pump2.Note=Filter neu", "Pump.Motor.Speed=1",
                     "Tank.Level=42.5", "Tank.Pressure=1.5", "level=12.5", "setpoint=-21474836.47"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    // Going online, the program fetches the parameters.
    ASSERT_TRUE(within(60, [&] { return countLines(controllerSays(), "parameters read") > 0; }))
        << "the program did not fetch the parameters";
    const std::vector<std::string> start = parameterImages(controllerSays());
    ASSERT_EQ(start.size(), 1U);
    const std::string before = start.front();
    const std::vector<std::string> windows = programWindows();

    const std::filesystem::path file = saveParameters(windows, "p");
    ASSERT_FALSE(file.empty());

    const std::filesystem::path protocol = loadParameters(windows, file);
    ASSERT_FALSE(protocol.empty());
    // Its own file fits the project: nothing missing, nothing foreign, no question about it.
    EXPECT_EQ(fileText(protocol), "");
    EXPECT_TRUE(waitForOtherWindow(windows, 3).empty()) << "the program asks or tells something about its own file";

    step("Parameter nach CTR");
    const std::size_t headersBefore = countLines(controllerSays(), "parameter header 168 0 0");
    openMenu("Kommunikation", "Parameter nach CTR");
    ASSERT_TRUE(within(40, [&] { return countLines(controllerSays(), "parameter header 168 0 0") > headersBefore; }))
        << "no parameter set of the project's length reached the controller";
    ASSERT_TRUE(within(20, [&] { return parameterImages(controllerSays()).size() > start.size(); }));
    EXPECT_EQ(parameterImages(controllerSays()).back(), before)
        << "the controller's parameters changed on the way through the file";
    // The send is answered with a word (that the controller acknowledged it, the log shows at the
    // end), and nothing else.
    EXPECT_FALSE(waitForOtherWindow(windows, 20).empty()) << "no word after the send";
    key("Return");
    ASSERT_TRUE(within(20, [&] { return waitForOtherWindow(windows, 0).empty(); }));

    step("Parameter von CTR");
    const std::size_t fetchesBefore = countLines(controllerSays(), "parameters read");
    openMenu("Kommunikation", "Parameter von CTR");
    EXPECT_TRUE(within(40, [&] { return countLines(controllerSays(), "parameters read") > fetchesBefore; }))
        << "the controller was not asked for its parameters";
    EXPECT_TRUE(waitForOtherWindow(windows, 5).empty()) << "the fetch after the send was answered with a message";
    EXPECT_TRUE(statusShows(true, 15));
    chord("alt+F4");
    programEnds();
    EXPECT_TRUE(logShowsDialogText("INFO72")) << "the word after the send is not that it was acknowledged";
}

TEST_F(ParamFile, AFileOfAnotherProjectSendsNoMadeUpNumberAndCutsNoTextWithoutAWord) {
    startController({"Tank.Pressure=1.5", "Pump.Label=Hallo"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    ASSERT_TRUE(within(60, [&] { return countLines(controllerSays(), "parameters read") > 0; }));
    std::vector<std::string> windows = programWindows();

    const std::filesystem::path saved = saveParameters(windows, "p");
    ASSERT_FALSE(saved.empty());
    // Another project's file: it has no Tank.Pressure, whose default here has no value, and its
    // label is longer than the project's 20 characters.
    std::string other = fileText(saved);
    other = std::regex_replace(other, std::regex("<[^<>]*Name=\"Tank\\.Pressure\"[^<>]*>"), "");
    other = std::regex_replace(other, std::regex("(Name=\"Pump\\.Label\"[^<>]*Wert=\")[^\"]*\""),
                               "$1Zulauf Nord Becken 2 mit Ueberlauf\"");
    ASSERT_EQ(other.find("Tank.Pressure"), std::string::npos);
    ASSERT_NE(other.find("Zulauf Nord Becken 2 mit Ueberlauf"), std::string::npos) << other;
    const std::filesystem::path file = elsewhere / "other.xml";
    std::ofstream(file, std::ios::binary) << other;

    const std::filesystem::path protocol = loadParameters(windows, file);
    ASSERT_FALSE(protocol.empty());
    EXPECT_NE(fileText(protocol).find("Tank.Pressure"), std::string::npos) << fileText(protocol);
    EXPECT_NE(fileText(protocol).find("NOVALUE"), std::string::npos) << fileText(protocol);
    // The cut label is named, then the protocol is offered; neither is needed here.
    EXPECT_FALSE(waitForOtherWindow(windows).empty()) << "the cut label was not told";
    // The note of the cut label waits for nobody, so the question behind it may stand beside it at
    // once: each is put away in turn. The question has no Cancel for Escape to answer: Return takes
    // its first answer. Where the answer shows the protocol, it stands in a window of the program's
    // own, which Escape closes.
    ASSERT_TRUE(within(30, [&] {
        const std::string other = waitForOtherWindow(windows, 0);
        if (other.empty()) {
            return true;
        }
        // The keys go to the window the operator clicks, as they would to his.
        const WindowPlace place = placeOf(other);
        click(place.x + place.width / 2, place.y + place.height / 3);
        key(waitForWindow("ParamProtokoll", 0).empty() ? "Return" : "Escape");
        within(5, [&] {
            const auto shown = programWindows();
            return std::find(shown.begin(), shown.end(), other) == shown.end();
        });
        return false;
    }));

    step("Parameter nach CTR");
    const std::size_t imagesBefore = parameterImages(controllerSays()).size();
    windows = programWindows();
    openMenu("Kommunikation", "Parameter nach CTR");
    ASSERT_TRUE(within(40, [&] { return parameterImages(controllerSays()).size() > imagesBefore; }));
    EXPECT_TRUE(controllerHolds("Pump.Label", "Zulauf Nord Becken 2", 20));
    EXPECT_EQ(controllerSays().find("value Tank.Pressure=-327.68\n"), std::string::npos)
        << "a default without value reached the controller as a number";
    EXPECT_FALSE(waitForOtherWindow(windows, 20).empty()) << "no word after the send";
    key("Return");
    ASSERT_TRUE(within(20, [&] { return waitForOtherWindow(windows, 0).empty(); }));
    chord("alt+F4");
    programEnds();
    EXPECT_TRUE(logShowsDialogText("INFO72")) << "no word that the controller acknowledged the send";
}
