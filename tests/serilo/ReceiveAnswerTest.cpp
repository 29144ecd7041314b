/*
 * Checks how receiveAnswer takes a controller's answer off the line: the length or failure it
 * returns, what it keeps of the frame for later queries, and how it tells the answer to the last
 * request from a late one to an earlier request. The replies are queued at the simulated
 * controller before a request goes out; sendCommand consumes the acknowledge, and receiveAnswer
 * then reads the frame behind it. The library remembers what it sent, so the requests before an
 * answer matter as much as the answer's own bytes.
 */
#include "SeriloTestSupport.h"

#include <gtest/gtest.h>

#include <array>

using ctrsim::Answer;
using ctrsim::Bytes;
using ctrsim::concat;

namespace {

// A frame from controller 5 to address 0 for command 18, the one exchange sends by default. Its
// cmd2 of 1 differs from the 0 of the request on purpose or not at all costs: after a request sent
// once, that difference alone does not make an answer stale.
Answer answerWith(Bytes data, uint8_t cmd2 = 0x01) {
    Answer answer;
    answer.dst = 0;
    answer.src = 5;
    answer.cmd1 = 18;
    answer.cmd2 = cmd2;
    answer.data = std::move(data);
    return answer;
}

// Sends a request that the controller acknowledges and follows with `answerBytes`.
int exchange(Rig& rig, const Bytes& answerBytes, std::array<uint8_t, 240>& buffer, uint8_t cmd1 = 18) {
    // Must be queued before sending, since the controller replies as soon as the request arrives
    // and sendCommand waits for the acknowledge at the front.
    rig.controller.queueReply(ctrsim::concat({{ctrsim::acknowledge}, answerBytes}));
    if (rig.library->sendCommand(0, 5, cmd1, 0, nullptr, 0) != 0) {
        // A value that receiveAnswer does not return in these tests, so a failed send cannot pass
        // for an expected -1.
        return -1000;
    }
    return rig.library->receiveAnswer(buffer.data());
}

} // namespace

// A complete frame gives its number of data bytes, 0 included. A length byte above 240 has a
// failure code of its own, -23; a wrong check byte or a frame that ends early gives -1.
TEST(ReceiveAnswer, GivesTheDataLengthOrTheFailure) {
    Bytes full(240);
    for (std::size_t i = 0; i < full.size(); ++i) {
        // The bytes run from 0 to 239 and are all different, so a lost or shifted byte would show
        // in the comparison.
        full[i] = static_cast<uint8_t>(i);
    }
    Answer wrongCheck = answerWith({1, 2, 3});
    wrongCheck.checkError = 1;
    Answer shortData = answerWith({1, 2, 3, 4, 5});
    shortData.cutAfter = 7; // head and two of five data bytes
    Answer noCheck = answerWith({1, 2, 3});
    // Five head bytes and three data bytes make 8, so the frame stops just before its check byte.
    noCheck.cutAfter = 8;
    Answer tooLong = answerWith({});
    // One more than the buffer of the caller holds: the length has to be refused before data is
    // stored.
    tooLong.lengthByte = 241;
    Answer headOnly = answerWith({1});
    // Ends within the five head bytes, before the length is known.
    headOnly.cutAfter = 3;

    struct Case {
        const char* name;
        Bytes answer;
        int result;
        Bytes data;
    };
    const Case cases[] = {
        {"three bytes", encode(answerWith({7, 8, 9})), 3, {7, 8, 9}},
        {"no data", encode(answerWith({})), 0, {}},
        {"240 bytes", encode(answerWith(full)), 240, full},
        {"wrong check byte", encode(wrongCheck), -1, {}},
        {"fewer data bytes than announced", encode(shortData), -1, {}},
        {"no check byte", encode(noCheck), -1, {}},
        {"length byte above 240", encode(tooLong), -23, {}},
        {"head cut short", encode(headOnly), -1, {}},
        {"nothing", {}, -1, {}},
    };
    for (const Case& c : cases) {
        // A new rig for each case keeps the remains of a cut or refused frame away from the next
        // one.
        Rig rig;
        ASSERT_TRUE(rig.open());
        std::array<uint8_t, 240> buffer{};
        EXPECT_EQ(exchange(rig, c.answer, buffer), c.result) << c.name;
        // Failures are negative and cannot serve as a length, and an empty answer has nothing to
        // compare.
        if (c.result > 0) {
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.result), c.data) << c.name;
        }
    }
}

