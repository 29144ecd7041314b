#pragma once

// The frame's messages that workers posted and the main loop has not handled yet, in the order they
// came. The main loop takes them one by one. A long drawing of a surface, while a protocol runs,
// may take the first one ahead of its turn when it only moves a download's progress, so that the
// progress keeps moving under the drawing; any other message waits for the main loop, since its
// handler may change or close the very window being drawn.

#include "common/app/frame/FrameMessages.h"

#include <deque>
#include <mutex>
#include <optional>

class PendingFrameMessages {
public:
    // Any thread.
    void push(FrameMessage message);
    // The first pending message, taken from the queue; none when the queue is empty.
    std::optional<FrameMessage> takeFirst();
    // The first pending message when it only moves a download's progress; none otherwise, and the
    // message stays first.
    std::optional<FrameMessage> takeFirstProgress();

private:
    std::mutex mutex_;
    std::deque<FrameMessage> queue_;
};
