/*
 * Turns the menu models into menu bars and takes menu picks and command keys through one handler,
 * onMenu, which checks the access right, then asks the active child, then acts itself or passes
 * the command to the application. The bar depends on whether child windows are open and whether
 * full screen is on; showMenus records its choice in shownMenu_, so that childActivated and onIdle
 * rebuild the bar only when it no longer fits. On closing, the views end before the frame is
 * destroyed.
 */
#include "common/app/CMainFrame.h"

#include "interfaces/PlugInServices.h"
#include "interfaces/PlugIn.h"
#include "lumeno/views/CustomViewWindow.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/WxText.h"

#include <wx/accel.h>
#include <wx/menu.h>

namespace {

// A key without a case here passes through unchanged, so the table must give it as a code the
// toolkit uses too, such as the ASCII code of a letter.
int wxKeyOf(int key) {
    switch (key) {
    case keyEscape:
        return WXK_ESCAPE;
    case keyF4:
        return WXK_F4;
    case keyF6:
        return WXK_F6;
    case keyF10:
        return WXK_F10;
    case keyF11:
        return WXK_F11;
    case keyF12:
        return WXK_F12;
    default:
        return key;
    }
}

} // namespace

CMainFrame::CMainFrame(CommandHandler applicationCommands, AccessCheck mayRun)
    : wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1024, 768)),
      applicationCommands_(std::move(applicationCommands)), mayRun_(std::move(mayRun)), menu128_(mainMenu128()),
      menu130_(childMenu130()) {
    // Must come before showMenus below, which reads the client's window list.
    client_ = new platform::MdiClient(this);
    std::vector<wxAcceleratorEntry> keys;
    for (const CommandKey& key : commandKeys128()) {
        const int flags = (key.control ? wxACCEL_CTRL : 0) | (key.alt ? wxACCEL_ALT : 0);
        keys.emplace_back(flags, wxKeyOf(key.key), wxIdOfCommand(key.command));
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    // Bound without an id, so menu picks and the accelerators set above arrive in the same
    // handler.
    Bind(wxEVT_MENU, &CMainFrame::onMenu, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::onClose, this);
    Bind(wxEVT_CHAR_HOOK, &CMainFrame::onCharHook, this);
    Bind(wxEVT_IDLE, &CMainFrame::onIdle, this);
    showMenus();
}

void CMainFrame::setMenuBarOf(const Menu& menu) {
    auto* bar = new wxMenuBar();
    for (const TopMenu& top : menu.tops) {
        auto* dropDown = new wxMenu();
        for (const MenuItem& item : top.items) {
            if (item.command == 0) {
                dropDown->AppendSeparator();
                continue;
            }
            // The keys come from table 128; a key named after a tab would be the toolkit's own.
            const std::u16string label = item.text.substr(0, item.text.find(u'\t'));
            wxMenuItem* entry = dropDown->Append(wxIdOfCommand(item.command), platform::toWxString(label));
            entry->Enable(item.enabled);
        }
        bar->Append(dropDown, platform::toWxString(top.text));
    }
    // SetMenuBar only detaches the bar it replaces, so the old one is deleted here, once the new
    // one is in place. On the first call it is null and the delete does nothing.
    wxMenuBar* old = GetMenuBar();
    SetMenuBar(bar);
    delete old;
}

void CMainFrame::showMenus() {
    const bool children = !client_->windowList().empty();
    const int wanted = children && !fullScreen_ ? 130 : 128;
    setMenuBarOf(wanted == 130 ? menu130_ : menu128_);
    shownMenu_ = wanted;
}

CCustomView* CMainFrame::createChildView(const std::u16string& title) {
    CChildFrame* child = CChildFrame::create(*client_, title, *this);
    return &child->view();
}

void CMainFrame::setFullScreen(bool on) {
    // Set before showMenus, which reads it: with a child open, turning full screen on changes the
    // bar from 130 to 128.
    fullScreen_ = on;
    ShowFullScreen(on);
    showMenus();
}

std::u16string CMainFrame::rootInfo() {
    return piGetRootinfo();
}

void CMainFrame::childMouseActivated(bool /*specialView*/) {
    // The tool bar with the buttons of the special views comes with the main frame's bars.
}

void CMainFrame::childActivated() {
    // Changes the bar at once for the first child instead of at the next idle event; further
    // children find 130 already shown.
    if (shownMenu_ != 130 && !fullScreen_) {
        showMenus();
    }
}

void CMainFrame::onMenu(wxCommandEvent& event) {
    const int32_t command = commandOfWxId(event.GetId());
    if (command == 0) {
        event.Skip();
        return;
    }
    // Comes before the child is asked, so that a view gets no command the access check refuses. A
    // command without table information or with an empty access id is not checked.
    if (const std::optional<MenuCommandInfo> info = menuCommandInfo(command);
        info && !info->accessId.empty() && !mayRun_(info->accessId)) {
        return;
    }
    // The active child's view is asked first.
    if (platform::MdiChild* active = client_->activeChild()) {
        wxCommandEvent forChild(wxEVT_MENU, event.GetId());
        forChild.SetEventObject(this);
        // Not passed up again: the frame is the child's parent.
        forChild.StopPropagation();
        if (active->GetEventHandler()->ProcessEvent(forChild)) {
            return;
        }
    }
    switch (command) {
    case inertCommand:
        return;
    case 57665:
        // Raises the close event, so the views are ended by onClose here too.
        Close();
        return;
    case 57650:
        client_->cascade();
        return;
    case 57651:
        client_->tile();
        return;
    case 194:
        setFullScreen(!fullScreen_);
        return;
    default:
        // The handler may be empty; a command it does not take is skipped, so that other handlers
        // can still see it.
        if (!applicationCommands_ || !applicationCommands_(command)) {
            event.Skip();
        }
    }
}

void CMainFrame::closeViews() {
    if (viewsClosed_) {
        return;
    }
    // Set before the views go, so that a second call, even one made while they are closing,
    // returns at once.
    viewsClosed_ = true;
    closeAllViews(*client_);
}

void CMainFrame::onClose(wxCloseEvent& event) {
    (void)event;
    closeViews();
    Destroy();
}

void CMainFrame::onCharHook(wxKeyEvent& event) {
    if (swallowSystemKeys_) {
        const int key = event.GetKeyCode();
        const bool alt = event.AltDown();
        const bool swallowed = (alt && (key == WXK_F4 || key == WXK_TAB || key == WXK_ESCAPE)) ||
                               (event.ControlDown() && key == WXK_ESCAPE) || key == WXK_WINDOWS_LEFT ||
                               key == WXK_WINDOWS_RIGHT;
        // Returning without Skip is what swallows the key; the Skip below lets the others go on to
        // the focused control.
        if (swallowed) {
            return;
        }
    }
    event.Skip();
}

void CMainFrame::onIdle(wxIdleEvent& event) {
    // The first child opened, or the last one closed: the bar follows.
    const bool children = !client_->windowList().empty();
    const int wanted = children && !fullScreen_ ? 130 : 128;
    if (wanted != shownMenu_) {
        showMenus();
    }
    event.Skip();
}
