/*
 * Runs the serial connection against a simulated controller and checks both ends: the frames the
 * controller logged, and the images, states, return codes and messages the connection shows. Most
 * tests use a rig in which a reader thread polls in the background, so they wait with eventually
 * or for a number of cycles, and hold the connection's lock while they exchange frames by hand.
 * Handlers and faults put in during a test change what the controller answers. The tests about a
 * missing or vanishing device build controller and connection themselves, since there the two have
 * different lifetimes.
 */
#include "SerialRig.h"
#include "interfaces/CLang.h"

#include "platform/Clock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using ctrsim::Bytes;

namespace {

// Handlers in these tests put this byte in front of the answer's own bytes; a reply without it
// counts as a refusal.
constexpr uint8_t ack = 0xAA;

// A controller that answers nothing at all, or refuses everything, for command `command`.
ctrsim::Handler silentFor(ctrsim::Handler inner, uint8_t command, Bytes reply) {
    // An empty reply is silence, {0x55} a refusal. Other commands still reach the inner handler,
    // so only the chosen command fails and the rest of the link goes on working.
    return [inner = std::move(inner), command, reply](const ctrsim::Request& request) {
        return request.cmd1 == command ? reply : inner(request);
    };
}

} // namespace

TEST(SerialConnection, PollsWithTheFrame00120098AndGoesOnlineWithTheAnswer) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    const std::vector<ctrsim::Request> polls = rig.requestsOf(18);
    ASSERT_FALSE(polls.empty());
    // The second byte, 0x12, is command 18, the same one that requestsOf selects by.
    EXPECT_EQ(polls.front().frame, (Bytes{0x00, 0x12, 0x00, 0x98}));
    EXPECT_EQ(rig.connection->getKind(), "SERIAL");
    EXPECT_EQ(rig.connection->flagOffset(), 32);
    // Values lie low byte first: 1234 is 0x04D2, so the first status byte is 0xD2.
    EXPECT_EQ(rig.connection->memoryImage(CConnection::statusArea)[0], 1234 & 0xFF);
}

TEST(SerialConnection, AFrameOf241DataBytesIsRefusedUnsent) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    // With the lock held the reader's polls stay out of the exchange, and clearing the log
    // afterwards leaves only what this test sends.
    rig.connection->lock();
    rig.controller.clearRequests();
    const std::vector<uint8_t> data(241, 1);
    EXPECT_EQ(rig.connection->sendFrame(70, 0, data.data(), 241), -1);
    EXPECT_EQ(rig.connection->sendFrame(70, 0, data.data(), 240), 0);
    rig.connection->unlock();
    // An answer later than the rig's short time-out (a busy machine) has the frame sent again.
    const std::vector<ctrsim::Request> sent = rig.requestsOf(70);
    ASSERT_FALSE(sent.empty());
    // The refused frame would show up here as a request of 241 bytes, so checking each logged size
    // proves that it never left, however often the good one was repeated.
    for (const ctrsim::Request& request : sent) {
        EXPECT_EQ(request.data.size(), 240U);
    }
}

TEST(SerialConnection, AParameterImageOf500BytesGoesOutAsThreePieces) {
    // The exact count of pieces below holds only if none is sent twice, which an acknowledge later
    // than the time-out would cause; hence the longer read times.
    SerialRig rig(ctrsim::demoSerialState(), patientReads);
    ASSERT_TRUE(rig.online());
    uint8_t* image = rig.connection->memoryImage(CConnection::parameterArea);
    // The image starts with its own length, low byte first: 500 is 0x01F4, so the bytes are 0xF4
    // and 1. The sender takes the number of bytes to send from here.
    image[0] = 500 & 0xFF;
    image[1] = 500 >> 8;
    for (int i = 2; i < 500; ++i) {
        image[i] = static_cast<uint8_t>(i);
    }
    EXPECT_EQ(rig.connection->sendParameters(), 0);
    const std::vector<ctrsim::Request> pieces = rig.requestsOf(136);
    ASSERT_EQ(pieces.size(), 3U);
    // 500 bytes split into 240 + 240 + 20, 240 being the most one frame carries. The second
    // command byte numbers the pieces from 0.
    const std::size_t sizes[] = {240, 240, 20};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i].cmd2, i);
        EXPECT_EQ(pieces[i].data.size(), sizes[i]);
    }
    // The last byte of the image is 499 modulo 256, which is 243; finding it at the end of the
    // third piece shows that no byte was lost between pieces.
    EXPECT_EQ(pieces[2].data.back(), static_cast<uint8_t>(499));
}

