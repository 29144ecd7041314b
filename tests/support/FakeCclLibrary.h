#pragma once

// The connection library as a test stands it in: every request goes to a ctrsim handler, whose
// reply bytes (the acknowledge, then answer frames, or burst blocks after command 144) are what the
// following reads return, without a line or its time-outs. It records every call and notices two
// calls at once.

#include "common/link/CDllConnection.h"
#include "tools/ctrsim/ControllerSim.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

struct FakeCclState {
    struct Frame {
        int result = 0;
        uint8_t cmd1 = 0;
        uint8_t cmd2 = 0;
        uint8_t ext = 0;
        uint8_t blockId = 0;
        ctrsim::Bytes data;
    };

    std::mutex mutex;
    ctrsim::Handler handler;
    std::deque<Frame> answers;
    // Burst block results: a size with its data, or a negative code.
    std::deque<std::pair<int, ctrsim::Bytes>> burst;
    // What getBurstBlock answers when nothing is queued.
    int silentBurst = -1112;
    std::vector<ctrsim::Request> requests;
    std::vector<std::chrono::steady_clock::time_point> requestTimes;
    std::vector<ctrsim::Bytes> writes;
    std::set<CclLibrary::Function> missing;
    int openResult = 0;
    // The 0-based languages set, in order, and the one set when the configuration was asked for.
    std::vector<int> languages;
    int languageAtConfigure = -1;
    // The configuration's dialog, standing until it returns: set, it runs first in
    // configureConnection.
    std::function<void()> dialog;
    int closeCalls = 0;
    // While set, an answer read waits until the connection is closed.
    bool blockReads = false;
    bool closed = false;
    std::condition_variable closedChanged;
    Frame last;

    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};

    std::vector<ctrsim::Request> requestsWith(uint8_t cmd1) {
        std::lock_guard lock(mutex);
        std::vector<ctrsim::Request> found;
        for (const ctrsim::Request& request : requests) {
            if (request.cmd1 == cmd1) {
                found.push_back(request);
            }
        }
        return found;
    }
};

class FakeCclLibrary : public CclLibrary {
public:
    explicit FakeCclLibrary(std::shared_ptr<FakeCclState> state) : state_(std::move(state)) {}

    bool offers(Function function) const override { return state_->missing.count(function) == 0; }

