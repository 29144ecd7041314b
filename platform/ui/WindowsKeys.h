#pragma once

// The keys of the toolkit's key events as a PC keyboard's key messages carry them: the
// virtual-key code and the key data (the keyboard's scan code, plus 256 for a key of the extended
// block). X key codes are not the PC's scan codes for the extended keys (Home, the arrows, Page Up
// ...), so those come from a table; the scan code of any other key is the evdev code under the X
// key code, which equals the PC's for the main block.

#include <cstdint>
#include <optional>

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

// The character that a PC keyboard's character message carries for a character event of the
// toolkit; none for a key that types no character there. The toolkit sends character events for
// the function keys, the cursor block and Delete too: `unicodeKey` (wxKeyEvent::GetUnicodeKey) is
// WXK_NONE for most of them, and Delete comes as the character 127, which the PC keyboard's Delete
// key does not type.
std::optional<uint32_t> windowsCharacterOf(int32_t wxKeyCode, int32_t unicodeKey);

// Whether a key event's X key symbol (GetRawKeyCode under GTK) is the left Control key, which the
// key codes of the emulated display tell apart from the right one.
bool isLeftControlKey(uint32_t keySymbol);

} // namespace platform