TEST(SerialConnection, ParameterTransfersAnswerNegativeCodesOnFailure) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    // The first 16-bit word of a block is its length, so this one announces -5 bytes and is turned
    // down for that alone.
    int16_t negative[2] = {-5, 0};
    EXPECT_EQ(rig.connection->sendParameterBlock(negative), CSerialConnection::negativeLength);
    rig.controller.setHandler(silentFor(rig.model.handler(), 136, {0x55}));
    // The same word written as bytes: 40, 0 reads as a length of 40. The length is fine here, and
    // the failure comes from the controller refusing command 136.
    uint8_t block[40] = {40, 0};
    EXPECT_EQ(rig.connection->sendParameterBlock(reinterpret_cast<int16_t*>(block)), CSerialConnection::pieceFailed);
}

// A set longer than the project's parameters would reach past them in the controller, which then
// announces the longer set in each answer, and no fetch would fit the project again.
TEST(SerialConnection, AParameterSetLongerThanTheProjectsIsNotSent) {
    SerialRig rig(ctrsim::demoSerialState(), [](SerialConnectionOptions& options) { options.paramLength = 64; });
    ASSERT_TRUE(rig.online());
    std::vector<uint8_t> block(80, 0x11);
    block[0] = 80;
    block[1] = 0;
    // The copy covers 80 bytes, 16 more than the project's 64, so that a write past the project's
    // parameters would be noticed too.
    const std::vector<uint8_t> imageBefore(rig.connection->memoryImage(CConnection::parameterArea),
                                           rig.connection->memoryImage(CConnection::parameterArea) + 80);
    EXPECT_EQ(rig.connection->sendParameterBlock(reinterpret_cast<int16_t*>(block.data())),
              CSerialConnection::lengthBeyondProject);
    EXPECT_TRUE(rig.requestsOf(136).empty());
    EXPECT_EQ(std::vector<uint8_t>(rig.connection->memoryImage(CConnection::parameterArea),
                                   rig.connection->memoryImage(CConnection::parameterArea) + 80),
              imageBefore);
    // The controller still holds its 64 bytes, so a fetch fits the project as before.
    EXPECT_EQ(rig.connection->readParameters(), 0);
    EXPECT_EQ(rig.model.state().parameters.size(), 64U);
}

TEST(SerialConnection, AKeyOf300GoesAs172AfterTakingTheDisplayAndIsReleasedTenSecondsLater) {
    platform::FakeClock clock;
    clock.ticks = 1000;
    platform::setClock(&clock);
    {
        // The inner block ends the rig, and its reader thread with it, before the clock is put
        // back, so that no thread still asks the fake clock while it is being replaced.
        SerialRig rig(ctrsim::demoSerialState(), patientReads);
        ASSERT_TRUE(rig.online());
        rig.connection->sendKey(300);
        const std::vector<ctrsim::Request> control = rig.requestsOf(19);
        ASSERT_EQ(control.size(), 1U);
        // 254 takes the display before the key goes out, and 255 further down gives it back.
        EXPECT_EQ(control[0].cmd2, 254);
        const std::vector<ctrsim::Request> keys = rig.requestsOf(20);
        ASSERT_EQ(keys.size(), 1U);
        // The expected 172 is 300 - 128; cutting 300 down to its low byte would give 44 instead.
        EXPECT_EQ(keys[0].cmd2, 172);
        // The fake clock stands still during these cycles, so the display must not be released
        // yet, however many polls go by.
        rig.cycles(3);
        EXPECT_EQ(rig.requestsOf(19).size(), 1U);
        clock.advance(CSerialConnection::keyReleaseMs);
        EXPECT_TRUE(eventually([&] { return rig.requestsOf(19).size() == 2; }));
        // Further cycles after the release show that it is sent once and not with each poll.
        rig.cycles(3);
        const std::vector<ctrsim::Request> after = rig.requestsOf(19);
        ASSERT_EQ(after.size(), 2U);
        EXPECT_EQ(after[1].cmd2, 255);
    }
    platform::setClock(nullptr);
}

