#include "pagora/Pagora.h"

#include <array>

namespace {

// A stand-in until the display emulation loads its palette: the sixteen basic display colours,
// and black for the entries that the loaded palette will fill.
constexpr std::array<int32_t, 16> basicColours = {
    0x000000, 0x7F0000, 0x007F00, 0x7F7F00, 0x00007F, 0x7F007F, 0x007F7F, 0xC0C0C0,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

} // namespace

extern "C" void html_delete() {
    // Without an open documentation set there is nothing to close.
}

extern "C" int32_t html_getColor(int16_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= basicColours.size()) {
        return 0;
    }
    return basicColours[static_cast<std::size_t>(index)];
}
