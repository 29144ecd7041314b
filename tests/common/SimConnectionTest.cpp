/*
 * Checks how the simulation connection turns an element's address, area and type into bytes of its
 * memory images, and what it tells the simulation library about each change. The fixture joins the
 * connection to a fake plug-in and to a recording change function, which reaches the running
 * test's list through a global pointer. Most tests first lay down a status head, because offsets
 * in the status image depend on it, then write or read elements and compare image bytes, results
 * and recorded changes. The last tests cover texts, the services passed to the plug-in, the check
 * of the parameter head and the transfer lock.
 */
#include "common/link/CSimConnection.h"

#include "SerialRig.h"
#include "SetupFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The forced type codes are a numbering of their own: forced 6 stores a float in the width test,
// although 6 is LONG here.
enum Type {
    BYTE = 0,
    FLOAT = 1,
    STRING = 2,
    DATE = 3,
    TIME = 4,
    SHORT = 5,
    LONG = 6,
    DOUBLE = 7,
    CHAR = 8,
    USHORT = 9,
    ULONG = 10
};
enum Kind { PAR = 4, DI = 6, DO = 7, AI = 8, CNT = 10, FLAG = 17, PROCESS = 19 };

// One call of the change function. The bytes are copied during the call, so a later write to the
// image does not alter what was recorded.
struct Change {
    // Counted as the library counts: without the 10 or 4 bytes of the status head.
    int32_t offset;
    std::vector<uint8_t> value;
    // Negative codes give the width in bytes, -1 to -8; a code from 0 up names the bit that was
    // written.
    int32_t sizeCode;
    // One more than the element's area class: class 0 is reported as 1, class 4 as 5.
    int32_t area;
    bool operator==(const Change&) const = default;
};

// The change function is a plain C function, as the library's is: it writes where the running test
// asked it to.
std::vector<Change>* recorded = nullptr;

// Needs a living fixture, since recorded is null between tests.
void recordChange(int32_t offset, const void* value, int32_t sizeCode, int32_t area) {
    // What is not -8, -4 or -2 is one byte wide. That takes in -1 and the bit numbers, so a write
    // to bit 3 records the whole byte around it.
    const std::size_t width = sizeCode == -8 ? 8 : sizeCode == -4 ? 4 : sizeCode == -2 ? 2 : 1;
    const auto* bytes = static_cast<const uint8_t*>(value);
    recorded->push_back({offset, std::vector<uint8_t>(bytes, bytes + width), sizeCode, area});
}

// Reorders the arguments of serialElement so that the usual size of 4 and "not forced" (-1) can be
// left out.
comm_element element(int32_t type, int32_t kind, int16_t areaClass, std::string address, int32_t size = 4,
                     int16_t forced = -1) {
    return serialElement(type, kind, size, std::move(address), areaClass, forced);
}

// Takes the low bytes first on a little-endian machine: 1234 in width 2 gives D2 04. The width
// must not exceed 4.
std::vector<uint8_t> bytesOf(int32_t value, std::size_t width) {
    std::vector<uint8_t> bytes(width);
    std::memcpy(bytes.data(), &value, width);
    return bytes;
}

class SimConnection : public ::testing::Test {
protected:
    SimConnection() {
        // The change function is a plain function without a context argument, so this pointer is
        // its only way to the test's list.
        recorded = &changes;
        connection.setChangeSignal(&recordChange);
    }
    // The list dies with the fixture; a pointer left behind would dangle into the next test.
    ~SimConnection() override { recorded = nullptr; }

    // A head with h = 0, the flag area at 20 and the process area at 30 behind it.
    void longHead() {
        // Byte 0 holds h, bytes 2 and 3 the flag offset, bytes 4 and 5 the process offset. h = 0
        // selects this long head, whose data begin at byte 10.
        uint8_t* status = connection.memoryImage(CConnection::statusArea);
        status[0] = 0;
        const uint16_t flags = 20;
        const uint16_t process = 30;
        std::memcpy(status + 2, &flags, 2);
        std::memcpy(status + 4, &process, 2);
    }
    uint8_t* status() { return connection.memoryImage(CConnection::statusArea); }
    int32_t long32(const uint8_t* at) {
        int32_t value;
        std::memcpy(&value, at, 4);
        return value;
    }

