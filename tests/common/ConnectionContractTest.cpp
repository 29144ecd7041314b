/*
 * Pins down what CConnection does by itself, before a derived kind adds a controller: its neutral
 * answers, its zeroed memory images, and the byte order in which headers and values are kept in
 * those images. The field memoryFormat decides that order, 1 meaning most significant byte first,
 * and the tests set it before they touch an image. Values pass through writeImageValue and
 * readImageValue, which locate them by the offset that imageOffset takes from the element's
 * address. The parameter header is written by setParamHeader and compared by checkParamHeader,
 * which reports differences to a message sink.
 */
#include "interfaces/PlugInHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A connection kind as the ones that talk to a controller fill it.
class FilledConnection : public CConnection {
public:
    using CConnection::addDisplayDescriptor;
    using CConnection::setDisplayUpdate;
    using CConnection::versionBlock;
};

// Keeps the numbers in the order they were raised, so that one comparison of the vectors checks
// which messages came, how often and in what sequence.
class RecordedMessages : public RuntimeMessageSink {
public:
    void raiseMessage(int32_t number) override { numbers.push_back(number); }
    std::vector<int32_t> numbers;
};

// Builds the expected header independently of CConnection: length at offset 0, device id at 2,
// version at 4, two bytes each. A length of 500 is 0x01F4, stored as F4 01, or as 01 F4 when
// bigEndian is set.
std::array<uint8_t, 6> headerBytes(int16_t length, int16_t deviceId, int16_t version, bool bigEndian) {
    std::array<uint8_t, 6> bytes{};
    const int16_t shorts[] = {length, deviceId, version};
    for (std::size_t i = 0; i < 3; ++i) {
        if (bigEndian) {
            platform::storeBigEndian(bytes.data() + 2 * i, shorts[i]);
        } else {
            platform::storeLittleEndian(bytes.data() + 2 * i, shorts[i]);
        }
    }
    return bytes;
}

} // namespace

TEST(ConnectionContract, DummyIsNeverOnlineAndAnswersEmpty) {
    CConnection connection;
    const comm_element element;
    // The buffer starts out filled, so the check for an empty text fails if readString merely
    // returns 0 without ending the text at its first character.
    char text[4] = {'x', 'y', 'z', '\0'};
    EXPECT_EQ(connection.readString(element, text, 4), 0);
    EXPECT_STREQ(text, "");
    double value = 12.5;
    // The double is left as the caller set it, so 12.5 afterwards says nothing about a
    // controller's value.
    connection.readValue(element, value);
    EXPECT_EQ(value, 12.5);
    EXPECT_EQ(connection.writeString(element, "a"), 0);
    EXPECT_EQ(connection.writeValue(element, 1.0, "writer"), 0);
    EXPECT_EQ(connection.getOnlineState(), 0);
    std::u16string reason;
    EXPECT_TRUE(connection.canClose(reason));
    EXPECT_EQ(connection.getKind(), "DUMMY");
}

TEST(ConnectionContract, DummyTransfersAnswerZero) {
    CConnection connection;
    int16_t block[4] = {};
    char bytes[4] = {};
    EXPECT_EQ(connection.readParameters(), 0);
    EXPECT_EQ(connection.sendParameterBlock(block), 0);
    EXPECT_EQ(connection.sendParameters(), 0);
    EXPECT_EQ(connection.sendSystemParameters(bytes), 0);
    EXPECT_EQ(connection.sendProcessData(bytes), 0);
    EXPECT_EQ(connection.readProcessData(), 0);
    EXPECT_EQ(connection.configure("port"), 0);
    EXPECT_EQ(connection.getProtocolKind(), 0);
    EXPECT_EQ(connection.prepareProtocolDownload(), 0);
    EXPECT_FALSE(connection.sendMessageValue(comm_element{}, 3));
    std::u16string error;
    EXPECT_FALSE(connection.getErrorText(error));
    // The getter answers null here, although versionBlock, used in the next test, gives an array
    // that can be read. Callers of the getter have to allow for null.
    EXPECT_EQ(connection.getVersionBlock(), nullptr);
    EXPECT_EQ(connection.getComHandle(), 0);
}

TEST(ConnectionContract, ConstructionZeroesTheSixImagesAndTheVersionBlock) {
    FilledConnection connection;
    for (int area = 0; area < CConnection::memoryAreaCount; ++area) {
        const uint8_t* image = connection.memoryImage(area);
        ASSERT_NE(image, nullptr) << area;
        const std::vector<uint8_t> zeros(CConnection::memoryImageSize, 0);
        EXPECT_EQ(std::memcmp(image, zeros.data(), zeros.size()), 0) << area;
    }
    // Valid areas run from 0 to memoryAreaCount - 1. The numbers just outside on both sides give
    // null instead of a pointer into other memory.
    EXPECT_EQ(connection.memoryImage(-1), nullptr);
    EXPECT_EQ(connection.memoryImage(CConnection::memoryAreaCount), nullptr);
    const int16_t* version = connection.versionBlock();
    EXPECT_TRUE(std::all_of(version, version + CConnection::versionBlockLength, [](int16_t v) { return v == 0; }));
    EXPECT_EQ(connection.getBurstMode(), 0);
    EXPECT_EQ(connection.getDisplaySource(), 0);
    EXPECT_EQ(connection.getStoredParamLength(), 0);
}

