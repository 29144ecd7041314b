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

#ifdef __WXGTK__
namespace {

// Right above the window's owner (the window it is transient for), else at the very bottom. The
// window manager is asked to restack, which it does also for a window that belongs to another: a
// plain lowering would take the whole family down, or without a manager hide the window beneath
// its owner.
void restack(GtkWidget* widget) {
    GdkWindow* own = gtk_widget_get_window(widget);
    if (!own) {
        return;
    }
    GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(widget));
    GdkWindow* above =
        owner && gtk_widget_get_visible(GTK_WIDGET(owner)) ? gtk_widget_get_window(GTK_WIDGET(owner)) : nullptr;
    if (above) {
        gdk_window_restack(own, above, TRUE);
    } else {
        gdk_window_lower(own);
    }
}

// A window just shown is stacked by the window manager once it has taken it on: a request before
// then goes unheard.
gboolean restackWhenMapped(GtkWidget* widget, GdkEvent*, gpointer) {
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(restackWhenMapped), nullptr);
    restack(widget);
    return FALSE;
}

} // namespace
#endif

void stackAtBottom(wxTopLevelWindow& window) {
#ifdef __WXGTK__
    GtkWidget* widget = window.GetHandle();
    GdkWindow* own = gtk_widget_get_window(widget);
    if (own && (gdk_window_get_state(own) & GDK_WINDOW_STATE_WITHDRAWN)) {
        g_signal_connect(widget, "map-event", G_CALLBACK(restackWhenMapped), nullptr);
        return;
    }
    restack(widget);
#else
    window.Lower();
#endif
}

} // namespace platform
