// Parameters in the simulation: a value written through the value dialog goes into the simulation
// and is taken back with the project's head, a saved parameter set carries that head, and the run
// ends cleanly; at its end the project's settings hold all nine level passwords.

#include "journeys/UserDay.h"

#include <signal.h>

namespace {

// The start surface of the sample project: its counter field (the parameter "counter") and the
// green square beside it that finds the surface on the screen.
const std::string startSurface = "0";
const ScreenArea greenSquare{195, 15, 50, 50};
const ScreenArea counterField{88, 12, 46, 28};

// The lines of the settings' section "Passwort" in the order the file holds them.
std::vector<std::string> passwordKeys(const std::string& settings) {
    std::vector<std::string> keys;
    bool inSection = false;
    std::size_t start = 0;
    while (start < settings.size()) {
        std::size_t end = settings.find('\n', start);
        end = end == std::string::npos ? settings.size() : end;
        std::string line = settings.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with("[")) {
            inSection = line == "[Passwort]";
        } else if (inSection && !line.empty()) {
            keys.push_back(line);
        }
    }
    return keys;
}

} // namespace

class SimParams : public UserDay {
protected:
    void SetUp() override {
        UserDay::SetUp();
        trace_.emplace("SIMLIB_TRACE", (elsewhere / "sim.trace").c_str());
    }

    std::string simulationSays() const { return elsewhere.read("sim.trace"); }

    // Clicks the counter field of the start surface.
    void clickCounter() {
        const ScreenArea anchor = waitUntilShown(drawnSurface(startSurface, {}), greenSquare, 20);
        ASSERT_FALSE(anchor.empty()) << "the start surface is not on the screen";
        click(anchor.x - greenSquare.x + counterField.centreX(), anchor.y - greenSquare.y + counterField.centreY());
    }

private:
    std::optional<ScopedVariable> trace_;
};

TEST_F(SimParams, AParameterWrittenInTheSimulationIsTakenBackWithTheProjectsHeadAndSavedWithIt) {
    startSimulation();
    // The program takes the simulation's parameters at its start, as it takes a controller's when
    // the line comes up.
    EXPECT_TRUE(within(20, [&] { return simulationSays().find("getParamData") != std::string::npos; }))
        << "the simulation's parameters were not taken at the start:\n"
        << simulationSays();
    const std::vector<std::string> windows = programWindows();
    clickCounter();
    ASSERT_TRUE(typeInto("^Z(ä|ae)hler$", "7")) << "no value dialog";
    // The simulation is told of the new value (offset 20 of the parameter image, 16 bits), and
    // the program takes the parameters back from it once the write has settled.
    const std::string change = "ChangeSignal 20 0x0007 -2 3\n";
    ASSERT_TRUE(within(30, [&] { return simulationSays().find(change) != std::string::npos; }))
        << "the simulation was not told of the write:\n"
        << simulationSays();
    EXPECT_TRUE(within(60,
                       [&] {
                           const std::string said = simulationSays();
                           return said.find("getParamData", said.find(change)) != std::string::npos;
                       }))
        << "the parameters were not taken back:\n"
        << simulationSays();
    // Their head is the project's: no message about a parameter set that does not fit.
    EXPECT_TRUE(waitForOtherWindow(windows, 5).empty()) << "a message came after the write";

    openMenu("Kommunikation", "Parameter sichern");
    // The file dialog offers the last parameter file's name with its ending kept apart: the name
    // typed without one ends in ".xml" either way.
    ASSERT_TRUE(typeIntoNewWindow(programWindows(), (elsewhere / "sim-params").string())) << "no file dialog";
    std::filesystem::path saved;
    ASSERT_TRUE(within(20, [&] {
        for (const auto& entry : std::filesystem::directory_iterator(elsewhere.path())) {
            if (entry.path().filename().string().starts_with("sim-params")) {
                saved = entry.path();
            }
        }
        return !saved.empty();
    })) << "the parameter set was not saved";
    std::string xml;
    within(peerAnswersSeconds, [&] {
        xml = elsewhere.read(saved.filename().string());
        return xml.find("</SDL>") != std::string::npos;
    });
    // The sample's struct.lst gives 168 bytes of parameters; it defines no device id or version.
    EXPECT_NE(xml.find("<PAR_HEADER GERAET_ID=\"0\" PARAM_LEN=\"168\" PARAM_VER=\"0\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ELEMENT Name=\"counter\" Wert=\"7\"/>"), std::string::npos) << xml;

    // Nothing failed: SIGTERM ends the run with exit code 0, and the end wrote no password that no
    // one set.
    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 0) << programErrors();
    EXPECT_TRUE(passwordKeys(project.read("config.ini")).empty()) << project.read("config.ini");
}

TEST_F(SimParams, ClosingTheProgramWritesNoPasswordNoOneSet) {
    const std::string before = project.read("config.ini");
    ASSERT_TRUE(passwordKeys(before).empty()) << before;
    startSimulation();
    chord("alt+F4");
    EXPECT_EQ(programEnds(), 0) << programErrors();
    const std::string after = project.read("config.ini");
    EXPECT_TRUE(passwordKeys(after).empty()) << after;
    // The other settings stay.
    for (const char* line : {"PORT=0", "Retries=5", "ResponseTime=15"}) {
        EXPECT_NE(after.find(line), std::string::npos) << line << " is gone:\n" << after;
    }
}
