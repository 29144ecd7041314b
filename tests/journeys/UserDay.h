#pragma once

// A user's day with the program: the real `common` on a copy of the sample project, on an X server
// of the test's own with a window manager, talking to the simulated controller on a
// pseudo-terminal that the project's port names. The test works it only as a user does: with the
// mouse and the keys through the X server, by the pictures on the screen, and by the files the
// program writes.

#include "platform/Bitmap.h"
#include "platform/ui/ScreenInput.h"
#include "support/OwnDisplay.h"
#include "support/OwnWindowManager.h"
#include "support/ProgramWindows.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A rectangle of the screen.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

// Asks `done` every 100 ms until it holds or `seconds` passed by the clock (not by the number of
// questions, which take their own time on a busy machine).
bool within(int seconds, const std::function<bool()>& done);

// The whole of a file as bytes; empty when it cannot be read.
std::string fileText(const std::filesystem::path& file);

// Whether two pictures of the screen show the same colours, pixel for pixel.
bool samePicture(const platform::Bitmap& a, const platform::Bitmap& b);

// The fields of one line of an exported file, split at `separator`.
std::vector<std::string> cells(const std::string& line, char separator);

// Places of the sample on the screen. The main window's and the structure panel's names; the
// pump's own surface, whose circle finds it and whose empty place below the lamp takes a right
// click; the pump's debug view, found by the labels of its "Charts" box.
inline const std::string mainWindowName = " V[0-9.]+ - Visuali";
inline const std::string structurePanelName = "^Str(uctur|uktur)";
inline const std::string pumpSurface = "Root.Pump/Pump";
inline constexpr ScreenArea pumpCircle{8, 8, 64, 64};
inline constexpr ScreenArea pumpEmptyPlace{130, 120, 1, 1};
inline const std::string pumpDebugView = "Root.Pump/debug:0";
inline constexpr ScreenArea pumpChartsBox{275, 0, 100, 35};

