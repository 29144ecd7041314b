/*
 * Checks how wxWidgets key events become the key codes and characters that the views work with. A
 * key passes through two stages: windowsKeyOf turns the toolkit's key code and the X key code into
 * a virtual key with key data, and viewKeyCode combines that pair with the state of Control and
 * Shift. The first test runs both stages together, the second the first stage alone. Characters
 * take a separate route through windowsCharacterOf, which sees no X key code.
 */
#include "lumeno/views/ViewKeys.h"
#include "platform/ui/WindowsKeys.h"

#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/event.h>

#include <optional>
#include <string>

namespace {

// X key codes of a PC keyboard under the evdev driver.
constexpr uint32_t xKeyA = 38;
constexpr uint32_t xKeyHome = 110;
constexpr uint32_t xKeyLeft = 113;
constexpr uint32_t xKeyF10 = 76;
constexpr uint32_t xKeyTab = 23;

struct Case {
    const char* name;
    int wxKeyCode;
    uint32_t xKeyCode;
    // The modifiers belong to the row and not to the event, because viewKeyCode takes them as
    // separate arguments.
    bool leftControl;
    bool shift;
    // The flag does not simply mean "no character": plain Tab expects 9 with true, while Enter
    // expects 13 with false.
    ViewKeyCode expected;
};

// Control is looked at before Shift: F2 with both held expects 632, one above Ctrl+F1 (631), and
// not a code next to Shift+F1 (340). Letters count up from Ctrl+A, so Ctrl+Z is 601 + 25 = 626. X
// key code 79 stands in two rows, since one physical key is both Home and 7 on the numeric pad;
// only the wx code separates 327 from 103.
const Case cases[] = {
    {"letter A", 'A', xKeyA, false, false, {65, false}},
    {"Ctrl+A", 'A', xKeyA, true, false, {601, true}},
    {"Ctrl+Z", 'Z', 52, true, false, {626, true}},
    {"Ctrl+F1", WXK_F1, 67, true, false, {631, true}},
    {"Ctrl+F10", WXK_F10, xKeyF10, true, false, {640, true}},
    {"Ctrl+Left", WXK_LEFT, xKeyLeft, true, false, {371, true}},
    {"Ctrl+Up", WXK_UP, 111, true, false, {580, true}},
    {"Ctrl+Right", WXK_RIGHT, 114, true, false, {372, true}},
    {"Ctrl+Down", WXK_DOWN, 116, true, false, {581, true}},
    {"Shift+F1", WXK_F1, 67, false, true, {340, true}},
    {"Shift+F10", WXK_F10, xKeyF10, false, true, {349, true}},
    {"Shift+Tab", WXK_TAB, xKeyTab, false, true, {271, true}},
    {"Shift+Left", WXK_LEFT, xKeyLeft, false, true, {592, true}},
    {"Shift+Up", WXK_UP, 111, false, true, {590, true}},
    {"Shift+Right", WXK_RIGHT, 114, false, true, {593, true}},
    {"Shift+Down", WXK_DOWN, 116, false, true, {591, true}},
    {"Control wins over Shift", WXK_F2, 68, true, true, {632, true}},
    {"Ctrl+Shift+A", 'A', xKeyA, true, true, {601, true}},
    {"Shift+A stays the letter", 'A', xKeyA, false, true, {65, false}},
    {"Home", WXK_HOME, xKeyHome, false, false, {327, true}},
    {"Home of the numeric pad", WXK_NUMPAD_HOME, 79, false, false, {327, true}},
    {"Page Up", WXK_PAGEUP, 112, false, false, {329, true}},
    {"Page Down", WXK_PAGEDOWN, 117, false, false, {337, true}},
    {"End", WXK_END, 115, false, false, {335, true}},
    {"Left", WXK_LEFT, xKeyLeft, false, false, {331, true}},
    {"Up", WXK_UP, 111, false, false, {328, true}},
    {"Right", WXK_RIGHT, 114, false, false, {333, true}},
    {"Down", WXK_DOWN, 116, false, false, {336, true}},
    {"Insert", WXK_INSERT, 118, false, false, {338, true}},
    {"Delete", WXK_DELETE, 119, false, false, {339, true}},
    {"F1", WXK_F1, 67, false, false, {315, true}},
    {"F10", WXK_F10, xKeyF10, false, false, {324, true}},
    {"F11", WXK_F11, 95, false, false, {325, true}},
    {"F12", WXK_F12, 96, false, false, {326, true}},
    {"Tab", WXK_TAB, xKeyTab, false, false, {9, true}},
    {"Enter", WXK_RETURN, 36, false, false, {13, false}},
    {"digit 7", '7', 16, false, false, {55, false}},
    {"7 of the numeric pad", WXK_NUMPAD7, 79, false, false, {103, false}},
};

TEST(KeyMapping, KeyEventsGiveTheCodesOfTheEmulatedDisplay) {
    for (const Case& c : cases) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = c.wxKeyCode;
        // wxGTK keeps the hardware key code in the raw flags, so the test has to fill this field
        // for windowsKeyOf to see a physical key.
        event.m_rawFlags = c.xKeyCode;
        const platform::WindowsKey key = platform::windowsKeyOf(event);
        EXPECT_EQ(viewKeyCode(key.virtualKey, key.keyData, c.leftControl, c.shift), c.expected) << c.name;
    }
}