TEST(ConnectionContract, DisplayUpdateIsTakenOnce) {
    FilledConnection connection;
    EXPECT_EQ(connection.takeDisplayUpdate(), 0);
    connection.setDisplayUpdate();
    EXPECT_EQ(connection.takeDisplayUpdate(), 1);
    // Taking the update also clears it, so a second reader gets 0 until setDisplayUpdate is called
    // again.
    EXPECT_EQ(connection.takeDisplayUpdate(), 0);
}

TEST(ConnectionContract, DisplayDescriptorIsNullPastTheEnd) {
    FilledConnection connection;
    EXPECT_EQ(connection.getDisplayDescriptor(0), nullptr);
    for (int32_t controller = 0; controller < 2; ++controller) {
        auto descriptor = std::make_unique<display_descriptor>();
        descriptor->controller = controller;
        descriptor->data.assign(506, 0);
        // The connection takes over ownership, and getDisplayDescriptor hands out a plain pointer
        // that the caller must not delete. The index follows the order of adding, so the
        // descriptor with controller 1 is found at index 1.
        connection.addDisplayDescriptor(std::move(descriptor));
    }
    ASSERT_NE(connection.getDisplayDescriptor(1), nullptr);
    EXPECT_EQ(connection.getDisplayDescriptor(1)->controller, 1);
    EXPECT_EQ(connection.getDisplayDescriptor(2), nullptr);
    // UINT32_MAX is what -1 turns into as an unsigned index. A bounds check that adds 1 to the
    // index would wrap to 0 and let it through.
    EXPECT_EQ(connection.getDisplayDescriptor(UINT32_MAX), nullptr);
}

TEST(ConnectionContract, ParamHeaderIsWrittenInTheControllersOrder) {
    for (const int32_t format : {0, 1}) {
        CConnection connection;
        connection.memoryFormat = format;
        // The length in the header is taken from this stored value, not from an argument, so it
        // must be set before setParamHeader. The arguments there are version, then device id, the
        // reverse of their order in the header.
        connection.setStoredParamLength(500);
        connection.memoryImage(CConnection::parameterArea)[6] = 0x77;
        connection.setParamHeader(3, 12);
        const auto expected = headerBytes(500, 12, 3, format == 1);
        EXPECT_EQ(std::memcmp(connection.memoryImage(CConnection::parameterArea), expected.data(), expected.size()), 0)
            << format;
        // The alignment correction behind the header is the controller's own.
        EXPECT_EQ(connection.memoryImage(CConnection::parameterArea)[6], 0x77);
    }
}

// The messages come in the order length (10030), version (10031), device id (10035), which is not
// the order of the fields in the header. One difference does not end the check, and the result is
// true only if nothing was raised.
TEST(ConnectionContract, ParamHeaderCheckRaisesEachDifferenceOnceInOrder) {
    struct Case {
        int16_t length, deviceId, version;
        bool bigEndian;
        int32_t format;
        std::vector<int32_t> messages;
    };
    // The project: stored length 500, version 3, device id 12.
    const Case cases[] = {
        {500, 12, 3, false, 0, {}},
        {400, 11, 2, false, 0, {10030, 10031, 10035}},
        {500, 11, 3, false, 0, {10035}},
        {500, 12, 2, false, 0, {10031}},
        {400, 12, 3, false, 0, {10030}},
        // A controller that keeps its shorts most significant byte first.
        {500, 12, 3, true, 1, {}},
        {500, 12, 3, false, 1, {10030, 10031, 10035}},
        {500, 12, 3, true, 0, {10030, 10031, 10035}},
    };
    for (const Case& c : cases) {
        CConnection connection;
        connection.memoryFormat = c.format;
        connection.setStoredParamLength(500);
        const auto header = headerBytes(c.length, c.deviceId, c.version, c.bigEndian);
        RecordedMessages messages;
        const bool valid = connection.checkParamHeader(header.data(), 3, 12, messages);
        EXPECT_EQ(messages.numbers, c.messages) << c.length << " " << c.deviceId << " " << c.version;
        EXPECT_EQ(valid, c.messages.empty());
    }
}

