#include "lumeno/views/CustomViewWindow.h"

#include "platform/ui/MdiClient.h"
#include "platform/ui/WindowsKeys.h"
#include "platform/ui/WxBitmap.h"
#include "platform/ui/WxText.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/spinbutt.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// The button and key states that a mouse message carries.
uint32_t mouseFlags(const wxMouseEvent& event) {
    return (event.LeftIsDown() ? 0x1U : 0U) | (event.RightIsDown() ? 0x2U : 0U) | (event.ShiftDown() ? 0x4U : 0U) |
           (event.ControlDown() ? 0x8U : 0U);
}

int orientation(ViewWindow::Bar bar) {
    return bar == ViewWindow::Bar::Horizontal ? wxHORIZONTAL : wxVERTICAL;
}

// A bar runs over 0..100 with a thumb of 10.
constexpr int thumb = 10;

// A field's spin button: a control of the view's window, which may end before the field that made
// it (the field then makes a new one) or after it (the control goes with the field).
class WxSpinControl : public SpinControl {
public:
    explicit WxSpinControl(wxSpinButton* button) : button_(button) {}
    ~WxSpinControl() override {
        if (button_) {
            button_->Destroy();
        }
    }
    bool exists() const override { return button_ != nullptr; }
    void setRange(double low, double high) override {
        if (button_) {
            button_->SetRange(clamped(low), clamped(high));
        }
    }
    void setPosition(double value) override {
        if (button_) {
            // The control's position is a 16-bit number, as the value was given to it.
            button_->SetValue(static_cast<int16_t>(value));
        }
    }
    void moveTo(const platform::Rect& rect) override {
        if (button_) {
            button_->SetSize(rect.left, rect.top, rect.width(), rect.height());
        }
    }
    void enable(bool enabled) override {
        if (button_) {
            button_->Enable(enabled);
        }
    }
    void redrawNow() override {
        if (button_) {
            button_->Refresh();
            button_->Update();
        }
    }

private:
    static int clamped(double value) {
        return static_cast<int>(std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    }

    wxWeakRef<wxSpinButton> button_;
};

} // namespace

CustomViewWindow::CustomViewWindow(platform::MdiChild* frame)
    : wxWindow(frame->content(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
               wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      frame_(frame) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(this, 1, wxEXPAND);
    frame->content()->SetSizer(sizer);
    view_.attachWindow(this);
    // The charts on the view make their controls and channel buttons as this window's children.
    view_.viewState().chartControls = &chartControls_;
    view_.viewState().channelButtons = &channelButtons_;
    view_.OnCreate();

    Bind(wxEVT_PAINT, &CustomViewWindow::onPaint, this);
    Bind(wxEVT_SIZE, &CustomViewWindow::onSize, this);
    for (const auto type : {wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP,
                            wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE}) {
        Bind(type, &CustomViewWindow::onScroll, this);
    }
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_MOTION,
                            wxEVT_MOUSEWHEEL}) {
        Bind(type, &CustomViewWindow::onMouse, this);
    }
    // A dialog that a press opens takes the mouse from the view; the view learns of the button's
    // release from the button state it asks for, so losing the capture changes nothing.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    Bind(wxEVT_KEY_DOWN, &CustomViewWindow::onKeyDown, this);
    Bind(wxEVT_KEY_UP, &CustomViewWindow::onKeyUp, this);
    Bind(wxEVT_CHAR, &CustomViewWindow::onChar, this);
    // The commands of the view's pop-up menus; what the view does not know goes on to the frame.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        if (!view_.OnCommand(event.GetId())) {
            event.Skip();
        }
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        view_.OnSetFocus();
        event.Skip();
    });
}

CustomViewWindow::~CustomViewWindow() {
    for (auto& [id, timer] : timers_) {
        timer->Stop();
    }
    view_.OnDestroy();
    view_.attachWindow(nullptr);
    view_.viewState().chartControls = nullptr;
    view_.viewState().channelButtons = nullptr;
}

bool CustomViewWindow::TryBefore(wxEvent& event) {
    view_.beforeMessage();
    return wxWindow::TryBefore(event);
}

// --- Events ----------------------------------------------------------------------------------------

void CustomViewWindow::onPaint(wxPaintEvent& /*event*/) {
    wxPaintDC dc(this);
    shown_.paint(dc, *this, view_.backBufferImage());
}

void CustomViewWindow::onSize(wxSizeEvent& event) {
    const wxSize size = GetClientSize();
    view_.OnSize(0, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y));
    event.Skip();
}

