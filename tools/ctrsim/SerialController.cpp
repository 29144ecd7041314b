/*
 * Answers serial requests from a state held in memory: polls read the images and write commands
 * change them. A request whose check failed gets the refusal alone; others get an acknowledge
 * byte, followed by a checked frame when the command returns data. A long poll answer that exceeds
 * one piece leaves its rest in pendingLong_, which later polls with a sub-command fetch. The
 * private helpers take no lock themselves, since answer holds it while they run.
 */
#include "tools/ctrsim/SerialController.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ctrsim {

namespace {

constexpr std::size_t maxAnswerData = 240;
// An answer frame's length byte allows this many data bytes.
constexpr std::size_t maxFrameData = 255;

uint8_t byteSum(const Bytes& bytes) {
    unsigned total = 0;
    for (const uint8_t byte : bytes) {
        total += byte;
    }
    return static_cast<uint8_t>(total);
}

} // namespace

// The check byte brings the frame's sum to the acknowledge value modulo 256: data {5} gives 1 0 0
// 5, sum 6, so the check is 0xA4. A checkError other than 0 makes the sum miss it. The data must
// not exceed 255 bytes, as its length has one byte.
Bytes serialAnswer(const Bytes& data, uint8_t checkError) {
    Bytes frame{static_cast<uint8_t>(data.size()), 0, 0};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(static_cast<uint8_t>(acknowledge - byteSum(frame) + checkError));
    return frame;
}

SerialController::SerialController(SerialControllerState state) : state_(std::move(state)) {}

Handler SerialController::handler() {
    return [this](const Request& request) { return answer(request); };
}

SerialControllerState SerialController::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

// Bytes behind the end count as zero, so callers need not check for short data. The two bytes 01
// 02 read as 0x0201, or as 0x01020000 in format 1.
uint32_t SerialController::word(const Bytes& data, std::size_t at) const {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && at + i < data.size(); ++i) {
        const std::size_t byte = state_.memoryFormat == 1 ? 3 - i : i;
        value |= static_cast<uint32_t>(data[at + i]) << (8 * byte);
    }
    return value;
}

// Does not grow the image: a number reaching over the end loses the bytes outside, so longAnswer
// makes room before each call.
void SerialController::storeNumber(Bytes& image, std::size_t at, uint64_t value, int width) const {
    for (int i = 0; i < width && at + static_cast<std::size_t>(i) < image.size(); ++i) {
        const int byte = state_.memoryFormat == 1 ? width - 1 - i : i;
        image[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * byte));
    }
}

Bytes SerialController::longAnswer(bool withParameters) {
    const uint16_t paramLength = withParameters ? static_cast<uint16_t>(state_.parameters.size()) : 0;
    Bytes data{0, 1};
    for (const uint16_t number : {state_.ioLength, state_.flagLength, paramLength, uint16_t{0}}) {
        data.resize(data.size() + 2);
        storeNumber(data, data.size() - 2, number, 2);
    }
    data.insert(data.end(), state_.status.begin(), state_.status.end());
    if (withParameters) {
        data.insert(data.end(), state_.parameters.begin(), state_.parameters.end());
    }
    // The default images give 10 + 64 + 64 = 138 bytes with parameters, and nothing is left over.
    // With 300 parameter bytes it is 374: 240 go out now and 134 wait. The assignment drops what
    // an earlier long answer left.
    const std::size_t first = std::min(data.size(), maxAnswerData);
    pendingLong_.assign(data.begin() + static_cast<std::ptrdiff_t>(first), data.end());
    data.resize(first);
    return data;
}

Bytes SerialController::shortAnswer() const {
    // The first style's answer is the status image; the second style's short one has the flag
    // offset and three bytes in front.
    Bytes data;
    if (state_.comStyle != 0) {
        data = {static_cast<uint8_t>(state_.ioLength), 0, 0, 0};
    }
    data.insert(data.end(), state_.status.begin(), state_.status.end());
    // The first style's image is cut as a request's frame is; a full answer and the short one
    // use the whole frame.
    const std::size_t longest = state_.comStyle == 0 && !state_.fullAnswers ? maxAnswerData : maxFrameData;
    data.resize(state_.fullAnswers ? longest : std::min(data.size(), longest));
    return data;
}

