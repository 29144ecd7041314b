#include "lumeno/import/CStatusWindowWnd.h"

#include "fundel/Fundel.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/ui/WxBitmap.h"
#include "platform/ui/WxText.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <chrono>
#include <thread>

namespace {

constexpr platform::Color buttonFace = platform::rgb(0xF0, 0xF0, 0xF0);
constexpr int windowX = 200;
constexpr int windowY = 200;

wxRect toWx(const platform::Rect& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

class StatusFrame;

class WxStatusDisplay : public CStatusWindow::Display {
public:
    explicit WxStatusDisplay(CStatusWindow& model) : model_(model) {}
    ~WxStatusDisplay() override { close(); }

    void open(const std::string& title) override;
    void update() override;
    void waitForStop() override;
    void close() override;

    // The frame went away by its close box.
    void frameGone() {
        frame_ = nullptr;
        endWait();
    }
    void endWait() {
        if (loop_ && loop_->IsRunning()) {
            loop_->ScheduleExit();
        }
    }

private:
    CStatusWindow& model_;
    StatusFrame* frame_ = nullptr;
    wxGUIEventLoop* loop_ = nullptr;
};

class StatusFrame : public wxFrame {
public:
    StatusFrame(CStatusWindow& model, WxStatusDisplay& display, const std::string& title)
        : wxFrame(nullptr, wxID_ANY, platform::toWxString(platform::windows1252ToUtf16(title)),
                  wxPoint(windowX, windowY), wxSize(CStatusWindow::initialWidth, CStatusWindow::initialHeight),
                  wxSTAY_ON_TOP | wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxCLOSE_BOX),
          model_(model), display_(display) {
        if (const wxIcon icon = platform::loadIconFile(FDgetenv() + "/Common.ico", 16); icon.IsOk()) {
            SetIcon(icon);
        }
        canvas_ = new wxPanel(this, wxID_ANY);
        canvas_->SetBackgroundStyle(wxBG_STYLE_PAINT);
        canvas_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(canvas_);
            painted_ = asked_;
            if (platform::drawClientBuffer(*canvas_, picture_, buttonFace,
                                           [this](platform::Dc& into) { model_.paint(into); })) {
                platform::paintBitmap(dc, *canvas_, picture_);
            }
        });
        continue_ = new wxButton(canvas_, CStatusWindow::idContinue, "Continue", wxDefaultPosition, wxDefaultSize);
        cancel_ = new wxButton(canvas_, CStatusWindow::idCancel, "Cancel", wxDefaultPosition, wxDefaultSize);
        continue_->SetDefault();
        continue_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            model_.confirm();
            display_.endWait();
        });
        cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { model_.cancelByUser(); });
        // Enter and Space confirm wherever the focus stands in the window.
        Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            const int key = event.GetKeyCode();
            if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE) {
                model_.confirm();
                display_.endWait();
                return;
            }
            event.Skip();
        });
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            if (!model_.closeRequested()) {
                event.Veto();
                return;
            }
            display_.frameGone();
            Destroy();
        });
        follow();
    }

    // Size, buttons and picture as the model keeps them.
    void follow() {
        const platform::Size size = model_.size();
        if (GetSize() != wxSize(size.cx, size.cy)) {
            SetSize(size.cx, size.cy);
        }
        place(continue_, model_.continueButton());
        place(cancel_, model_.cancelButton());
        ++asked_;
        canvas_->Refresh(false);
    }

    // Whether the window showed what it was last asked to.
    bool showsTheLatest() const { return painted_ == asked_; }

    void takeFocus() {
        Raise();
        canvas_->SetFocus();
    }

private:
    static void place(wxButton* button, const CStatusWindow::Button& state) {
        button->SetSize(toWx(state.rect));
        button->Enable(state.enabled);
        button->Show(state.visible);
    }

    CStatusWindow& model_;
    WxStatusDisplay& display_;
    wxPanel* canvas_ = nullptr;
    wxButton* continue_ = nullptr;
    wxButton* cancel_ = nullptr;
    platform::Bitmap picture_;
    unsigned asked_ = 0;
    unsigned painted_ = 0;
};

void WxStatusDisplay::open(const std::string& title) {
    if (frame_) {
        return;
    }
    frame_ = new StatusFrame(model_, *this, title);
    frame_->Show();
    // A window manager places a new window where it likes; the progress window keeps its place.
    frame_->Move(windowX, windowY);
    update();
}

void WxStatusDisplay::update() {
    if (!frame_) {
        return;
    }
    frame_->follow();
    if (!wxTheApp) {
        return;
    }
    // The compilation runs on this thread, between these calls for seconds at a time: the window
    // is drawn now or not before the next step. It is drawn once the window manager has put it on
    // the screen and the toolkit's next frame comes, both of which take their turns in the events;
    // a manager that never shows the window does not hold up the compilation for long. What the
    // user did meanwhile is handled here too, so that Cancel works while it goes on.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    wxTheApp->Yield(true);
    while (frame_ && !frame_->showsTheLatest() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        wxTheApp->Yield(true);
    }
}

void WxStatusDisplay::waitForStop() {
    if (!frame_) {
        return;
    }
    frame_->takeFocus();
    wxGUIEventLoop loop;
    loop_ = &loop;
    while (frame_ && model_.stopFlag() != 1) {
        loop.Run();
    }
    loop_ = nullptr;
}

void WxStatusDisplay::close() {
    if (frame_) {
        StatusFrame* frame = frame_;
        frame_ = nullptr;
        frame->Destroy();
        if (wxTheApp) {
            wxTheApp->Yield(true);
        }
    }
}

} // namespace

bool statusWindowCanShow() {
    return wxTheApp != nullptr;
}

std::unique_ptr<CStatusWindow> makeStatusWindowOnDisplay(CStatusWindow::ProcessEnd end) {
    // The display needs the model and the model owns the display: the model is made first and
    // handed its display, which keeps a reference to it.
    auto window = std::make_unique<CStatusWindow>(nullptr, std::move(end));
    window->setDisplay(std::make_unique<WxStatusDisplay>(*window));
    return window;
}
