/*
 * Sends made-up mouse and key events to an X server through the XTest extension, and takes
 * pictures of a window or of the whole screen. The input methods share one connection, opened by
 * the constructor and closed by the destructor, and they need that opening to have succeeded.
 * Requests are queued and flushed without waiting for the server; sync() is the call that waits.
 * Typed text and named keys both end in press(), while chord() sends its own key events. The
 * picture functions stand apart: each grab opens and closes a connection of its own and swaps
 * Xlib's error handler for that time.
 */
#include "platform/ui/ScreenInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

namespace platform {

// Inside the class this name hides Xlib's, hence `::Display` for the real one. A null `x` means
// that the connection could not be opened.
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
    // The connection stays open without the extension; only `error_` tells the difference.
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
    // Screen -1 is the one the pointer is on. The last argument of the XTest calls is a delay in
    // milliseconds, not a time stamp: CurrentTime is 0, so the event goes out at once.
    XTestFakeMotionEvent(display_->x, -1, x, y, CurrentTime);
    for (int i = 0; i < (doubleClick ? 2 : 1); ++i) {
        XTestFakeButtonEvent(display_->x, static_cast<unsigned>(button), True, CurrentTime);
        XTestFakeButtonEvent(display_->x, static_cast<unsigned>(button), False, CurrentTime);
    }
    XFlush(display_->x);
}

void ScreenInput::clickTwice(int x, int y, int pauseMs) {
    XTestFakeMotionEvent(display_->x, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_->x, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_->x, 1, False, CurrentTime);
    // The pause sits on the second press: the server waits it out after the first release, and
    // this call does not block for it.
    XTestFakeButtonEvent(display_->x, 1, True, static_cast<unsigned long>(pauseMs));
    XTestFakeButtonEvent(display_->x, 1, False, CurrentTime);
    XFlush(display_->x);
}

void ScreenInput::moveTo(int x, int y) {
    XTestFakeMotionEvent(display_->x, -1, x, y, CurrentTime);
    XFlush(display_->x);
}

void ScreenInput::drag(int fromX, int fromY, int toX, int toY) {
    constexpr int steps = 10;
    XTestFakeMotionEvent(display_->x, -1, fromX, fromY, CurrentTime);
    XTestFakeButtonEvent(display_->x, 1, True, CurrentTime);
    // The server has taken the press before the first move is sent.
    XSync(display_->x, False);
    // Multiplying before dividing keeps short drags exact: over 7 pixels step 1 adds 0, step 5
    // adds 3 and step 10 the full 7, so the release falls on the target.
    for (int i = 1; i <= steps; ++i) {
        // A pause per step lets the program see each move rather than one jump.
        XTestFakeMotionEvent(display_->x, -1, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps,
                             20);
    }
    XTestFakeButtonEvent(display_->x, 1, False, 20);
    XFlush(display_->x);
}

void ScreenInput::sync() {
    XSync(display_->x, False);
}

bool ScreenInput::pointerFree() {
    const Window root = DefaultRootWindow(display_->x);
    // A grab succeeds only while no other client holds the pointer, so trying one is the question
    // itself. It is given back at once, and the sync below makes sure the server has done so
    // before the caller goes on.
    const int answer = XGrabPointer(display_->x, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                                    None, CurrentTime);
    if (answer == GrabSuccess) {
        XUngrabPointer(display_->x, CurrentTime);
    }
    XSync(display_->x, False);
    return answer == GrabSuccess;
}

// Returns false, with nothing sent, when no key of the current keyboard map carries the symbol.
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

