// The display library's palette pictures: however long the file, the colours it holds are read and
// the rest stay as they were.

#include "FuzzTarget.h"

#include "pagora/display/PagoraLibrary.h"

#include <array>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::array<platform::Color, 256> colours;
    colours.fill(0xABCDEF);
    const std::size_t read = decodePalette(fuzz::bytesOf(data, size), colours);
    const std::size_t expected = size > 54 ? std::min<std::size_t>((size - 54) / 4, 256) : 0;
    if (read != expected) {
        std::abort();
    }
    for (std::size_t i = read; i < colours.size(); ++i) {
        if (colours[i] != 0xABCDEF) {
            std::abort();
        }
    }
    return 0;
}