TEST(KeyMapping, KeyDataFollowsTheOriginalKeyboard) {
    struct KeyCase {
        int wxKeyCode;
        uint32_t xKeyCode;
        platform::WindowsKey expected;
    };
    // For keys of the main block the key data is the X key code less 8: A gives 38 - 8 = 30 and
    // Space 65 - 8 = 57. The separate Home key has 256 added to the 71 of its numeric pad twin,
    // giving 327. The rows with X key code 0 require that the wx code alone is enough to find the
    // key data.
    const KeyCase keys[] = {
        {'A', xKeyA, {65, 30}},      {'a', xKeyA, {65, 30}},         {WXK_HOME, xKeyHome, {36, 327}},
        {WXK_F10, xKeyF10, {121, f10KeyData}}, {WXK_NUMPAD_HOME, 79, {36, 71}}, {WXK_SPACE, 65, {32, 57}},
        {'5', 14, {53, 6}},          {WXK_F1, 0, {112, 59}},         {WXK_LEFT, 0, {37, 331}},
    };
    for (const KeyCase& k : keys) {
        EXPECT_EQ(platform::windowsKeyOf(k.wxKeyCode, k.xKeyCode), k.expected) << k.wxKeyCode;
    }
}

// The toolkit sends a character event for every key; the PC keyboard only for the keys that type.
TEST(KeyMapping, OnlyKeysThatTypeGiveACharacter) {
    struct CharCase {
        const char* name;
        int wxKeyCode;
        int unicodeKey;
        std::optional<uint32_t> expected;
    };
    // The Unicode key supplies the value, as 'A' with 'a' gives 97 and a umlaut needs no wx key
    // code. It cannot decide alone, though: Delete carries a Unicode key and must still give
    // nothing, while Tab, Escape and Backspace do give their control characters.
    const CharCase characters[] = {
        {"F1", WXK_F1, WXK_NONE, std::nullopt},
        {"Shift+F1", WXK_F1, WXK_NONE, std::nullopt},
        {"Up", WXK_UP, WXK_NONE, std::nullopt},
        {"Home", WXK_HOME, WXK_NONE, std::nullopt},
        {"Delete", WXK_DELETE, WXK_DELETE, std::nullopt},
        {"Delete of the numeric pad", WXK_NUMPAD_DELETE, WXK_NONE, std::nullopt},
        {"a", 'A', 'a', 97},
        {"Shift+a", 'A', 'A', 65},
        {"a umlaut", WXK_NONE, 0xE4, 0xE4},
        {"7 of the numeric pad", WXK_NUMPAD7, '7', 55},
        {"Enter", WXK_RETURN, WXK_RETURN, 13},
        {"Enter of the numeric pad", WXK_NUMPAD_ENTER, WXK_RETURN, 13},
        {"Tab", WXK_TAB, WXK_TAB, 9},
        {"Escape", WXK_ESCAPE, WXK_ESCAPE, 27},
        {"Backspace", WXK_BACK, WXK_BACK, 8},
        {"Ctrl+P", WXK_CONTROL_P, WXK_CONTROL_P, 16},
    };
    for (const CharCase& c : characters) {
        EXPECT_EQ(platform::windowsCharacterOf(c.wxKeyCode, c.unicodeKey), c.expected) << c.name;
    }
}

TEST(KeyMapping, OnlyTheLeftControlKeyCounts) {
    // These are X keysyms, not the key codes used above: 0xffe3 is Control_L and 0xffe4 is
    // Control_R.
    EXPECT_TRUE(platform::isLeftControlKey(0xffe3));
    EXPECT_FALSE(platform::isLeftControlKey(0xffe4));
}

} // namespace
