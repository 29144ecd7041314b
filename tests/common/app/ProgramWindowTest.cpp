// The program with its windows on the test's X display: the main window, its screenshot, and a
// second start handing a recording over to it.

#include "common/app/service/NotifierSettings.h"
#include "platform/ui/ScreenInput.h"
#include "support/OwnDisplay.h"
#include "support/OwnWindowManager.h"
#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string commonProgram = std::string(TEST_BIN_DIR) + "/common";

uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

// The number of different colours in a rectangle of an xwd screenshot of a 24-bit screen, whose
// pixels take the bytes of a line divided by its width.
std::size_t coloursIn(const std::string& xwd, int left, int top, int width, int height) {
    const uint32_t headerSize = bigEndian(xwd, 0);
    const uint32_t screenWidth = bigEndian(xwd, 16);
    const uint32_t bytesPerLine = bigEndian(xwd, 48);
    const uint32_t colours = bigEndian(xwd, 76);
    const std::size_t pixels = headerSize + colours * 12;
    const std::size_t bytesPerPixel = screenWidth ? bytesPerLine / screenWidth : 0;
    std::set<uint32_t> seen;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const std::size_t at = pixels + std::size_t(y) * bytesPerLine + std::size_t(x) * bytesPerPixel;
            if (bytesPerPixel >= 3 && at + 3 <= xwd.size()) {
                seen.insert(uint32_t(uint8_t(xwd[at])) | uint32_t(uint8_t(xwd[at + 1])) << 8 |
                            uint32_t(uint8_t(xwd[at + 2])) << 16);
            }
        }
    }
    return seen.size();
}

// A pseudo-terminal whose other end the program opens as its first serial port.
class OwnSerialPort {
public:
    OwnSerialPort() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            if (const char* name = ::ptsname(master_)) {
                device_ = name;
            }
        }
    }
    ~OwnSerialPort() {
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    OwnSerialPort(const OwnSerialPort&) = delete;
    OwnSerialPort& operator=(const OwnSerialPort&) = delete;

    // Writes the port map into `folder`'s configuration and answers `folder`.
    const std::filesystem::path& mapInto(const std::filesystem::path& folder) const {
        mapFirstSerialPort(folder, device_);
        return folder;
    }

private:
    int master_ = -1;
    std::string device_;
};

// A copy of the sample project, a private run-time folder of the test's own, so that the
// program's one-instance rule sees only the test's starts, and a display of its own, so that keys
// and window names reach only the test's programs.
struct SampleRun {
    // Every start loads the project's simulation library.
    SampleRun() {
        EXPECT_TRUE(display.ready()) << "no X server of the test's own";
        copySampleProject(project.path());
        std::filesystem::copy_file(std::string(TEST_BIN_DIR) + "/sim.so", project.path() / "sim.so");
    }
    std::string path() const { return "/P=" + project.path().string(); }

    OwnDisplay display;
    TempFolder project;
    TempFolder runtime;
    const ScopedVariable folder{"XDG_RUNTIME_DIR", runtime.path().c_str()};
    // The sample's serial port is a terminal of the test's own: a port that another run holds
    // makes the start ask about the failed connection (30015) before the main window shows.
    OwnSerialPort port;
    TempFolder config;
    const ScopedVariable configFolder{"XDG_CONFIG_HOME", port.mapInto(config.path()).c_str()};
    // The system set-up's private folder of the temporary recording is made here.
    TempFolder temporary;
    const ScopedVariable temporaryFolder{"TMPDIR", temporary.path().c_str()};
};

