// The connection library's port dialog as its user meets it: Settings › Interface opens it when the
// program talks through the library, and what is chosen there is what the library keeps; a first
// start that no port was chosen for asks for one before anything else.

#include "journeys/UserDay.h"

#include <signal.h>

#include <string>
#include <vector>

namespace {

const std::string portDialog = "Serielle Schnittelle konfigurieren|Configure serial port";
// The library's request for a restart, in either of its languages.
const std::string restartLines[] = {"Die neuen Einstellungen werden beim n\xC3\xA4"
                                    "chsten Programmstart wirksam.",
                                    "The new settings take effect when the program is started again."};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

class PortDialog : public UserDay {
protected:
    // Opens the dialog from the menu; its window, or empty.
    std::string openDialog() {
        step("Settings > Interface");
        openMenu("Einstellungen", "Schnittstelle...");
        return focusDialog();
    }
    // Clicks the dialog's port label, which nothing covers, so that it has the keys: the start's
    // message stands above everything while the program starts. The dialog's name, or empty.
    std::string focusDialog(int seconds = 30) {
        const std::string dialog = waitForWindow(portDialog, seconds);
        if (!dialog.empty()) {
            clickIn(portDialog, 8, 12);
        }
        return dialog;
    }
    // From the port list, where the dialog opens, over the four groups of buttons to OK.
    void toOk() {
        for (int group = 0; group < 5; ++group) {
            key("Tab");
        }
        key("Return");
    }
    // The box asking for a restart, answered: whether it came.
    bool restartAnswered(const std::vector<std::string>& before) {
        const std::string box = waitForBox(before);
        if (box.empty()) {
            return false;
        }
        key("Return");
        return within(30, [&] { return programWindows().size() <= before.size(); });
    }
    std::string log() { return fileText(project / "Common.log"); }
};

TEST_F(PortDialog, SettingsInterfaceOpensTheLibrarysDialogAndKeepsTheChoice) {
    startBus("Port=1\r\nBaudrate=38400\r\n");
    startProgram();
    const std::vector<std::string> before = programWindows();

    ASSERT_FALSE(openDialog().empty()) << "no port dialog";
    step("115200 baud, OK");
    // From the port list into the baud rates, where 38400 is checked; 115200 stands below it.
    key("Tab");
    key("Down");
    for (int group = 0; group < 4; ++group) {
        key("Tab");
    }
    key("Return");
    EXPECT_TRUE(within(30, [&] { return librarySettings().find("Baudrate=115200\r\n") != std::string::npos; }))
        << librarySettings();
    EXPECT_TRUE(restartAnswered(before)) << "no restart box";

    step("reopened and cancelled");
    ASSERT_FALSE(openDialog().empty()) << "no port dialog the second time";
    key("Tab");
    key("Up");
    key("Escape");
    EXPECT_TRUE(waitForWindowGone(portDialog));
    // Cancel writes the values as they were read and asks for nothing.
    EXPECT_NE(librarySettings().find("Baudrate=115200\r\n"), std::string::npos) << librarySettings();

    step("reopened and confirmed unchanged");
    ASSERT_FALSE(openDialog().empty()) << "no port dialog the third time";
    toOk();
    // OK takes what the dialog shows: the kept rate, shown again when it opened.
    EXPECT_TRUE(restartAnswered(before)) << "no restart box";
    EXPECT_NE(librarySettings().find("Baudrate=115200\r\n"), std::string::npos) << librarySettings();
    EXPECT_NE(librarySettings().find("Port=1\r\n"), std::string::npos) << librarySettings();

    // The log is written out by the end of the run: the two OKs asked for a restart, the cancel
    // did not.
    sendSignal(SIGTERM);
    EXPECT_EQ(programEnds(), 0) << programErrors();
    const std::string text = log();
    EXPECT_EQ(count(text, restartLines[0]) + count(text, restartLines[1]), 2u) << text;
}

TEST_F(PortDialog, AStartWithoutAChosenPortAsksForOneFirst) {
    startBus("");
    startRun({});
    ASSERT_FALSE(focusDialog(programShowsSeconds).empty()) << "no port dialog at the start";
    step("COM1 as shown, OK");
    // The OK button, clicked where it stands: at the start the keys may still be the start
    // message's.
    const std::vector<std::string> dialogs = programWindows(portDialog);
    ASSERT_FALSE(dialogs.empty());
    const WindowPlace dialog = placeOf(dialogs.front());
    clickIn(portDialog, dialog.width - 146, dialog.height - 28);
    EXPECT_TRUE(within(30, [&] { return librarySettings().find("Port=1\r\n") != std::string::npos; }))
        << librarySettings();
    // The restart box comes before the main window; Return answers it.
    EXPECT_TRUE(within(30, [&] { return !waitForWindow(portDialog, 1).empty(); }));
    key("Return");
    waitForMainWindow();
    EXPECT_NE(librarySettings().find("Baudrate=38400\r\n"), std::string::npos) << librarySettings();
}

} // namespace
