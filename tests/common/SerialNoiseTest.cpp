// Noise on the serial line: bytes in front of an answer, runs of noise that happen to sum like an
// answer, answers that noise or a deaf controller spoiled. The link takes only what the controller
// of the project sent; everything else is no value.

#include "SerialRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using ctrsim::Bytes;

namespace {

constexpr uint8_t ack = 0xAA;

// The lengths of tests/fixtures/serial-link, which the demo controller holds.
void listLengths(SerialConnectionOptions& options) {
    options.ioLength = 32;
    options.flagLength = 32;
    options.paramLength = 64;
}

// The polls are driven by the test, one cycle at a time.
void withoutReader(SerialConnectionOptions& options) {
    listLengths(options);
    options.readerThread = false;
}

// A run of noise whose byte sum is that of an answer: [n][x][x][n bytes][check].
Bytes noiseFrame(std::size_t n, uint8_t first) {
    Bytes data(n, 0x33);
    data[0] = first;
    return ctrsim::serialAnswer(data);
}

// Answers each plain poll with an acknowledge, `before`, and then the controller's answer unless
// `answer` is false.
ctrsim::Handler pollsWith(ctrsim::Handler inner, Bytes before, bool answer) {
    return [inner = std::move(inner), before, answer](const ctrsim::Request& request) {
        Bytes reply = inner(request);
        if (request.cmd1 != 18 || request.cmd2 != 0 || reply.empty() || reply[0] != ack) {
            return reply;
        }
        Bytes noisy{ack};
        noisy.insert(noisy.end(), before.begin(), before.end());
        if (answer) {
            noisy.insert(noisy.end(), reply.begin() + 1, reply.end());
        }
        return noisy;
    };
}

bool statusIsTheControllers(SerialRig& rig) {
    const ctrsim::SerialControllerState state = rig.model.state();
    rig.connection->lock();
    const bool same = std::memcmp(rig.connection->memoryImage(CConnection::statusArea), state.status.data(),
                                  state.status.size()) == 0;
    rig.connection->unlock();
    return same;
}

} // namespace