// The folders in `parent`.
std::vector<std::filesystem::path> foldersIn(const std::filesystem::path& parent) {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(parent)) {
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

TEST(StartSteps, TheMainWindowShowsItsTitleMenuBarAndTheStartSurface) {
    if (!haveDisplay() || !pluginStarts()) {
        GTEST_SKIP() << "no X display, or a plug-in library without piInitPlugIn";
    }
    SampleRun run;
    const TempFolder& project = run.project;
    Background first(commonProgram, {run.path()});

    const std::string title = waitForWindow(" V[0-9.]+ - Visuali", programShowsSeconds);
    ASSERT_FALSE(title.empty()) << "no main window";
    EXPECT_TRUE(title.ends_with(" - Visualisierung") || title.ends_with(" - Visualisation")) << title;
    // The frame's menu bar and the surface in its child window draw more than a plain background;
    // on a loaded machine the drawing may follow the title by many seconds.
    const std::string shot = (project.path() / "screen.xwd").string();
    std::string xwd;
    const auto drawn = [&] {
        if (runProgram("/usr/bin/xwd", {"-root", "-silent", "-out", shot}).exitCode != 0) {
            return false;
        }
        std::ifstream in(shot, std::ios::binary);
        xwd.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return xwd.size() > 100 && coloursIn(xwd, 0, 0, 1024, 700) > 20;
    };
    holdsWithin(60, drawn);
    ASSERT_GT(xwd.size(), 100u);
    EXPECT_EQ(bigEndian(xwd, 16), 1280u);
    EXPECT_GT(coloursIn(xwd, 0, 0, 1024, 700), 20u);

    EXPECT_EQ(first.terminate(), 0);
    std::ifstream log(project.path() / "Common.log");
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("der Schalter /VIS ist aktiviert"), std::string::npos);
}

TEST(SingleInstance, ASecondStartHandsItsRecordingToTheFirstAndEnds) {
    if (!haveDisplay() || !pluginStarts()) {
        GTEST_SKIP() << "no X display, or a plug-in library without piInitPlugIn";
    }
    SampleRun run;
    const TempFolder& project = run.project;
    Background first(commonProgram, {run.path()});
    ASSERT_FALSE(waitForWindow(" V[0-9.]+ - Visuali", programShowsSeconds).empty()) << "no main window";

    const std::string missing = (project.path() / "missing.qlf").string();
    const ProgramOutcome second = runProgram(commonProgram, {run.path(), "/REC_FILE=" + missing});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err.find("30003"), std::string::npos) << second.err;
    // The first says it cannot open the recording.
    EXPECT_FALSE(waitForWindow("10001", 60).empty());
    runProgram("/usr/bin/xdotool", {"key", "Return"});

    // A start without a recording is refused with message 30003; a run without windows shows it on
    // standard error.
    const ProgramOutcome third = runProgram(commonProgram, {run.path(), "/EXPCTR"});
    EXPECT_EQ(third.exitCode, 1);
    EXPECT_FALSE(third.err.empty());
    first.terminate();
}

// A termination signal while a run-time message box is open ends the box and then the program,
// with no answer from the operator.
TEST(SingleInstance, ASignalWhileAMessageBoxIsOpenEndsTheBoxAndTheProgram) {
    if (!haveDisplay() || !pluginStarts()) {
        GTEST_SKIP() << "no X display, or a plug-in library without piInitPlugIn";
    }
    SampleRun run;
    Background first(commonProgram, {run.path()});
    ASSERT_FALSE(waitForWindow(" V[0-9.]+ - Visuali", programShowsSeconds).empty()) << "no main window";
    const std::string missing = (run.project.path() / "missing.qlf").string();
    EXPECT_EQ(runProgram(commonProgram, {run.path(), "/REC_FILE=" + missing}).exitCode, 1);
    ASSERT_FALSE(waitForWindow("10001", 60).empty());
    ::kill(first.pid(), SIGTERM);
    // It ends by itself, not by a crash; the message it showed counts as an error of the run.
    EXPECT_EQ(first.wait(), 1);
}

// A box of the plug-in's own start (a picture the model names is missing) runs while the start
// has not finished: a termination signal then ends the box, the main window and the start, and the
// program leaves by its exit work, not by a crash in the steps that would have come after.
TEST(SingleInstance, ASignalWhileTheStartsBoxIsOpenEndsTheProgramWithoutACrash) {
    if (!haveDisplay() || !pluginStarts()) {
        GTEST_SKIP() << "no X display, or a plug-in library without piInitPlugIn";
    }
    SampleRun run;
    // Started with a tool folder, the program looks for the model's pictures in the project folder
    // itself, where this copy holds none of them.
    const ScopedVariable toolFolder("KSML_SYS", VORLANE_DATA_DIR);
    Background program(commonProgram, {run.path()});
    ASSERT_FALSE(waitForWindow("10028", programShowsSeconds).empty()) << "no box";
    ::kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.wait(), 1);
}

