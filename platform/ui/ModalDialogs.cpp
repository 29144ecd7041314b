#include "platform/ui/ModalDialogs.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>

#include <dlfcn.h>
#include <utility>

namespace platform {

namespace {

// The desktop's Cancel answer to a dialog of its kind.
constexpr int desktopCancel = -6;

// One box waiting for idle time; it goes once it has run.
class IdleBox {
public:
    explicit IdleBox(std::function<void()> show) : show_(std::move(show)) {}
    void onIdle(wxIdleEvent& event) {
        event.Skip();
        if (insideYield()) {
            return;
        }
        wxTheApp->Unbind(wxEVT_IDLE, &IdleBox::onIdle, this);
        // Unbound first: the box's own loop has idle times of its own.
        const std::function<void()> show = std::move(show_);
        delete this;
        show();
    }

private:
    std::function<void()> show_;
};

} // namespace

bool insideYield() {
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return loop && loop->IsYielding();
}

void showWhenIdle(std::function<void()> show) {
    if (!wxTheApp) {
        return;
    }
    auto* box = new IdleBox(std::move(show));
    wxTheApp->Bind(wxEVT_IDLE, &IdleBox::onIdle, box);
    wxWakeUpIdle();
}

bool endModalDialog(wxDialog& dialog) {
    if (dialog.IsModal()) {
        dialog.EndModal(wxID_CANCEL);
        return true;
    }
    // A box of the desktop's kind (the toolkit's native message box) shows as modal to the program
    // but runs the desktop's own loop: it is answered there. The toolkit's library is loaded with
    // the windows; its calls are looked up rather than linked, as its headers are not part of the
    // build, and only a widget of the desktop's dialog type is answered.
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using Respond = void (*)(void*, int);
    const auto dialogType = reinterpret_cast<TypeOf>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_type"));
    const auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    void* widget = dialog.GetHandle();
    if (!dialogType || !isA || !respond || !widget || !isA(widget, dialogType())) {
        return false;
    }
    respond(widget, desktopCancel);
    return true;
}

} // namespace platform
