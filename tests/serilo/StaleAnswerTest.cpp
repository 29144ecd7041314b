// A controller that acknowledges one request of a polling sequence late answers the library's
// repeat of it as well; that answer arrives while the next request waits for its own.

#include "SeriloTestSupport.h"

#include <gtest/gtest.h>

#include <array>

using ctrsim::Answer;
using ctrsim::Bytes;
using ctrsim::Request;

namespace {

// Acknowledges every request and answers it with its own command bytes and, as data, its
// command and the number of requests before it.
ctrsim::Handler answeringController() {
    auto count = std::make_shared<uint8_t>(0);
    return [count](const Request& request) {
        Answer answer;
        answer.dst = request.src;
        answer.src = request.dst;
        answer.cmd1 = request.cmd1;
        answer.cmd2 = request.cmd2;
        answer.data = {request.cmd1, (*count)++};
        return ctrsim::concat({{ctrsim::acknowledge}, encode(answer)});
    };
}

} // namespace

TEST(StaleAnswer, ALateAcknowledgeNeverMakesAnEarlierAnswerTheNextOne) {
    constexpr uint8_t displayRead = 26;
    constexpr uint8_t status = 18;
    constexpr uint8_t keyRelease = 19;
    Rig rig(answeringController());
    // The library gives up waiting for an acknowledge after 315 ms and repeats the request; the
    // late answer comes while it waits for the fourth copy's acknowledge.
    rig.controller.setDelay(ctrsim::lateAcknowledge(displayRead, 1200, 20));
    ASSERT_TRUE(rig.open());

    for (int round = 0; round < 3; ++round) {
        for (const uint8_t command : {displayRead, status, keyRelease}) {
            std::array<uint8_t, 240> buffer{};
            const int sent = rig.library->sendCommand(0, 1, command, 0, nullptr, 0);
            const int got = sent == 0 ? rig.library->receiveAnswer(buffer.data()) : -1;
            if (command != displayRead) {
                EXPECT_EQ(got, 2) << "round " << round << ", command " << int{command};
            }
            if (got >= 0) {
                uint8_t cmd1 = 0;
                uint8_t cmd2 = 0;
                rig.library->getCmdBytes(&cmd1, &cmd2);
                EXPECT_EQ(cmd1, command) << "round " << round;
                EXPECT_EQ(buffer[0], command) << "round " << round;
            }
        }
    }
    // The repeats' answers did come in the way of the next request, and were set aside.
    EXPECT_NE(rig.traces.find("ReceiveAnswer: Antwort auf Cmd1 0x1a verworfen, erwartet 0x12\n"), std::string::npos);
}