// Presses keys in the window: the window gets the input focus first, as no window manager gives it.
void pressKeys(const std::string& window, const std::string& keys) {
    runProgram("/usr/bin/xdotool", {"windowfocus", "--sync", window});
    runProgram("/usr/bin/xdotool", {"key", keys});
}

// A text table missing from the tool folder is named in a box once the program has its display; after
// OK the program goes on without the table's texts.
TEST(StartSteps, AMissingTextTableIsNamedInABoxAndTheProgramGoesOn) {
    if (!haveDisplay() || !pluginStarts()) {
        GTEST_SKIP() << "no X display, or a plug-in library without piInitPlugIn";
    }
    SampleRun run;
    const TempFolder tools;
    for (const auto& entry : std::filesystem::directory_iterator(VORLANE_DATA_DIR)) {
        if (entry.path().filename() != "Mail.txt") {
            std::filesystem::copy(entry.path(), tools.path() / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
        }
    }
    const ScopedVariable toolFolder("KSML_SYS", tools.path().c_str());
    // Started with a tool folder, as the modelling tool starts it, the program takes the model's
    // picture names from the model's own folder.
    for (const auto& entry : std::filesystem::directory_iterator(run.project.path() / "bmp")) {
        std::filesystem::copy_file(entry.path(), run.project.path() / entry.path().filename());
    }
    const std::filesystem::path errors = run.project.path() / "errors.txt";
    Background program(commonProgram, {run.path()}, errors);
    ASSERT_FALSE(waitForWindow("^Common$", programShowsSeconds).empty()) << "no box";
    pressKeys(windowId("^Common$", program.pid()), "Return");
    EXPECT_FALSE(waitForWindow(" V[0-9.]+ - Visuali", programShowsSeconds).empty()) << "no main window";
    EXPECT_EQ(program.terminate(), 0);
    std::ifstream in(errors);
    const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(said.find((tools.path() / "Mail.txt").string() + " is missing!"), std::string::npos) << said;
}

// The program on a copy of the sample project, its main window shown.
class MainFrameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay() || !pluginStarts()) {
            GTEST_SKIP() << "no X display, or a plug-in library without piInitPlugIn";
        }
        std::filesystem::remove(run.project.path() / "Windowstates.ascii");
        adaptProject(run.project);
        program = std::make_unique<Background>(commonProgram, std::vector<std::string>{run.path()}, errors());
        holdsWithin(programShowsSeconds, [&] {
            frame = windowId(" V[0-9.]+ - Visuali", program->pid());
            return !frame.empty();
        });
        ASSERT_FALSE(frame.empty()) << "no main window";
    }
    // What the program wrote on its standard error.
    std::filesystem::path errors() const { return run.config.path() / "errors.txt"; }
    std::string errorText() const {
        std::ifstream in(errors());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Changes the copy of the sample before the program starts on it.
    virtual void adaptProject(const TempFolder&) {}
    SampleRun run;
    std::unique_ptr<Background> program;
    std::string frame;
};

TEST_F(MainFrameWindow, CtrlTOpensTheRatesDialogAndEscapeClosesIt) {
    const std::string rates = anyLanguage("Raten");
    pressKeys(frame, "ctrl+t");
    EXPECT_FALSE(waitForWindow(rates, 30).empty()) << rates;
    runProgram("/usr/bin/xdotool", {"key", "Escape"});
    EXPECT_TRUE(holdsWithin(30, [&] { return windowId(rates, program->pid()).empty(); }));
    EXPECT_EQ(program->terminate(), 0);
}

// The dialog runs its own loop inside the key's handler: the close waits for it to be cancelled
// rather than destroying it with the main window.
TEST_F(MainFrameWindow, SigtermWhileADialogIsOpenCancelsItAndCloses) {
    const std::string rates = anyLanguage("Raten");
    pressKeys(frame, "ctrl+t");
    ASSERT_FALSE(waitForWindow(rates, 30).empty()) << rates;
    EXPECT_EQ(program->terminate(), 0);
    EXPECT_TRUE(std::filesystem::exists(run.project.path() / "Windowstates.ascii"));
}