TEST(ReceiveAnswer, KeepsTheCommandBytesAndExtensionOfTheLastAnswer) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    std::array<uint8_t, 240> buffer{};

    Answer withBurst = answerWith({0x41, 0x42}, 0x81);
    withBurst.cmd1 = 0x99;
    // Bit 7 of cmd2 (0x81) announces the extension, and bit 0 of its type byte says that a burst
    // block id follows.
    withBurst.extInfoTypes = 0x01;
    withBurst.burstBlockId = 0x37;
    // The request has to carry 0x99 too, or the answer would be set aside as one to another
    // command. The result counts the two data bytes and not those of the extension.
    EXPECT_EQ(exchange(rig, encode(withBurst), buffer, 0x99), 2);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 2), (Bytes{0x41, 0x42}));
    uint8_t cmd1 = 0;
    uint8_t cmd2 = 0;
    rig.library->getCmdBytes(&cmd1, &cmd2);
    EXPECT_EQ(cmd1, 0x99);
    EXPECT_EQ(cmd2, 0x81);
    EXPECT_EQ(rig.library->extendedInfo(), 1);
    uint8_t id = 0;
    EXPECT_EQ(rig.library->getExtInfo(1, &id), 0);
    EXPECT_EQ(id, 0x37);
    // Type 1, the block id, is the one that can be asked for here; type 2 is refused.
    EXPECT_EQ(rig.library->getExtInfo(2, &id), -1);

    // Extension bits other than bit 0 carry no block id.
    Answer otherBits = answerWith({0x10}, 0x80);
    otherBits.extInfoTypes = 0x06;
    EXPECT_EQ(exchange(rig, encode(otherBits), buffer), 1);
    // If a block id were read although bit 0 is clear, the data byte 0x10 would be swallowed as
    // that id.
    EXPECT_EQ(buffer[0], 0x10);
    EXPECT_EQ(rig.library->extendedInfo(), 6);

    // Without bit 7 of cmd2 there is no extension, and the block id stays.
    EXPECT_EQ(exchange(rig, encode(answerWith({0x20}, 0x05)), buffer), 1);
    // The extension types describe the last answer and go back to 0, whereas the block id is still
    // the one received two answers earlier.
    EXPECT_EQ(rig.library->extendedInfo(), 0);
    EXPECT_EQ(rig.library->getExtInfo(1, &id), 0);
    EXPECT_EQ(id, 0x37);
    rig.library->getCmdBytes(&cmd1, &cmd2);
    EXPECT_EQ(cmd2, 0x05);
}

TEST(ReceiveAnswer, AnAnswerToAnotherCommandIsNeverTakenAsTheAnswer) {
    Answer stale = answerWith({0x26});
    // 26 is the 0x1a and 18 the 0x12 of the trace line expected below.
    stale.cmd1 = 26;
    const Bytes staleBytes = encode(stale);
    const Bytes own = encode(answerWith({0x18}));
    const Bytes ack{ctrsim::acknowledge};
    Answer ownWithOtherCmd2 = answerWith({0x18}, 0x83);
    // With bit 7 set in 0x83 the frame needs a type byte; 0x02 leaves bit 0 clear, so no block id
    // comes with it.
    ownWithOtherCmd2.extInfoTypes = 0x02;

    struct Case {
        const char* name;
        Bytes afterAcknowledge;
        int result;
        bool discards = true;
    };
    // Each answer set aside must be followed by a further acknowledge before the next frame is
    // read; without it the wait ends with -1. Up to four are set aside, and a fifth ends in -1
    // although the right answer stands behind it. A different cmd2 alone is no reason to set an
    // answer aside after a single request.
    const Case cases[] = {
        {"stale answer, then the own acknowledge and answer", concat({staleBytes, ack, own}), 1},
        {"two stale answers", concat({staleBytes, ack, staleBytes, ack, own}), 1},
        {"four stale answers", concat({staleBytes, ack, staleBytes, ack, staleBytes, ack, staleBytes, ack, own}), 1},
        {"five stale answers",
         concat({staleBytes, ack, staleBytes, ack, staleBytes, ack, staleBytes, ack, staleBytes, ack, own}), -1},
        {"stale answer and nothing after it", staleBytes, -1},
        {"stale answer followed by an answer without acknowledge", concat({staleBytes, own}), -1},
        {"stale answer, acknowledge, nothing", concat({staleBytes, ack}), -1},
        {"own command with another cmd2", encode(ownWithOtherCmd2), 1, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.open());
        std::array<uint8_t, 240> buffer{};
        EXPECT_EQ(exchange(rig, c.afterAcknowledge, buffer), c.result) << c.name;
        uint8_t cmd1 = 0;
        uint8_t cmd2 = 0;
        rig.library->getCmdBytes(&cmd1, &cmd2);
        // After a failure there is no answer whose data or command bytes could be checked.
        if (c.result >= 0) {
            EXPECT_EQ(buffer[0], 0x18) << c.name;
            EXPECT_EQ(cmd1, 18) << c.name;
        }
        EXPECT_EQ(
            rig.traces.find(
                "ReceiveAnswer: Antwort von 0x5 auf Cmd1 0x1a, Cmd2 0x1 verworfen, erwartet von 0x5 auf Cmd1 0x12, "
                "Cmd2 0x0\n") != std::string::npos,
            c.discards)
            << c.name;
    }
}