    // The plug-in and the messages stand before the connection built from them, so they are
    // constructed first and destroyed after it.
    FakeSetupPlugIn plugIn;
    FakeApplication messages;
    CSimConnection connection{plugIn, messages};
    std::vector<Change> changes;
};

TEST_F(SimConnection, IsAlwaysOnlineAsTheSimulation) {
    EXPECT_EQ(connection.getOnlineState(), 2);
    EXPECT_EQ(connection.getKind(), "SIMULATION");
    // The library passes the context back to enter and leave, which is how the plain functions
    // find their connection.
    EXPECT_EQ(connection.getCriticalSection()->context, &connection);
}

TEST_F(SimConnection, WritesLandWhereTheHeadSaysAndTheLibraryIsToldItsOffset) {
    struct Case {
        uint8_t head;
        int16_t areaClass;
        int32_t kind;
        const char* address;
        int image;
        // Where the value lands in the image, head included.
        int32_t at;
        int32_t libraryOffset;
        int32_t area;
    };
    // The library's offset leaves out the head. With the long head, flag 2 lands at 10 + 20 + 2 =
    // 32 and is reported as 22; with the short head and h = 6 it lands at 4 + 6 + 2 = 12 and is
    // reported as 8. Process value 12 lands at 10 + 12 - 8 = 14 and is reported as 4.
    const std::vector<Case> cases{
        // Long head: data from 10, flags from 10 + 20; process values written at 10 + offset - 8.
        {0, 0, DI, "5", CConnection::statusArea, 15, 5, 1},
        {0, 1, FLAG, "2", CConnection::statusArea, 32, 22, 2},
        {0, 2, PAR, "40", CConnection::parameterArea, 40, 40, 3},
        {0, 3, PROCESS, "12", CConnection::statusArea, 14, 4, 4},
        {0, 4, 21, "6", CConnection::systemArea, 6, 6, 5},
        // Short head: h is the flag offset, data from 4.
        {6, 0, DI, "5", CConnection::statusArea, 9, 5, 1},
        {6, 1, FLAG, "2", CConnection::statusArea, 12, 8, 2},
    };
    for (const Case& c : cases) {
        longHead();
        // Has to follow longHead, which sets this byte to 0.
        status()[0] = c.head;
        changes.clear();
        const comm_element e = element(LONG, c.kind, c.areaClass, c.address);
        ASSERT_EQ(connection.writeValue(e, 0x11223344, "test"), 0) << c.address;
        EXPECT_EQ(long32(connection.memoryImage(c.image) + c.at), 0x11223344) << int(c.head) << " " << c.areaClass;
        ASSERT_EQ(changes.size(), 1U);
        EXPECT_EQ(changes[0], (Change{c.libraryOffset, bytesOf(0x11223344, 4), -4, c.area}))
            << int(c.head) << " " << c.areaClass;
    }
}

TEST_F(SimConnection, ProcessValuesAreReadBehindBothHeadOffsetsButWrittenWithoutThem) {
    longHead();
    const comm_element e = element(LONG, PROCESS, 3, "12");
    // Read at 10 + 20 + 30 + 12 - 8 = 64, whatever h is.
    const int32_t value = 777;
    std::memcpy(status() + 64, &value, 4);
    double read = 0;
    connection.readValue(e, read);
    EXPECT_EQ(read, 777);
    connection.writeValue(e, 5, "test");
    EXPECT_EQ(long32(status() + 14), 5);
    // The byte range that reads use is untouched, so a process value just written is not what the
    // next read returns.
    EXPECT_EQ(long32(status() + 64), 777);
}

TEST_F(SimConnection, ADateIsStoredFrom1980AndATimeAsItIs) {
    longHead();
    // The upper 16 bits hold the year counted from 1980: 0x0001 + 0x07BC (1980) = 0x07BD. The
    // lower half, 0x0203, is stored as given.
    connection.writeValue(element(DATE, PAR, 2, "12"), 0x00010203, "test");
    EXPECT_EQ(long32(connection.memoryImage(CConnection::parameterArea) + 12), 0x07BD0203);
    connection.writeValue(element(TIME, PAR, 2, "16"), 49530000, "test");
    EXPECT_EQ(long32(connection.memoryImage(CConnection::parameterArea) + 16), 49530000);
    ASSERT_EQ(changes.size(), 2U);
    EXPECT_EQ(changes[0], (Change{12, bytesOf(0x07BD0203, 4), -4, 3}));
    EXPECT_EQ(changes[1].sizeCode, -4);
}