// Waits up to 30 s until no visible window of the process has a name that holds `part`.
bool windowGone(const std::string& part, pid_t pid) {
    return holdsWithin(30, [&] { return windowId(part, pid).empty(); });
}

// Whether two pictures of the screen differ.
bool differ(const platform::Bitmap& a, const platform::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return true;
    }
    for (int y = 0; y < a.height(); ++y) {
        if (!std::equal(a.row(y), a.row(y) + a.width(), b.row(y))) {
            return true;
        }
    }
    return false;
}

// The screen once it shows something else than `before`; as it is after 20 s when nothing changed.
platform::Bitmap screenAfterChange(const platform::Bitmap& before) {
    platform::Bitmap now;
    holdsWithin(20, [&] {
        now = platform::grabScreen().bitmap;
        return differ(now, before);
    });
    return now;
}

// Opens the menu whose text has `textKey` by its key (the sample starts in English) and presses
// `steps` in it; false when the menu has no key.
bool walkMenu(const std::string& window, std::string_view textKey, std::initializer_list<const char*> steps) {
    CLang table("menues.txt", VORLANE_DATA_DIR);
    table.setLanguage(2);
    const std::u16string text = table.getText(textKey);
    const std::size_t mark = text.find(u'&');
    if (mark == std::u16string::npos || mark + 1 >= text.size()) {
        return false;
    }
    platform::Bitmap shown = platform::grabScreen().bitmap;
    // A capital would be typed with Shift.
    pressKeys(window, "alt+" + std::string(1, static_cast<char>(std::tolower(text[mark + 1]))));
    // The open menu has the keyboard: the steps go to it, not to a window. Each key shows on the
    // screen (the menu opens, its highlight moves, the next menu opens), so the next waits for that.
    for (const char* step : steps) {
        shown = screenAfterChange(shown);
        runProgram("/usr/bin/xdotool", {"key", step});
    }
    return true;
}

// Waits up to `seconds` for a visible window of the process whose name holds `part`; its id.
std::string waitForOwnWindow(const std::string& part, pid_t pid, int seconds) {
    waitForWindow(part, seconds);
    return windowId(part, pid);
}

// Types into the focused field of `window` after emptying it.
void retype(const std::string& window, const std::string& text) {
    // The server hands the keys to the focused field in the order they were pressed.
    pressKeys(window, "ctrl+a");
    runProgram("/usr/bin/xdotool", {"key", "BackSpace"});
    runProgram("/usr/bin/xdotool", {"type", "--delay", "120", text});
}

// A rate the library would not take is refused with a box naming the field, and the dialog stays
// open on it; Return confirms the dialog as OK does.
TEST_F(MainFrameWindow, TheRatesDialogRefusesARateOutsideItsRangeAndReturnConfirmsIt) {
    const std::string rates = anyLanguage("Raten");
    const std::string refused = anyLanguage("aquisitionRate");
    pressKeys(frame, "ctrl+t");
    const std::string dialog = waitForOwnWindow(rates, program->pid(), 30);
    ASSERT_FALSE(dialog.empty()) << rates;
    for (const char* typed : {"0", "-5", "abc"}) {
        retype(dialog, typed);
        pressKeys(dialog, "Return");
        const std::string box = waitForOwnWindow(refused, program->pid(), 30);
        ASSERT_FALSE(box.empty()) << "no refusal of " << typed;
        pressKeys(box, "Return");
        ASSERT_TRUE(windowGone(refused, program->pid()));
        EXPECT_FALSE(windowId(rates, program->pid()).empty()) << "the dialog closed on " << typed;
    }
    retype(dialog, "250");
    pressKeys(dialog, "Return");
    EXPECT_TRUE(windowGone(rates, program->pid()));
    const std::string settings = run.project.read("config.ini");
    EXPECT_NE(settings.find("AcquisitionRate=250"), std::string::npos) << settings;
    EXPECT_EQ(program->terminate(), 0);
}

