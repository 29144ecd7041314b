/*
 * Drives a library connection against a simulated bus, by default with two controllers, and checks
 * which requests go out and what the memory images then answer. A test either steps the polling
 * itself with runCycle, or builds the rig with true as third argument and waits with eventually
 * for rounds that run on their own. Requests pass through rig.state->handler, which tests replace
 * to refuse, drop or observe them, and are looked up afterwards through rig.sent(command) or in
 * rig.state->requests. While polling runs on its own, the handler is exchanged under
 * rig.state->mutex.
 */
#include "LibraryRig.h"
#include "SerialRig.h"

#include "platform/ByteOrder.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

using ctrsim::Bytes;

namespace {

// The type does not fix the element's size, which is the third argument of serialElement: a FLOAT
// comes with 2 for AI and AO and with 4 for PAR.
enum : int32_t {
    BYTE = 0,
    FLOAT = 1,
    STRING = 2,
    TIME = 4,
    SHORT = 5,
    LONG = 6,
    DOUBLE = 7,
    CHAR = 8,
    USHORT = 9,
    ULONG = 10
};
// The last argument of serialElement goes with the kind: 0 for DI, DO, AI and AO, 1 for FLAG, 2
// for PAR and CNT, 3 for PROCESS and 4 for SYSTEM.
enum : int32_t { PAR = 4, DI = 6, DO = 7, AI = 8, AO = 9, CNT = 10, FLAG = 17, PROCESS = 19, SYSTEM = 21 };

// The position counts bytes, not words, so word i is read at 4 * i. The data must hold four bytes
// from there on; nothing is checked here.
uint32_t word(const Bytes& data, std::size_t at) {
    return platform::loadLittleEndian<uint32_t>(data.data() + at);
}

// A block whose byte i is i, behind a head of length, device id 7 and version 3.
std::vector<int16_t> numberedBlock(int16_t length, std::size_t size) {
    // The extra element makes room for an odd size. With an even one it stays zero behind the
    // numbered bytes: size 200 gives 101 elements, and bytes 200 and 201 are 0.
    std::vector<int16_t> block(size / 2 + 1);
    auto* bytes = reinterpret_cast<uint8_t*>(block.data());
    for (std::size_t i = 0; i < size; ++i) {
        // The numbers wrap at 256, so in a block of 500 bytes the byte at 256 is 0 again. A byte's
        // value therefore tells its place only within the first 256.
        bytes[i] = static_cast<uint8_t>(i);
    }
    // The head replaces the numbers in bytes 0 to 5 only; bytes 6 and 7 keep the values 6 and 7.
    // The size must be at least 6.
    platform::storeLittleEndian(bytes, length);
    platform::storeLittleEndian(bytes + 2, int16_t{7});
    platform::storeLittleEndian(bytes + 4, int16_t{3});
    return block;
}

// Keeps what the connection hands over for a burst. Group and block arrive as views that own
// nothing, so both are copied and can be compared after the cycle has ended. Each call answers 0,
// and the two counters let a test check that every begun record was also ended.
class RecordedBursts : public BurstRecordSink {
public:
    int32_t beginBurstRecord() override { return ++begins, 0; }
    int32_t writeBurstRecord(std::string_view group, std::span<const uint8_t> block) override {
        records.emplace_back(std::string(group), Bytes(block.begin(), block.end()));
        return 0;
    }
    int32_t endBurstRecord() override { return ++ends, 0; }
    int begins = 0;
    int ends = 0;
    std::vector<std::pair<std::string, Bytes>> records;
};

} // namespace

// One round by hand must fill the input, flag and process images from both controllers, with
// controller 2's share placed behind controller 1's.
TEST(LibraryConnection, ACycleDistributesBothControllersSharesIntoTheImages) {
    LibraryRig rig;
    rig.connection->runCycle();
    EXPECT_EQ(rig.connection->getOnlineState(), 1);
    // One bit per controller: 3 is both, and 1, as later tests expect it, is controller 1 alone.
    EXPECT_EQ(rig.connection->onlineControllers(), 3u);
    struct Case {
        comm_element element;
        double mode;
        double expected;
    };
    // A number behind the comma is a factor that takes effect in mode 2 but not in mode 0: the raw
    // 215 with 0.1 gives 21.5. Behind a slash stands the bit, so 2/3 is bit 3 of byte 2. Inputs
    // and outputs of controller 2 begin at address 1000: 1003/1 is bit 1 of its byte 3.
    const Case cases[] = {
        {serialElement(FLOAT, AI, 2, "0,0.1", 0), 0, 215},
        {serialElement(FLOAT, AI, 2, "0,0.1", 0), 2, 21.5},
        {serialElement(BYTE, DI, 1, "2/3", 0), 0, 1},
        {serialElement(BYTE, DI, 1, "2/2", 0), 0, 0},
        {serialElement(FLOAT, AI, 2, "1000", 0), 0, 642},
        {serialElement(BYTE, DO, 1, "1003/1", 0), 0, 1},
        {serialElement(LONG, FLAG, 4, "0", 1), 0, 4711},
        // Controller 2's flags follow controller 1's FlagLen rounded up to the alignment.
        {serialElement(LONG, FLAG, 4, "16", 1), 0, 815},
        {serialElement(LONG, PROCESS, 4, "8", 3), 0, 3600},
        // Controller 2's process data without its own head: from ProcLen[0] − Proc_align_corr[0].
        {serialElement(LONG, PROCESS, 4, "16", 3), 0, 7200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rig.read(c.element, c.mode), c.expected) << c.element.address;
    }
    // The version block of the controller whose poll changed the online set last, as it sent it.
    const int16_t* version = rig.connection->getVersionBlock();
    EXPECT_EQ(version[0], 1);
    // Words 1 to 6 are the twelve bytes the controller sent. They are compared as raw bytes, so
    // that a changed byte order would show.
    EXPECT_EQ(Bytes(reinterpret_cast<const uint8_t*>(version + 1), reinterpret_cast<const uint8_t*>(version + 7)),
              rig.bus.state().controllers[1].version);
}

