#pragma once

// The serial connection against a controller whose replies come from the input: the first byte
// chooses the communication style (bit 0), the memory format (bit 1) and whether the project's
// struct.lst gives lengths (bit 2: 32 bytes of inputs and outputs, 32 of flags, 64 of
// parameters, which answers must fit); the rest is a list of
// replies, each a length byte and that many bytes (acknowledge and answer as the line carries
// them), given to the requests in the order they arrive. Past the list the line is silent. The
// connection polls only when the target asks, so that each input runs the same way.

#include "FuzzTarget.h"
#include "common/link/CSerialConnection.h"
#include "tools/ctrsim/ControllerSim.h"

#include <memory>

namespace fuzz {

struct SerialLine {
    SerialLine(const uint8_t* data, size_t size)
        : controller([](const ctrsim::Request&) { return ctrsim::Bytes{}; }, ctrsim::Framing::Serial) {
        std::size_t at = 1;
        while (at < size) {
            const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
            controller.queueReply(ctrsim::Bytes(data + at + 1, data + at + 1 + length));
            at += 1 + length;
        }
        SerialConnectionOptions options;
        options.comStyle = size > 0 ? data[0] & 1 : 1;
        options.memoryFormat = size > 0 ? (data[0] >> 1) & 1 : 0;
        if (size > 0 && (data[0] & 4) != 0) {
            options.ioLength = 32;
            options.flagLength = 32;
            options.paramLength = 64;
        }
        options.readerThread = false;
        options.timing.errorTime = 0;
        options.timing.responseTime = 0;
        options.timing.ctrResponseTime = 0;
        options.timing.delayBetweenRequests = 0;
        options.timing.readIntervalTimeout = 2;
        options.timing.readTotalTimeoutMultiplier = 0;
        options.timing.readTotalTimeoutConstant = 5;
        options.timing.retryPause = 0;
        options.devicePath = [path = controller.devicePath()](int) { return path; };
        connection = std::make_unique<CSerialConnection>(1, std::move(options));
    }

    ctrsim::Controller controller;
    std::unique_ptr<CSerialConnection> connection;
};

inline comm_element serialElement(int32_t type, int32_t kind, int32_t size, const char* address, int16_t areaClass) {
    comm_element element;
    element.typeIndex = type;
    element.kindIndex = kind;
    element.size = size;
    element.address = address;
    element.areaClass = areaClass;
    return element;
}

} // namespace fuzz
