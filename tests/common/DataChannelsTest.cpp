/*
 * Checks how value channels lay out, copy and forward element values, with a fake engine recording
 * what reaches it. A small element table gives the sizes, and a list of ids made from it fixes the
 * order of the elements in a block, which has eight bytes ahead of the first element. The loopback
 * tests write and read that block directly, the read-channel tests compare what the fake received
 * with what was asked, and the burst tests follow records from a begin call to the closing end
 * call. Engines and channels are local to their test, so no state passes between tests.
 */
#include "common/values/channel.h"
#include "common/values/engine_rw_channel.h"
#include "common/values/loopback_io_channel.h"
#include "support/FakeEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using enginetest::FakeEngine;

namespace {

constexpr int32_t shortId = 10;
constexpr int32_t doubleId = 11;
constexpr int32_t textId = 12;
constexpr int32_t longId = 13;
// Listed in the table, but in no channel's list.
constexpr int32_t otherId = 14;
// In no table at all.
constexpr int32_t unknownId = 99;

// An element table of a short, a double, an 8-byte text, a long and another short; the lists are
// made of some of them.
class Elements {
public:
    // The last argument is the element's size in bytes, and the offsets expected in the tests
    // follow from it. Changing a size here shifts the literal 2, 8 and 10 used further down.
    Elements() : table_(std::make_shared<element_table>()) {
        add(shortId, 5, 2);
        add(doubleId, 7, 8);
        add(textId, 2, 8);
        add(longId, 6, 4);
        add(otherId, 5, 2);
    }
    // The order of the ids decides the offsets: short, double, text gives 0, 2 and 10 after the
    // eight leading bytes.
    gid_vec list(std::initializer_list<int32_t> ids) const {
        gid_vec result(table_);
        for (const int32_t id : ids) {
            result.add(id);
        }
        return result;
    }

private:
    void add(int32_t id, int type, int16_t size) {
        struct_entry entry;
        entry.id = id;
        entry.type = type;
        entry.size = size;
        table_->set(id, entry);
    }
    std::shared_ptr<element_table> table_;
};

std::vector<char> record(std::size_t length, char fill) {
    return std::vector<char>(length, fill);
}

} // namespace

TEST(DataChannels, ChannelHoldsAZeroedBlockOfTheListAndItsOwnCopy) {
    FakeEngine engine;
    const Elements elements;
    gid_vec ids = elements.list({shortId, doubleId});
    const channel made(&engine, ids);
    // Grows the caller's list after the channel was built; the channel must still report two ids
    // and a block of 18 bytes.
    ids.add(textId);
    EXPECT_EQ(made.getEngine(), &engine);
    EXPECT_EQ(made.valueBlockSize(), 2U + 8U + 8U);
    EXPECT_EQ(made.getIds().ids(), (std::vector<int>{shortId, doubleId}));
    const std::vector<char> zeros(made.valueBlockSize(), 0);
    EXPECT_EQ(std::memcmp(made.valueBlock(), zeros.data(), zeros.size()), 0);
}

TEST(DataChannels, LoopbackIsNeverOnlineAndHasNoImages) {
    FakeEngine engine;
    const Elements elements;
    loopback_io_channel loopback(&engine, elements.list({shortId}));
    EXPECT_EQ(loopback.isOnline(), 0);
    EXPECT_EQ(loopback.getParameterBuffer(), nullptr);
    EXPECT_EQ(loopback.getSystemBuffer(), nullptr);
    EXPECT_EQ(loopback.getStatusBuffer(), nullptr);
}