class UserDay : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Notes a step of the journey on standard error with the seconds since its start, so that a
    // journey that runs out of time shows where it stood.
    void step(const std::string& what);

    // --- the controller --------------------------------------------------------------------------

    // Starts the simulated controller holding the project's elements, `values` (NAME=VALUE) set,
    // and maps the project's port to its terminal.
    void startController(const std::vector<std::string>& values = {});
    // What the controller printed so far.
    std::string controllerSays() const;
    // Waits until the controller's image holds `name` = `value`, as it reports it.
    bool controllerHolds(const std::string& name, const std::string& value, int seconds = 30);
    // Pulls the controller's cable and plugs it back in.
    void pullLine();
    void plugLine();
    // Ends the controller as its operator does (SIGTERM); its adapter's device goes with it.
    void stopController();
    // Maps the project's port to the adapter's device before a controller made it, as for a
    // program started before its device is plugged in.
    void mapPortToAdapter();
    // Puts the project on the connection library (its Desk setting CD=1) and starts the simulated
    // bus as its controllers; port 1 of the library's settings file leads to it, and `general`
    // ("Key=value" lines with CR LF) is the file's section General.
    void startBus(const std::string& general);
    // The library's settings file as it stands.
    std::string librarySettings() const;

    // --- the program -----------------------------------------------------------------------------

    // Starts the program on the project (and further switches) and waits for its main window.
    void startProgram(const std::vector<std::string>& switches = {});
    // Starts it without waiting for any window, as a modelling tool starts an export.
    void startRun(const std::vector<std::string>& switches);
    // Waits for the program's end; its exit code (see Background::wait).
    int programEnds(int seconds = programEndsSeconds);
    // What the program wrote to standard error so far.
    std::string programErrors() const;
    void sendSignal(int signal);
    // Starts the program in the simulation mode (/SIM) with the project's sim.so and waits for its
    // main window.
    void startSimulation();
    // Waits for the main window of a program started with startRun.
    void waitForMainWindow(int seconds = programShowsSeconds);

    // --- what a user sees ------------------------------------------------------------------------

    platform::Bitmap screenshot(const std::string& saveAs = {});
    // The main window's place on the screen.
    WindowPlace frame();
    // The name of the first visible window that matches, within `seconds`; empty when none came.
    std::string waitForWindow(const std::string& pattern, int seconds = 30);
    // The ids of the program's visible windows, of those whose names match when a pattern is given.
    std::vector<std::string> programWindows(const std::string& namePattern = "");
    // Waits for a visible window of the program that is not one of `known` (ids) and that the window
    // manager looks after (a dialog, not a drop-down menu or a tool tip); its id, or empty.
    std::string waitForOtherWindow(const std::vector<std::string>& known, int seconds = 30);
    // Waits for a box of the program: a window as waitForOtherWindow finds it that is none of
    // `known` and neither the main window, the start message (both named after the mode) nor the
    // record panel, which may come up at any moment of a start. Call it once the main window shows:
    // a window mapped before its title is set is not told apart from a box.
    std::string waitForBox(const std::vector<std::string>& known, int seconds = 30);
    // Whether no window matching `pattern` shows any more, within `seconds`.
    bool waitForWindowGone(const std::string& pattern, int seconds = 30);
    // The status bar shows the green mark of Online (true) or the red one of Offline (false).
    bool statusShows(bool online, int seconds = 30);
    // Where the picture lies on the screen; empty when it is not (wholly) there.
    ScreenArea find(const platform::Bitmap& picture, const ScreenArea& partOfPicture);
    // The surface as the headless driver draws it with the values given (NAME=VALUE), at `size`
    // (WxH) when given, else at the surface's own.
    platform::Bitmap drawnSurface(const std::string& surface, const std::vector<std::string>& values,
                                  const std::string& size = "");
    // drawnSurface draws in the operator's language of the project's config.ini, as the program
    // shows it (its decimal comma included), rather than in the model's first one.
    bool drawInDeskLanguage = false;
    // Waits until the screen shows the picture's part somewhere; where.
    ScreenArea waitUntilShown(const platform::Bitmap& picture, const ScreenArea& partOfPicture, int seconds = 30);
    // The titles of the main window's menu bar, left to right.
    std::vector<ScreenArea> menuTitles();
    // The first child window's caption bar.
    ScreenArea childCaption();
    // Whether the first child window's caption comes to stand where `wanted` asks within `seconds`.
    bool childCaptionMoves(const std::function<bool(const ScreenArea&)>& wanted, int seconds = 20);
    // Whether the main window's place becomes what `wanted` asks within `seconds`.
    bool frameBecomes(const std::function<bool(const WindowPlace&)>& wanted, int seconds = 30);
    // statusShows and find on a screenshot already taken, so that what they see is one moment.
    bool statusIn(const platform::Bitmap& shot, bool online);
    ScreenArea findIn(const platform::Bitmap& shot, const platform::Bitmap& picture, const ScreenArea& partOfPicture);
    // Whether the status bar comes to show neither the mark of Online nor that of Offline within
    // `seconds`.
    bool statusShowsNoMark(int seconds = 30);

    // --- what a user does ------------------------------------------------------------------------

    void click(int x, int y);
    // Clicks with `button` (1 left, 3 right), twice in a row when `twice`.
    void clickButton(int x, int y, int button, bool twice);
    // Clicks twice at a hand's pace, as a user double-clicks: the presses lie a moment apart, well
    // within the double-click time, however long the journey itself waits for the processor.
    void doubleClick(int x, int y);
    // Double-clicks the first child window's caption once the child windows stand still, again as a
    // user would when nothing happened (a press the machine handed over while a menu was still
    // closing), three times at most; whether the caption came to be as `done` asks.
    bool doubleClickChildCaptionUntil(const std::function<bool(const ScreenArea&)>& done);
    // Whether a menu, of the bar or a pop-up, is open within `seconds`.
    bool menuOpens(int seconds = 20);
    // Right-clicks the middle of `part` of the surface at `origin` and picks the menu's line
    // `line` (from 1) with the keys; false when no menu opened.
    bool chooseFromMenuOf(const ScreenArea& origin, const ScreenArea& part, int line);
    void drag(int fromX, int fromY, int toX, int toY);
    void key(const std::string& name);
    void chord(const std::string& keys);
    void type(const std::string& text);
    // Opens the drop-down menu of the menu bar whose title is `menu` and clicks its item `item`
    // (the texts as the program shows them in German).
    void openMenu(const std::string& menu, const std::string& item);
    // Opens the drop-down menu of the bar's title number `top` (from 0) and clicks its item number
    // `line` (from 0, separators not counted); fails when the menu has no such line.
    void openMenuLine(int top, int line);
    // Waits for the window, then types the text and Return.
    bool typeInto(const std::string& windowPattern, const std::string& text);
    // Waits for a window of the program that is not one of `known`, then types the text and Return.
    bool typeIntoNewWindow(const std::vector<std::string>& known, const std::string& text);
    // Drags the window whose name matches by its title bar down into the main window's lower half
    // when it covers the main window's menu bar, as a user clears the way to the menus.
    void moveOffTheMenuBar(const std::string& windowPattern);
    // Clicks at a point of the window whose name matches, from its inside's upper left corner.
    bool clickIn(const std::string& windowPattern, int x, int y);
    // The picture of a part of the window whose name matches, from its inside's upper left corner.
    platform::Bitmap pictureIn(const std::string& windowPattern, const ScreenArea& part);
    // Shows the structure panel through the tool bar's button; its place on the screen, none when it
    // did not show (a failure is added). Its tree's first line is the root, the second the first
    // pump.
    std::optional<WindowPlace> openStructurePanel();
    // Opens the first pump's surface from the structure panel as a user does: where the surface's
    // corner lies on the screen and its size; empty when it did not show (a failure is added).
    ScreenArea openPumpSurface();
    // Shows the record panel (View › Record panel unless it is open) and moves it off the menu bar.
    void showRecordPanel();
    // File › ASCII export into `csv` of the folder the user chooses: the file's text once it is
    // there, empty when none came.
    std::string exportAscii(const std::filesystem::path& csv);
    // Where the open menus (of the bar or pop-ups) lie on the screen, as the X server has them.
    std::vector<ScreenArea> openMenuAreas();

    TempFolder project;
    // A folder the user chooses for files, and the folder the program is started in.
    TempFolder elsewhere;
    TempFolder workingFolder;
    std::filesystem::path errorsFile;

