#include "platform/ui/WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

} // namespace platform
