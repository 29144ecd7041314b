// A controller that acknowledges one request of a polling sequence late answers the library's
// repeat of it as well; that answer arrives while the next request waits for its own.

#include "SeriloTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using ctrsim::Answer;
using ctrsim::Bytes;
using ctrsim::Request;

namespace {

// Acknowledges every request and answers it with its own command bytes and, as data, its
// command bytes and the number of requests before it.
ctrsim::Handler answeringController() {
    auto count = std::make_shared<uint8_t>(0);
    return [count](const Request& request) {
        Answer answer;
        answer.dst = request.src;
        answer.src = request.dst;
        answer.cmd1 = request.cmd1;
        answer.cmd2 = request.cmd2;
        answer.data = {request.cmd1, request.cmd2, (*count)++};
        return ctrsim::concat({{ctrsim::acknowledge}, encode(answer)});
    };
}

// Replies to the first copy of each request late, by the next of `lateness` in turn, and to a
// repeated copy after `repeatMs`. A late reply lands in the wait of whichever copy the library then
// sends, or, later than all of them, in the exchanges that follow; the replies to the copies come
// while the next request waits for its acknowledge.
ctrsim::Delay lateFirstCopies(std::vector<int> lateness, int repeatMs) {
    auto previous = std::make_shared<Bytes>();
    auto next = std::make_shared<std::size_t>(0);
    return [lateness = std::move(lateness), repeatMs, previous, next](const Request& request) {
        const bool repeat = request.frame == *previous;
        *previous = request.frame;
        return repeat ? repeatMs : lateness[(*next)++ % lateness.size()];
    };
}

// A wait of 31 ms for one byte on the port (the acknowledge) and pauses of 10 ms: the copies of a
// request wait at 0-31, 41-72, 82-113 and 123-154 ms, which these lateness values hit in turn (15
// is in time, 170 too late for all of them).
serilo::Timing shortAcknowledgeWait() {
    serilo::Timing timing = fastTiming();
    timing.comPerByte = 1;
    timing.comConstant = 30;
    timing.pauseAfterNoAcknowledge = 10;
    return timing;
}
const std::vector<int> lateness{15, 55, 95, 135, 170};
constexpr int repeatMs = 10;
constexpr int repetitions = 50;

} // namespace

TEST(StaleAnswer, ALateAcknowledgeNeverMakesAnEarlierAnswerTheNextOne) {
    constexpr uint8_t displayRead = 26;
    constexpr uint8_t status = 18;
    constexpr uint8_t keyRelease = 19;
    Rig rig(answeringController());
    // The library gives up waiting for an acknowledge after 315 ms and repeats the request; the
    // late answer comes while it waits for the fourth copy's acknowledge.
    rig.controller.setDelay(ctrsim::lateAcknowledge(displayRead, 1200, 20));
    ASSERT_TRUE(rig.open());

    for (int round = 0; round < 3; ++round) {
        for (const uint8_t command : {displayRead, status, keyRelease}) {
            std::array<uint8_t, 240> buffer{};
            const int sent = rig.library->sendCommand(0, 1, command, 0, nullptr, 0);
            const int got = sent == 0 ? rig.library->receiveAnswer(buffer.data()) : -1;
            if (command != displayRead) {
                EXPECT_EQ(got, 3) << "round " << round << ", command " << int{command};
            }
            if (got >= 0) {
                uint8_t cmd1 = 0;
                uint8_t cmd2 = 0;
                rig.library->getCmdBytes(&cmd1, &cmd2);
                EXPECT_EQ(cmd1, command) << "round " << round;
                EXPECT_EQ(buffer[0], command) << "round " << round;
            }
        }
    }
    // The repeats' answers did come in the way of the next request, and were set aside.
    EXPECT_NE(rig.traces.find(
                  "ReceiveAnswer: Antwort von 0x1 auf Cmd1 0x1a, Cmd2 0x0 verworfen, erwartet von 0x1 auf Cmd1 0x12, "
                  "Cmd2 0x0\n"),
              std::string::npos);
}

TEST(StaleAnswer, ALateAcknowledgeNeverGivesABlockTheAnswerOfAnotherBlock) {
    constexpr uint8_t poll = 18;
    Rig rig(answeringController(), "Port=1\r\n", nullptr, shortAcknowledgeWait());
    rig.controller.setDelay(lateFirstCopies(lateness, repeatMs));
    ASSERT_TRUE(rig.open());

    std::array<int, 3> answered{};
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        for (uint8_t block = 0; block < answered.size(); ++block) {
            std::array<uint8_t, 240> buffer{};
            if (rig.library->sendCommand(0, 1, poll, block, nullptr, 0) != 0) {
                continue;
            }
            const int got = rig.library->receiveAnswer(buffer.data());
            if (got < 0) {
                continue;
            }
            uint8_t cmd1 = 0;
            uint8_t cmd2 = 0;
            rig.library->getCmdBytes(&cmd1, &cmd2);
            EXPECT_EQ(got, 3) << "repetition " << repetition << ", block " << int{block};
            EXPECT_EQ((std::array{cmd1, cmd2, buffer[0], buffer[1]}),
                      (std::array<uint8_t, 4>{poll, block, poll, block}))
                << "repetition " << repetition << ", block " << int{block};
            ++answered[block];
        }
    }
    // The late controller is still heard: failures are failures, and the rest its own answers.
    for (std::size_t block = 0; block < answered.size(); ++block) {
        EXPECT_GT(answered[block], 0) << "block " << block;
    }
}

TEST(StaleAnswer, ALateAcknowledgeNeverMixesTheBlocksOfABigAnswer) {
    constexpr uint8_t bigAnswerCommand = 165;
    Bytes memory(620);
    for (std::size_t i = 0; i < memory.size(); ++i) {
        memory[i] = static_cast<uint8_t>(i / 240 * 100 + i % 97);
    }
    Rig rig(ctrsim::standardController(memory, bigAnswerCommand), "Port=1\r\n", nullptr, shortAcknowledgeWait());
    rig.controller.setDelay(lateFirstCopies(lateness, repeatMs));
    ASSERT_TRUE(rig.open());

    int complete = 0;
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        Bytes buffer(memory.size());
        const int got = rig.library->receiveBigAnswer(0, 9, bigAnswerCommand, buffer.data(), 620);
        if (got < 0) {
            continue;
        }
        EXPECT_EQ(got, 620) << "repetition " << repetition;
        EXPECT_TRUE(buffer == memory) << "repetition " << repetition;
        ++complete;
    }
    EXPECT_GT(complete, 0);
}
