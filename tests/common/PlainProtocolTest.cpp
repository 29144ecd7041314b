/*
 * Downloads protocols over a serial connection to a simulated controller and checks the stamps,
 * the values and the requests that were sent. download() takes the line, calls
 * readProtocolRecordPlain until it returns false and splits the raw buffers into Record values;
 * protocolRecord() builds the controller's side where a test needs records of its own. The
 * connection keeps its place in the protocol between calls, so the tests that download twice show
 * whether the second run starts again or goes on.
 */
#include "SerialRig.h"

#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>

using ctrsim::Bytes;

namespace {

struct Record {
    int32_t date;
    int32_t time;
    Bytes values;
};

// Reads records until the protocol ends, with the polls paused as a download pauses them.
std::vector<Record> download(SerialRig& rig, const std::vector<comm_element>& elements, std::size_t size) {
    std::vector<Record> records;
    std::vector<char> record(size);
    rig.connection->lock();
    // The limit of 20 ends the loop even if the connection reports no end, so a failure shows as a
    // wrong count and not as a hang.
    while (records.size() < 20 && rig.connection->readProtocolRecordPlain(elements, record.data())) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
        // The date is at byte 0, the time at byte 4 and the values start at byte 8, so size is 8
        // plus the element sizes: 10 for two elements of one byte, 16 for two of four.
        records.push_back({platform::loadLittleEndian<int32_t>(bytes), platform::loadLittleEndian<int32_t>(bytes + 4),
                           Bytes(bytes + 8, bytes + size)});
    }
    rig.connection->unlock();
    return records;
}

// A record of the protocol: the clock block, then an 8-byte block that lands at byte 10.
Bytes protocolRecord(uint8_t second, std::initializer_list<uint8_t> values) {
    // Second, minute and hour are bytes 1 to 3: second 9 gives 9000 + 4 * 60000 + 3 * 3600000 ms.
    // Seven clock bytes and eight values make the 15 bytes.
    Bytes record{0, second, 4, 3, 7, 2, 26};
    record.insert(record.end(), values);
    record.resize(15, 0);
    return record;
}

} // namespace

TEST(PlainProtocol, ThreeRecordsWithTheirStampsAndTheStatusImageBackAfterwards) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    const std::vector<comm_element> elements = {serialElement(0, 6, 1, "10", 0), serialElement(0, 6, 1, "11", 0)};
    const uint8_t* status = rig.connection->memoryImage(CConnection::statusArea);
    // The pointer leads to the connection's own image, so a copy is needed to compare with after
    // the download.
    const Bytes before(status, status + 256);
    const std::vector<Record> records = download(rig, elements, 10);
    ASSERT_EQ(records.size(), 3U);
    const int32_t date = 2026 << 16 | 3 << 8 | 7;
    const int32_t time = 5000 + 4 * 60000 + 3 * 3600000;
    // The third record shares the second one's stamp: stamps need not grow strictly.
    const int32_t times[] = {time, time + 1000, time + 1000};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].date, date);
        EXPECT_EQ(records[i].time, times[i]);
        EXPECT_EQ(records[i].values, (Bytes{static_cast<uint8_t>(10 + i), 0}));
    }
    EXPECT_EQ(Bytes(status, status + 256), before);
    // The next download starts at the first record again.
    EXPECT_EQ(download(rig, elements, 10).size(), 3U);
    const std::vector<ctrsim::Request> heads = rig.requestsOf(22);
    // Two downloads, one head request for each.
    EXPECT_EQ(heads.size(), 2U);
}

TEST(PlainProtocol, RepeatedSecondsAdvanceBySecondsAndAGrowingTotalIsRelative) {
    ctrsim::SerialControllerState state = ctrsim::demoSerialState();
    state.protocolHead = {6, 0, 0, 8, 0, 0, 0, 0};
    state.protocolRecords.clear();
    // Three records in one second; the second 4-byte element at an address with "34" is a total.
    for (uint8_t total : {10, 15, 22}) {
        state.protocolRecords.push_back(protocolRecord(9, {1, 0, 0, 0, total, 0, 0, 0}));
    }
    SerialRig rig(state);
    ASSERT_TRUE(rig.online());
    const std::vector<comm_element> elements = {serialElement(6, 6, 4, "10/34", 0),
                                                serialElement(6, 6, 4, "14/34", 0)};
    const std::vector<Record> records = download(rig, elements, 16);
    ASSERT_EQ(records.size(), 3U);
    const int32_t time = 9000 + 4 * 60000 + 3 * 3600000;
    // Growth is counted from the first record's total: 10 - 10, 15 - 10 and 22 - 10. It arrives as
    // a float, while the first element stays the integer 1.
    const float growth[] = {0.0F, 5.0F, 12.0F};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].time, time + static_cast<int32_t>(i) * 1000);
        EXPECT_EQ(platform::loadLittleEndian<int32_t>(records[i].values.data()), 1);
        const float relative = platform::floatFromBits(platform::loadLittleEndian<uint32_t>(records[i].values.data() + 4));
        EXPECT_EQ(relative, growth[i]);
    }
}

TEST(PlainProtocol, AnUnansweredRecordEndsTheDownloadAndTheNextGoesOnFromTheFollowingRecord) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    const std::vector<comm_element> elements = {serialElement(0, 6, 1, "10", 0)};
    // The asks for record 0 are refused: the download ends without the end mark.
    rig.controller.setHandler([inner = rig.model.handler(), refused = 0](const ctrsim::Request& request) mutable {
        if (request.cmd1 == 23 && request.data[0] == 0 && refused < 5) {
            ++refused;
            return Bytes{0x55};
        }
        return inner(request);
    });
    EXPECT_TRUE(download(rig, elements, 9).empty());
    const std::vector<Record> next = download(rig, elements, 9);
    ASSERT_EQ(next.size(), 2U);
    EXPECT_EQ(next[0].values, (Bytes{11}));
    // The first download did not reach the end mark, so the second goes on with value 11 without
    // asking for the head again.
    EXPECT_EQ(rig.requestsOf(22).size(), 1U);
}
