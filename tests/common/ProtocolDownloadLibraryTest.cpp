/*
 * Runs protocol downloads through CDllConnection against a fake connection library and a simulated
 * store of protocols. The connection first reads the directory of protocols in big answers, lets
 * the chooser pick one, and then fetches records by their place in the controller's ring. Some
 * tests drive these steps directly, in the order prepareProtocolDownload, readProtocolHeader,
 * readProtocolRecord; others put a CCommInterface on top and look at what reaches the recording
 * engine. The last two tests check how stamps, heads and columns are decoded and matched to
 * elements.
 */
#include "common/link/CDllConnection.h"

#include "LibraryRig.h"
#include "ProtocolFakes.h"
#include "SerialRig.h"
#include "common/link/LibraryProtocol.h"
#include "common/values/CCommInterface.h"
#include "tools/ctrsim/ProtocolStore.h"

#include <gtest/gtest.h>

namespace {

using namespace libraryprotocol;

// The connection library's block reads as the real one makes them: block requests of at most 240
// bytes, each answered by one frame.
class BigAnswerCclLibrary : public FakeCclLibrary {
public:
    // With offered false the library denies having receiveBigAnswer, which is how a test plays a
    // library without that function.
    BigAnswerCclLibrary(std::shared_ptr<FakeCclState> state, bool offered)
        : FakeCclLibrary(std::move(state)), offered_(offered) {}
    bool offers(Function function) const override {
        return function == Function::receiveBigAnswer ? offered_ : FakeCclLibrary::offers(function);
    }
    int receiveBigAnswer(int src, int dst, int cmd1, uint8_t* buffer, int total) override {
        int got = 0;
        // The block number goes out as cmd2 and the wanted length as the single data byte, which
        // is why a block has to stay below 256. A total of 500 is asked for as 240, 240 and 20
        // when the answers come in full.
        for (int block = 0; got < total; ++block) {
            const auto length = static_cast<uint8_t>(std::min(240, total - got));
            // A refused request gives up the whole read, even after earlier blocks have arrived; a
            // missing answer below ends it with the bytes got so far.
            if (sendCommand(src, dst, cmd1, block, &length, 1) != 0) {
                return -1;
            }
            uint8_t answer[1024];
            const int n = receiveAnswer(answer);
            if (n <= 0) {
                break;
            }
            std::memcpy(buffer + got, answer, static_cast<std::size_t>(std::min(n, total - got)));
            got += n;
        }
        return got;
    }

private:
    bool offered_;
};

class ScriptedChooser : public ProtocolChooser {
public:
    bool choose(ProtocolSelection& selection) override {
        // The lines are kept before the answer is looked at, so a test can see what was offered
        // even when the choice is cancelled.
        lines = selection.lines();
        // With answer false, chooseInSelection is not called and the selection stays as it came.
        return answer && chooseInSelection(selection, protocol, range);
    }
    bool answer = true;
    int protocol = 0;
    // Left empty, no range is chosen and the download takes all records of the protocol; a pair
    // names the first and last record, both included.
    std::optional<std::pair<int32_t, int32_t>> range;
    std::vector<std::u16string> lines;
};

const char* const structList = "1 CtrID\n"
                               "--------\n"
                               "000001\tSHORT\t2\tM0\tAI\tT.Level\t1.0000\t0\n"
                               "000002\tBYTE\t1\tM0\tAI\tT.State\t1.0000\t2\n";

struct LibraryProtocolRig {
    explicit LibraryProtocolRig(ctrsim::ProtocolStoreState protocols = ctrsim::demoProtocols(), bool bigAnswer = true)
        : rig(structList), bus(ctrsim::demoBusState()), store(std::move(protocols)) {
        // The store wraps the bus's handler, so the one handler in the shared state serves
        // protocol requests and ordinary ones alike. Tests reach the same state to count requests
        // or to replace the handler.
        state->handler = store.wrap(bus.handler());
        DllConnectionOptions options;
        options.host = &host;
        options.controllers = busHead();
        options.receiveThread = false;
        connection =
            std::make_unique<CDllConnection>(std::make_unique<BigAnswerCclLibrary>(state, bigAnswer), std::move(options));
        // The connection gets plain pointers here; the plug-in stays owned by the inner rig and
        // the chooser by this one.
        connection->setProtocolServices(rig.protocolPlugIn.get(), &chooser);
    }

