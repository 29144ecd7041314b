/*
 * Checks how the value interface turns a controller's memory block into burst records. A record is
 * a stamp followed by the elements of the list, where an element that the block gives no value
 * holds a marker or 0. The tests go through the same path: begin recording, write a block for a
 * group, then decode the newest record that the engine fake kept. Begin has to come first, since a
 * write or an end without it fails.
 */
#include "common/values/CCommInterface.h"

#include "ProtocolFakes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The burst group "B": an analog short, an analog float (scale 0.5), a counter and a double
// process value; outside it a digital input and an analog output.
const char* const structList = "1 CtrID\n"
                               "--------\n"
                               "000001\tSHORT\t2\tM0\tAI\tB.In\t1.0000\t0 B\n"
                               "000002\tBYTE\t1\tM0\tDI\tB.Key\t1.0000\t2/1\n"
                               "000003\tFLOAT\t4\tM0\tAI\tB.Analog\t1.0000\t4,0.5 B\n"
                               "000004\tULONG\t4\tM0\tCNT\tB.Count\t1.0000\t8 B\n"
                               "000005\tDOUBLE\t8\tM0\tPROCESS\tB.Proc\t1.0000\t16 B\n"
                               "000006\tSHORT\t2\tM0\tAO\tB.Out\t1.0000\t24\n";

// Places in a record: 8 bytes of stamp, then the elements in list order.
constexpr std::size_t inAt = 8, keyAt = 10, analogAt = 11, countAt = 15, procAt = 19, outAt = 27, length = 29;

// Holds one rig per test and reads back its newest record by byte offset.
class BurstRecords : public ::testing::Test {
protected:
    ProtocolRig rig{structList};

    // At least one record must have been written, as back() on an empty vector is undefined.
    const std::vector<char>& lastRecord() { return rig.engine.burstRecords.back(); }
    // Records are read as little-endian at any offset, even an odd one such as 11, whatever byte
    // order the block had.
    template <typename T> T at(std::size_t offset) { return platform::loadLittleEndian<T>(lastRecord().data() + offset); }
};

TEST_F(BurstRecords, ABeginFillsTheRecordWithTheMarkersAndTellsTheMainWindow) {
    auto comm = rig.make();
    ASSERT_EQ(comm->beginBurstRecord(), 0);
    EXPECT_EQ(rig.window->notesCopy(), (std::vector<std::pair<int32_t, int32_t>>{{1031, 0}}));
    EXPECT_EQ(rig.engine.burstsBegun, 1);
    // A block without any byte leaves every value of the group without value.
    const std::vector<uint8_t> empty;
    // The null last argument means that the caller brings no stamp of its own.
    ASSERT_EQ(comm->writeBurstRecord("B", empty, nullptr), 0);
    // 8 bytes of stamp and 2 + 1 + 4 + 4 + 8 + 2 bytes of elements make 29.
    ASSERT_EQ(lastRecord().size(), length);
    EXPECT_EQ(at<int16_t>(inAt), INT16_MIN);
    // The one-byte digital input has no marker; without a value it is 0.
    EXPECT_EQ(lastRecord()[keyAt], 0);
    // Analog takes four bytes in the record, so its marker is the smallest long, although the
    // block carries it in 16 bits.
    EXPECT_EQ(at<int32_t>(analogAt), INT32_MIN);
    EXPECT_EQ(at<uint32_t>(countAt), 0xFFFFFFFFU);
    // A double's marker is the double 2^63: the long marker in its first bytes would read as a number.
    EXPECT_EQ(platform::doubleFromBits(at<uint64_t>(procAt)), std::ldexp(1.0, 63));
    // Out is not in group B, yet it keeps its place in the record and holds the marker.
    EXPECT_EQ(at<int16_t>(outAt), INT16_MIN);
    ASSERT_EQ(comm->endBurstRecord(), 0);
    EXPECT_EQ(rig.window->notesCopy().back(), std::make_pair(1032, 0));
    EXPECT_EQ(rig.engine.burstsEnded, 1);
    EXPECT_TRUE(rig.engine.recordingModified);
}