// The refusal's box runs inside the rates dialog's own loop: the signal ends the box, then the
// dialog, then the program.
TEST_F(MainFrameWindow, SigtermWhileARateIsRefusedClosesBothAndEnds) {
    const std::string rates = anyLanguage("Raten");
    pressKeys(frame, "ctrl+t");
    const std::string dialog = waitForOwnWindow(rates, program->pid(), 30);
    ASSERT_FALSE(dialog.empty()) << rates;
    retype(dialog, "0");
    pressKeys(dialog, "Return");
    ASSERT_FALSE(waitForWindow(anyLanguage("aquisitionRate"), 30).empty());
    EXPECT_EQ(program->terminate(), 0);
}

// The sample talks over a serial port, not the connection library that a modem needs: the
// Communication menu's last item, Modem, says so in a box, and a signal ends box and program.
TEST_F(MainFrameWindow, ModemWithoutTheConnectionLibrarySaysWhyAndASignalEndsItsBox) {
    const std::string note = anyLanguage("Modem");
    ASSERT_TRUE(walkMenu(frame, "Kommunikation", {"Up", "Return"}));
    EXPECT_FALSE(waitForOwnWindow(note, program->pid(), 30).empty()) << note;
    EXPECT_EQ(program->terminate(), 0);
}

// Puts `text` into a file of the project copy right after the first `marker`.
void insertAfter(const TempFolder& project, const std::string& file, const std::string& marker,
                 const std::string& text) {
    std::string content = project.read(file);
    const std::size_t at = content.find(marker);
    ASSERT_NE(at, std::string::npos) << marker << " in " << file;
    content.insert(at + marker.size(), text);
    project.write(file, content);
}

// The data-storage window stays open beside the main window; the File menu's last item, Exit, ends
// the program with it, without a toolkit assertion (which would wait for an answer).
TEST_F(MainFrameWindow, ExitFromTheMenuEndsTheProgramWithADialogOpen) {
    const std::string storage = anyLanguage("Datenspeicherung");
    // The settings menu opens on its first item that is not grey, Port selection (Language is grey
    // in the sample); Data storage follows.
    ASSERT_TRUE(walkMenu(frame, "System", {"Down", "Return"}));
    ASSERT_FALSE(waitForOwnWindow(storage, program->pid(), 30).empty()) << storage;
    // From the View menu one to the left, where the first item is selected; up from it is Exit.
    ASSERT_TRUE(walkMenu(frame, "Ansicht", {"Left", "Up", "Return"}));
    EXPECT_EQ(program->wait(), 0);
}

// The sample with a help file named as a Windows-made project names it, and a desktop opener of the
// test's own that writes down what it was asked to open.
class HelpWindow : public MainFrameWindow {
protected:
    HelpWindow() {
        bin.write("xdg-open", "#!/bin/sh\necho \"$@\" >> \"" + (bin.path() / "opened.txt").string() + "\"\n");
        std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
    }
    void adaptProject(const TempFolder& project) override {
        insertAfter(project, "config.ini", "[General]", "\r\nHELPFILE=Doku\\Hilfe.htm");
        project.write("Doku/Hilfe.htm", "<html><body>Hilfe</body></html>");
    }
    TempFolder bin;
    const std::string path = bin.path().string() + ":" + std::getenv("PATH");
    const ScopedVariable opener{"PATH", path.c_str()};
};

// Help is the second item of the last menu, reached from the View menu's key by going left twice.
TEST_F(HelpWindow, HelpHandsTheProjectsHelpFileToTheDesktop) {
    ASSERT_TRUE(walkMenu(frame, "Ansicht", {"Left", "Left", "Down", "Return"}));
    std::string opened;
    holdsWithin(30, [&] {
        opened = bin.read("opened.txt");
        return !opened.empty();
    });
    EXPECT_EQ(opened, (run.project.path() / "Doku" / "Hilfe.htm").string() + "\n");
    EXPECT_EQ(program->terminate(), 0);
}

// The sample with two languages to show, English first.
class TwoLanguageWindow : public MainFrameWindow {
protected:
    void adaptProject(const TempFolder& project) override {
        insertAfter(project, "modul.xml", "LC=GR+UK", ", LV=UK+GR");
    }
};

