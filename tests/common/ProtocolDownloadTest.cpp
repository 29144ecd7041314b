/*
 * Follows a protocol download through CCommInterface, from the question to the user up to the
 * records in the engine, with the fakes of ProtocolRig on all sides. A download is started and
 * then waited for; afterwards the tests compare what the connection handed out with what the
 * engine, the window and the plug-in received. The fake connection writes the record number into
 * the date field, so a record's stamp tells which one it is.
 */
#include "common/values/CCommInterface.h"

#include "ProtocolFakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Recorded: an analog input, a digital input, a flag and a process value (17 bytes a record); the
// parameter is not recorded.
const char* const structList = "1 CtrID\n"
                               "--------\n"
                               "000001\tSHORT\t2\tM0\tAI\tA.In\t1.0000\t0\n"
                               "000002\tBYTE\t1\tM0\tDI\tA.Key\t1.0000\t2/1\n"
                               "000003\tUSHORT\t2\tM0\tFLAG\tA.Flag\t1.0000\t4\n"
                               "000004\tLONG\t4\tM0\tPROCESS\tA.Proc\t1.0000\t8\n"
                               "000005\tSHORT\t2\tP0\tPAR\tA.Par\t1.0000\t6\n";
// Eight bytes of date and time, then the four recorded elements in list order without gaps: they
// start at bytes 8, 10, 11 and 13.
constexpr std::size_t recordLength = 8 + 2 + 1 + 2 + 4;

class ProtocolDownload : public ::testing::Test {
protected:
    ProtocolRig rig{structList};

    // Waiting comes before any check, because the worker fills the fakes' plain fields while it
    // runs.
    void runDownload(CCommInterface& comm) {
        comm.startProtocolDownload();
        comm.waitForProtocolDownload();
    }
    // Picks the values of one message out of the notes and keeps their order, so back() is the
    // last value reported.
    std::vector<int32_t> messagesOf(int32_t number) {
        std::vector<int32_t> values;
        for (const auto& [message, value] : rig.window->notesCopy()) {
            if (message == number) {
                values.push_back(value);
            }
        }
        return values;
    }
    // Reads the date field, which holds the record's number here; at() makes a missing record an
    // exception instead of a stray read.
    int32_t stampOf(std::size_t index) {
        return platform::loadLittleEndian<int32_t>(rig.engine.burstRecords.at(index).data());
    }
};

TEST_F(ProtocolDownload, EachChosenRecordReachesTheRecordingOnceInOrder) {
    rig.connection.records = 40;
    rig.connection.first = 3;
    rig.connection.last = 27;
    auto comm = rig.make();
    runDownload(*comm);

    EXPECT_EQ(rig.window->questions, std::vector<int32_t>{30002});
    EXPECT_EQ(rig.window->temporaryRecordings, 1);
    EXPECT_EQ(rig.engine.parameterRecords, 1);
    EXPECT_EQ(rig.protocolPlugIn->tablesBuilt, 1);
    // The parameter is left out, so four of the five elements are asked for.
    EXPECT_EQ(rig.connection.headerElements, 4U);
    std::vector<int32_t> expected;
    for (int32_t n = 3; n <= 27; ++n) {
        expected.push_back(n);
    }
    EXPECT_EQ(rig.connection.fetched, expected);
    // First and last both count: 27 - 3 + 1 = 25 records.
    ASSERT_EQ(rig.engine.burstRecords.size(), 25U);
    for (std::size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(stampOf(i), static_cast<int32_t>(i) + 3);
        EXPECT_EQ(rig.engine.burstRecords[i].size(), recordLength);
        EXPECT_TRUE(rig.engine.burstRecordsInBurst[i]);
    }
    EXPECT_EQ(rig.connection.firstFlags.front(), true);
    // The first-record flag is true for the opening read and false for all later ones.
    EXPECT_EQ(std::count(rig.connection.firstFlags.begin(), rig.connection.firstFlags.end(), true), 1);

    const auto notes = rig.window->notesCopy();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), std::make_pair(1025, 0));
    EXPECT_EQ(notes.back(), std::make_pair(1026, 0));
    // 1030 carries the distance from first to last, 27 - 3 = 24, while the last 1027 carries the
    // number of records, 25.
    EXPECT_EQ(messagesOf(1030), std::vector<int32_t>{24});
    EXPECT_EQ(messagesOf(1027).back(), 25);
    EXPECT_EQ(rig.connection.locks.load(), 1);
    EXPECT_EQ(rig.connection.unlocks.load(), 1);
    EXPECT_EQ(rig.protocolPlugIn->protocolStates, (std::vector<int16_t>{1, 0}));
    EXPECT_TRUE(rig.engine.recordingModified);
    EXPECT_EQ(rig.engine.burstEvents, 1);
    EXPECT_EQ(rig.engine.burstsEnded, 1);
    EXPECT_FALSE(comm->isProtocolDownloadRunning());
}

