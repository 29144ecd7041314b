#pragma once

// The main window: the client area of child windows, the menu bar built from the menu model (the
// main window's own menu 128 while no child is open, the child windows' menu 130 while one is,
// except in full screen), the command keys of table 128, the tool bar 128 and the dialog bar with
// the record panel's three buttons side by side above the client area, the status bar, the two
// timers, dropped files, full screen and the close. What these do is the frame's work
// (MainFrameController) and the application's commands; this class binds them to the window.

#include "common/app/frame/CChildFrame.h"
#include "common/app/frame/FrameApplication.h"
#include "common/app/frame/FrameCalls.h"
#include "common/app/frame/MainFrameController.h"
#include "common/app/state/MenuModel.h"
#include "platform/OuterSizeKeeper.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CComnStatusBar;
class wxMenu;
class wxPanel;
class wxToolBar;
class wxToggleButton;

namespace platform {
class MdiClient;
}

class CMainFrame : public wxFrame, public ChildFrameHost, public FrameWindow {
public:
    explicit CMainFrame(FrameApplication& application);

    platform::MdiClient& client() { return *client_; }
    // The menus whose texts the application sets; the bar shows them after showMenus().
    Menu& mainMenu() { return menu128_; }
    Menu& childMenu() { return menu130_; }
    void showMenus();
    // The tool buttons' tips in the current language, taken from the menu text table.
    void setToolTips();
    // The dialog bar's buttons and the status bar's recording label in the current language, from
    // the same table.
    void setBarTexts();

    // The frame's work, once the application made it: its menu states come before the
    // application's.
    void setController(MainFrameController* controller);
    MainFrameController* controller() const { return controller_; }

    // Opens a child window for a surface; its view takes what the plug-in handed over.
    CCustomView* createChildView(const std::u16string& title);

    // Places the window with its outer size, border and caption included, as a placement holds it.
    void placeOuter(const wxRect& rect);

    void setFullScreen(bool on);
    // Whether the window is in full screen now.
    bool fullScreen() const { return fullScreen_; }
    // Alt+F4, Alt+Tab, Alt+Esc, Ctrl+Esc and the Super keys do nothing in the program's windows.
    void swallowSystemKeys() { swallowSystemKeys_ = true; }

    // The buttons of the dialog bar: shown, tipped and the first checked as the start mode says.
    void setDialogButtons(const std::array<bool, 3>& shown, bool receiveChecked);
    void startTimers(int updatePeriodMs);
    // The dialog bar and the tool bar hidden.
    void hideBars();

    // ChildFrameHost
    std::u16string rootInfo() override;
    void childMouseActivated(bool specialView) override;
    void childActivated() override;

    // FrameWindow
    void setConnectionState(int state) override;
    void setPaneText(int pane, const std::u16string& text) override;
    void setButtonTips(const std::array<std::u16string, 3>& tips) override;
    void showToolButton(int32_t command, bool shown) override;
    WindowPlacement placement() override;
    void enterFullScreen() override;
    void leaveFullScreen() override;
    void stopTimers() override;
    void destroyWithViews() override;
    bool dialogBarShown() override;
    void toggleBars() override;
    bool statusBarShown() override;
    void toggleStatusBar() override;
    void sendToActiveView(int32_t message) override;
    std::optional<std::pair<int, int>> desktopClientSize() override;

    // Ends the views in their order (each view's window state written) before the frame goes.
    void closeViews();

private:
    void onMenu(wxCommandEvent& event);
    void onUpdateUi(wxUpdateUIEvent& event);
    void onClose(wxCloseEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onIdle(wxIdleEvent& event);
    void onTimer(wxTimerEvent& event);
    void setMenuBarOf(const Menu& menu);
    // The Window menu's list follows the open children and the active one.
    void refreshWindowList();
    void onWindowListItem(wxCommandEvent& event);
    void buildToolBar();
    void buildDialogBar();
    void keepOuterSize();

    FrameApplication& application_;
    MainFrameController* controller_ = nullptr;
    platform::MdiClient* client_ = nullptr;
    wxPanel* reBar_ = nullptr;
    wxToolBar* toolBar_ = nullptr;
    wxPanel* dialogBar_ = nullptr;
    std::array<wxToggleButton*, 3> dialogButtons_{};
    CComnStatusBar* statusBar_ = nullptr;
    // The tool buttons that are shown; a hidden one is left out of the bar.
    std::map<int32_t, bool> toolShown_;
    std::map<int32_t, wxString> toolTips_;
    wxTimer updateTimer_;
    wxTimer clockTimer_;
    Menu menu128_;
    Menu menu130_;
    // The Window drop-down of the bar shown (null when it has none) and the list it ends with.
    wxMenu* windowMenu_ = nullptr;
    // The labels of the menu bar's items as built, by toolkit id: a greyed item's note goes beside
    // its label and goes again with it.
    std::map<int, wxString> menuLabels_;
    std::vector<WindowListEntry> windowList_;
    std::vector<int32_t> windowListChildren_;
    // Which menu the bar shows: 128 or 130; 0 while full screen leaves it out.
    int shownMenu_ = 0;
    bool fullScreen_ = false;
    // What full screen keeps to give back.
    bool toolBarWasVisible_ = true;
    bool statusBarWasVisible_ = true;
    wxRect savedWindowRect_;
    // Whether the window manager took the window to full screen, and so gives it back.
    bool managedFullScreen_ = false;
    bool swallowSystemKeys_ = false;
    bool viewsClosed_ = false;
    bool panelsRaised_ = false;
    platform::OuterSizeKeeper sizeKeeper_;
};
