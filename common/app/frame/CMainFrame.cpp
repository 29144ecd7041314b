#include "common/app/frame/CMainFrame.h"

#include "common/app/frame/CComnStatusBar.h"
#include "common/app/state/SmallDialogTexts.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInServices.h"
#include "lumeno/views/CustomViewWindow.h"
#include "platform/Codec.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/WxText.h"

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

namespace {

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

// The commands whose items carry a check mark.
bool isCheckable(int32_t command) {
    switch (command) {
    case 59392:
    case 59393:
    case 32804:
    case 32805:
    case 32806:
    case 32821:
    case 32844:
    case 194:
        return true;
    default:
        return false;
    }
}

// Tool bar 128, separators as 0.
constexpr int32_t toolBar128[] = {57600, 0,     57607, 0,     57664, 0, 32804, 32805,
                                  32844, 0,     32806, 32807, 32821, 0, 32835, 32836};
constexpr std::array<int32_t, 3> dialogBar128{1004, 1066, 1065};

wxBitmap toolPicture(int32_t command) {
    const wxSize size(16, 16);
    const char* art = wxART_EXECUTABLE_FILE;
    switch (command) {
    case 57600:
        art = wxART_NEW;
        break;
    case 57607:
        art = wxART_PRINT;
        break;
    case 57664:
        art = wxART_INFORMATION;
        break;
    case 32804:
        art = wxART_LIST_VIEW;
        break;
    case 32805:
        art = wxART_REPORT_VIEW;
        break;
    case 32844:
        art = wxART_FOLDER;
        break;
    case 32806:
        art = wxART_GO_DOWN;
        break;
    case 32807:
        art = wxART_GO_FORWARD;
        break;
    case 32821:
        art = wxART_WARNING;
        break;
    case 32835:
        art = wxART_MINUS;
        break;
    case 32836:
        art = wxART_PLUS;
        break;
    default:
        break;
    }
    return wxArtProvider::GetBitmap(art, wxART_TOOLBAR, size);
}

// Dropped files go to the frame's work: the first one only.
class RecordingDropTarget : public wxFileDropTarget {
public:
    explicit RecordingDropTarget(CMainFrame& frame) : frame_(frame) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        if (!names.empty() && frame_.controller()) {
            frame_.controller()->onDrop(names[0].utf8_string());
        }
        return true;
    }

private:
    CMainFrame& frame_;
};

} // namespace

CMainFrame::CMainFrame(FrameApplication& application)
    : wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1024, 768)), application_(application),
      updateTimer_(this, MainFrameController::updateTimer), clockTimer_(this, MainFrameController::clockTimer),
      menu128_(mainMenu128()), menu130_(childMenu130()) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    reBar_ = new wxPanel(this);
    auto* bands = new wxBoxSizer(wxHORIZONTAL);
    reBar_->SetSizer(bands);
    buildToolBar();
    buildDialogBar();
    bands->Add(toolBar_, 0, wxALIGN_CENTRE_VERTICAL);
    bands->Add(dialogBar_, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, 8);
    sizer->Add(reBar_, 0, wxEXPAND);
    client_ = new platform::MdiClient(this);
    sizer->Add(client_, 1, wxEXPAND);
    SetSizer(sizer);
    statusBar_ = new CComnStatusBar(this);
    SetStatusBar(statusBar_);
    SetDropTarget(new RecordingDropTarget(*this));

    std::vector<wxAcceleratorEntry> keys;
    for (const CommandKey& key : commandKeys128()) {
        const int flags = (key.control ? wxACCEL_CTRL : 0) | (key.alt ? wxACCEL_ALT : 0);
        keys.emplace_back(flags, wxKeyOf(key.key), wxIdOfCommand(key.command));
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    Bind(wxEVT_MENU, &CMainFrame::onMenu, this);
    Bind(wxEVT_MENU, &CMainFrame::onWindowListItem, this, firstWindowListId, firstWindowListId + 999);
    Bind(wxEVT_TOOL, &CMainFrame::onMenu, this);
    Bind(wxEVT_TOGGLEBUTTON, &CMainFrame::onMenu, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::onUpdateUi, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::onClose, this);
    Bind(wxEVT_CHAR_HOOK, &CMainFrame::onCharHook, this);
    Bind(wxEVT_IDLE, &CMainFrame::onIdle, this);
    Bind(wxEVT_TIMER, &CMainFrame::onTimer, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        keepOuterSize();
        event.Skip();
    });
    // Shown at once, not once the window manager has told the frame's border: to wait, the
    // toolkit lays the frame out at a width of two pixels first, squeezing the menu bar, the tool
    // bar and its buttons below their least size (the warnings of every start). The border's size
    // follows as a size event.
    m_deferShow = false;
    // The panels the start shows before the frame is on the screen (the record panel, the
    // simulation panel) belong above it. A window manager that mapped them while the frame was not
    // yet there takes them for windows of their own: raised once, they went beneath the frame again
    // at its next click (a menu), hiding the record panel's buttons behind it. Shown again once the
    // frame first draws, they are mapped as the frame's own dialogs, which stay above it. One the
    // manager is still taking on comes after the frame and is left alone: hidden before it got
    // there, it could stay off the screen (the start's notice that the port is missing did).
    client_->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        if (!panelsRaised_) {
            panelsRaised_ = true;
            CallAfter([this] {
                for (wxWindow* window : GetChildren()) {
                    // A box that runs its loop stays: hidden, it would end as if answered.
                    const auto* dialog = dynamic_cast<wxDialog*>(window);
                    const auto* topLevel = dynamic_cast<wxTopLevelWindow*>(window);
                    if (topLevel && topLevel->IsShown() && platform::onScreen(*topLevel) &&
                        !(dialog && dialog->IsModal())) {
                        const wxPoint place = window->GetPosition();
                        window->Hide();
                        window->Move(place);
                        window->Show();
                    }
                }
            });
        }
        event.Skip();
    });
    showMenus();
}

