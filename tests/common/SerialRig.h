#pragma once

// A serial connection talking to the simulated controller on a pseudo-terminal, with short pauses
// so that tries and time-outs take milliseconds, and helpers to wait for what the line shows.

#include "common/link/CSerialConnection.h"
#include "support/WaitWithin.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/SerialController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class RecordedMessages : public RuntimeMessageSink {
public:
    void raiseMessage(int32_t number) override { numbers.push_back(number); }
    std::vector<int32_t> numbers;
};

inline SerialTiming fastTiming() {
    SerialTiming timing;
    timing.errorTime = 20;
    timing.responseTime = 1;
    timing.ctrResponseTime = 1;
    timing.delayBetweenRequests = 5;
    timing.readIntervalTimeout = 20;
    timing.readTotalTimeoutMultiplier = 1;
    timing.readTotalTimeoutConstant = 40;
    timing.retryPause = 10;
    return timing;
}

// For a controller that answers every try: a wait for its acknowledge that a loaded machine does
// not outlast, so that no try goes out twice and no late reply to one is left on the line for the
// test's next exchange.
inline void patientReads(SerialConnectionOptions& options) {
    options.timing.readTotalTimeoutConstant = 30000;
}

inline const double noValue = std::ldexp(1.0, 63);

struct SerialRig {
    explicit SerialRig(ctrsim::SerialControllerState state = ctrsim::demoSerialState(),
                       std::function<void(SerialConnectionOptions&)> adjust = {})
        : model(std::move(state)), controller(model.handler(), ctrsim::Framing::Serial) {
        SerialConnectionOptions options;
        options.comStyle = model.state().comStyle;
        options.memoryFormat = model.state().memoryFormat;
        options.timing = fastTiming();
        options.devicePath = [path = controller.devicePath()](int) { return path; };
        options.messages = &messages;
        if (adjust) {
            adjust(options);
        }
        connection = std::make_unique<CSerialConnection>(1, std::move(options));
    }

    bool online() {
        return eventually([&] { return connection->getOnlineState() == 1; });
    }
    // Waits for `count` more poll cycles.
    void cycles(uint64_t count) {
        const uint64_t target = connection->pollCycles() + count;
        eventually([&] { return connection->pollCycles() >= target; });
    }
    // The requests with command `command`.
    std::vector<ctrsim::Request> requestsOf(uint8_t command) const {
        std::vector<ctrsim::Request> found;
        for (const ctrsim::Request& request : controller.requests()) {
            if (request.cmd1 == command) {
                found.push_back(request);
            }
        }
        return found;
    }

    RecordedMessages messages;
    ctrsim::SerialController model;
    ctrsim::Controller controller;
    std::unique_ptr<CSerialConnection> connection;
};

inline comm_element serialElement(int32_t type, int32_t kind, int32_t size, std::string address, int16_t areaClass,
                                  int16_t forcedType = 0) {
    comm_element element;
    element.typeIndex = type;
    element.kindIndex = kind;
    element.size = size;
    element.address = std::move(address);
    element.areaClass = areaClass;
    element.forcedType = forcedType;
    return element;
}
