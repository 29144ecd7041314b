// The program's own wiring of the controller side: the system set-up made with the program's options
// over a project imported by the plug-in library, talking over the serial link to the simulated
// controller. What the value interface, the set-up and the parameter files learn comes from the
// model (its defines, its forced types, its analysis mode), not from stand-ins.

#include "AppFakes.h"
#include "ProgramState.h"
#include "SetupWindowsFake.h"
#include "common/CommFakes.h"
#include "support/PlugInRunTest.h"
#include "support/ScopedVariable.h"
#include "support/SocketListener.h"
#include "support/WaitWithin.h"

#include "common/app/start/HostObjects.h"
#include "common/app/start/ProgramSetupOptions.h"
#include "common/app/start/SystemSetupAccess.h"
#include "common/setup/CSystemSetup.h"
#include "common/setup/PlugInAnswers.h"
#include "common/setup/PlugInDllConnectionHost.h"
#include "interfaces/PlugInSimulation.h"
#include "interfaces/PlugInStart.h"
#include "lumeno/api/HeadlessHost.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/HostObjects.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "platform/ByteOrder.h"
#include "platform/LocalSocket.h"
#include "platform/Numbers.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/ProjectImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr int32_t gainId = 1;
constexpr int32_t ratioId = 2;
constexpr int32_t countId = 3;
constexpr std::size_t gainOffset = 8;
constexpr std::size_t ratioOffset = 16;
constexpr std::size_t countOffset = 24;
constexpr int parameterLength = 32;

// The limit is generous: a loaded machine may take seconds to bring the link up.
bool waitUntil(const std::function<bool()>& condition) {
    return holdsWithin(peerAnswersSeconds, condition, std::chrono::milliseconds(10));
}

// The operator's choice of a file to save: the one the test names.
class ChoosingHost : public HeadlessHost {
public:
    std::optional<std::filesystem::path> askSaveFileName(const SaveFileRequest&) override {
        ++asked;
        return target;
    }
    std::filesystem::path target;
    int asked = 0;
};

struct QueuedMessages : FrameMessageSink {
    void post(FrameMessage) override {}
    void send(FrameMessage) override {}
};

// A parameter image of the fixture as a .par file holds it: the head in the PC's order, the gain as a
// float, the ratio as a double, the count as a short.
std::string parameterFile(int16_t deviceId, int16_t version, float gain, double ratio, int16_t count) {
    std::string bytes(parameterLength, '\0');
    auto* at = reinterpret_cast<uint8_t*>(bytes.data());
    platform::storeLittleEndian<int16_t>(at, parameterLength);
    platform::storeLittleEndian<int16_t>(at + 2, deviceId);
    platform::storeLittleEndian<int16_t>(at + 4, version);
    platform::storeLittleEndian(at + gainOffset, platform::floatBits(gain));
    platform::storeLittleEndian(at + ratioOffset, platform::doubleBits(ratio));
    platform::storeLittleEndian<int16_t>(at + countOffset, count);
    return bytes;
}

