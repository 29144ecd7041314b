#pragma once

// The key codes that a key pressed in a surface window gives the module and the emulated display
// of a controller. The window hands in the key as a PC keyboard's key message carries it
// (virtual-key code and key data, see platform/ui/WindowsKeys.h) and the state of the left Control
// key and of Shift; the codes of the emulated display are 256 plus the scan code for the cursor
// block and the function keys, and codes of their own for the modified keys.

#include <cstdint>

struct ViewKeyCode {
    int16_t code = 0;
    // Whether the code goes into the key queue of the module's embedded display too.
    bool toDisplay = false;

    bool operator==(const ViewKeyCode&) const = default;
};

// Without an embedded display the window uses nothing of the answer: the module gets no key.
ViewKeyCode viewKeyCode(int32_t virtualKey, int32_t keyData, bool leftControl, bool shift);

// The key data of F10, which reaches the window as a system key and is handled as a key press
// both when it goes down and when it goes up.
constexpr int32_t f10KeyData = 68;
