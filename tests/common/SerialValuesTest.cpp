#include "SerialRig.h"

#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>

using ctrsim::Bytes;

namespace {

enum Type {
    tByte = 0,
    tFloat = 1,
    tString = 2,
    tDate = 3,
    tTime = 4,
    tShort = 5,
    tLong = 6,
    tDouble = 7,
    tChar = 8,
    tUShort = 9,
    tULong = 10
};
enum Kind { kPar = 4, kDi = 6, kDo = 7, kAi = 8, kAo = 9, kCnt = 10, kFlag = 17, kTi = 18 };

// Puts `bytes` at `at` of the status block of the controller (0 .. 31 inputs and outputs, then
// the flags), in the order they are given.
void putStatus(SerialRig& rig, std::size_t at, const Bytes& bytes) {
    rig.model.change(
        [&](ctrsim::SerialControllerState& s) { std::copy(bytes.begin(), bytes.end(), s.status.begin() + at); });
    rig.cycles(3);
}

double read(SerialRig& rig, const comm_element& element, double mode = 0) {
    double value = mode;
    rig.connection->readValue(element, value);
    return value;
}

} // namespace

TEST(SerialValues, ReadsEachTypeByItsAddressAndMode) {
    struct Case {
        const char* name;
        comm_element element;
        Bytes bytes; // at the element's place in the status block, inputs first
        std::size_t at;
        double mode;
        double expected;
    };
    const float quarter = 0.25F;
    Bytes quarterBytes(4);
    std::memcpy(quarterBytes.data(), &quarter, 4);
    const Case cases[] = {
        {"16-bit input", serialElement(tFloat, kAi, 2, "20,0.1", 0), {0x39, 0x30}, 20, 0, 12345},
        {"16-bit input scaled", serialElement(tFloat, kAi, 2, "20,0.1", 0), {0x39, 0x30}, 20, 2, 1234.5},
        {"16-bit no value", serialElement(tFloat, kAi, 2, "20", 0), {0x01, 0x80}, 20, 0, noValue},
        {"float at the place", serialElement(tFloat, kAi, 4, "20", 0), quarterBytes, 20, 1, 0.25},
        {"counter no value", serialElement(tFloat, kCnt, 4, "20", 0), {0x01, 0x80, 0x07, 0x00}, 20, 0, noValue},
        {"counter", serialElement(tFloat, kCnt, 4, "20", 0), {0x02, 0x80, 0x07, 0x00}, 20, 0, 0x78002},
        {"flag no value", serialElement(tFloat, kFlag, 4, "4", 1), {0x01, 0x00, 0x00, 0x80}, 36, 0, noValue},
        {"flag", serialElement(tFloat, kFlag, 4, "4", 1), {0xFF, 0xFF, 0xFF, 0xFF}, 36, 0, -1},
        // The type's marker is no value besides the controller's; a LONG has only its type's.
        {"flag type marker", serialElement(tFloat, kFlag, 4, "4", 1), {0x00, 0x00, 0x00, 0x80}, 36, 0, noValue},
        {"flag lowest", serialElement(tFloat, kFlag, 4, "4", 1), {0x02, 0x00, 0x00, 0x80}, 36, 0, -2147483646.0},
        {"16-bit type marker", serialElement(tFloat, kAi, 2, "20", 0), {0x00, 0x80}, 20, 0, noValue},
        {"timer no value", serialElement(tFloat, kTi, 4, "20", 0), {0x01, 0x80, 0x12, 0x34}, 20, 0, noValue},
        {"long at the float's marker", serialElement(tLong, kFlag, 4, "4", 1), {0x01, 0x00, 0x00, 0x80}, 36, 0,
         -2147483647.0},
        {"bit set", serialElement(tByte, kDi, 1, "12/3", 0), {0x08}, 12, 0, 1.0},
        {"bit clear", serialElement(tByte, kDi, 1, "12/3", 0), {0xF7}, 12, 0, 0.0},
        {"byte scaled", serialElement(tByte, kAi, 1, "20,0.5", 0), {200}, 20, 0, 100.0},
        {"time", serialElement(tTime, kTi, 4, "20", 0), {5, 6, 7, 8}, 20, 0, 5 + 6000 + 7 * 60000 + 8 * 3600000.0},
        {"date", serialElement(tDate, kFlag, 4, "4", 1), {0x03, 0x02, 0xE8, 0x07}, 36, 0, 0x07E80203},
        {"short", serialElement(tShort, kAi, 2, "20", 0), {0xFE, 0xFF}, 20, 0, -2},
        {"ushort", serialElement(tUShort, kAi, 2, "20", 0), {0xFE, 0xFF}, 20, 0, 65534},
        {"long", serialElement(tLong, kAi, 4, "20", 0), {0xFE, 0xFF, 0xFF, 0xFF}, 20, 0, -2},
        {"ulong", serialElement(tULong, kAi, 4, "20", 0), {0xFF, 0xFF, 0xFF, 0xFF}, 20, 0, 4294967295.0},
        {"char", serialElement(tChar, kAi, 1, "20", 0), {0x80}, 20, 0, -128},
        {"string", serialElement(tString, kAi, 4, "20", 0), {1, 2, 3, 4}, 20, 0, 0.0},
    };
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putStatus(rig, c.at, c.bytes);
        EXPECT_EQ(read(rig, c.element, c.mode), c.expected);
    }
}

