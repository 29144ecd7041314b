#pragma once

// A USB-serial bridge whose one device answers with the bytes of a fuzz input, and a connection
// library opened on it with every wait at zero, so that an input runs without sleeping.

#include "serilo/ConnectionLibrary.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace fuzz {

class ByteStreamBridge : public platform::UsbSerialBridge {
public:
    // At most `chunk` bytes (0: all) become visible per look at the receive queue, so that reads
    // also come up short as they do on a slow line.
    ByteStreamBridge(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}

    bool exhausted() const { return position_ >= bytes_.size(); }

    int deviceCount(int& count) override {
        count = 1;
        return platform::bridgeSuccess;
    }
    int serialNumber(int, std::string& text) override {
        text = "FUZZ";
        return platform::bridgeSuccess;
    }
    int open(int, int& handle) override {
        handle = 1;
        return platform::bridgeSuccess;
    }
    int close(int) override { return platform::bridgeSuccess; }
    int read(int, uint8_t* buffer, int count, int& got) override {
        got = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), visible_));
        std::copy_n(bytes_.data() + position_, got, buffer);
        position_ += static_cast<std::size_t>(got);
        visible_ -= static_cast<std::size_t>(got);
        return platform::bridgeSuccess;
    }
    int write(int, const uint8_t*, int count, int& written) override {
        written = count;
        return platform::bridgeSuccess;
    }
    // A purge drops nothing of the input: what the controller sends after it is the same bytes.
    int flush(int, bool, bool) override { return platform::bridgeSuccess; }
    int setTimeouts(uint32_t, uint32_t) override { return platform::bridgeSuccess; }
    int getTimeouts(uint32_t& readMs, uint32_t& writeMs) override {
        readMs = 0;
        writeMs = 0;
        return platform::bridgeSuccess;
    }
    int checkRxQueue(int, uint32_t& bytesInQueue, uint32_t& status) override {
        const std::size_t left = bytes_.size() - position_;
        visible_ = chunk_ == 0 ? left : std::min(left, chunk_);
        bytesInQueue = static_cast<uint32_t>(visible_);
        status = visible_ == 0 ? platform::bridgeQueueEmpty : platform::bridgeQueueReady;
        return platform::bridgeSuccess;
    }
    int setBaudRate(int, int) override { return platform::bridgeSuccess; }
    int setLineControl(int, int) override { return platform::bridgeSuccess; }
    int setFlowControl(int, int, int, int, int, int, bool) override { return platform::bridgeSuccess; }

private:
    std::string_view bytes_;
    std::size_t chunk_;
    std::size_t position_ = 0;
    std::size_t visible_ = 0;
};

inline serilo::Timing noWaits() {
    serilo::Timing t;
    t.requestWrite = 0;
    t.acknowledge = 0;
    t.pauseAfterNoAcknowledge = 0;
    t.pauseAfterAcknowledgeReadError = 0;
    t.firstAnswerByte = 0;
    t.answerData = 0;
    t.pauseAfterBigAnswerBlock = 0;
    t.burstSyncByte = 0;
    t.pauseAfterEmptySyncRead = 0;
    t.burstSize = 0;
    t.burstData = 0;
    t.burstCheck = 0;
    t.comReadInterval = 0;
    t.comPerByte = 0;
    t.comConstant = 0;
    t.comSettleAfterOpen = 0;
    // A time-out of 0 then means one look at the receive queue.
    t.bridgePollInterval = 1;
    return t;
}

// Options of a library whose files lie in `folder` (which need not hold them) and whose port 7 is
// `bridge`, without windows and traces.
inline serilo::LibraryOptions fuzzLibraryOptions(const std::filesystem::path& folder,
                                                 std::shared_ptr<platform::UsbSerialBridge> bridge) {
    serilo::LibraryOptions options;
    options.userSettingsFile = folder / "user" / "cclSerial.ini";
    options.toolSettingsFile = folder / "tool" / "cclSerial.ini";
    options.textFile = folder / "tool" / "cclSerial.txt";
    options.timing = noWaits();
    options.bridge = std::move(bridge);
    options.traceSink = [](std::string_view) {};
    return options;
}

} // namespace fuzz