// Takes modifiers and a last key joined by '+'. "ctrl+shift+F5" holds Control and Shift, then
// strikes F5. The whole text is checked before the first event goes out, so a refused chord leaves
// no key down. Unlike press(), it adds no Shift of its own.
bool ScreenInput::chord(std::string_view keys) {
    std::vector<KeyCode> held;
    std::size_t start = 0;
    for (std::size_t plus = keys.find('+'); plus != std::string_view::npos && plus > start;
         plus = keys.find('+', start)) {
        const std::string_view modifier = keys.substr(start, plus - start);
        const KeySym keysym = modifier == "ctrl"    ? XK_Control_L
                              : modifier == "alt"   ? XK_Alt_L
                              : modifier == "shift" ? XK_Shift_L
                                                    : NoSymbol;
        const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display_->x, keysym);
        if (code == 0) {
            // `start` still points at the unknown modifier, so the rest keeps its '+' and is
            // refused below.
            break;
        }
        held.push_back(code);
        start = plus + 1;
    }
    const KeySym last = XStringToKeysym(std::string(keys.substr(start)).c_str());
    const KeyCode code = last == NoSymbol ? 0 : XKeysymToKeycode(display_->x, last);
    if (code == 0 || keys.substr(start).find('+') != std::string_view::npos) {
        return false;
    }
    for (const KeyCode modifier : held) {
        XTestFakeKeyEvent(display_->x, modifier, True, CurrentTime);
    }
    XTestFakeKeyEvent(display_->x, code, True, CurrentTime);
    XTestFakeKeyEvent(display_->x, code, False, CurrentTime);
    // Released in the reverse order of pressing, as a hand would.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        XTestFakeKeyEvent(display_->x, *it, False, CurrentTime);
    }
    XFlush(display_->x);
    return true;
}

// Stops at the first character it cannot send; those before it have already been typed.
bool ScreenInput::type(std::u16string_view text) {
    for (const char16_t c : text) {
        // Latin-1 characters are their own key symbols.
        if (c > 0xFF || !press(c == u'\n' ? XK_Return : static_cast<KeySym>(c))) {
            return false;
        }
    }
    return true;
}

namespace {

// The connection a picture is being taken through, and the X error it met. A window may go, or
// stop being shown, between the question for its size and the picture (a menu that closes): the
// server answers that with an error, which Xlib's own handler would end the process for.
::Display* grabbing = nullptr;
// Xlib has one error handler for the whole process, so this state serves one grab at a time.
int grabError = 0;
XErrorHandler handlerBeforeGrab = nullptr;

int noteGrabError(::Display* display, XErrorEvent* event) {
    if (display == grabbing) {
        grabError = event->error_code;
        return 0;
    }
    // Errors of other connections still go to the handler that was there before.
    return handlerBeforeGrab ? handlerBeforeGrab(display, event) : 0;
}

} // namespace

// Read from the X server itself: a second grab through the toolkit's screen context answered the
// picture of the first.
BitmapResult grabScreen() {
    return grabWindow(0);
}

BitmapResult grabWindow(unsigned long window) {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return {Bitmap(), "no X display to take a picture of"};
    }
    // Window 0 stands for the root window, which is the whole screen.
    const Window shown = window == 0 ? DefaultRootWindow(display) : window;
    grabbing = display;
    grabError = 0;
    handlerBeforeGrab = XSetErrorHandler(noteGrabError);
    XWindowAttributes attributes{};
    const bool viewable =
        XGetWindowAttributes(display, shown, &attributes) != 0 && attributes.map_state == IsViewable;
    XImage* image = viewable ? XGetImage(display, shown, 0, 0, static_cast<unsigned>(attributes.width),
                                         static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)
                             : nullptr;
    // Errors arrive asynchronously: the sync brings in any still on the way while noteGrabError is
    // in place to catch them.
    XSync(display, False);
    XSetErrorHandler(handlerBeforeGrab);
    grabbing = nullptr;
    if (!viewable || grabError != 0) {
        if (image) {
            XDestroyImage(image);
        }
        XCloseDisplay(display);
        return {Bitmap(), "window " + std::to_string(window) + " is not shown"};
    }
    if (!image) {
        XCloseDisplay(display);
        return {Bitmap(), "the X display gave no picture of its screen"};
    }
    BitmapResult result = Bitmap::create(attributes.width, attributes.height);
    // Each colour of a pixel as 8 bits, whatever the screen's depth gives it.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        // Without this the loop below would find no set bit to stop at.
        if (mask == 0) {
            return 0U;
        }
        int shift = 0;
        while (((mask >> shift) & 1U) == 0) {
            ++shift;
        }
        const unsigned long top = mask >> shift;
        // Scales the mask's range to 0..255. With mask 0xF800 the shift is 11 and `top` 31, so a
        // field of 31 gives 255 and one of 16 gives 131.
        return static_cast<unsigned>(((pixel & mask) >> shift) * 255U / top);
    };
    // When the bitmap could not be made, the loop is skipped and the failed result is returned as
    // it is.
    for (int y = 0; result.ok() && y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            result.bitmap.setPixel(x, y,
                                   0xFF000000U | (channel(pixel, image->red_mask) << 16) |
                                       (channel(pixel, image->green_mask) << 8) | channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return result;
}

} // namespace platform
