// ctr-session's parameter files on the serial link: the parameters fetched from the simulated
// controller saved as parameter XML, and a .par file loaded into the parameter image of the
// visualised controller when its head fits the project that the switches stand in for; in a
// simulation such a file is sent to the simulation library. A saved set loaded and sent gives the
// controller back the very bytes it had.

#include "fundel/Fundel.h"
#include "platform/ByteOrder.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "support/CtrsimProcess.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SerialLinkSession.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/ProjectImage.h"
#include "tools/ctrsim/SerialController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// The controller's parameter image: length 64, device id 0, version 0 in the PC's order.
std::string parameterImage(uint8_t mode) {
    std::string image(64, '\0');
    image[0] = 64;
    image[12] = static_cast<char>(mode);
    return image;
}

// ctr-session on the controller's device, online long enough for a busy machine: the parameters
// fetched, then the steps.
Outcome fetchingSession(const std::filesystem::path& project, const std::string& device,
                        const std::vector<std::string>& steps) {
    std::vector<std::string> arguments{"--project", project.string(), "--device",      device,
                                       "--seconds", onlineSeconds,    "--fetch-params"};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    return runTool(sessionProgram, arguments);
}

} // namespace

TEST(CtrSessionParameterFiles, FetchedParametersAreSavedInReverseOrderWithTheHead) {
    const TempFolder project;
    copySerialLinkProject(project);
    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    const std::filesystem::path saved = project / "saved.xml";
    const Outcome outcome =
        runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(),
                                 "--fetch-params", "--save-params", saved.string(), "--seconds", onlineSeconds});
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
        const Outcome outcome =
            runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(),
                                     "--fetch-params", "--load-params", (project / "set.par").string(), "--device-id",
                                     c.deviceId, "--param-version", "0", "--read", "--seconds", onlineSeconds});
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