    int sendCommand(int src, int dst, int cmd1, int cmd2, const uint8_t* data, uint8_t length) override {
        Call call(*state_);
        ctrsim::Request request;
        request.length = length;
        request.dst = static_cast<uint8_t>(dst);
        request.src = static_cast<uint8_t>(src);
        request.cmd1 = static_cast<uint8_t>(cmd1);
        request.cmd2 = static_cast<uint8_t>(cmd2);
        request.data.assign(data, data + length);
        request.checkOk = true;
        request.frame =
            ctrsim::concat({{length, request.dst, request.src, request.cmd1, request.cmd2}, request.data, {0}});
        std::lock_guard lock(state_->mutex);
        state_->requests.push_back(request);
        state_->requestTimes.push_back(std::chrono::steady_clock::now());
        const ctrsim::Bytes reply = state_->handler ? state_->handler(request) : ctrsim::Bytes{ctrsim::acknowledge};
        if (reply.empty() || reply[0] != ctrsim::acknowledge) {
            return -1;
        }
        takeReply(request.cmd1, reply);
        return 0;
    }
    int openConnection(const char*) override { return state_->openResult; }
    int closeConnection() override {
        std::lock_guard lock(state_->mutex);
        ++state_->closeCalls;
        state_->closed = true;
        state_->closedChanged.notify_all();
        return 0;
    }
    int receiveAnswer(uint8_t* buffer) override {
        Call call(*state_);
        std::unique_lock lock(state_->mutex);
        if (state_->blockReads) {
            state_->closedChanged.wait(lock, [&] { return state_->closed; });
            return -10;
        }
        if (state_->answers.empty()) {
            return -1;
        }
        FakeCclState::Frame frame = std::move(state_->answers.front());
        state_->answers.pop_front();
        state_->last = frame;
        if (frame.result >= 0) {
            // An empty frame has no storage: copy_n, unlike memcpy, takes that as nothing to copy.
            std::copy_n(frame.data.data(), frame.data.size(), buffer);
        }
        return frame.result;
    }
    int configureConnection() override {
        std::function<void()> dialog;
        {
            std::lock_guard lock(state_->mutex);
            dialog = state_->dialog;
        }
        if (dialog) {
            dialog();
        }
        // The configuration uses neither the line nor what an exchange reads (its choice is the
        // stored port of the next start): it may stand beside an exchange, so it is not counted.
        std::lock_guard lock(state_->mutex);
        state_->languageAtConfigure = state_->languages.empty() ? -1 : state_->languages.back();
        return 0;
    }
    int setLanguage(int language) override {
        Call call(*state_);
        std::lock_guard lock(state_->mutex);
        state_->languages.push_back(language);
        return language;
    }
    int clear() override {
        Call call(*state_);
        std::lock_guard lock(state_->mutex);
        state_->answers.clear();
        return 0;
    }
    int getComHandle() override { return Call(*state_), 5; }
    int write(const uint8_t* data, uint8_t count, int) override {
        Call call(*state_);
        std::lock_guard lock(state_->mutex);
        state_->writes.emplace_back(data, data + count);
        return count;
    }
    int receiveBigAnswer(int, int, int, uint8_t*, int) override { return Call(*state_), -1; }
    int extendedInfo() override {
        Call call(*state_);
        std::lock_guard lock(state_->mutex);
        return state_->last.ext;
    }
    int getExtInfo(int kind, uint8_t* out) override {
        Call call(*state_);
        std::lock_guard lock(state_->mutex);
        if (kind != 1) {
            return -1;
        }
        *out = state_->last.blockId;
        return 0;
    }
    int getBurstBlock(uint8_t* buffer) override {
        Call call(*state_);
        std::lock_guard lock(state_->mutex);
        if (state_->burst.empty()) {
            return state_->silentBurst;
        }
        auto [result, data] = std::move(state_->burst.front());
        state_->burst.pop_front();
        std::copy_n(data.data(), std::min<std::size_t>(data.size(), 1024), buffer);
        return result;
    }
    int getCmdBytes(uint8_t* cmd1, uint8_t* cmd2) override {
        Call call(*state_);
        std::lock_guard lock(state_->mutex);
        *cmd1 = state_->last.cmd1;
        *cmd2 = state_->last.cmd2;
        return 0;
    }

private:
    // Marks a call into the library; a second one meanwhile is an overlap.
    struct Call {
        explicit Call(FakeCclState& state) : state(state) {
            if (state.inside.fetch_add(1) != 0) {
                state.overlapped = true;
            }
            std::this_thread::yield();
        }
        ~Call() { state.inside.fetch_sub(1); }
        FakeCclState& state;
    };

    // The reply after the acknowledge: answer frames, or after command 144 burst blocks.
    void takeReply(uint8_t cmd1, const ctrsim::Bytes& reply) {
        std::size_t at = 1;
        if (cmd1 == 144) {
            while (at + 6 <= reply.size()) {
                const std::size_t size = reply[at + 4] | reply[at + 5] << 8;
                if (size == 0) {
                    state_->burst.emplace_back(0, ctrsim::Bytes());
                    at += 6;
                    continue;
                }
                const std::size_t end = std::min(reply.size(), at + 6 + size);
                state_->burst.emplace_back(static_cast<int>(size),
                                           ctrsim::Bytes(reply.begin() + static_cast<std::ptrdiff_t>(at + 6),
                                                         reply.begin() + static_cast<std::ptrdiff_t>(end)));
                at = end + 1;
            }
            return;
        }
        while (at + 5 < reply.size() + 0) {
            FakeCclState::Frame frame;
            const std::size_t anz = reply[at];
            frame.cmd1 = reply[at + 3];
            frame.cmd2 = reply[at + 4];
            std::size_t data = at + 5;
            if ((frame.cmd2 & 0x80) != 0 && data < reply.size()) {
                frame.ext = reply[data++];
                if ((frame.ext & 1) != 0 && data < reply.size()) {
                    frame.blockId = reply[data++];
                }
            }
            if (anz > 240) {
                frame.result = -23;
                state_->answers.push_back(frame);
                return;
            }
            if (data + anz + 1 > reply.size()) {
                frame.result = -1;
                state_->answers.push_back(frame);
                return;
            }
            frame.data.assign(reply.begin() + static_cast<std::ptrdiff_t>(data),
                              reply.begin() + static_cast<std::ptrdiff_t>(data + anz));
            frame.result = static_cast<int>(anz);
            state_->answers.push_back(frame);
            at = data + anz + 1;
        }
    }

    std::shared_ptr<FakeCclState> state_;
};