TEST(SerialNoise, NoiseThatSumsLikeAnAnswerNeverReachesTheImagesNorTakesTheLinkOnline) {
    struct Case {
        const char* name;
        Bytes noise;
        // The controller's answer follows the noise.
        bool answer;
    };
    std::mt19937 random(109);
    Bytes fiveBytes(5);
    for (uint8_t& byte : fiveBytes) {
        byte = static_cast<uint8_t>(random());
    }
    const Case cases[] = {
        {"a short answer's form of another length", noiseFrame(20, 9), false},
        {"the length of a plain answer without its head", noiseFrame(74, 9), false},
        {"the form of a short answer, another flag offset", noiseFrame(68, 9), false},
        {"a summing run in front of the answer", noiseFrame(20, 9), true},
        {"five noise bytes in front of the answer", fiveBytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialRig rig(ctrsim::demoSerialState(), withoutReader);
        rig.controller.setHandler(pollsWith(rig.model.handler(), c.noise, c.answer));
        rig.connection->lock();
        std::memset(rig.connection->memoryImage(CConnection::statusArea), 0xEE, 64);
        rig.connection->unlock();
        for (int cycle = 0; cycle < 4; ++cycle) {
            rig.connection->pollCycle(false);
            EXPECT_EQ(rig.connection->getOnlineState(), c.answer ? 1 : 0);
            EXPECT_EQ(rig.connection->flagOffset(), c.answer ? 32 : 0);
            if (c.answer) {
                EXPECT_TRUE(statusIsTheControllers(rig));
            } else {
                EXPECT_EQ(rig.connection->memoryImage(CConnection::statusArea)[4], 0xEE);
            }
        }
    }
}

// Noise taken once for an answer set a flag offset that the parameter fetch, the next answer, kept.
TEST(SerialNoise, EveryAnswerTakenSetsTheFlagOffset) {
    SerialRig rig(ctrsim::demoSerialState(), [](SerialConnectionOptions& options) { options.readerThread = false; });
    // Without the list's lengths a short answer of any length is taken; its first byte is the
    // flag offset.
    rig.controller.setHandler(pollsWith(rig.model.handler(), noiseFrame(20, 9), false));
    rig.connection->pollCycle(false);
    ASSERT_EQ(rig.connection->flagOffset(), 9);
    // The link holds to the form it was answered in until it gives the line up as lost.
    rig.controller.setHandler(rig.model.handler());
    for (int cycle = 0; cycle <= CSerialConnection::frameTries && rig.connection->flagOffset() != 32; ++cycle) {
        rig.connection->pollCycle(true);
    }
    EXPECT_EQ(rig.connection->flagOffset(), 32);
}

// Every form a controller may answer in brings it online and into the images exactly: the long
// answer, the short one (the flag offset, three bytes, the status image) in its length or in a full
// frame, and the first style's status image in its length or in a full frame of 255 data bytes.
TEST(SerialNoise, EveryAnswerFormIsTakenExactly) {
    struct Case {
        const char* name;
        int comStyle;
        bool shortAnswers;
        bool fullAnswers;
        int flagOffset;
    };
    const Case cases[] = {
        {"long", 1, false, false, 32},
        {"short", 1, true, false, 32},
        {"short in a full frame", 1, true, true, 32},
        {"first style", 0, false, false, 0},
        {"first style in a full frame", 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrsim::SerialControllerState state = ctrsim::demoSerialState(0, c.comStyle);
        state.shortAnswers = c.shortAnswers;
        state.fullAnswers = c.fullAnswers;
        SerialRig rig(state, withoutReader);
        for (int cycle = 0; cycle < 3; ++cycle) {
            rig.connection->pollCycle(false);
            EXPECT_EQ(rig.connection->getOnlineState(), 1);
            EXPECT_EQ(rig.connection->flagOffset(), c.flagOffset);
            EXPECT_TRUE(statusIsTheControllers(rig));
        }
    }
}

// Noise that forms a frame of the short answer's length, flag offset and sum, in front of the
// controller's answer of whatever form: it never reaches the images, whether it comes right
// behind the acknowledge, behind other noise, before the controller's first answer or later.
TEST(SerialNoise, AMadeUpAnswerInFrontOfTheControllersNeverReachesTheImages) {
    struct Case {
        const char* name;
        int comStyle;
        bool shortAnswers;
        int noiseBytes;
        int after;
    };
    const Case cases[] = {
        {"long answers, first poll", 1, false, 0, 0},
        {"long answers, later, behind noise", 1, false, 300, 2},
        {"short answers, first poll", 1, true, 0, 0},
        {"short answers, later", 1, true, 0, 2},
        {"short answers, later, behind noise", 1, true, 300, 2},
        {"first style, first poll", 0, false, 0, 0},
        {"first style, later, behind noise", 0, false, 300, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrsim::SerialControllerState state = ctrsim::demoSerialState(0, c.comStyle);
        state.shortAnswers = c.shortAnswers;
        SerialRig rig(state, withoutReader);
        ctrsim::Fault forge{ctrsim::Fault::Kind::Forge, 18, 1000, 1000, c.after, c.noiseBytes};
        forge.forgedHead = c.comStyle == 0 ? Bytes{} : Bytes{32, 0, 0, 0};
        forge.forgedLength = forge.forgedHead.size() + state.status.size();
        rig.controller.addFault(forge);
        rig.connection->lock();
        std::memset(rig.connection->memoryImage(CConnection::statusArea), 0xEE, 64);
        rig.connection->unlock();
        for (int cycle = 0; cycle < 6; ++cycle) {
            rig.connection->pollCycle(false);
            EXPECT_EQ(rig.connection->getOnlineState(), 1);
            EXPECT_TRUE(statusIsTheControllers(rig)) << "cycle " << cycle;
        }
    }
}

TEST(SerialNoise, ABadAnswerToTheParameterFetchIsAskedAgainWithinTheTries) {
    struct Case {
        int badAnswers;
        int32_t result;
    };
    for (const Case c : {Case{1, 0}, Case{4, 0}, Case{5, -2}}) {
        SCOPED_TRACE(c.badAnswers);
        SerialRig rig(ctrsim::demoSerialState(), listLengths);
        ASSERT_TRUE(rig.online());
        rig.controller.addFault({ctrsim::Fault::Kind::Garble, 153, c.badAnswers});
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(rig.connection->readParameters(), c.result);
        // Used-up tries end the fetch, without waiting for its time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(CSerialConnection::parameterWaitMs));
        if (c.result == 0) {
            double value = 0;
            rig.connection->readValue(serialElement(1, 4, 4, "8", 2), value);
            EXPECT_EQ(value, 900);
        }
    }
}

// A controller that never acknowledges the parameter pieces: the set that was not taken is no
// value, and the controller's own parameters come back with the next fetch.
TEST(SerialNoise, AParameterSetTheControllerDidNotTakeReadsAsNoValueNotAsWritten) {
    SerialRig rig(ctrsim::demoSerialState(), listLengths);
    ASSERT_TRUE(rig.online());
    ASSERT_EQ(rig.connection->readParameters(), 0);
    const comm_element limit = serialElement(1, 4, 4, "8", 2);
    rig.controller.setHandler([inner = rig.model.handler()](const ctrsim::Request& request) {
        return request.cmd1 == 136 ? Bytes{} : inner(request);
    });
    struct Way {
        const char* name;
        std::function<int32_t()> write;
    };
    const Way ways[] = {
        {"a value", [&] { return rig.connection->writeValue(limit, 1500, "test"); }},
        {"a set",
         [&] {
             std::vector<uint8_t> block(rig.connection->memoryImage(CConnection::parameterArea),
                                        rig.connection->memoryImage(CConnection::parameterArea) + 64);
             block[8] = 0x77;
             return rig.connection->sendParameterBlock(reinterpret_cast<int16_t*>(block.data()));
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(eventually([&] {
            double value = 0;
            rig.connection->readValue(limit, value);
            return value == 900;
        }));
        EXPECT_EQ(way.write(), CSerialConnection::pieceFailed);
        for (int i = 0; i < 20; ++i) {
            double value = 0;
            rig.connection->readValue(limit, value);
            EXPECT_TRUE(value == 900 || value == noValue) << value;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(rig.model.state().parameters[8], 900 & 0xFF);
    }
}
