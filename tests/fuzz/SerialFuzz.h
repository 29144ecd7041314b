#pragma once

// The serial connection against a controller whose replies come from the input: the first byte
// chooses the communication style (bit 0), the memory format (bit 1) and whether the project's
// struct.lst gives lengths (bit 2: 32 bytes of inputs and outputs, 32 of flags, 64 of
// parameters, which answers must fit); the rest is a list of
// replies, each a length byte and that many bytes (acknowledge and answer as the line carries
// them), given to the requests in the order they arrive. Past the list the line is silent. The
// connection polls only when the target asks, so that each input runs the same way.
//
// The line is one in memory under the connection's own port code: a request frame that is whole
// gets the next reply at once, and a read that finds nothing ends at once, as a read whose
// time-out passed; so each input runs without waiting on the clock.

#include "FuzzTarget.h"
#include "common/link/CSerialConnection.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace fuzz {

// A request frame is [n][command][sub][n data bytes][check].
class MemoryLine : public ::SerialLine {
public:
    explicit MemoryLine(std::deque<std::vector<uint8_t>> replies) : replies_(std::move(replies)) {}

    bool open(const std::string&) override {
        open_ = true;
        return true;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    int handle() const override { return open_ ? 0 : -1; }
    const std::string& error() const override { return error_; }
    bool setFormat(const platform::SerialFormat&) override { return true; }
    bool setFlowControl(bool, bool) override { return true; }
    void setTimeouts(const platform::SerialTimeouts&) override {}
    platform::SerialPort::Result read(uint8_t* buffer, int count) override {
        if (!open_) {
            return {platform::SerialPort::Status::NotOpen, 0};
        }
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), incoming_.size());
        std::copy_n(incoming_.begin(), n, buffer);
        incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(n));
        return {platform::SerialPort::Status::Done, static_cast<int>(n)};
    }
    platform::SerialPort::Result write(const uint8_t* data, int count) override {
        if (!open_) {
            return {platform::SerialPort::Status::NotOpen, 0};
        }
        request_.insert(request_.end(), data, data + count);
        while (!request_.empty() && request_.size() >= std::size_t{request_[0]} + 4) {
            request_.erase(request_.begin(), request_.begin() + request_[0] + 4);
            if (!replies_.empty()) {
                incoming_.insert(incoming_.end(), replies_.front().begin(), replies_.front().end());
                replies_.pop_front();
            }
        }
        return {platform::SerialPort::Status::Done, count};
    }
    void purge(bool input, bool output) override {
        if (input) {
            incoming_.clear();
        }
        if (output) {
            request_.clear();
        }
    }
    void stop() override {}

private:
    std::deque<std::vector<uint8_t>> replies_;
    std::deque<uint8_t> incoming_;
    std::vector<uint8_t> request_;
    bool open_ = false;
    std::string error_;
};

struct SerialLine {
    SerialLine(const uint8_t* data, size_t size) {
        auto replies = std::make_shared<std::deque<std::vector<uint8_t>>>();
        std::size_t at = 1;
        while (at < size) {
            const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
            replies->emplace_back(data + at + 1, data + at + 1 + length);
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
        options.devicePath = [](int) { return std::string("memory"); };
        options.line = [replies] { return std::make_unique<MemoryLine>(std::move(*replies)); };
        connection = std::make_unique<CSerialConnection>(1, std::move(options));
    }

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
