/*
 * Drives a comm_io_channel on top of a CCommInterface whose connection, engine and application are
 * fakes. A test puts numbers or texts into the connection under an element's address, reads or
 * writes through the channel by element id, then checks the value handed back or the entries
 * recorded in connection.writes. The struct.lst of the fixture ties the two keys together. Much of
 * the checking concerns values that meet the width or the sign of an element's type.
 */
#include "common/values/comm_io_channel.h"

#include "CommFakes.h"
#include "common/values/CCommInterface.h"
#include "fundel/Fundel.h"
#include "interfaces/gid_vec.h"
#include "support/FakeEngine.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Elements of the controller as the channel reaches them: 1 a byte flag, 2 a short parameter,
// 3 a long input, 4 a text parameter, 5 a char input, 6 an unsigned short flag, 7 an unsigned
// long counter.
class DataChannelsCommIo : public ::testing::Test {
protected:
    DataChannelsCommIo() {
        FDsetProjectFolder(project.path());
        // The first column is the id that a test passes to the channel, the last one the address
        // under which the connection holds the value: id 5 is found at connection.values["50"].
        project.write("struct.lst", "1 CtrID\r\n--------\r\n"
                                    "000001\tBYTE\t1\tM0\tFLAG\tM.Flag\t1.0000\t10\r\n"
                                    "000002\tSHORT\t2\tP0\tPAR\tM.Par\t1.0000\t20\r\n"
                                    "000003\tLONG\t4\tM0\tDI\tM.In\t1.0000\t30\r\n"
                                    "000004\tSTRING\t8\tP0\tPAR\tM.Text\t1.0000\t40\r\n"
                                    "000005\tCHAR\t1\tM0\tDI\tM.Key\t1.0000\t50\r\n"
                                    "000006\tUSHORT\t2\tM0\tFLAG\tM.State\t1.0000\t60\r\n"
                                    "000007\tULONG\t4\tM0\tCNT\tM.Strokes\t1.0000\t70\r\n");
        CommInterfaceOptions options;
        options.application = application;
        comm = std::make_unique<CCommInterface>(&connection, nullptr, options);
        // Elements 5, 6 and 7 are not in this list, yet tests further down read and write them
        // through the channel, so being absent here does not keep an element from being reached.
        for (const int32_t id : {1, 2, 3, 4}) {
            ids.add(id);
        }
        channel = std::make_unique<comm_io_channel>(&engine, ids, comm.get());
    }

    // Members are destroyed in reverse order of declaration, so the channel goes before the
    // interface it was given, and the interface before its connection. Declaring either one
    // earlier would leave it with pointers to objects that are already gone.
    TempFolder project;
    FundelRun fundel;
    struct_tables tables;
    enginetest::FakeEngine engine;
    ValueConnection connection;
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::unique_ptr<CCommInterface> comm;
    gid_vec ids;
    std::unique_ptr<comm_io_channel> channel;
};

TEST_F(DataChannelsCommIo, ReadCharGivesTheLowByteOr255WithoutValue) {
    struct Case {
        double value;
        unsigned char expected;
    };
    // The first value is 2^63, which stands for no value and gives 255. The others lose their
    // fraction and keep the low eight bits: 300 - 256 = 44, -1 is 0xFF or 255, -128 is 0x80 or
    // 128, and 12.9 becomes 12. A result of 255 can therefore also come from a real value.
    const std::vector<Case> cases{
        {9223372036854775808.0, 255}, {7.0, 7}, {300.0, 44}, {-1.0, 255}, {-128.0, 128}, {12.9, 12},
    };
    const int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        connection.values["10"] = c.value;
        int8_t value = 0;
        EXPECT_TRUE(channel->readChar(id, value));
        EXPECT_EQ(static_cast<unsigned char>(value), c.expected);
    }
}

