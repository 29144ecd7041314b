// The program's own wiring of the module menu's InitParameter, the dispatcher's burst record and the
// end's question about the force mode: the value interface is made through programSetupOptions with
// the plug-in library's answers, the connection is the serial link to ctrsim on a pseudo-terminal,
// and what the controller receives is what ctrsim reports.

#include "FrameFakes.h"
#include "common/CommFakes.h"

#include "common/app/dialogs/ParameterCommands.h"
#include "common/app/dialogs/WxParameterCommands.h"
#include "common/app/frame/CommandDispatcher.h"
#include "common/app/start/HostObjects.h"
#include "common/app/start/LibraryStartCalls.h"
#include "common/app/start/ProgramSetupOptions.h"
#include "common/app/start/SystemSetupAccess.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/fields/VisDisplay.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/HostObjects.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisState.h"
#include "lumeno/views/ViewCommands.h"
#include "support/CtrsimProcess.h"
#include "support/PlugInRunTest.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Two counters of the burst group "B" (32 bits each in a block), a digital input outside it and a
// parameter; 64 bytes of parameters.
const char* const structList = "/* struct.lst of the program wiring's project */\n"
                               "64 ParamLen\n"
                               "0 ProcLen\n"
                               "32 FlagLen\n"
                               "32 IOLen\n"
                               "1 CtrID\n"
                               "0 Param_align_corr\n"
                               "0 Proc_align_corr\n"
                               "4 Alignment\n"
                               "--------------------------------------------------------------------------------\n"
                               "000001\tULONG\t4\tM0\tCNT\tBurst.Strokes\t1.0000\t8 B\n"
                               "000002\tULONG\t4\tM0\tCNT\tBurst.Cycles\t1.0000\t12 B\n"
                               "000003\tBYTE\t1\tM0\tDI\tTank.Full\t1.0000\t2/3\n"
                               "000004\tLONG\t4\tP0\tPAR\tCtrl.Limit\t1.0000\t8\n";

// The program's frame calls, but for the burst configuration: a visualisation loads no simulation
// library, so the one that a simulation library would give stands in for it.
class BurstConfiguredCalls : public LibraryFrameCalls {
public:
    void* getBurstConfig() override { return &configuration_; }

private:
    int configuration_ = 0;
};

// The program's end without windows, but for leaving the force mode, which goes to the set-up's
// connection as the program's does.
class EndWindows : public HeadlessStartWindows {
public:
    explicit EndWindows(SystemSetup& setup) : setup_(setup) {}
    void leaveForceModeOnController() override { ::leaveForceModeOnController(setup_.getConnection()); }

private:
    SystemSetup& setup_;
};

class AloneGate : public InstanceGate {
public:
    Outcome check(const CommandLine&) override { return Outcome::Alone; }
};

// Answers every question with the button it is given.
class AnsweringBox : public RuntimeMessageBox {
public:
    explicit AnsweringBox(int answer) : answer_(answer) {}
    int show(std::u16string_view text, std::u16string_view, int32_t) override {
        shown.emplace_back(text);
        return answer_;
    }
    std::vector<std::u16string> shown;

private:
    int answer_;
};

// The program's set-up answers in the program's menu texts.
class MenuTextApplication : public FakeApplication {
public:
    explicit MenuTextApplication(const CLang& texts) : texts_(texts) {}
    std::u16string menuText(std::string_view key) override { return texts_.getText(key); }

private:
    const CLang& texts_;
};

// Keeps what the plug-in's emulated display is given.
class DisplayFeed : public DisplayEmulation {
public:
    void copyImage(platform::Dc&, int16_t, int32_t, int32_t) override {}
    bool imageChanged(int16_t) const override { return false; }
    void putMouseClickInQueue(int32_t, int32_t, int32_t, int16_t) override {}
    void switchOnDisplayInput() override {}
    void setText(int16_t, int16_t, std::string_view text, int16_t, int16_t, int16_t) override {
        texts.emplace_back(text);
    }
    std::vector<std::string> texts;
};

class ProgramWiringCommands : public RunTest {
protected:
    ProgramWiringCommands() : home("XDG_CONFIG_HOME", config.path().c_str()), temporary("TMPDIR", temp.path().c_str()) {
        dir.write("struct.lst", structList);
        dir.write("config.ini", "[General]\r\nPORT=0\r\n");
        addDefine(Define("VERS_PARAM", "3", "", false));
        addDefine(Define("DEVICE_ID", "7", "", false));
    }
    ~ProgramWiringCommands() override {
        hostAccess().host = nullptr;
        hostInterfaces().system.reset();
        access.reset();
        setup.reset();
    }