TEST(SerialValues, TheControllersByteOrderAndStyleDecideNumbersAndTimes) {
    struct Case {
        int memoryFormat;
        int style;
        Bytes time;
        double expectedTime;
    };
    const Case cases[] = {
        {0, 1, {5, 6, 7, 8}, 5 + 6000 + 7 * 60000 + 8 * 3600000.0},
        {1, 1, {8, 7, 6, 5}, 5 + 6000 + 7 * 60000 + 8 * 3600000.0},
        {0, 0, {8, 7, 6, 0}, (6 + 7 * 60 + 8 * 3600) * 1000.0},
        {1, 0, {6, 7, 8, 0}, (6 + 7 * 60 + 8 * 3600) * 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memoryFormat * 10 + c.style);
        SerialRig rig(ctrsim::demoSerialState(c.memoryFormat, c.style));
        ASSERT_TRUE(rig.online());
        EXPECT_EQ(read(rig, serialElement(tFloat, kAi, 2, "0,0.1", 0)), 1234);
        EXPECT_EQ(read(rig, serialElement(tULong, kCnt, 4, "8", 0)), 123456);
        putStatus(rig, 20, c.time);
        EXPECT_EQ(read(rig, serialElement(tTime, kTi, 4, "20", 0)), c.expectedTime);
    }
}

TEST(SerialValues, OfflineReadsGiveNoValueAndDashes) {
    SerialRig rig;
    rig.controller.setHandler([](const ctrsim::Request&) { return Bytes{}; });
    EXPECT_EQ(read(rig, serialElement(tFloat, kAi, 2, "0", 0)), noValue);
    char text[6] = "xxxxx";
    EXPECT_EQ(rig.connection->readString(serialElement(tString, kPar, 6, "0", 2), text, 6), 0);
    EXPECT_STREQ(text, "-----");
    EXPECT_EQ(rig.connection->writeValue(serialElement(tFloat, kFlag, 4, "0", 1), 1.0, "test"), -1);
}