// The operator's round trip on the sample: the controller's parameters saved to a file, the same
// file loaded and sent back. The controller's parameter image, as the controller itself prints it,
// ends byte for byte as it began, and the parameters can be fetched again afterwards.
TEST(CtrSessionParameterFiles, ASavedSetLoadedAndSentLeavesTheControllersImageAsItWas) {
    const TempFolder project;
    copySampleProject(project.path());
    // Parameters at the root and in sub-modules, numbers and texts, one text filling its element.
    std::vector<std::string> switches{"--serial", "--project", project.path().string()};
    for (const char* value :
         {"counter=42", "Pump.Mode=2", "Pump.Label=Hallo", "Pump2.Note=Filter neu", "Pump.Motor.Speed=1",
          "Tank.Level=42.5", "Tank.Pressure=1.5", "level=12.5", "Doser.Label=ABCDEFGHIJKLMNOPQRSTU"}) {
        switches.insert(switches.end(), {"--value", value});
    }
    CtrsimProcess controller(switches);
    ASSERT_FALSE(controller.device().empty()) << controller.errors();
    // The controller prints its image a moment after its device path.
    const std::string imageLine = "parameter image ";
    const auto images = [&] { return controller.linesStartingWith(imageLine); };
    ASSERT_TRUE(controller.waitForLinesStartingWith(imageLine)) << controller.output();
    ASSERT_EQ(images().size(), 1U) << controller.output();
    const std::string before = images().front();
    auto session = [&](const std::vector<std::string>& steps) {
        return fetchingSession(project.path(), controller.device(), steps);
    };

    const std::filesystem::path file = project / "p.xml";
    const Outcome saved = session({"--save-params", file.string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const Outcome sent = session({"--load-params", file.string(), "--send-params"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    // Nothing missing, nothing foreign: neither a question nor a message.
    EXPECT_EQ(sent.err.find("question"), std::string::npos) << sent.err;
    EXPECT_EQ(sent.err.find("message"), std::string::npos) << sent.err;
    ASSERT_TRUE(controller.waitForLine("parameter header 168 0 0")) << controller.output();
    EXPECT_EQ(controller.count("parameter header 168 0 0"), 1U) << controller.output();
    ASSERT_TRUE(controller.waitForLinesStartingWith(imageLine, 2)) << controller.output();
    EXPECT_EQ(images().back(), before);

    const std::size_t fetchesBefore = controller.count("parameters read");
    const Outcome fetched = session({"--read"});
    ASSERT_EQ(fetched.exitCode, 0) << fetched.err;
    EXPECT_GT(controller.count("parameters read"), fetchesBefore);
    for (const char* line : {"20\tPump.Mode\t2", "22\tPump.Motor.Speed\t1", "18\tcounter\t42", "online 1"}) {
        EXPECT_NE(("\n" + fetched.out).find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n"
                                                                                                 << fetched.out;
    }
}

// A file of another project lacks Tank.Pressure, whose default has no value here: the controller
// gets the pattern that reads back as no value, never a number that would show as one.
TEST(CtrSessionParameterFiles, AParameterWithoutValueSentReadsBackAsNoValue) {
    const TempFolder project;
    copySampleProject(project.path());
    CtrsimProcess controller({"--serial", "--project", project.path().string(), "--value", "Tank.Pressure=1.5"});
    ASSERT_FALSE(controller.device().empty()) << controller.errors();
    auto session = [&](const std::vector<std::string>& steps) {
        return fetchingSession(project.path(), controller.device(), steps);
    };
    const std::filesystem::path file = project / "p.xml";
    const Outcome saved = session({"--save-params", file.string(), "--read"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    ASSERT_NE(saved.out.find("\tTank.Pressure\t150\n"), std::string::npos) << saved.out;
    const std::string text = platform::readFileBytes(file).value_or("");
    const std::regex pressure("<[^<>]*Name=\"Tank\\.Pressure\"[^<>]*>");
    ASSERT_TRUE(std::regex_search(text, pressure)) << text;
    const std::filesystem::path other = project / "other.xml";
    std::ofstream(other, std::ios::binary) << std::regex_replace(text, pressure, "");

    const Outcome sent = session({"--load-params", other.string(), "--send-params", "--fetch-params", "--read"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_NE(sent.out.find("\tTank.Pressure\tnovalue\n"), std::string::npos) << sent.out;
}

// A parameter whose model forces the float type travels through the file as the float it is: the
// controller receives its IEEE bytes, also of a value that four decimals cannot hold.
TEST(CtrSessionParameterFiles, AForcedFloatLoadedAndSentArrivesAsItsIeeeBytes) {
    constexpr std::size_t gainOffset = 8;
    for (const float gain : {1.5F, 1.0F / 3.0F}) {
        SCOPED_TRACE(gain);
        const TempFolder project;
        const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "program-wiring";
        for (const char* name : {"modul.xml", "struct.lst", "statmach.txt", "config.ini"}) {
            std::filesystem::copy_file(fixture / name, project / name);
        }
        ctrsim::SerialControllerState state;
        {
            const FundelRun fundel;
            std::string error;
            std::vector<std::string> warnings;
            const std::optional<ctrsim::ProjectImage> image =
                ctrsim::ProjectImage::load(project.path(), error, warnings);
            ASSERT_TRUE(image) << error;
            state = image->state(0, 1);
        }
        // The model's device id and parameter version, and the float in the controller.
        platform::storeLittleEndian<int16_t>(state.parameters.data() + 2, 7);
        platform::storeLittleEndian<int16_t>(state.parameters.data() + 4, 3);
        platform::storeLittleEndian(state.parameters.data() + gainOffset, platform::floatBits(gain));
        const ctrsim::Bytes before = state.parameters;
        ctrsim::SerialController model(std::move(state));
        ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
        const std::vector<std::string> base{
            "--project", project.path().string(), "--device",      controller.devicePath(),
            "--seconds", onlineSeconds,           "--fetch-params"};
        const std::filesystem::path file = project / "set.xml";
        std::vector<std::string> save = base;
        save.insert(save.end(), {"--save-params", file.string()});
        const Outcome saved = runTool(sessionProgram, save);
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
        model.change([](ctrsim::SerialControllerState& s) {
            platform::storeLittleEndian(s.parameters.data() + gainOffset, platform::floatBits(9.0F));
        });

        std::vector<std::string> load = base;
        load.insert(load.end(), {"--load-params", file.string(), "--send-params", "--read"});
        const Outcome loaded = runTool(sessionProgram, load);
        ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
        const ctrsim::SerialControllerState after = model.state();
        ASSERT_EQ(after.parameterPieces.size(), 1U);
        const ctrsim::Bytes& piece = after.parameterPieces.front();
        ASSERT_GE(piece.size(), gainOffset + 4);
        EXPECT_EQ(platform::loadLittleEndian<uint32_t>(piece.data() + gainOffset), platform::floatBits(gain));
        EXPECT_EQ(after.parameters, before);
        EXPECT_NE(loaded.out.find("1\tgain\t" + platform::roundTripFloatText(gain) + "\n"), std::string::npos)
            << loaded.out;
    }
}

// The comparison protocol names what it lists: the project's parameters the file lacks, and the
// file's entries the project does not have, each under its heading.
TEST(CtrSessionParameterFiles, TheComparisonProtocolListsUnderItsHeadings) {
    const TempFolder project;
    copySerialLinkProject(project);
    project.write("set.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SDL><PAR_HEADER GERAET_ID=\"0\" "
                             "PARAM_LEN=\"64\" PARAM_VER=\"0\"/><PARAMETERS><ELEMENT Name=\"Ctrl.Mode\" Wert=\"5\"/>"
                             "<ELEMENT Name=\"Ctrl.Unknown\" Wert=\"1\"/></PARAMETERS></SDL>");
    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    const Outcome outcome = runTool(
        sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(), "--fetch-params",
                         "--load-params", (project / "set.xml").string(), "--read", "--seconds", onlineSeconds});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("10\tCtrl.Mode\t5\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.err.find("question 30068"), std::string::npos) << outcome.err;
    const std::string dashes = " :\r\n----------------------------------------------";
    const std::string protocol = project.read("ParamProtokoll.txt");
    const std::size_t missing =
        protocol.find("\r\nParameter des Projekts, die in der Datei fehlen (Standardwert verwendet)" + dashes);
    const std::size_t foreign =
        protocol.find("\r\n\r\nParameter der Datei, die es im Projekt nicht gibt (ignoriert)" + dashes);
    ASSERT_EQ(missing, 0U) << protocol;
    ASSERT_NE(foreign, std::string::npos) << protocol;
    EXPECT_NE(protocol.find("\r\n\tCtrl.Limit (", missing), std::string::npos) << protocol;
    EXPECT_NE(protocol.find("\r\n\tCtrl.Offset (", missing), std::string::npos) << protocol;
    EXPECT_TRUE(protocol.ends_with("(ignoriert)" + dashes + "\r\n\tCtrl.Unknown")) << protocol;
}

// A file's value beyond what its element's type holds is refused as one beyond the element's range
// is: message 30069 names the standard value, which the controller gets, the session says which
// file did not load as it stands and ends with 1. Before, 99999999999 and 4294967295 wrapped into numbers that passed
// the range check.
TEST(CtrSessionParameterFiles, AValueBeyondItsRangeOrTypeIsRefusedNotWrapped) {
    const TempFolder project;
    copySampleProject(project.path());
    CtrsimProcess controller({"--serial", "--project", project.path().string(), "--value", "Tank.Level=42.5"});
    ASSERT_FALSE(controller.device().empty()) << controller.errors();
    auto session = [&](const std::vector<std::string>& steps) {
        return fetchingSession(project.path(), controller.device(), steps);
    };
    const std::filesystem::path file = project / "p.xml";
    const Outcome saved = session({"--save-params", file.string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const std::string text = platform::readFileBytes(file).value_or("");
    const std::regex level("Name=\"Tank\\.Level\" Wert=\"[^\"]*\"");
    ASSERT_TRUE(std::regex_search(text, level)) << text;
    struct Case {
        const char* value;
        bool refused;
        const char* read; // in the element's steps of 0.1
    };
    const Case cases[] = {
        {"99999999999", true, "500"}, {"4294967295", true, "500"}, {"1001", true, "500"}, {"333", false, "333"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::filesystem::path other = project / "other.xml";
        std::ofstream(other, std::ios::binary | std::ios::trunc)
            << std::regex_replace(text, level, std::string("Name=\"Tank.Level\" Wert=\"") + c.value + "\"");
        const Outcome sent = session({"--load-params", other.string(), "--send-params", "--read"});
        EXPECT_EQ(sent.exitCode, c.refused ? 1 : 0) << sent.out << sent.err;
        // Message 30069 with the standard value and the element.
        EXPECT_EQ((sent.out + sent.err).find("50.0\nTank.Level") != std::string::npos, c.refused)
            << sent.out << sent.err;
        EXPECT_EQ(sent.err.find("--load-params: 1 value(s) of") != std::string::npos, c.refused) << sent.err;
        EXPECT_NE(sent.out.find(std::string("\tTank.Level\t") + c.read + "\n"), std::string::npos) << sent.out;
    }
}

// A send with nothing fetched or loaded has nothing to send: the session says so and ends with 1,
// and the controller receives no piece, rather than an empty set passing for one it took.
TEST(CtrSessionParameterFiles, ASendWithNothingFetchedEndsWithItsReason) {
    const TempFolder project;
    copySerialLinkProject(project);
    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    const Outcome outcome = runTool(sessionProgram, {"--project", project.path().string(), "--device",
                                                     controller.devicePath(), "--send-params", "--seconds",
                                                     onlineSeconds});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("no parameters to send"), std::string::npos) << outcome.err;
    EXPECT_TRUE(model.state().parameterPieces.empty());
}

namespace {

// The sample with the element list its design compilation writes, whose names begin with "Root.".
void compiledSample(const TempFolder& project) {
    copySampleProject(project.path());
    const TempFolder compiled;
    const Outcome compile = runDump(project.path(), {"--compile", compiled.path().string()});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    std::filesystem::copy_file(compiled / "struct.lst", project / "struct.lst",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_NE(project.read("struct.lst").find("\tRoot.Tank.Level\t"), std::string::npos);
}

const std::string imageLine = "parameter image ";

} // namespace

// A set saved from one controller with the compilation's own element list, loaded and sent to
// another controller of the project: the other's parameter image ends byte for byte as the first's.
TEST(CtrSessionParameterFiles, ASetSavedWithTheCompiledListLoadsIntoAnotherControllerExactly) {
    const TempFolder project;
    ASSERT_NO_FATAL_FAILURE(compiledSample(project));
    std::vector<std::string> switches{"--serial", "--project", project.path().string()};
    for (const char* value : {"Root.Tank.Level=70", "Root.setpoint=2.5", "Root.counter=7", "Root.Pump.Label=Hallo"}) {
        switches.insert(switches.end(), {"--value", value});
    }
    CtrsimProcess first(switches);
    ASSERT_FALSE(first.device().empty()) << first.errors();
    ASSERT_TRUE(first.waitForLinesStartingWith(imageLine)) << first.output();
    const std::string saved = first.linesStartingWith(imageLine).front();
    const std::filesystem::path file = project / "p.xml";
    const Outcome save = fetchingSession(project.path(), first.device(), {"--save-params", file.string()});
    ASSERT_EQ(save.exitCode, 0) << save.err;

    CtrsimProcess second({"--serial", "--project", project.path().string()});
    ASSERT_FALSE(second.device().empty()) << second.errors();
    ASSERT_TRUE(second.waitForLinesStartingWith(imageLine)) << second.output();
    ASSERT_NE(second.linesStartingWith(imageLine).front(), saved) << "the controllers begin alike";
    const Outcome sent =
        fetchingSession(project.path(), second.device(), {"--load-params", file.string(), "--send-params"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    // Every name of the file is the project's: nothing missing, nothing foreign.
    EXPECT_EQ(sent.err.find("question"), std::string::npos) << sent.err;
    EXPECT_EQ(sent.err.find("message"), std::string::npos) << sent.err;
    ASSERT_TRUE(second.waitForLinesStartingWith(imageLine, 2)) << second.output();
    EXPECT_EQ(second.linesStartingWith(imageLine).back(), saved);
}

// A file without the pump's label: the label is sent as the model's standard text, not empty.
TEST(CtrSessionParameterFiles, ATextTheFileLacksIsSentAsItsStandardText) {
    const TempFolder project;
    ASSERT_NO_FATAL_FAILURE(compiledSample(project));
    CtrsimProcess controller(
        {"--serial", "--project", project.path().string(), "--value", "Root.Pump.Label=Hallo"});
    ASSERT_FALSE(controller.device().empty()) << controller.errors();
    const std::filesystem::path file = project / "p.xml";
    const Outcome save = fetchingSession(project.path(), controller.device(), {"--save-params", file.string()});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    const std::string text = platform::readFileBytes(file).value_or("");
    const std::regex label("<[^<>]*Name=\"Root\\.Pump\\.Label\"[^<>]*>");
    ASSERT_TRUE(std::regex_search(text, label)) << text;
    const std::filesystem::path other = project / "other.xml";
    std::ofstream(other, std::ios::binary) << std::regex_replace(text, label, "");

    const std::size_t images = controller.linesStartingWith(imageLine).size();
    const Outcome sent =
        fetchingSession(project.path(), controller.device(), {"--load-params", other.string(), "--send-params"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    ASSERT_TRUE(controller.waitForLinesStartingWith(imageLine, images + 1)) << controller.output();
    const ListPlace place = placeInList(project / "struct.lst", "Root.Pump.Label");
    ASSERT_EQ(place.size, 21U);
    std::string expected;
    for (std::size_t i = 0; i < place.size; ++i) {
        expected += platform::formatC("%02x", i < 5 ? static_cast<unsigned>("Pumpe"[i]) : 0U);
    }
    EXPECT_EQ(controller.linesStartingWith(imageLine).back().substr(2 * place.offset, 2 * place.size), expected);
}

// A parameter the controller held without value is saved as its no-value pattern; loaded back, that
// number is the file's no value, neither a value beyond the range nor a parameter the file lacks:
// the parameter goes back without value, also where the model gives it a standard value; the load
// is no refusal, asks nothing and lists nothing, and the other controller ends byte for byte as the
// first. Before, such a parameter got its standard value (Tank.Level 50.0, counter 0).
TEST(CtrSessionParameterFiles, AParameterSavedWithoutValueLoadsBackWithoutRefusal) {
    const TempFolder project;
    copySampleProject(project.path());
    // Without value: the link's pattern of a scaled parameter (one with a standard value, one
    // without), and a short's marker.
    CtrsimProcess first({"--serial", "--project", project.path().string(), "--value", "Tank.Level=-214748364.7",
                         "--value", "Tank.Pressure=-21474836.47", "--value", "counter=-32768", "--value",
                         "Pump.Mode=2"});
    ASSERT_FALSE(first.device().empty()) << first.errors();
    ASSERT_TRUE(first.waitForLinesStartingWith(imageLine)) << first.output();
    const std::string held = first.linesStartingWith(imageLine).front();
    const std::filesystem::path file = project / "p.xml";
    const Outcome saved = fetchingSession(project.path(), first.device(), {"--save-params", file.string(), "--read"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    ASSERT_NE(saved.out.find("\tTank.Level\tnovalue\n"), std::string::npos) << saved.out;
    ASSERT_NE(saved.out.find("\tTank.Pressure\tnovalue\n"), std::string::npos) << saved.out;

    CtrsimProcess second({"--serial", "--project", project.path().string(), "--value", "Tank.Level=42.5", "--value",
                          "Tank.Pressure=1.5", "--value", "counter=7"});
    ASSERT_FALSE(second.device().empty()) << second.errors();
    ASSERT_TRUE(second.waitForLinesStartingWith(imageLine)) << second.output();
    const Outcome sent = fetchingSession(project.path(), second.device(),
                                         {"--load-params", file.string(), "--send-params", "--fetch-params", "--read"});
    EXPECT_EQ(sent.exitCode, 0) << sent.out << sent.err;
    EXPECT_EQ(sent.err.find("--load-params"), std::string::npos) << sent.err;
    EXPECT_EQ(sent.err.find("question"), std::string::npos) << sent.err;
    EXPECT_EQ(sent.err.find("message"), std::string::npos) << sent.err;
    EXPECT_EQ(project.read("ParamProtokoll.txt"), "");
    EXPECT_NE(sent.out.find("\tTank.Level\tnovalue\n"), std::string::npos) << sent.out;
    EXPECT_NE(sent.out.find("\tTank.Pressure\tnovalue\n"), std::string::npos) << sent.out;
    ASSERT_TRUE(second.waitForLinesStartingWith(imageLine, 2)) << second.output();
    EXPECT_EQ(second.linesStartingWith(imageLine).back(), held);
}
