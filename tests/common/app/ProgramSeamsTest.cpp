// The seams that the library's code reads, as the program's own wiring fills them: the run's host
// objects after the program's start call and host, the hosts of a view in the program's child frame,
// and the options with which the program makes its serial connection (the set-up's own options are
// held in ProgramSetupOptionsTest). A test that fills one of these by hand shows only the code behind
// it; these show that the program fills it.

#include "common/SetupFakes.h"
#include "support/PlugInRunTest.h"
#include "support/ProgramRun.h"
#include "support/WaitWithin.h"
#include "support/WxSession.h"

#include "common/app/frame/CChildFrame.h"
#include "common/app/start/HostObjects.h"
#include "common/app/start/LibraryStartCalls.h"
#include "common/app/start/ProgramHost.h"
#include "common/link/CSerialConnection.h"
#include "common/setup/CSystemSetup.h"
#include "common/setup/PlugInDllConnectionHost.h"
#include "interfaces/PlugInHost.h"
#include "interfaces/PlugInStart.h"
#include "interfaces/struct_list.h"
#include "lumeno/import/Factory.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/HostObjects.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/views/CCustomView.h"
#include "lumeno/views/CustomViewWindow.h"
#include "platform/ui/MdiClient.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One seam: what it is called in a failure, and whether the program's wiring filled it.
template <typename Subject> struct Seam {
    const char* name;
    std::function<bool(Subject&)> filled;
};

// What the main frame does for its children that no seam of the library reads.
class QuietFrame : public ChildFrameHost {
public:
    std::u16string rootInfo() override { return {}; }
    void childMouseActivated(bool) override {}
    void childActivated() override {}
};

// The application as the program's host asks it: nothing here is a seam of the library.
class QuietProgram : public HostingProgram {
public:
    void quitProgram(int) override {}
    void placePrintPreview(const platform::Rect&) override {}
    bool controllerOnline() override { return false; }
    void handleProgressAhead() override { ++progressAsked; }
    int progressAsked = 0;
};

// Where a connection's numbered run-time messages go; none is looked at here.
struct QuietMessages : RuntimeMessageSink {
    void raiseMessage(int32_t) override {}
};

// The program's start of a visualisation over the sample, on a display: its host set as the
// application sets it, then the plug-in started through the program's start calls with the
// program's maker of child windows, as the main frame makes them.
class ProgramSeams : public RunTest {
protected:
    void SetUp() override {
        if (!wx.ok()) {
            GTEST_SKIP() << "no display";
        }
        copySampleProject(dir.path());
        frame = new wxFrame(nullptr, wxID_ANY, "ProgramSeams", wxPoint(0, 0), wxSize(800, 600));
        client = new platform::MdiClient(frame);
        frame->Show();
        piSetHost(&host);
        setModeFlag(MODE_IMPORT_XML | MODE_VISUALIZE);
        platform::MdiClient* area = client;
        auto creator = std::make_unique<HostViewCreator>([this, area](const std::u16string& title) -> CCustomView* {
            return &CChildFrame::create(*area, title, childHost)->view();
        });
        ASSERT_FALSE(calls.initPlugIn(std::move(creator)));
        ASSERT_NE(runModel().root, nullptr);
    }
    void TearDown() override {
        // The views end with their windows, before the run and its host.
        delete frame;
        frame = nullptr;
        piSetHost(nullptr);
    }

    WxSession wx;
    QuietProgram program;
    ProgramHost host{program};
    QuietFrame childHost;
    LibraryStartCalls calls;
    wxFrame* frame = nullptr;
    platform::MdiClient* client = nullptr;
};

TEST_F(ProgramSeams, TheStartFillsEverySeamTheRunReads) {
    const Seam<PlugInRun> seams[] = {
        {"the host of the library", [](PlugInRun&) { return dynamic_cast<ProgramHost*>(&lumenoHost()) != nullptr; }},
        {"the host of the data exchange", [](PlugInRun&) { return hostAccess().host == &hostInterfaces().host; }},
        {"the finder of the system set-up",
         [](PlugInRun&) { return dynamic_cast<HostSystem*>(hostInterfaces().system.get()) != nullptr; }},
        {"the maker of id lists",
         [](PlugInRun&) { return dynamic_cast<HostGidVec*>(hostInterfaces().idLists.get()) != nullptr; }},
        {"the maker of views",
         [](PlugInRun& run) { return dynamic_cast<HostViewCreator*>(run.views.creator.get()) != nullptr; }},
        {"the maker of view windows", [](PlugInRun& run) { return static_cast<bool>(run.views.create); }},
        {"the recorder of window states", [](PlugInRun& run) { return static_cast<bool>(run.views.recordWindowState); }},
        {"the window of the structure panel",
         [](PlugInRun& run) { return run.factory && static_cast<bool>(run.factory->strukturPanel.makeWindow); }},
        {"the window of the surface choice",
         [](PlugInRun& run) { return run.factory && static_cast<bool>(run.factory->strukturPanel.makeSelect); }},
        {"the choice among signal surfaces", [](PlugInRun&) { return modulWindowState().signalChoice != nullptr; }},
        {"the maker of debug views", [](PlugInRun&) { return static_cast<bool>(modulWindowState().debugViewMaker); }},
        {"the maker of emulated displays", [](PlugInRun&) { return modulWindowState().displays != nullptr; }},
        {"the handler of a pending message amid a drawing",
         [this](PlugInRun&) {
             const int before = program.progressAsked;
             lumenoHost().handlePendingMessage();
             return program.progressAsked == before + 1;
         }},
    };
    for (const Seam<PlugInRun>& seam : seams) {
        EXPECT_TRUE(seam.filled(run)) << seam.name;
    }
}

