/*
 * Adds a paced sender thread to a request handler. The first valid burst start launches run(),
 * which sends numbered blocks through the controller until stop() sets stop_ and joins the thread.
 * The flag is not reset, so a stopped object starts no new thread.
 */
#include "tools/ctrsim/PacedBursts.h"

#include <chrono>

namespace ctrsim {

namespace {

constexpr uint8_t burstStart = 144;
// A byte on the line: start bit, eight data bits, stop bit.
constexpr int bitsPerByte = 10;

} // namespace

PacedBursts::PacedBursts(int baud, std::size_t blockSize) : baud_(baud), blockSize_(blockSize) {}

PacedBursts::~PacedBursts() {
    stop();
}

void PacedBursts::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

Bytes PacedBursts::blockData(std::size_t n, std::size_t size) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = i < 4 ? static_cast<uint8_t>(n >> (8 * i)) : static_cast<uint8_t>(i);
    }
    return data;
}

Handler PacedBursts::wrap(Handler inner, Controller& controller) {
    return [this, inner = std::move(inner), &controller](const Request& request) -> Bytes {
        if (request.cmd1 != burstStart || !request.checkOk) {
            return inner ? inner(request) : Bytes{acknowledge};
        }
        std::lock_guard lock(mutex_);
        if (!thread_.joinable() && !stop_) {
            thread_ = std::thread([this, &controller] { run(controller); });
        }
        return concat({{acknowledge}, burstBlock(Bytes{0})});
    };
}

void PacedBursts::run(Controller& controller) {
    // The 64-bit cast keeps the product from overflowing. At 9600 baud and 240 bytes, (240 + 7) *
    // 10 bits take 257291 microseconds.
    const auto blockTime =
        std::chrono::microseconds(static_cast<int64_t>((blockSize_ + 7) * bitsPerByte) * 1000000 / baud_);
    auto next = std::chrono::steady_clock::now() + blockTime;
    for (std::size_t n = 0;; ++n) {
        {
            std::unique_lock lock(mutex_);
            // This wait is both the pause and the stop signal. Adding blockTime to the old
            // deadline, not to the current time, keeps delays from piling up.
            if (stopped_.wait_until(lock, next, [this] { return stop_; })) {
                return;
            }
        }
        controller.send(burstBlock(blockData(n, blockSize_)));
        ++sent_;
        next += blockTime;
    }
}

} // namespace ctrsim
