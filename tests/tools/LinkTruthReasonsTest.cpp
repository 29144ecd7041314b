// Every failure of the serial link names its reason in ctr-session's words: a parameter length
// that does not fit struct.lst, a parameter set that went only in part, and noise that is not
// taken for a controller whose answers do not fit the list.

#include "support/CtrsimProcess.h"
#include "support/TempFolder.h"
#include "tools/SerialLinkSession.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/SerialController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The controller's parameters are 64 bytes, the PC's struct.lst says 48: the fetch fails naming
// both lengths, as a poll answer that does not fit does.
TEST(LinkTruth, AFetchOfParametersOfAnotherLengthNamesTheLengths) {
    const TempFolder controllerProject;
    copySerialLinkProject(controllerProject);
    CtrsimProcess controller({"--serial", "--project", controllerProject.path().string()});
    ASSERT_FALSE(controller.device().empty()) << controller.errors();
    const TempFolder project;
    copySerialLinkProject(project);
    ASSERT_TRUE(changeStructListLength(project, "64 ParamLen", 48));

    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.device(),
                                 "--fetch-params", "--seconds", onlineSeconds});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("ctr-session: --fetch-params answered -2: "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("announces IOLen 32, FlagLen 32 and ParamLen 64, struct.lst gives IOLen 32, FlagLen "
                               "32 and ParamLen 48"),
              std::string::npos)
        << outcome.err;
}

// No piece of the set arrives: the send says how many pieces went and that the controller's
// parameters were fetched again.
TEST(LinkTruth, ASendThatFailedSaysHowManyPiecesWentAndThatTheSetWasFetchedAgain) {
    const TempFolder project;
    copySerialLinkProject(project);
    CtrsimProcess controller({"--serial", "--project", project.path().string(), "--fault", "ignore:136:1000000"});
    ASSERT_FALSE(controller.device().empty()) << controller.errors();
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.device(),
                                 "--fetch-params", "--send-params", "--seconds", onlineSeconds});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("ctr-session: --send-params answered -254: piece 1 of 1 was not acknowledged in 5 "
                               "tries: 0 of 1 pieces went before it, and the controller may hold none, some or all "
                               "of the set; the controller's parameters were fetched again\n"),
              std::string::npos)
        << outcome.err;
}

// A controller that sends only noise behind its acknowledges: a run of bytes that has a frame's
// length and sum but more bytes behind it is noise, not an answer that does not fit struct.lst. The
// same frame alone, where the line goes quiet after it, is such an answer.
TEST(LinkTruth, NoiseIsNeverToldAsAnAnswerThatDoesNotFitStructLst) {
    // A frame of 184 data bytes with a right check byte.
    ctrsim::Bytes frame{184, 0, 0};
    for (int i = 0; i < 184; ++i) {
        frame.push_back(static_cast<uint8_t>(i * 37 + 11));
    }
    unsigned sum = 0;
    for (const uint8_t byte : frame) {
        sum += byte;
    }
    frame.push_back(static_cast<uint8_t>(0xAA - sum));
    struct Case {
        const char* name;
        ctrsim::Bytes behind;
        bool told;
    };
    const Case cases[] = {
        {"noise", {0x13, 0x37, 0x00, 0xFE, 0x42, 0x99}, false},
        {"a whole answer", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrsim::Controller controller(
            [&](const ctrsim::Request& request) {
                const bool poll = request.cmd1 == 18 || request.cmd1 == 153;
                return poll ? ctrsim::concat({{ctrsim::acknowledge}, frame, c.behind})
                            : ctrsim::Bytes{ctrsim::acknowledge};
            },
            ctrsim::Framing::Serial);
        const TempFolder project;
        copySerialLinkProject(project);
        const Outcome outcome = runTool(sessionProgram, {"--project", project.path().string(), "--device",
                                                         controller.devicePath(), "--read", "--seconds", "2"});
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        EXPECT_EQ(outcome.err.find("poll answer of 184 data bytes does not fit struct.lst") != std::string::npos,
                  c.told)
            << outcome.err;
        EXPECT_EQ(outcome.err.find("did not answer within 2 s") != std::string::npos, !c.told) << outcome.err;
    }
}