TEST(LibraryConnection, ValuesShowOnlyOnceTheRoundBroughtEveryControllersAnswer) {
    LibraryRig rig;
    const comm_element secondsCounter = serialElement(LONG, FLAG, 4, "16", 1);
    const comm_element firstsCounter = serialElement(LONG, FLAG, 4, "0", 1);
    // What a reader, the engine's exchange among them, finds while the second controller is polled:
    // the first controller has answered, the second's share of the images is still empty.
    struct Seen {
        int32_t online = -1;
        double first = 0;
        double second = 0;
    };
    std::vector<Seen> seen;
    // The handler runs in the middle of a round, which lets the test read the images at a moment
    // it could not reach from outside. The bus handler is captured by value before the assignment
    // replaces the rig's own, and each request is still passed on to it. The condition picks the
    // first poll of controller 2 (cmd2 0, no continuation), so each round leaves one entry.
    rig.state->handler = [&, bus = rig.bus.handler()](const ctrsim::Request& request) {
        if (request.cmd1 == 18 && request.dst == 2 && request.cmd2 == 0) {
            seen.push_back({rig.connection->getOnlineState(), rig.read(firstsCounter), rig.read(secondsCounter)});
        }
        return bus(request);
    };
    for (int round = 0; round < 2; ++round) {
        rig.connection->runCycle();
    }
    ASSERT_EQ(seen.size(), 2U);
    // Controller 1 has answered by now, yet the connection is still offline and even controller
    // 1's counter has no value: a half-filled image must not be shown.
    EXPECT_EQ(seen[0].online, 0);
    EXPECT_EQ(seen[0].first, libraryNoValue);
    EXPECT_EQ(seen[0].second, libraryNoValue);
    // From the round after, the images hold both controllers' answers.
    EXPECT_EQ(seen[1].online, 1);
    EXPECT_EQ(seen[1].first, 4711);
    EXPECT_EQ(seen[1].second, 815);
    EXPECT_EQ(rig.connection->getOnlineState(), 1);

    // A round whose link fails takes the values away again until a whole round is in.
    rig.state->handler = [](const ctrsim::Request&) { return Bytes{ctrsim::refusal}; };
    rig.connection->runCycle();
    EXPECT_EQ(rig.connection->getOnlineState(), 0);
    EXPECT_EQ(rig.read(firstsCounter), libraryNoValue);
}

// Follows the parameters through a fetch, a changed version and a lost link. Being online is not
// enough to read them: it takes a successful readParameters after the controllers came online, and
// again after each return.
TEST(LibraryConnection, AParameterReadPollsWith153AndPutsTheSumOfTheBlockLengthsFirst) {
    LibraryRig rig(ctrsim::demoBusState(), busHead(), true);
    ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 1; }));
    // The sum of both controllers' lengths, 100 and 80, known before any fetch.
    EXPECT_EQ(rig.connection->getStoredParamLength(), 180);
    // Online, but no fetch has brought the controllers' parameters yet.
    EXPECT_EQ(rig.read(serialElement(FLOAT, PAR, 4, "8", 2)), libraryNoValue);
    // Room for four characters and the terminator; a string without a value fills the four with
    // dashes.
    char text[5] = {};
    rig.connection->readString(serialElement(STRING, PAR, 5, "40", 2), text, 5);
    EXPECT_STREQ(text, "----");
    ASSERT_EQ(rig.connection->readParameters(), 0);
    EXPECT_FALSE(rig.sent(153).empty());
    EXPECT_EQ(rig.read(serialElement(FLOAT, PAR, 4, "8", 2)), 1200);
    EXPECT_EQ(rig.read(serialElement(SHORT, PAR, 2, "12", 2)), -5);
    // Controller 2's parameter data, without its head, from ParamLen[0] − Param_align_corr[0] − 2.
    EXPECT_EQ(rig.read(serialElement(FLOAT, PAR, 4, "100", 2)), 450);
    // The first word of the image holds the total of 180, not the length that controller 1 sent
    // for itself.
    EXPECT_EQ(platform::loadLittleEndian<int16_t>(rig.connection->memoryImage(CConnection::parameterArea)), 180);
    EXPECT_TRUE(rig.host.messages.empty());

    // With the host's version changed to 4 the fetch still answers 0; the difference only adds
    // message 10031.
    rig.host.paramVersion = 4;
    ASSERT_EQ(rig.connection->readParameters(), 0);
    EXPECT_EQ(rig.host.messages, (std::vector<int32_t>{10031}));

    // A controller that comes back may hold other parameters: none until the next fetch.
    ctrsim::Handler answers;
    {
        std::lock_guard lock(rig.state->mutex);
        // The old handler is put aside to be restored below. The lock is held for the exchange
        // alone: the wait that follows needs the polling thread to go on and meet the refusals.
        answers = std::exchange(rig.state->handler, [](const ctrsim::Request&) { return Bytes{ctrsim::refusal}; });
    }
    ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 0; }));
    {
        std::lock_guard lock(rig.state->mutex);
        rig.state->handler = answers;
    }
    ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 1; }));
    // Online again, but the value read before the break does not come back by itself; only the
    // next readParameters brings it.
    EXPECT_EQ(rig.read(serialElement(SHORT, PAR, 2, "12", 2)), libraryNoValue);
    ASSERT_EQ(rig.connection->readParameters(), 0);
    EXPECT_EQ(rig.read(serialElement(SHORT, PAR, 2, "12", 2)), -5);
}

TEST(LibraryConnection, TheParameterImageGoesToEachControllerFromItsOwnOffset) {
    LibraryRig rig;
    rig.connection->runCycle();
    std::vector<int16_t> block = numberedBlock(180, 200);
    // Gives the system image a length in its first word. sendParameterBlock sends that image after
    // the parameters, which the two requests of command 150 at the end of the test show.
    platform::storeLittleEndian(rig.connection->memoryImage(CConnection::systemArea), int16_t{16});
    ASSERT_EQ(rig.connection->sendParameterBlock(block.data()), 0);
    const std::vector<ctrsim::Request> pieces = rig.sent(136);
    ASSERT_EQ(pieces.size(), 2u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
    struct Expected {
        uint8_t dst;
        uint16_t length;
        std::size_t from;
    };
    // Each piece has a head of 8 bytes of its own, followed by the controller's share of the
    // block. Controller 1 gets 100 - 8 = 92 bytes, from 8 to 99; controller 2 gets 80 - 8 = 72
    // bytes, from 98 to 169. The shares overlap in bytes 98 and 99, because the second starts two
    // bytes below the first one's length.
    const Expected expected[] = {{1, 100, 8}, {2, 80, 98}};
    for (std::size_t i = 0; i < 2; ++i) {
        const ctrsim::Request& piece = pieces[i];
        EXPECT_EQ(piece.dst, expected[i].dst);
        EXPECT_EQ(piece.cmd2, 0);
        ASSERT_EQ(piece.data.size(), expected[i].length);
        EXPECT_EQ(platform::loadLittleEndian<uint16_t>(piece.data.data()), expected[i].length);
        EXPECT_EQ(platform::loadLittleEndian<uint16_t>(piece.data.data() + 2), 7);
        EXPECT_EQ(platform::loadLittleEndian<uint16_t>(piece.data.data() + 4), 3);
        // The block holds 6 and 7 in these two bytes, so the zero shows that the head is made anew
        // for each piece and not copied.
        EXPECT_EQ(platform::loadLittleEndian<uint16_t>(piece.data.data() + 6), 0);
        EXPECT_EQ(Bytes(piece.data.begin() + 8, piece.data.end()),
                  Bytes(bytes + expected[i].from, bytes + expected[i].from + expected[i].length - 8));
    }
    // 40 ms after the first controller's piece.
    std::vector<std::chrono::steady_clock::time_point> times;
    // requestTimes runs parallel to requests, so the index of a request finds its time. Exactly
    // two entries are collected, as the count of pieces was asserted above.
    for (std::size_t i = 0; i < rig.state->requests.size(); ++i) {
        if (rig.state->requests[i].cmd1 == 136) {
            times.push_back(rig.state->requestTimes[i]);
        }
    }
    EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(40));
    // The system image follows.
    EXPECT_EQ(rig.sent(150).size(), 2u);
}