// Ctrl+L lists the project's languages, and the one chosen names the menus and dialogs from then
// on.
TEST_F(TwoLanguageWindow, CtrlLSwitchesTheLanguageOfMenusAndDialogs) {
    CLang table("menues.txt", VORLANE_DATA_DIR);
    table.setLanguage(1);
    const std::string german = "^" + platform::utf16ToUtf8(table.getText("Raten")) + "$";
    table.setLanguage(2);
    const std::string english = "^" + platform::utf16ToUtf8(table.getText("Raten")) + "$";
    ASSERT_NE(german, english);
    pressKeys(frame, "ctrl+t");
    ASSERT_FALSE(waitForWindow(english, 30).empty());
    runProgram("/usr/bin/xdotool", {"key", "Escape"});
    ASSERT_TRUE(windowGone(english, program->pid()));

    const std::string languages = anyLanguage("Sprachauswahl");
    pressKeys(frame, "ctrl+l");
    const std::string dialog = waitForOwnWindow(languages, program->pid(), 30);
    ASSERT_FALSE(dialog.empty()) << languages;
    // Deutsch stands before English (UK); Tab leads to OK.
    pressKeys(dialog, "Up");
    pressKeys(dialog, "Tab");
    pressKeys(dialog, "Return");
    ASSERT_TRUE(windowGone(languages, program->pid()));

    pressKeys(frame, "ctrl+t");
    EXPECT_FALSE(waitForWindow(german, 30).empty()) << german;
    runProgram("/usr/bin/xdotool", {"key", "Escape"});
    EXPECT_EQ(program->terminate(), 0);
}

// The library shows its value dialogs in the program: a click on the start surface's counter
// field opens the dialog titled by the element's description. The field stands near the top left
// of the surface, below the bars; the click tries a few places along its row.
TEST_F(MainFrameWindow, AClickOnAValueFieldOpensItsValueDialog) {
    // The first start opens the window in the middle of the screen.
    const WindowPlace place = placeOf(frame);
    std::string dialog;
    for (int x = 90; x <= 120 && dialog.empty(); x += 10) {
        runProgram("/usr/bin/xdotool",
                   {"mousemove", std::to_string(place.x + x), std::to_string(place.y + 115), "click", "1"});
        dialog = waitForWindow("^Z(ä|ae)hler$", 10);
    }
    EXPECT_FALSE(dialog.empty()) << "no value dialog";
    runProgram("/usr/bin/xdotool", {"key", "Escape"});
    EXPECT_EQ(program->terminate(), 0);
}

// Ctrl+Alt+Esc twice: the whole 1280 x 1024 screen without frame or bars, then the window exactly
// where and as large as it was.
void fullScreenAndBack(const std::string& frame) {
    const std::string before = placeOf(frame).text();
    const std::string full = "0 0 1280 1024";
    std::string now;
    pressKeys(frame, "ctrl+alt+Escape");
    holdsWithin(30, [&] {
        now = placeOf(frame).text();
        return now == full;
    });
    EXPECT_EQ(now, full);
    pressKeys(frame, "ctrl+alt+Escape");
    holdsWithin(30, [&] {
        now = placeOf(frame).text();
        return now == before;
    });
    EXPECT_EQ(now, before);
}

TEST_F(MainFrameWindow, CtrlAltEscCoversTheScreenAndComesBack) {
    fullScreenAndBack(frame);
    EXPECT_EQ(program->terminate(), 0);
}

TEST_F(MainFrameWindow, TheStartMakesTheSystemSetUpAndTheEndRemovesItsTemporaryRecording) {
    // One private folder of the set-up's, only the user's, while the program runs.
    const std::vector<std::filesystem::path> folders = foldersIn(run.temporary.path());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(std::filesystem::status(folders[0]).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(program->terminate(), 0);
    EXPECT_TRUE(foldersIn(run.temporary.path()).empty());
}

TEST_F(MainFrameWindow, SigtermClosesThroughTheCloseWritingTheWindowStates) {
    const std::filesystem::path states = run.project.path() / "Windowstates.ascii";
    EXPECT_FALSE(std::filesystem::exists(states));
    EXPECT_EQ(program->terminate(), 0);
    ASSERT_TRUE(std::filesystem::exists(states));
    EXPECT_GT(std::filesystem::file_size(states), 0u);
}

// The same with a window manager, which frames, places and stacks the program's windows.
class ManagedMainFrameWindow : public MainFrameWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(manager.ready()) << "no window manager on the test's display";
        MainFrameWindow::SetUp();
    }
    OwnWindowManager manager;
};