void SerialController::applyWrite(const Request& request) {
    state_.writes.push_back(request);
    const Bytes& data = request.data;
    if (request.cmd1 == 137) {
        // offset, value (32 or 64 bits), size: into the flag block.
        const bool wide = data.size() >= 20;
        // This offset counts from the start of the flag block, while command 138 below counts from
        // the start of the status image.
        const std::size_t offset = state_.ioLength + word(data, 0);
        const uint32_t size = word(data, wide ? 12 : 8);
        uint64_t value = word(data, 4);
        if (wide) {
            const uint64_t high = word(data, 8);
            // In format 1 the first word is the upper half, so the variable high then holds the
            // lower one. Joining them the same way for both formats would exchange the halves.
            value = state_.memoryFormat == 1 ? (value << 32 | high) : (high << 32 | value);
        }
        if (size == 1 || size == 2 || size == 4 || size == 8) {
            storeNumber(state_.status, offset, value, static_cast<int>(size));
        }
        return;
    }
    // Command 138: kind, offset, value, mask.
    const uint32_t kind = word(data, 0);
    const std::size_t offset = word(data, 4);
    if (kind == 1 && offset < state_.status.size()) {
        const uint8_t mask = static_cast<uint8_t>(word(data, 12));
        // A value other than 0 sets the mask's bits, 0 clears them, and the other bits stay: 0x09
        // with mask 0x08 and value 0 becomes 0x01.
        state_.status[offset] =
            static_cast<uint8_t>(word(data, 8) != 0 ? state_.status[offset] | mask : state_.status[offset] & ~mask);
    } else if (kind == 2 && data.size() == 16) {
        storeNumber(state_.status, offset, word(data, 8), 2);
    }
}

Bytes SerialController::answer(const Request& request) {
    if (!request.checkOk) {
        return {refusal};
    }
    std::lock_guard lock(mutex_);
    Bytes reply{acknowledge};
    auto append = [&](const Bytes& data) {
        const Bytes frame = serialAnswer(data);
        reply.insert(reply.end(), frame.begin(), frame.end());
    };
    switch (request.cmd1) {
    case 18:
    case 153:
        // The sub-command's number is not compared with the piece due: each such poll takes the
        // next piece, so a repeated one does not get the same data again. Once the rest is used
        // up, the frame carries no data.
        if (request.cmd1 == 18 && request.cmd2 > 0) {
            const std::size_t n = std::min(pendingLong_.size(), maxAnswerData);
            append(Bytes(pendingLong_.begin(), pendingLong_.begin() + static_cast<std::ptrdiff_t>(n)));
            pendingLong_.erase(pendingLong_.begin(), pendingLong_.begin() + static_cast<std::ptrdiff_t>(n));
        } else if (state_.comStyle == 0 || state_.shortAnswers) {
            append(shortAnswer());
        } else {
            append(longAnswer(request.cmd1 == 153));
        }
        break;
    case 20:
        state_.keys.push_back(request.cmd2);
        break;
    case 22:
        append(state_.protocolHead);
        break;
    case 23: {
        // The number is read low byte first whatever the memory format is, and counts as 0 when
        // fewer than four bytes came.
        const uint32_t number = request.data.size() >= 4
                                    ? static_cast<uint32_t>(request.data[0] | request.data[1] << 8 |
                                                            request.data[2] << 16 | request.data[3] << 24)
                                    : 0;
        append(number < state_.protocolRecords.size() ? state_.protocolRecords[number] : Bytes{1});
        break;
    }
    case 26: {
        const std::size_t count = request.cmd2;
        const uint32_t address = request.data.size() >= 4
                                     ? static_cast<uint32_t>(request.data[0] | request.data[1] << 8 |
                                                             request.data[2] << 16 | request.data[3] << 24)
                                     : 0;
        // The low 16 bits of the address alone count. Both ends are clipped to the memory, so a
        // read near its end is shorter than asked.
        const std::size_t from = std::min<std::size_t>(address & 0xFFFF, state_.memory.size());
        const std::size_t to = std::min(from + count, state_.memory.size());
        append(state_.emptyMemoryAnswers ? Bytes{}
                                         : Bytes(state_.memory.begin() + static_cast<std::ptrdiff_t>(from),
                                                 state_.memory.begin() + static_cast<std::ptrdiff_t>(to)));
        break;
    }
    case 70:
        state_.cFunctions.push_back(request.cmd2);
        break;
    case 136: {
        state_.parameterPieces.push_back(request.data);
        const std::size_t at = std::size_t{request.cmd2} * maxAnswerData;
        // Pieces start 240 bytes apart and may come in any order, since the image grows to hold
        // each: piece 1 with 60 bytes needs 300. It never shrinks here, so a shorter set leaves
        // the old tail in place.
        if (at + request.data.size() > state_.parameters.size()) {
            state_.parameters.resize(at + request.data.size());
        }
        std::copy(request.data.begin(), request.data.end(),
                  state_.parameters.begin() + static_cast<std::ptrdiff_t>(at));
        break;
    }
    case 137:
    case 138:
        applyWrite(request);
        break;
    default:
        break;
    }
    return reply;
}