// 500 bytes go out as 240 + 240 + 20, the head counted in. The pieces for one controller are
// numbered in cmd2 from 0, whereas in the two-controller test each controller's only piece has
// number 0.
TEST(LibraryConnection, ImageSendingCutsPiecesOf240Bytes) {
    const struct_header head = oneControllerHead(500, 32, 16, 16);
    LibraryRig rig(ctrsim::demoBusState(), head);
    rig.connection->runCycle();
    std::vector<int16_t> block = numberedBlock(500, 500);
    ASSERT_EQ(rig.connection->sendParameterBlock(block.data()), 0);
    const std::vector<ctrsim::Request> pieces = rig.sent(136);
    ASSERT_EQ(pieces.size(), 3u);
    const std::size_t sizes[] = {240, 240, 20};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i].cmd2, i);
        EXPECT_EQ(pieces[i].data.size(), sizes[i]);
    }
}

// Keeps the two offsets apart: controller 2's process data are received from byte 16 of the image
// but sent from byte 14. Using one offset for both would shift what the controller gets by two
// bytes.
TEST(LibraryConnection, ProcessDataAreSentTwoBytesBelowWhereTheyAreReceived) {
    LibraryRig rig;
    rig.connection->runCycle();
    EXPECT_EQ(rig.connection->bus().processReceiveOffset(1), 16);
    EXPECT_EQ(rig.connection->bus().processSendOffset(1), 14);
    std::vector<int16_t> block = numberedBlock(32, 64);
    ASSERT_EQ(rig.connection->sendProcessData(reinterpret_cast<char*>(block.data())), 0);
    const std::vector<ctrsim::Request> pieces = rig.sent(167);
    ASSERT_EQ(pieces.size(), 2u);
    // Byte 8 is the first one behind the piece's head. As each byte of the block holds its own
    // position, the value 14 tells where the share was cut.
    EXPECT_EQ(pieces[1].data[8], 14);
}

// Checks the address arithmetic of writes: the element's address selects the controller, and the
// request carries the offset within that controller's own share.
TEST(LibraryConnection, WritesGoToTheControllerWhoseShareHoldsTheElement) {
    struct Case {
        comm_element element;
        double value;
        uint8_t command; // 0: nothing is sent
        uint8_t dst;
        std::vector<uint32_t> words;
    };
    // Inputs and outputs subtract 1000 for controller 2, so 1012/3 sends offset 12 with the bit as
    // mask, 1 << 3 = 8. Flags and process data subtract 16, so address 20 becomes 4; parameters
    // subtract 100, so 120 becomes 20. Parameter and system writes send offset, value, size and
    // length of the name: 5 for "oper" with its terminator. The factor divides, 2.57 / 0.1 = 25.7,
    // and the fraction is cut, not rounded.
    const Case cases[] = {
        {serialElement(BYTE, DO, 1, "12/3", 0), 1, 138, 1, {1, 12, 1, 8}},
        {serialElement(BYTE, DO, 1, "12.3/3", 0), 1, 0, 0, {}},
        {serialElement(BYTE, DO, 1, "1012/3", 0), 1, 138, 2, {1, 12, 1, 8}},
        {serialElement(FLOAT, AO, 2, "1004", 0), 12, 138, 2, {2, 4, 12, 0}},
        {serialElement(LONG, FLAG, 4, "20", 1), 9, 137, 2, {4, 9, 4}},
        {serialElement(LONG, PROCESS, 4, "20", 3), 9, 145, 2, {4, 9, 4}},
        // Factor 0.1: 2.57 goes as 25, with the writer's name and its terminator counted.
        {serialElement(FLOAT, PAR, 4, "8,0.1", 2), 2.57, 143, 1, {8, 25, 4, 5}},
        {serialElement(LONG, PAR, 4, "120", 2), 3, 143, 2, {20, 3, 4, 5}},
        {serialElement(SHORT, SYSTEM, 2, "2", 4), 6, 149, 1, {2, 6, 2, 5}},
    };
    for (const Case& c : cases) {
        LibraryRig rig;
        rig.connection->runCycle();
        // Drops the polls of the first round, so that what remains comes from the write.
        rig.state->requests.clear();
        // An offset that is no whole number is no offset: nothing goes out.
        EXPECT_EQ(rig.connection->writeValue(c.element, c.value, "oper"), c.command == 0 ? -1 : 0) << c.element.address;
        std::vector<ctrsim::Request> writes;
        for (const ctrsim::Request& request : rig.state->requests) {
            // Polls are left out of the count, so only the command that carries the value is
            // compared.
            if (request.cmd1 != 18) {
                writes.push_back(request);
            }
        }
        if (c.command == 0) {
            EXPECT_TRUE(writes.empty()) << c.element.address;
            continue;
        }
        ASSERT_EQ(writes.size(), 1u) << c.element.address;
        EXPECT_EQ(writes[0].cmd1, c.command) << c.element.address;
        EXPECT_EQ(writes[0].dst, c.dst) << c.element.address;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(word(writes[0].data, 4 * i), c.words[i]) << c.element.address << " word " << i;
        }
        // Only these two commands carry the writer's name, which starts behind the four words, at
        // byte 16.
        if (c.command == 143 || c.command == 149) {
            EXPECT_EQ(Bytes(writes[0].data.begin() + 16, writes[0].data.end()), (Bytes{'o', 'p', 'e', 'r', 0}));
        }
    }
}

