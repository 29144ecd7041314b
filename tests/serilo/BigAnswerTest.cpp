/*
 * Checks how a long answer is put together from blocks of at most 240 bytes. A simulated
 * controller serves a known memory, receiveBigAnswer copies it into the caller's buffer, and the
 * requests the controller recorded show how the transfer went. The tests cover the split into
 * blocks, the second and third try after a bad block, and the failure after three. Guard bytes
 * behind the buffer show whether a bad block was written too far.
 */
#include "SeriloTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using ctrsim::Bytes;

namespace {

constexpr uint8_t bigAnswerCommand = 165;

// The factor 13 alone would repeat every 256 bytes; adding i / 256 shifts each further page by
// one, so data taken from the wrong offset shows up. Byte 0 is 0, while byte 256 is 3328 + 1, cut
// to 1.
Bytes memoryOf(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 13 + i / 256);
    }
    return bytes;
}

} // namespace

TEST(BigAnswer, IsFetchedIn240ByteBlocks) {
    // blockLengths is the expected split of total: 620 is 240 + 240 + 140, and 481 leaves a last
    // block of a single byte.
    struct Case {
        int total;
        std::vector<uint8_t> blockLengths;
    };
    const Case cases[] = {
        {620, {240, 240, 140}},
        {240, {240}},
        {1, {1}},
        {481, {240, 240, 1}},
    };
    const Bytes memory = memoryOf(2000);
    for (const Case& c : cases) {
        Rig rig(ctrsim::standardController(memory, bigAnswerCommand));
        ASSERT_TRUE(rig.open());
        Bytes buffer(static_cast<std::size_t>(c.total));

        EXPECT_EQ(rig.library->receiveBigAnswer(0, 9, bigAnswerCommand, buffer.data(), c.total), c.total);

        EXPECT_EQ(buffer, Bytes(memory.begin(), memory.begin() + c.total));
        const auto requests = rig.controller.requests();
        ASSERT_EQ(requests.size(), c.blockLengths.size()) << c.total;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            // The second command byte carries the block number, counted from 0, and the single
            // data byte the length wanted. That length fits a byte because a block has at most
            // 240.
            EXPECT_EQ(requests[i].dst, 9);
            EXPECT_EQ(requests[i].cmd1, bigAnswerCommand);
            EXPECT_EQ(requests[i].cmd2, i);
            EXPECT_EQ(requests[i].data, Bytes{c.blockLengths[i]});
        }
    }
}

TEST(BigAnswer, NothingToFetchSendsNothing) {
    Rig rig(ctrsim::standardController(memoryOf(100), bigAnswerCommand));
    ASSERT_TRUE(rig.open());
    uint8_t buffer[1] = {};
    EXPECT_EQ(rig.library->receiveBigAnswer(0, 9, bigAnswerCommand, buffer, 0), 0);
    // A length of 0 counts as success with 0 bytes, and not even one request goes out for it.
    EXPECT_EQ(rig.controller.requestCount(), 0u);
}

TEST(BigAnswer, ABlockAnsweredWronglyThreeTimesFailsTheTransfer) {
    struct Case {
        const char* name;
        int answerLength; // data bytes in each answer to the second block
    };
    const Case cases[] = {
        {"longer than asked for", 240},
        {"empty", 0},
    };
    for (const Case& c : cases) {
        const Bytes memory = memoryOf(400);
        Rig rig([&](const ctrsim::Request& request) {
            ctrsim::Answer answer;
            answer.cmd1 = request.cmd1;
            answer.cmd2 = request.cmd2;
            // Block 0 is answered properly with 240 bytes. Of the 300 wanted, 60 remain for block
            // 1, so an answer of 240 is too long and one of 0 too short.
            const std::size_t length = request.cmd2 == 0 ? 240 : static_cast<std::size_t>(c.answerLength);
            answer.data.assign(memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(length));
            return ctrsim::concat({{ctrsim::acknowledge}, ctrsim::encode(answer)});
        });
        ASSERT_TRUE(rig.open());
        // The caller's buffer holds 300 bytes; guard bytes behind it must stay untouched.
        Bytes buffer(300 + 240, 0xEE);

        EXPECT_EQ(rig.library->receiveBigAnswer(0, 9, bigAnswerCommand, buffer.data(), 300), -1) << c.name;

        EXPECT_EQ(Bytes(buffer.begin() + 300, buffer.end()), Bytes(240, 0xEE)) << c.name;
        EXPECT_EQ(rig.controller.requestCount(), 4u) << c.name; // one for block 0, three for block 1
    }
}