// Both blocks hold the same values, format 0 with the low byte first and format 1 with the high
// byte first. So 34 12 and 12 34 both have to give 0x1234, and the last eight bytes give
// 0x3FF8000000000000, which is 1.5.
TEST(BurstRecordsGroup, ValuesAreTakenAlignedInTheControllersOrder) {
    // In (2), Analog's 16 bits (2), Count (4), Proc (8): each read starts at an even offset.
    struct Case {
        int32_t memoryFormat;
        std::vector<uint8_t> block;
    };
    const std::vector<Case> cases{
        {0, {0x34, 0x12, 0x78, 0x56, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {1, {0x12, 0x34, 0x56, 0x78, 0x01, 0x02, 0x03, 0x04, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ProtocolRig local(structList);
        // Set before the interface is made, in a rig of its own, so that no case sees the other's
        // format.
        local.connection.memoryFormat = c.memoryFormat;
        auto comm = local.make();
        comm->beginBurstRecord();
        ASSERT_EQ(comm->writeBurstRecord("B", c.block, nullptr), 0);
        const std::vector<char>& record = local.engine.burstRecords.back();
        EXPECT_EQ(platform::loadLittleEndian<uint16_t>(record.data() + inAt), 0x1234) << c.memoryFormat;
        EXPECT_EQ(record[keyAt], 0);
        // Compares the lower two of the four bytes that Analog has in the record.
        EXPECT_EQ(platform::loadLittleEndian<uint16_t>(record.data() + analogAt), 0x5678) << c.memoryFormat;
        EXPECT_EQ(platform::loadLittleEndian<uint32_t>(record.data() + countAt), 0x01020304U) << c.memoryFormat;
        EXPECT_EQ(platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(record.data() + procAt)), 1.5)
            << c.memoryFormat;
        EXPECT_EQ(platform::loadLittleEndian<int16_t>(record.data() + outAt), INT16_MIN);
    }
}

TEST_F(BurstRecords, AShortBlockLeavesWhatItDoesNotReachWithoutValue) {
    auto comm = rig.make();
    comm->beginBurstRecord();
    // A complete block goes first, so that the record after it would show any value wrongly
    // carried over.
    const std::vector<uint8_t> full{0x34, 0x12, 0x78, 0x56, 4, 3, 2, 1, 1, 2, 3, 4, 5, 6, 7, 8};
    comm->writeBurstRecord("B", full, nullptr);
    // Five bytes: In takes bytes 0 and 1, Analog bytes 2 and 3. Count would need bytes 4 to 7 but
    // finds just one, so it gets its marker instead of a partial value, and so does Proc.
    const std::vector<uint8_t> cut{0x01, 0x00, 0x02, 0x00, 0x09};
    ASSERT_EQ(comm->writeBurstRecord("B", cut, nullptr), 0);
    EXPECT_EQ(at<int16_t>(inAt), 1);
    EXPECT_EQ(at<int16_t>(analogAt), 2);
    EXPECT_EQ(at<uint32_t>(countAt), 0xFFFFFFFFU);
    EXPECT_EQ(platform::doubleFromBits(at<uint64_t>(procAt)), std::ldexp(1.0, 63));
}

TEST_F(BurstRecords, TheGroupIsPreparedOnceByTheFirstText) {
    auto comm = rig.make();
    comm->beginBurstRecord();
    const std::vector<uint8_t> block{0x34, 0x12};
    comm->writeBurstRecord("B", block, nullptr);
    // Another group later still reads the first one's elements.
    comm->writeBurstRecord("X", block, nullptr);
    // No line of the list belongs to group X, so In is read through the elements prepared for B.
    EXPECT_EQ(at<int16_t>(inAt), 0x1234);
}

TEST_F(BurstRecords, StampsRunOnePeriodApartUntilAPauseOfMoreThanTenPeriods) {
    rig.protocolPlugIn->period = 100;
    auto comm = rig.make();
    comm->beginBurstRecord();
    const std::vector<uint8_t> block{1, 0};
    // The stamp's second long is the time of day in milliseconds: 13:45:30 is 49530000.
    const int32_t now = ((13 * 60 + 45) * 60 + 30) * 1000;
    // The first long packs the date: the year from bit 16 up, the month from bit 8 and the day
    // below.
    const int32_t today = (2026 << 16) | (3 << 8) | 7;
    std::vector<int32_t> stamps;
    const auto write = [&] {
        comm->writeBurstRecord("B", block, nullptr);
        EXPECT_EQ(platform::loadLittleEndian<int32_t>(lastRecord().data()), today);
        stamps.push_back(platform::loadLittleEndian<int32_t>(lastRecord().data() + 4));
    };
    write();
    // 30 ms have passed, yet the next stamp is a full period of 100 after the first.
    rig.clock.advance(30);
    write();
    // Exactly ten periods is not yet a pause, so this stamp is again just 100 further.
    rig.clock.advance(1000);
    write();
    // One millisecond more than ten periods: the stamp is taken from the clock again. The time of
    // day is set by hand to match the advances, 30 + 1000 + 1001 = 2031 ms after the start.
    rig.clock.advance(1001);
    rig.clock.time.second = 32;
    rig.clock.time.millisecond = 31;
    write();
    EXPECT_EQ(stamps, (std::vector<int32_t>{now, now + 100, now + 200, now + 2031}));

    // A stamp given by the caller, date then milliseconds, goes into the record unchanged, even
    // when it lies before the earlier ones.
    const int32_t own[2] = {today - 1, 12345};
    comm->writeBurstRecord("B", block, own);
    EXPECT_EQ(at<int32_t>(0), today - 1);
    EXPECT_EQ(at<int32_t>(4), 12345);
}

TEST_F(BurstRecords, WithoutChannelOrBeginEveryCallFails) {
    auto withoutEngine = rig.make(false);
    const std::vector<uint8_t> block{1, 2};
    EXPECT_EQ(withoutEngine->beginBurstRecord(), -1);
    EXPECT_EQ(withoutEngine->writeBurstRecord("B", block, nullptr), -1);
    EXPECT_EQ(withoutEngine->endBurstRecord(), -1);
    // Each of the three calls raises its own message when there is no engine.
    EXPECT_EQ(rig.application->messages, (std::vector<int32_t>{10002, 10002, 10002}));

    auto comm = rig.make();
    EXPECT_EQ(comm->writeBurstRecord("B", block, nullptr), -1);
    EXPECT_EQ(comm->endBurstRecord(), -1);
    EXPECT_TRUE(rig.engine.burstRecords.empty());
    // Calls that merely lack the begin fail without a message, so the count stays at three.
    EXPECT_EQ(rig.application->messages.size(), 3U);
}

TEST_F(BurstRecords, ABlockWithoutLengthIsReadAsFarAsTheGroupsValuesReach) {
    // In (2), Analog's 16 bits (2), Count (4), Proc (8); the digital input and the output lie outside.
    EXPECT_EQ(rig.make(false)->burstBlockLength("B"), 0U);
    auto comm = rig.make();
    comm->beginBurstRecord();
    // 2 + 2 + 4 + 8 bytes; Key and Out add nothing, as they are not in the group.
    EXPECT_EQ(comm->burstBlockLength("B"), 16U);
    // The length is the one the records then read by.
    const std::vector<uint8_t> block{0x34, 0x12, 0x78, 0x56, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    // Cutting the block to the answered length must still leave Proc, its last value, complete.
    ASSERT_EQ(comm->writeBurstRecord("B", std::span(block).first(comm->burstBlockLength("B")), nullptr), 0);
    EXPECT_EQ(platform::doubleFromBits(at<uint64_t>(procAt)), 1.5);
}

} // namespace