    ProtocolRig rig;
    std::shared_ptr<FakeCclState> state = std::make_shared<FakeCclState>();
    ctrsim::LibraryBus bus;
    ctrsim::ProtocolStore store;
    RecordingDllHost host;
    ScriptedChooser chooser;
    // Declared last so that it is destroyed first, while the host, the chooser, the store and the
    // bus it works with still exist.
    std::unique_ptr<CDllConnection> connection;
};

std::vector<std::u16string> protocolNames(int count) {
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Protokoll_ID" + std::to_string(i);
        // Widens character by character, which is enough for these ASCII names.
        names.emplace_back(name.begin(), name.end());
    }
    return names;
}

TEST(ProtocolDownloadLibrary, TheDirectoryEndsAtTheFirstHeadThatIsNoProtocol) {
    LibraryProtocolRig rig;
    ASSERT_EQ(rig.connection->prepareProtocolDownload(), 1);
    EXPECT_EQ(rig.chooser.lines, protocolNames(3));
    std::vector<std::pair<int, int>> asked;
    for (const ctrsim::Request& request : rig.state->requestsWith(22)) {
        // A request without data is noted as -1, which tells the final choice {0, -1} from reading
        // the head of entry 0, {0, 0}.
        asked.emplace_back(request.cmd2, request.data.empty() ? -1 : request.data[0]);
    }
    // Entries 0 to 3 are read, each head then entry head; the choice comes last without data.
    const std::vector<std::pair<int, int>> expected{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0},
                                                    {2, 1}, {3, 0}, {3, 1}, {0, -1}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(rig.connection->protocolState().count, 3);
    // All five records of the first protocol: numbers 0 to 4.
    EXPECT_EQ(rig.connection->getProtocolFirstRecord(), 0);
    EXPECT_EQ(rig.connection->getProtocolLastRecord(), 4);
}

TEST(ProtocolDownloadLibrary, TenProtocolsAreAllListed) {
    ctrsim::ProtocolStoreState protocols = ctrsim::demoProtocols();
    // Copies of the second protocol fill the list up to ten entries.
    protocols.protocols.resize(10, protocols.protocols[1]);
    LibraryProtocolRig rig(protocols);
    rig.connection->prepareProtocolDownload();
    EXPECT_EQ(rig.chooser.lines.size(), 10U);
}

TEST(ProtocolDownloadLibrary, WithoutBigAnswersThereAreNoProtocols) {
    LibraryProtocolRig rig(ctrsim::demoProtocols(), false);
    EXPECT_EQ(rig.connection->prepareProtocolDownload(), 0);
    // The missing function is reported to the host by number and text, and no directory request is
    // sent at all.
    EXPECT_EQ(rig.host.messages, std::vector<int32_t>{10028});
    EXPECT_EQ(rig.host.messageTexts, std::vector<std::string>{"Serilo.dll : cclReceiveBigAnswer not found"});
    EXPECT_TRUE(rig.state->requestsWith(22).empty());
}

TEST(ProtocolDownloadLibrary, ACancelledChoiceDownloadsNothing) {
    LibraryProtocolRig rig;
    rig.chooser.answer = false;
    EXPECT_EQ(rig.connection->prepareProtocolDownload(), 0);
    EXPECT_EQ(rig.connection->protocolState().selected, -1);
}

TEST(ProtocolDownloadLibrary, RecordsReachTheRecordingWithTheirStampsAndValues) {
    for (const int recordsPerAnswer : {1, 3}) {
        ctrsim::ProtocolStoreState protocols = ctrsim::demoProtocols();
        protocols.recordsPerAnswer = recordsPerAnswer;
        LibraryProtocolRig local(protocols);
        local.rig.protocolPlugIn->rate = 100;
        auto comm = std::make_unique<CCommInterface>(local.connection.get(), &local.rig.engine, local.rig.options());
        comm->startProtocolDownload();
        comm->waitForProtocolDownload();

        const auto& records = local.rig.engine.burstRecords;
        ASSERT_EQ(records.size(), 5U) << recordsPerAnswer;
        // 49530000 is 13:45:30 in milliseconds of the day. Records 1 to 3 lie 100 ms apart, the
        // rate set at the plug-in above.
        const int32_t times[5] = {49530000, 49531000, 49531100, 49531200, 49533000};
        for (std::size_t n = 0; n < 5; ++n) {
            // The date packs the year into the upper 16 bits, then month and day: 0x07D8 is 2008,
            // followed by 3 and 7.
            EXPECT_EQ(platform::loadLittleEndian<int32_t>(records[n].data()), 0x07D80307);
            EXPECT_EQ(platform::loadLittleEndian<int32_t>(records[n].data() + 4), times[n]) << n;
            EXPECT_EQ(platform::loadLittleEndian<int16_t>(records[n].data() + 8), 100 + static_cast<int>(n));
            // The low bits count the records and bit 3 is set in the odd ones: record 3 gives 3 |
            // 8 = 11.
            EXPECT_EQ(records[n][10], static_cast<char>(n | (n % 2) << 3));
        }
        // The ring runs from place 6 round its end to place 2.
        const std::vector<uint32_t> expected =
            recordsPerAnswer == 1 ? std::vector<uint32_t>{6, 7, 0, 1, 2} : std::vector<uint32_t>{6, 1};
        EXPECT_EQ(local.store.state().ringRequests, expected);
    }
}