TEST(SerialConnection, NoKeyGoesOutWhileTheProtocolLockIsHeld) {
    // The reason comes from the shipped dialog texts, in the standard language.
    const CLang texts("DlgTexte.txt", VORLANE_DATA_DIR);
    // The callback refers to the texts by reference, so they are declared before the rig and
    // outlive it.
    SerialRig rig(ctrsim::demoSerialState(), [&texts](SerialConnectionOptions& options) {
        options.dialogText = [&texts](const char* key) { return texts.getText(key); };
    });
    ASSERT_TRUE(rig.online());
    rig.connection->lock();
    // The key is dropped, not kept for later: after the unlock there is still no request of
    // command 20.
    rig.connection->sendKey(13);
    std::u16string reason;
    EXPECT_FALSE(rig.connection->canClose(reason));
    EXPECT_EQ(reason, u"Der Download der Protokolldaten ist noch nicht beendet.");
    rig.connection->unlock();
    EXPECT_TRUE(rig.connection->canClose(reason));
    EXPECT_TRUE(rig.requestsOf(20).empty());
}

TEST(SerialConnection, FiveTriesOnSilenceAndOnRefusalThenOffline) {
    struct Case {
        const char* name;
        Bytes reply;
    };
    const Case cases[] = {{"silence", {}}, {"refusal", {0x55}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialRig rig;
        ASSERT_TRUE(rig.online());
        // The lock keeps polls off the line while the frame uses up its tries. The commands fail
        // one after the other: first 70 for the frame alone, then 18 for the polls.
        rig.connection->lock();
        rig.controller.setHandler(silentFor(rig.model.handler(), 70, c.reply));
        rig.controller.clearRequests();
        EXPECT_EQ(rig.connection->sendFrame(70, 1, nullptr, 0), -1);
        // The controller logs the last try when it reads it, which a busy machine may put off
        // until after the frame gave up.
        EXPECT_TRUE(eventually([&] { return rig.requestsOf(70).size() >= 5U; }));
        // The wait above accepts five or more; this line rules out a sixth try.
        EXPECT_EQ(rig.requestsOf(70).size(), 5U);
        // Set before the unlock, so that the first poll the reader can make already meets the
        // failing controller. Command 70 is answered normally again.
        rig.controller.setHandler(silentFor(rig.model.handler(), 18, c.reply));
        rig.connection->unlock();
        EXPECT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 0; }));
    }
}

// A line whose answers all fail is no live controller: after as many failed polls in a row as a
// frame gets tries the link is offline, says so once, reads no value and comes back online with
// the first good answer.
TEST(SerialConnection, AnswersThatKeepFailingTakeTheLinkOfflineUntilAGoodOne) {
    for (const char* kind : {"garble", "drop"}) {
        SCOPED_TRACE(kind);
        SerialRig rig;
        ASSERT_TRUE(rig.online());
        const comm_element level = serialElement(1, 8, 2, "0,0.1", 0);
        for (int loss = 1; loss <= 2; ++loss) {
            SCOPED_TRACE(loss);
            // 25 failures are well beyond the tries that take the link offline, yet they run out,
            // so the link comes back without the test removing the fault.
            rig.controller.addFault({*ctrsim::faultKind(kind), 18, 25});
            ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 0; }));
            // Starting from 0, which is neither expected result, shows that the read really set
            // the value.
            double value = 0;
            rig.connection->readValue(level, value);
            EXPECT_EQ(value, noValue);
            ASSERT_TRUE(rig.online());
            rig.connection->readValue(level, value);
            EXPECT_EQ(value, 1234);
            // The list must hold one 10013 per loss so far: one entry after the first round, two
            // after the second.
            EXPECT_EQ(rig.messages.numbers, std::vector<int32_t>(static_cast<std::size_t>(loss), 10013));
        }
        // Fewer failures than tries keep it online without a word.
        rig.controller.addFault({*ctrsim::faultKind(kind), 18, CSerialConnection::frameTries - 1});
        const std::size_t polls = rig.requestsOf(18).size();
        // Twelve more requests outlast the failures, and at least ten of them have to be polls, so
        // the link is seen to go on polling after the last bad answer.
        ASSERT_TRUE(rig.controller.waitForRequests(rig.controller.requestCount() + 12, peerAnswersSeconds * 1000));
        EXPECT_GE(rig.requestsOf(18).size(), polls + 10);
        EXPECT_EQ(rig.connection->getOnlineState(), 1);
        EXPECT_EQ(rig.messages.numbers.size(), 2U);
    }
}