// The upper left corner of the first surface window's caption, found by its colour.
std::optional<std::pair<int, int>> firstCaption() {
    const platform::BitmapResult screen = platform::grabScreen();
    for (int y = 0; screen.ok() && y < screen.bitmap.height(); ++y) {
        for (int x = 0; x < screen.bitmap.width(); ++x) {
            if ((screen.bitmap.pixel(x, y) & 0xFFFFFFU) == 0x466496U) {
                return std::pair<int, int>{x, y};
            }
        }
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> captionAppears(const std::optional<std::pair<int, int>>& where) {
    std::optional<std::pair<int, int>> found;
    holdsWithin(30, [&] {
        found = firstCaption();
        return found && (!where || found == where);
    });
    return found;
}

// How many pixels of a rectangle differ between two pictures of the screen.
int changedPixels(const platform::Bitmap& before, const platform::Bitmap& after, int left, int top, int width,
                  int height) {
    int changed = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        }
    }
    return changed;
}

// The drag is pressed on the caption's title text, the part that has no window of its own: the
// toolkit brings its release to the caption around it, which did not hold the pointer and so never
// gave it back.
TEST_F(ManagedMainFrameWindow, AfterASurfaceWindowIsMovedByItsCaptionAClickOpensAMenu) {
    platform::ScreenInput input;
    ASSERT_TRUE(input.ok()) << input.error();
    const std::optional<std::pair<int, int>> caption = captionAppears(std::nullopt);
    ASSERT_TRUE(caption) << "no surface window";
    const auto [left, top] = *caption;
    input.drag(left + 30, top + 10, left + 150, top + 100);
    EXPECT_EQ(captionAppears(std::pair<int, int>{left + 120, top + 90}), (std::pair<int, int>{left + 120, top + 90}));
    EXPECT_TRUE(input.pointerFree());

    // The first menu of the bar, a little inside the upper left corner of the frame's inside.
    const WindowPlace place = placeOf(frame);
    const int frameLeft = place.x;
    const int frameTop = place.y;
    const platform::BitmapResult before = platform::grabScreen();
    ASSERT_TRUE(before.ok());
    input.click(frameLeft + 15, frameTop + 10, 1, false);
    EXPECT_TRUE(holdsWithin(20, [&] {
        const platform::BitmapResult after = platform::grabScreen();
        return after.ok() && changedPixels(before.bitmap, after.bitmap, frameLeft + 5, frameTop + 40, 100, 60) > 1000;
    })) << "no menu opened";
    input.key("Escape");
    EXPECT_EQ(program->terminate(), 0);
    EXPECT_EQ(errorText().find("assert"), std::string::npos) << errorText();
}

// The id of the window that has the focus, as the window manager reports it.
std::string activeWindow() {
    const std::string id = runProgram("/usr/bin/xdotool", {"getactivewindow"}, {}, 20).out;
    return id.substr(0, id.find('\n'));
}

// The record panel opens with the program when the last run left it open.
class ManagedWindowWithRecordPanel : public ManagedMainFrameWindow {
protected:
    void SetUp() override {
        const std::filesystem::path settings = run.project.path() / "config.ini";
        std::ifstream in(settings);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text.insert(text.find('\n') + 1, "ConPanel=1\n");
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
        ManagedMainFrameWindow::SetUp();
    }
};