TEST(LibraryConnection, AWriteTheControllerDoesNotAcknowledgeAnswersMinusOne) {
    LibraryRig rig;
    rig.connection->runCycle();
    // An empty answer is silence, unlike a refusal. Only parameter and output writes are left
    // without answer; polls still reach the bus, so the connection does not go offline for another
    // reason.
    rig.state->handler = [&](const ctrsim::Request& request) {
        return request.cmd1 == 143 || request.cmd1 == 138 ? Bytes{} : rig.bus.handler()(request);
    };
    EXPECT_EQ(rig.connection->writeValue(serialElement(LONG, PAR, 4, "8", 2), 3, "x"), -1);
    EXPECT_EQ(rig.connection->writeValue(serialElement(BYTE, DO, 1, "3/0", 0), 1, "x"), -1);
    // The same write again must fail again: the first attempt may not leave the output looking as
    // if it were already set.
    EXPECT_EQ(rig.connection->writeValue(serialElement(BYTE, DO, 1, "3/0", 0), 1, "x"), -1);
    // The own image keeps the parameter anyway.
    EXPECT_EQ(platform::loadLittleEndian<int32_t>(rig.connection->memoryImage(CConnection::parameterArea) + 8), 3);
}

// The controller's parameters are what a fetch brought; a write it did not acknowledge may or may
// not have reached it, so that the parameters read as no value until the fetch that follows.
TEST(LibraryConnection, AParameterWriteTheControllerDidNotAcknowledgeReadsAsNoValueNotAsWritten) {
    // Polling runs on its own here, because the fetch that restores the value is not called by the
    // test.
    LibraryRig rig(ctrsim::demoBusState(), busHead(), true);
    ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 1; }));
    ASSERT_EQ(rig.connection->readParameters(), 0);
    const comm_element parameter = serialElement(LONG, PAR, 4, "8", 2);
    const double fetched = rig.read(parameter);
    ASSERT_NE(fetched, libraryNoValue);
    {
        std::lock_guard lock(rig.state->mutex);
        // Only the write goes unanswered. The fetch uses another command and still gets its
        // answer.
        rig.state->handler = [&](const ctrsim::Request& request) {
            return request.cmd1 == 143 ? Bytes{} : rig.bus.handler()(request);
        };
    }
    EXPECT_EQ(rig.connection->writeValue(parameter, fetched + 1, "x"), -1);
    // For about 100 ms the value is sampled while the other thread works. Either the fetched value
    // or no value is right, depending on how far that thread is; fetched + 1 at any moment would
    // show a write nobody confirmed.
    for (int i = 0; i < 20; ++i) {
        const double value = rig.read(parameter);
        EXPECT_TRUE(value == fetched || value == libraryNoValue) << value;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(eventually([&] { return rig.read(parameter) == fetched; }));
}

// No round has run, so the connection is offline. Outputs are refused with -1, but a parameter is
// put into the own image and answered with 0, without a request. Reading a string offline is no
// error either: it answers 0 and gives dashes.
TEST(LibraryConnection, OfflineReadsHaveNoValueAndOnlyParameterWritesAreKept) {
    LibraryRig rig;
    EXPECT_EQ(rig.read(serialElement(FLOAT, AI, 2, "0", 0)), libraryNoValue);
    EXPECT_EQ(rig.connection->writeValue(serialElement(FLOAT, AO, 2, "4", 0), 1, "x"), -1);
    EXPECT_EQ(rig.connection->writeValue(serialElement(SHORT, PAR, 2, "20", 2), 300, "x"), 0);
    EXPECT_EQ(platform::loadLittleEndian<int16_t>(rig.connection->memoryImage(CConnection::parameterArea) + 20), 300);
    EXPECT_TRUE(rig.sent(143).empty());
    char text[5] = {};
    EXPECT_EQ(rig.connection->readString(serialElement(STRING, AI, 5, "0", 0), text, 5), 0);
    EXPECT_STREQ(text, "----");
    EXPECT_EQ(rig.connection->writeString(serialElement(STRING, AO, 4, "0", 0), "ab"), -1);
}

// Each integer type is kept and read as its own: 3000000000 is no negative number, 0xFB of a signed
// byte is -5; a value the type cannot hold is refused, never wrapped (300 on a byte would be 44).
TEST(LibraryConnection, EachTypeIsKeptAndReadAsItsOwn) {
    struct Case {
        comm_element element;
        double value;
        Bytes bytes;
    };
    // The bytes are the little-endian form: 3000000000 is 0xB2D05E00 and 40000 is 0x9C40. CHAR -5
    // and BYTE 251 share the bytes FB, so only the type can tell them apart when they are read
    // back.
    const std::vector<Case> cases{
        {serialElement(ULONG, PAR, 4, "20", 2), 3000000000.0, {0x00, 0x5E, 0xD0, 0xB2}},
        {serialElement(USHORT, PAR, 2, "24", 2), 40000, {0x40, 0x9C}},
        {serialElement(CHAR, PAR, 1, "26", 2), -5, {0xFB}},
        {serialElement(BYTE, PAR, 1, "27", 2), 251, {0xFB}},
    };
    LibraryRig offline;
    uint8_t* image = offline.connection->memoryImage(CConnection::parameterArea);
    for (const Case& c : cases) {
        EXPECT_EQ(offline.connection->writeValue(c.element, c.value, "x"), 0) << c.value;
        // The addresses in these cases are plain numbers, and in an image with a single
        // controller's range the address is the byte offset.
        const auto at = static_cast<std::size_t>(std::stoi(c.element.address));
        EXPECT_EQ(Bytes(image + at, image + at + c.bytes.size()), c.bytes) << c.value;
    }
    // The limits are met from above: 128, 65536 and 4294967296 are each one more than the largest
    // value of their type, and 300 is beyond the 255 of a byte.
    for (const auto& [element, value] :
         std::vector<std::pair<comm_element, double>>{{serialElement(BYTE, PAR, 1, "27", 2), 300},
                                                      {serialElement(CHAR, PAR, 1, "26", 2), 128},
                                                      {serialElement(USHORT, PAR, 2, "24", 2), 65536},
                                                      {serialElement(ULONG, PAR, 4, "20", 2), 4294967296.0}}) {
        EXPECT_EQ(offline.connection->writeValue(element, value, "x"), -1) << value;
    }
    // The eight bytes are still those of the accepted writes, so a refused value leaves no trace
    // in the image.
    EXPECT_EQ(Bytes(image + 20, image + 28), Bytes({0x00, 0x5E, 0xD0, 0xB2, 0x40, 0x9C, 0xFB, 0xFB}));

    // Reading needs a connection that is online and has fetched its parameters, which the offline
    // rig cannot offer. The bytes are copied in after the fetch, since the fetch fills the same
    // image. Eight bytes cover the four elements: 4 + 2 + 1 + 1.
    LibraryRig rig(ctrsim::demoBusState(), busHead(), true);
    ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 1; }));
    ASSERT_EQ(rig.connection->readParameters(), 0);
    std::memcpy(rig.connection->memoryImage(CConnection::parameterArea) + 20, image + 20, 8);
    for (const Case& c : cases) {
        EXPECT_EQ(rig.read(c.element), c.value) << c.element.address;
    }
}

