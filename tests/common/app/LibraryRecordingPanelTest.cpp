// The program's record panel recording the two controllers of `ctrsim --bus` over the connection
// library: the set-up is made with the program's own options over the imported bus project, the
// panel is the program's window, and the saved recording is read back with ncdump.

#include "AppFakes.h"
#include "ProgramState.h"
#include "SetupWindowsFake.h"
#include "common/CommFakes.h"
#include "support/CtrsimProcess.h"
#include "support/PlugInRunTest.h"
#include "support/RecordedValues.h"
#include "support/ScopedVariable.h"
#include "support/WxSession.h"

#include "common/app/dialogs/CConPanelWindow.h"
#include "common/app/start/HostObjects.h"
#include "common/app/start/ProgramSetupOptions.h"
#include "common/app/start/SystemSetupAccess.h"
#include "common/record/CConPanel.h"
#include "common/setup/CSystemSetup.h"
#include "interfaces/PlugInStart.h"
#include "lumeno/api/HeadlessHost.h"
#include "lumeno/import/CompileProgress.h"
#include "lumeno/import/Factory.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/HostObjects.h"
#include "lumeno/plugin/ModeFlags.h"
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

struct NoFrameMessages : FrameMessageSink {
    void post(FrameMessage) override {}
    void send(FrameMessage) override {}
};

