/*
 * Translates a pressed key in passes over one running code: left Control, then Shift, then the key
 * data, and Tab last. Each pass tests what the earlier ones left, so their order decides which
 * modifier wins. A translated code is also marked for the display, while a key that no pass
 * matches keeps its virtual-key code and goes to the module alone.
 */
#include "lumeno/views/ViewKeys.h"

namespace {

// The PC keyboard's virtual-key codes, which the models' key numbers use.
constexpr int32_t keyTab = 9;
constexpr int32_t keyPageUp = 33;
constexpr int32_t keyPageDown = 34;
constexpr int32_t keyEnd = 35;
constexpr int32_t keyHome = 36;
constexpr int32_t keyLeft = 37;
constexpr int32_t keyUp = 38;
constexpr int32_t keyRight = 39;
constexpr int32_t keyDown = 40;
constexpr int32_t keyInsert = 45;
constexpr int32_t keyDelete = 46;
constexpr int32_t keyF1 = 112;
constexpr int32_t keyF10 = 121;
constexpr int32_t keyF12 = 123;

// The key data of the keys of the main block stay at or below Caps Lock's scan code.
constexpr int32_t lastMainBlockKeyData = 58;

bool between(int32_t code, int32_t first, int32_t last) {
    return code >= first && code <= last;
}

} // namespace

ViewKeyCode viewKeyCode(int32_t virtualKey, int32_t keyData, bool leftControl, bool shift) {
    int32_t code = virtualKey;
    bool toDisplay = false;
    const auto give = [&](int32_t value) {
        code = value;
        toDisplay = true;
    };
    if (leftControl) {
        // A (65) becomes 601 and Z (90) becomes 626.
        if (between(code, 'A', 'Z')) {
            give(code + 536);
        } else if (between(code, keyF1, keyF10)) {
            // F1 (112) becomes 631 and F10 becomes 640. F11 and F12 are outside this range and
            // fall through to the key data pass.
            give(code + 519);
        } else if (code == keyLeft) {
            give(371);
        } else if (code == keyUp) {
            give(580);
        } else if (code == keyRight) {
            give(372);
        } else if (code == keyDown) {
            give(581);
        }
    }
    // Tested on what Control made of the key, so Control wins over Shift.
    if (shift) {
        if (between(code, keyF1, keyF10)) {
            // F1 becomes 340 and F10 349. After Control, F1 is already 631 and no longer matches.
            give(code + 228);
        } else if (code == keyTab) {
            give(271);
        } else if (code == keyLeft) {
            give(592);
        } else if (code == keyUp) {
            give(590);
        } else if (code == keyRight) {
            give(593);
        } else if (code == keyDown) {
            give(591);
        }
    }
    // Codes given by Control or Shift lie above 255 and match no case below, so they pass through
    // unchanged.
    if (keyData > lastMainBlockKeyData) {
        switch (code) {
        case keyPageUp:
            give(329);
            break;
        case keyPageDown:
            give(337);
            break;
        case keyEnd:
            give(335);
            break;
        case keyHome:
            give(327);
            break;
        case keyLeft:
            give(331);
            break;
        case keyUp:
            give(328);
            break;
        case keyRight:
            give(333);
            break;
        case keyDown:
            give(336);
            break;
        case keyInsert:
            give(338);
            break;
        case keyDelete:
            give(339);
            break;
        default:
            if (between(code, keyF1, keyF12)) {
                // F1 becomes 315, F10 324 and F12 326.
                give(code + 203);
            }
            break;
        }
    }
    // Plain Tab keeps its code 9 but still goes to the display; Shift+Tab has become 271 and is
    // marked already.
    if (code == keyTab) {
        toDisplay = true;
    }
    return {static_cast<int16_t>(code), toDisplay};
}