TEST(SerialConnection, AnAnswerWithAWrongCheckByteFailsAndKeepsTheImages) {
    SerialRig rig(ctrsim::demoSerialState(), patientReads);
    ASSERT_TRUE(rig.online());
    // Without the lock the reader's next poll could take the queued reply that is meant for the
    // frame below.
    rig.connection->lock();
    Bytes garbled{ack};
    // The second argument makes the check byte wrong, while the acknowledge in front stays good.
    // So sending succeeds and only receiving the answer fails.
    const Bytes answer = ctrsim::serialAnswer({9, 9, 9, 9, 9, 9}, 1);
    garbled.insert(garbled.end(), answer.begin(), answer.end());
    rig.controller.queueReply(garbled);
    EXPECT_EQ(rig.connection->sendFrame(18, 0, nullptr, 0), 0);
    uint8_t buffer[256];
    EXPECT_EQ(rig.connection->receiveAnswer(buffer), -1);
    rig.connection->unlock();
    // 750 is 0x02EE, so the byte is still 0xEE from the last good poll; had the bad answer been
    // taken, it could be one of its nines.
    EXPECT_EQ(rig.connection->memoryImage(CConnection::statusArea)[4], 750 & 0xFF);
}

TEST(SerialConnection, LongAnswersAreContinuedAndReadParametersWaitsForThem) {
    ctrsim::SerialControllerState state = ctrsim::demoSerialState();
    state.ioLength = 150;
    state.flagLength = 150;
    // 300 bytes are the 150 of inputs and outputs and the 150 of flags, which is why the flag
    // offset is expected at 150. Byte 299 is the last one, so it arrives only if the answer is
    // continued to its end.
    state.status.assign(300, 0);
    state.parameters.assign(400, 0);
    for (std::size_t i = 0; i < 400; ++i) {
        // Steps of 3 modulo 256 repeat only after 256 bytes, so a continued piece that lands a few
        // bytes off gives wrong values: byte 200 must be 88 and byte 399 must be 173.
        state.parameters[i] = static_cast<uint8_t>(i * 3);
    }
    state.status[299] = 77;
    SerialRig rig(state);
    ASSERT_TRUE(rig.online());
    EXPECT_EQ(rig.connection->memoryImage(CConnection::statusArea)[299], 77);
    EXPECT_EQ(rig.connection->flagOffset(), 150);
    EXPECT_EQ(rig.connection->readParameters(), 0);
    const uint8_t* parameters = rig.connection->memoryImage(CConnection::parameterArea);
    EXPECT_EQ(parameters[399], static_cast<uint8_t>(399 * 3));
    EXPECT_EQ(parameters[200], static_cast<uint8_t>(200 * 3));
    const std::vector<ctrsim::Request> continued = rig.requestsOf(18);
    // A second command byte of 1 marks a poll that asks for the continuation; plain polls carry 0.
    EXPECT_TRUE(std::any_of(continued.begin(), continued.end(), [](const ctrsim::Request& r) { return r.cmd2 == 1; }));
}

TEST(SerialConnection, ReadParametersAnswersMinusOneOfflineAndMinusTwoWithoutALongAnswer) {
    ctrsim::SerialControllerState silent;
    silent.comStyle = 1;
    SerialRig offline(silent);
    // Nothing is answered, not even with an acknowledge, so this link is offline when the
    // parameters are asked for.
    offline.controller.setHandler([](const ctrsim::Request&) { return Bytes{}; });
    EXPECT_EQ(offline.connection->readParameters(), -1);

    // A controller of the first style brings the link online but sends no long answer, which gives
    // -2 instead of -1.
    SerialRig first(ctrsim::demoSerialState(0, 0));
    ASSERT_TRUE(first.online());
    EXPECT_EQ(first.connection->readParameters(), -2);
}

TEST(SerialConnection, AnAnswerThatAnnouncesMoreThanTheListsHeadIsDropped) {
    ctrsim::SerialControllerState state = ctrsim::demoSerialState();
    SerialRig rig(state, [](SerialConnectionOptions& options) {
        options.ioLength = 32;
        options.flagLength = 32;
        options.paramLength = 64;
    });
    ASSERT_TRUE(rig.online());
    // The status grows along with the announced length, 32 + 200 = 232 bytes, so the answer is
    // consistent in itself and fails only against the lengths the project was given.
    rig.model.change([](ctrsim::SerialControllerState& s) {
        s.flagLength = 200;
        s.status.assign(232, 0x11);
    });
    rig.cycles(4);
    // 0xD2 from 1234 is still there and not the 0x11 of the longer answer; the flag offset stays
    // as well.
    EXPECT_EQ(rig.connection->memoryImage(CConnection::statusArea)[0], 1234 & 0xFF);
    EXPECT_EQ(rig.connection->flagOffset(), 32);
}

