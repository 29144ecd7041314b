/*
 * Wraps the service windows in small parts that the main frame drives through its seam interfaces.
 * Except for the modem dialog, which lives only during one modal run, the parts hold their windows
 * by wxWeakRef, because a window can be destroyed without its part. The reference then turns null,
 * the part's calls do nothing and its destructor has nothing left to destroy. The makers at the
 * end check the text tables a part needs and return null when one is missing.
 */
#include "common/app/start/ServiceDialogParts.h"

#include "common/app/dialogs/CPrinterPreview.h"
#include "common/app/service/CEventNotifier.h"
#include "common/app/service/CLinearprot.h"
#include "common/app/service/CModemComDlg.h"
#include "common/app/service/Taskview.h"
#include "common/app/state/CommonAppState.h"
#include "common/app/state/SettingsAccess.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInStart.h"
#include "platform/ui/WxBitmap.h"
#include "platform/ui/WxText.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

namespace {

// Tells the reports whether the connection is online as the frame's online and offline events
// said last: those come on every change of the connection's state.
class FrameOnlinePorts : public NotifierPorts {
public:
    bool isOnline() override { return online; }
    // False until the first online event arrives.
    bool online = false;
};

// The notifier's reports live as long as the main frame; the dialog only edits them.
class EventNotifierPart : public EventNotifierSeam {
public:
    EventNotifierPart(wxWindow* parent, CommonAppState& state) {
        piSetMailLang(state.mailTexts.get());
        reporter_ = std::make_unique<EventReporter>(*state.menuTexts, *state.mailTexts, settings_, ports_);
        piSetEvtNofifier(eventNotifierCallback);
        // The dialog works on the reporter, so the reporter has to be made first.
        dialog_ = new CEventNotifier(parent, *state.menuTexts, *reporter_);
    }
    ~EventNotifierPart() override {
        if (dialog_) {
            dialog_->Destroy();
        }
        // The program's end is reported here, while the run lives.
        reporter_.reset();
    }
    void showWindow() override {
        if (dialog_) {
            dialog_->Show();
            dialog_->Raise();
        }
    }
    void onEvent(int event) override {
        // Event 3 means online, 4 offline, and other events leave the state as it was: after 3 and
        // then 7 it is still online. This is set before the reporter sees the event, so that a
        // report made for it already finds the new state.
        ports_.online = event == 3 ? true : event == 4 ? false : ports_.online;
        reporter_->onEvent(static_cast<int16_t>(event), false, nullptr);
    }
    void initTexts() override {
        if (dialog_) {
            dialog_->initDialog();
        }
    }

private:
    // The reporter refers to the settings and the ports. Both are declared before it so that they
    // are built earlier and destroyed later.
    ProjectSettingsAccess settings_;
    FrameOnlinePorts ports_;
    std::unique_ptr<EventReporter> reporter_;
    wxWeakRef<CEventNotifier> dialog_;
};

// Serves window classes that can be built from a parent and have a create() telling whether it
// succeeded; a refresh() is optional.
template <typename Window> class OpenedWindowPart : public OpenedWindowSeam {
public:
    explicit OpenedWindowPart(wxWindow* parent) : parent_(parent) {}
    ~OpenedWindowPart() override {
        if (window_) {
            window_->Destroy();
        }
    }
    bool hasWindow() override { return window_ != nullptr; }
    // To be called while hasWindow() is false: a second window would take over the reference, and
    // the part could no longer reach the first. After a failure hasWindow() stays false, so a
    // later attempt is possible.
    void create() override {
        auto* window = new Window(parent_);
        if (window->create()) {
            window_ = window;
        } else {
            delete window;
        }
    }
    void refresh() override {
        // Decided at compile time: for a window class without refresh() the body is empty, so the
        // template still compiles for it.
        if constexpr (requires(Window & w) { w.refresh(); }) {
            if (window_) {
                window_->refresh();
            }
        }
    }
    void show() override {
        if (window_) {
            window_->Show();
            window_->Raise();
        }
    }

private:
    wxWindow* parent_;
    wxWeakRef<Window> window_;
};

class PrintPreviewPart : public PrintPreviewSeam {
public:
    // The frame has no parent that would destroy it, so the part has to.
    ~PrintPreviewPart() override {
        if (frame_) {
            frame_->Destroy();
        }
    }
    void open(const std::u16string& title, const PaperSheet& sheet) override {
        // An open preview is reused: it gets the new sheet and comes to the front, but keeps its
        // old title, size and place.
        if (frame_) {
            showSheet(sheet);
            frame_->Raise();
            return;
        }
        // Top-most at the desktop's corner until the library places it.
        frame_ = new wxFrame(nullptr, wxID_ANY, platform::toWxString(title), wxPoint(0, 0), wxSize(500, 400),
                             wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP);
        // Without a loadable icon file the frame keeps its default icon.
        if (const wxIcon icon = platform::loadIconFile(piGetIconPath(), 16); icon.IsOk()) {
            frame_->SetIcon(icon);
        }
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        preview_ = new CPrinterPreview(frame_);
        preview_->setSheet(sheet);
        sizer->Add(preview_, 1, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->Show();
    }
    void place(const platform::Rect& place) override {
        if (frame_) {
            frame_->SetSize(place.left, place.top, place.width(), place.height());
        }
    }

    void showSheet(const PaperSheet& sheet) override {
        if (frame_ && preview_) {
            preview_->setSheet(sheet);
        }
    }

private:
    wxWeakRef<wxFrame> frame_;
    wxWeakRef<CPrinterPreview> preview_;
};

class ModemPart : public ModemSeam {
public:
    ModemPart(wxWindow* parent, CLang& texts) : parent_(parent), texts_(texts) {}
    // Blocks until the dialog is closed, then returns the dialog's result however it was closed;
    // the request passed in stays unchanged.
    ModemRequest run(const ModemRequest& request) override {
        CModemComDlg dialog(parent_, texts_, request);
        dialog.ShowModal();
        return dialog.result();
    }

private:
    wxWindow* parent_;
    // Held by reference: the text table must outlive the part.
    CLang& texts_;
};

} // namespace

std::unique_ptr<EventNotifierSeam> makeEventNotifierPart(wxWindow* parent) {
    CommonAppState* state = boundAppState();
    // The part dereferences both tables in its constructor, so a missing one has to be caught
    // here. Callers must expect null.
    if (!state || !state->menuTexts || !state->mailTexts) {
        return nullptr;
    }
    return std::make_unique<EventNotifierPart>(parent, *state);
}

// Needs no text table, like the task view and the print preview below, so these three makers do
// not look at the application state.
std::unique_ptr<OpenedWindowSeam> makeLinearProtPart(wxWindow* parent) {
    return std::make_unique<OpenedWindowPart<CLinearprot>>(parent);
}

std::unique_ptr<OpenedWindowSeam> makeTaskViewPart(wxWindow* parent) {
    return std::make_unique<OpenedWindowPart<Taskview>>(parent);
}

std::unique_ptr<PrintPreviewSeam> makePrintPreviewPart() {
    return std::make_unique<PrintPreviewPart>();
}

std::unique_ptr<ModemSeam> makeModemPart(wxWindow* parent) {
    CommonAppState* state = boundAppState();
    if (!state || !state->modemTexts) {
        return nullptr;
    }
    return std::make_unique<ModemPart>(parent, *state->modemTexts);
}