void CMainFrame::buildToolBar() {
    if (!toolBar_) {
        toolBar_ = new wxToolBar(reBar_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
        toolBar_->SetToolBitmapSize(wxSize(16, 16));
    }
    toolBar_->ClearTools();
    for (const int32_t command : toolBar128) {
        if (command == 0) {
            toolBar_->AddSeparator();
            continue;
        }
        if (const auto shown = toolShown_.find(command); shown != toolShown_.end() && !shown->second) {
            continue;
        }
        const auto tip = toolTips_.find(command);
        toolBar_->AddTool(wxIdOfCommand(command), wxEmptyString, toolPicture(command),
                          tip != toolTips_.end() ? tip->second : wxString(),
                          isCheckable(command) ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    toolBar_->Realize();
}

void CMainFrame::buildDialogBar() {
    dialogBar_ = new wxPanel(reBar_);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The labels only size the bar until setBarTexts gives it the run's language.
    const std::array<const wxChar*, 3> labels{wxT("Live"), wxT("Play"), wxT("Burst")};
    for (std::size_t i = 0; i < dialogBar128.size(); ++i) {
        dialogButtons_[i] = new wxToggleButton(dialogBar_, wxIdOfCommand(dialogBar128[i]), labels[i]);
        row->Add(dialogButtons_[i], 0, wxRIGHT, 2);
    }
    dialogBar_->SetSizer(row);
}

void CMainFrame::setDialogButtons(const std::array<bool, 3>& shown, bool receiveChecked) {
    for (std::size_t i = 0; i < dialogButtons_.size(); ++i) {
        dialogButtons_[i]->Show(shown[i]);
    }
    dialogButtons_[0]->SetValue(receiveChecked);
    reBar_->Layout();
    Layout();
}

void CMainFrame::setBarTexts() {
    const std::array<std::string_view, 3> keys{"DlgBar_Live", "DlgBar_Play", "DlgBar_Burst"};
    for (std::size_t i = 0; i < dialogButtons_.size(); ++i) {
        dialogButtons_[i]->SetLabel(platform::toWxString(application_.menuText(keys[i])));
    }
    statusBar_->SetStatusText(platform::toWxString(application_.menuText("Aufzeichnungsdatei")), 1);
    dialogBar_->Layout();
    reBar_->Layout();
    Layout();
}

void CMainFrame::setToolTips() {
    for (const int32_t command : toolBar128) {
        if (const std::string_view key = toolTipKey(command); command != 0 && !key.empty()) {
            // Menu texts carry access marks and may end in an ellipsis; a tip shows neither.
            std::u16string tip = withoutAccessMarks(application_.menuText(key));
            tip = tip.substr(0, tip.find(u'\t'));
            while (!tip.empty() && tip.back() == u'.') {
                tip.pop_back();
            }
            toolTips_[command] = platform::toWxString(tip);
        }
    }
    buildToolBar();
    reBar_->Layout();
}

void CMainFrame::setMenuBarOf(const Menu& menu) {
    windowMenu_ = nullptr;
    menuLabels_.clear();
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
            wxMenuItem* entry = dropDown->Append(wxIdOfCommand(item.command), platform::toWxString(label),
                                                 wxEmptyString, isCheckable(item.command) ? wxITEM_CHECK
                                                                                          : wxITEM_NORMAL);
            entry->Enable(item.enabled);
            menuLabels_[entry->GetId()] = platform::toWxString(label);
        }
        bar->Append(dropDown, platform::toWxString(top.text));
        if (top.keyword == "WINDOW") {
            windowMenu_ = dropDown;
        }
    }
    wxMenuBar* old = GetMenuBar();
    SetMenuBar(bar);
    delete old;
    // The new bar's Window menu has no list yet.
    windowList_.clear();
    windowListChildren_.clear();
    refreshWindowList();
}

void CMainFrame::refreshWindowList() {
    if (!windowMenu_) {
        return;
    }
    std::vector<std::u16string> titles;
    std::vector<int32_t> ids;
    std::optional<std::size_t> active;
    for (platform::MdiChild* child : client_->windowList()) {
        if (child == client_->activeChild()) {
            active = titles.size();
        }
        titles.push_back(child->title());
        ids.push_back(child->id());
    }
    std::vector<WindowListEntry> entries = windowListEntries(titles, active);
    const bool same = entries.size() == windowList_.size() && ids == windowListChildren_ &&
                      std::equal(entries.begin(), entries.end(), windowList_.begin(),
                                 [](const WindowListEntry& a, const WindowListEntry& b) {
                                     return a.label == b.label && a.checked == b.checked;
                                 });
    if (same) {
        return;
    }
    // The old list and the separator before it go; the menu's own items stay.
    for (std::size_t i = 0; i < windowList_.size(); ++i) {
        windowMenu_->Destroy(firstWindowListId + static_cast<int>(i));
    }
    if (!windowList_.empty() && windowMenu_->GetMenuItemCount() > 0) {
        wxMenuItem* last = windowMenu_->FindItemByPosition(windowMenu_->GetMenuItemCount() - 1);
        if (last->IsSeparator()) {
            windowMenu_->Destroy(last);
        }
    }
    if (!entries.empty() && windowMenu_->GetMenuItemCount() > 0) {
        windowMenu_->AppendSeparator();
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        wxMenuItem* item = windowMenu_->AppendCheckItem(firstWindowListId + static_cast<int>(i),
                                                        platform::toWxString(entries[i].label));
        item->Check(entries[i].checked);
    }
    windowList_ = std::move(entries);
    windowListChildren_ = std::move(ids);
}

void CMainFrame::onWindowListItem(wxCommandEvent& event) {
    const auto index = static_cast<std::size_t>(event.GetId() - firstWindowListId);
    if (index >= windowListChildren_.size()) {
        return;
    }
    if (platform::MdiChild* child = client_->child(windowListChildren_[index])) {
        client_->activate(child);
    }
    refreshWindowList();
}

void CMainFrame::showMenus() {
    if (fullScreen()) {
        // Full screen has no menu bar; leaving it brings the bar back.
        return;
    }
    const bool children = !client_->windowList().empty();
    const int wanted = children ? 130 : 128;
    setMenuBarOf(wanted == 130 ? menu130_ : menu128_);
    shownMenu_ = wanted;
}

void CMainFrame::setController(MainFrameController* controller) {
    controller_ = controller;
}

CCustomView* CMainFrame::createChildView(const std::u16string& title) {
    CChildFrame* child = CChildFrame::create(*client_, title, *this);
    return &child->view();
}

void CMainFrame::placeOuter(const wxRect& rect) {
    SetSize(rect);
    const wxSize inside = platform::insideSize(*this);
    sizeKeeper_.placed({rect.width, rect.height}, {inside.x, inside.y});
}

void CMainFrame::keepOuterSize() {
    if (IsMaximized() || IsFullScreen() || fullScreen_) {
        sizeKeeper_.release();
        return;
    }
    const wxSize outer = GetSize();
    const wxSize inside = platform::insideSize(*this);
    if (const std::optional<platform::Size> again = sizeKeeper_.resized({outer.x, outer.y}, {inside.x, inside.y})) {
        // After the size event under way, which the toolkit is still sending.
        CallAfter([this, again] { SetSize(wxSize(again->cx, again->cy)); });
    }
}

void CMainFrame::setFullScreen(bool on) {
    if (controller_) {
        if (on) {
            controller_->enterFullScreen();
        } else {
            controller_->leaveFullScreen();
        }
    } else if (on) {
        enterFullScreen();
    } else {
        leaveFullScreen();
    }
}

void CMainFrame::enterFullScreen() {
    if (fullScreen_) {
        return;
    }
    fullScreen_ = true;
    wxMenuBar* bar = GetMenuBar();
    SetMenuBar(nullptr);
    delete bar;
    shownMenu_ = 0;
    toolBarWasVisible_ = reBar_->IsShown();
    statusBarWasVisible_ = statusBar_->IsShown();
    reBar_->Hide();
    statusBar_->Hide();
    savedWindowRect_ = GetRect();
    // The window manager covers the screen without frame or caption and gives the window back its
    // place and size when it leaves; a window that placed and sized itself would be moved and
    // clipped by the manager, which also remembers the wrong size to return to. Without a manager
    // there is no frame to hide and the window covers the screen itself.
    managedFullScreen_ = platform::windowManagerRuns();
    if (managedFullScreen_) {
        ShowFullScreen(true, wxFULLSCREEN_NOBORDER | wxFULLSCREEN_NOCAPTION);
    } else {
        SetSize(wxDisplay::GetCount() > 0 ? wxDisplay(0u).GetGeometry() : wxRect(0, 0, 1024, 768));
    }
    Layout();
    // The hidden bars may have held the focus; the keys must still reach the frame.
    client_->SetFocus();
}

void CMainFrame::leaveFullScreen() {
    if (!fullScreen_) {
        return;
    }
    fullScreen_ = false;
    if (managedFullScreen_) {
        ShowFullScreen(false);
    }
    showMenus();
    reBar_->Show(toolBarWasVisible_);
    statusBar_->Show(statusBarWasVisible_);
    if (!managedFullScreen_) {
        SetSize(savedWindowRect_);
    }
    Layout();
}

std::u16string CMainFrame::rootInfo() {
    return piGetRootinfo();
}

void CMainFrame::childMouseActivated(bool specialView) {
    showToolButton(32835, specialView);
    showToolButton(32836, specialView);
}

void CMainFrame::childActivated() {
    if (shownMenu_ != 130 && !fullScreen()) {
        showMenus();
    }
}

void CMainFrame::setConnectionState(int state) {
    static_assert(CComnStatusBar::playbackState == statusPlayback);
    statusBar_->setConnectionState(state);
}

void CMainFrame::setPaneText(int pane, const std::u16string& text) {
    if (pane >= 0 && pane < statusBar_->GetFieldsCount()) {
        statusBar_->SetStatusText(platform::toWxString(text), pane);
    }
}

void CMainFrame::setButtonTips(const std::array<std::u16string, 3>& tips) {
    for (std::size_t i = 0; i < dialogButtons_.size(); ++i) {
        const wxString tip = platform::toWxString(tips[i].substr(0, 240));
        if (dialogButtons_[i]->GetToolTipText() != tip) {
            dialogButtons_[i]->SetToolTip(tip);
        }
    }
}

void CMainFrame::showToolButton(int32_t command, bool shown) {
    const auto known = toolShown_.find(command);
    if (known != toolShown_.end() && known->second == shown) {
        return;
    }
    toolShown_[command] = shown;
    buildToolBar();
    reBar_->Layout();
}

WindowPlacement CMainFrame::placement() {
    const wxRect rect = fullScreen() ? savedWindowRect_ : GetRect();
    WindowPlacement placement;
    placement.showCmd = IsMaximized() ? 3 : 1;
    placement.normalLeft = rect.x;
    placement.normalTop = rect.y;
    placement.normalRight = rect.x + rect.width;
    placement.normalBottom = rect.y + rect.height;
    return placement;
}

void CMainFrame::startTimers(int updatePeriodMs) {
    updateTimer_.Start(updatePeriodMs > 0 ? updatePeriodMs : 100);
    clockTimer_.Start(1000);
}

void CMainFrame::stopTimers() {
    updateTimer_.Stop();
    clockTimer_.Stop();
}

void CMainFrame::hideBars() {
    dialogBar_->Hide();
    toolBar_->Hide();
    reBar_->Layout();
    Layout();
}

bool CMainFrame::dialogBarShown() {
    return dialogBar_->IsShown();
}

void CMainFrame::toggleBars() {
    dialogBar_->Show(!dialogBar_->IsShown());
    toolBar_->Show(!toolBar_->IsShown());
    reBar_->Show(dialogBar_->IsShown() || toolBar_->IsShown());
    reBar_->Layout();
    Layout();
}

bool CMainFrame::statusBarShown() {
    return statusBar_->IsShown();
}

void CMainFrame::toggleStatusBar() {
    statusBar_->Show(!statusBar_->IsShown());
    // The client area takes the bar's room, or gives it back.
    SendSizeEvent();
}

void CMainFrame::sendToActiveView(int32_t message) {
    if (platform::MdiChild* active = client_->activeChild()) {
        for (wxWindow* window : active->content()->GetChildren()) {
            if (auto* view = dynamic_cast<CustomViewWindow*>(window)) {
                view->view().OnPrivateMessage(static_cast<uint32_t>(message));
                return;
            }
        }
    }
}

std::optional<std::pair<int, int>> CMainFrame::desktopClientSize() {
    if (wxDisplay::GetCount() == 0) {
        return std::nullopt;
    }
    const wxRect area = wxDisplay(0u).GetClientArea();
    return std::pair<int, int>{area.GetWidth(), area.GetHeight()};
}

void CMainFrame::destroyWithViews() {
    if (!viewsClosed_) {
        viewsClosed_ = true;
        endAllViews(*client_);
    }
    Destroy();
}

void CMainFrame::onMenu(wxCommandEvent& event) {
    const int32_t command = commandOfWxId(event.GetId());
    if (command == 0) {
        event.Skip();
        return;
    }
    if (const std::string_view accessId = commandAccessId(command);
        !accessId.empty() && !application_.mayRun(accessId)) {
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
        Close();
        return;
    case 57650:
        client_->cascade();
        return;
    case 57651:
        client_->tile();
        return;
    default:
        break;
    }
    if (controller_ && controller_->runCommand(command)) {
        return;
    }
    if (command == 194) {
        setFullScreen(!fullScreen());
        return;
    }
    if (!application_.runApplicationCommand(command)) {
        event.Skip();
    }
}

void CMainFrame::onUpdateUi(wxUpdateUIEvent& event) {
    const int32_t command = commandOfWxId(event.GetId());
    if (command == 0) {
        event.Skip();
        return;
    }
    std::optional<CommandState> state;
    if (controller_) {
        state = controller_->commandState(command);
    }
    if (!state) {
        state = application_.applicationCommandState(command);
    }
    if (!state) {
        return;
    }
    event.Enable(state->enabled);
    if (const auto label = menuLabels_.find(event.GetId());
        label != menuLabels_.end() && event.GetEventObject() && event.GetEventObject()->IsKindOf(wxCLASSINFO(wxMenu))) {
        event.SetText(state->note.empty() ? label->second
                                          : label->second + wxT(" \u2013 ") + platform::toWxString(state->note));
    }
    // The dialog bar's toggle buttons mirror the record panel's.
    const bool mirror = command == 1004 || command == 1066 || command == 1065;
    if (isCheckable(command) || mirror) {
        event.Check(state->checked);
    }
}

void CMainFrame::closeViews() {
    if (viewsClosed_) {
        return;
    }
    viewsClosed_ = true;
    closeAllViews(*client_);
}

void CMainFrame::onClose(wxCloseEvent& event) {
    if (controller_) {
        if (!controller_->onClose() && event.CanVeto()) {
            event.Veto();
            return;
        }
        if (!IsBeingDeleted()) {
            // The close could not be refused: the frame goes all the same.
            destroyWithViews();
        }
        return;
    }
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
        if (swallowed) {
            return;
        }
    }
    event.Skip();
}

void CMainFrame::onIdle(wxIdleEvent& event) {
    // The first child opened, or the last one closed: the bar follows.
    if (!fullScreen()) {
        const bool children = !client_->windowList().empty();
        const int wanted = children ? 130 : 128;
        if (wanted != shownMenu_) {
            showMenus();
        }
        if (shownMenu_ == 130) {
            refreshWindowList();
        }
    }
    event.Skip();
}

void CMainFrame::onTimer(wxTimerEvent& event) {
    statusBar_->showLockKeys(wxGetKeyState(WXK_CAPITAL), wxGetKeyState(WXK_NUMLOCK), wxGetKeyState(WXK_SCROLL));
    if (controller_) {
        controller_->onTimer(event.GetId());
    }
}
