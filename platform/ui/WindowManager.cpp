#include "platform/ui/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#ifdef __WXGTK__
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#endif

namespace platform {

bool windowManagerRuns() {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool runs = false;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &left, &data) == Success) {
            runs = type == XA_WINDOW && count == 1;
        }
        if (data) {
            XFree(data);
        }
    }
    XCloseDisplay(display);
    return runs;
}

wxSize insideSize(const wxTopLevelWindow& window) {
#ifdef __WXGTK__
    int width = 0;
    int height = 0;
    window.GTKDoGetSize(&width, &height);
    return {width, height};
#else
    return window.GetSize();
#endif
}

void stackAtBottom(wxTopLevelWindow& window) {
    wxWindow* owner = window.GetParent() ? wxGetTopLevelParent(window.GetParent()) : nullptr;
#ifdef __WXGTK__
    GdkWindow* own = gtk_widget_get_window(window.GetHandle());
    GdkWindow* above = owner && owner->IsShown() ? gtk_widget_get_window(owner->GetHandle()) : nullptr;
    if (own && above) {
        // The window manager is asked to restack, which it does also for a window that belongs to
        // the other: a plain lowering would take the whole family down, or without a manager hide
        // the window beneath its owner.
        gdk_window_restack(own, above, TRUE);
        return;
    }
#endif
    if (!owner || !owner->IsShown()) {
        window.Lower();
    }
}

} // namespace platform