TEST(DataChannels, LoopbackCopiesRawBytesAtEightPlusTheOffset) {
    FakeEngine engine;
    const Elements elements;
    loopback_io_channel loopback(&engine, elements.list({shortId, doubleId, textId}));
    ASSERT_TRUE(loopback.writeShort(shortId, 0x1234));
    ASSERT_TRUE(loopback.writeDouble(doubleId, 2.5));
    ASSERT_TRUE(loopback.writeString(textId, "abc"));
    const char* block = loopback.valueBlock();
    int16_t storedShort = 0;
    // Copied out with memcpy because elements are packed without padding: the double that follows
    // starts at byte 10, which is not aligned for a double.
    std::memcpy(&storedShort, block + 8, 2);
    EXPECT_EQ(storedShort, 0x1234);
    double storedDouble = 0;
    std::memcpy(&storedDouble, block + 8 + 2, 8);
    EXPECT_EQ(storedDouble, 2.5);
    // The text follows the short (2) and the double (8). Comparing it as a C string works because
    // "abc" leaves zero bytes in its eight-byte element.
    EXPECT_STREQ(block + 8 + 10, "abc");

    int16_t shortValue = 0;
    double doubleValue = 0;
    std::vector<char> text;
    EXPECT_TRUE(loopback.readShort(shortId, shortValue));
    EXPECT_TRUE(loopback.readDouble(doubleId, doubleValue));
    EXPECT_TRUE(loopback.readString(textId, text));
    EXPECT_EQ(shortValue, 0x1234);
    EXPECT_EQ(doubleValue, 2.5);
    // The array has the element's size, not the length of the text, so five zeros follow "abc".
    ASSERT_EQ(text.size(), 8U);
    EXPECT_STREQ(text.data(), "abc");
}

TEST(DataChannels, LoopbackWriteOfADoubleToATwoByteElementKeepsItsFirstTwoBytes) {
    FakeEngine engine;
    const Elements elements;
    loopback_io_channel loopback(&engine, elements.list({shortId, doubleId}));
    const double value = 1234.5678;
    // The bytes are copied raw, with no conversion to a short, and the copy ends at the element's
    // size. Copying all eight would run over the double that starts two bytes later.
    ASSERT_TRUE(loopback.writeDouble(shortId, value));
    EXPECT_EQ(std::memcmp(loopback.valueBlock() + 8, &value, 2), 0);
    // The double behind it is untouched.
    const std::vector<char> zeros(8, 0);
    EXPECT_EQ(std::memcmp(loopback.valueBlock() + 8 + 2, zeros.data(), 8), 0);
    // Read back into a wider storage, only the element's bytes arrive.
    double wide = 0;
    // The storage starts as zero, so what the comparison finds in its first two bytes came from
    // the block.
    ASSERT_TRUE(loopback.readDouble(shortId, wide));
    EXPECT_EQ(std::memcmp(&wide, &value, 2), 0);
}

TEST(DataChannels, LoopbackRefusesIdsWithoutOffset) {
    FakeEngine engine;
    const Elements elements;
    loopback_io_channel loopback(&engine, elements.list({shortId}));
    // The two ids fail for different reasons: one has a table entry but is not in this channel's
    // list, the other has no entry at all.
    for (const int32_t id : {otherId, unknownId}) {
        int16_t value = 7;
        EXPECT_FALSE(loopback.readShort(id, value)) << id;
        // A refused read leaves the caller's variable as it was.
        EXPECT_EQ(value, 7);
        EXPECT_FALSE(loopback.writeShort(id, 1)) << id;
        EXPECT_FALSE(loopback.writeString(id, "x")) << id;
    }
    // The refused writes must not have touched the block either, including the eight leading
    // bytes.
    const std::vector<char> zeros(loopback.valueBlockSize(), 0);
    EXPECT_EQ(std::memcmp(loopback.valueBlock(), zeros.data(), zeros.size()), 0);

    // An id without entry still gets its array; a listed id outside the list gets one of its size.
    std::vector<char> text;
    EXPECT_FALSE(loopback.readString(unknownId, text));
    // Four is the size used when the table knows nothing of the id; the 2 below is the size in the
    // table entry. The read itself is refused in both cases.
    EXPECT_EQ(text.size(), 4U);
    EXPECT_FALSE(loopback.readString(otherId, text));
    EXPECT_EQ(text.size(), 2U);
}