// A read of an element the connection has no address for answers false and leaves what it was
// handed, so that the engine records no value rather than the read's starting value.
TEST_F(DataChannelsCommIo, ReadsForwardToTheInterfaceAndAnswerFalseWithoutAnAddress) {
    connection.values = {{"20", -12.0}, {"30", 70000.0}};
    connection.texts["40"] = "abc";
    const int32_t par = 2;
    const int32_t input = 3;
    const int32_t text = 4;
    const int32_t unknown = 99;
    int16_t shortValue = 0;
    EXPECT_TRUE(channel->readShort(par, shortValue));
    EXPECT_EQ(shortValue, -12);
    int32_t longValue = 0;
    EXPECT_TRUE(channel->readLong(input, longValue));
    EXPECT_EQ(longValue, 70000);
    double value = 1.0;
    EXPECT_TRUE(channel->readDouble(par, value));
    EXPECT_EQ(value, -12.0);
    EXPECT_EQ(connection.readModes.back(), 1.0) << "the caller's double is the read mode";
    std::vector<char> read;
    EXPECT_TRUE(channel->readString(text, read));
    // The vector has to hold the terminating zero as well, since the next check reads its data as
    // a C string.
    ASSERT_FALSE(read.empty());
    EXPECT_STREQ(read.data(), "abc");
    // A failed text read differs from the failed numeric reads below: it empties the vector, so
    // the earlier "abc" is gone, whereas a number keeps what the caller put in.
    EXPECT_FALSE(channel->readString(unknown, read));
    EXPECT_TRUE(read.empty());
    value = 5.0;
    EXPECT_FALSE(channel->readDouble(unknown, value));
    EXPECT_EQ(value, 5.0);
    shortValue = 5;
    EXPECT_FALSE(channel->readShort(unknown, shortValue));
    EXPECT_EQ(shortValue, 5);
    longValue = 5;
    EXPECT_FALSE(channel->readLong(unknown, longValue));
    EXPECT_EQ(longValue, 5);
    int8_t byteValue = 5;
    EXPECT_FALSE(channel->readChar(unknown, byteValue));
    EXPECT_EQ(byteValue, 5);
}

TEST_F(DataChannelsCommIo, WritesAnswerWhetherTheValueWasWritten) {
    const int32_t flag = 1;
    const int32_t par = 2;
    const int32_t input = 3;
    const int32_t text = 4;
    const int32_t unknown = 99;
    EXPECT_TRUE(channel->writeChar(flag, static_cast<int8_t>(0xFE)));
    EXPECT_TRUE(channel->writeShort(par, -300));
    EXPECT_TRUE(channel->writeLong(input, 123456));
    EXPECT_TRUE(channel->writeDouble(par, 1.5));
    EXPECT_TRUE(channel->writeString(text, "xy"));
    // Five writes succeeded but only four are recorded, because the text does not go into
    // connection.writes. The assertion also ends the test before a missing entry could be indexed.
    ASSERT_EQ(connection.writes.size(), 4U);
    EXPECT_EQ(connection.writes[0].value, 254.0) << "the byte as its BYTE element reads it";
    EXPECT_EQ(connection.writes[1].value, -300.0);
    EXPECT_EQ(connection.writes[2].value, 123456.0);
    EXPECT_EQ(connection.writes[3].value, 1.5);

    EXPECT_FALSE(channel->writeDouble(unknown, 1.0));
    connection.writeResult = -1;
    EXPECT_FALSE(channel->writeLong(input, 1));
    EXPECT_FALSE(channel->writeString(text, "z"));
    // The result is set back so that the next refusal can come from the panel mode alone.
    connection.writeResult = 0;
    application->panelMode = 2;
    EXPECT_FALSE(channel->writeShort(par, 1)) << "not written during playback";
    // Only writeLong added an entry to the four: it reached the connection, which then answered
    // -1. The unknown id and the write during playback were turned down before that.
    EXPECT_EQ(connection.writes.size(), 5U);
}