private:
    OwnDisplay display_;
    TempFolder runtime_;
    TempFolder config_;
    TempFolder temporary_;
    TempFolder data_;
    TempFolder logs_;
    std::optional<ScopedVariable> runtimeVariable_;
    std::optional<ScopedVariable> configVariable_;
    std::optional<ScopedVariable> temporaryVariable_;
    std::optional<ScopedVariable> dataVariable_;
    std::optional<ScopedVariable> cacheVariable_;
    // Maps the project's port (by number from 0 for COM1 in its settings) to `device`.
    void mapProjectPort(const std::string& device);
    // Starts ctrsim with the switches as the controller; the terminal it names, empty when none.
    std::string startSimulator(const std::vector<std::string>& switches);
    std::unique_ptr<OwnWindowManager> windowManager_;
    // The simulation panel's tool button stands only in a simulation run, before the structure button.
    bool simulating_ = false;
    std::unique_ptr<Background> controller_;
    std::unique_ptr<Background> program_;
    std::unique_ptr<platform::ScreenInput> input_;
    std::string frameWindow_;
    int shots_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();

protected:
    // Faults the next startController gives the controller (its --fault KIND:CMD:COUNT...).
    std::vector<std::string> controllerFaults;
    // An element that the next startController's controller counts up every second (its --count).
    std::string controllerCounts;
    // Waits until the program's log holds the text of the dialog text table's key in one of its
    // languages, as the log keeps each run-time message the program showed (written out by the
    // end of the run).
    bool logShowsDialogText(const std::string& key, int seconds = 0);
    // Starts the controller holding `values` and the program, expects Online, and answers where
    // the surface's origin stands on the screen, found by `anchor` in its drawing with `values`;
    // empty when it is not shown within `seconds`.
    ScreenArea startOnlineShowing(const std::string& surface, const std::vector<std::string>& values,
                                  const ScreenArea& anchor, int seconds);
    // The folder that the program takes for its temporary files (its TMPDIR).
    std::filesystem::path temporaryFolder() const;
    // Opens the pump's debug view as a user does (the pump's surface from the structure panel, then
    // its module menu's "Module debug") and answers where the debug view's surface begins on the
    // screen and its size; empty when it did not show.
    ScreenArea openPumpDebugView();
};
