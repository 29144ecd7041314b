/*
 * Turns the toolkit's key events into the virtual-key code and scan code that a PC keyboard would
 * report. A fixed table is searched first; a key it lacks gets its virtual key from its letter or
 * digit and its scan code from the X key code. Separate functions, sharing no state with that
 * lookup, give the typed character and recognise the left Control key.
 */
#include "platform/ui/WindowsKeys.h"

#include <wx/defs.h>
#include <wx/event.h>

#include <array>

namespace platform {

namespace {

// Added to the scan code of a key in the extended block: Home is 256 + 71 = 327, the numeric pad's
// Home plain 71.
constexpr int32_t extended = 256;

struct TableKey {
    int32_t wxKeyCode;
    WindowsKey key;
};

// The keys whose codes differ between the toolkit and the PC keyboard. The numeric pad
// without Num Lock sends the same scan codes as the extended block, without its flag.
constexpr std::array<TableKey, 59> keyTable{{
    {WXK_BACK, {8, 14}},
    {WXK_TAB, {9, 15}},
    {WXK_RETURN, {13, 28}},
    {WXK_ESCAPE, {27, 1}},
    {WXK_SPACE, {32, 57}},
    {WXK_PAGEUP, {33, extended + 73}},
    {WXK_PAGEDOWN, {34, extended + 81}},
    {WXK_END, {35, extended + 79}},
    {WXK_HOME, {36, extended + 71}},
    {WXK_LEFT, {37, extended + 75}},
    {WXK_UP, {38, extended + 72}},
    {WXK_RIGHT, {39, extended + 77}},
    {WXK_DOWN, {40, extended + 80}},
    {WXK_INSERT, {45, extended + 82}},
    {WXK_DELETE, {46, extended + 83}},
    {WXK_NUMPAD_PAGEUP, {33, 73}},
    {WXK_NUMPAD_PAGEDOWN, {34, 81}},
    {WXK_NUMPAD_END, {35, 79}},
    {WXK_NUMPAD_HOME, {36, 71}},
    {WXK_NUMPAD_LEFT, {37, 75}},
    {WXK_NUMPAD_UP, {38, 72}},
    {WXK_NUMPAD_RIGHT, {39, 77}},
    {WXK_NUMPAD_DOWN, {40, 80}},
    {WXK_NUMPAD_INSERT, {45, 82}},
    {WXK_NUMPAD_DELETE, {46, 83}},
    {WXK_NUMPAD_ENTER, {13, extended + 28}},
    {WXK_NUMPAD0, {96, 82}},
    {WXK_NUMPAD1, {97, 79}},
    {WXK_NUMPAD2, {98, 80}},
    {WXK_NUMPAD3, {99, 81}},
    {WXK_NUMPAD4, {100, 75}},
    {WXK_NUMPAD5, {101, 76}},
    {WXK_NUMPAD6, {102, 77}},
    {WXK_NUMPAD7, {103, 71}},
    {WXK_NUMPAD8, {104, 72}},
    {WXK_NUMPAD9, {105, 73}},
    {WXK_NUMPAD_MULTIPLY, {106, 55}},
    {WXK_NUMPAD_ADD, {107, 78}},
    {WXK_NUMPAD_SUBTRACT, {109, 74}},
    {WXK_NUMPAD_DECIMAL, {110, 83}},
    {WXK_NUMPAD_DIVIDE, {111, extended + 53}},
    {WXK_F1, {112, 59}},
    {WXK_F2, {113, 60}},
    {WXK_F3, {114, 61}},
    {WXK_F4, {115, 62}},
    {WXK_F5, {116, 63}},
    {WXK_F6, {117, 64}},
    {WXK_F7, {118, 65}},
    {WXK_F8, {119, 66}},
    {WXK_F9, {120, 67}},
    {WXK_F10, {121, 68}},
    {WXK_F11, {122, 87}},
    {WXK_F12, {123, 88}},
    {WXK_SHIFT, {16, 42}},
    {WXK_CONTROL, {17, 29}},
    {WXK_ALT, {18, 56}},
    {WXK_PAUSE, {19, 69}},
    {WXK_CAPITAL, {20, 58}},
    {WXK_NUMLOCK, {144, 69}},
}};

// X key codes are the evdev codes plus 8.
constexpr uint32_t xKeyCodeOffset = 8;

} // namespace

// A table hit ignores `hardwareKeyCode`, so those keys come out the same even when it is 0.
WindowsKey windowsKeyOf(int32_t wxKeyCode, uint32_t hardwareKeyCode) {
    for (const TableKey& entry : keyTable) {
        if (entry.wxKeyCode == wxKeyCode) {
            return entry.key;
        }
    }
    WindowsKey key;
    // Letters and digits have their upper-case ASCII codes as virtual keys. Another character,
    // such as ';', keeps 0 here and can still get a scan code below.
    if ((wxKeyCode >= 'A' && wxKeyCode <= 'Z') || (wxKeyCode >= '0' && wxKeyCode <= '9')) {
        key.virtualKey = wxKeyCode;
    } else if (wxKeyCode >= 'a' && wxKeyCode <= 'z') {
        key.virtualKey = wxKeyCode - 'a' + 'A';
    }
    // The first test keeps the unsigned subtraction from wrapping and leaves keyData at 0 for an
    // unknown key code; the second keeps the result clear of the extended flag. X key code 38, the
    // A key, gives 38 - 8 = 30.
    if (hardwareKeyCode > xKeyCodeOffset && hardwareKeyCode - xKeyCodeOffset < extended) {
        key.keyData = static_cast<int32_t>(hardwareKeyCode - xKeyCodeOffset);
    }
    return key;
}

WindowsKey windowsKeyOf(const wxKeyEvent& event) {
    return windowsKeyOf(event.GetKeyCode(), event.GetRawKeyFlags());
}

std::optional<uint32_t> windowsCharacterOf(int32_t wxKeyCode, int32_t unicodeKey) {
    // Delete is told by its key code, since its character 127 would pass the WXK_NONE test.
    if (unicodeKey == WXK_NONE || wxKeyCode == WXK_DELETE) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(unicodeKey);
}

bool isLeftControlKey(uint32_t keySymbol) {
    // GDK_KEY_Control_L.
    return keySymbol == 0xffe3;
}

} // namespace platform
