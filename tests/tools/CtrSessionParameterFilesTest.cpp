// ctr-session's parameter files on the serial link: the parameters fetched from the simulated
// controller saved as parameter XML, and a .par file loaded into the parameter image of the
// visualised controller when its head fits the project that the switches stand in for; in a
// simulation such a file is sent to the simulation library.

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/SerialLinkSession.h"
#include "tools/LumenoDumpRun.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/SerialController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The controller's parameter image: length 64, device id 0, version 0 in the PC's order.
std::string parameterImage(uint8_t mode) {
    std::string image(64, '\0');
    image[0] = 64;
    image[12] = static_cast<char>(mode);
    return image;
}

} // namespace

TEST(CtrSessionParameterFiles, FetchedParametersAreSavedInReverseOrderWithTheHead) {
    const TempFolder project;
    copySerialLinkProject(project);
    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    const std::filesystem::path saved = project / "saved.xml";
    const Outcome outcome = runTool(sessionProgram, {"--project", project.path().string(), "--device",
                                                     controller.devicePath(), "--fetch-params", "--save-params",
                                                     saved.string(), "--seconds", "1"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::string xml = project.read("saved.xml");
    // Written by the plug-in library, whose head lists its attributes by name.
    EXPECT_NE(xml.find("<PAR_HEADER GERAET_ID=\"0\" PARAM_LEN=\"64\" PARAM_VER=\"0\"/>"), std::string::npos) << xml;
    const std::size_t offset = xml.find("<ELEMENT Name=\"Ctrl.Offset\" Wert=\"-42\"/>");
    const std::size_t mode = xml.find("<ELEMENT Name=\"Ctrl.Mode\" Wert=\"3\"/>");
    const std::size_t limit = xml.find("<ELEMENT Name=\"Ctrl.Limit\"");
    ASSERT_NE(offset, std::string::npos) << xml;
    ASSERT_NE(mode, std::string::npos) << xml;
    ASSERT_NE(limit, std::string::npos) << xml;
    EXPECT_LT(offset, mode);
    EXPECT_LT(mode, limit);
}

TEST(CtrSessionParameterFiles, AParFileIsTakenOnlyWhenItsHeadFitsTheProject) {
    struct Case {
        const char* deviceId;
        std::string file;
        bool taken;
        const char* message;
    };
    const std::vector<Case> cases{
        {"0", parameterImage(5), true, nullptr},
        {"9", parameterImage(5), false, "message 10035"},
        {"0", parameterImage(5).substr(0, 40), false, "message 10030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceId);
        const TempFolder project;
        copySerialLinkProject(project);
        project.write("set.par", c.file);
        ctrsim::SerialController model(ctrsim::demoSerialState());
        ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
        const Outcome outcome = runTool(
            sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(), "--fetch-params",
                             "--load-params", (project / "set.par").string(), "--device-id", c.deviceId,
                             "--param-version", "0", "--read", "--seconds", "1"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        // A visualisation with a controller takes the file into its image and recording only.
        EXPECT_TRUE(model.state().parameterPieces.empty());
        EXPECT_NE(outcome.out.find(c.taken ? "10\tCtrl.Mode\t5\n" : "10\tCtrl.Mode\t3\n"), std::string::npos)
            << outcome.out;
        if (c.message) {
            EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        }
    }
}

TEST(CtrSessionParameterFiles, AParFileSentToTheSimulationLibraryArrivesAsItsImage) {
    struct Case {
        const char* deviceId;
        std::string file;
        bool sent;
        const char* message;
    };
    std::string values = parameterImage(5);
    for (std::size_t i = 16; i < values.size(); ++i) {
        values[i] = static_cast<char>(i);
    }
    const std::vector<Case> cases{
        {"0", values, true, nullptr},
        {"9", values, false, "message 10035"},
        {"0", values.substr(0, 40), false, "message 10030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceId);
        const TempFolder project;
        copySerialLinkProject(project);
        std::filesystem::copy_file(std::string(TEST_BIN_DIR) + "/sim.so", project / "sim.so");
        project.write("set.par", c.file);
        const std::filesystem::path sent = project / "sent.bin";
        const ScopedVariable keep("SIMLIB_PARAMS", sent.c_str());
        const Outcome outcome = runTool(sessionProgram, {"--project", project.path().string(), "--sim", "--load-params",
                                                         (project / "set.par").string(), "--device-id", c.deviceId,
                                                         "--param-version", "0"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        if (c.sent) {
            ASSERT_TRUE(std::filesystem::exists(sent));
            EXPECT_EQ(project.read("sent.bin"), c.file);
        } else {
            EXPECT_FALSE(std::filesystem::exists(sent));
        }
        if (c.message) {
            EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        }
    }
}