TEST(DataChannels, LoopbackTextIsCutAtTheElementAndPaddedWithZeros) {
    FakeEngine engine;
    const Elements elements;
    loopback_io_channel loopback(&engine, elements.list({textId}));
    // Ten characters go into eight bytes, so the element is filled to its end without a
    // terminator. That is why the bytes are compared and not a C string.
    ASSERT_TRUE(loopback.writeString(textId, "0123456789"));
    EXPECT_EQ(std::memcmp(loopback.valueBlock() + 8, "01234567", 8), 0);
    // The shorter text must clear what the longer one left; without the padding "234567" would
    // still follow "ab".
    ASSERT_TRUE(loopback.writeString(textId, "ab"));
    EXPECT_EQ(std::memcmp(loopback.valueBlock() + 8, "ab\0\0\0\0\0\0", 8), 0);
}

TEST(DataChannels, ReadChannelAsksForItsHandleOnce) {
    FakeEngine engine;
    const Elements elements;
    engine_rw_channel readChannel(engine, elements.list({shortId}));
    ctr_engine_handle* first = readChannel.getHandle();
    ASSERT_NE(first, nullptr);
    // The second call returns the same handle, and the engine has still handed out just one.
    EXPECT_EQ(readChannel.getHandle(), first);
    ASSERT_EQ(engine.handles.size(), 1U);
    EXPECT_EQ(engine.handles[0]->owner, &readChannel);
}

TEST(DataChannels, ReadChannelForwardsToTheEngine) {
    FakeEngine engine;
    const Elements elements;
    engine_rw_channel readChannel(engine, elements.list({shortId, doubleId}));
    // The ids asked for are deliberately not in the channel's own list: they must reach the engine
    // as passed, not replaced by the channel's short and double.
    const gid_vec asked = elements.list({textId});

    engine.records.bytes = {1, 2, 3};
    engine.records.count = 1;
    EXPECT_EQ(readChannel.readRecords(asked, 5, 100, 2).bytes, engine.records.bytes);
    ASSERT_EQ(engine.recordReads.size(), 1U);
    EXPECT_EQ(engine.recordReads[0].ids, std::vector<int>{textId});
    EXPECT_EQ(engine.recordReads[0].first, 5);
    EXPECT_EQ(engine.recordReads[0].maxCount, 100);
    EXPECT_EQ(engine.recordReads[0].step, 2);

    // The four date and time arguments all differ, so a swapped pair would show in the checks
    // below.
    EXPECT_EQ(readChannel.readRecordsByTime(asked, 20240305, 1000, 20240306, 2000, 50).count, 1);
    ASSERT_EQ(engine.timeReads.size(), 1U);
    EXPECT_EQ(engine.timeReads[0].startDate, 20240305);
    EXPECT_EQ(engine.timeReads[0].startTime, 1000);
    EXPECT_EQ(engine.timeReads[0].endDate, 20240306);
    EXPECT_EQ(engine.timeReads[0].endTime, 2000);
    EXPECT_EQ(engine.timeReads[0].maxCount, 50);

    // 18 bytes are the eight leading ones plus a short and a double; byte 8 is therefore the first
    // byte of the short.
    engine.current.assign(18, 0);
    engine.current[8] = 0x42;
    const std::span<const uint8_t> current = readChannel.readCurrentValues();
    EXPECT_EQ(current.size(), 18U);
    EXPECT_EQ(current[8], 0x42);
    // The span looks into the channel's own block and is no separate copy, so it must not be used
    // after the channel is gone.
    EXPECT_EQ(current.data(), reinterpret_cast<const uint8_t*>(readChannel.valueBlock()));

    readChannel.setName("panel");
    readChannel.requestCycle();
    readChannel.sendStepData(3);
    engine.cyclePending = true;
    EXPECT_TRUE(readChannel.isCyclePending());
    EXPECT_EQ(engine.name, "panel");
    EXPECT_EQ(engine.cycleRequests, 1);
    EXPECT_EQ(engine.steps, std::vector<int32_t>{3});
}