TEST(SerialConnection, AShortAnswerFillsOnlyTheBytesItCarried) {
    struct Case {
        int style;
        std::size_t carried;
    };
    // Both cases carry 20 status bytes. The second style puts four bytes in front of them, the
    // flag offset and three more, which makes 24.
    for (const Case c : {Case{0, 20}, Case{1, 24}}) {
        SCOPED_TRACE(c.style);
        ctrsim::SerialControllerState state = ctrsim::demoSerialState(0, c.style);
        SerialRig rig(state);
        ASSERT_TRUE(rig.online());
        uint8_t* status = rig.connection->memoryImage(CConnection::statusArea);
        rig.connection->lock();
        // The marker 0xEE differs from the 0x42 the controller will send, so each byte tells
        // whether an answer wrote it. The lock keeps the reader from writing in between.
        std::memset(status, 0xEE, 64);
        rig.connection->unlock();
        // A controller of the second style that answers short: the flag offset, 3 bytes, data.
        rig.controller.setHandler([style = c.style, carried = c.carried](const ctrsim::Request& request) {
            Bytes reply{ack};
            Bytes data(carried, 0x42);
            if (style == 1) {
                data[0] = 7;
            }
            if (request.cmd1 == 18) {
                const Bytes answer = ctrsim::serialAnswer(data);
                reply.insert(reply.end(), answer.begin(), answer.end());
            }
            return reply;
        });
        // A controller answers in one form: the link that took the other gives the line up as lost
        // after its tries, and then takes the new one.
        EXPECT_TRUE(eventually([&] {
            rig.connection->lock();
            const bool taken = status[0] == 0x42;
            rig.connection->unlock();
            return taken;
        }));
        rig.cycles(3);
        EXPECT_EQ(status[19], 0x42);
        // Byte 19 is the last one carried and byte 20 the first one not carried, so it has to keep
        // the marker.
        EXPECT_EQ(status[20], 0xEE);
        EXPECT_EQ(rig.connection->flagOffset(), c.style == 1 ? 7 : 0);
    }
}

TEST(SerialConnection, TheFirstStyleStartsWithCommand17) {
    SerialRig rig(ctrsim::demoSerialState(0, 0));
    ASSERT_TRUE(rig.online());
    // The whole log is read, not just the requests of command 17, because the test is about what
    // went out first.
    const std::vector<ctrsim::Request> requests = rig.controller.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].cmd1, 17);
    EXPECT_EQ(requests[0].data, (Bytes{6, 3, 1, 8, 0, 4, 8, 30, 8, 34}));
    EXPECT_EQ(rig.connection->flagOffset(), 0);
}

TEST(SerialConnection, AGraphicDisplayIsReadFromF800EveryThirdCycle) {
    SerialRig rig(ctrsim::demoSerialState(), [](SerialConnectionOptions& options) {
        options.displayGraphic = true;
        patientReads(options);
    });
    ASSERT_TRUE(rig.online());
    EXPECT_TRUE(eventually([&] { return rig.connection->takeDisplayUpdate() == 1; }));
    const uint8_t* display = rig.connection->memoryImage(CConnection::displayArea);
    EXPECT_EQ(display[0], 0);
    // 505 modulo 256 is 249, at the last of the 506 bytes that the reads below add up to.
    EXPECT_EQ(display[505], static_cast<uint8_t>(505));
    const std::vector<ctrsim::Request> reads = rig.requestsOf(26);
    ASSERT_GE(reads.size(), 3U);
    EXPECT_EQ(reads[0].cmd2, 220);
    // The address goes out low byte first: 0x00, 0xF8 is 0xF800.
    EXPECT_EQ(reads[0].data, (Bytes{0x00, 0xF8, 0x00, 0x00}));
    // 506 bytes take three reads, 220 + 220 + 66, so the third one asks for the remaining 66.
    EXPECT_EQ(reads[2].cmd2, 66);
}

TEST(SerialConnection, AMemoryReadWithoutDataStopsAfterThreeAsks) {
    ctrsim::SerialControllerState state = ctrsim::demoSerialState();
    state.emptyMemoryAnswers = true;
    SerialRig rig(state, patientReads);
    // The controller acknowledges the read but sends no data. The asks are counted exactly, so the
    // longer read times keep a late acknowledge from adding a repeated frame.
    ASSERT_TRUE(rig.online());
    uint8_t buffer[16];
    EXPECT_EQ(rig.connection->readMemory(26, 0, 0x100, 16, buffer), -1);
    EXPECT_EQ(rig.requestsOf(26).size(), 3U);
}