TEST_F(ManagedWindowWithRecordPanel, TheRecordPanelOpensAboveTheMainWindow) {
    std::string panel;
    holdsWithin(60, [&] {
        panel = windowId(anyLanguage("RecPanel"), program->pid());
        return !panel.empty();
    });
    ASSERT_FALSE(panel.empty()) << "no record panel";
    const auto panelAbove = [&] { return stackedInOrder({frame, panel}); };
    // The window manager stacks a window a moment after it shows.
    EXPECT_TRUE(holdsWithin(30, panelAbove)) << "at the start";

    // The panel takes the focus by its title bar, then a click on the frame's first menu takes it
    // back and raises the frame; the panel, its dialog, stays above it (it went beneath and hid its
    // buttons there).
    platform::ScreenInput input;
    ASSERT_TRUE(input.ok()) << input.error();
    const WindowPlace place = placeOf(frame);
    const WindowPlace panelPlace = placeOf(panel);
    const int titleX = panelPlace.x + panelPlace.width / 2;
    // Dragged off the menu bar first, which it covers where it opens.
    input.drag(titleX, panelPlace.y - 8, titleX, place.y + place.height / 2);
    // The move is through once the panel stands still below the menu bar.
    WindowPlace last = placeOf(panel);
    ASSERT_TRUE(holdsWithin(30,
                            [&] {
                                const WindowPlace now = placeOf(panel);
                                const bool still = now == last && now.y > place.y + 40;
                                last = now;
                                return still;
                            }))
        << "the panel did not move: " << last.text();
    // Each click gives its window the focus; the window manager raises it with the focus.
    input.click(titleX, placeOf(panel).y - 8, 1, false);
    EXPECT_TRUE(holdsWithin(30, [&] { return activeWindow() == panel; })) << "the panel did not take the focus";
    input.click(place.x + 15, place.y + 10, 1, false);
    EXPECT_TRUE(holdsWithin(30, [&] { return activeWindow() == frame; })) << "the frame did not take the focus";
    input.key("Escape");
    EXPECT_TRUE(panelAbove()) << "after a click on the menu bar";
    EXPECT_EQ(program->terminate(), 0);
}

// The toolkit laid the windows out at a width of two pixels before it showed them, while it asked
// the window manager for the size of their borders; each start printed its complaints.
TEST_F(ManagedWindowWithRecordPanel, TheStartWritesNoToolkitComplaints) {
    ASSERT_FALSE(waitForWindow(anyLanguage("RecPanel"), 60).empty()) << "no record panel";
    // Not a wait for anything: a second in which a late complaint would still be written.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(program->terminate(), 0);
    const std::string text = errorText();
    for (const char* complaint : {"Gtk-", "CRITICAL", "pixman", "Invalid rectangle"}) {
        EXPECT_EQ(text.find(complaint), std::string::npos) << text;
    }
}

TEST_F(ManagedMainFrameWindow, CtrlAltEscCoversTheScreenAndComesBack) {
    fullScreenAndBack(frame);
    EXPECT_EQ(program->terminate(), 0);
}

TEST(EventNotifierProgram, AProgramNamedForStartAndEndRunsTwice) {
    if (!haveDisplay() || !pluginStarts()) {
        GTEST_SKIP() << "no X display, or a plug-in library without piInitPlugIn";
    }
    SampleRun run;
    const std::filesystem::path& project = run.project.path();
    NotifierSettings settings;
    settings.report[0] = true;
    settings.report[1] = true;
    settings.useMail = false;
    settings.program = platform::utf8ToUtf16(std::string(TEST_BIN_DIR) + "/record_run");
    settings.parameter = platform::utf8ToUtf16("\"" + (project / "runs.txt").string() + "\" \"" +
                                               (project / "event.txt").string() + "\"");
    run.project.write(mailSettingsFileName, encipherMailSettings(settings, defaultMailSettingsKey));
    Background program(commonProgram, {run.path()});
    // The start's report comes before the window shows.
    holdsWithin(programShowsSeconds, [&] { return run.project.read("runs.txt").find("--\n") != std::string::npos; });
    ASSERT_FALSE(waitForWindow(" V[0-9.]+ - Visuali", programShowsSeconds).empty()) << "no main window";
    EXPECT_EQ(program.terminate(), 0);
    const std::string runs = run.project.read("runs.txt");
    const std::string folder = "cwd=" + std::string(TEST_BIN_DIR) + "\n";
    EXPECT_EQ(runs, folder + "text=Programmstart\n--\n" + folder + "text=Programmende\n--\n");
    EXPECT_EQ(run.project.read("event.txt"), "Programmende");
}

} // namespace
