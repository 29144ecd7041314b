// The frame's smaller windows as a user meets them: the design compilation's progress window that a
// modelling tool's start shows on a display, and its end without one.

#include "journeys/UserDay.h"

#include <fstream>

class FrameGaps : public UserDay {};

TEST_F(FrameGaps, TheDesignCompilationWaitsInItsWindowUntilEnterAndEndsAsWithoutIt) {
    startRun({"/EXPCTR", "/NO_BREAK"});
    const int unattended = programEnds(120);
    ASSERT_GE(unattended, 0) << "the compilation with /NO_BREAK waited: " << programErrors();

    startRun({"/EXPCTR"});
    const std::string window = "^Design Compilation \\(Version ";
    ASSERT_FALSE(waitForWindow(window, 60).empty()) << "no progress window; standard error:\n" << programErrors();
    EXPECT_EQ(programEnds(2), -1) << "the run ended before the user confirmed it";
    screenshot("progress");
    // A click on the window's face, away from its buttons, gives it the keys.
    ASSERT_TRUE(clickIn(window, 250, 60));
    key("Return");
    EXPECT_EQ(programEnds(60), unattended) << programErrors();
    EXPECT_TRUE(waitForWindowGone(window));
}

// The Window menu ends with the open child windows: with the start surface open it has a third
// line, and choosing it leaves that window the active one.
TEST_F(FrameGaps, TheWindowMenuListsTheOpenSurfaceAndActivatesIt) {
    startController();
    startProgram();
    ASSERT_TRUE(childCaptionMoves([](const ScreenArea& now) { return !now.empty(); }, 60)) << "no child window";
    const ScreenArea before = childCaption();
    // Cascade and Tile, then the list; the Window menu is the bar's fifth title.
    openMenuLine(4, 2);
    EXPECT_TRUE(childCaptionMoves([&](const ScreenArea& now) { return now.x == before.x && now.y == before.y; }))
        << "the surface's window is no longer the active one where it stood";
    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}

// The tool bar's Print does the menu's Print: a project that keeps printing to level 1 refuses it
// at level 0 with the message of a too low level, whichever way it is asked for.
TEST_F(FrameGaps, TheToolBarsPrintAtLevelZeroIsRefusedAsTheMenusIs) {
    const std::filesystem::path model = project.path() / "modul.xml";
    std::string text = fileText(model);
    const std::string levels = "PM=F1:2;F2:2;C3:5";
    const std::size_t at = text.find(levels);
    ASSERT_NE(at, std::string::npos) << "the sample's menu levels changed";
    text.replace(at, levels.size(), levels + ";F6:1");
    std::ofstream(model, std::ios::binary | std::ios::trunc) << text;
    startController();
    // A customer's start begins at level 0; the development tool's would log in at level 9.
    startProgram({"/CUST_VERS"});
    ASSERT_TRUE(statusShows(true)) << "the status bar does not show Online";
    // The second button of the tool bar, after New and a separator.
    ASSERT_TRUE(clickIn(mainWindowName, 74, 46));
    const std::string refusal = "^Warning 20002$";
    EXPECT_FALSE(waitForWindow(refusal).empty()) << "the tool bar's Print ran at level 0";
    key("Return");
    EXPECT_TRUE(waitForWindowGone(refusal));
    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}