TEST(ProtocolDownloadRefusal, EachEndsBeforeTheLineIsTaken) {
    struct Case {
        const char* name;
        int32_t kind;
        bool withEngine;
        bool answer;
        int16_t prepared;
        std::vector<int32_t> messages;
        int temporaryRecordings;
    };
    // The fields follow Case: kind, withEngine, answer, prepared, messages, temporaryRecordings.
    // In "nothing chosen" the temporary recording is already open when the choice comes back
    // empty, hence the 1.
    const std::vector<Case> cases{
        {"no protocol", 0, true, true, 1, {10058}, 0},
        {"no burst channel", 1, false, true, 1, {10002}, 0},
        {"question answered no", 1, true, false, 1, {}, 0},
        {"nothing chosen", 1, true, true, 0, {}, 1},
        {"plain, answered no", 2, true, false, 1, {}, 0},
    };
    for (const Case& c : cases) {
        ProtocolRig local(structList);
        local.connection.kind = c.kind;
        local.connection.records = 5;
        local.connection.last = 4;
        local.connection.prepared = c.prepared;
        local.window->answerYes = c.answer;
        auto comm = local.make(c.withEngine);
        comm->startProtocolDownload();
        comm->waitForProtocolDownload();
        EXPECT_EQ(local.application->messages, c.messages) << c.name;
        EXPECT_EQ(local.window->temporaryRecordings, c.temporaryRecordings) << c.name;
        // A lock taken here would show that a refused download had still reached the line.
        EXPECT_EQ(local.connection.locks.load(), 0) << c.name;
        EXPECT_TRUE(local.window->notesCopy().empty()) << c.name;
        EXPECT_TRUE(local.engine.burstRecords.empty()) << c.name;
    }
}

TEST_F(ProtocolDownload, CancellingKeepsTheRecordsReadSoFar) {
    rig.connection.records = 100;
    rig.connection.last = 99;
    // The seventh read calls onAbort and still hands over its record, so the cancel arrives in the
    // middle of a read.
    rig.connection.abortAfter = 6;
    auto comm = rig.make();
    // Set after make(), because the callback needs the finished interface.
    rig.connection.onAbort = [&] { comm->abortProtocolDownload(); };
    runDownload(*comm);

    const std::size_t kept = rig.engine.burstRecords.size();
    EXPECT_GE(kept, 6U);
    EXPECT_LE(kept, 7U);
    // What was fetched before the cancel took effect is also recorded, and nothing is dropped.
    EXPECT_EQ(rig.connection.fetched.size(), kept);
    EXPECT_EQ(rig.window->notesCopy().back(), std::make_pair(1026, 0));
    EXPECT_EQ(rig.connection.unlocks.load(), 1);
    EXPECT_EQ(rig.protocolPlugIn->protocolStates.back(), 0);
}

TEST_F(ProtocolDownload, RecordsPastTheBufferReachTheRecordingInFurtherChunks) {
    rig.connection.kind = 2;
    // A plain download has no first and last to set: it runs until the connection returns false.
    // With 10001 records the engine sees two bursts, and the checks below look at both sides of
    // record 10000.
    rig.connection.records = 10001;
    auto comm = rig.make();
    runDownload(*comm);

    ASSERT_EQ(rig.engine.burstRecords.size(), 10001U);
    EXPECT_EQ(stampOf(0), 0);
    EXPECT_EQ(stampOf(9999), 9999);
    EXPECT_EQ(stampOf(10000), 10000);
    EXPECT_EQ(rig.engine.burstsBegun, 2);
    EXPECT_EQ(messagesOf(1027).back(), 10001);
}

TEST_F(ProtocolDownload, APlainRecordPutsTheInputsAtTheirPlacesAndLeavesTheRestWithoutValue) {
    rig.connection.kind = 2;
    rig.connection.records = 2;
    auto comm = rig.make();
    runDownload(*comm);

    EXPECT_EQ(rig.window->temporaryRecordings, 0);
    // The parameters are recorded for a plain protocol too, but no temporary recording is opened
    // and no element table is built.
    EXPECT_EQ(rig.engine.parameterRecords, 1);
    EXPECT_EQ(rig.protocolPlugIn->tablesBuilt, 0);
    ASSERT_EQ(rig.engine.burstRecords.size(), 2U);
    const std::vector<char>& record = rig.engine.burstRecords[1];
    EXPECT_EQ(platform::loadLittleEndian<int32_t>(record.data() + 4), 1000);
    // The analog input and the digital input carry the protocol's value 1.
    EXPECT_EQ(platform::loadLittleEndian<int16_t>(record.data() + 8), 0x0101);
    EXPECT_EQ(record[10], 1);
    // The flag and the process value are not in a plain protocol.
    EXPECT_EQ(platform::loadLittleEndian<uint16_t>(record.data() + 11), 0xFFFF);
    // The missing value depends on the type: 0xFFFF for the unsigned 16-bit flag, the smallest
    // number for the signed 32-bit process value.
    EXPECT_EQ(platform::loadLittleEndian<int32_t>(record.data() + 13), INT32_MIN);
    EXPECT_EQ(rig.window->notesCopy().front(), std::make_pair(1025, 0));
    EXPECT_EQ(rig.connection.locks.load(), 1);
}

} // namespace