SerialControllerState demoSerialState(int memoryFormat, int comStyle) {
    SerialControllerState state;
    state.memoryFormat = memoryFormat;
    state.comStyle = comStyle;
    // Orders bytes as storeNumber does but without its end check, so each place below must lie
    // inside its image.
    auto put = [&](Bytes& image, std::size_t at, uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            const int byte = memoryFormat == 1 ? width - 1 - i : i;
            image[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * byte));
        }
    };
    Bytes& status = state.status;
    put(status, 0, 1234, 2);        // Tank.Level
    status[2] = 0x08;               // Tank.Full, bit 3
    status[3] = 0x01;               // Pump.On, bit 0
    put(status, 4, 750, 2);         // Pump.Speed
    put(status, 8, 123456, 4);      // Pump.Strokes
    put(status, 12, 0x020F1E00, 4); // Pump.Runtime 02:15:30.000: ms, s, min, h from the low byte
    put(status, 32, 4500, 4);       // Ctrl.Setpoint, the flag block's first value
    uint64_t gain = 0;
    const double gainValue = 2.5;
    // The double's bits are taken as an integer so that put can order its bytes: 2.5 is
    // 0x4004000000000000, which format 0 stores with 0x40 last.
    std::memcpy(&gain, &gainValue, sizeof gain);
    put(status, 40, gain, 8); // Ctrl.Gain
    Bytes& parameters = state.parameters;
    put(parameters, 0, 64, 2);                          // the parameter image's length
    put(parameters, 8, 900, 4);                         // Ctrl.Limit
    parameters[12] = 3;                                 // Ctrl.Mode
    put(parameters, 14, static_cast<uint16_t>(-42), 2); // Ctrl.Offset

    // A plain protocol of three records: the clock block (seconds, minutes, hours, day, month - 1,
    // year - 2000) and the inputs' block; the first two in the same second.
    state.protocolHead = {6, 0, 0, 8, 0, 0, 0, 0};
    const std::array<std::array<uint8_t, 6>, 3> clocks{{{5, 4, 3, 7, 2, 26}, {5, 4, 3, 7, 2, 26}, {6, 4, 3, 7, 2, 26}}};
    for (std::size_t i = 0; i < clocks.size(); ++i) {
        Bytes record{0};
        record.insert(record.end(), clocks[i].begin(), clocks[i].end());
        const Bytes inputs{static_cast<uint8_t>(10 + i), 0, 0, 0, 0, 0, 0, 0};
        record.insert(record.end(), inputs.begin(), inputs.end());
        state.protocolRecords.push_back(record);
    }
    for (std::size_t i = 0; i < 506; ++i) {
        // The value wraps after 256 bytes, so 0xF900 holds 0 again.
        state.memory[0xF800 + i] = static_cast<uint8_t>(i);
    }
    return state;
}

} // namespace ctrsim