TEST(ConnectionContract, SwapsReverseTheBytesAndAreTheirOwnInverse) {
    EXPECT_EQ(swapShort(0x1234), 0x3412);
    EXPECT_EQ(swapLong(0x12345678), 0x78563412);
    // Floating values are compared by their bits, since a reversed pattern is no longer a
    // meaningful number. 1.5F is 0x3FC00000, which gives 0x0000C03F.
    EXPECT_EQ(platform::floatBits(swapFloat(1.5F)), 0x0000C03FU);
    EXPECT_EQ(platform::doubleBits(swapDouble(1.5)), 0x000000000000F83FULL);
    // Negative values are included because shifting a signed number to the right can drag copies
    // of the sign bit into the result. -32768 is 0x8000, becomes 0x0080 or 128, and must return to
    // -32768.
    for (const int16_t value : {int16_t{0}, int16_t{-2}, int16_t{0x1234}, int16_t{-32768}}) {
        EXPECT_EQ(swapShort(swapShort(value)), value);
    }
    for (const int32_t value : {0, -2, 0x12345678, INT32_MIN}) {
        EXPECT_EQ(swapLong(swapLong(value)), value);
    }
    for (const float value : {0.0F, -2.25F, 1.5F, 123456.75F}) {
        EXPECT_EQ(platform::floatBits(swapFloat(swapFloat(value))), platform::floatBits(value));
    }
    for (const double value : {0.0, -2.25, 1.5, 9.2233720368547758e18}) {
        EXPECT_EQ(platform::doubleBits(swapDouble(swapDouble(value))), platform::doubleBits(value));
    }
}

TEST(ConnectionContract, ImageValuesAreReversedByWidthButTextsNever) {
    struct Case {
        int32_t type;
        int32_t size;
        std::vector<uint8_t> value;  // in the PC's order
        std::vector<uint8_t> stored; // in the image of a controller with memory format 1
    };
    // The bytes are reversed over the whole width of a number, so eight bytes turn round as one
    // unit and not as two groups of four. Type 2 is the text: it has the size of a long but keeps
    // its order, which is why the type has to be looked at and not the size alone.
    const Case cases[] = {
        {0, 1, {0xAB}, {0xAB}},
        {5, 2, {0x01, 0x02}, {0x02, 0x01}},
        {6, 4, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {1, 4, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {7, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
        {2, 4, {'a', 'b', 'c', 0}, {'a', 'b', 'c', 0}},
    };
    for (const Case& c : cases) {
        for (const int32_t format : {0, 1}) {
            CConnection connection;
            connection.memoryFormat = format;
            comm_element element;
            element.typeIndex = c.type;
            element.size = c.size;
            element.address = "100";
            ASSERT_TRUE(connection.writeImageValue(CConnection::statusArea, element, c.value.data(), c.value.size()));
            // Looking straight into the image is needed because a write and a read that both
            // forgot the reversal would still agree with each other.
            const uint8_t* image = connection.memoryImage(CConnection::statusArea) + 100;
            const std::vector<uint8_t> stored(image, image + c.size);
            EXPECT_EQ(stored, format == 1 ? c.stored : c.value) << c.type << " " << format;
            std::vector<uint8_t> read(c.value.size(), 0);
            ASSERT_TRUE(connection.readImageValue(CConnection::statusArea, element, read.data(), read.size()));
            EXPECT_EQ(read, c.value) << c.type << " " << format;
        }
    }
}

TEST(ConnectionContract, ImageOffsetRefusesAddressesOutsideTheImage) {
    struct Case {
        const char* address;
        int32_t size;
        int32_t offset;
    };
    // The leading number is the offset. Blanks before it are skipped and whatever follows it is
    // ignored, as in "34/3" and "200,0.1". Offset plus size may reach 65536: 65534 with 2 bytes
    // fits, 65535 with 2 does not. An address without digits gives -1 and not 0, which would be a
    // valid place, and so do a negative address, a number too large for 64 bits, and a negative
    // size.
    const Case cases[] = {
        {"120", 2, 120},
        {"34/3", 1, 34},
        {"200,0.1", 4, 200},
        {" 16 B", 2, 16},
        {"65534", 2, 65534},
        {"65535", 2, -1},
        {"70000", 1, -1},
        {"99999999999999999999", 1, -1},
        {"", 2, -1},
        {"/", 1, -1},
        {" \t", 2, -1},
        {",0.1", 4, -1},
        {"B", 1, -1},
        {"-4", 2, -1},
        {"12", -1, -1},
    };
    for (const Case& c : cases) {
        comm_element element;
        element.address = c.address;
        element.size = c.size;
        EXPECT_EQ(CConnection::imageOffset(element), c.offset) << c.address;
    }
    CConnection connection;
    comm_element beyond;
    beyond.address = "65535";
    beyond.size = 2;
    uint8_t bytes[2] = {1, 2};
    EXPECT_FALSE(connection.writeImageValue(CConnection::parameterArea, beyond, bytes, sizeof bytes));
    EXPECT_FALSE(connection.readImageValue(CConnection::parameterArea, beyond, bytes, sizeof bytes));
    // A refused read leaves the caller's buffer alone, so the 1 is still there.
    EXPECT_EQ(bytes[0], 1);
}

TEST(ConnectionContract, NewParameterRecordsAreEmpty) {
    const parHeader header;
    EXPECT_TRUE(header.paramLength.empty() && header.deviceId.empty() && header.paramVersion.empty());
    const parValue value;
    EXPECT_TRUE(value.path.empty());
    EXPECT_TRUE(value.value.empty());
    // A new record is not zero throughout: kind starts at 4, so code that tests for an unfilled
    // record has to go by the empty texts.
    EXPECT_EQ(value.kind, 4);
}
