// The items a user tries first say what they do: Print puts the project's print page into a file,
// the element information box carries its title, and the module menu of a module icon leads to the
// module's debug and energy views.

#include "journeys/UserDay.h"

#include <fstream>
#include <iterator>

namespace {

// The main surface: its circle finds it on the screen; the tank's module icon and the counter's
// field stand at their places of the model, the field's value drawn live.
const std::string mainSurface = "Root/0";
const ScreenArea circle{296, 16, 48, 48};
const ScreenArea tankIcon{300, 120, 30, 40};
const ScreenArea counterField{100, 15, 30, 16};
// The tank's debug view and its energy view as the headless driver draws them: their labels find
// them (the values beside them are the controller's).
const std::string tankDebug = "Root.Tank/debug:0";
const ScreenArea debugLabels{18, 24, 80, 56};
const std::string tankEnergy = "Root.Tank/debug:Energy_DebugTank";
const ScreenArea energyLabels{18, 24, 80, 36};

std::string leadingBytes(const std::filesystem::path& file, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

} // namespace

class MenuItems : public UserDay {
protected:
    // Starts online and answers where the main surface's origin stands on the screen.
    ScreenArea mainSurfaceShown() {
        return startOnlineShowing(mainSurface, {"counter=42"}, circle, 20);
    }
};

TEST_F(MenuItems, TheModuleIconsMenuOpensTheModulesDebugViewAndItsEnergyView) {
    const ScreenArea origin = mainSurfaceShown();
    ASSERT_FALSE(origin.empty()) << "the main surface is not on the screen";

    step("the tank's module menu: Module debug");
    ASSERT_TRUE(chooseFromMenuOf(origin, tankIcon, 2)) << "no module menu on the tank's icon";
    EXPECT_FALSE(waitUntilShown(drawnSurface(tankDebug, {}), debugLabels, 60).empty())
        << "the tank's debug view is not on the screen";

    step("the tank's module menu: Energy view");
    ASSERT_TRUE(chooseFromMenuOf(origin, tankIcon, 4)) << "no module menu on the tank's icon";
    EXPECT_FALSE(waitUntilShown(drawnSurface(tankEnergy, {}), energyLabels, 60).empty())
        << "the tank's energy view is not on the screen";
    screenshot("energy");

    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}

TEST_F(MenuItems, TheElementInformationBoxIsTitledFromTheDialogTexts) {
    const ScreenArea origin = mainSurfaceShown();
    ASSERT_FALSE(origin.empty()) << "the main surface is not on the screen";

    step("the counter's element menu: Element information");
    const std::vector<std::string> before = programWindows();
    ASSERT_TRUE(chooseFromMenuOf(origin, counterField, 1)) << "no element menu on the counter";
    const std::string box = waitForOtherWindow(before, 15);
    ASSERT_FALSE(box.empty()) << "no element information box";
    EXPECT_FALSE(waitForWindow("^Element ?information$", 5).empty()) << "the box has no title of the dialog texts";
    screenshot("element-information");
    key("Return");
    EXPECT_TRUE(waitForWindowGone("^Element ?information$", 10));

    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}

TEST_F(MenuItems, PrintPutsTheProjectsPrintPageIntoAFile) {
    startController({"counter=42"});
    startProgram();
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";

    step("File, Print");
    const std::vector<std::string> before = programWindows();
    openMenu("Datei", "Drucken...");
    const std::string dialog = waitForOtherWindow(before, 20);
    ASSERT_FALSE(dialog.empty()) << "no print dialog";
    screenshot("print-dialog");
    // The proposed destination is a file in the project folder; Return prints there.
    key("Return");
    const std::filesystem::path printed = project / "Output.pdf";
    ASSERT_TRUE(within(30,
                       [&] {
                           std::error_code error;
                           return std::filesystem::file_size(printed, error) > 500 && !error;
                       }))
        << "no printed file " << printed;
    // A whole PDF: its magic at the start, its end mark at the end.
    EXPECT_EQ(leadingBytes(printed, 5), "%PDF-");
    std::ifstream in(printed, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(bytes.find("%%EOF", bytes.size() > 64 ? bytes.size() - 64 : 0), std::string::npos);

    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}
