/*
 * Simulates the controllers of a bus in memory. The function from handler() takes the mutex and
 * passes each request to answer(), which picks a controller by destination address and branches on
 * the command. Reads frame slices of that controller's byte images; writes change the same images,
 * so a later poll shows what an earlier write did. The reply is one byte string: the acknowledge,
 * then encoded frames where the command asks for data. Both handlers point back to the bus and
 * share state_.
 */
#include "tools/ctrsim/LibraryBus.h"

#include <algorithm>
#include <cstring>

namespace ctrsim {

namespace {

constexpr uint8_t poll = 18;
constexpr uint8_t key = 20;
constexpr uint8_t cFunction = 70;
constexpr uint8_t parameterPiece = 136;
constexpr uint8_t writeFlag = 137;
constexpr uint8_t writeOutput = 138;
constexpr uint8_t readDisplay = 139;
constexpr uint8_t writeParameter = 143;
constexpr uint8_t burstStart = 144;
constexpr uint8_t writeProcess = 145;
constexpr uint8_t descriptorRequest = 146;
constexpr uint8_t versionRequest = 148;
constexpr uint8_t writeSystem = 149;
constexpr uint8_t systemPiece = 150;
constexpr uint8_t pollWithParameters = 153;
constexpr uint8_t processPiece = 167;
constexpr std::size_t frameData = 240;
constexpr std::size_t requestOverhead = 6;
constexpr std::size_t answerOverhead = 6;

void put16(Bytes& bytes, std::size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Little-endian read of four bytes. If fewer than four are left the result is 0, not a partial
// value, so a field a short request lacks acts as zero.
uint32_t word(const Bytes& data, std::size_t at) {
    if (at + 4 > data.size()) {
        return 0;
    }
    return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
           static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

// `width` bytes of `value` at `at`, little-endian, when they fit.
void store(Bytes& image, std::size_t at, uint32_t value, std::size_t width) {
    // The width is tested first, which keeps the shift below 32 bits. A write that would cross the
    // end is dropped whole, and the image keeps its size.
    if (width > 4 || at + width > image.size()) {
        return;
    }
    for (std::size_t i = 0; i < width; ++i) {
        image[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

Bytes answerFrame(uint8_t address, uint8_t cmd1, uint8_t cmd2, Bytes data) {
    Answer answer;
    answer.dst = 0;
    answer.src = address;
    answer.cmd1 = cmd1;
    answer.cmd2 = cmd2;
    answer.data = std::move(data);
    return encode(answer);
}

Bytes slice(const Bytes& data, std::size_t from, std::size_t length) {
    if (from >= data.size()) {
        return {};
    }
    return Bytes(data.begin() + static_cast<std::ptrdiff_t>(from),
                 data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), from + length)));
}

} // namespace

// Takes the longest run from i each time, capped at 63 because 192 + 63 = 255 is the largest count
// byte. 5, 5, 5, 200 becomes 195, 5, 193, 200; without its 193 the single 200 would read as a
// count of 8.
Bytes runLengthEncode(const Bytes& data) {
    Bytes out;
    for (std::size_t i = 0; i < data.size();) {
        std::size_t run = 1;
        while (i + run < data.size() && data[i + run] == data[i] && run < 63) {
            ++run;
        }
        if (run > 1 || data[i] >= 192) {
            out.push_back(static_cast<uint8_t>(192 + run));
        }
        out.push_back(data[i]);
        i += run;
    }
    return out;
}

LibraryBus::LibraryBus(LibraryBusState state) : state_(std::move(state)) {}

Handler LibraryBus::handler() {
    return [this](const Request& request) {
        std::lock_guard lock(mutex_);
        return answer(request);
    };
}

std::function<Bytes()> LibraryBus::aliveHandler() {
    return [this] {
        std::lock_guard lock(mutex_);
        ++state_.aliveAnswers;
        return burstBlock(Bytes{'L', 'I', 'V'});
    };
}

LibraryBusState LibraryBus::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

Bytes LibraryBus::answer(const Request& request) {
    // Tested before the address, so a damaged frame is refused even when its destination matches
    // no controller.
    if (!request.checkOk) {
        return {refusal};
    }
    const auto found = std::find_if(state_.controllers.begin(), state_.controllers.end(),
                                    [&](const BusController& c) { return c.address == request.dst; });
    if (found == state_.controllers.end()) {
        // Nobody on the bus has that address: no acknowledge.
        return {};
    }
    BusController& controller = *found;
    Bytes reply{acknowledge};
    switch (request.cmd1) {
    case poll:
    case pollWithParameters: {
        const Bytes answer = cyclicAnswer(controller, request);
        // cmd2 is the block number of the poll, and the traffic is tallied from block 1 on. The 1
        // is the acknowledge byte; an answer of 246 bytes counts as 240 of payload.
        if (request.cmd2 != 0) {
            state_.continuedLineBytes += request.frame.size() + 1 + answer.size();
            state_.continuedPayload += answer.size() - answerOverhead;
        }
        return concat({reply, answer});
    }
    case burstStart: {
        Bytes burst = burstBlock(Bytes{0});
        for (const Bytes& block : controller.burstBlocks) {
            burst = concat({burst, burstBlock(block)});
        }
        // With the queue emptied and the id reset, following polls announce nothing and another
        // burst start gets just the opening block and the end.
        controller.burstBlocks.clear();
        controller.burstBlockId = 0;
        return concat({reply, burst, burstEnd()});
    }
    case descriptorRequest:
        return concat({reply, answerFrame(controller.address, request.cmd1, 0,
                                          Bytes(controller.descriptor.begin(), controller.descriptor.end()))});
    case versionRequest:
        return concat({reply, answerFrame(controller.address, request.cmd1, 0, controller.version)});
    case readDisplay:
        return concat({reply, displayAnswer(controller, request)});
    case parameterPiece:
    case systemPiece:
    case processPiece:
        takePiece(controller, request);
        return reply;
    case writeFlag:
    case writeOutput:
    case writeParameter:
    case writeProcess:
    case writeSystem:
        applyWrite(controller, request);
        return reply;
    case key:
        controller.keys.push_back(static_cast<uint16_t>(word(request.data, 0) & 0xFFFF));
        return reply;
    case cFunction:
        controller.cFunctions.push_back(request.cmd2);
        return reply;
    default:
        return reply;
    }
}

// Builds a 12-byte head with the images' lengths and the images behind it, afresh for each
// request, then returns the slice that cmd2 selects. With 32 status, 16 flag and 16 process bytes
// the data is 76 long: block 0 carries it all, block 1 is empty. A write between two blocks shows
// up in the later one.
Bytes LibraryBus::cyclicAnswer(BusController& controller, const Request& request) {
    const bool withParameters = request.cmd1 == pollWithParameters;
    Bytes data(12, 0);
    data[1] = 1;
    if (withParameters) {
        put16(data, 6, static_cast<uint16_t>(controller.params.size()));
        put16(data, 8, static_cast<uint16_t>(controller.system.size()));
        data = concat({data, controller.params, controller.system});
    } else {
        put16(data, 2, static_cast<uint16_t>(controller.status.size()));
        put16(data, 4, static_cast<uint16_t>(controller.flags.size()));
        put16(data, 8, static_cast<uint16_t>(controller.process.size()));
        data = concat({data, controller.status, controller.flags, controller.process});
    }
    const Bytes part = slice(data, request.cmd2 * frameData, frameData);
    // Waiting burst blocks are announced in block 0, and only when they have an id. The payload is
    // the same slice; the header differs, with 0x80 in cmd2 in place of the block number.
    if (request.cmd2 == 0 && !controller.burstBlocks.empty() && controller.burstBlockId != 0) {
        Answer answer;
        answer.src = controller.address;
        answer.cmd1 = request.cmd1;
        answer.cmd2 = 0x80;
        answer.extInfoTypes = 0x01;
        answer.burstBlockId = controller.burstBlockId;
        answer.data = part;
        return encode(answer);
    }
    return answerFrame(controller.address, request.cmd1, request.cmd2, part);
}

Bytes LibraryBus::displayAnswer(const BusController& controller, const Request& request) {
    // In the descriptor's first byte, 4 selects the run-length form and 8 the transfer block by
    // block.
    const uint8_t flags = controller.descriptor[0];
    const Bytes data = (flags & 4) != 0 ? runLengthEncode(controller.display) : controller.display;
    // Rounded up, and at least 1 so that an empty display still gets a frame. 338 bytes give (338
    // + 239) / 240 = 2 frames, of 240 and 98 bytes.
    const std::size_t count = std::max<std::size_t>(1, (data.size() + frameData - 1) / frameData);
    if ((flags & 8) != 0) {
        // In blocks: each request asks for one, its cmd2 tells how many are still to come.
        const std::size_t block = request.cmd2;
        // With three blocks, requests 0, 1 and 2 are told 2, 1 and 0; a number past the end gets 0
        // and no data.
        const auto toCome = static_cast<uint8_t>(block + 1 < count ? count - block - 1 : 0);
        return answerFrame(controller.address, request.cmd1, toCome, slice(data, block * frameData, frameData));
    }
    // In one request: all frames follow at once, each telling their number.
    Bytes frames;
    for (std::size_t i = 0; i < count; ++i) {
        frames = concat({frames, answerFrame(controller.address, request.cmd1, static_cast<uint8_t>(count),
                                             slice(data, i * frameData, frameData))});
    }
    return frames;
}

// Collects a block sent in several requests and installs it once it is complete. Pieces are told
// apart by command, so parameter, system and process transfers may interleave; within one transfer
// they are joined in order of arrival, not by cmd2.
void LibraryBus::takePiece(BusController& controller, const Request& request) {
    if (request.cmd2 == 0) {
        // A new block begins.
        std::erase_if(controller.pieces, [&](const Request& piece) { return piece.cmd1 == request.cmd1; });
    }
    controller.pieces.push_back(request);
    Bytes block;
    for (const Request& piece : controller.pieces) {
        if (piece.cmd1 == request.cmd1) {
            block = concat({block, piece.data});
        }
    }
    // The block's first two bytes give its full length, low byte first. With a length of 100, a
    // first piece of 60 bytes returns here and leaves the old image in place; 40 more complete it.
    if (block.size() < 2 || block.size() < static_cast<std::size_t>(block[0] | block[1] << 8)) {
        return;
    }
    Bytes& target = request.cmd1 == parameterPiece ? controller.params
                    : request.cmd1 == systemPiece  ? controller.system
                                                   : controller.process;
    target = block;
}

void LibraryBus::applyWrite(BusController& controller, const Request& request) {
    controller.writes.push_back(request);
    const Bytes& data = request.data;
    switch (request.cmd1) {
    case writeOutput: {
        const uint32_t what = word(data, 0);
        const uint32_t offset = word(data, 4);
        const uint32_t value = word(data, 8);
        // A bit write: a value other than 0 sets the mask's bits, 0 clears them, and the byte's
        // other bits stay. Status 0x08 with mask 0x01 and value 1 becomes 0x09.
        if (what == 1 && offset < controller.status.size()) {
            const auto mask = static_cast<uint8_t>(word(data, 12));
            controller.status[offset] = static_cast<uint8_t>(value != 0 ? controller.status[offset] | mask
                                                                        : controller.status[offset] & ~mask);
        } else if (what == 2) {
            store(controller.status, offset, value, 2);
        }
        return;
    }
    case writeFlag:
    case writeProcess:
    case writeParameter:
    case writeSystem: {
        Bytes& image = request.cmd1 == writeFlag      ? controller.flags
                       : request.cmd1 == writeProcess ? controller.process
                       : request.cmd1 == writeSystem  ? controller.system
                                                      : controller.params;
        const auto size = static_cast<int32_t>(word(data, 8));
        if (size < 0) {
            // A text of -size bytes behind the head and the writer's empty name.
            const std::size_t text = 17;
            for (std::size_t i = 0; i < static_cast<std::size_t>(-size) && text + i < data.size(); ++i) {
                // Stored byte by byte, so a text that runs over the image's end is cut there
                // rather than dropped whole.
                store(image, word(data, 0) + i, data[text + i], 1);
            }
            return;
        }
        store(image, word(data, 0), word(data, 4), static_cast<std::size_t>(size));
        return;
    }
    default:
        return;
    }
}

LibraryBusState demoBusState(bool compressed) {
    LibraryBusState state;
    // Makes a zeroed block that starts with its own length, the form takePiece() tests for.
    // `length` must be at least 6 to hold the three fields.
    auto head = [](uint16_t length) {
        Bytes block(length, 0);
        put16(block, 0, length);
        put16(block, 2, 7);  // device id
        put16(block, 4, 3);  // version
        return block;
    };
    BusController first;
    first.address = 1;
    first.status = Bytes(32, 0);
    put16(first.status, 0, 215);
    first.status[2] = 0x08;
    first.status[3] = 0x01;
    first.flags = Bytes(16, 0);
    store(first.flags, 0, 4711, 4);
    first.params = head(100);
    store(first.params, 8, 1200, 4);
    store(first.params, 12, static_cast<uint32_t>(-5), 2);
    first.system = Bytes(16, 0);
    store(first.system, 0, 16, 2);
    store(first.system, 6, 99, 2);
    first.process = head(16);
    store(first.process, 8, 3600, 4);
    first.version = {1, 0, 7, 0, 3, 0, 1, 0, 2, 0, 3, 0};
    // A text display of 21 × 8 cells read in one request.
    first.descriptor = {0x01, 0, 21, 0, 8, 0, 2, 0};
    // Two bytes in front, then two per cell, of which the loop fills the first and leaves the
    // second 0. The line's 21 characters fill the top row, blanks the others. The descriptor has
    // neither 4 nor 8 set, so the block goes out uncompressed, all frames at once.
    first.display = Bytes(2 + 21 * 8 * 2, 0);
    const std::string line = "Tank 21.5 l   Pump on";
    for (std::size_t i = 0; i < 21 * 8; ++i) {
        first.display[2 + 2 * i] = static_cast<uint8_t>(i < line.size() ? line[i] : ' ');
    }

    BusController second;
    second.address = 2;
    second.status = Bytes(32, 0);
    put16(second.status, 0, 642);
    second.status[3] = 0x02;
    second.flags = Bytes(16, 0);
    store(second.flags, 0, 815, 4);
    second.params = head(80);
    store(second.params, 10, 450, 4);
    second.system = first.system;
    second.process = head(16);
    store(second.process, 8, 7200, 4);
    second.version = {2, 0, 7, 0, 3, 0, 1, 0, 2, 0, 3, 0};
    // A graphic display of 64 × 32 pixels read in numbered blocks: a frame and a diagonal.
    second.descriptor = {static_cast<uint8_t>(0x0B | (compressed ? 4 : 0)), 0, 64, 0, 32, 0, 0, 0};
    second.display = Bytes(32 * (64 / 8 + 1), 0);
    // A byte holds eight pixels one above the other, lowest bit on top, and 64 bytes make a band
    // of eight rows. Bit 0 in band 0 is the top row, bit 7 in band 3 the bottom one.
    for (std::size_t x = 0; x < 64; ++x) {
        second.display[x] = 0x01;
        second.display[3 * 64 + x] |= 0x80;
    }
    for (std::size_t x = 0; x < 32; ++x) {
        // Pixel (x, x): for x = 10 that is bit 2 of byte 64 + 10 = 74. The OR keeps the pixels
        // already drawn where the lines meet.
        second.display[(x / 8) * 64 + x] |= static_cast<uint8_t>(1 << (x % 8));
    }

    state.controllers = {first, second};
    return state;
}

} // namespace ctrsim
