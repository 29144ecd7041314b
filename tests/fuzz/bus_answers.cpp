// The checked readers of what a bus's controllers send, on their own: the head of struct.lst's
// controllers with the shares of a cyclic answer placed into images, a display descriptor, run-
// length data decoded into the display's buffer, and the text and pixels read from the block.
// Input: 14 shorts of the head (two controllers), the cyclic answer's head and shares, then the
// descriptor and the compressed display data.

#include "FuzzTarget.h"
#include "common/link/BusLayout.h"
#include "platform/ByteOrder.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::size_t headShorts = 14;
    if (size < 2 * headShorts + CyclicHead::size + 8) {
        return 0;
    }
    struct_header head;
    const struct_header::List lists[] = {struct_header::List::ParamLen,     struct_header::List::ProcLen,
                                         struct_header::List::FlagLen,      struct_header::List::IOLen,
                                         struct_header::List::CtrID,        struct_header::List::ParamAlignCorr,
                                         struct_header::List::ProcAlignCorr};
    for (std::size_t i = 0; i < headShorts; ++i) {
        head.append(lists[i % 7], platform::loadLittleEndian<int16_t>(data + 2 * i));
    }
    head.setAlignment(static_cast<int16_t>(data[0] % 9));
    const BusLayout bus(head);
    std::size_t at = 2 * headShorts;

    constexpr std::size_t imageSize = 65536;
    std::vector<uint8_t> images(5 * imageSize);
    const ShareImages target{images.data(),
                             images.data() + imageSize,
                             images.data() + 2 * imageSize,
                             images.data() + 3 * imageSize,
                             images.data() + 4 * imageSize,
                             imageSize};
    const std::optional<CyclicHead> cyclic = readCyclicHead(std::span(data + at, CyclicHead::size));
    at += CyclicHead::size;
    if (cyclic) {
        const auto shares = static_cast<std::size_t>(cyclic->sharesLength());
        if (shares <= size - at) {
            for (int k = 0; k < bus.count(); ++k) {
                placeShares(bus, k, *cyclic, std::span(data + at, shares), target);
            }
        }
    }
    fuzz::keep(static_cast<uint64_t>(bus.processReceiveOffset(1)) + static_cast<uint64_t>(bus.paramSendOffset(1)));

    if (size - at < 8) {
        return 0;
    }
    std::array<uint8_t, 8> descriptor{};
    std::copy_n(data + at, 8, descriptor.begin());
    at += 8;
    const DisplayFormat format = readDisplayFormat(descriptor);
    fuzz::check(format.bufferSize <= DisplayFormat::maxBufferSize, "a display buffer beyond the limit");
    std::vector<uint8_t> buffer(format.bufferSize + 256);
    const std::optional<std::size_t> written = decodeRunLength(std::span(data + at, size - at), buffer);
    fuzz::check(!written || *written <= buffer.size(), "decoded data past the buffer");
    fuzz::keep(displayText(format, buffer).size());
    uint64_t pixels = 0;
    forEachDisplayPixel(format, data[1] & 1, buffer, [&](int x, int y) {
        fuzz::check(x >= 0 && x < format.width && y >= 0 && y < format.height, "a pixel off the display");
        ++pixels;
    });
    fuzz::keep(pixels);
    return 0;
}
