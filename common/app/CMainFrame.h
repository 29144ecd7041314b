#pragma once

// The main window as far as the start needs it: the client area of child windows, the menu bar
// built from the menu model (the main window's own menu 128 while no child is open, the child
// windows' menu 130 while one is, except in full screen), the command keys of table 128, and the
// commands of the menus that the program has already. Its bars, timers and the rest of its
// commands come with the main frame's own work.

#include "common/app/CChildFrame.h"
#include "common/app/MenuModel.h"

#include <wx/frame.h>

#include <functional>
#include <string>

namespace platform {
class MdiClient;
}

class CMainFrame : public wxFrame, public ChildFrameHost {
public:
    // Runs a command the frame does not handle itself (the application's: passwords, about); false
    // when nobody handles it.
    using CommandHandler = std::function<bool(int32_t command)>;
    // Asks whether a command's access id allows it now.
    using AccessCheck = std::function<bool(std::string_view accessId)>;

    CMainFrame(CommandHandler applicationCommands, AccessCheck mayRun);

    platform::MdiClient& client() { return *client_; }
    // The menus whose texts the application sets; the bar shows them after showMenus().
    Menu& mainMenu() { return menu128_; }
    Menu& childMenu() { return menu130_; }
    void showMenus();

    // Opens a child window for a surface; its view takes what the plug-in handed over.
    CCustomView* createChildView(const std::u16string& title);

    void setFullScreen(bool on);
    bool fullScreen() const { return fullScreen_; }
    // Alt+F4, Alt+Tab, Alt+Esc, Ctrl+Esc and the Super keys do nothing in the program's windows.
    void swallowSystemKeys() { swallowSystemKeys_ = true; }

    // ChildFrameHost
    std::u16string rootInfo() override;
    void childMouseActivated(bool specialView) override;
    void childActivated() override;

    // Ends the views in their order (each view's window state written) before the frame goes.
    void closeViews();

private:
    void onMenu(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onCharHook(wxKeyEvent& event);
    void onIdle(wxIdleEvent& event);
    void setMenuBarOf(const Menu& menu);

    CommandHandler applicationCommands_;
    AccessCheck mayRun_;
    platform::MdiClient* client_ = nullptr;
    Menu menu128_;
    Menu menu130_;
    // Which menu the bar shows: 128 or 130.
    int shownMenu_ = 0;
    bool fullScreen_ = false;
    bool swallowSystemKeys_ = false;
    bool viewsClosed_ = false;
};
