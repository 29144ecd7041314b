// The plug-in's run hosted by a real system set-up: the library's host adapter answers its
// questions from the set-up, and piLateInit gives the run-time system the set-up's read channel.

#include "SetupFakes.h"
#include "common/app/start/HostObjects.h"
#include "support/PlugInRunTest.h"

#include "interfaces/PlugInStart.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/HostObjects.h"
#include "lumeno/run/RunModel.h"

#include <gtest/gtest.h>

namespace {

// Joins a real set-up to the host interfaces that the plug-in's functions ask. Those holders
// outlive a single test, so the destructor has to take this fixture's parts out again.
class SetupPlugInHost : public RunTest {
protected:
    SetupPlugInHost() {
        // Defines ids 1 and 3 only; the id list test relies on 99 being unknown.
        dir.write("struct.lst", "64 ParamLen\n1 CtrID\n----------\n"
                                "000001\tSHORT\t2\tP0\tPAR\tPump.Pressure\t1.0000\t8\n"
                                "000003\tFLOAT\t2\tM0\tAI\tPump.Flow\t1.0000\t0\n");
        SystemSetupOptions o;
        o.plugIn = plugIn;
        o.comm.plugIn = std::make_shared<FakePlugInAnswers>();
        o.comm.application = application;
        o.temporaryParent = temp.path();
        o.connections = std::make_shared<DummySerialLine>();
        setup = std::make_unique<SystemSetup>(false, "", std::move(o));
        HostInterfaceHolders& holders = hostInterfaces();
        // The adapter looks the set-up up at each question through the captured fixture, so it
        // must not be asked after the fixture is gone.
        holders.system = std::make_unique<HostSystem>([this]() -> CSystemSetup* { return setup.get(); });
        holders.idLists = std::make_unique<HostGidVec>();
        hostAccess().host = &holders.host;
    }
    ~SetupPlugInHost() override {
        // The pointer goes before the adapter it leads to, and both go before the members, since
        // the adapter reads setup through this fixture.
        hostAccess().host = nullptr;
        hostInterfaces().system.reset();
    }

    TempFolder temp;
    std::shared_ptr<FakeSetupPlugIn> plugIn = std::make_shared<FakeSetupPlugIn>();
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::unique_ptr<SystemSetup> setup;
};

TEST_F(SetupPlugInHost, TheHostAdapterAnswersFromTheSetup) {
    EXPECT_EQ(getHostChannel(), setup->getReadChannel());
    EXPECT_EQ(getHostConnection(), setup->getConnection());
    EXPECT_EQ(getHostEngine(), setup->getEngine());
    EXPECT_EQ(getHostPanelMode(), 0);
    // The fixture is no main frame; the pointer only has to be non-null and must never be
    // followed. With it set, the panel mode comes from the application instead of being 0.
    setup->setMainFrame(reinterpret_cast<CMainFrame*>(this));
    application->panelMode = 2;
    EXPECT_EQ(getHostPanelMode(), 2);
}

TEST_F(SetupPlugInHost, LateInitHandsTheRunTimeSystemTheSetupsChannelAndHandle) {
    // The system has to stand in the run model before piLateInit, which gives it the channel and
    // the handle.
    runModel().system = std::make_unique<PlugInSystem>(u"System");
    piLateInit();
    PlugInSystem* system = runModel().system.get();
    EXPECT_EQ(system->getReadChannel(), setup->getReadChannel());
    EXPECT_EQ(system->getEngineHandle(), setup->getEngineHandle());
}

// Each update takes the run mode from the record panel of the program that hosts the run: receiving
// and playback as the panel shows them, none while the program has no main frame.
TEST_F(SetupPlugInHost, EachUpdateTakesItsRunModeFromTheHostsRecordPanel) {
    runModel().system = std::make_unique<PlugInSystem>(u"System");
    PlugInSystem& system = *runModel().system;
    setup->setMainFrame(reinterpret_cast<CMainFrame*>(this));
    // Two modes in a row show that each update asks again instead of keeping the first answer.
    for (const int mode : {PlugInSystem::playbackMode, PlugInSystem::liveMode}) {
        application->panelMode = mode;
        ASSERT_EQ(system.beginUpdate(), 0);
        EXPECT_EQ(system.getRunMode(), mode);
    }
    // The application still holds the live mode here, so the 0 comes from the missing frame alone.
    setup->setMainFrame(nullptr);
    ASSERT_EQ(system.beginUpdate(), 0);
    EXPECT_EQ(system.getRunMode(), 0);
}

TEST_F(SetupPlugInHost, IdListsOfThePlugInKnowTheSetupsElements) {
    PlugInHost& host = *hostAccess().host;
    gid_vec* ids = host.createGidVec();
    host.addGidVecId(ids, 3);
    host.addGidVecId(ids, 99);
    // Id 99 is not among the set-up's elements and does not appear in the list, while the length
    // still answers 2.
    EXPECT_EQ(ids->ids(), std::vector<int>{3});
    EXPECT_EQ(getGidVecLength(ids), 2);
    // The list was made by the host and goes back to it for deletion.
    host.deleteGidVec(ids);
}

} // namespace
