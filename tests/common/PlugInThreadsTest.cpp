// The workers of the value interface (the download worker, the library connection's receive thread
// writing burst records) never call the plug-in: everything the plug-in is asked or told comes from
// the thread that made the interface and started the work.

#include "common/setup/CommBurstSink.h"
#include "common/values/CCommInterface.h"

#include "ProtocolFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// Recorded: the burst group "B" holds an analog input and a counter; a flag outside it keeps its
// marker.
const char* const structList = "1 CtrID\n"
                               "--------\n"
                               "000001\tSHORT\t2\tM0\tAI\tT.In\t1.0000\t0 B\n"
                               "000002\tUSHORT\t2\tM0\tFLAG\tT.Flag\t1.0000\t4\n"
                               "000003\tULONG\t4\tM0\tCNT\tT.Count\t1.0000\t8 B\n";
constexpr std::size_t inAt = 8, flagAt = 10;

bool allFrom(const std::vector<std::thread::id>& callers, std::thread::id thread) {
    return !callers.empty() && std::all_of(callers.begin(), callers.end(), [&](auto id) { return id == thread; });
}

TEST(PlugInThreads, ADownloadsWorkerCallsThePlugInNeverAndFillsTheTypesMarkers) {
    struct Case {
        const char* name;
        int32_t kind;
        std::vector<int16_t> states;
    };
    for (const Case& c : {Case{"with header", 1, {1, 0}}, Case{"plain", 2, {}}}) {
        ProtocolRig rig(structList);
        rig.connection.kind = c.kind;
        rig.connection.records = 30;
        rig.connection.last = 29;
        auto comm = rig.make();
        comm->startProtocolDownload();
        comm->waitForProtocolDownload();

        ASSERT_EQ(rig.engine.burstRecords.size(), 30U) << c.name;
        EXPECT_TRUE(allFrom(rig.protocolPlugIn->callerThreads(), std::this_thread::get_id())) << c.name;
        EXPECT_EQ(rig.protocolPlugIn->protocolStates, c.states) << c.name;
        if (c.kind == 2) {
            // A plain protocol has no flags: the flag keeps its type's marker.
            EXPECT_EQ(platform::loadLittleEndian<uint16_t>(rig.engine.burstRecords.back().data() + flagAt), 0xFFFF);
        }
    }
}

TEST(PlugInThreads, TheEndOfADownloadReachesThePlugInOnceFromTheMainWindowsAnswer) {
    ProtocolRig rig(structList);
    rig.connection.records = 3;
    rig.connection.last = 2;
    auto comm = rig.make();
    comm->startProtocolDownload();
    // The worker posts its end (1026) and tells the plug-in nothing itself.
    while (comm->isProtocolDownloadRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(rig.window->notesCopy().back(), std::make_pair(1026, 0));
    EXPECT_EQ(rig.protocolPlugIn->protocolStates, std::vector<int16_t>{1});
    comm->protocolDownloadEnded();
    comm->waitForProtocolDownload();
    EXPECT_EQ(rig.protocolPlugIn->protocolStates, (std::vector<int16_t>{1, 0}));
    EXPECT_TRUE(allFrom(rig.protocolPlugIn->callerThreads(), std::this_thread::get_id()));
}

TEST(PlugInThreads, BurstRecordsOnTheReceiveThreadUseThePeriodTakenOnTheCallersThread) {
    ProtocolRig rig(structList);
    auto comm = rig.make();
    // The burst mode changes the plug-in's period; the panel hands it over as the burst starts.
    rig.protocolPlugIn->period = 250;
    comm->takePlugInValues();
    const std::size_t callsBefore = rig.protocolPlugIn->callerThreads().size();

    CommBurstSink sink(*comm);
    std::thread receive([&] {
        sink.beginBurstRecord();
        const std::vector<uint8_t> block{0x34, 0x12, 0, 0, 1, 0, 0, 0};
        sink.writeBurstRecord("B", block);
        sink.writeBurstRecord("B", block);
        sink.endBurstRecord();
    });
    receive.join();

    const auto callers = rig.protocolPlugIn->callerThreads();
    EXPECT_EQ(callers.size(), callsBefore);
    EXPECT_TRUE(allFrom(callers, std::this_thread::get_id()));
    ASSERT_EQ(rig.engine.burstRecords.size(), 2U);
    const auto stampOf = [&](std::size_t i) {
        return platform::loadLittleEndian<int32_t>(rig.engine.burstRecords[i].data() + 4);
    };
    EXPECT_EQ(stampOf(1) - stampOf(0), 250);
    EXPECT_EQ(platform::loadLittleEndian<int16_t>(rig.engine.burstRecords[1].data() + inAt), 0x1234);
    // The markers are the one rule's, which asks no plug-in.
    EXPECT_EQ(platform::loadLittleEndian<uint16_t>(rig.engine.burstRecords[1].data() + flagAt), 0xFFFF);
}

} // namespace