// An unforced FLOAT is the controller's integer of its kind: no value at the controller's marker
// (0x80000001; of a counter 0x8001 in the low half) and at its type's (0x80000000); a LONG holding
// 0x80000001 is the number it is. No value kept for the controller is the controller's marker.
TEST(LibraryConnection, AnUnforcedFloatIsNoValueAtEitherMarkerOfItsKind) {
    LibraryRig offline;
    const uint8_t* kept = offline.connection->memoryImage(CConnection::parameterArea);
    // -2147483648 is 0x80000000, the type's own marker for no value. It is accepted, but kept as
    // the controller's marker 0x80000001, whose low byte comes first in memory.
    EXPECT_EQ(offline.connection->writeValue(serialElement(FLOAT, PAR, 4, "20", 2), -2147483648.0, "x"), 0);
    EXPECT_EQ(Bytes(kept + 20, kept + 24), Bytes({0x01, 0x00, 0x00, 0x80}));
    // As a number this is 0x80000001, the controller's marker. It is refused, because it would
    // read back as no value.
    EXPECT_EQ(offline.connection->writeValue(serialElement(FLOAT, PAR, 4, "24", 2), -2147483647.0, "x"), -1);

    LibraryRig rig(ctrsim::demoBusState(), busHead(), true);
    ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 1; }));
    ASSERT_EQ(rig.connection->readParameters(), 0);
    // Four words from address 20 on: 0x80000001, 0x80000000, 0x80000002 and 0x00008001. The third
    // lies right beside the markers and must still be read as the number -2147483646.
    const Bytes words{0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0x00, 0x80, 0x01, 0x80, 0x00, 0x00};
    std::memcpy(rig.connection->memoryImage(CConnection::parameterArea) + 20, words.data(), words.size());
    const double none = std::ldexp(1.0, 63);
    // Two words are read twice to show that the meaning hangs on type and kind. Address 32 is
    // 32769 as a parameter but no value as a counter; address 20 is no value as a FLOAT but
    // -2147483647 as a LONG.
    const std::vector<std::pair<comm_element, double>> cases{
        {serialElement(FLOAT, PAR, 4, "20", 2), none},
        {serialElement(FLOAT, PAR, 4, "24", 2), none},
        {serialElement(FLOAT, PAR, 4, "28", 2), -2147483646.0},
        {serialElement(FLOAT, PAR, 4, "32", 2), 32769.0},
        {serialElement(FLOAT, CNT, 4, "32", 2), none},
        {serialElement(LONG, PAR, 4, "20", 2), -2147483647.0},
    };
    for (const auto& [element, expected] : cases) {
        EXPECT_EQ(rig.read(element), expected) << element.address << " kind " << element.kindIndex;
    }
}

// Builds the connection directly, without the rig, so that a real library lookup takes place and
// fails. The constructor must survive that: it reports the message itself, and the object stays
// usable, with handle 0 and a configure that only reports again.
TEST(LibraryConnection, AMissingLibraryLeavesTheConnectionOfflineWithMessage10009) {
    RecordingDllHost host;
    DllConnectionOptions options;
    options.host = &host;
    options.controllers = busHead();
    CDllConnection connection("no-such-library.dll", std::move(options));
    EXPECT_EQ(host.messages, (std::vector<int32_t>{10009}));
    // The message names the library and the files looked for in its place.
    const std::string& text = host.messageTexts[0];
    // The name given ends in .dll, but the files looked for end in .so, once under the plain name
    // and once with lib in front.
    EXPECT_TRUE(text.starts_with("no-such-library.dll (" TEST_BIN_DIR "/no-such-library.so: ")) << text;
    EXPECT_NE(text.find("libno-such-library.so"), std::string::npos) << text;
    EXPECT_EQ(connection.getOnlineState(), 0);
    EXPECT_EQ(connection.getComHandle(), 0);
    EXPECT_EQ(connection.getKind(), "DLLCONNECTION");
    connection.configure("Konfiguration");
    EXPECT_EQ(host.messages.back(), 10009);
}

// The operator may change the language after the start: the configuration speaks the one of the
// moment; a host that cannot tell leaves the start's.
TEST(LibraryConnection, TheConfigurationTakesTheLanguageOfTheMoment) {
    struct Case {
        int hostLanguage;
        int configured;
    };
    // The host counts languages from 1, the library from 0: the host's 2 is passed on as 1 and its
    // 3 as 2. The host's 0 means it cannot tell, so the library keeps the 0 it was given at the
    // start.
    for (const Case& c : {Case{2, 1}, Case{3, 2}, Case{0, 0}}) {
        LibraryRig rig;
        ASSERT_EQ(rig.state->languages, std::vector<int>{0}) << "the start's language, 1";
        rig.host.language = c.hostLanguage;
        EXPECT_EQ(rig.connection->configure("Port"), 0);
        EXPECT_EQ(rig.state->languageAtConfigure, c.configured) << c.hostLanguage;
    }
}