void CustomViewWindow::onScroll(wxScrollWinEvent& event) {
    const wxEventType type = event.GetEventType();
    int32_t code = -1;
    if (type == wxEVT_SCROLLWIN_LINEUP) {
        code = CCustomView::lineUp;
    } else if (type == wxEVT_SCROLLWIN_LINEDOWN) {
        code = CCustomView::lineDown;
    } else if (type == wxEVT_SCROLLWIN_PAGEUP) {
        code = CCustomView::pageUp;
    } else if (type == wxEVT_SCROLLWIN_PAGEDOWN) {
        code = CCustomView::pageDown;
    } else {
        code = CCustomView::thumbPosition;
    }
    if (event.GetOrientation() == wxHORIZONTAL) {
        view_.OnHScroll(code, event.GetPosition());
    } else {
        view_.OnVScroll(code, event.GetPosition());
    }
}

void CustomViewWindow::onMouse(wxMouseEvent& event) {
    const platform::Point point{event.GetX(), event.GetY()};
    const uint32_t flags = mouseFlags(event);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        SetFocus();
        view_.OnLButtonDown(flags, point);
    } else if (type == wxEVT_LEFT_UP) {
        view_.OnLButtonUp(flags, point);
    } else if (type == wxEVT_LEFT_DCLICK) {
        view_.OnLButtonDblClk(flags, point);
    } else if (type == wxEVT_RIGHT_DOWN) {
        view_.OnRButtonDown(flags, point);
    } else if (type == wxEVT_MOTION) {
        view_.OnMouseMove(flags, point);
        showToolTip(view_.toolTipAt(point));
    } else if (type == wxEVT_MOUSEWHEEL && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL) {
        view_.OnMouseWheel(event.GetWheelRotation());
        return;
    }
    event.Skip();
}

void CustomViewWindow::showToolTip(const std::u16string& text) {
    // Set anew only when the pointer comes to another tip: the toolkit then waits for the pointer
    // to rest before it shows the tip, and a changed text (another language) shows at once.
    if (text == shownToolTip_) {
        return;
    }
    shownToolTip_ = text;
    if (text.empty()) {
        UnsetToolTip();
    } else {
        SetToolTip(platform::toWxString(text));
    }
}

void CustomViewWindow::onKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_CONTROL && platform::isLeftControlKey(event.GetRawKeyCode())) {
        leftControlDown_ = true;
    }
    // The view takes the keys with the PC keyboard's codes, which the models' key numbers use.
    const platform::WindowsKey key = platform::windowsKeyOf(event);
    view_.setKeyState(leftControlDown_ && event.ControlDown(), event.ShiftDown());
    view_.OnKeyDown(static_cast<uint32_t>(key.virtualKey), 1, static_cast<uint32_t>(key.keyData));
    event.Skip();
}

void CustomViewWindow::onKeyUp(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_CONTROL && platform::isLeftControlKey(event.GetRawKeyCode())) {
        leftControlDown_ = false;
    }
    const platform::WindowsKey key = platform::windowsKeyOf(event);
    view_.setKeyState(leftControlDown_ && event.ControlDown(), event.ShiftDown());
    view_.OnKeyUp(static_cast<uint32_t>(key.virtualKey), 1, static_cast<uint32_t>(key.keyData));
    event.Skip();
}

void CustomViewWindow::onChar(wxKeyEvent& event) {
    view_.setKeyState(leftControlDown_ && event.ControlDown(), event.ShiftDown());
    // Keys that type no character reached the view with their key-down already. They stay the
    // view's: left to the toolkit, an arrow key would move the keyboard focus to another window.
    const std::optional<uint32_t> character =
        platform::windowsCharacterOf(event.GetKeyCode(), static_cast<int32_t>(event.GetUnicodeKey()));
    if (!character) {
        return;
    }
    view_.OnChar(*character, 1, event.GetRawKeyFlags());
    event.Skip();
}

// --- What the view asks of its window ----------------------------------------------------------------

void CustomViewWindow::invalidate(const platform::Rect* rect) {
    if (rect) {
        const wxRect area(rect->left, rect->top, rect->width(), rect->height());
        Refresh(false, &area);
    } else {
        Refresh(false);
    }
}

void CustomViewWindow::captureMouse() {
    if (!HasCapture()) {
        CaptureMouse();
    }
}

void CustomViewWindow::releaseMouse() {
    if (HasCapture()) {
        ReleaseMouse();
    }
}

