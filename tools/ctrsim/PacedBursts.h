#pragma once

// Burst blocks that a controller sends at the pace of its line: after a burst start (command 144)
// it acknowledges, sends the empty block that opens a burst and then one block of `blockSize` bytes
// after another, each when the line would have carried the one before, until it is stopped.

#include "tools/ctrsim/ControllerSim.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ctrsim {

class PacedBursts {
public:
    PacedBursts(int baud, std::size_t blockSize);
    // Stops sending.
    ~PacedBursts();
    PacedBursts(const PacedBursts&) = delete;
    PacedBursts& operator=(const PacedBursts&) = delete;

    // Answers command 144 by starting the blocks on `controller`; every other request goes to
    // `inner`. Valid while this object lives.
    Handler wrap(Handler inner, Controller& controller);
    void stop();
    std::size_t blocksSent() const { return sent_.load(); }
    // Block n holds n in its first four bytes (little-endian), then bytes counting up.
    static Bytes blockData(std::size_t n, std::size_t size);

private:
    void run(Controller& controller);

    int baud_;
    std::size_t blockSize_;
    std::atomic<std::size_t> sent_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace ctrsim