// The parameter image is the controller's only after a fetch brought it; until then, and again
// while the line is lost, a parameter has no value (a text parameter shows dashes). The line that
// comes back brings them back by itself.
TEST(SerialValues, ParametersHaveNoValueUntilAFetchBroughtThem) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    const comm_element limit = serialElement(tFloat, kPar, 4, "8", 2);
    const comm_element offset = serialElement(tShort, kPar, 2, "14", 2);
    const comm_element level = serialElement(tFloat, kAi, 2, "0", 0);
    auto expectNoParameters = [&] {
        EXPECT_EQ(read(rig, limit), noValue);
        EXPECT_EQ(read(rig, offset), noValue);
        char text[4] = "xxx";
        EXPECT_EQ(rig.connection->readString(serialElement(tString, kPar, 4, "8", 2), text, 4), 0);
        EXPECT_STREQ(text, "---");
    };
    expectNoParameters();
    EXPECT_EQ(read(rig, level), 1234);

    // A fetch whose answers never arrive whole leaves them without value, however often it asks.
    std::atomic<bool> spoiled{true};
    rig.controller.setHandler([&spoiled, handler = rig.model.handler()](const ctrsim::Request& request) {
        Bytes reply = handler(request);
        if (request.cmd1 == 153 && spoiled) {
            reply.pop_back();
        }
        return reply;
    });
    EXPECT_EQ(rig.connection->readParameters(), -2);
    expectNoParameters();

    spoiled = false;
    ASSERT_TRUE(rig.online());
    ASSERT_EQ(rig.connection->readParameters(), 0);
    EXPECT_EQ(read(rig, limit), 900);
    EXPECT_EQ(read(rig, offset), -42);

    rig.controller.setLineDown(true);
    ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 0; }));
    expectNoParameters();
    rig.controller.setLineDown(false);
    ASSERT_TRUE(rig.online());
    EXPECT_TRUE(eventually([&] { return read(rig, limit) == 900 && read(rig, offset) == -42; }));
}

// The line carries no number that tells answers apart: a poll sent again after a late acknowledge
// leaves its second answer, without parameters, for the next request to read, and that may be a
// fetch's. Such an answer is not the controller's parameters; the fetch asks again.
TEST(SerialValues, AFetchAnsweredWithoutParametersAsksAgain) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    int plainAnswers = 1;
    rig.controller.setHandler([&plainAnswers, handler = rig.model.handler()](const ctrsim::Request& request) {
        if (request.cmd1 != 153 || plainAnswers-- <= 0) {
            return handler(request);
        }
        ctrsim::Request poll = request;
        poll.cmd1 = 18;
        return handler(poll);
    });
    ASSERT_EQ(rig.connection->readParameters(), 0);
    EXPECT_EQ(read(rig, serialElement(tFloat, kPar, 4, "8", 2)), 900);
    EXPECT_EQ(read(rig, serialElement(tShort, kPar, 2, "14", 2)), -42);
    EXPECT_EQ(rig.requestsOf(153).size(), 2U);
}

// A parameter set that the controller acknowledged piece by piece, all its bytes, is its own: the
// image shows it without a fetch. A shorter one leaves the rest unknown.
TEST(SerialValues, AParameterSetTheControllerTookWholeReadsAsItsValues) {
    for (const int16_t length : {64, 16}) {
        SCOPED_TRACE(length);
        SerialRig rig(ctrsim::demoSerialState(), [](SerialConnectionOptions& options) { options.paramLength = 64; });
        ASSERT_TRUE(rig.online());
        std::array<uint8_t, 64> block{};
        platform::storeLittleEndian(block.data(), length);
        platform::storeLittleEndian(block.data() + 8, int32_t{777});
        ASSERT_EQ(rig.connection->sendParameterBlock(reinterpret_cast<int16_t*>(block.data())), 0);
        EXPECT_EQ(read(rig, serialElement(tFloat, kPar, 4, "8", 2)), length == 64 ? 777 : noValue);
    }
}

TEST(SerialValues, AnAddressWithoutOffset) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    const comm_element element = serialElement(tFloat, kFlag, 4, ",0.1", 1);
    EXPECT_EQ(read(rig, element), -1.0);
    char text[4];
    EXPECT_EQ(rig.connection->readString(element, text, 4), -1);
    EXPECT_EQ(rig.connection->writeValue(element, 1.0, "test"), -1);
}

TEST(SerialValues, ReadStringCopiesAndEndsTheText) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    putStatus(rig, 20, {'a', 'b', 'c', 'd', 'e'});
    char text[4];
    EXPECT_EQ(rig.connection->readString(serialElement(tString, kAi, 4, "20", 0), text, 4), 0);
    EXPECT_STREQ(text, "abc");
}

