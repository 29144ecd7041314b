#pragma once

// Real input and pictures of the X screen, for the drivers that work a program's windows as a user
// would: the mouse and keys go through the X server (the XTest extension), so the windows get the
// same events as from the devices.

#include "platform/Bitmap.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class ScreenInput {
public:
    // Opens its own connection to the display the program shows on; check ok() before use.
    ScreenInput();
    ~ScreenInput();
    ScreenInput(const ScreenInput&) = delete;
    ScreenInput& operator=(const ScreenInput&) = delete;

    // Empty when the display and its XTest extension are there, else why not.
    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }

    // Moves the pointer to the screen point and presses and releases a button there (1 left,
    // 3 right); twice for a double click.
    void click(int x, int y, int button, bool doubleClick);
    // Clicks the left button twice at the screen point, the second press `pauseMs` after the first
    // release: the X server keeps that pace, whatever holds up the sender.
    void clickTwice(int x, int y, int pauseMs);
    // Moves the pointer to the screen point: on a screen without a window manager the keys go to
    // the window under it.
    void moveTo(int x, int y);
    // Presses the left button at one screen point, moves the pointer to the other in small steps,
    // as a hand does, and releases it there.
    void drag(int fromX, int fromY, int toX, int toY);
    // Whether no window holds the pointer: a program that keeps it after a drag takes every click,
    // the window manager's too.
    bool pointerFree();
    // Presses and releases the key of an X key name ("Return", "F10", "a"); false for an unknown
    // name.
    bool key(std::string_view name);
    // Holds modifiers while it presses a key: "ctrl+alt+Escape", "alt+F4" (ctrl, alt and shift
    // before the key's X name); false for an unknown name.
    bool chord(std::string_view keys);
    // Types each character of a Latin-1 text, with Shift where the keyboard needs it; false when a
    // character has no key.
    bool type(std::u16string_view text);
    // Returns once the X server has taken the input sent so far and handed its events on.
    void sync();

private:
    bool press(unsigned long keysym);

    struct Display;
    std::unique_ptr<Display> display_;
    std::string error_;
};

// The whole screen as the X server shows it.
BitmapResult grabScreen();
// One window of the screen by its X id; a menu that the toolkit shows in a window of its own is
// missing from the picture of the whole screen on a server without a compositor. A window that is
// not shown, or goes while its picture is taken, gives an error, and the process goes on.
BitmapResult grabWindow(unsigned long window);

} // namespace platform