bool CustomViewWindow::leftButtonDown() const {
    return wxGetMouseState().LeftIsDown();
}

void CustomViewWindow::showScrollBar(Bar bar, bool show) {
    bool& shown = bar == Bar::Horizontal ? horizontalShown_ : verticalShown_;
    if (shown == show) {
        return;
    }
    shown = show;
    // A range of 0 hides the bar; showing or hiding sizes the client area, which reaches the
    // view's size pass at once.
    SetScrollbar(orientation(bar), show ? GetScrollPos(orientation(bar)) : 0, thumb, show ? 100 + thumb : 0);
}

void CustomViewWindow::setScrollPos(Bar bar, int32_t position) {
    SetScrollPos(orientation(bar), position);
}

int32_t CustomViewWindow::scrollPos(Bar bar) const {
    return GetScrollPos(orientation(bar));
}

platform::Size CustomViewWindow::clientSize() const {
    const wxSize size = GetClientSize();
    return {size.x, size.y};
}

void CustomViewWindow::startTimer(int32_t id, int32_t milliseconds) {
    auto& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<wxTimer>();
        timer->Bind(wxEVT_TIMER, [this, id](wxTimerEvent&) { view_.OnTimer(id); });
    }
    timer->Start(milliseconds);
}

void CustomViewWindow::stopTimer(int32_t id) {
    if (const auto found = timers_.find(id); found != timers_.end()) {
        found->second->Stop();
    }
}

std::u16string CustomViewWindow::frameTitle() const {
    return frame_->title();
}

void CustomViewWindow::setFrameTitle(const std::u16string& title) {
    frame_->setTitle(title);
}

platform::Rect CustomViewWindow::framePlacement() const {
    return frame_->placement();
}

void CustomViewWindow::setFramePlacement(const platform::Rect& placement) {
    frame_->setPlacement(placement);
}

void CustomViewWindow::raiseFrame() {
    if (auto* client = dynamic_cast<platform::MdiClient*>(frame_->GetParent())) {
        client->raise(frame_);
    }
}

void CustomViewWindow::closeFrame() {
    frame_->requestClose();
}

void CustomViewWindow::destroy() {
    CallAfter([this] { Destroy(); });
}

void CustomViewWindow::placeCloseButton(const platform::Rect& rect, const std::u16string& text, bool enabled) {
    if (!closeButton_) {
        closeButton_ = new wxButton(this, CCustomView::closeButtonCommand, platform::toWxString(text));
        closeButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_.OnCommand(CCustomView::closeButtonCommand); });
    }
    closeButton_->SetLabel(platform::toWxString(text));
    closeButton_->SetSize(rect.left, rect.top, rect.width(), rect.height());
    closeButton_->Enable(enabled);
    closeButton_->Show(rect.width() > 0);
}

void CustomViewWindow::fixFrameSize() {
    frame_->setSizeable(false);
}

void CustomViewWindow::removeSystemMenu() {
    frame_->setSystemMenu(false);
}

void CustomViewWindow::popupMenu(const std::vector<MenuItem>& items, platform::Point at) {
    wxMenu menu;
    for (const MenuItem& item : items) {
        if (item.command == 0) {
            menu.AppendSeparator();
        } else {
            menu.Append(item.command, platform::toWxString(item.text));
        }
    }
    const int chosen = GetPopupMenuSelectionFromUser(menu, wxPoint(at.x, at.y));
    if (chosen != wxID_NONE) {
        // As a posted command: the click that opened the menu finishes first.
        CallAfter([this, chosen] { view_.OnCommand(chosen); });
    }
}

std::unique_ptr<SpinControl> CustomViewWindow::makeSpinControl(const platform::Rect& rect) {
    auto* button = new wxSpinButton(this, spinControlId, wxPoint(rect.left, rect.top), wxSize(rect.width(), rect.height()),
                                    wxSP_VERTICAL | wxSP_ARROW_KEYS);
    // Each step is the view's to carry out on the field under the mouse, which the control
    // covers the end of.
    const auto step = [this](wxSpinEvent& event, int32_t delta) {
        const wxPoint mouse = ScreenToClient(wxGetMousePosition());
        view_.OnDeltaposSpinNumber(delta, {mouse.x, mouse.y});
        event.Skip();
    };
    button->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent& event) { step(event, 1); });
    button->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent& event) { step(event, -1); });
    button->Show();
    return std::make_unique<WxSpinControl>(button);
}

int32_t CustomViewWindow::colourDepth() const {
    return wxDisplayDepth();
}