TEST(DataChannels, ReadChannelPassesTheWriteResultOn) {
    const Elements elements;
    const gid_vec one = elements.list({shortId});
    const std::vector<uint8_t> value(8, 1);
    for (const bool answer : {true, false}) {
        // A fresh engine for each answer keeps the count of recorded writes at one.
        FakeEngine engine;
        engine.writeAnswer = answer;
        engine_rw_channel readChannel(engine, one);
        EXPECT_EQ(readChannel.writeValues(one, value), answer);
        ASSERT_EQ(engine.writes.size(), 1U);
        EXPECT_EQ(engine.writes[0].ids, std::vector<int>{shortId});
    }
    FakeEngine engine;
    engine_rw_channel readChannel(engine, one);
    // An empty value is refused before the engine is called, whatever the engine would have
    // answered.
    EXPECT_FALSE(readChannel.writeValues(one, {}));
    EXPECT_TRUE(engine.writes.empty());
}

TEST(DataChannels, BufferedBurstKeepsItsCapacityAndCountsTheRest) {
    FakeEngine engine;
    const Elements elements;
    burst_write_channel burst(&engine, elements.list({shortId, doubleId}));
    const std::size_t length = burst.getRecordLength();
    ASSERT_EQ(length, 8U + 10U);
    // Room for 10000 records is set here. The engine's burst is opened at once, although the
    // records stay in the buffer until the end call.
    burst.beginBuffered(0, 10000);
    EXPECT_EQ(engine.burstsBegun, 1);
    for (int i = 0; i < 10000; ++i) {
        // The fill byte repeats after 100 records, which keeps it within a char and still lets the
        // loop below notice records out of order.
        const auto one = record(length, static_cast<char>(i % 100));
        ASSERT_EQ(burst.add(one.data()), 1) << i;
    }
    const auto extra = record(length, 'x');
    // A full buffer answers 0 and counts the refusal; it neither grows nor overwrites a kept
    // record.
    EXPECT_EQ(burst.add(extra.data()), 0);
    EXPECT_EQ(burst.add(extra.data()), 0);
    EXPECT_EQ(burst.getKeptCount(), 10000);
    EXPECT_EQ(burst.getRefusedCount(), 2);
    // Nothing has reached the engine yet: adding only fills the buffer.
    EXPECT_TRUE(engine.burstRecords.empty());

    burst.endBuffered();
    ASSERT_EQ(engine.burstRecords.size(), 10000U);
    for (std::size_t i = 0; i < engine.burstRecords.size(); ++i) {
        ASSERT_EQ(engine.burstRecords[i], record(length, static_cast<char>(i % 100))) << i;
        // The buffered records have to be handed over before the burst is closed, so the fake
        // notes for each whether it arrived inside one.
        ASSERT_TRUE(engine.burstRecordsInBurst[i]) << i;
    }
    EXPECT_EQ(engine.burstsEnded, 1);
    EXPECT_FALSE(engine.inBurst);
}

TEST(DataChannels, DirectBurstHandsEachRecordOnAtOnce) {
    FakeEngine engine;
    const Elements elements;
    burst_write_channel burst(&engine, elements.list({shortId}));
    burst.begin();
    const auto first = record(burst.getRecordLength(), 'a');
    // Unlike add, write passes the record on before it returns, so the engine has it while the
    // burst is still open.
    burst.write(first.data());
    ASSERT_EQ(engine.burstRecords.size(), 1U);
    EXPECT_EQ(engine.burstRecords[0], first);
    EXPECT_TRUE(engine.burstRecordsInBurst[0]);
    burst.end();
    EXPECT_EQ(engine.burstsBegun, 1);
    EXPECT_EQ(engine.burstsEnded, 1);
}
