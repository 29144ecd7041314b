/*
 * Checks how getBurstBlock picks one block after another out of the bytes on the line. A positive
 * result is the size of the block copied into the buffer, 0 is the end of the burst and a negative
 * one a failure. The line is filled either directly by the test or by the controller's reply to a
 * command. In both cases the blocks are read in order by repeated calls, and a refused block must
 * not cost the one behind it.
 */
#include "SeriloTestSupport.h"

#include <gtest/gtest.h>

#include <array>

using ctrsim::Bytes;

namespace {

// Neighbouring bytes differ by 3, so a shifted or lost byte shows in the comparison. The values
// repeat after 256 bytes.
Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 3 + 1);
    }
    return bytes;
}

} // namespace

TEST(BurstBlock, GivesItsSizeOrTheFailure) {
    const Bytes hundred = pattern(100);
    const Bytes biggest = pattern(1024);
    Bytes partial = ctrsim::burstBlock(pattern(50));
    // The head takes 6 bytes, so this keeps it and 20 of the 50 data bytes it announces.
    partial.resize(6 + 20);

    struct Case {
        const char* name;
        Bytes line;
        int result;
        Bytes data;
    };
    // The rows mark the limits: 1024 is the largest size taken and 1025 is refused; eight noise
    // bytes before a block are skipped, while nine give -12. Callers can tell these failures apart
    // by their numbers.
    const Case cases[] = {
        {"block", ctrsim::burstBlock(hundred), 100, hundred},
        {"largest block", ctrsim::burstBlock(biggest), 1024, biggest},
        {"end of the burst", ctrsim::burstEnd(), 0, {}},
        {"eight noise bytes first", ctrsim::concat({Bytes(8, 0x13), ctrsim::burstBlock(hundred)}), 100, hundred},
        {"noise among sync bytes", ctrsim::concat({{0x80, 0x80, 0x00}, ctrsim::burstBlock(hundred)}), 100, hundred},
        {"nine noise bytes first", ctrsim::concat({Bytes(9, 0x13), ctrsim::burstBlock(hundred)}), -12, {}},
        {"size above 1024", ctrsim::burstHead(1025), -9, {}},
        {"wrong check byte", ctrsim::burstBlock(hundred, 1), -1, {}},
        {"data cut short", partial, -10, {}},
        {"size without data", ctrsim::burstHead(10), -1, {}},
        {"silence", {}, -1112, {}},
    };
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.open());
        rig.controller.send(c.line);
        std::array<uint8_t, 1024> buffer{};
        EXPECT_EQ(rig.library->getBurstBlock(buffer.data()), c.result) << c.name;
        // The buffer is compared for a positive result only; after a failure its contents are left
        // open.
        if (c.result > 0) {
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.result), c.data) << c.name;
        }
    }
}

TEST(BurstBlock, ReadsTheBlocksOfABurstStartedByARequest) {
    const Bytes first = pattern(300);
    const Bytes second = pattern(17);
    Rig rig([&](const ctrsim::Request& request) {
        if (request.cmd1 != 144) {
            return Bytes{ctrsim::acknowledge};
        }
        // Acknowledgement, both blocks and the end go out as one reply, so what follows the first
        // block has to be kept for the later calls.
        return ctrsim::concat(
            {{ctrsim::acknowledge}, ctrsim::burstBlock(first), ctrsim::burstBlock(second), ctrsim::burstEnd()});
    });
    ASSERT_TRUE(rig.open());
    ASSERT_EQ(rig.library->sendCommand(0, 1, 144, 0, nullptr, 0), 0);
    std::array<uint8_t, 1024> buffer{};
    EXPECT_EQ(rig.library->getBurstBlock(buffer.data()), 300);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 300), first);
    EXPECT_EQ(rig.library->getBurstBlock(buffer.data()), 17);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 17), second);
    EXPECT_EQ(rig.library->getBurstBlock(buffer.data()), 0);
}

// A block that lost bytes on the line reads on into its check byte and the next block's sync
// bytes, and two or four sync bytes add nothing to the sum: where the lost bytes were zeros the
// sum passes. The block is refused, and the next one is found in what it read too far.
TEST(BurstBlock, ABlockThatLostBytesIsNoBlockAndTheNextIsStillRead) {
    const Bytes next = pattern(100);
    for (const std::size_t lost : {std::size_t{2}, std::size_t{4}}) {
        SCOPED_TRACE(lost);
        Bytes data = pattern(48);
        // The zeros are put in before the block is encoded, so its check byte already covers them.
        // Removing them afterwards leaves 46 or 44 data bytes behind a head that announces 48.
        std::fill_n(data.begin() + 10, lost, 0);
        Bytes damaged = ctrsim::burstBlock(data);
        damaged.erase(damaged.begin() + 6 + 10, damaged.begin() + 6 + 10 + static_cast<std::ptrdiff_t>(lost));
        Rig rig;
        ASSERT_TRUE(rig.open());
        rig.controller.send(ctrsim::concat({damaged, ctrsim::burstBlock(next), ctrsim::burstEnd()}));
        std::array<uint8_t, 1024> buffer{};
        EXPECT_EQ(rig.library->getBurstBlock(buffer.data()), -1);
        // The call after the refusal must deliver the next block whole, although its first bytes
        // were already read as data of the damaged one.
        EXPECT_EQ(rig.library->getBurstBlock(buffer.data()), 100);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 100), next);
        EXPECT_EQ(rig.library->getBurstBlock(buffer.data()), 0);
    }
}