// A first request, sent once or twice, then a second one: block requests whose answers carry the
// block number in cmd2, display blocks whose answers count in it the blocks still to come, and the
// same poll to two controllers of a bus. Only a request that may still be answered makes an
// answer with its cmd2 or its controller stale, and a display's count never does.
TEST(ReceiveAnswer, AnAnswerForAnEarlierRequestStillToBeAnsweredIsSetAside) {
    // The data byte tells the frames apart: 0xA0 marks an answer to the first request, 0xB1 the
    // one the second request should get.
    const auto answer = [](uint8_t src, uint8_t cmd1, uint8_t cmd2, uint8_t data) {
        Answer frame = answerWith({data}, cmd2);
        frame.src = src;
        frame.cmd1 = cmd1;
        return encode(frame);
    };
    const Bytes ack{ctrsim::acknowledge};
    struct Request {
        uint8_t dst;
        uint8_t cmd2;
    };
    struct Case {
        const char* name;
        uint8_t cmd1;
        bool firstSentTwice;
        Request first;
        Request second;
        Bytes secondReply;
        int result;
        const char* discarded; // the trace line, or null
    };
    // For cmd1 18 an answer is set aside if the first request went out twice and the frame matches
    // that request rather than the second. For cmd1 139 cmd2 is a count and proves nothing, so
    // block 1 accepts a 0 even after a repeat. A source address of 0 names no controller and so
    // cannot show that the frame comes from the wrong one.
    const Case cases[] = {
        {"block 0 went out twice: its second answer comes before block 1's",
         18,
         true,
         {5, 0},
         {5, 1},
         concat({ack, answer(5, 18, 0, 0xA0), ack, answer(5, 18, 1, 0xB1)}),
         1,
         "Antwort von 0x5 auf Cmd1 0x12, Cmd2 0x0 verworfen, erwartet von 0x5 auf Cmd1 0x12, Cmd2 0x1\n"},
        {"block 0 went out twice: its second answer and nothing else",
         18,
         true,
         {5, 0},
         {5, 1},
         concat({ack, answer(5, 18, 0, 0xA0)}),
         -1,
         "Antwort von 0x5 auf Cmd1 0x12, Cmd2 0x0 verworfen, erwartet von 0x5 auf Cmd1 0x12, Cmd2 0x1\n"},
        {"display block 0 went out once: an answer counting in cmd2 is block 1's own",
         139,
         false,
         {5, 0},
         {5, 1},
         concat({ack, answer(5, 139, 0, 0xB1)}),
         1,
         nullptr},
        {"display block 0 went out twice: an answer counting in cmd2 is still block 1's own",
         139,
         true,
         {5, 0},
         {5, 1},
         concat({ack, answer(5, 139, 0, 0xB1)}),
         1,
         nullptr},
        {"block 0 went out once: an answer with another cmd2 is block 1's own",
         18,
         false,
         {5, 0},
         {5, 1},
         concat({ack, answer(5, 18, 0, 0xB1)}),
         1,
         nullptr},
        {"controller 1's poll went out twice: its second answer comes before controller 2's",
         18,
         true,
         {1, 0},
         {2, 0},
         concat({ack, answer(1, 18, 0, 0xA0), ack, answer(2, 18, 0, 0xB1)}),
         1,
         "Antwort von 0x1 auf Cmd1 0x12, Cmd2 0x0 verworfen, erwartet von 0x2 auf Cmd1 0x12, Cmd2 0x0\n"},
        {"controllers that give no address in their answers",
         18,
         true,
         {1, 0},
         {2, 0},
         concat({ack, answer(0, 18, 0, 0xB1)}),
         1,
         nullptr},
    };
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.open());
        std::array<uint8_t, 240> buffer{};
        // One call of sendCommand transmits twice here: the empty reply brings no acknowledge, so
        // the library repeats the request. Two requests are then out and one answer is read, which
        // leaves a second answer possible.
        if (c.firstSentTwice) {
            rig.controller.queueReply({}); // the first copy goes unanswered
        }
        rig.controller.queueReply(concat({ack, answer(c.first.dst, c.cmd1, c.first.cmd2, 0xA0)}));
        ASSERT_EQ(rig.library->sendCommand(0, c.first.dst, c.cmd1, c.first.cmd2, nullptr, 0), 0) << c.name;
        // Reads the first answer in full, so that the second request starts with an empty line and
        // just the count of open answers carries over.
        ASSERT_EQ(rig.library->receiveAnswer(buffer.data()), 1) << c.name;
        ASSERT_EQ(buffer[0], 0xA0) << c.name;

        rig.controller.queueReply(c.secondReply);
        ASSERT_EQ(rig.library->sendCommand(0, c.second.dst, c.cmd1, c.second.cmd2, nullptr, 0), 0) << c.name;
        EXPECT_EQ(rig.library->receiveAnswer(buffer.data()), c.result) << c.name;
        if (c.result >= 0) {
            EXPECT_EQ(buffer[0], 0xB1) << c.name;
        }
        if (c.discarded) {
            EXPECT_NE(rig.traces.find(std::string("ReceiveAnswer: ") + c.discarded), std::string::npos) << c.name;
        } else {
            // Looks for the one word common to the discard lines, so that setting aside any frame
            // at all would fail the case.
            EXPECT_EQ(rig.traces.find("verworfen"), std::string::npos) << c.name;
        }
    }
}

