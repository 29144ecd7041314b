/*
 * Keeps posted frame messages in one deque under one mutex and moves each one out to the caller,
 * so that the lock is already free while the message is being handled.
 */
#include "common/app/frame/PendingFrameMessages.h"

#include <utility>

void PendingFrameMessages::push(FrameMessage message) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(message));
}

std::optional<FrameMessage> PendingFrameMessages::takeFirst() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) {
        return std::nullopt;
    }
    FrameMessage first = std::move(queue_.front());
    queue_.pop_front();
    return first;
}

std::optional<FrameMessage> PendingFrameMessages::takeFirstProgress() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) {
        return std::nullopt;
    }
    const int32_t number = queue_.front().number;
    // Only the front counts: progress that stands behind another message stays there too.
    if (number != frame_message::downloadProgress && number != frame_message::downloadTotal) {
        return std::nullopt;
    }
    FrameMessage first = std::move(queue_.front());
    queue_.pop_front();
    return first;
}
