// What the controller sends back over the USB-serial bridge: answers of requests, burst blocks and
// long answers fetched block by block, in an order and with a delivery speed that the input
// chooses. The first byte gives how many bytes arrive per look at the queue, then each step
// takes one byte saying what the library reads next; the rest is the line's byte stream.

#include "FuzzBridge.h"
#include "FuzzTarget.h"

#include <vector>

namespace {

constexpr int maxSteps = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const fuzz::FundelFolder folder;
    fuzz::writeFile(fuzz::processFolder() / "cclSerial.ini", "[General]\r\nPort=7\r\nDelayPerByte=0\r\n");
    // The steps are read from the end of the input, the line's bytes from its start.
    std::size_t stepsLeft = std::min<std::size_t>(maxSteps, (size - 1) / 4);
    const std::string_view line = fuzz::bytesOf(data + 1, size - 1 - stepsLeft);
    const uint8_t* steps = data + size - stepsLeft;

    auto bridge = std::make_shared<fuzz::ByteStreamBridge>(line, data[0] % 8);
    serilo::LibraryOptions options = fuzz::fuzzLibraryOptions(fuzz::processFolder(), bridge);
    options.userSettingsFile = fuzz::processFolder() / "cclSerial.ini";
    serilo::ConnectionLibrary library(options);
    fuzz::check(library.openConnection("7") == 0, "the bridge did not open");

    for (; stepsLeft > 0 && !bridge->exhausted(); --stepsLeft, ++steps) {
        const uint8_t step = *steps;
        switch (step % 3) {
        case 0: {
            std::vector<uint8_t> buffer(serilo::maxFrameData);
            const int got = library.receiveAnswer(buffer.data());
            fuzz::check(got <= serilo::maxFrameData, "an answer longer than a frame");
            uint8_t cmd1 = 0;
            uint8_t cmd2 = 0;
            library.getCmdBytes(&cmd1, &cmd2);
            uint8_t blockId = 0;
            library.getExtInfo(1, &blockId);
            break;
        }
        case 1: {
            std::vector<uint8_t> buffer(serilo::maxBurstBlock);
            const int got = library.getBurstBlock(buffer.data());
            fuzz::check(got <= serilo::maxBurstBlock, "a burst block longer than the buffer");
            break;
        }
        default: {
            // The caller's buffer holds exactly what it asks for, so that any write past it shows.
            const int total = (step / 3) * 17;
            std::vector<uint8_t> buffer(static_cast<std::size_t>(total));
            const int got = library.receiveBigAnswer(1, 2, 0x40, total == 0 ? nullptr : buffer.data(), total);
            fuzz::check(got <= total, "a long answer longer than asked for");
            break;
        }
        }
    }
    return 0;
}