TEST_F(DataChannelsCommIo, OnlineStateNameAndImagesComeFromTheInterface) {
    // The state is passed on as a number, not reduced to yes or no: 2 has to come back as 2.
    for (const int32_t state : {0, 1, 2}) {
        connection.onlineState = state;
        EXPECT_EQ(channel->isOnline(), state);
    }
    channel->setName("Engine");
    EXPECT_EQ(comm->name(), "Engine");
    // The buffers are compared as pointers: the channel must give out the interface's own memory,
    // not a copy. The last check rules out that two null pointers pass as equal.
    EXPECT_EQ(channel->getParameterBuffer(), reinterpret_cast<uint8_t*>(comm->getParameterBuffer()));
    EXPECT_EQ(channel->getSystemBuffer(), comm->getSystemBuffer());
    EXPECT_EQ(channel->getStatusBuffer(), comm->getStatusBuffer());
    EXPECT_NE(channel->getStatusBuffer(), nullptr);
}

} // namespace

// The engine stores what the channel reads; without a value from the controller that has to be
// the no-value marker of the element's type, which a recording keeps as no value.
TEST_F(DataChannelsCommIo, AnElementWithoutValueReadsAsTheMarkerOfItsType) {
    const NoValueMarkers markers;
    for (const char* address : {"10", "20", "30", "50", "60", "70"}) {
        connection.values[address] = 9223372036854775808.0;
    }
    struct Case {
        int32_t id;
        int width;
        int32_t expected;
    };
    // Expected values are written as the signed result that the channel returns. The unsigned
    // short marker goes through int16_t first, because the narrow result is sign-extended when it
    // is stored in value: the bits 0xFFFF would arrive as -1, not as 65535.
    const Case cases[] = {
        {1, 1, -1},
        {5, 1, markers.charMarker},
        {2, 2, markers.shortMarker},
        {6, 2, static_cast<int16_t>(markers.ushortMarker)},
        {3, 4, markers.longMarker},
        {7, 4, static_cast<int32_t>(markers.ulongMarker)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int32_t value = 0;
        if (c.width == 1) {
            int8_t narrow = 0;
            EXPECT_TRUE(channel->readChar(c.id, narrow));
            value = narrow;
        } else if (c.width == 2) {
            int16_t narrow = 0;
            EXPECT_TRUE(channel->readShort(c.id, narrow));
            value = narrow;
        } else {
            EXPECT_TRUE(channel->readLong(c.id, value));
        }
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(DataChannelsCommIo, AnUnsignedLongKeepsItsBitsFromTwoToThe31On) {
    struct Case {
        double value;
        uint32_t expected;
    };
    // From 2147483648 on, the value no longer fits a signed long, so the int32_t comes back
    // negative with the same bits: 4294967294 is read as -2, and the cast back to uint32_t gives
    // 0xFFFFFFFE again.
    const Case cases[] = {
        {3452910294.0, 0xCDCF3AD6U}, {2147483648.0, 0x80000000U}, {4294967294.0, 0xFFFFFFFEU}, {5.0, 5U}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        connection.values["70"] = c.value;
        int32_t value = 0;
        EXPECT_TRUE(channel->readLong(7, value));
        EXPECT_EQ(static_cast<uint32_t>(value), c.expected);
    }
}

// The engine hands a byte or a short over as its bits: each is written as the element's own type
// reads them, so that the value is held to that type, not to another one's.
TEST_F(DataChannelsCommIo, AByteOrAShortIsWrittenAsItsElementsOwnType) {
    // The same byte 0xFE that is written as 254 to the BYTE element 1 has to become -2 here, since
    // element 5 is signed. Likewise the bits of -1 give 65535 for element 6 but stay -1 for
    // element 2.
    EXPECT_TRUE(channel->writeChar(5, static_cast<int8_t>(0xFE)));
    EXPECT_TRUE(channel->writeShort(6, -1));
    EXPECT_TRUE(channel->writeShort(2, -1));
    ASSERT_EQ(connection.writes.size(), 3U);
    EXPECT_EQ(connection.writes[0].value, -2.0) << "CHAR";
    EXPECT_EQ(connection.writes[1].value, 65535.0) << "USHORT";
    EXPECT_EQ(connection.writes[2].value, -1.0) << "SHORT";
}