TEST(BigAnswer, ABlockThatFailsOnceIsAskedForAgain) {
    const Bytes memory = memoryOf(300);
    // The count sits behind a shared pointer because a lambda's captured values are constant in
    // its call operator, and so that copies of the lambda count together.
    auto failures = std::make_shared<int>(0);
    Rig rig([&memory, failures](const ctrsim::Request& request) {
        // The count is raised only for block 1, since the left side is tested first. The requests
        // are then block 0, block 1 and block 1 again: three.
        if (request.cmd2 == 1 && (*failures)++ == 0) {
            return Bytes{ctrsim::acknowledge}; // acknowledged, but the answer never comes
        }
        return ctrsim::standardController(memory, bigAnswerCommand)(request);
    });
    ASSERT_TRUE(rig.open());
    Bytes buffer(300);
    EXPECT_EQ(rig.library->receiveBigAnswer(0, 9, bigAnswerCommand, buffer.data(), 300), 300);
    EXPECT_EQ(buffer, memory);
    EXPECT_EQ(rig.controller.requestCount(), 3u);
}

// A block that comes short would put every later byte of the answer one place or more off.
TEST(BigAnswer, ABlockShorterThanAskedForIsAFailedTry) {
    // A short block is given as block number, bytes missing and how often: {1, 239, 2} cuts block
    // 1 to one byte twice. A transfer of 620 needs three requests; two retries make five. When the
    // last block fails three times it is 2 + 3, and when the first does, the transfer ends after
    // 3.
    struct Case {
        const char* name;
        std::vector<ctrsim::ShortBlock> shortBlocks;
        int result;
        std::size_t requests;
    };
    const Case cases[] = {
        {"first block one byte short once", {{0, 1, 1}}, 620, 4},
        {"second block a single byte twice", {{1, 239, 2}}, 620, 5},
        {"last block one byte short every time", {{2, 1, 3}}, -1, 5},
        {"first block one byte short every time", {{0, 1, 3}}, -1, 3},
    };
    const Bytes memory = memoryOf(2000);
    for (const Case& c : cases) {
        Rig rig(ctrsim::standardController(memory, bigAnswerCommand, c.shortBlocks));
        ASSERT_TRUE(rig.open());
        // Guard bytes behind the 620 of the caller must stay untouched.
        Bytes buffer(620 + 240, 0xEE);

        EXPECT_EQ(rig.library->receiveBigAnswer(0, 9, bigAnswerCommand, buffer.data(), 620), c.result) << c.name;

        if (c.result == 620) {
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 620), Bytes(memory.begin(), memory.begin() + 620))
                << c.name;
        }
        EXPECT_EQ(Bytes(buffer.begin() + 620, buffer.end()), Bytes(240, 0xEE)) << c.name;
        const auto requests = rig.controller.requests();
        ASSERT_EQ(requests.size(), c.requests) << c.name;
        // A block asked for again is asked for with the same number and length.
        std::vector<std::pair<uint8_t, Bytes>> asked;
        for (const ctrsim::Request& request : requests) {
            asked.emplace_back(request.cmd2, request.data);
        }
        // Retries follow their failed try directly, so comparing neighbours finds them; blocks
        // with a new number are passed over.
        for (std::size_t i = 1; i < asked.size(); ++i) {
            if (asked[i].first == asked[i - 1].first) {
                EXPECT_EQ(asked[i].second, asked[i - 1].second) << c.name;
            }
        }
    }
}