    // The program's set-up of a visualisation over `connectionLibrary` (none: the serial link),
    // reached by the plug-in through its host interfaces as in the program.
    void makeSetup(const std::string& connectionLibrary) {
        program.state.startMode = StartMode::Visualize;
        setup = std::make_unique<SystemSetup>(
            false, connectionLibrary,
            programSetupOptions(program.state, std::make_shared<MenuTextApplication>(*program.state.menuTexts),
                                ProgramSetupWindows{}));
        access = std::make_unique<SystemSetupAccess>(*setup);
        HostInterfaceHolders& holders = hostInterfaces();
        holders.system = std::make_unique<HostSystem>([this]() -> CSystemSetup* { return setup.get(); });
        holders.idLists = std::make_unique<HostGidVec>();
        hostAccess().host = &holders.host;
    }

    // ctrsim as the project's controller on COM1, and the set-up online with it.
    void startSerialLink() {
        ctrsim =
            std::make_unique<CtrsimProcess>(std::vector<std::string>{"--serial", "--project", dir.path().string()});
        ASSERT_FALSE(ctrsim->device().empty()) << ctrsim->errors();
        std::filesystem::create_directories(config.path() / "vorlane");
        std::ofstream(config.path() / "vorlane" / "cclSerial.ini") << "[Devices]\nCOM1=" << ctrsim->device() << "\n";
        makeSetup("");
        ASSERT_EQ(setup->connectionKind(), ConnectionKind::Serial);
        ASSERT_TRUE(online()) << "the serial link to ctrsim did not come up";
    }

    bool online() const {
        return holdsWithin(
            peerAnswersSeconds, [this] { return setup->getConnection()->getOnlineState() == 1; },
            std::chrono::milliseconds(10));
    }

    // The last value of a variable of the live recording's measurement file as ncdump shows it.
    std::string lastRecorded(const std::string& variable) const {
        std::string parameterName;
        std::string measurementName;
        std::string eventName;
        const std::string index = setup->getEngine()->getDatabase().getIndexPath();
        ctr_database::defaultFileNames(index, parameterName, measurementName, eventName);
        const std::filesystem::path file = std::filesystem::path(index).parent_path() / measurementName;
        const ProgramOutcome dump = runProgram("/usr/bin/ncdump", {"-v", variable, file.string()});
        const std::string& text = dump.out;
        const std::size_t data = text.find("data:");
        const std::size_t start = text.find(" " + variable + " =", data == std::string::npos ? 0 : data);
        if (start == std::string::npos) {
            return "none in: " + text + dump.err;
        }
        const std::size_t end = text.find(';', start);
        const std::string values = text.substr(start, end - start);
        const std::size_t comma = values.rfind(',');
        const std::size_t equals = values.find('=');
        std::string last = values.substr((comma == std::string::npos ? equals : comma) + 1);
        std::erase_if(last, [](char c) { return c == ' ' || c == '\n'; });
        return last;
    }

    TempFolder config;
    TempFolder temp;
    ScopedVariable home;
    ScopedVariable temporary;
    std::unique_ptr<CtrsimProcess> ctrsim;
    FrameRig program;
    std::unique_ptr<SystemSetup> setup;
    std::unique_ptr<SystemSetupAccess> access;
};

TEST_F(ProgramWiringCommands, InitParameterHandsTheProjectsHeadToTheController) {
    ASSERT_NO_FATAL_FAILURE(startSerialLink());
    Modul root("Root", nullptr);
    ViewState view;
    ASSERT_TRUE(runViewCommand(commandInitParameter, view, &root, "0", Surface::SURFACE_VIS));
    // The reset set goes to the controller with the project's head: 64 bytes, device 7, version 3.
    ASSERT_EQ(setup->getCommInterface()->writeParametersToCtr(), 0);
    EXPECT_TRUE(ctrsim->waitForLine("parameter header 64 7 3")) << ctrsim->output();
}

TEST_F(ProgramWiringCommands, ABurstRecordOfTheSimulationLibraryKeepsEveryByteOfItsBlock) {
    ASSERT_NO_FATAL_FAILURE(startSerialLink());
    BurstConfiguredCalls calls;
    InlineUi ui(program.notes);
    program.frame.setSystemSetup(access.get());
    NotingHost host(program.notes, program.frame);
    CommandDispatcher dispatcher(calls, program.state, false, ui, program.messages, program.document, host);
    // What command 14 and the record panel do to begin a burst.
    setup->getEngine()->startRecording();
    setup->getEngine()->beginBurst();
    access->activateBurstChannel();
    access->beginBurstRecord();
    ASSERT_TRUE(access->engineBurst());
    EXPECT_EQ(access->burstBlockLength("B"), 8U);

    std::vector<char> record{5, 0, 0, 0, 7, 0, 0, 0};
    EXPECT_EQ(callCommon(&dispatcher, 15, record.data()), 0);
    EXPECT_EQ(lastRecorded("g1"), "5");
    EXPECT_EQ(lastRecorded("g2"), "7");

    // A block shorter than the group's is refused unread; nothing is recorded of it.
    const std::vector<uint8_t> shortBlock{9, 0, 0, 0};
    EXPECT_EQ(access->writeBurstRecord("B", shortBlock), -1);
    EXPECT_EQ(lastRecorded("g1"), "5");
    // So is a missing one, and the log says why.
    EXPECT_EQ(callCommon(&dispatcher, 15, nullptr), 0);
    EXPECT_EQ(lastRecorded("g2"), "7");
    std::ifstream in(FDgetLogFilePath(), std::ios::binary);
    std::ostringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("callCommon 15: burst record refused (no record given)"), std::string::npos) << log.str();
    access->endBurstRecord();
    setup->getEngine()->endBurst();
}