// The library's port dialog stands as long as the operator takes; the controllers are polled
// meanwhile, and no two exchanges ever overlap.
TEST(LibraryConnection, PollingGoesOnWhileTheConfigurationDialogStands) {
    LibraryRig rig(ctrsim::demoBusState(), busHead(), true);
    ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 1; }));
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool closing = false;
    // Stands in for the dialog and runs inside configure, on the operator's thread. It announces
    // that it is open, then waits until the test sets closing. The wait releases the mutex, and
    // both flags are checked as conditions, so an early notification or a wakeup without cause
    // does no harm.
    rig.state->dialog = [&] {
        std::unique_lock lock(mutex);
        open = true;
        changed.notify_all();
        changed.wait(lock, [&] { return closing; });
    };
    std::thread operatorThread([&] { rig.connection->configure("Port"); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return open; });
    }
    // Counted only once the dialog is known to be open, so that earlier polls do not pass for
    // polls made meanwhile. Two rounds over two controllers make four.
    const std::size_t before = rig.sent(ctrcmd::poll).size();
    // Two rounds over both controllers.
    EXPECT_TRUE(eventually([&] { return rig.sent(ctrcmd::poll).size() >= before + 4; }))
        << rig.sent(ctrcmd::poll).size() - before << " polls while the dialog stood";
    {
        std::lock_guard lock(mutex);
        // Must happen before the join, which would otherwise wait for ever on the open dialog. For
        // the same reason the check above is an EXPECT: an ASSERT would leave the function with a
        // thread that was never joined, which ends the program.
        closing = true;
    }
    changed.notify_all();
    operatorThread.join();
    EXPECT_EQ(rig.state->languageAtConfigure, 0);
    EXPECT_FALSE(rig.state->overlapped.load());
}

// The two controllers have displays of different kinds: the first delivers text in lines of 21
// characters, the second pixels. One updateDisplay hands both to the host.
TEST(LibraryConnection, TheDisplayShowsTextAndPixelsOfBothControllers) {
    LibraryRig rig;
    rig.connection->runCycle();
    rig.connection->setDisplaySource(1);
    rig.connection->updateDisplay();
    ASSERT_EQ(rig.host.texts.size(), 1u);
    EXPECT_EQ(rig.host.texts[0].text.substr(0, 21), "Tank 21.5 l   Pump on");
    EXPECT_EQ(rig.host.texts[0].width, 21);
    EXPECT_EQ(rig.host.texts[0].lines, 8);
    // Controller 2: a frame at the top and bottom and a diagonal, read in blocks and decompressed.
    const auto has = [&](int x, int y) {
        return std::find(rig.host.pixels.begin(), rig.host.pixels.end(), std::pair{x, y}) != rig.host.pixels.end();
    };
    EXPECT_TRUE(has(5, 0));
    EXPECT_TRUE(has(63, 31));
    EXPECT_TRUE(has(10, 10));
    EXPECT_FALSE(has(10, 11));
    // The rows y = 0 and y = 31 have 64 pixels each. The diagonal adds only the 30 between them,
    // as its two ends already lie on the rows.
    EXPECT_EQ(rig.host.pixels.size(), 64u + 64u + 30u);
    EXPECT_FALSE(rig.sent(139).empty());
}

TEST(LibraryConnection, TheDisplayTellsBurstPlaybackProtocolOfflineAndNoDisplay) {
    struct Case {
        int16_t source;
        int16_t burst;
        bool online;
        std::string text;
        int width;
    };
    // Burst mode goes before the source: the first case has the source of a live display and still
    // shows the burst text. The offline text comes with that same source when no round has run.
    const Case cases[] = {
        {1, 1, true, "  -- Burst --  ", 20},
        {0, 0, true, "  -- Playback --  ", 20},
        {3, 0, true, "  -- Protokoll --  ", 20},
        {1, 0, false, "  -- Offline --  ", 20},
    };
    for (const Case& c : cases) {
        LibraryRig rig;
        if (c.online) {
            rig.connection->runCycle();
        }
        rig.connection->setDisplaySource(c.source);
        rig.connection->setBurstMode(c.burst);
        rig.connection->updateDisplay();
        ASSERT_EQ(rig.host.texts.size(), 1u) << c.text;
        EXPECT_EQ(rig.host.texts[0].text, c.text);
        EXPECT_EQ(rig.host.texts[0].width, c.width);
        EXPECT_EQ(rig.host.texts[0].column, -1);
    }
    ctrsim::LibraryBusState state = ctrsim::demoBusState();
    // Empty descriptors mean that neither controller has a display. The connection is online, so
    // this gives a text of its own and not the offline one.
    state.controllers[0].descriptor = {};
    state.controllers[1].descriptor = {};
    LibraryRig rig(state);
    rig.connection->runCycle();
    rig.connection->setDisplaySource(1);
    rig.connection->updateDisplay();
    ASSERT_FALSE(rig.host.texts.empty());
    EXPECT_EQ(rig.host.texts.back().text, "  -- No display data --  ");
    EXPECT_EQ(rig.host.texts.back().width, 25);
}

// Sizes a controller reports are not taken on trust. Controller 1's impossible display counts as
// none and leaves it online, while controller 2's data overrun their buffer and cost it its place
// among the online ones.
TEST(LibraryConnection, AnOversizedDisplayCountsAsNoneAndCompressedDataStopAtTheBuffer) {
    ctrsim::LibraryBusState state = ctrsim::demoBusState();
    // 60000 × 60000 pixels: no buffer of that size is made.
    state.controllers[0].descriptor = {0x03, 0, 0x60, 0xEA, 0x60, 0xEA, 0, 0};
    // A text display of 2 × 2 cells whose compressed data would fill 630 bytes.
    state.controllers[1].descriptor = {0x05, 0, 2, 0, 2, 0, 2, 0};
    // The letter x is no run count, so each byte stands for itself and 630 bytes would come out,
    // far more than the 256 kept behind the descriptor's 8.
    state.controllers[1].display = Bytes(630, 'x');
    LibraryRig rig(state);
    rig.connection->runCycle();
    EXPECT_LE(rig.connection->getDisplayDescriptor(0)->data.size(), 256u);
    EXPECT_EQ(rig.connection->getDisplayDescriptor(1)->data.size(), 8u + 256u);
    // The display read failed: controller 2 counts as not answering.
    EXPECT_EQ(rig.connection->onlineControllers(), 1u);
    EXPECT_EQ(rig.connection->getOnlineState(), 0);
}

TEST(LibraryConnection, SharesBeyondTheHeadOrAnImageDropTheAnswer) {
    struct Case {
        std::string what;
        std::function<void(ctrsim::BusController&)> change;
    };
    // Each change makes one share of controller 2 break a length, too long in three cases and too
    // short for its own head in the last. Controller 1 is left as it is, so the mask must become 1
    // and not 0.
    const Case cases[] = {
        {"status longer than IOLen", [](ctrsim::BusController& c) { c.status = Bytes(40, 0x11); }},
        {"flags longer than FlagLen", [](ctrsim::BusController& c) { c.flags = Bytes(17, 0x11); }},
        {"process longer than ProcLen", [](ctrsim::BusController& c) { c.process = Bytes(17, 0x11); }},
        {"process shorter than its head", [](ctrsim::BusController& c) { c.process = Bytes(4, 0x11); }},
    };
    for (const Case& c : cases) {
        ctrsim::LibraryBusState state = ctrsim::demoBusState();
        c.change(state.controllers[1]);
        LibraryRig rig(state);
        rig.connection->runCycle();
        EXPECT_EQ(rig.connection->onlineControllers(), 1u) << c.what;
        EXPECT_EQ(rig.read(serialElement(FLOAT, AI, 2, "1000", 0)), libraryNoValue) << c.what;
    }
}