TEST(SerialConnection, ProtocolKindFromTheHeaderAnswer) {
    struct Case {
        Bytes head;
        int32_t kind;
    };
    // A head that begins with the letters PROT gives kind 1, the eight-byte head gives kind 2, and
    // the three bytes, which have neither form, give 0.
    const Case cases[] = {{{1, 2, 3}, 0}, {{'P', 'R', 'O', 'T', 1, 2}, 1}, {{6, 0, 0, 8, 0, 0, 0, 0}, 2}};
    for (const Case& c : cases) {
        ctrsim::SerialControllerState state = ctrsim::demoSerialState();
        state.protocolHead = c.head;
        SerialRig rig(state);
        ASSERT_TRUE(rig.online());
        EXPECT_EQ(rig.connection->getProtocolKind(), c.kind);
    }
}

TEST(SerialConnection, PortsOutsideOneToSixAndUnopenableDevicesAreReported) {
    RecordedMessages messages;
    SerialConnectionOptions options;
    options.messages = &messages;
    options.devicePath = [](int) { return std::string("/nonexistent/tty"); };
    options.messageText = [](int32_t number) { return number == 10043 ? std::u16string(u"COM%d fehlt") : u""; };
    CSerialConnection outside(7, options);
    EXPECT_TRUE(outside.openFailed());
    // A port number outside the range is reported as a message at once; the missing device on port
    // 3 is asked for through the error text instead.
    EXPECT_EQ(messages.numbers, (std::vector<int32_t>{10010}));
    CSerialConnection missing(3, options);
    std::u16string text;
    EXPECT_TRUE(missing.getErrorText(text));
    // The port names the device it stands for and the system's reason.
    EXPECT_EQ(text, u"COM3 fehlt (/nonexistent/tty: No such file or directory)");
    // With a %s in the text the device and the reason take its place; without one, as above, they
    // are added in brackets at the end.
    options.messageText = [](int32_t) { return std::u16string(u"COM%d (%s) fehlt"); };
    CSerialConnection inTheText(4, options);
    EXPECT_TRUE(inTheText.getErrorText(text));
    EXPECT_EQ(text, u"COM4 (/nonexistent/tty: No such file or directory) fehlt");
    EXPECT_EQ(missing.getOnlineState(), 0);
}

TEST(SerialConnection, DestructionWakesTheReaderOnASilentLine) {
    SerialRig rig;
    ASSERT_TRUE(rig.online());
    rig.controller.setHandler([](const ctrsim::Request&) { return Bytes{}; });
    // One cycle on the silent line makes sure the reader has met it before the time is taken.
    rig.cycles(1);
    const auto start = std::chrono::steady_clock::now();
    // The destructor has to end the reader thread, which may be waiting for an answer that never
    // comes; the bound shows that it is woken and does not sit out its waits.
    rig.connection.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(SerialConnection, UnderEachByteFaultAValueIsTheControllersOrNoneAndRightAfter) {
    const char* kinds[] = {"drop", "garble", "late-ack", "late-answer", "noise"};
    const comm_element level = serialElement(1, 8, 2, "0,0.1", 0);
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        SerialRig rig;
        ASSERT_TRUE(rig.online());
        rig.controller.addFault({*ctrsim::faultKind(kind), 18, 3, 150});
        // Forty reads 5 ms apart sample the value during the faulty polls as well as after them.
        // At each moment it may be the controller's value or none, but no mixture of bytes.
        for (int i = 0; i < 40; ++i) {
            double value = 0;
            rig.connection->readValue(level, value);
            EXPECT_TRUE(value == 1234 || value == noValue) << value;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        rig.cycles(5);
        ASSERT_TRUE(rig.online());
        // A new value has to arrive after the faults: reading 1234 again could also come from an
        // old image, reading 100 cannot.
        rig.model.change([](ctrsim::SerialControllerState& s) {
            s.status[0] = 100;
            s.status[1] = 0;
        });
        EXPECT_TRUE(eventually([&] {
            double value = 0;
            rig.connection->readValue(level, value);
            return value == 100;
        }));
    }
}

// However the link returns, the parameters that its loss made unknown come back with it, without
// anybody asking: the owner looks at the link now and then and may never have seen it offline.
TEST(SerialConnection, ALinkThatReturnsFetchesTheParametersItsLossMadeUnknown) {
    struct Way {
        const char* name;
        std::function<void(SerialRig&)> lose;
        std::function<void(SerialRig&)> restore;
    };
    const Way ways[] = {
        {"cable", [](SerialRig& rig) { rig.controller.setLineDown(true); },
         [](SerialRig& rig) { rig.controller.setLineDown(false); }},
        {"failing answers",
         [](SerialRig& rig) {
             // The 25 failures run out by themselves, which is why this way has nothing to do to
             // restore the link.
             rig.controller.addFault({ctrsim::Fault::Kind::Garble, 18, 25});
         },
         [](SerialRig&) {}},
    };
    // This value lies in the parameters, not in the status image, so polling alone does not bring
    // it back after a loss; it needs a fetch.
    const comm_element limit = serialElement(1, 4, 4, "8", 2);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        SerialRig rig;
        ASSERT_TRUE(rig.online());
        ASSERT_EQ(rig.connection->readParameters(), 0);
        for (int loss = 1; loss <= 2; ++loss) {
            SCOPED_TRACE(loss);
            way.lose(rig);
            ASSERT_TRUE(eventually([&] { return rig.connection->getOnlineState() == 0; }));
            // Counted while the link is offline, so a higher count later can only come from its
            // return.
            const std::size_t fetches = rig.requestsOf(153).size();
            way.restore(rig);
            ASSERT_TRUE(rig.online());
            EXPECT_TRUE(eventually([&] {
                double value = 0;
                rig.connection->readValue(limit, value);
                return value == 900;
            }));
            // The return brings a fetch, and the polls after it ask no more. How many requests the
            // fetch took is the line's matter: a request whose acknowledge came late goes again,
            // and an answer that was another poll's is asked for again.
            const std::size_t afterReturn = rig.requestsOf(153).size();
            EXPECT_GT(afterReturn, fetches);
            rig.cycles(10);
            EXPECT_EQ(rig.requestsOf(153).size(), afterReturn);
        }
    }
}

