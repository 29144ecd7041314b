#include "platform/ui/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#ifdef __WXGTK__
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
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

bool onScreen(const wxTopLevelWindow& window) {
#ifdef __WXGTK__
    // Asked of the display rather than of the toolkit, which counts a window as mapped once it has
    // asked for it.
    GtkWidget* widget = window.GetHandle();
    GdkWindow* own = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!own) {
        return false;
    }
    if (!GDK_IS_X11_WINDOW(own)) {
        return window.IsShown();
    }
    XWindowAttributes attributes{};
    return XGetWindowAttributes(GDK_WINDOW_XDISPLAY(own), GDK_WINDOW_XID(own), &attributes) != 0 &&
           attributes.map_state == IsViewable;
#else
    return window.IsShown();
#endif
}

#ifdef __WXGTK__
namespace {

// The window of this program that the window manager stacks lowest above `owner`, `own` aside;
// null when there is none or no manager lists its stacking.
GdkWindow* lowestAbove(GdkWindow* owner, GdkWindow* own) {
    ::Display* display = GDK_WINDOW_XDISPLAY(own);
    const Atom stacking = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", True);
    if (stacking == None) {
        return nullptr;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    GdkWindow* found = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), stacking, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &left, &data) == Success &&
        type == XA_WINDOW && format == 32) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        const unsigned long ownerId = gdk_x11_window_get_xid(owner);
        const unsigned long ownId = gdk_x11_window_get_xid(own);
        bool aboveOwner = false;
        for (unsigned long i = 0; i < count && !found; ++i) {
            if (windows[i] == ownerId) {
                aboveOwner = true;
            } else if (aboveOwner && windows[i] != ownId) {
                found = gdk_x11_window_lookup_for_display(gdk_window_get_display(own), windows[i]);
            }
        }
    }
    if (data) {
        XFree(data);
    }
    return found;
}

// Right above the window's owner (the window it is transient for), else at the very bottom. A
// window manager keeps a window above the one it belongs to, but takes a request to stack it
// above a given one for a plain raise: it is put beneath the lowest of the program's windows
// above the owner instead. Lowering it outright would take the whole family down, or without a
// manager hide it beneath its owner.
void restack(GtkWidget* widget) {
    GdkWindow* own = gtk_widget_get_window(widget);
    if (!own) {
        return;
    }
    GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(widget));
    GdkWindow* ownerWindow =
        owner && gtk_widget_get_visible(GTK_WIDGET(owner)) ? gtk_widget_get_window(GTK_WIDGET(owner)) : nullptr;
    if (!ownerWindow) {
        gdk_window_lower(own);
    } else if (GdkWindow* next = lowestAbove(ownerWindow, own)) {
        gdk_window_restack(own, next, FALSE);
    } else {
        gdk_window_restack(own, ownerWindow, TRUE);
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