// The operator's click on one of the panel's toggle buttons.
void toggle(wxWindow& window, int id) {
    auto* button = dynamic_cast<wxToggleButton*>(window.FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    button->SetValue(!button->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
    event.SetEventObject(button);
    event.SetInt(button->GetValue() ? 1 : 0);
    button->ProcessWindowEvent(event);
}

// The operator's click on one of the panel's push buttons.
void press(wxWindow& window, int id) {
    wxWindow* button = window.FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

class LibraryRecording : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "bus";
        for (const char* name : {"modul.xml", "struct.lst", "statmach.txt"}) {
            std::filesystem::copy_file(fixture / name, dir / name);
        }
        run.setHost(&host);
    }
    void TearDown() override {
        hostAccess().host = nullptr;
        hostInterfaces().system.reset();
        access.reset();
        setup.reset();
        run.setHost(nullptr);
        PlugInRunTest::TearDown();
    }

    // Imports the bus project as the program's visualisation does, and makes the program's set-up
    // over the connection library, which finds ctrsim through its own settings.
    void start(const std::string& device) {
        setModeFlag(MODE_IMPORT_XML | MODE_VISUALIZE);
        run.factory = std::make_unique<Factory>(std::make_unique<ConsoleProgress>(true));
        run.factory->keepWindowStates = false;
        // The model has no module tree: only its settings, the connection library's among them.
        run.factory->import("modul.xml");
        config.write("vorlane/cclSerial.ini",
                     "[General]\r\nPort=1\r\nDelayPerByte=50\r\n[Devices]\r\nCOM1=" + device + "\r\n");

        program.state.startMode = StartMode::Visualize;
        ProgramSetupWindows windows;
        windows.messages = &frameMessages;
        windows.owner = &windowsOwner;
        SystemSetupOptions options = programSetupOptions(program.state, application, windows);
        options.temporaryParent = temp.path();
        setup = std::make_unique<SystemSetup>(false, TEST_BIN_DIR "/libserilo.so", std::move(options));
        access = std::make_unique<SystemSetupAccess>(*setup);
        HostInterfaceHolders& holders = hostInterfaces();
        holders.system = std::make_unique<HostSystem>([this]() -> CSystemSetup* { return setup.get(); });
        holders.idLists = std::make_unique<HostGidVec>();
        hostAccess().host = &holders.host;
        piLateInit();
        setup->setNovalMarkers();
        setup->applyRates();
    }

    // Starts on the bus of `ctrsim`, exchanging every 100 ms and recording every 200 ms.
    void startOn(const CtrsimProcess& ctrsim) {
        ASSERT_FALSE(ctrsim.device().empty()) << ctrsim.errors();
        ASSERT_NO_FATAL_FAILURE(start(ctrsim.device()));
        ASSERT_EQ(setup->connectionKind(), ConnectionKind::Library);
        setup->getEngine()->setAcquisitionPeriod(100);
        setup->getEngine()->setStorePeriod(200);
    }

    // Lets the window's events and the frame's timer work, as the program's main loop does, until
    // `done` holds or the time is up.
    bool working(const std::function<bool()>& done, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            access->updateOnlineStatus();
            access->commOnTimer();
            wxTheApp->Yield(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The program's record panel over the set-up, as the main frame makes it.
    CConPanelWindow* makePanel() {
        RecordPanelContext context;
        context.systemSetup = setup.get();
        struct Owner : RecordPanelOwner {
            explicit Owner(SetupSeam* setup) : setup_(setup) {}
            SetupSeam* setup() override { return setup_; }
            void countStartUpStep() override {}
            void showMessage(wxWindow&, const std::u16string&) override {}
            SetupSeam* setup_;
        };
        context.owner = std::make_shared<Owner>(access.get());
        context.menuTexts = program.state.menuTexts.get();
        return new CConPanelWindow(nullptr, context);
    }

    HeadlessHost host;
    TempFolder temp;
    TempFolder config;
    ScopedVariable configHome{"XDG_CONFIG_HOME", config.path().c_str()};
    ProgramState program;
    NoFrameMessages frameMessages;
    FakeSetupWindowsOwner windowsOwner;
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::unique_ptr<SystemSetup> setup;
    std::unique_ptr<SystemSetupAccess> access;
};

} // namespace

TEST_F(LibraryRecording, TheRecordPanelsRecordHoldsWhatTheValueInterfaceShows) {
    const WxSession wx;
    if (!wx.ok()) {
        GTEST_SKIP() << "no display can be opened";
    }
    const CtrsimProcess ctrsim({"--bus"});
    ASSERT_NO_FATAL_FAILURE(startOn(ctrsim));

    CConPanelWindow* panel = makePanel();
    toggle(*panel, conpanel::receiveButton);
    toggle(*panel, conpanel::recordButton);
    ASSERT_TRUE(panel->isRecording());
    // 5 s at 200 ms; the parameters are fetched once the controllers are online, as the frame's
    // timer has them fetched.
    const bool recorded = working([this] { return setup->getEngine()->getLastRecord() + 1 >= 25; }, 30);
    toggle(*panel, conpanel::recordButton);
    EXPECT_FALSE(panel->isRecording());
    panel->Destroy();
    wxTheApp->Yield(true);
    ASSERT_TRUE(recorded) << setup->getEngine()->getLastRecord() + 1 << " records";
    EXPECT_EQ(setup->isOnline(), 1);

    const std::filesystem::path saved = temp.path() / "saved" / "run.qlf";
    std::filesystem::create_directories(saved.parent_path());
    ASSERT_EQ(setup->saveRecording(saved.string()), 0);
    const ProgramOutcome measured = runProgram("/usr/bin/ncdump", {(saved.parent_path() / "run_m.nc").string()});
    ASSERT_EQ(measured.exitCode, 0) << measured.err;
    CCommInterface& comm = *setup->getCommInterface();
    auto shown = [&comm](int id) {
        double value = 0;
        comm.readDouble(id, value);
        return platform::formatC("%.10g", value);
    };
    for (const BusRecordedElement& element : busRecordedElements) {
        SCOPED_TRACE(element.path);
        EXPECT_EQ(shown(element.id), element.held);
        EXPECT_EQ(markersThenValue(ncdumpValues(measured.out, element.variable), element.marker, element.held, 15), "");
    }
    const ProgramOutcome parameters = runProgram("/usr/bin/ncdump", {(saved.parent_path() / "run_p.nc").string()});
    ASSERT_EQ(parameters.exitCode, 0) << parameters.err;
    EXPECT_EQ(shown(busRecordedParameter.id), busRecordedParameter.held);
    const std::vector<std::string> offsets = ncdumpValues(parameters.out, busRecordedParameter.variable);
    ASSERT_FALSE(offsets.empty()) << parameters.out;
    EXPECT_EQ(offsets.back(), busRecordedParameter.held);
}

// Each press of the panel's 1x is one record in the saved recording, as ncdump counts them.
TEST_F(LibraryRecording, EachPressOfOneXIsOneRecord) {
    const WxSession wx;
    if (!wx.ok()) {
        GTEST_SKIP() << "no display can be opened";
    }
    const CtrsimProcess ctrsim({"--bus"});
    ASSERT_NO_FATAL_FAILURE(startOn(ctrsim));
    CConPanelWindow* panel = makePanel();
    toggle(*panel, conpanel::receiveButton);
    const auto records = [this] { return setup->getEngine()->getLastRecord() + 1; };
    for (int pressed = 1; pressed <= 2; ++pressed) {
        press(*panel, conpanel::singleButton);
        EXPECT_TRUE(working([&] { return records() >= pressed; }, 30)) << "press " << pressed;
    }
    // Ten store periods more: nothing was asked for, and nothing more is written.
    working([] { return false; }, 2);
    panel->Destroy();
    wxTheApp->Yield(true);
    EXPECT_EQ(records(), 2);

    const std::filesystem::path saved = temp.path() / "saved" / "single.qlf";
    std::filesystem::create_directories(saved.parent_path());
    ASSERT_EQ(setup->saveRecording(saved.string()), 0);
    const ProgramOutcome header = runProgram("/usr/bin/ncdump", {"-h", (saved.parent_path() / "single_m.nc").string()});
    ASSERT_EQ(header.exitCode, 0) << header.err;
    EXPECT_NE(header.out.find("UNLIMITED ; // (2 currently)"), std::string::npos) << header.out;
}