TEST(SerialConnection, TheTimingKeysAreReadWithTheirDefaults) {
    // The lookup gives only ErrorTime a text of its own and hands the other keys back the default
    // they came with, so the remaining values below show the defaults.
    const SerialTiming timing = readSerialTiming([](const char* key, const char* defaultText) {
        return std::string(key) == "ErrorTime" ? std::string("300") : std::string(defaultText);
    });
    EXPECT_EQ(timing.errorTime, 300);
    EXPECT_EQ(timing.responseTime, 15);
    EXPECT_EQ(timing.ctrResponseTime, 15);
    EXPECT_EQ(timing.delayBetweenRequests, 50);
    EXPECT_EQ(timing.readIntervalTimeout, 50);
    EXPECT_EQ(timing.readTotalTimeoutMultiplier, 20);
    EXPECT_EQ(timing.readTotalTimeoutConstant, 300);
    EXPECT_EQ(timing.writeTotalTimeoutMultiplier, 20);
    EXPECT_EQ(timing.writeTotalTimeoutConstant, 300);
}

TEST(SerialConnection, TheReaderThreadsMessagesReachTheSinkOnTheOwnersThread) {
    RecordedMessages messages;
    ctrsim::SerialController model(ctrsim::demoSerialState());
    // Held by a pointer so that the controller can be destroyed while the connection lives on.
    auto controller = std::make_unique<ctrsim::Controller>(model.handler(), ctrsim::Framing::Serial);
    SerialConnectionOptions options;
    options.timing = fastTiming();
    options.messages = &messages;
    // The path is copied now, because the controller it is asked from is gone later while the
    // reader still looks for the device.
    options.devicePath = [path = controller->devicePath()](int) { return path; };
    CSerialConnection connection(1, std::move(options));
    // The line goes away: every read of the reader thread fails.
    controller.reset();
    // The wait looks at the cycle count and not at the online state, since asking for the state is
    // what hands over the waiting messages.
    const uint64_t cycles = connection.pollCycles();
    // More failed polls than the tries after which a failing line is offline.
    ASSERT_TRUE(eventually([&] { return connection.pollCycles() > cycles + 8; }));
    EXPECT_TRUE(messages.numbers.empty());
    // This call, made on the owner's thread, delivers what the reader thread had stored; the sink
    // was still empty one line earlier.
    EXPECT_EQ(connection.getOnlineState(), 0);
    ASSERT_FALSE(messages.numbers.empty());
    EXPECT_LE(messages.numbers.size(), CSerialInterface::maxPendingMessages);
    for (const int32_t number : messages.numbers) {
        EXPECT_TRUE(number == 10013 || number == 10016) << number;
    }
}

