#include "platform/ui/ScreenInput.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace platform {

struct ScreenInput::Display {
    ::Display* x = nullptr;
};

ScreenInput::ScreenInput() : display_(std::make_unique<Display>()) {
    display_->x = XOpenDisplay(nullptr);
    if (!display_->x) {
        error_ = "no X display to send input to";
        return;
    }
    int event = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display_->x, &event, &errorBase, &major, &minor)) {
        error_ = "the X display has no XTest extension";
    }
}

ScreenInput::~ScreenInput() {
    if (display_->x) {
        XCloseDisplay(display_->x);
    }
}

void ScreenInput::click(int x, int y, int button, bool doubleClick) {
    XTestFakeMotionEvent(display_->x, -1, x, y, CurrentTime);
    for (int i = 0; i < (doubleClick ? 2 : 1); ++i) {
        XTestFakeButtonEvent(display_->x, static_cast<unsigned>(button), True, CurrentTime);
        XTestFakeButtonEvent(display_->x, static_cast<unsigned>(button), False, CurrentTime);
    }
    XFlush(display_->x);
}

bool ScreenInput::press(unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display_->x, keysym);
    if (code == 0) {
        return false;
    }
    // A character on the key's second level needs Shift.
    const bool shifted = XkbKeycodeToKeysym(display_->x, code, 0, 0) != keysym &&
                         XkbKeycodeToKeysym(display_->x, code, 0, 1) == keysym;
    const KeyCode shift = XKeysymToKeycode(display_->x, XK_Shift_L);
    if (shifted) {
        XTestFakeKeyEvent(display_->x, shift, True, CurrentTime);
    }
    XTestFakeKeyEvent(display_->x, code, True, CurrentTime);
    XTestFakeKeyEvent(display_->x, code, False, CurrentTime);
    if (shifted) {
        XTestFakeKeyEvent(display_->x, shift, False, CurrentTime);
    }
    XFlush(display_->x);
    return true;
}

bool ScreenInput::key(std::string_view name) {
    const KeySym keysym = XStringToKeysym(std::string(name).c_str());
    return keysym != NoSymbol && press(keysym);
}

bool ScreenInput::type(std::u16string_view text) {
    for (const char16_t c : text) {
        // Latin-1 characters are their own key symbols.
        if (c > 0xFF || !press(c == u'\n' ? XK_Return : static_cast<KeySym>(c))) {
            return false;
        }
    }
    return true;
}

BitmapResult grabScreen() {
    wxScreenDC screen;
    const wxSize size = screen.GetSize();
    wxBitmap picture(size.x, size.y, 24);
    {
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    const wxImage image = picture.ConvertToImage();
    BitmapResult result = Bitmap::create(size.x, size.y);
    if (!result.ok()) {
        return result;
    }
    const unsigned char* rgb = image.GetData();
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const unsigned char* p = rgb + (static_cast<std::size_t>(y) * size.x + x) * 3;
            result.bitmap.setPixel(x, y, 0xFF000000U | (static_cast<std::uint32_t>(p[0]) << 16) |
                                             (static_cast<std::uint32_t>(p[1]) << 8) | p[2]);
        }
    }
    return result;
}

} // namespace platform
