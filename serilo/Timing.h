#pragma once

// Every fixed wait of the connection library in one place, in milliseconds. The controller's
// firmware is built around these values; tests shorten them to keep runs short.

#include <cstdint>

namespace serilo {

struct Timing {
    // Frames.
    uint32_t requestWrite = 100;
    uint32_t acknowledge = 315;
    uint32_t pauseAfterNoAcknowledge = 750;
    uint32_t pauseAfterAcknowledgeReadError = 100;
    uint32_t firstAnswerByte = 1000;
    uint32_t answerData = 750;
    uint32_t pauseAfterBigAnswerBlock = 30;
    // Burst blocks.
    uint32_t burstSyncByte = 90;
    uint32_t pauseAfterEmptySyncRead = 5;
    uint32_t burstSize = 50;
    uint32_t burstData = 280;
    uint32_t burstCheck = 40;
    // COM ports: a read or write of n bytes may take perByte × n + constant, and a read ends when
    // no byte followed the last one within the interval.
    uint32_t comReadInterval = 300;
    uint32_t comPerByte = 20;
    uint32_t comConstant = 300;
    uint32_t comSettleAfterOpen = 60;
    // The bridge's receive queue is looked at once per poll interval.
    uint32_t bridgePollInterval = 5;
};

} // namespace serilo