TEST(LibraryConnection, LongSharesComeInContinuationsNumberedFromOne) {
    const struct_header head = oneControllerHead(100, 32, 1000, 1100);
    // Cut to one controller so that the bus matches the head, which describes only one.
    ctrsim::LibraryBusState state = ctrsim::demoBusState();
    state.controllers.resize(1);
    state.controllers[0].flags = Bytes(1000);
    for (std::size_t i = 0; i < 1000; ++i) {
        // The pattern repeats every 256 bytes, not every 240, so a continuation stored twice or in
        // the wrong place would show in the comparison.
        state.controllers[0].flags[i] = static_cast<uint8_t>(i * 3);
    }
    state.controllers[0].process = Bytes(1048, 0x5C);
    LibraryRig rig(state, head);
    rig.connection->runCycle();
    ASSERT_EQ(rig.connection->getOnlineState(), 1);
    const uint8_t* flags = rig.connection->memoryImage(CConnection::flagArea);
    EXPECT_EQ(Bytes(flags, flags + 1000), state.controllers[0].flags);
    EXPECT_EQ(rig.connection->memoryImage(CConnection::processArea)[1047], 0x5C);
    std::vector<uint8_t> numbers;
    for (const ctrsim::Request& poll : rig.sent(18)) {
        numbers.push_back(poll.cmd2);
    }
    // Flags and process data alone are 1000 + 1048 = 2048 bytes. An answer holds at most 240, and
    // eight of them only 1920, so nine requests are needed: the first with number 0 and the
    // continuations 1 to 8.
    EXPECT_EQ(numbers, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(LibraryConnection, AFailedContinuationRepeatsThePollFiveTimesThenTheLinkFails) {
    const struct_header head = oneControllerHead(100, 300, 16, 16);
    ctrsim::LibraryBusState state = ctrsim::demoBusState();
    state.controllers.resize(1);
    // 300 bytes do not fit into one answer of 240, which forces a continuation.
    state.controllers[0].status = Bytes(300, 1);
    LibraryRig rig(state, head);
    // The first answer comes, no continuation answer does.
    rig.state->handler = [&](const ctrsim::Request& request) {
        // The continuation is acknowledged but brings no data, while the first poll is answered in
        // full. So it is the continuation alone that fails.
        return request.cmd1 == 18 && request.cmd2 != 0 ? Bytes{ctrsim::acknowledge} : rig.bus.handler()(request);
    };
    rig.connection->runCycle();
    EXPECT_EQ(rig.connection->getOnlineState(), 0);
    int polls = 0;
    for (const ctrsim::Request& poll : rig.sent(18)) {
        // Counts first polls only. Each repetition starts over with number 0 instead of asking for
        // the lost continuation again.
        polls += poll.cmd2 == 0;
    }
    EXPECT_EQ(polls, 5);
}

TEST(LibraryConnection, AnAnswerOf241BytesOrACutAnswerIsNoAnswer) {
    // Two ways to spoil an otherwise complete answer: a length byte one above the limit of 240,
    // and an end after nine bytes. The list needs std::function spelled out, because two lambdas
    // have no type in common.
    for (const auto& cut : {std::function<void(ctrsim::Answer&)>([](ctrsim::Answer& a) { a.lengthByte = 241; }),
                            std::function<void(ctrsim::Answer&)>([](ctrsim::Answer& a) { a.cutAfter = 9; })}) {
        LibraryRig rig;
        rig.state->handler = [&](const ctrsim::Request& request) {
            if (request.cmd1 != 18 || request.dst != 2) {
                return rig.bus.handler()(request);
            }
            ctrsim::Answer answer;
            answer.cmd1 = 18;
            answer.data = Bytes(40, 0);
            answer.data[1] = 1;
            // Applied last, so that it overrides what the answer would otherwise carry.
            cut(answer);
            return ctrsim::concat({{ctrsim::acknowledge}, ctrsim::encode(answer)});
        };
        rig.connection->runCycle();
        EXPECT_EQ(rig.connection->onlineControllers(), 1u);
    }
}

// The second cycle runs a whole burst that falls silent after its blocks. The connection writes
// LIV at intervals, gives up after thirty silent rounds and posts one message to the host.
TEST(LibraryConnection, ASilentBurstWritesLivEverySixthRoundAndGivesUpAfterThirty) {
    ctrsim::LibraryBusState state = ctrsim::demoBusState();
    state.controllers.resize(1);
    state.controllers[0].burstBlocks = {Bytes{'a', 'b', 'c'}, Bytes{'L', 'I', 'V', 1}, Bytes{'d'}};
    LibraryRig rig(state, busHead({100}, 1));
    RecordedBursts bursts;
    rig.connection->setBurstRecordSink(&bursts);
    rig.state->silentBurst = -1;
    rig.connection->runCycle();
    rig.connection->setBurstMode(1);
    rig.connection->runCycle();
    EXPECT_EQ(rig.host.posted, (std::vector<int32_t>{1033}));
    // Rounds 5, 11, 17, 23 and 29.
    EXPECT_EQ(rig.state->writes, std::vector<Bytes>(5, Bytes{'L', 'I', 'V'}));
    // Three blocks came but two are recorded: the one that begins with LIV belongs to the exchange
    // of life signs and is no data.
    ASSERT_EQ(bursts.records.size(), 2u);
    EXPECT_EQ(bursts.records[0], (std::pair{std::string("B"), Bytes{'a', 'b', 'c'}}));
    EXPECT_EQ(bursts.records[1], (std::pair{std::string("B"), Bytes{'d'}}));
    EXPECT_EQ(bursts.begins, bursts.ends);
}

TEST(LibraryConnection, APollThatAnnouncesBurstDataFetchesItTaggedWithTheBlockId) {
    ctrsim::LibraryBusState state = ctrsim::demoBusState();
    state.controllers[1].burstBlockId = 7;
    state.controllers[1].burstBlocks = {Bytes{'x', 'y'}, Bytes{'z'}};
    LibraryRig rig(state);
    RecordedBursts bursts;
    rig.connection->setBurstRecordSink(&bursts);
    rig.connection->runCycle();
    ASSERT_EQ(bursts.records.size(), 2u);
    // The group is a single character with the value 7, the block id itself, where burst mode
    // records under the letter B.
    EXPECT_EQ(bursts.records[0], (std::pair{std::string("\x07"), Bytes{'x', 'y'}}));
    EXPECT_EQ(bursts.records[1].second, Bytes{'z'});
    // Both blocks lie between one begin and one end, and one request of command 144 fetched them.
    EXPECT_EQ(bursts.begins, 1);
    EXPECT_EQ(bursts.ends, 1);
    EXPECT_EQ(rig.sent(144).size(), 1u);
    EXPECT_EQ(rig.connection->onlineControllers(), 3u);
}

// For 400 ms this thread writes, asks for the handle and sends keys while the polling thread uses
// the same library. The answers do not matter; the flag records whether two calls were ever inside
// together.
TEST(LibraryConnection, NoTwoLibraryCallsRunAtOnce) {
    LibraryRig rig(ctrsim::demoBusState(), busHead(), true);
    ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 1; }));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < end) {
        rig.connection->writeValue(serialElement(BYTE, DO, 1, "3/0", 0), 1, "x");
        rig.connection->getComHandle();
        rig.connection->sendKey(13);
    }
    EXPECT_FALSE(rig.state->overlapped.load());
}