TEST(SerialValues, WritesSendTheCommandsInTheControllersOrder) {
    struct Case {
        const char* name;
        comm_element element;
        double value;
        uint8_t command;
        std::vector<uint32_t> words; // 32-bit words of the data, as numbers
        int doubleAt;                // the word index of a double, -1 for none
    };
    const Case cases[] = {
        {"analog output scaled", serialElement(tFloat, kAo, 2, "14,0.1", 0), 2.5, 138, {2, 14, 25, 0}, -1},
        {"digital output bit", serialElement(tByte, kDo, 1, "12/3", 0), 1, 138, {1, 12, 1, 8}, -1},
        {"flag integer", serialElement(tFloat, kFlag, 4, "4", 1), 7.9, 137, {4, 7, 4, 0}, -1},
        {"flag float", serialElement(tFloat, kFlag, 4, "4,0.1", 1, 6), 7.5, 137, {4, 0x40F00000, 4, 0}, -1},
        {"flag byte", serialElement(tByte, kFlag, 1, "6", 1), 200, 137, {6, 200, 1, 0}, -1},
        {"flag short", serialElement(tShort, kFlag, 2, "6", 1), -3, 137, {6, 0xFFFFFFFD, 2, 0}, -1},
        {"flag double", serialElement(tDouble, kFlag, 8, "8", 1), 2.5, 137, {8, 0, 0, 8, 0}, 1},
        {"analog output double", serialElement(tDouble, kAo, 8, "16", 0, 7), 1.5, 138, {2, 16, 0, 0, 0}, 2},
    };
    for (const int memoryFormat : {0, 1}) {
        SerialRig rig(ctrsim::demoSerialState(memoryFormat));
        ASSERT_TRUE(rig.online());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (memoryFormat ? " reversed" : ""));
            rig.controller.clearRequests();
            EXPECT_EQ(rig.connection->writeValue(c.element, c.value, "test"), 0);
            const std::vector<ctrsim::Request> sent = rig.requestsOf(c.command);
            ASSERT_EQ(sent.size(), 1U);
            EXPECT_EQ(sent[0].cmd2, 0);
            ASSERT_EQ(sent[0].data.size(), c.doubleAt >= 0 ? 20U : 16U);
            std::size_t at = 0;
            for (std::size_t i = 0; i < c.words.size(); ++i) {
                if (static_cast<int>(i) == c.doubleAt) {
                    const uint64_t raw = memoryFormat ? platform::loadBigEndian<uint64_t>(&sent[0].data[at])
                                                      : platform::loadLittleEndian<uint64_t>(&sent[0].data[at]);
                    EXPECT_EQ(platform::doubleFromBits(raw), c.value);
                    at += 8;
                    ++i; // the double takes the place of two words of the table
                    continue;
                }
                const uint32_t word = memoryFormat ? platform::loadBigEndian<uint32_t>(&sent[0].data[at])
                                                   : platform::loadLittleEndian<uint32_t>(&sent[0].data[at]);
                EXPECT_EQ(word, c.words[i]) << "word " << i;
                at += 4;
            }
        }
        // The controller took the flag written last but one and polls it back.
        EXPECT_TRUE(eventually([&] { return read(rig, serialElement(tDouble, kFlag, 8, "8", 1)) == 2.5; }));
    }
}

TEST(SerialValues, ParametersAreWrittenIntoTheImageInEveryIntegerWidth) {
    struct Case {
        comm_element element;
        double value;
        Bytes expected;
    };
    const Case cases[] = {
        {serialElement(tFloat, kPar, 4, "8", 2), 900.7, {0x84, 0x03, 0, 0}},
        {serialElement(tFloat, kPar, 4, "8", 2, 6), 0.25, {0, 0, 0x80, 0x3E}},
        {serialElement(tByte, kPar, 1, "12", 2), 5, {5}},
        {serialElement(tShort, kPar, 2, "14", 2), -2, {0xFE, 0xFF}},
        {serialElement(tUShort, kPar, 2, "14", 2), 65535, {0xFF, 0xFF}},
        {serialElement(tLong, kPar, 4, "16", 2), -2, {0xFE, 0xFF, 0xFF, 0xFF}},
        {serialElement(tULong, kPar, 4, "16", 2), 7, {7, 0, 0, 0}},
        {serialElement(tULong, kPar, 4, "16", 2), 3000000000.0, {0x00, 0x5E, 0xD0, 0xB2}},
        {serialElement(tChar, kPar, 1, "20", 2), -1, {0xFF}},
        {serialElement(tDouble, kPar, 8, "24", 2), 3, {3, 0, 0, 0}},
    };
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    rig.controller.clearRequests();
    const uint8_t* image = rig.connection->memoryImage(CConnection::parameterArea);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element.address);
        EXPECT_EQ(rig.connection->writeValue(c.element, c.value, "test"), 0);
        const int32_t offset = CConnection::imageOffset(c.element);
        EXPECT_EQ(Bytes(image + offset, image + offset + c.expected.size()), c.expected);
    }
    EXPECT_TRUE(rig.requestsOf(137).empty());
    EXPECT_TRUE(rig.requestsOf(138).empty());
}