class ProgramWiring : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "program-wiring";
        for (const char* name : {"modul.xml", "struct.lst", "config.ini", "statmach.txt"}) {
            std::filesystem::copy_file(fixture / name, dir / name);
        }
        run.setHost(&host);
    }
    void TearDown() override {
        hostAccess().host = nullptr;
        hostInterfaces().system.reset();
        setup.reset();
        run.setHost(nullptr);
        PlugInRunTest::TearDown();
    }

    // The model with `settings` in place of the fixture's controller settings.
    void useControllerSettings(const std::string& settings) {
        std::string xml = dir.read("modul.xml");
        const std::string old = "Ctr=\"MF=0, FP=1\"";
        xml.replace(xml.find(old), old.size(), "Ctr=\"" + settings + "\"");
        dir.write("modul.xml", xml);
    }

    // Imports the project's model as the program does, into `into` (the test's run or a case's).
    void importModel(uint16_t mode, PlugInRun& into) {
        setModeFlag(MODE_IMPORT_XML | mode);
        into.factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        into.factory->keepWindowStates = false;
        into.factory->import("modul.xml");
        ASSERT_NE(runModel().root, nullptr);
    }

    // Imports the model as the program does, starts the controller on the project's COM port and
    // makes the set-up with the program's options, hosting the plug-in's run.
    void start(bool simulate = false) {
        if (simulate) {
            std::filesystem::copy_file(std::filesystem::path(TEST_BIN_DIR) / "sim.so", dir / "sim.so");
            piLoadSimDLL();
        }
        ASSERT_NO_FATAL_FAILURE(importModel(simulate ? MODE_SIMULATE : MODE_VISUALIZE, run));

        std::string error;
        std::vector<std::string> warnings;
        const std::optional<ctrsim::ProjectImage> image = ctrsim::ProjectImage::load(dir.path(), error, warnings);
        ASSERT_TRUE(image) << error;
        ctrsim::SerialControllerState state = image->state(0, 1);
        // The controller's own head: the same device id and parameter version as the model's.
        platform::storeLittleEndian<int16_t>(state.parameters.data() + 2, 7);
        platform::storeLittleEndian<int16_t>(state.parameters.data() + 4, 3);
        model = std::make_unique<ctrsim::SerialController>(state);
        controller = std::make_unique<ctrsim::Controller>(model->handler(), ctrsim::Framing::Serial);
        std::filesystem::create_directories(config / "vorlane");
        config.write("vorlane/cclSerial.ini", "[Devices]\nCOM1=" + controller->devicePath() + "\n");

        program.state.startMode = simulate ? StartMode::Simulate : StartMode::Visualize;
        ProgramSetupWindows windows;
        windows.messages = &frameMessages;
        windows.owner = &windowsOwner;
        SystemSetupOptions options = programSetupOptions(program.state, application, windows);
        options.temporaryParent = temp.path();
        setup = std::make_unique<SystemSetup>(simulate, "", std::move(options));
        HostInterfaceHolders& holders = hostInterfaces();
        holders.system = std::make_unique<HostSystem>([this]() -> CSystemSetup* { return setup.get(); });
        holders.idLists = std::make_unique<HostGidVec>();
        hostAccess().host = &holders.host;
        piLateInit();
        ASSERT_TRUE(waitUntil([this, simulate] { return setup->isOnline() == (simulate ? 2 : 1); }));
        // The main frame's timer fetches the controller's parameters once it is online; until then
        // they have no value.
        comm().onTimer();
    }

    CCommInterface& comm() { return *setup->getCommInterface(); }

    std::vector<uint8_t> controllerParameters() const { return model->state().parameters; }

    // As the engine reads them: a forced float in read mode 1, everything else plainly.
    double readValue(int32_t id) {
        double value = id == gainId ? 1.0 : 0.0;
        comm().readDouble(id, value);
        return value;
    }

    ChoosingHost host;
    TempFolder temp;
    TempFolder config;
    ScopedVariable configHome{"XDG_CONFIG_HOME", config.path().c_str()};
    ProgramState program;
    QueuedMessages frameMessages;
    FakeSetupWindowsOwner windowsOwner;
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::unique_ptr<ctrsim::SerialController> model;
    std::unique_ptr<ctrsim::Controller> controller;
    std::unique_ptr<SystemSetup> setup;
};

TEST_F(ProgramWiring, OneObjectOfTheLibrarysExportsAnswersTheSetupAndTheValueInterface) {
    const SystemSetupOptions options = programSetupOptions(program.state, application, ProgramSetupWindows{});
    auto* answers = dynamic_cast<PlugInAnswers*>(options.plugIn.get());
    ASSERT_NE(answers, nullptr);
    EXPECT_EQ(dynamic_cast<PlugInAnswers*>(options.comm.plugIn.get()), answers);
    EXPECT_EQ(dynamic_cast<PlugInAnswers*>(options.comm.protocolPlugIn.get()), answers);
}

TEST_F(ProgramWiring, TheModelsDefinesAndForcedTypesReachTheValueInterface) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto& table = comm().valueTable();
    EXPECT_EQ(table.at(gainId).forcedType, 6);
    EXPECT_EQ(table.at(ratioId).forcedType, 7);
    EXPECT_EQ(table.at(countId).forcedType, -1);

    PlugInAnswers answers;
    int32_t version = 0;
    int32_t deviceId = 0;
    answers.getParamCheck(version, deviceId);
    EXPECT_EQ(version, 3);
    EXPECT_EQ(deviceId, 7);
    std::array<int16_t, 20> versions{};
    answers.getProjectVersions(versions);
    EXPECT_EQ(versions[0], 1);
    EXPECT_EQ(versions[1], 7);
    EXPECT_EQ(versions[5], 3);
    EXPECT_EQ(answers.getParameterUpdateTime(), 4);
    // Without a simulation library there is no burst configuration.
    EXPECT_FALSE(answers.hasBurstConfig());
}