// No file dialog is asked for by a send.
class NoFileDialogs : public ParameterFileDialogs {
public:
    std::optional<std::filesystem::path> chooseFileToOpen(const ParameterFileRequest&) override { return {}; }
    std::optional<std::filesystem::path> chooseFileToSave(const ParameterFileRequest&) override { return {}; }
};

// The frame's parameter commands over the program's set-up, as the program's part reaches it.
class ProgramParameterSetup : public ParameterSetup {
public:
    explicit ProgramParameterSetup(SystemSetup& setup) : setup_(setup) {}
    CCommInterface* commInterface() override { return setup_.getCommInterface(); }
    int parameterLength() override { return setup_.getStoredParamLength(); }

private:
    SystemSetup& setup_;
};

// "Parameters to the controller" while the link is up but no set was fetched or loaded: nothing
// goes out, and the operator is told there is nothing to send, never that a set was acknowledged.
TEST_F(ProgramWiringCommands, SendingParametersWithNoSetFetchedIsRefusedWithItsReason) {
    ASSERT_NO_FATAL_FAILURE(startSerialLink());
    AnsweringBox box(1);
    piSetRuntimeMessageBox(&box);
    LibraryParameterCalls calls(*program.state.menuTexts);
    MapSettings settings;
    NoFileDialogs dialogs;
    ProgramParameterSetup parameters(*setup);
    ParameterCommands commands(calls, settings, dialogs, parameters, dir.path());
    EXPECT_TRUE(commands.run(32813));
    piSetRuntimeMessageBox(nullptr);
    ASSERT_EQ(box.shown.size(), 1U);
    const std::string shown = platform::utf16ToUtf8(box.shown.front());
    EXPECT_TRUE(shown.find("no parameters to send") != std::string::npos ||
                shown.find("keine Parameter zu senden") != std::string::npos)
        << shown;
    EXPECT_TRUE(ctrsim->linesStartingWith("parameter header").empty()) << ctrsim->output();
}

TEST_F(ProgramWiringCommands, YesToLeavingTheForceModeAtTheEndTellsTheController) {
    ASSERT_NO_FATAL_FAILURE(startSerialLink());
    // No first, then Yes: only the Yes reaches the controller, and the end waits for its answer.
    for (const int answer : {7, 6}) {
        AnsweringBox box(answer);
        piSetRuntimeMessageBox(&box);
        LibraryStartCalls calls([this]() -> CSystemSetup* { return setup.get(); });
        EndWindows windows(*setup);
        const CommandLine line({"/VIS"});
        AloneGate gate;
        CommonStart start(line, program.state, calls, windows, gate);
        if (!calls.isForceModeActive()) {
            piTogglePseudoDiagflag();
        }
        ASSERT_TRUE(calls.isForceModeActive());
        start.exitInstance();
        piSetRuntimeMessageBox(nullptr);
        EXPECT_EQ(box.shown.size(), 1U) << answer;
        EXPECT_EQ(calls.isForceModeActive(), answer != 6) << answer;
    }
    EXPECT_TRUE(ctrsim->waitForLine("cfunction 37")) << ctrsim->output();
    EXPECT_EQ(ctrsim->count("cfunction 37"), 1U) << ctrsim->output();
}

TEST_F(ProgramWiringCommands, TheLibraryConnectionsDisplayShowsTheMenuTexts) {
    // The connection library is not there: the connection stays offline, its display still tells
    // what the record panel shows.
    systemSettings().comDllUsed = 1;
    makeSetup("no-such-library.dll");
    ASSERT_EQ(setup->connectionKind(), ConnectionKind::Library);
    DisplayFeed feed;
    visState().displayEmulation = &feed;
    CConnection& connection = *setup->getConnection();
    for (const int16_t source : {int16_t(0), int16_t(3)}) {
        connection.setDisplaySource(source);
        connection.updateDisplay();
    }
    visState().displayEmulation = nullptr;
    EXPECT_EQ(feed.texts, (std::vector<std::string>{"  -- Wiedergabe --  ", "  -- Protokoll --  "}));
}

} // namespace