TEST_F(ProgramSeams, EveryViewInTheProgramsChildFramesHasEveryHostItsObjectsRead) {
    std::vector<CCustomView*> views;
    for (SurfaceView* view : openViews().views) {
        views.push_back(dynamic_cast<CCustomView*>(view));
        ASSERT_NE(views.back(), nullptr);
    }
    ASSERT_FALSE(views.empty());
    // A view sizes its texts as its back buffer draws them, once its window has drawn.
    const auto drawn = [&views] {
        wxYield();
        return std::all_of(views.begin(), views.end(),
                           [](CCustomView* view) { return view->viewState().measureDc != nullptr; });
    };
    ASSERT_TRUE(holdsWithin(peerAnswersSeconds, drawn, std::chrono::milliseconds(20)));
    const Seam<CCustomView> seams[] = {
        {"the window", [](CCustomView& v) { return dynamic_cast<CustomViewWindow*>(v.window()) != nullptr; }},
        {"the view of the state", [](CCustomView& v) { return v.viewState().shownIn == &v; }},
        {"the module and surface", [](CCustomView& v) { return v.viewState().modul && v.viewState().surface; }},
        {"the context that sizes texts", [](CCustomView& v) { return v.viewState().measureDc != nullptr; }},
        {"the host of element fields", [](CCustomView& v) { return v.viewState().elemFields != nullptr; }},
        {"the host of module icons", [](CCustomView& v) { return v.viewState().iconViews != nullptr; }},
        {"the maker of chart controls", [](CCustomView& v) { return v.viewState().chartControls != nullptr; }},
        {"the maker of channel buttons", [](CCustomView& v) { return v.viewState().channelButtons != nullptr; }},
    };
    for (CCustomView* view : views) {
        for (const Seam<CCustomView>& seam : seams) {
            EXPECT_TRUE(seam.filled(*view)) << seam.name;
        }
    }
}

// The serial connection's options as the set-up's maker of the program's connections makes them,
// over the plug-in's run.
class ProgramSerialSeams : public RunTest {
protected:
    QuietMessages messages;
};

TEST_F(ProgramSerialSeams, TheProgramsOptionsFillEverySeamTheSerialConnectionReads) {
    const struct_header head;
    SerialConnectionOptions options = programSerialOptions(head, messages);
    const Seam<SerialConnectionOptions> seams[] = {
        {"the device of a port", [](SerialConnectionOptions& o) { return o.devicePath && !o.devicePath(1).empty(); }},
        {"the run-time messages", [this](SerialConnectionOptions& o) { return o.messages == &messages; }},
        {"the texts of run-time messages", [](SerialConnectionOptions& o) { return static_cast<bool>(o.messageText); }},
        {"the texts of the dialog table", [](SerialConnectionOptions& o) { return static_cast<bool>(o.dialogText); }},
        {"the reader thread", [](SerialConnectionOptions& o) { return o.readerThread; }},
        {"the program's log", [](SerialConnectionOptions& o) { return static_cast<bool>(o.logLine); }},
    };
    for (const Seam<SerialConnectionOptions>& seam : seams) {
        EXPECT_TRUE(seam.filled(options)) << seam.name;
    }
}

// What the set-up answers a library connection's host: here only the messages are kept.
class KeptAnswers : public LibraryHostAnswers {
public:
    explicit KeptAnswers(std::vector<int32_t>& raised) : raised_(raised) {}
    void raiseMessage(int32_t number, const std::string&) override { raised_.push_back(number); }
    void postMainWindowMessage(int32_t) override {}
    bool keyLocked() override { return false; }
    std::u16string menuText(std::string_view) override { return {}; }
    int language() override { return 1; }

private:
    std::vector<int32_t>& raised_;
};

// The program's maker of connections gives a library connection the set-up's answers as its host:
// the library it cannot load is reported through them (10009), not lost.
TEST(ProgramLibrarySeams, TheProgramsLibraryConnectionAsksTheSetupsAnswers) {
    QuietMessages messages;
    FakeSetupPlugIn plugIn;
    std::vector<int32_t> raised;
    const struct_header head;
    const std::unique_ptr<CConnection> connection = ProgramConnections().libraryConnection(
        "no-such-connection-library.dll", head, plugIn, messages, std::make_unique<KeptAnswers>(raised));
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(raised, std::vector<int32_t>{10009});
}

} // namespace