TEST_F(ProgramWiring, AControllerIsComparedWithTheModelsVersions) {
    struct Case {
        const char* name;
        std::array<int16_t, 7> block;
        std::vector<int32_t> messages;
    };
    // 1, then DEVICE_ID, VERS_SOFT, VERS_KALI, VERS_SYSTEM, VERS_PARAM and VERS_PROC; the model
    // defines only the device id and the parameter version, the others answer 1.
    const std::vector<Case> cases{
        {"the same", {1, 7, 1, 1, 1, 3, 1}, {}},
        {"another parameter version", {1, 7, 1, 1, 1, 4, 1}, {10049}},
        {"another calibration and process version", {1, 7, 1, 2, 1, 3, 2}, {10047, 10050}},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueConnection connection;
        connection.onlineState = 1;
        connection.hasVersionBlock = true;
        std::copy(c.block.begin(), c.block.end(), connection.versionBlock.begin());
        auto local = std::make_shared<FakeApplication>();
        CCommInterface interface(&connection, nullptr, defaultCommInterfaceOptions(local));
        interface.checkVersionDynamics();
        EXPECT_EQ(local->messages, c.messages);
        EXPECT_TRUE(local->questions.empty());
    }
}

TEST_F(ProgramWiring, AFloatWrittenOverTheSerialLinkArrivesAsItsIeeeBytes) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(comm().writeDouble(gainId, 1.5), 0);
    ASSERT_EQ(comm().writeDouble(ratioId, 0.25), 0);
    const std::vector<uint8_t> parameters = controllerParameters();
    ASSERT_GE(parameters.size(), static_cast<std::size_t>(parameterLength));
    EXPECT_EQ(platform::loadLittleEndian<uint32_t>(parameters.data() + gainOffset), platform::floatBits(1.5F));
    EXPECT_EQ(platform::loadLittleEndian<uint64_t>(parameters.data() + ratioOffset), platform::doubleBits(0.25));
    EXPECT_DOUBLE_EQ(readValue(gainId), 1.5);
    EXPECT_DOUBLE_EQ(readValue(ratioId), 0.25);
}

TEST_F(ProgramWiring, TheOnlineFlagReachesTheRunTimeSystemAtTheNextTimerTick) {
    ASSERT_NO_FATAL_FAILURE(start());
    PlugInSystem* system = runModel().system.get();
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(system->isOnline());
    // What the main frame's timer does once per tick.
    SystemSetupAccess(*setup).updateOnlineStatus();
    EXPECT_TRUE(system->isOnline());
}

TEST_F(ProgramWiring, SavedParametersLoadBackWithTheirFloats) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(comm().writeDouble(gainId, 1.5), 0);
    ASSERT_EQ(comm().writeDouble(ratioId, 0.25), 0);
    ASSERT_EQ(comm().writeDouble(countId, 12), 0);
    host.target = dir / "saved.xml";
    comm().saveParameters(parameterLength);
    ASSERT_EQ(host.asked, 1);
    const std::string xml = dir.read("saved.xml");
    EXPECT_NE(xml.find("GERAET_ID=\"7\" PARAM_LEN=\"32\" PARAM_VER=\"3\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Name=\"gain\" Wert=\"1.5000\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Name=\"ratio\" Wert=\"0.2500\""), std::string::npos) << xml;

    ASSERT_EQ(comm().writeDouble(gainId, 9.0), 0);
    ASSERT_EQ(comm().writeDouble(ratioId, 8.0), 0);
    ASSERT_EQ(comm().writeDouble(countId, 7), 0);
    const std::string path = (dir / "saved.xml").string();
    comm().loadParameterFile(path.c_str(), parameterLength);
    EXPECT_DOUBLE_EQ(readValue(gainId), 1.5);
    EXPECT_DOUBLE_EQ(readValue(ratioId), 0.25);
    EXPECT_DOUBLE_EQ(readValue(countId), 12);
    EXPECT_TRUE(application->messages.empty());
}

