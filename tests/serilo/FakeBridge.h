/*
 * Stands in for the USB serial bridge, with no device behind it. Received bytes take two steps:
 * the test puts pieces into arriving, a queue check moves one of them to visible, and read takes
 * them from there. Sent bytes, opened and closed handles and line settings are collected for the
 * test to compare. Failures are set through the code fields; apart from writeCodes, which is used
 * up call by call, a code stays in force until the test changes it.
 */
#pragma once

#include "platform/UsbSerialBridge.h"
#include "tools/ctrsim/ControllerSim.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// A bridge whose devices, queue and return codes the test sets, and which records its calls.
class FakeBridge : public platform::UsbSerialBridge {
public:
    int deviceCount(int& count) override {
        count = static_cast<int>(serials.size());
        return platform::bridgeSuccess;
    }
    // An index outside serials makes at() throw, so a wrong index ends the test rather than
    // reading past the list.
    int serialNumber(int index, std::string& text) override {
        text = serials.at(static_cast<std::size_t>(index));
        return platform::bridgeSuccess;
    }
    // The try is recorded even when it fails, and the handle is 40 plus the number of tries: 41
    // for the first, 42 for the second. A failed open hands out -1.
    int open(int index, int& handle) override {
        opened.push_back(index);
        handle = openCode == platform::bridgeSuccess ? 40 + static_cast<int>(opened.size()) : -1;
        return openCode;
    }
    int close(int handle) override {
        closed.push_back(handle);
        return platform::bridgeSuccess;
    }
    // Takes at most count bytes and returns at once with what is there; the timeouts are stored
    // but not waited for. Bytes still in arriving are not seen until a queue check has moved them.
    // The bytes are handed over even when readCode is a failure.
    int read(int, uint8_t* buffer, int count, int& got) override {
        got = 0;
        while (got < count && !visible.empty()) {
            buffer[got++] = visible.front();
            visible.pop_front();
        }
        return readCode;
    }
    // Each call uses up one entry of writeCodes, and an empty list means success. The data is
    // recorded in sent also for a failed write, which reports 0 bytes written, so a repeated write
    // appears there twice.
    int write(int, const uint8_t* data, int count, int& written) override {
        sent.insert(sent.end(), data, data + count);
        const int code = writeCodes.empty() ? platform::bridgeSuccess : writeCodes.front();
        if (!writeCodes.empty()) {
            writeCodes.pop_front();
        }
        written = code == platform::bridgeSuccess ? count : 0;
        return code;
    }
    // Clearing the receive side drops the visible bytes only; pieces in arriving still come with
    // later queue checks.
    int flush(int, bool transmit, bool receive) override {
        flushes.emplace_back(transmit, receive);
        if (receive) {
            visible.clear();
        }
        return platform::bridgeSuccess;
    }
    int setTimeouts(uint32_t readMs, uint32_t writeMs) override {
        readTimeout = readMs;
        writeTimeout = writeMs;
        return platform::bridgeSuccess;
    }
    int getTimeouts(uint32_t& readMs, uint32_t& writeMs) override {
        readMs = readTimeout;
        writeMs = writeTimeout;
        return platform::bridgeSuccess;
    }
    // The next piece is moved before the bytes are counted: with pieces of 3 and 2 bytes and no
    // read between, two checks report 3 and then 5. An overrun hides whether the queue is empty or
    // ready. Both values are filled in even when checkCode is a failure.
    int checkRxQueue(int, uint32_t& bytes, uint32_t& status) override {
        ++checks;
        if (!arriving.empty()) {
            visible.insert(visible.end(), arriving.front().begin(), arriving.front().end());
            arriving.pop_front();
        }
        bytes = static_cast<uint32_t>(visible.size());
        status = overrun           ? platform::bridgeQueueOverrun
                 : visible.empty() ? platform::bridgeQueueEmpty
                                   : platform::bridgeQueueReady;
        return checkCode;
    }
    int setBaudRate(int, int rate) override {
        baudRates.push_back(rate);
        return baudCode;
    }
    int setLineControl(int, int lineControl) override {
        lineControls.push_back(lineControl);
        return lineCode;
    }
    // The switch is stored as 1 or 0 so that a call fits into one list of numbers, in the order of
    // the parameters.
    int setFlowControl(int, int cts, int rts, int dtr, int dsr, int dcd, bool xonXoff) override {
        flowControls.push_back({cts, rts, dtr, dsr, dcd, xonXoff ? 1 : 0});
        return flowCode;
    }

    std::vector<std::string> serials{"A1"};
    int openCode = platform::bridgeSuccess;
    int readCode = platform::bridgeSuccess;
    int checkCode = platform::bridgeSuccess;
    int baudCode = platform::bridgeSuccess;
    int lineCode = platform::bridgeSuccess;
    int flowCode = platform::bridgeSuccess;
    // Results for the coming writes, taken from the front.
    std::deque<int> writeCodes;
    bool overrun = false;
    std::deque<ctrsim::Bytes> arriving; // one piece becomes visible per queue check
    std::deque<uint8_t> visible;
    uint32_t readTimeout = 0;
    uint32_t writeTimeout = 0;

    int checks = 0;
    std::vector<int> opened;
    std::vector<int> closed;
    ctrsim::Bytes sent;
    std::vector<std::pair<bool, bool>> flushes;
    std::vector<int> baudRates;
    std::vector<int> lineControls;
    std::vector<std::vector<int>> flowControls;
};