TEST(LibraryConnection, DestructionEndsAReadThatWaitsByClosingTheConnection) {
    auto rig = std::make_unique<LibraryRig>(ctrsim::demoBusState(), busHead(), true);
    rig->state->blockReads = true;
    // Waits until a call is inside the library, so that the destruction really meets a read in
    // progress.
    ASSERT_TRUE(eventually([&] { return rig->state->inside.load() > 0; }));
    const auto start = std::chrono::steady_clock::now();
    // Only the connection is destroyed. The rig and its state live on, so the counters can still
    // be checked.
    rig->connection.reset();
    // The blocked read never returns by itself: an end within seconds is the close's doing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_GE(rig->state->closeCalls, 1);
    EXPECT_FALSE(rig->state->overlapped.load());
}

// The bus has two controllers, but the head gives a parameter length for one. The stored length is
// then 100 alone, and controller 2 gets no piece, although it is polled.
TEST(LibraryConnection, FewerParamLenThanControllersSendsOnlyTheDescribedOnes) {
    LibraryRig rig(ctrsim::demoBusState(), busHead({100}));
    rig.connection->runCycle();
    EXPECT_EQ(rig.connection->getStoredParamLength(), 100);
    std::vector<int16_t> block = numberedBlock(100, 200);
    ASSERT_EQ(rig.connection->sendParameterBlock(block.data()), 0);
    const std::vector<ctrsim::Request> pieces = rig.sent(136);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].dst, 1);
}

TEST(LibraryConnection, KeysCFunctionsConfigureAndClosing) {
    LibraryRig rig;
    rig.connection->runCycle();
    // A key goes out once, to destination 0 and not to each controller, as a 16-bit number with
    // the low byte first: 300 is 0x012C, sent as 2C 01.
    rig.connection->sendKey(300);
    ASSERT_EQ(rig.sent(20).size(), 1u);
    EXPECT_EQ(rig.sent(20)[0].dst, 0);
    EXPECT_EQ(rig.sent(20)[0].data, (Bytes{0x2C, 0x01}));
    rig.host.keysLocked = true;
    rig.connection->sendKey(13);
    // The count stays at the one request from before: a locked key sends nothing and gives message
    // 10051 instead.
    EXPECT_EQ(rig.sent(20).size(), 1u);
    EXPECT_EQ(rig.host.messages, (std::vector<int32_t>{10051}));

    // Unlike a key, a function call goes to each controller in turn, with the function's number in
    // cmd2.
    rig.connection->execCFunc(5);
    const std::vector<ctrsim::Request> functions = rig.sent(70);
    ASSERT_EQ(functions.size(), 2u);
    EXPECT_EQ(functions[0].dst, 1);
    EXPECT_EQ(functions[1].dst, 2);
    EXPECT_EQ(functions[1].cmd2, 5);

    rig.state->missing.insert(CclLibrary::Function::configureConnection);
    // A library without this function is no failure to the caller: the answer is 0, and the host
    // gets message 10009 with the text that was passed in.
    EXPECT_EQ(rig.connection->configure("Port"), 0);
    EXPECT_EQ(rig.host.messages.back(), 10009);
    EXPECT_EQ(rig.host.messageTexts.back(), "Port");

    std::u16string reason;
    EXPECT_TRUE(rig.connection->canClose(reason));
    rig.connection->setIdle(false);
    // Closing is refused while the connection is not idle, and the reason is then filled with the
    // host's text.
    EXPECT_FALSE(rig.connection->canClose(reason));
    EXPECT_EQ(reason, u"text 30060");
    EXPECT_EQ(rig.connection->getComHandle(), 5);
}

TEST(LibraryConnection, RunLengthDataDecodeWithinTheBufferOnly) {
    struct Case {
        Bytes in;
        std::size_t room;
        std::optional<Bytes> out;
    };
    // A byte from 0xC0 up holds a repeat count in its low six bits, for the byte behind it: C3 41
    // gives 41 three times. A count of 0 gives nothing, and C1 C5 is how a single C5 is written.
    // The first input needs four bytes, so room for three gives no result instead of a shortened
    // one. The last case fills its buffer exactly, 63 + 63 = 126.
    const Case cases[] = {
        {{0xC3, 0x41, 0x42}, 8, Bytes{0x41, 0x41, 0x41, 0x42}},
        {{0xC0, 0x41, 0xC1, 0xC5}, 8, Bytes{0xC5}},
        {{0xC3, 0x41, 0x42}, 3, std::nullopt},
        // A count without the byte to repeat.
        {{0x41, 0xC3}, 8, std::nullopt},
        {{0xFF, 0x00, 0xFF, 0x00}, 126, Bytes(126, 0)},
    };
    for (const Case& c : cases) {
        Bytes buffer(c.room, 0xEE);
        const std::optional<std::size_t> written = decodeRunLength(c.in, buffer);
        // Must stop the test on a mismatch, since the expected bytes are read below without
        // another check.
        ASSERT_EQ(written.has_value(), c.out.has_value());
        if (written) {
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*written)), *c.out);
        }
    }
}