TEST_F(SimConnection, ABitWriteSetsOrClearsItsBitAndNamesIt) {
    longHead();
    // "4/3" is bit 3 of data byte 4, which lies at 10 + 4 = 14 behind the long head.
    const comm_element bit = element(BYTE, DO, 0, "4/3", 1);
    // Bits 0 and 7 are set beforehand to show that neighbours survive: 0x81 with bit 3 becomes
    // 0x89, and clearing it gives 0x81 again.
    status()[14] = 0x81;
    connection.writeValue(bit, 8, "test");
    EXPECT_EQ(status()[14], 0x89);
    connection.writeValue(bit, 0, "test");
    EXPECT_EQ(status()[14], 0x81);
    ASSERT_EQ(changes.size(), 2U);
    EXPECT_EQ(changes[0].sizeCode, 3);
    EXPECT_EQ(changes[1], (Change{4, {0x81}, 3, 1}));
}

TEST_F(SimConnection, WritesKeepEachTypeInItsWidth) {
    struct Case {
        comm_element e;
        double value;
        int32_t sizeCode;
        std::vector<uint8_t> stored;
    };
    const float half = 2.5F;
    std::vector<uint8_t> floatBytes(4);
    std::memcpy(floatBytes.data(), &half, 4);
    const double wide = 1.25;
    std::vector<uint8_t> doubleBytes(8);
    std::memcpy(doubleBytes.data(), &wide, 8);
    // An unforced FLOAT is stored as an integer of the element's size: 70000 in four bytes, 1234
    // in two. Forced 6 keeps 2.5 as a float. With the factor 0.1, 2.57 becomes 25.7 steps and is
    // cut to 25, not rounded.
    const std::vector<Case> cases{
        {element(BYTE, PAR, 2, "0", 1), 255, -1, {0xFF}},
        {element(CHAR, PAR, 2, "0", 1), -5, -1, {0xFB}},
        {element(SHORT, PAR, 2, "0", 2), -2, -2, {0xFE, 0xFF}},
        {element(ULONG, PAR, 2, "0"), 4294967295.0, -4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {element(FLOAT, CNT, 0, "0"), 70000, -4, bytesOf(70000, 4)},
        {element(FLOAT, AI, 0, "0", 2), 1234, -2, bytesOf(1234, 2)},
        {element(FLOAT, AI, 0, "0", 4, 6), 2.5, -4, floatBytes},
        {element(FLOAT, PAR, 2, "0,0.1"), 2.57, -4, bytesOf(25, 4)},
        {element(DOUBLE, PAR, 2, "0", 8, 7), 1.25, -8, doubleBytes},
    };
    for (const Case& c : cases) {
        longHead();
        changes.clear();
        ASSERT_EQ(connection.writeValue(c.e, c.value, "test"), 0);
        ASSERT_EQ(changes.size(), 1U) << c.e.address << " " << c.value;
        EXPECT_EQ(changes[0].sizeCode, c.sizeCode) << c.value;
        EXPECT_EQ(changes[0].value, c.stored) << c.value;
    }
}

// A value the element's bytes cannot hold is refused: 300 on a byte would reach the library as 44.
TEST_F(SimConnection, AValueItsTypeCannotHoldIsRefusedNotWrapped) {
    struct Case {
        comm_element e;
        double value;
    };
    // Most values lie just past their type's range, such as 65536 for USHORT or -32769 for SHORT.
    // 40000 exceeds the signed 16 bits of a two-byte AI, and 1e9 with the factor 0.1 makes 1e10
    // steps, too many for 32 bits.
    const std::vector<Case> cases{
        {element(BYTE, PAR, 2, "0", 1), 300},       {element(BYTE, PAR, 2, "0", 1), -1},
        {element(CHAR, PAR, 2, "0", 1), 128},       {element(USHORT, PAR, 2, "0", 2), 65536},
        {element(SHORT, PAR, 2, "0", 2), -32769},   {element(ULONG, PAR, 2, "0"), 4294967296.0},
        {element(LONG, PAR, 2, "0"), 2147483648.0}, {element(FLOAT, AI, 0, "0", 2), 40000},
        {element(FLOAT, PAR, 2, "0,0.1"), 1e9},
    };
    for (const Case& c : cases) {
        longHead();
        changes.clear();
        const std::vector<uint8_t> before(connection.memoryImage(CConnection::parameterArea),
                                          connection.memoryImage(CConnection::parameterArea) + 8);
        EXPECT_EQ(connection.writeValue(c.e, c.value, "test"), -1) << c.value;
        // A refused write must stay silent too, or the library would act on a change that never
        // reached the image.
        EXPECT_TRUE(changes.empty()) << c.value;
        EXPECT_EQ(std::vector<uint8_t>(connection.memoryImage(CConnection::parameterArea),
                                       connection.memoryImage(CConnection::parameterArea) + 8),
                  before)
            << c.value;
    }
}

TEST_F(SimConnection, ReadsFollowTypeKindAndMode) {
    longHead();
    uint8_t* parameters = connection.memoryImage(CConnection::parameterArea);
    const int32_t noValue = static_cast<int32_t>(0x80000001U);
    std::memcpy(parameters + 0, &noValue, 4);
    const int32_t steps = 25;
    std::memcpy(parameters + 4, &steps, 4);
    const float asFloat = 1.5F;
    std::memcpy(parameters + 8, &asFloat, 4);
    // This is 0x8001, the 16-bit marker for no value, placed at byte 10 where AI address 0 lies
    // behind the long head.
    const int16_t narrowNoValue = -32767;
    std::memcpy(status() + 10, &narrowNoValue, 2);
    // Milliseconds, seconds, minutes and hours, one byte each: 5 + 4000 + 180000 + 7200000 =
    // 7384005.
    const uint8_t time[4] = {5, 4, 3, 2};
    std::memcpy(parameters + 12, time, 4);
    // 0xF0 has bit 4 set and bit 3 clear, so one byte serves the reading as 240 and both bit
    // readings.
    parameters[16] = 0xF0;
    // 3000000000, 40000 and -5: the unsigned and the signed readings of these bytes differ.
    const uint8_t wide[7] = {0x00, 0x5E, 0xD0, 0xB2, 0x40, 0x9C, 0xFB};
    std::memcpy(parameters + 20, wide, sizeof wide);
    struct Case {
        comm_element e;
        double mode;
        double expected;
    };
    // 2 to the power of 63 is the reading that means "no value".
    const double none = std::ldexp(1.0, 63);
    // The four bytes at 4 hold 25: mode 2 applies the factor 0.1 and gives 2.5, mode 0 gives the
    // bare 25. Mode 1 takes the bytes at 8 as a float. The address "B" holds no offset and reads
    // as -1, not as "no value".
    const std::vector<Case> cases{
        {element(FLOAT, PAR, 2, "0"), 0, none},
        {element(FLOAT, PAR, 2, "4,0.1"), 2, 2.5},
        {element(FLOAT, PAR, 2, "4,0.1"), 0, 25},
        {element(FLOAT, PAR, 2, "8"), 1, 1.5},
        {element(FLOAT, AI, 0, "0", 2), 0, none},
        {element(TIME, PAR, 2, "12"), 0, 5 + 4 * 1000 + 3 * 60000 + 2 * 3600000},
        {element(BYTE, PAR, 2, "16", 1), 0, 240},
        {element(BYTE, DI, 2, "16/4", 1), 0, 1},
        {element(BYTE, DI, 2, "16/3", 1), 0, 0},
        {element(SHORT, PAR, 2, "B"), 0, -1},
        {element(ULONG, PAR, 2, "20"), 0, 3000000000.0},
        {element(USHORT, PAR, 2, "24", 2), 0, 40000},
        {element(CHAR, PAR, 2, "26", 1), 0, -5},
        {element(BYTE, PAR, 2, "26", 1), 0, 251},
    };
    for (const Case& c : cases) {
        // The argument works both ways: it carries the mode in and the value out, so it must be
        // set before every read.
        double value = c.mode;
        connection.readValue(c.e, value);
        EXPECT_EQ(value, c.expected) << c.e.address << " mode " << c.mode;
    }
}

// An unforced FLOAT is the controller's integer of its kind: no value at the controller's marker
// (0x80000001; of a counter 0x8001 in the low half; of a 16-bit one 0x8001) and at its type's
// (0x80000000, 0x8000); a LONG holding 0x80000001 is the number it is. No value written goes as
// the controller's marker, which reads back as none.
TEST_F(SimConnection, AnUnforcedFloatIsNoValueAtEitherMarkerOfItsKind) {
    longHead();
    uint8_t* parameters = connection.memoryImage(CConnection::parameterArea);
    // The words lie at bytes 0, 4, 8 and 12 and are read under several kinds. The last one is
    // 32769 as a parameter but no value as a counter, whose low half is 0x8001. The first is no
    // value as a parameter, while a counter sees 0x0001 in the low half and reads the number.
    const uint32_t words[] = {0x80000001U, 0x80000000U, 0x80000002U, 0x00008001U};
    std::memcpy(parameters, words, sizeof words);
    const int16_t typeMarker = -32768;
    std::memcpy(status() + 10, &typeMarker, 2);
    const double none = std::ldexp(1.0, 63);
    struct Case {
        comm_element e;
        double expected;
    };
    const std::vector<Case> cases{
        {element(FLOAT, PAR, 2, "0"), none},
        {element(FLOAT, PAR, 2, "4"), none},
        {element(FLOAT, PAR, 2, "8"), -2147483646.0},
        {element(FLOAT, PAR, 2, "12"), 32769.0},
        {element(FLOAT, CNT, 2, "12"), none},
        {element(FLOAT, CNT, 2, "0"), -2147483647.0},
        {element(LONG, PAR, 2, "0"), -2147483647.0},
        {element(FLOAT, AI, 0, "0", 2), none},
    };
    for (const Case& c : cases) {
        double value = 0.0;
        connection.readValue(c.e, value);
        EXPECT_EQ(value, c.expected) << c.e.address << " kind " << c.e.kindIndex;
    }
    const comm_element parameter = element(FLOAT, PAR, 2, "16");
    // -2147483648 is the type's own marker, 0x80000000, and is accepted but stored as the
    // controller's. -2147483647 has the bits 0x80000001 itself and is refused, because it would
    // read back as no value.
    ASSERT_EQ(connection.writeValue(parameter, -2147483648.0, "test"), 0);
    uint32_t written = 0;
    std::memcpy(&written, parameters + 16, 4);
    EXPECT_EQ(written, 0x80000001U);
    EXPECT_EQ(connection.writeValue(parameter, -2147483647.0, "test"), -1);
}

TEST_F(SimConnection, ElementsOutsideTheirImageAreNeitherReadNorWritten) {
    longHead();
    status()[0] = 0;
    // The images hold 65536 bytes, and the whole width has to fit: 65533 + 4 ends at 65537. The
    // flag ends at 10 + 20 + 65500 + 8 = 65538. The process value would be written from 10 + 65534
    // - 8 = 65536, the first byte outside. Area class 9 names no image.
    const std::vector<comm_element> outside{
        element(LONG, PAR, 2, "65533"),
        element(DOUBLE, FLAG, 1, "65500", 8),
        element(LONG, PROCESS, 3, "65534"),
        element(LONG, PAR, 9, "0"),
    };
    for (const comm_element& e : outside) {
        EXPECT_EQ(connection.writeValue(e, 1, "test"), -1) << e.address;
        double value = 0;
        connection.readValue(e, value);
        EXPECT_EQ(value, std::ldexp(1.0, 63)) << e.address;
    }
    EXPECT_TRUE(changes.empty());
    char text[8];
    EXPECT_EQ(connection.readString(element(STRING, PAR, 2, "65530", 8), text, 8), -1);
}

TEST_F(SimConnection, TextsAreCopiedWithTheirEndAndTheRestOfTheElementCleared) {
    uint8_t* parameters = connection.memoryImage(CConnection::parameterArea);
    // Filled with x so that a byte left uncleared would show.
    std::memset(parameters + 20, 'x', 8);
    const comm_element e = element(STRING, PAR, 2, "20", 8);
    EXPECT_EQ(connection.writeString(e, "abc"), 0);
    // Both strings are built with an explicit length of 8, so the zeros behind the text are
    // compared as well.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(parameters + 20), 8), std::string("abc\0\0\0\0\0", 8));
    EXPECT_EQ(connection.writeString(e, "0123456789"), 0);
    // Eight bytes hold seven characters and the closing zero, so the longer text is cut after 6.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(parameters + 20), 8), std::string("0123456\0", 8));
    char out[8];
    EXPECT_EQ(connection.readString(e, out, 8), 0);
    EXPECT_STREQ(out, "0123456");
    EXPECT_EQ(connection.writeString(element(STRING, PAR, 2, "", 8), "a"), -1);
}

TEST_F(SimConnection, ServicesAndTransfersGoToTheLibrary) {
    uint8_t data[104] = {};
    // No library function is set, so the fake answers with the kind it was given.
    EXPECT_EQ(connection.getKaliData(8, "Pump.Flow", data), 8);
    connection.setKaliData(8, "Pump.Flow", data);
    int16_t first = 0, second = 0, third = 0, fourth = 0;
    connection.getKaliStd(9, "Pump.Out", &first, &second, &third, &fourth);
    EXPECT_EQ(first, 7);
    int32_t physical = 0;
    connection.getPhysAct(10, "Pump.Count", &physical);
    EXPECT_EQ(physical, 9);
    // The connection has to return the plug-in's result unchanged from each of the four transfers.
    plugIn.transferResult = 3;
    EXPECT_EQ(connection.sendParameters(), 3);
    EXPECT_EQ(connection.sendSystemParameters(nullptr), 3);
    EXPECT_EQ(connection.sendProcessData(nullptr), 3);
    EXPECT_EQ(connection.readProcessData(), 3);
    connection.execCFunc(12);
    // The order counts, and so do the names: reading process data, for example, arrives at the
    // plug-in as getProcData.
    EXPECT_EQ(plugIn.calls,
              (std::vector<std::string>{"getKaliData Pump.Flow", "setKaliData Pump.Flow", "getKaliStd Pump.Out",
                                        "getPhysAct Pump.Count", "sendParamData", "sendSysParamData",
                                        "sendProcData", "getProcData", "execCFunc 12"}));
}

TEST_F(SimConnection, ReadingParametersChecksTheirHeadAndAnswersTheLibrary) {
    // The expected length comes from the connection, the expected device and version from the
    // plug-in's getParamCheck.
    connection.setStoredParamLength(100);
    plugIn.versions[1] = 12;
    plugIn.parameterVersion = 4;
    plugIn.transferResult = 1;
    // Length 90, device 12, version 5: the length and the version differ.
    plugIn.parameterHead = {90, 0, 12, 0, 5, 0};
    // Two mismatches raise two messages and the matching device none; the transfer's own result,
    // 1, is still returned.
    EXPECT_EQ(connection.readParameters(), 1);
    EXPECT_EQ(messages.messages, (std::vector<int32_t>{10030, 10031}));
    messages.messages.clear();
    plugIn.parameterHead = {100, 0, 12, 0, 4, 0};
    connection.readParameters();
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(SimConnection, ATransferHoldsTheLockAgainstTheLibrary) {
    SimSema* lock = connection.getCriticalSection();
    connection.beginTransfer();
    std::atomic<bool> entered{false};
    // Plays the library, which takes the same lock from a thread of its own through the plain
    // functions and their context.
    std::thread library([&] {
        lock->enter(lock->context);
        entered = true;
        lock->leave(lock->context);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // An EXPECT, so that a failure still goes on to the join; leaving the test with a joinable
    // thread would end the process.
    EXPECT_FALSE(entered.load());
    // Must come before the join: the other thread waits for this lock, and joining first would
    // block for good.
    connection.endTransfer();
    library.join();
    EXPECT_TRUE(entered.load());
}

} // namespace