// A value the element's bytes cannot hold is refused and nothing is sent: 300 on a byte would
// reach the controller as 44.
TEST(SerialValues, AValueItsTypeCannotHoldIsRefusedNotWrapped) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    ASSERT_EQ(rig.connection->readParameters(), 0);
    rig.controller.clearRequests();
    const uint8_t* image = rig.connection->memoryImage(CConnection::parameterArea);
    const Bytes before(image, image + 32);
    const std::pair<comm_element, double> cases[] = {
        {serialElement(tByte, kPar, 1, "12", 2), 300},           {serialElement(tChar, kPar, 1, "20", 2), -129},
        {serialElement(tUShort, kPar, 2, "14", 2), 65536},       {serialElement(tShort, kPar, 2, "14", 2), 32768},
        {serialElement(tULong, kPar, 4, "16", 2), 4294967296.0}, {serialElement(tULong, kPar, 4, "16", 2), -1},
        {serialElement(tByte, kFlag, 1, "4", 1), 256},
    };
    for (const auto& [element, value] : cases) {
        SCOPED_TRACE(element.address + " " + std::to_string(value));
        EXPECT_EQ(rig.connection->writeValue(element, value, "test"), -1);
    }
    EXPECT_EQ(Bytes(image, image + 32), before);
    EXPECT_TRUE(rig.requestsOf(137).empty());
    EXPECT_TRUE(rig.requestsOf(138).empty());
}

TEST(SerialValues, AWriteTheControllerDoesNotAcknowledgeAnswersMinusOne) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    rig.controller.setHandler([inner = rig.model.handler()](const ctrsim::Request& request) {
        return request.cmd1 == 137 ? Bytes{0x55} : inner(request);
    });
    EXPECT_EQ(rig.connection->writeValue(serialElement(tFloat, kFlag, 4, "4", 1), 1, "test"), -1);
    // The controller logs the last try when it reads it, which a busy machine may put off until
    // after the write gave up.
    EXPECT_TRUE(eventually([&] { return rig.requestsOf(137).size() >= 5U; }));
    EXPECT_EQ(rig.requestsOf(137).size(), 5U);
}

// The controller holds Ctrl.Limit (900) at 8, Ctrl.Mode (3) at 12 and Ctrl.Offset (-42) at 14.
TEST(SerialValues, AParameterWriteReachesTheControllerAndLeavesItsOtherParameters) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    // Written before any fetch: the controller's block is fetched first, so that the value goes
    // out among the controller's own parameters and not among zeros.
    ASSERT_EQ(rig.connection->writeValue(serialElement(tByte, kPar, 1, "12", 2), 5, "test"), 0);
    ctrsim::SerialControllerState state = rig.model.state();
    EXPECT_EQ(state.parameters[12], 5);
    EXPECT_EQ(platform::loadLittleEndian<uint16_t>(&state.parameters[8]), 900);
    EXPECT_EQ(static_cast<int16_t>(platform::loadLittleEndian<uint16_t>(&state.parameters[14])), -42);
    EXPECT_FALSE(rig.requestsOf(153).empty());

    ASSERT_EQ(rig.connection->writeValue(serialElement(tShort, kPar, 2, "14", 2), -7, "test"), 0);
    state = rig.model.state();
    EXPECT_EQ(static_cast<int16_t>(platform::loadLittleEndian<uint16_t>(&state.parameters[14])), -7);
    EXPECT_EQ(state.parameters[12], 5);
    // The next fetch brings back what was written.
    ASSERT_EQ(rig.connection->readParameters(), 0);
    EXPECT_EQ(read(rig, serialElement(tShort, kPar, 2, "14", 2)), -7);
}