TEST(ProtocolDownloadLibrary, AChosenRangeFetchesThoseRecordsOnce) {
    LibraryProtocolRig rig;
    rig.chooser.range = std::make_pair(1, 3);
    auto comm = std::make_unique<CCommInterface>(rig.connection.get(), &rig.rig.engine, rig.rig.options());
    comm->startProtocolDownload();
    comm->waitForProtocolDownload();
    ASSERT_EQ(rig.rig.engine.burstRecords.size(), 3U);
    EXPECT_EQ(platform::loadLittleEndian<int16_t>(rig.rig.engine.burstRecords[0].data() + 8), 101);
    // Record 0 lies at place 6, so records 1 to 3 are at 7, 0 and 1.
    EXPECT_EQ(rig.store.state().ringRequests, (std::vector<uint32_t>{7, 0, 1}));
}

TEST(ProtocolDownloadLibrary, ARecordRequestIsTriedElevenTimes) {
    LibraryProtocolRig rig;
    rig.connection->prepareProtocolDownload();
    const std::vector<comm_element> elements{serialElement(5, 8, 2, "0", 0)};
    // The choice and the header have to be done while the controller still answers; the silence is
    // meant for the record request alone.
    rig.connection->readProtocolHeader(elements, {"T.Level"});
    // From now on nobody acknowledges.
    rig.state->handler = [](const ctrsim::Request&) { return ctrsim::Bytes{}; };
    std::vector<char> record(16);
    EXPECT_FALSE(rig.connection->readProtocolRecord(elements, record.data(), true));
    EXPECT_EQ(rig.state->requestsWith(23).size(), 11U);
}

TEST(ProtocolDownloadLibraryDecoding, StampsHeadsAndColumns) {
    const Stamp stamp = decodeStamp(ctrsim::protocolStamp(2008, 3, 7, 13, 45, 30));
    EXPECT_EQ(stamp.milliseconds, 49530000);
    EXPECT_EQ(stamp.date, 0x07D80307);

    ctrsim::SimProtocol protocol;
    protocol.columns.assign(60, {1, 2, 4});
    const Head wide = decodeHead(ctrsim::protocolHead(protocol, 1), true);
    EXPECT_EQ(wide.columnCount, 60);
    // The head still reports all 60 columns, but no more than 50 are decoded.
    EXPECT_EQ(wide.columns.size(), 50U);
    protocol.columns.assign(3, {2, -4, 8});
    protocol.recordLength = 12;
    const Head cut = decodeHead(ctrsim::protocolHead(protocol, 0), false);
    // A column past the record's length is not read.
    ASSERT_EQ(cut.columns.size(), 1U);
    EXPECT_EQ(cut.columns[0].size, 4U);
    EXPECT_EQ(cut.columns[0].offset, 6U);
    EXPECT_FALSE(isProtocolHead(std::vector<uint8_t>{'P', 'R', 'O'}));
}

TEST(ProtocolDownloadLibraryDecoding, AColumnFindsItsElementByOffsetAndArea) {
    ctrsim::ProtocolStoreState protocols = ctrsim::demoProtocols();
    // Both columns and all three elements are at offset 20, so the offset alone cannot decide and
    // the area has to.
    protocols.protocols[0].columns = {{2, 1, 20}, {3, 4, 20}};
    LibraryProtocolRig rig(protocols);
    rig.connection->prepareProtocolDownload();
    const std::vector<comm_element> elements{serialElement(0, 6, 1, "20/1", 0), serialElement(0, 17, 1, "20/3", 1),
                                             serialElement(10, 19, 4, "20", 3)};
    rig.connection->readProtocolHeader(elements, {"a", "b", "c"});
    const auto& destinations = rig.connection->protocolState().destinations;
    // There is one destination for each column, not for each element: the first element has no
    // column and gets none.
    ASSERT_EQ(destinations.size(), 2U);
    EXPECT_EQ(destinations[0].area, CConnection::flagArea);
    EXPECT_EQ(destinations[0].offset, 20);
    // The bit comes from the element's address, 3 from "20/3"; an address without a bit gives 0.
    EXPECT_EQ(destinations[0].bit, 3);
    EXPECT_EQ(destinations[1].area, CConnection::processArea);
    EXPECT_EQ(destinations[1].bit, 0);
}

} // namespace