// The operator's "Load parameters" then "Parameters to the controller" with a set the controller
// held without value, though each parameter has the standard value 0: they go back without value,
// the controller's image as it was, and nothing is asked or told.
TEST_F(ProgramWiring, ParametersSavedWithoutValueLoadBackWithoutValue) {
    ASSERT_NO_FATAL_FAILURE(start());
    model->change([](ctrsim::SerialControllerState& s) {
        platform::storeLittleEndian(s.parameters.data() + gainOffset,
                                    platform::floatBits(static_cast<float>(connectionNoValue)));
        platform::storeLittleEndian(s.parameters.data() + ratioOffset, platform::doubleBits(connectionNoValue));
        platform::storeLittleEndian<int16_t>(s.parameters.data() + countOffset, -32768);
    });
    const std::vector<uint8_t> held = controllerParameters();
    ASSERT_EQ(comm().readParametersFromCtr(), 0);
    host.target = dir / "saved.xml";
    comm().saveParameters(parameterLength);
    ASSERT_EQ(host.asked, 1);

    ASSERT_EQ(comm().writeDouble(gainId, 9.0), 0);
    ASSERT_EQ(comm().writeDouble(ratioId, 8.0), 0);
    ASSERT_EQ(comm().writeDouble(countId, 7), 0);
    ASSERT_NE(controllerParameters(), held);
    box.shown.clear();
    const std::string path = (dir / "saved.xml").string();
    comm().loadParameterFile(path.c_str(), parameterLength);
    EXPECT_EQ(readValue(gainId), connectionNoValue);
    EXPECT_EQ(readValue(ratioId), connectionNoValue);
    ASSERT_EQ(comm().writeParametersToCtr(), 0);
    EXPECT_EQ(controllerParameters(), held);
    EXPECT_TRUE(application->messages.empty());
    EXPECT_TRUE(application->questions.empty());
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(dir.read("ParamProtokoll.txt"), "");
}

TEST_F(ProgramWiring, AParFileIsTakenOnlyWithTheModelsVersionAndDeviceId) {
    struct Case {
        int16_t deviceId;
        int16_t version;
        std::vector<int32_t> messages;
    };
    const std::vector<Case> cases{{7, 3, {}}, {7, 4, {10031}}, {8, 3, {10035}}, {0, 0, {10031, 10035}}};
    ASSERT_NO_FATAL_FAILURE(start());
    float gain = 1.0F;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceId) + "/" + std::to_string(c.version));
        application->messages.clear();
        application->messagePaths.clear();
        gain += 0.5F;
        dir.write("set.par", parameterFile(c.deviceId, c.version, gain, 0.125, 5));
        const double before = readValue(gainId);
        const std::string path = (dir / "set.par").string();
        comm().loadParameterFile(path.c_str(), parameterLength);
        EXPECT_EQ(application->messages, c.messages);
        // Each message names the file it refuses.
        EXPECT_EQ(application->messagePaths, std::vector<std::string>(c.messages.size(), path));
        if (c.messages.empty()) {
            EXPECT_DOUBLE_EQ(readValue(gainId), gain);
            EXPECT_DOUBLE_EQ(readValue(ratioId), 0.125);
        } else {
            EXPECT_DOUBLE_EQ(readValue(gainId), before);
        }
    }
}

TEST_F(ProgramWiring, InAnalysisModeTheEngineRunsACycleWhenTheStepAsksForOne) {
    useControllerSettings("MF=0, FP=1, FVS=1");
    ASSERT_NO_FATAL_FAILURE(start());
    rw_channel* channel = setup->getReadChannel();
    ASSERT_NE(channel, nullptr);
    // The engine waits at its gate: nothing is pending until a step asks.
    ASSERT_TRUE(waitUntil([channel] { return !channel->isCyclePending(); }));
    channel->requestCycle();
    EXPECT_TRUE(waitUntil([channel] { return !channel->isCyclePending(); }));
}

TEST_F(ProgramWiring, InAnalysisModeASimulationStepHandsOverItsData) {
    useControllerSettings("MF=0, FP=1, FVS=1");
    const TempFolder runtime;
    const ScopedVariable runtimeHome("XDG_RUNTIME_DIR", runtime.path().c_str());
    const std::optional<std::filesystem::path> folder = platform::userRuntimeFolder();
    ASSERT_TRUE(folder);
    SocketListener checker(*folder / std::string(checkerSocketName));
    ASSERT_NO_FATAL_FAILURE(start(true));
    // What runs after each step of the simulation: the engine's cycle on request, then the data.
    piGetCurStepData();
    // A connection of the test's own ends the wait when the step sent nothing.
    platform::sendToUserSocket(checkerSocketName, "");
    const std::string received = checker.receive();
    ASSERT_GE(received.size(), 4U);
    EXPECT_EQ(platform::loadLittleEndian<int32_t>(reinterpret_cast<const uint8_t*>(received.data())), 1);
}

