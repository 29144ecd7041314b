#pragma once

// The keys of the toolkit's key events as a PC keyboard's key messages carry them: the
// virtual-key code and the key data (the keyboard's scan code, plus 256 for a key of the extended
// block). X key codes are not the PC's scan codes for the extended keys (Home, the arrows, Page Up
// ...), so those come from a table; the scan code of any other key is the evdev code under the X
// key code, which equals the PC's for the main block.

#include <cstdint>

class wxKeyEvent;

namespace platform {

struct WindowsKey {
    // 0 for a key the PC keyboard has no code for.
    int32_t virtualKey = 0;
    int32_t keyData = 0;

    bool operator==(const WindowsKey&) const = default;
};

// `wxKeyCode` as wxKeyEvent::GetKeyCode gives it; `hardwareKeyCode` the X key code of the event
// (GetRawKeyFlags under GTK), 0 when unknown.
WindowsKey windowsKeyOf(int32_t wxKeyCode, uint32_t hardwareKeyCode);
WindowsKey windowsKeyOf(const wxKeyEvent& event);

// Whether a key event's X key symbol (GetRawKeyCode under GTK) is the left Control key, which the
// key codes of the emulated display tell apart from the right one.
bool isLeftControlKey(uint32_t keySymbol);

} // namespace platform