TEST(SerialValues, AParameterWriteIsRefusedWhenTheControllerGivesNoParameters) {
    // The first style has no long answers: the controller's block cannot be fetched, and a block
    // of zeros would overwrite its parameters.
    SerialRig rig(ctrsim::demoSerialState(0, 0));
    ASSERT_TRUE(rig.online());
    EXPECT_NE(rig.connection->writeValue(serialElement(tByte, kPar, 1, "12", 2), 5, "test"), 0);
    EXPECT_TRUE(rig.requestsOf(136).empty());
    EXPECT_EQ(rig.model.state().parameters[12], 3);
}

// A parameter's text goes out with the parameters' block: the whole element, its text cut to
// leave the zero that ends it, nothing of a longer text before left behind it, and the other
// parameters as the controller holds them. A text the line has no command for is refused, not
// dropped as if written.
TEST(SerialValues, AParameterTextReachesTheControllerAndOtherTextsAreRefused) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    const comm_element label = serialElement(tString, kPar, 6, "20", 2);
    const auto textAt20 = [&] {
        const ctrsim::SerialControllerState state = rig.model.state();
        return std::string(state.parameters.begin() + 20, state.parameters.begin() + 26);
    };
    ASSERT_EQ(rig.connection->writeString(label, "Westpumpe"), 0);
    EXPECT_EQ(textAt20(), std::string("Westp\0", 6));
    EXPECT_EQ(rig.model.state().parameters[12], 3);
    EXPECT_EQ(platform::loadLittleEndian<uint16_t>(&rig.model.state().parameters[8]), 900);
    ASSERT_EQ(rig.connection->writeString(label, "Ost"), 0);
    EXPECT_EQ(textAt20(), std::string("Ost\0\0\0", 6));
    char shown[6] = {};
    ASSERT_EQ(rig.connection->readString(label, shown, 6), 0);
    EXPECT_STREQ(shown, "Ost");

    const std::size_t sets = rig.requestsOf(136).size();
    EXPECT_EQ(rig.connection->writeString(serialElement(tString, kFlag, 4, "4", 1), "ab"), -1);
    EXPECT_EQ(rig.connection->writeString(serialElement(tString, kPar, 4, "", 2), "ab"), -1);
    EXPECT_EQ(rig.requestsOf(136).size(), sets);
    EXPECT_TRUE(rig.requestsOf(137).empty());
}

// A text parameter goes to the controller with its parameters, every byte of the element: a text of
// 16-bit characters holds zeros that must not end it. The line carries no other text.
TEST(SerialValues, ATextParameterReachesTheControllerWholeEndedByItsLength) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    // "ä€Ω" in 16-bit characters, in a text parameter of four characters at offset 20.
    const std::string wide("\xE4\x00\xAC\x20\xA9\x03\x00\x00", 8);
    const comm_element text = serialElement(tString, kPar, 10, "20", 2);
    ASSERT_EQ(rig.connection->writeText(text, wide), 0);
    ctrsim::SerialControllerState state = rig.model.state();
    EXPECT_EQ(Bytes(state.parameters.begin() + 20, state.parameters.begin() + 30),
              Bytes({0xE4, 0x00, 0xAC, 0x20, 0xA9, 0x03, 0, 0, 0, 0}));
    // The other parameters are the controller's own.
    EXPECT_EQ(platform::loadLittleEndian<uint16_t>(&state.parameters[8]), 900);

    // A longer text is cut so that the element still ends with its zero.
    ASSERT_EQ(rig.connection->writeString(text, "0123456789AB"), 0);
    state = rig.model.state();
    EXPECT_EQ(std::string(state.parameters.begin() + 20, state.parameters.begin() + 30), std::string("012345678\0", 10));

    EXPECT_EQ(rig.connection->writeString(serialElement(tString, kFlag, 8, "16", 1), "abc"), -1);
}