TEST(ReceiveAnswer, AfterARawWriteAnyCommandIsTheAnswer) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    std::array<uint8_t, 240> buffer{};
    // A normal exchange first, so that the library expects command 18; the raw write below has to
    // lift that expectation, or the answer to command 77 would be set aside.
    ASSERT_EQ(exchange(rig, encode(answerWith({1})), buffer), 1);
    Answer other = answerWith({2, 3});
    other.cmd1 = 77;
    const uint8_t request[] = {0, 5, 0, 77, 0, 0x26};
    // No acknowledge in front this time: write sends the bytes as they are and does not wait for
    // one, so receiveAnswer would meet it as the start of the frame.
    rig.controller.queueReply(encode(other));
    ASSERT_EQ(rig.library->write(request, sizeof request, 200), static_cast<int>(sizeof request));
    EXPECT_EQ(rig.library->receiveAnswer(buffer.data()), 2);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 2), (Bytes{2, 3}));
}

TEST(ReceiveAnswer, TracesAWrongCheckByteWithTheLastData) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    std::array<uint8_t, 240> buffer{};
    Answer wrong = answerWith({1, 2, 3, 4, 5, 6, 7});
    wrong.checkError = 2;
    EXPECT_EQ(exchange(rig, encode(wrong), buffer), -1);
    EXPECT_NE(rig.traces.find("ReceiveAnswer: Falsche Checksumme empfangen. "), std::string::npos);
    // Seven data bytes were sent and the trace lists the last six, so the 1 is missing.
    EXPECT_NE(rig.traces.find("letzte Daten: 0x2, 0x3, 0x4, 0x5, 0x6, 0x7\n"), std::string::npos);
}

TEST(NullBuffer, IsRefusedWithoutTouchingTheLine) {
    Rig rig;
    ASSERT_TRUE(rig.open());
    // Bytes that a read into nowhere must neither wait for nor swallow.
    rig.controller.send({0x61, 0x62, 0x63});
    serilo::ConnectionLibrary& library = *rig.library;

    struct Case {
        const char* name;
        int result;
    };
    // The calls run here, in the order written, while the list is being filled; the loop below
    // compares their results afterwards.
    const Case cases[] = {
        {"raw read", library.read(nullptr, 3, 100)},
        {"raw write", library.write(nullptr, 3, 100)},
        {"answer", library.receiveAnswer(nullptr)},
        {"burst block", library.getBurstBlock(nullptr)},
        {"big answer", library.receiveBigAnswer(0, 1, 165, nullptr, 10)},
        {"burst block id", library.getExtInfo(1, nullptr)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, -1) << c.name;
    }
    // Neither the raw write nor the big answer, which would have to send a request first, put a
    // byte on the line.
    EXPECT_EQ(rig.controller.bytesReceived(), 0u);
    uint8_t buffer[3] = {};
    // All three bytes are still there in their order, so none of the refused calls took one from
    // the line.
    EXPECT_EQ(library.read(buffer, 3, 100), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{0x61, 0x62, 0x63}));
}