// A version folder without the controller's files: the model's own message view takes the place of
// the program's text, when the model has one.
TEST_F(ProgramWiring, MissingVersionFilesOpenTheModelsOwnMessageWhenItHasOne) {
    struct Case {
        bool ownMessage;
        std::vector<std::u16string> shown;
    };
    const std::vector<Case> cases{{true, {}}, {false, {u"VERSIONSDYNAMIK_DATEI_FEHLT"}}};
    const std::string fixtureModel = dir.read("modul.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownMessage);
        CaseRun caseRun(lineSink);
        caseRun.setHost(&host);
        std::string xml = fixtureModel;
        if (c.ownMessage) {
            const std::string settings = "Ctr=\"MF=0, FP=1\"";
            xml.insert(xml.find(settings) + settings.size(), " Desk=\"DN=VDM\"");
            const std::string end = "</MODUL>";
            xml.insert(xml.find(end), "  <SURFACE_VIS DID=\"30\" Nr=\"VDM\" SizeX=\"200\" SizeY=\"-100\"/>\n    ");
        }
        dir.write("modul.xml", xml);
        ASSERT_NO_FATAL_FAILURE(importModel(MODE_VISUALIZE, caseRun));

        auto local = std::make_shared<FakeApplication>();
        const CommInterfaceOptions options = defaultCommInterfaceOptions(local);
        std::filesystem::create_directories(options.userFolder / "Config");
        EXPECT_TRUE(CCommInterface::switchToVersionFiles(options, "struct_9_9.lst", "modul_9_9.xml"));
        EXPECT_EQ(local->shown, c.shown);
        EXPECT_EQ(local->quitRequests, 0);
        caseRun.setHost(nullptr);
    }
}

// The parameter version and device id that a parameter image's head must carry, as the parameter
// files and the library connection ask for them: a define the model leaves out is taken as 0, a
// model without defines gives none.
TEST_F(ProgramWiring, AParameterHeadIsCheckedAgainstTheDefinesTheModelHas) {
    struct Case {
        const char* name;
        std::vector<std::string> removed;
        int32_t version;
        int32_t deviceId;
        bool given;
    };
    const std::string versionDefine = "<DEFINE DID=\"2\" Name=\"VERS_PARAM\" Data=\"3\"/>";
    const std::string deviceDefine = "<DEFINE DID=\"3\" Name=\"DEVICE_ID\" Data=\"7\"/>";
    const std::vector<Case> cases{
        {"both", {}, 3, 7, true},
        {"no device id", {deviceDefine}, 3, 0, true},
        {"no defines", {versionDefine, deviceDefine}, 0, 0, false},
    };
    const std::string fixtureModel = dir.read("modul.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaseRun caseRun(lineSink);
        std::string xml = fixtureModel;
        for (const std::string& define : c.removed) {
            xml.erase(xml.find(define), define.size());
        }
        dir.write("modul.xml", xml);
        ASSERT_NO_FATAL_FAILURE(importModel(MODE_VISUALIZE, caseRun));

        int32_t version = 0;
        int32_t deviceId = 0;
        PlugInAnswers().getParamCheck(version, deviceId);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(deviceId, c.deviceId);
        PlugInDllConnectionHost library;
        version = -1;
        deviceId = -1;
        EXPECT_EQ(library.getParamCheck(version, deviceId), c.given);
        if (c.given) {
            EXPECT_EQ(version, c.version);
            EXPECT_EQ(deviceId, c.deviceId);
        }
    }
}

// The operator takes a parameter file of another version and device: the image gets the values
// under the head of the model.
TEST_F(ProgramWiring, AnXmlFileOfAnotherVersionTakenOnYesCarriesTheModelsHead) {
    struct YesBox : RuntimeMessageBox {
        int show(std::u16string_view, std::u16string_view, int32_t) override {
            ++questions;
            return 6;
        }
        int questions = 0;
    } yes;
    setRuntimeMessageBox(&yes);
    ASSERT_NO_FATAL_FAILURE(start());
    dir.write("other.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<SDL>\r\n"
              "\t<PAR_HEADER GERAET_ID=\"9\" PARAM_LEN=\"32\" PARAM_VER=\"4\"/>\r\n\t<PARAMETERS>\r\n"
              "\t\t<ELEMENT Name=\"count\" Wert=\"21\"/>\r\n\t\t<ELEMENT Name=\"ratio\" Wert=\"0.5000\"/>\r\n"
              "\t\t<ELEMENT Name=\"gain\" Wert=\"2.2500\"/>\r\n\t</PARAMETERS>\r\n</SDL>");
    const std::string path = (dir / "other.xml").string();
    comm().loadParameterFile(path.c_str(), parameterLength);
    // 30066 for the version, 30067 for the device id.
    EXPECT_EQ(yes.questions, 2);
    const int16_t* head = comm().getParameterBuffer();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head[0], parameterLength);
    EXPECT_EQ(head[1], 7);
    EXPECT_EQ(head[2], 3);
    EXPECT_DOUBLE_EQ(readValue(gainId), 2.25);
    EXPECT_DOUBLE_EQ(readValue(ratioId), 0.5);
    EXPECT_DOUBLE_EQ(readValue(countId), 21);
    setRuntimeMessageBox(&box);
}

} // namespace
