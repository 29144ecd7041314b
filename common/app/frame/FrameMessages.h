#pragma once

// The main frame's numbered messages, through which worker threads, the command dispatcher and
// outside programs reach the user interface. A worker posts a message (it returns at once) or
// sends it (it waits until the frame has handled it on the UI thread); the UI thread itself never
// waits for a worker. A message carries a number, an integer and, for the language switch, a text
// it owns: nothing is freed across threads.

#include <cstdint>
#include <string>

namespace frame_message {
constexpr int32_t downloadStart = 1025;
constexpr int32_t downloadEnd = 1026;
constexpr int32_t downloadProgress = 1027;
constexpr int32_t downloadAbort = 1028;
constexpr int32_t downloadTotal = 1030;
constexpr int32_t burstBegin = 1031;
constexpr int32_t burstEnd = 1032;
constexpr int32_t receive = 1033;
constexpr int32_t recordLimit = 1034;
constexpr int32_t language = 1036;
constexpr int32_t nextStep = 1037;
constexpr int32_t stepData = 1038;
constexpr int32_t measurementRecord = 1078;
// The connection could not start (its reason as the text): told once the start has run, so that
// the box never holds the start and the link, which keeps trying, behind it.
constexpr int32_t connectionError = 1100;
} // namespace frame_message

struct FrameMessage {
    int32_t number = 0;
    int64_t value = 0;
    std::string text;
};

class FrameMessageSink {
public:
    virtual ~FrameMessageSink() = default;
    // Queues the message for the frame and returns at once.
    virtual void post(FrameMessage message) = 0;
    // Has the frame handle the message and returns once it has (on the UI thread: at once). A
    // message the frame can no longer take (it is closing) releases the sender too.
    virtual void send(FrameMessage message) = 0;
};