// An adapter plugged in after the start: the start says once that its device is missing (through
// the error text); the device is then looked for quietly, as a lost one is, and opened once there.
TEST(SerialConnection, ADeviceMissingAtTheStartIsOpenedOnceItAppears) {
    const TempFolder folder;
    // The link does not exist yet, so the first opening fails; creating it later stands for
    // plugging in the adapter.
    const std::filesystem::path link = folder / "ttyUSB0";
    RecordedMessages messages;
    SerialConnectionOptions options;
    options.timing = fastTiming();
    options.messages = &messages;
    options.devicePath = [&](int) { return link.string(); };
    options.messageText = [](int32_t) { return std::u16string(u"COM%d fehlt"); };
    CSerialConnection connection(1, std::move(options));
    std::u16string text;
    ASSERT_TRUE(connection.getErrorText(text));
    EXPECT_NE(text.find(u"No such file or directory"), std::u16string::npos);
    const uint64_t cycles = connection.pollCycles();
    ASSERT_TRUE(eventually([&] { return connection.pollCycles() > cycles + 5; }));
    EXPECT_EQ(connection.getOnlineState(), 0);

    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    std::filesystem::create_symlink(controller.devicePath(), link);
    EXPECT_TRUE(eventually([&] { return connection.getOnlineState() == 1; }));
    // Opening the device also clears the error that the start left behind.
    EXPECT_FALSE(connection.getErrorText(text));
    EXPECT_FALSE(connection.openFailed());
    // The link had not been online before, so the cycles without a device count as no loss and
    // bring no message.
    EXPECT_TRUE(messages.numbers.empty());
}

// A USB adapter pulled and plugged in again: its device goes away and comes back under the same
// name (here a link that moves to the new terminal, as the device node of a replugged adapter does).
TEST(SerialConnection, ALostDeviceIsReportedOncePerLossAndOpenedAgainWhenItIsBack) {
    const TempFolder folder;
    const std::filesystem::path link = folder / "ttyUSB0";
    ctrsim::SerialController model(ctrsim::demoSerialState());
    // Each call makes a new terminal and points the same link at it, creating the terminal first
    // so that the link never names nothing. On the first call there is no link to remove, which is
    // no error. The model is shared, so the controller returns with its old state.
    auto plugIn = [&] {
        auto controller = std::make_unique<ctrsim::Controller>(model.handler(), ctrsim::Framing::Serial);
        std::filesystem::remove(link);
        std::filesystem::create_symlink(controller->devicePath(), link);
        return controller;
    };
    std::unique_ptr<ctrsim::Controller> controller = plugIn();
    RecordedMessages messages;
    SerialConnectionOptions options;
    options.timing = fastTiming();
    options.messages = &messages;
    options.devicePath = [&](int) { return link.string(); };
    CSerialConnection connection(1, std::move(options));
    ASSERT_TRUE(eventually([&] { return connection.getOnlineState() == 1; }));

    for (int loss = 1; loss <= 2; ++loss) {
        SCOPED_TRACE(loss);
        // Both go away, the terminal and its name, so that the reader can neither go on reading
        // nor open the device again.
        controller.reset();
        std::filesystem::remove(link);
        ASSERT_TRUE(eventually([&] { return connection.getOnlineState() == 0; }));
        // Many cycles of a lost line, one message.
        const uint64_t cycles = connection.pollCycles();
        ASSERT_TRUE(eventually([&] { return connection.pollCycles() > cycles + 10; }));
        EXPECT_EQ(connection.getOnlineState(), 0);
        ASSERT_EQ(messages.numbers.size(), static_cast<std::size_t>(loss));
        EXPECT_TRUE(messages.numbers.back() == 10013 || messages.numbers.back() == 10016) << messages.numbers.back();

        controller = plugIn();
        EXPECT_TRUE(eventually([&] { return connection.getOnlineState() == 1; }));
        // Coming back brings no message of its own; the count still equals the losses.
        EXPECT_EQ(messages.numbers.size(), static_cast<std::size_t>(loss));
        // The parameters come back with the device.
        EXPECT_TRUE(eventually([&] {
            double value = 0;
            connection.readValue(serialElement(1, 4, 4, "8", 2), value);
            return value == 900;
        }));
    }
    // A key while the line is lost goes nowhere and says nothing more.
    controller.reset();
    std::filesystem::remove(link);
    ASSERT_TRUE(eventually([&] { return connection.getOnlineState() == 0; }));
    connection.sendKey(5);
    // Asked only to deliver messages that may be waiting, so that one caused by the key would be
    // counted.
    connection.getOnlineState();
    // Two losses in the loop and the one just made give three; the key added none.
    EXPECT_EQ(messages.numbers.size(), 3U);
}
