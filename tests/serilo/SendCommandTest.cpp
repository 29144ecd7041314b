/*
 * Checks how sendCommand frames a request, how often it repeats it and when it gives up, with a
 * simulated controller at the other end of a pseudo-terminal. A test builds a Rig, sends, and
 * compares the return code with what the controller counted or the library traced. The handler
 * given to the Rig scripts the replies and so decides how many copies of a request go out.
 */
#include "SeriloTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

using ctrsim::Bytes;

namespace {

// Adds in unsigned and keeps the low eight bits, since a frame has to come to 0xAA modulo 256. For
// length 1 below, the head gives 0x93 and the data byte 0x30, together 0xC3, so the check byte is
// 0xE7: 0xC3 + 0xE7 = 0x1AA.
uint8_t byteSum(const Bytes& bytes) {
    return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

} // namespace

TEST(SendCommandFrame, CarriesHeadDataAndACheckByteThatSumsTo0xAA) {
    struct Case {
        int length;
    };
    const Case cases[] = {{0}, {1}, {17}, {240}};
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.open());
        Bytes data(static_cast<std::size_t>(c.length));
        std::iota(data.begin(), data.end(), uint8_t{0x30});

        EXPECT_EQ(rig.library->sendCommand(0x02, 0x05, 136, 3, data.data(), static_cast<uint8_t>(c.length)), 0);

        const auto requests = rig.controller.requests();
        ASSERT_EQ(requests.size(), 1u) << "length " << c.length;
        const Bytes& frame = requests[0].frame;
        EXPECT_EQ(frame.size(), static_cast<std::size_t>(c.length) + 6);
        Bytes head(frame.begin(), frame.begin() + 5);
        EXPECT_EQ(head, (Bytes{static_cast<uint8_t>(c.length), 0x05, 0x02, 136, 3}));
        EXPECT_EQ(requests[0].data, data);
        EXPECT_EQ(byteSum(frame), 0xAA);
    }
}

TEST(SendCommandFrame, RefusesMoreThan240DataBytesBeforeWritingAnything) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    const Bytes data(241, 0x11);
    // 241 and 255 still fit the uint8_t length, so the refusal has to come from the library's own
    // limit.
    EXPECT_EQ(rig.library->sendCommand(0, 1, 136, 0, data.data(), 241), -1);
    EXPECT_EQ(rig.library->sendCommand(0, 1, 136, 0, data.data(), 255), -1);

    // The next request is the first thing on the line.
    const uint8_t one = 0x22;
    EXPECT_EQ(rig.library->sendCommand(0, 1, 18, 0, &one, 1), 0);
    EXPECT_EQ(rig.controller.requestCount(), 1u);
    // Five head bytes, one data byte and the check byte.
    EXPECT_EQ(rig.controller.bytesReceived(), 7u);
}

TEST(SendCommandTries, DependOnWhatTheControllerSends) {
    struct Case {
        const char* name;
        std::vector<Bytes> replies; // one per request; the last one repeats
        int result;
        std::size_t sends;
    };
    // Silence ends the tries after four sends, wrong bytes after five; one refusal and then
    // silence makes 1 + 4 = 5. A 0xAA behind a wrong byte does not count as an acknowledge.
    const Case cases[] = {
        {"acknowledge", {{0xAA}}, 0, 1},
        {"silence", {{}}, -1, 4},
        {"refusal", {{0x55}}, -1, 5},
        {"silence then acknowledge", {{}, {0xAA}}, 0, 2},
        {"refusal then acknowledge", {{0x55}, {0xAA}}, 0, 2},
        {"acknowledge after a wrong byte", {{0x55}, {0x55}, {0x55}, {0x55}, {0xAA}}, 0, 5},
        {"silence after a refusal", {{0x55}, {}}, -1, 5},
        {"garbage before the acknowledge", {{0x13, 0xAA}}, -1, 5},
    };
    for (const Case& c : cases) {
        auto replies = std::make_shared<std::vector<Bytes>>(c.replies);
        auto served = std::make_shared<std::size_t>(0);
        Rig rig([replies, served](const ctrsim::Request&) {
            // The index stops at the last reply: with {0x55} and {}, the first request gets 0x55
            // and the later ones nothing.
            const Bytes& reply = (*replies)[std::min(*served, replies->size() - 1)];
            ++*served;
            return reply;
        });
        ASSERT_TRUE(rig.open());
        const uint8_t data[] = {1, 2, 3};

        EXPECT_EQ(rig.library->sendCommand(0, 7, 18, 0, data, 3), c.result) << c.name;
        EXPECT_EQ(rig.controller.requestCount(), c.sends) << c.name;
    }
}

TEST(SendCommandTries, TraceWhyTheyFailed) {
    Rig rig([](const ctrsim::Request&) { return Bytes{}; });
    ASSERT_TRUE(rig.open());
    EXPECT_EQ(rig.library->sendCommand(0, 5, 0x12, 0x34, nullptr, 0), -1);
    EXPECT_NE(rig.traces.find("SendCommand: Keine Antwort auf dst: 0x5, cmd1: 0x12, cmd2: 0x34\n"), std::string::npos);
    EXPECT_NE(rig.traces.find("SendCommand: Abbruch wegen Fehler bei Uebertragung. Checksumme = 0x0\n"),
              std::string::npos);
}

TEST(SendCommandTries, FailAtOnceEachTimeWithoutAnOpenPort) {
    Rig rig;
    EXPECT_EQ(rig.library->sendCommand(0, 1, 18, 0, nullptr, 0), -1);
    EXPECT_EQ(rig.controller.bytesReceived(), 0u);
}
