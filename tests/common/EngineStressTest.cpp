// Every thread of the engine at once, as fast as it goes: the exchange, the recording, a burst
// worker and the user-interface thread's reads, writes, pauses and moves. Run it under the thread
// sanitizer to see the races; the assertions see torn blocks: every cycle gives all measured
// elements one value, so a record or a read that mixes two cycles shows.

#include "EngineFixture.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

const std::vector<Element> elements = {
    {1, LONG, 4, P, PAR}, {10, LONG, 4, M, AI}, {11, LONG, 4, M, AI},    {12, LONG, 4, M, AI},
    {13, LONG, 4, M, AI}, {14, LONG, 4, M, AI}, {30, STRING, 8, E, EVT},
};
const std::vector<int> measured = {10, 11, 12, 13, 14};

// The first measured element's read starts a new generation, which every element then answers.
class GenerationSource : public ScriptedSource {
public:
    using ScriptedSource::ScriptedSource;
    bool readLong(int32_t id, int32_t& value) override {
        if (id == 10) {
            ++generation;
        }
        value = generation.load();
        return true;
    }
    std::atomic<int32_t> generation{0};
};

// All measured values of a block or record equal; `at` is where the first one lies.
bool isWhole(const char* bytes, const gid_vec& list) {
    const int32_t first = readAt<int32_t>(bytes, 8 + list.getOffset(measured[0]));
    for (int id : measured) {
        if (readAt<int32_t>(bytes, 8 + list.getOffset(id)) != first) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(EngineStress, AllThreadsAtOnceLeaveOnlyWholeBlocksAndRecords) {
    EngineUnderTest setup(elements, 0);
    ctr_engine& engine = setup.engine;
    GenerationSource source(setup.ids);
    engine.setAcquisitionPeriod(1);
    engine.setStorePeriod(5);
    engine.setRecordOptions(1, 1, 12);
    engine.attachChannel(&source);
    engine.startRecording();

    gid_vec burstList(setup.table);
    for (int id : measured) {
        burstList.add(id);
    }
    burst_write_channel* burst = engine.createBurstWriteChannel(burstList);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int round = 0; !done; ++round) {
            burst->begin();
            for (int k = 0; k < 5; ++k) {
                Image record(burstList, 0);
                for (int id : measured) {
                    record.set<int32_t>(id, -round);
                }
                burst->write(reinterpret_cast<const char*>(record.data()));
            }
            burst->end();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });

    const gid_vec list = setup.ids.measurementIds();
    gid_vec eventList(setup.table);
    eventList.add(30);
    int torn = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int k = 0; std::chrono::steady_clock::now() < end; ++k) {
        std::vector<char> block(static_cast<std::size_t>(list.getTotalLength()) + 8);
        engine.readCurrentValues(list, block.data());
        torn += isWhole(block.data(), list) ? 0 : 1;
        if (k % 10 == 0) {
            engine.writeValues(eventList, "Event\0\0\0");
            engine.readRecords(list, 0, 50, 2);
        }
        if (k % 25 == 0) {
            engine.pause();
            engine.resume();
            engine.setRecordOptions(1, 1, k % 50 == 0 ? 12 : 13);
            engine.setPlaybackActive();
            engine.stepForward(3);
            engine.readCurrentValues(list, block.data());
            engine.clearPlaybackActive();
        }
    }
    done = true;
    worker.join();
    engine.stopRecording();
    engine.detachChannel();
    EXPECT_EQ(torn, 0);

    netcdf_db* file = engine.getDatabase().getMeasurementFile();
    ASSERT_GT(file->getLastIndex(), 10);
    for (int index = 0; index <= file->getLastIndex(); ++index) {
        Image record(list);
        ASSERT_TRUE(file->readRecord(index, record.data()));
        ASSERT_TRUE(isWhole(reinterpret_cast<const char*>(record.data()), list)) << index;
    }
}
