// The record panel as the operator brings it up: it comes beneath the program's other windows, as
// far down as a window of the main window goes (right above it), and its buttons show their
// pictures.

#include "journeys/UserDay.h"

#include "common/app/dialogs/RecordPanelIcons.h"

#include <string>

namespace {

// Whether the icon's drawn pixels stand somewhere inside the window's place on the screen; its
// transparent pixels show the button beneath and are not compared.
bool showsIcon(const platform::Bitmap& shot, const WindowPlace& window, int resource) {
    const platform::Bitmap icon = recordpanel::icon(resource);
    const int right = std::min(shot.width(), window.x + window.width) - icon.width();
    const int bottom = std::min(shot.height(), window.y + window.height) - icon.height();
    for (int top = std::max(0, window.y); top <= bottom; ++top) {
        for (int left = std::max(0, window.x); left <= right; ++left) {
            bool same = true;
            for (int y = 0; same && y < icon.height(); ++y) {
                for (int x = 0; same && x < icon.width(); ++x) {
                    const std::uint32_t drawn = icon.pixel(x, y);
                    same = (drawn >> 24) != 0xFF || ((shot.pixel(left + x, top + y) ^ drawn) & 0xFFFFFF) == 0;
                }
            }
            if (same) {
                return true;
            }
        }
    }
    return false;
}

class RecordPanel : public UserDay {};

TEST_F(RecordPanel, ComesBeneathTheOtherWindowsAndShowsItsPictures) {
    startController();
    startProgram();
    const std::string panelName = anyLanguage("RecPanel");
    // The panel may open with the program; it is put away first, to be brought up once another
    // window of the program stands above the main window.
    if (!waitForWindow(panelName, 10).empty()) {
        openMenu("Ansicht", "Aufnahmeleiste");
        ASSERT_TRUE(waitForWindowGone(panelName)) << "the panel did not go";
    }
    step("the structure panel");
    // The tool bar's structure panel button, after New, Print, Info and the record panel's button.
    ASSERT_TRUE(clickIn(mainWindowName, 214, 46));
    ASSERT_FALSE(waitForWindow(structurePanelName).empty()) << "no structure panel";

    step("View > Record panel");
    openMenu("Ansicht", "Aufnahmeleiste");
    ASSERT_FALSE(waitForWindow(panelName).empty()) << "no record panel";
    const std::vector<std::string> panels = programWindows(panelName);
    ASSERT_FALSE(panels.empty());
    const std::string& panel = panels.front();
    const std::vector<std::string> frames = programWindows(mainWindowName);
    const std::vector<std::string> structure = programWindows(structurePanelName);
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(structure.empty());
    // The window manager stacks a window a moment after it shows.
    EXPECT_TRUE(within(30, [&] {
        return stackedInOrder({frames.front(), panel, structure.front()});
    })) << "not between the main window and the structure panel";

    // Live values and the burst are enabled whatever the panel's mode, so their pictures show as
    // drawn; the playback and recording buttons may be greyed.
    step("the panel's pictures");
    EXPECT_TRUE(within(30, [&] {
        const platform::Bitmap shot = screenshot();
        const WindowPlace place = placeOf(panel);
        return showsIcon(shot, place, 157) && showsIcon(shot, place, 180);
    })) << "the buttons do not show their pictures";
    screenshot("record-panel");
}

} // namespace
